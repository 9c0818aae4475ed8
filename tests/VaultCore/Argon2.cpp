#include <gtest/gtest.h>

#include "VaultCore/Argon2.h"
#include "VaultCore/VaultError.h"
#include "tests/hilfe/TestHilfe.h"

using ByteTools::hexString;
using Variant = Argon2Params::Variant;

namespace {

Argon2Params params(Variant v, std::string_view salz, std::uint32_t kib, std::uint32_t t, std::uint32_t p,
                    std::uint32_t version = 0x13) {
    Argon2Params a;
    a.variant = v;
    a.version = version;
    const ByteView s = ByteTools::view(salz);
    a.salt = Bytes(s.begin(), s.end());
    a.memoryKiB = kib;
    a.iterations = t;
    a.parallelism = p;
    return a;
}

}  // namespace

// RFC 9106, 5.1 and 5.3: with secret and associated data.
TEST(Argon2, TestvektorenRfc9106) {
    struct Fall {
        Variant variant;
        const char* erwartet;
    } faelle[] = {
        {Variant::d, "512b391b6f1162975371d30919734294f868e3be3984f3c1a13a4db9fabe4acb"},
        {Variant::i, "c814d9d1dc7f37aa13f0d77f2494bda1c8de6b016dd388d29952a4c4672b6ce8"},
        {Variant::id, "0d640df58d78766c08c037a34a8b53c9d01ef0452d75b65eb52520e96b01e659"},
    };
    for (const auto& f : faelle) {
        Argon2Params a;
        a.variant = f.variant;
        a.salt = Bytes(16, 0x02);
        a.secret = Bytes(8, 0x03);
        a.associated = Bytes(12, 0x04);
        a.memoryKiB = 32;
        a.iterations = 3;
        a.parallelism = 4;
        const Argon2Params vorher = a;
        EXPECT_EQ(hexString(Argon2::hash(Bytes(32, 0x01), a, 32)), f.erwartet);
        EXPECT_EQ(a, vorher);
    }
}

// The same results as the argon2 command for the same password, salt and costs.
TEST(Argon2, WieDasArgon2Kommando) {
    testhilfe::TempOrdner ordner;
    struct Fall {
        Variant variant;
        const char* schalter;
        std::uint32_t kib, t, p, laenge, version;
        std::string passwort;
        const char* salz;
    } faelle[] = {
        {Variant::d, "-d", 256, 2, 2, 32, 0x13, "Geheimnis äö", "salzsalzsalz"},
        {Variant::id, "-id", 1024, 1, 1, 32, 0x13, "mit\nZeilenumbruch\n", "0123456789abcdef"},
        {Variant::id, "-id", 300, 3, 3, 64, 0x13, std::string("\0\x01\xFF", 3), "kurzsalz"},
        {Variant::d, "-d", 64, 4, 1, 16, 0x10, "alte Version", "salzsalz"},
        {Variant::i, "-i", 128, 2, 4, 32, 0x13, "x", "Salz mit Leerzeichen"},
    };
    for (const auto& f : faelle) {
        const auto pwDatei = ordner / "pw";
        testhilfe::dateiSchreiben(pwDatei, f.passwort);
        const std::string befehl = "argon2 '" + std::string(f.salz) + "' " + f.schalter + " -t " + std::to_string(f.t) +
                                   " -k " + std::to_string(f.kib) + " -p " + std::to_string(f.p) + " -l " +
                                   std::to_string(f.laenge) + " -v " + (f.version == 0x10 ? "10" : "13") + " -r < '" +
                                   pwDatei.string() + "'";
        std::string erwartet = testhilfe::befehlAusgabe(befehl);
        while (!erwartet.empty() && (erwartet.back() == '\n' || erwartet.back() == '\r')) erwartet.pop_back();
        const auto ergebnis =
            Argon2::hash(ByteTools::view(f.passwort), params(f.variant, f.salz, f.kib, f.t, f.p, f.version), f.laenge);
        EXPECT_EQ(hexString(ergebnis), erwartet) << befehl;
    }
}

TEST(Argon2, UnzulaessigeParameterSindBeschaedigt) {
    const Argon2Params gut = params(Variant::id, "salzsalz", 64, 1, 1);
    auto mit = [&](auto aendern) {
        Argon2Params a = gut;
        aendern(a);
        return a;
    };
    struct Fall {
        const char* was;
        Argon2Params a;
        std::size_t laenge;
    } faelle[] = {
        {"7 Byte Salz", mit([](Argon2Params& a) { a.salt.pop_back(); }), 32},
        {"0 Durchgaenge", mit([](Argon2Params& a) { a.iterations = 0; }), 32},
        {"ueber 10000 Durchgaenge", mit([](Argon2Params& a) { a.iterations = 10001; }), 32},
        {"ueber 4 GiB", mit([](Argon2Params& a) { a.memoryKiB = 4u * 1024 * 1024 + 1; }), 32},
        {"weniger als 8 KiB je Spur", mit([](Argon2Params& a) { a.parallelism = 9; }), 32},
        {"0 Spuren", mit([](Argon2Params& a) { a.parallelism = 0; }), 32},
        {"3 Byte Ausgabe", gut, 3},
    };
    for (const auto& f : faelle) {
        try {
            Argon2::hash(ByteTools::view("pw"), f.a, f.laenge);
            ADD_FAILURE() << f.was;
        } catch (const VaultError& e) {
            EXPECT_EQ(e, VaultError::damaged()) << f.was;
        }
    }
    EXPECT_EQ(Argon2::hash(ByteTools::view("pw"), gut, 4).size(), 4u);
}

TEST(Argon2, StandardParameter) {
    for (std::uint32_t n : {0u, 1u, 2u, 3u}) EXPECT_EQ(Argon2Params::standard(n).iterations, 3u) << n;
    EXPECT_EQ(Argon2Params::standard(5).iterations, 5u);
    EXPECT_EQ(Argon2Params::standard(0xFFFFFFFFu).iterations, 0xFFFFFFFFu);
    const Argon2Params a = Argon2Params::standard(3);
    const Argon2Params b = Argon2Params::standard(3);
    EXPECT_EQ(a.variant, Variant::id);
    EXPECT_EQ(a.version, 0x13u);
    EXPECT_EQ(a.memoryKiB, 32768u);
    EXPECT_EQ(a.parallelism, 2u);
    EXPECT_EQ(a.salt.size(), 32u);
    EXPECT_TRUE(a.secret.empty() && a.associated.empty());
    EXPECT_NE(a.salt, b.salt);

    EXPECT_EQ(Argon2Params::variantFromRawValue(0), Variant::d);
    EXPECT_EQ(Argon2Params::variantFromRawValue(1), Variant::i);
    EXPECT_EQ(Argon2Params::variantFromRawValue(2), Variant::id);
    EXPECT_EQ(Argon2Params::variantFromRawValue(3), std::nullopt);
}
