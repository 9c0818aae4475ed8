/*
 * Exercises key derivation from the parameter dictionary to the transformed key. Two builders
 * supply valid Argon2id and AES-KDF dictionaries, and the tests vary single entries to see what is
 * read, refused or written back. Derivation is checked against a fixed value, direct Argon2 calls
 * and results computed by pykeepass. The memory bound is static state shared by all tests in the
 * process, so a test that changes it has to put it back.
 */
#include <gtest/gtest.h>

#include <thread>

#include <functional>
#include <numeric>

#include "VaultCore/ByteReader.h"
#include "VaultCore/CompositeKey.h"
#include "VaultCore/Digest.h"
#include "VaultCore/KDF.h"
#include "VaultCore/KDFProgress.h"
#include "VaultCore/VaultError.h"
#include "tests/hilfe/TestHilfe.h"
#include "tests/hilfe/VaultFehler.h"

using ByteTools::fromHex;
using ByteTools::hexString;
using Value = VariantDictionary::Value;

namespace {

// Gives n consecutive byte values from start, so folge(32, 1) is 1 to 32. Distinct neighbours make
// a swapped or shifted byte visible, which a constant fill would hide.
Bytes folge(std::size_t n, std::uint8_t start) {
    Bytes b(n);
    std::iota(b.begin(), b.end(), start);
    return b;
}

// The dictionary of the Argon2id example: S of 32 bytes, P 2, M 32 MiB, I 3, no V.
VariantDictionary argon2id() {
    VariantDictionary d;
    d.set("$UUID", Value::bytes(KDF::argon2idUUID()));
    d.set("S", Value::bytes(folge(32, 1)));
    d.set("P", Value::u32(2));
    // The dictionary counts memory in bytes, the parameters in KiB: 33554432 / 1024 = 32768.
    d.set("M", Value::u64(33554432));
    d.set("I", Value::u64(3));
    return d;
}

VariantDictionary aesKdf() {
    VariantDictionary d;
    d.set("$UUID", Value::bytes(KDF::aesKdfUUID()));
    d.set("R", Value::u64(1000));
    d.set("S", Value::bytes(folge(32, 0)));
    return d;
}

// Works on its own copy, so the caller's dictionary stays as it was and calls can be nested to
// change several entries. An empty optional stands for a missing entry.
VariantDictionary mit(VariantDictionary d, const char* name, std::optional<Value> v) {
    d.set(name, std::move(v));
    return d;
}

// Returns the error thrown while a KDF is built from the dictionary. If nothing is thrown,
// ADD_FAILURE records that without leaving the function, and the badXML value returned afterwards
// matches none of the errors expected by the callers. Exceptions of other types pass through.
VaultError fehlerVon(const VariantDictionary& d) {
    try {
        KDF kdf(d);
        ADD_FAILURE() << "kein Fehler";
    } catch (const VaultError& e) {
        return e;
    }
    return VaultError::badXML("kein Fehler");
}

}  // namespace

TEST(KDF, Argon2LesenUndSchreiben) {
    const KDF kdf(argon2id());
    const Argon2Params* p = kdf.argon2();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->variant, Argon2Params::Variant::id);
    EXPECT_EQ(p->version, 0x13u);
    EXPECT_EQ(p->memoryKiB, 32768u);
    EXPECT_EQ(p->iterations, 3u);
    EXPECT_EQ(p->parallelism, 2u);
    EXPECT_EQ(p->salt, folge(32, 1));

    // Writing has a fixed order and adds V even though the source had none. Secret and associated
    // data appear only when present, as the second half of this test shows, so the list here ends
    // at V.
    const VariantDictionary geschrieben = kdf.dictionary();
    std::vector<std::string> namen;
    for (const auto& [name, wert] : geschrieben.items) namen.push_back(name);
    EXPECT_EQ(namen, (std::vector<std::string>{"$UUID", "S", "P", "M", "I", "V"}));
    EXPECT_EQ(*geschrieben.value("V"), Value::u32(0x13));
    EXPECT_EQ(*geschrieben.value("M"), Value::u64(33554432));
    EXPECT_EQ(KDF(geschrieben), kdf);

    // Argon2d, version 1.0, counts as UInt32, secret and associated data.
    VariantDictionary d = mit(argon2id(), "$UUID", Value::bytes(KDF::argon2dUUID()));
    d.set("V", Value::u32(0x10));
    // Memory and iterations are accepted as UInt32 as well as UInt64. 8192 bytes are 8 KiB, the
    // lowest amount that reads without error; 8191 is refused in the next test.
    d.set("M", Value::u32(8192));
    d.set("I", Value::u32(10000));
    d.set("K", Value::bytes({1, 2}));
    d.set("A", Value::bytes({3}));
    const KDF zwei(d);
    EXPECT_EQ(zwei.argon2()->variant, Argon2Params::Variant::d);
    EXPECT_EQ(zwei.argon2()->version, 0x10u);
    EXPECT_EQ(zwei.argon2()->memoryKiB, 8u);
    EXPECT_EQ(zwei.argon2()->secret, (Bytes{1, 2}));
    EXPECT_EQ(zwei.argon2()->associated, (Bytes{3}));
    namen.clear();
    for (const auto& [name, wert] : zwei.dictionary().items) namen.push_back(name);
    EXPECT_EQ(namen, (std::vector<std::string>{"$UUID", "S", "P", "M", "I", "V", "K", "A"}));
    EXPECT_EQ(KDF(zwei.dictionary()), zwei);

    // A V of another type reads as 1.3; K and A of another type as empty.
    d.set("V", Value::u64(0x10));
    d.set("K", Value::string("x"));
    const KDF drei(d);
    EXPECT_EQ(drei.argon2()->version, 0x13u);
    EXPECT_TRUE(drei.argon2()->secret.empty());
}

