#include <gtest/gtest.h>

#include <functional>

#include "VaultCore/Envelope.h"
#include "VaultCore/KDF.h"
#include "VaultCore/VaultError.h"
#include "tests/hilfe/VaultFehler.h"

using ByteTools::hexString;

namespace {

const Bytes schluessel(32, 0x42);
const Bytes inhalt{'K', 'D', 'B', 'X', ' ', 'i', 'n', 'n', 'e', 'n'};

constexpr auto fehler = &testhilfe::vaultFehler;

// One sealed file for all cases: each seal costs an Argon2id run of 32 MiB.
const Bytes& versiegelt() {
    static const Bytes datei = Envelope::seal(inhalt, schluessel, 3);
    return datei;
}

void setzeUInt32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

TEST(Envelope, AufbauUndOeffnen) {
    const Bytes& datei = versiegelt();
    ASSERT_EQ(datei.size(), 80 + inhalt.size());
    EXPECT_EQ(hexString(ByteView(datei).first(20)), "544d5631010002008000000300000002000000" "20");
    EXPECT_TRUE(Envelope::isEnvelope(datei));
    EXPECT_EQ(Envelope::open(datei, schluessel), inhalt);

    const Envelope::Header h = Envelope::Header::read(datei);
    EXPECT_EQ(h.params.variant, Argon2Params::Variant::id);
    EXPECT_EQ(h.params.version, 0x13u);
    EXPECT_EQ(h.params.memoryKiB, 32768u);
    EXPECT_EQ(h.params.iterations, 3u);
    EXPECT_EQ(h.params.parallelism, 2u);
    EXPECT_EQ(h.params.salt, Bytes(datei.begin() + 20, datei.begin() + 52));
    EXPECT_EQ(h.nonce, Bytes(datei.begin() + 52, datei.begin() + 64));
    EXPECT_EQ(h.encoded(), Bytes(datei.begin(), datei.begin() + 64));

    const SecureBytes key = Envelope::deriveKey(schluessel, h.params);
    EXPECT_EQ(Envelope::openWithKey(datei, key), inhalt);
    EXPECT_EQ(Envelope::sealWithKey(inhalt, key, h), datei);
    EXPECT_EQ(fehler([&] { Envelope::open(datei, Bytes(32, 0x43)); }), VaultError::wrongKeyOrDamaged());

    // An empty payload gives the smallest file; a second seal differs throughout.
    const Bytes leer = Envelope::sealWithKey({}, key, h);
    EXPECT_EQ(leer.size(), 80u);
    EXPECT_EQ(Envelope::openWithKey(leer, key), Bytes{});
    const Bytes zweite = Envelope::seal(inhalt, schluessel, 3);
    EXPECT_NE(Bytes(zweite.begin() + 20, zweite.begin() + 52), h.params.salt);
    EXPECT_NE(Bytes(zweite.begin() + 52, zweite.begin() + 64), h.nonce);
    EXPECT_NE(Bytes(zweite.begin() + 64, zweite.end()), Bytes(datei.begin() + 64, datei.end()));
}

TEST(Envelope, EinzelneBytesGeaendert) {
    const Bytes& datei = versiegelt();
    // Header faults are found before any key derivation.
    auto geaendert = [&](const std::function<void(Bytes&)>& aendern) {
        Bytes b = datei;
        aendern(b);
        return b;
    };
    struct Fall {
        const char* was;
        Bytes datei;
        VaultError fehler;
    };
    const Fall kopfFaelle[] = {
        {"Magie", geaendert([](Bytes& b) { b[2] ^= 1; }), VaultError::notAVault()},
        {"Version", geaendert([](Bytes& b) { b[4] = 2; }), VaultError::damaged()},
        {"Version hoch", geaendert([](Bytes& b) { b[5] = 1; }), VaultError::damaged()},
        {"Variante", geaendert([](Bytes& b) { b[6] = 0; }), VaultError::damaged()},
        {"Salzlänge", geaendert([](Bytes& b) { b[19] = 16; }), VaultError::damaged()},
        {"Speicher 4096", geaendert([](Bytes& b) { setzeUInt32(b, 7, 4096); }), VaultError::damaged()},
        {"Speicher über Grenze",
         geaendert([](Bytes& b) { setzeUInt32(b, 7, static_cast<std::uint32_t>(KDF::maxMemoryKiB() + 1)); }),
         VaultError::damaged()},
        {"101 Durchläufe", geaendert([](Bytes& b) { setzeUInt32(b, 11, 101); }), VaultError::damaged()},
        {"0 Durchläufe", geaendert([](Bytes& b) { setzeUInt32(b, 11, 0); }), VaultError::damaged()},
        {"17 Spuren", geaendert([](Bytes& b) { setzeUInt32(b, 15, 17); }), VaultError::damaged()},
        {"79 Bytes", Bytes(datei.begin(), datei.begin() + 79), VaultError::damaged()},
        {"3 Bytes", Bytes(datei.begin(), datei.begin() + 3), VaultError::notAVault()},
        {"leer", {}, VaultError::notAVault()},
    };
    for (const Fall& f : kopfFaelle) {
        EXPECT_EQ(fehler([&] { Envelope::Header::read(f.datei); }), f.fehler) << f.was;
        EXPECT_EQ(fehler([&] { Envelope::open(f.datei, schluessel); }), f.fehler) << f.was;
    }

    // Every other byte is bound by the tag: a changed salt derives another key,
    // a changed memory or pass count too; all of it fails to authenticate.
    const SecureBytes key = Envelope::deriveKey(schluessel, Envelope::Header::read(datei).params);
    for (std::size_t i = 20; i < datei.size(); ++i) {
        const Bytes b = geaendert([&](Bytes& x) { x[i] ^= 0x80; });
        EXPECT_EQ(fehler([&] { Envelope::openWithKey(b, key); }), VaultError::wrongKeyOrDamaged()) << i;
    }
    for (const std::size_t i : {std::size_t{20}, datei.size() - 1}) {
        const Bytes b = geaendert([&](Bytes& x) { x[i] ^= 0x01; });
        EXPECT_EQ(fehler([&] { Envelope::open(b, schluessel); }), VaultError::wrongKeyOrDamaged()) << i;
    }
    const Bytes mehrSpeicher = geaendert([](Bytes& b) { setzeUInt32(b, 7, 32768 + 1024); });
    EXPECT_EQ(fehler([&] { Envelope::openWithKey(mehrSpeicher, key); }), VaultError::wrongKeyOrDamaged());
}

// Memory times passes is bounded as a whole, before any key derivation: a
// header may not ask for more work than a few seconds.
// The header's own limits hold each field (memory up to the bound, 1 to 100
// passes, 1 to 16 lanes); within them any combination is read, however long
// its derivation: that is cancelled, not refused.
TEST(Envelope, GrenzenDerFelder) {
    struct Fall {
        std::uint32_t speicherKiB, durchlaeufe, spuren;
        bool angenommen;
    } faelle[] = {
        {32768, 3, 2, true},        // what this program writes
        {1048576, 100, 16, true},   // each field at its limit
        {1048577, 1, 1, false},
        {8191, 1, 1, false},
        {32768, 101, 2, false},
        {32768, 0, 2, false},
        {32768, 3, 17, false},
        {32768, 3, 0, false},
    };
    for (const Fall& f : faelle) {
        Bytes b = versiegelt();
        setzeUInt32(b, 7, f.speicherKiB);
        setzeUInt32(b, 11, f.durchlaeufe);
        setzeUInt32(b, 15, f.spuren);
        const std::string was = std::to_string(f.speicherKiB) + " KiB, " + std::to_string(f.durchlaeufe) + " mal, " +
                                std::to_string(f.spuren) + " Spuren";
        if (f.angenommen) {
            EXPECT_EQ(Envelope::Header::read(b).params.iterations, f.durchlaeufe) << was;
        } else {
            EXPECT_EQ(fehler([&] { Envelope::Header::read(b); }), VaultError::damaged()) << was;
            EXPECT_EQ(fehler([&] { Envelope::open(b, schluessel); }), VaultError::damaged()) << was;
        }
    }
}

TEST(Envelope, Hkdf) {
    // RFC 5869, test case 3: an empty salt counts as zeros of the hash length.
    const Bytes ikm(22, 0x0b);
    EXPECT_EQ(hexString(Envelope::hkdf(ikm, "", 42)),
              "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8");
}
