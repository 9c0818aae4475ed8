/*
 * Checks the key derivation Argon2::hash from several sides: its output against fixed vectors, the
 * argon2 command and libargon2's argon2_ctx, then refused parameters, progress and cancelling, and
 * the standard parameters. The comparisons turn results into hex with hexString, so a mismatch
 * prints readable text. Most tests build their inputs with params() and change single fields
 * afterwards. Progress is not an argument of hash: a KDFProgress::Scope on the calling thread
 * connects the two, so the scope must be open before hash is called. The comparison with the
 * command needs argon2 to be installed.
 */
#include <gtest/gtest.h>

#include "VaultCore/Argon2.h"

#include <argon2.h>

#include <chrono>
#include <thread>

#include "VaultCore/KDFProgress.h"
#include "VaultCore/VaultError.h"
#include "tests/hilfe/TestHilfe.h"
#include "tests/hilfe/VaultFehler.h"

using ByteTools::hexString;
using Variant = Argon2Params::Variant;

namespace {

// Secret and associated data are not set here and keep their defaults; tests that need them fill
// them in afterwards. The default version 0x13 is Argon2 1.3, and 0x10 selects the older block
// mixing.
Argon2Params params(Variant v, std::string_view salz, std::uint32_t kib, std::uint32_t t, std::uint32_t p,
                    std::uint32_t version = 0x13) {
    Argon2Params a;
    a.variant = v;
    a.version = version;
    const ByteView s = ByteTools::view(salz);
    // The salt is copied into the parameters, so the text behind the view need not outlive the
    // call.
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
        // The version is left at the struct's default, so these vectors also depend on that
        // default being 0x13. With 4 lanes, 32 KiB is exactly the least memory Argon2 permits, 8
        // KiB for each lane.
        Argon2Params a;
        a.variant = f.variant;
        a.salt = Bytes(16, 0x02);
        a.secret = Bytes(8, 0x03);
        a.associated = Bytes(12, 0x04);
        a.memoryKiB = 32;
        a.iterations = 3;
        a.parallelism = 4;
        // The copy shows that a derivation leaves its parameters as they were, so a caller can
        // store them or use them again.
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
        // The password reaches the command through a file on standard input, since a shell
        // argument cannot hold the NUL byte of the third case. The line breaks in the second case
        // are part of the password and must be written unchanged.
        const auto pwDatei = ordner / "pw";
        testhilfe::dateiSchreiben(pwDatei, f.passwort);
        // The salt stands in single quotes, which carries blanks but would break on a salt with a
        // quote of its own. -k takes the memory in KiB, and -r prints the raw hash as hex alone,
        // so the output can be compared directly.
        const std::string befehl = "argon2 '" + std::string(f.salz) + "' " + f.schalter + " -t " + std::to_string(f.t) +
                                   " -k " + std::to_string(f.kib) + " -p " + std::to_string(f.p) + " -l " +
                                   std::to_string(f.laenge) + " -v " + (f.version == 0x10 ? "10" : "13") + " -r < '" +
                                   pwDatei.string() + "'";
        // The printed hash ends in a line break that hexString does not produce; the loop takes it
        // off.
        std::string erwartet = testhilfe::befehlAusgabe(befehl);
        while (!erwartet.empty() && (erwartet.back() == '\n' || erwartet.back() == '\r')) erwartet.pop_back();
        const auto ergebnis =
            Argon2::hash(ByteTools::view(f.passwort), params(f.variant, f.salz, f.kib, f.t, f.p, f.version), f.laenge);
        EXPECT_EQ(hexString(ergebnis), erwartet) << befehl;
    }
}