TEST(KDF, FehlerBeimLesen) {
    // The ull suffix makes the products below 64-bit; 4 GiB would not fit in 32 bits.
    const std::uint64_t GiB = 1024ull * 1024 * 1024;
    // Each row spoils one entry of an otherwise valid dictionary, so the error can only come from
    // that entry. The size in kdfTooLarge is in KiB: 4 GiB + 1024 bytes gives 4194304 + 1 =
    // 4194305, and 2^60 bytes give 2^50. The rows for 2 GiB and 4 GiB rely on the bound in force
    // when the test starts.
    struct Fall {
        const char* was;
        VariantDictionary d;
        VaultError fehler;
    } faelle[] = {
        {"M 8191", mit(argon2id(), "M", Value::u64(8191)), VaultError::damaged()},
        {"M 8192+512", mit(argon2id(), "M", Value::u64(8192 + 512)), VaultError::damaged()},
        {"M fehlt", mit(argon2id(), "M", std::nullopt), VaultError::damaged()},
        {"M als Text", mit(argon2id(), "M", Value::string("8192")), VaultError::damaged()},
        {"I 0", mit(argon2id(), "I", Value::u64(0)), VaultError::damaged()},
        {"I ueber 2^32", mit(argon2id(), "I", Value::u64(0x100000000ull)), VaultError::damaged()},
        {"I fehlt", mit(argon2id(), "I", std::nullopt), VaultError::damaged()},
        {"P 0", mit(argon2id(), "P", Value::u32(0)), VaultError::damaged()},
        {"P ueber 0xFFFFFF", mit(argon2id(), "P", Value::u32(0x1000000)), VaultError::damaged()},
        {"P als UInt64", mit(argon2id(), "P", Value::u64(2)), VaultError::damaged()},
        {"S mit 7 Byte", mit(argon2id(), "S", Value::bytes(Bytes(7, 1))), VaultError::damaged()},
        {"S fehlt", mit(argon2id(), "S", std::nullopt), VaultError::damaged()},
        {"V 0x12", mit(argon2id(), "V", Value::u32(0x12)), VaultError::damaged()},
        // Memory beyond the bound, however far, is the bound's own error.
        {"M ueber 4 GiB", mit(argon2id(), "M", Value::u64(4 * GiB + 1024)), VaultError::kdfTooLarge(4194305)},
        {"M 2^60", mit(argon2id(), "M", Value::u64(1ull << 60)), VaultError::kdfTooLarge(1ull << 50)},
        {"M 2 GiB", mit(argon2id(), "M", Value::u64(2 * GiB)), VaultError::kdfTooLarge(2097152)},
        {"M 4 GiB", mit(argon2id(), "M", Value::u64(4 * GiB)), VaultError::kdfTooLarge(4194304)},
        {"AES S mit 16 Byte", mit(aesKdf(), "S", Value::bytes(Bytes(16, 0))), VaultError::damaged()},
        {"AES R fehlt", mit(aesKdf(), "R", std::nullopt), VaultError::damaged()},
        {"AES R als Int64", mit(aesKdf(), "R", Value::i64(1000)), VaultError::damaged()},
        {"ohne $UUID", mit(argon2id(), "$UUID", std::nullopt), VaultError::unsupportedKdf()},
        {"$UUID aus Nullen", mit(argon2id(), "$UUID", Value::bytes(Bytes(16, 0))), VaultError::unsupportedKdf()},
        {"$UUID als UInt32", mit(argon2id(), "$UUID", Value::u32(1)), VaultError::unsupportedKdf()},
    };
    for (const auto& f : faelle) EXPECT_EQ(fehlerVon(f.d), f.fehler) << f.was;
    // The message converts once more, from 2097152 KiB to 2048 MiB.
    EXPECT_EQ(fehlerVon(mit(argon2id(), "M", Value::u64(2 * GiB))).description(),
              "Argon2 braucht 2048 MiB, zu viel für diese Umgebung");

    // 1 GiB passes under the starting bound, which therefore lies between 1 GiB and just under 2
    // GiB.
    EXPECT_EQ(KDF(mit(mit(argon2id(), "M", Value::u64(GiB)), "I", Value::u64(1))).argon2()->memoryKiB, 1048576u);
    // The old bound is kept and set again below, since a raised one would let the 2 GiB row above
    // through on a repeated run. With the bound at exactly 2097152 KiB, 2 GiB is accepted: the
    // limit itself is still allowed.
    const std::uint64_t vorher = KDF::maxMemoryKiB();
    KDF::setMaxMemoryKiB(2097152);
    EXPECT_EQ(KDF(mit(mit(argon2id(), "M", Value::u64(2 * GiB)), "I", Value::u64(1))).argon2()->memoryKiB, 2097152u);
    KDF::setMaxMemoryKiB(vorher);
}

// Rounds and passes are legal to any count: a long derivation is cancelled,
// not refused, and a count is never reported as a memory fault or as damage.
TEST(KDF, RundenUndDurchlaeufeUnbegrenzt) {
    const std::uint64_t MiB = 1024 * 1024;
    auto argon2 = [](std::uint64_t speicher, std::uint64_t durchlaeufe, std::uint32_t spuren) {
        return mit(mit(mit(argon2id(), "M", Value::u64(speicher)), "I", Value::u64(durchlaeufe)), "P",
                   Value::u32(spuren));
    };
    struct Fall {
        const char* was;
        VariantDictionary d;
    } faelle[] = {
        {"AES 10^9 Runden", mit(aesKdf(), "R", Value::u64(1'000'000'000))},
        {"AES 2^64-1 Runden", mit(aesKdf(), "R", Value::u64(~0ull))},
        {"64 MiB, 10.001 mal", argon2(64 * MiB, 10'001, 1)},
        {"1 GiB, 14 mal", argon2(1024 * MiB, 14, 2)},
        {"1 GiB, 2^32-1 mal, 16 Spuren", argon2(1024 * MiB, 0xFFFFFFFFu, 16)},
    };
    // Building the KDF only reads and checks the parameters; no transform is started, as 2^64-1
    // rounds would never end. 2^32-1 passes is the largest count for Argon2, because 2^32 is
    // refused as damage in the test above.
    for (const Fall& f : faelle) EXPECT_NO_THROW(KDF{f.d}) << f.was;
    EXPECT_EQ(KDF(argon2(64 * MiB, 10'001, 1)).argon2()->iterations, 10'001u);
    EXPECT_EQ(KDF(mit(aesKdf(), "R", Value::u64(1'000'000'000))).aes()->rounds, 1'000'000'000u);
}

// AES-KDF reports its rounds and stops when cancelled; a transform that
// runs to its end gives the same key with or without a progress.
TEST(KDF, AesFortschrittUndAbbruch) {
    const Bytes key(32, 0x11), seed(32, 0x22);
    KDFProgress fertig;
    // This local name hides the helper mit() for the rest of the test.
    SecureBytes mit;
    {
        // The scope has its own block so that the progress is detached before the comparison run
        // below, which must work without one.
        const KDFProgress::Scope scope(&fertig);
        mit = KDF::aesTransform(key, seed, 200'000);
    }
    EXPECT_EQ(mit, KDF::aesTransform(key, seed, 200'000));
    EXPECT_EQ(fertig.total(), 200'000u);
    EXPECT_EQ(fertig.done(), 200'000u);

    KDFProgress lang;
    // Waits for the first reported rounds before cancelling, so the transform is stopped while
    // running and not before it begins. That is also what makes the later check for done() above
    // zero hold.
    std::thread abbrechen([&] {
        while (lang.done() == 0) std::this_thread::yield();
        lang.cancel();
    });
    // The round count is too large to finish, so cancelling from the other thread is the only way
    // out. The transform runs on this thread, where its exception can be caught.
    EXPECT_THROW(
        {
            const KDFProgress::Scope scope(&lang);
            KDF::aesTransform(key, seed, ~0ull);
        },
        KDFProgress::Cancelled);
    // The thread refers to lang by reference and has to end before that object is destroyed.
    abbrechen.join();
    EXPECT_EQ(lang.total(), ~0ull);
    EXPECT_GT(lang.done(), 0u);
    // Even 0.001 of 2^64 is about 1.8 * 10^16 rounds, so the bound leaves ample room for a slow
    // cancel.
    EXPECT_LT(lang.fraction(), 0.001);
}

TEST(KDF, AesKdf) {
    const KDF kdf(aesKdf());
    ASSERT_TRUE(kdf.aes());
    EXPECT_EQ(kdf.aes()->rounds, 1000u);
    // R may also be stored as UInt32, and the resulting KDF compares equal to the one read from
    // UInt64.
    EXPECT_EQ(KDF(mit(aesKdf(), "R", Value::u32(1000))), kdf);
    std::vector<std::string> namen;
    for (const auto& [name, wert] : kdf.dictionary().items) namen.push_back(name);
    EXPECT_EQ(namen, (std::vector<std::string>{"$UUID", "R", "S"}));
    EXPECT_EQ(kdf.dictionary(), aesKdf());

    const Bytes schluessel = folge(32, 100);
    // A fixed result for key bytes 100 to 131, seed bytes 0 to 31 and 1000 rounds.
    EXPECT_EQ(hexString(kdf.transform(schluessel)),
              "f95152374977d1299f5ea04d347116d91a1d3b7ec4ca07b2c172e6b6d5482b06");
    // With zero rounds the key is not encrypted at all, which leaves just the closing SHA-256 over
    // it.
    EXPECT_EQ(hexString(KDF::aesTransform(schluessel, folge(32, 0), 0)), hexString(Digest::sha256(schluessel)));
    // One length is wrong in each case: a key of 31 bytes, then a seed of 33. Both have to be
    // exactly 32.
    for (const auto& [k, s, r] : {std::tuple{Bytes(31, 0), Bytes(32, 0), 1ull}, {Bytes(32, 0), Bytes(33, 0), 1ull}}) {
        try {
            KDF::aesTransform(k, s, r);
            ADD_FAILURE() << r;
        } catch (const VaultError& e) {
            EXPECT_EQ(e, VaultError::damaged());
        }
    }
}

TEST(KDF, StandardUndAbleitung) {
    const KDF kdf = KDF::standard(3);
    ASSERT_TRUE(kdf.argon2());
    // The salt is taken from the result itself, so this pins down every other field and leaves the
    // salt open.
    EXPECT_EQ(*kdf.argon2(), (Argon2Params{Argon2Params::Variant::id, 0x13, kdf.argon2()->salt, 32768, 3, 2, {}, {}}));
    EXPECT_EQ(kdf.dictionary().value("$UUID")->get<Bytes>() ? *kdf.dictionary().value("$UUID")->get<Bytes>() : Bytes{},
              KDF::argon2idUUID());

    // A copy with 64 KiB keeps the derivation quick and still meets Argon2's minimum of 8 KiB per
    // lane, 16 KiB for two lanes. The transform must equal a direct hash with 32 bytes of output.
    Argon2Params klein = *kdf.argon2();
    klein.memoryKiB = 64;
    const Bytes schluessel = folge(32, 7);
    EXPECT_EQ(KDF(klein).transform(schluessel), Argon2::hash(schluessel, klein, 32));
}

// A KDBX 4 file written by pykeepass (Argon2d) and its own AES-KDF: the KDF
// field parses and re-encodes byte for byte, and password plus a KeePassXC key
// file give the same transformed key as pykeepass computes.
TEST(KDF, WieKdbxVonPykeepass) {
    testhilfe::TempOrdner ordner;
    const auto schluessel = ordner / "k.keyx";
    const auto db = ordner / "t.kdbx";
    // Run for its key file; the database it creates alongside is not used. The key file has to
    // exist before the script runs.
    testhilfe::befehlAusgabe("keepassxc-cli db-create -q --set-key-file '" + schluessel.string() + "' '" +
                             (ordner / "leer.kdbx").string() + "' >/dev/null 2>&1");
    // Umlauts and a four-byte UTF-8 character make both sides prove they hash the same bytes. The
    // password travels through a file, so it needs no shell quoting.
    const std::string passwort = "Grüße, 🔑 und mehr";
    testhilfe::dateiSchreiben(ordner / "pw", passwort);
    // Prints three lines that are compared below: the algorithm name, the transformed key and an
    // AES-KDF result.
    testhilfe::dateiSchreiben(ordner / "skript.py", R"(
import sys
from pykeepass import PyKeePass
from pykeepass.pykeepass import BLANK_DATABASE_LOCATION, BLANK_DATABASE_PASSWORD
from pykeepass.kdbx_parsing.common import aes_kdf
ordner = sys.argv[1]
pw = open(ordner + '/pw', encoding='utf-8').read()
# pykeepass's own template, with cheaper Argon2d costs so the test stays quick;
# dropping the raw header makes pykeepass encode it anew from the values.
kp = PyKeePass(BLANK_DATABASE_LOCATION, BLANK_DATABASE_PASSWORD)
d = kp.kdbx.header.value.dynamic_header.kdf_parameters.data.dict
d['I'].value = 3
d['M'].value = 2 * 1024 * 1024
del kp.kdbx.header['data']
kp.password = pw
kp.keyfile = ordner + '/k.keyx'
kp.save(ordner + '/t.kdbx')
# The key of the file as written.
kp = PyKeePass(ordner + '/t.kdbx', password=pw, keyfile=ordner + '/k.keyx')
print(kp.kdf_algorithm)
print(kp.transformed_key.hex())
print(aes_kdf(bytes(range(32)), 5000, bytes(range(100, 132))).hex())
)");
    const std::string ausgabe =
        testhilfe::befehlAusgabe("/usr/bin/python3 '" + (ordner / "skript.py").string() + "' '" + ordner.pfad().string() + "'");
    std::vector<std::string> zeilen;
    // Collects text up to each newline and drops an unterminated rest, so three prints give three
    // entries.
    for (std::size_t a = 0, e; (e = ausgabe.find('\n', a)) != std::string::npos; a = e + 1)
        zeilen.push_back(ausgabe.substr(a, e - a));
    ASSERT_EQ(zeilen.size(), 3u) << ausgabe;
    EXPECT_EQ(zeilen[0], "argon2");

    // The outer header: signatures and version, then fields of id, UInt32 size, data.
    const std::string datei = testhilfe::dateiLesen(db);
    ByteReader r(ByteTools::view(datei));
    r.read(12);
    Bytes kdfFeld;
    for (;;) {
        // The data is read before the id is tested, so the closing field 0 is consumed too. Field
        // 11 holds the KDF parameters; its bytes are kept unparsed for the comparison below.
        const std::uint8_t id = r.read(1)[0];
        Bytes daten = r.read(r.readUInt32());
        if (id == 11) kdfFeld = std::move(daten);
        if (id == 0) break;
    }
    ASSERT_FALSE(kdfFeld.empty());
    const VariantDictionary d = VariantDictionary::parse(kdfFeld);
    // Equality here needs entry order, value types and lengths to survive parsing, not only the
    // values.
    EXPECT_EQ(hexString(d.encoded()), hexString(kdfFeld));

    const KDF kdf(d);
    ASSERT_TRUE(kdf.argon2());
    EXPECT_EQ(kdf.argon2()->variant, Argon2Params::Variant::d);
    // The script set 2 * 1024 * 1024 bytes, which is 2048 KiB.
    EXPECT_EQ(kdf.argon2()->memoryKiB, 2048u);
    EXPECT_EQ(kdf.argon2()->iterations, 3u);
    EXPECT_EQ(KDF(kdf.dictionary()), kdf);
    const std::string keyx = testhilfe::dateiLesen(schluessel);
    // Password and key file together form the composite key, whose bytes are the input to the
    // transform.
    const CompositeKey key(passwort, ByteTools::view(keyx));
    EXPECT_EQ(hexString(kdf.transform(key.bytes)), zeilen[1]);

    // Same inputs as in the script, in another order: there seed, rounds, key; here key, seed,
    // rounds.
    EXPECT_EQ(hexString(KDF::aesTransform(folge(32, 100), folge(32, 0), 5000)), zeilen[2]);
}