TEST(Argon2, UnzulaessigeParameterSindBeschaedigt) {
    const Argon2Params gut = params(Variant::id, "salzsalz", 64, 1, 1);
    // Starts from a fresh copy of the valid set every time, so a case differs from it in one field
    // and the error can have no other cause.
    auto mit = [&](auto aendern) {
        Argon2Params a = gut;
        aendern(a);
        return a;
    };
    // The cases sit just outside the limits: the 8 byte salt loses one byte, and 9 lanes would
    // need 72 KiB where 64 are given. The last case keeps the valid parameters and asks for 3
    // bytes; the check after the loop shows that 4 are accepted.
    struct Fall {
        const char* was;
        Argon2Params a;
        std::size_t laenge;
    } faelle[] = {
        {"7 Byte Salz", mit([](Argon2Params& a) { a.salt.pop_back(); }), 32},
        {"0 Durchgaenge", mit([](Argon2Params& a) { a.iterations = 0; }), 32},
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
    // Memory beyond the bound is refused with the bound's own error, before anything is taken.
    EXPECT_EQ(testhilfe::vaultFehler([&] {
                  // 1048577 KiB is one KiB more than 1 GiB, and the error carries the amount that
                  // was asked for.
                  Argon2::hash(ByteTools::view("pw"), mit([](Argon2Params& a) { a.memoryKiB = 1048577; }), 32);
              }),
              VaultError::kdfTooLarge(1048577));
}

// The same output as libargon2's argon2_ctx, over variants, versions, lane
// counts (one lane to more lanes than threads), memory that is no multiple
// of four lanes, passes, secret and associated data and output lengths
// beyond one BLAKE2b block.
TEST(Argon2, WieLibargon2) {
    struct Fall {
        Variant variant;
        std::uint32_t version, kib, t, p, laenge;
        bool geheim;
    } faelle[] = {
        {Variant::d, 0x13, 64, 1, 1, 32, false},   {Variant::i, 0x13, 64, 2, 1, 32, false},
        {Variant::id, 0x13, 64, 3, 1, 32, false},  {Variant::id, 0x10, 96, 2, 2, 32, false},
        {Variant::d, 0x10, 128, 3, 4, 64, true},   {Variant::i, 0x13, 100, 2, 3, 65, true},
        {Variant::id, 0x13, 257, 4, 5, 100, true}, {Variant::id, 0x13, 1024, 2, 7, 16, false},
        {Variant::d, 0x13, 2048, 1, 2, 128, true}, {Variant::id, 0x13, 4096, 3, 17, 32, false},
        {Variant::i, 0x10, 512, 5, 1, 4, false},   {Variant::id, 0x13, 16, 1, 2, 1024, true},
    };
    for (const Fall& f : faelle) {
        Argon2Params a = params(f.variant, "salz mit 16 Byte", f.kib, f.t, f.p, f.version);
        if (f.geheim) {
            a.secret = Bytes(9, 0x33);
            a.associated = Bytes(5, 0x44);
        }
        // The NUL and the bytes above 0x7F make sure the password is taken by its length and not
        // as a C string.
        Bytes passwort = {'p', 'w', 0x00, 0xFF, 0xC3, 0xA4};
        Bytes erwartet(f.laenge);
        // The context takes writable pointers, so password and secret go in as copies and the
        // originals stay as they are for Argon2::hash.
        Bytes pw = passwort, geheim = a.secret;
        // Zeroed fields leave the flags off and the allocation callbacks null, which makes
        // libargon2 use its own memory handling.
        argon2_context ctx{};
        ctx.out = erwartet.data();
        ctx.outlen = f.laenge;
        ctx.pwd = pw.data();
        ctx.pwdlen = static_cast<std::uint32_t>(pw.size());
        ctx.salt = a.salt.data();
        ctx.saltlen = static_cast<std::uint32_t>(a.salt.size());
        ctx.secret = geheim.empty() ? nullptr : geheim.data();
        ctx.secretlen = static_cast<std::uint32_t>(geheim.size());
        ctx.ad = a.associated.empty() ? nullptr : a.associated.data();
        ctx.adlen = static_cast<std::uint32_t>(a.associated.size());
        ctx.t_cost = f.t;
        // The requested size goes in unrounded. Argon2 hashes this number but fills a multiple of
        // four blocks per lane: 257 KiB with 5 lanes gives 240 blocks.
        ctx.m_cost = f.kib;
        ctx.lanes = f.p;
        // The number of threads does not influence the result, whereas the number of lanes does.
        ctx.threads = 1;
        ctx.version = f.version;
        // The cast needs Variant to have the numbers of argon2_type: 0 for d, 1 for i and 2 for
        // id. A failure ends the test, since the expected bytes would not have been computed.
        ASSERT_EQ(argon2_ctx(&ctx, static_cast<argon2_type>(f.variant)), ARGON2_OK);
        EXPECT_EQ(hexString(Argon2::hash(passwort, a, f.laenge)), hexString(erwartet))
            << static_cast<int>(f.variant) << " v" << f.version << " " << f.kib << " KiB " << f.t << "x" << f.p;
    }
}

// Passes are not bounded: a derivation reports its blocks to the progress of
// its thread and stops as soon as that is cancelled, whatever it still had
// to do. No test waits for a long derivation: this one asks for four billion
// passes over 64 KiB and is cancelled once it has begun.
TEST(Argon2, FortschrittUndAbbruch) {
    KDFProgress fertig;
    {
        const KDFProgress::Scope scope(&fertig);
        Argon2::hash(ByteTools::view("pw"), params(Variant::id, "salzsalz", 256, 3, 2), 32);
    }
    // One block is 1 KiB and counts once per pass: 256 blocks in 3 passes make 768.
    EXPECT_EQ(fertig.total(), 256u * 3);
    EXPECT_EQ(fertig.done(), fertig.total());
    EXPECT_EQ(fertig.fraction(), 1.0);

    KDFProgress lang;
    // Waiting for 1000 blocks, more than 15 passes over 64 blocks, makes the cancel hit a
    // derivation that is already running. Both threads use lang, so it has to live until the join.
    std::thread abbrechen([&] {
        while (lang.done() < 1000) std::this_thread::yield();
        lang.cancel();
    });
    const auto anfang = std::chrono::steady_clock::now();
    EXPECT_THROW(
        {
            const KDFProgress::Scope scope(&lang);
            Argon2::hash(ByteTools::view("pw"), params(Variant::d, "salzsalz", 64, 0xFFFFFFFFu, 1), 32);
        },
        KDFProgress::Cancelled);
    abbrechen.join();
    // The product, about 275 billion blocks, does not fit in 32 bits, so the total must be counted
    // in 64.
    EXPECT_EQ(lang.total(), 64ull * 0xFFFFFFFFu);
    EXPECT_LT(lang.fraction(), 0.001);
    // Stopped within one segment's check, not after the passes.
    EXPECT_LT(std::chrono::steady_clock::now() - anfang, std::chrono::minutes(1));

    // A cancelled piece of work begins no further derivation.
    EXPECT_THROW(
        {
            const KDFProgress::Scope scope(&lang);
            Argon2::hash(ByteTools::view("pw"), params(Variant::id, "salzsalz", 64, 1, 1), 32);
        },
        KDFProgress::Cancelled);
}

// Fewer than 3 iterations are raised to 3, while larger numbers pass unchanged up to the greatest
// 32-bit value. Two calls with the same number must still differ in their salt.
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
