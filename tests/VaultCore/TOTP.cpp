/*
 * Checks one-time codes against published test values, against the external oathtool program, and
 * against hand-written URIs and bare secrets. The helpers turn plain numbers into moments, text
 * into secret bytes and bytes into base32, so the same secret can go into TOTP directly or through
 * TOTP::parse. Parsing returns an optional, and an empty one stands for a refused input. The last
 * test pins the step arithmetic: whole seconds are counted from 1970 and cut into periods.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "VaultCore/Bytes.h"
#include "VaultCore/SecureRandom.h"
#include "VaultCore/TOTP.h"
#include "tests/hilfe/TestHilfe.h"

namespace {

TOTP::Moment sekunden(double s) { return TOTP::Moment(std::chrono::duration<double>(s)); }

SecureBytes bytesAus(std::string_view text) { return SecureBytes(text.begin(), text.end()); }

// Collects bytes in a bit buffer and takes five bits at a time from the top, without adding
// padding characters. The byte 0x66 is 01100110: the first five bits give 12, M, and the remaining
// 110 is filled up to 11000, 24, so the result is MY.
std::string base32(ByteView bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    std::string out;
    unsigned puffer = 0;
    int bits = 0;
    for (auto b : bytes) {
        // Old bits may be shifted out at the top of the buffer: at most four are still pending
        // when the next eight arrive.
        puffer = (puffer << 8) | b;
        bits += 8;
        while (bits >= 5) out += alphabet[(puffer >> (bits -= 5)) & 31];
    }
    if (bits > 0) out += alphabet[(puffer << (5 - bits)) & 31];
    return out;
}

}  // namespace

TEST(TOTP, Rfc6238Anhang) {
    const std::string s20 = "12345678901234567890";
    const std::string s32 = s20 + "123456789012";
    // The seed grows with the hash: 20 bytes for SHA-1, 32 for SHA-256 and 64 here for SHA-512.
    const std::string s64 = s20 + s20 + s20 + "1234";
    // The last moment lies above 2^32, so a count of seconds cut to 32 bits would give a wrong
    // code.
    const double zeiten[] = {59, 1111111109, 1111111111, 1234567890, 2000000000, 20000000000};
    struct Reihe {
        TOTP::Algorithm algorithmus;
        std::string seed;
        const char* codes[6];
    };
    const Reihe reihen[] = {
        {TOTP::Algorithm::sha1, s20, {"94287082", "07081804", "14050471", "89005924", "69279037", "65353130"}},
        {TOTP::Algorithm::sha256, s32, {"46119246", "68084774", "67062674", "91819424", "90698825", "77737706"}},
        {TOTP::Algorithm::sha512, s64, {"90693936", "25091201", "99943326", "93441116", "38618901", "47863826"}},
    };
    for (const auto& r : reihen) {
        const TOTP totp{bytesAus(r.seed), 8, 30, r.algorithmus};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(totp.code(sekunden(zeiten[i])), r.codes[i]) << zeiten[i];
    }
    // A system_clock moment is accepted as it is.
    const TOTP sha1{bytesAus(s20), 8, 30, TOTP::Algorithm::sha1};
    EXPECT_EQ(sha1.code(std::chrono::system_clock::time_point(std::chrono::seconds(1111111109))), "07081804");
}

TEST(TOTP, GleichWieOathtool) {
    // Random secrets and moments, read back through an otpauth URI as an entry holds it.
    for (const std::size_t laenge : {10u, 20u, 32u, 64u, 7u}) {
        const Bytes geheim = SecureRandom::bytes(laenge);
        for (const char* algorithmus : {"SHA1", "SHA256", "SHA512"}) {
            for (const int stellen : {6, 8, 7}) {
                if (stellen == 7 && laenge != 7) continue;
                const int periode = laenge == 7 ? 60 : 30;
                const auto zeit = static_cast<long long>(SecureRandom::uniform(4000000000u));
                const std::string uri = "otpauth://totp/Bank:anna%40example.org?secret=" + base32(geheim) +
                                        "&issuer=Bank&algorithm=" + algorithmus + "&digits=" +
                                        std::to_string(stellen) + "&period=" + std::to_string(periode);
                const auto totp = TOTP::parse(uri);
                ASSERT_TRUE(totp) << uri;
                // The tool gets the same secret in hex and prints the code with a line break,
                // which is why one is appended to our code below.
                const std::string erwartet = testhilfe::befehlAusgabe(
                    std::string("oathtool --totp=") + algorithmus + " --digits=" + std::to_string(stellen) +
                    " --time-step-size=" + std::to_string(periode) + "s -N @" + std::to_string(zeit) + " " +
                    ByteTools::hexString(geheim));
                EXPECT_EQ(totp->code(sekunden(static_cast<double>(zeit))) + "\n", erwartet) << uri << " @" << zeit;
            }
        }
    }
}

TEST(TOTP, URIsUndBlosseGeheimnisse) {
    const SecureBytes hallo = bytesAus("Hello!\xDE\xAD\xBE\xEF");
    // Blanks before the URI and a line break after it are expected to be trimmed.
    const auto standard = TOTP::parse("  otpauth://totp/ACME:john?secret=JBFHX9CSUMMI2IFV&issuer=ACME\n");
    ASSERT_TRUE(standard);
    EXPECT_EQ(*standard, (TOTP{hallo, 6, 30, TOTP::Algorithm::sha1}));

    struct Fall {
        const char* text;
        std::optional<TOTP> erwartet;
    };
    // The accepted rows fix the limits and the leniency: scheme and parameter names in any case,
    // the first of two digits parameters, 07 read as 7, periods from 1 to 300, and blanks, hyphens
    // and equals signs skipped in the secret. The refused rows sit just beside them, such as 9
    // digits or a period of 301.
    const Fall faelle[] = {
        {"OTPAUTH://TOTP/ACME:john?secret=JBFHX9CSUMMI2IFV&issuer=ACME&ALGORITHM=sha256",
         TOTP{hallo, 6, 30, TOTP::Algorithm::sha256}},
        {"otpauth://totp/x?secret=JBFHX9CSUMMI2IFV&digits=8&period=60&algorithm=SHA512",
         TOTP{hallo, 8, 60, TOTP::Algorithm::sha512}},
        {"otpauth://totp?period=1&digits=07&secret=jbsw%20y3dp%3DEHPK3PXP", TOTP{hallo, 7, 1, TOTP::Algorithm::sha1}},
        {"otpauth://totp/x?secret=JBFHX9CSUMMI2IFV&digits=8&digits=9", TOTP{hallo, 8, 30, TOTP::Algorithm::sha1}},
        {"otpauth://totp/x?secret=JBFHX9CSUMMI2IFV&period=300#frag", TOTP{hallo, 6, 300, TOTP::Algorithm::sha1}},
        {"otpauth://totp/x?secret=JBFHX9CSUMMI2IFV&digits=9", std::nullopt},
        {"otpauth://totp/x?secret=JBFHX9CSUMMI2IFV&digits=abc", std::nullopt},
        {"otpauth://totp/x?secret=JBFHX9CSUMMI2IFV&digits=", std::nullopt},
        {"otpauth://totp/x?secret=JBFHX9CSUMMI2IFV&period=0", std::nullopt},
        {"otpauth://totp/x?secret=JBFHX9CSUMMI2IFV&period=301", std::nullopt},
        {"otpauth://totp/x?secret=JBFHX9CSUMMI2IFV&period=-30", std::nullopt},
        {"otpauth://totp/x?secret=JBFHX9CSUMMI2IFV&algorithm=MD5", std::nullopt},
        {"otpauth://hotp/x?secret=JBFHX9CSUMMI2IFV&counter=1", std::nullopt},
        {"otpauth://totp/x?issuer=ACME", std::nullopt},
        {"otpauth://totp/x?secret=&issuer=ACME", std::nullopt},
        {"otpauth://totp/x?secret", std::nullopt},
        {"otpauth://totp/x?secret=A", std::nullopt},
        {"otpauth://totp/x?secret=JBSWY3DP1", std::nullopt},
        // What a strict URI parser refuses: blanks, bad escapes, non-ASCII, two fragments.
        {"otpauth://totp/ACME Co?secret=JBFHX9CSUMMI2IFV", std::nullopt},
        {"otpauth://totp/x?secret=JBFHX9CSUMMI2IFV&issuer=%G1", std::nullopt},
        {"otpauth://totp/B\u00e4r?secret=JBFHX9CSUMMI2IFV", std::nullopt},
        {"otpauth://totp/x?secret=JBFHX9CSUMMI2IFV#a#b", std::nullopt},
        {"otpauth://totp:x/y?secret=JBFHX9CSUMMI2IFV", std::nullopt},
        {"jbsw y3dp ehpk 3pxp ====", TOTP{hallo, 6, 30, TOTP::Algorithm::sha1}},
        {"JBSW-Y3DP-EHPK-3PXP", TOTP{hallo, 6, 30, TOTP::Algorithm::sha1}},
        {"JBSWY3DPEHPK3PX0", std::nullopt},
        {"JBSWY3DPEHPK3PX8", std::nullopt},
        {"", std::nullopt},
        {"Q", std::nullopt},
        {"https://example.org/?secret=JBFHX9CSUMMI2IFV", std::nullopt},
    };
    for (const auto& f : faelle) EXPECT_EQ(TOTP::parse(f.text), f.erwartet) << f.text;

    // Ten characters carry 50 bits; six bytes use 48 and the last two are dropped.
    EXPECT_EQ(TOTP::base32Decode("mzxw6ytboi======"), bytesAus("foobar"));
    // One character holds five bits, too few for a byte, so decoding succeeds with nothing. parse
    // refuses such a secret, as the row with secret=A shows.
    EXPECT_EQ(TOTP::base32Decode("A"), SecureBytes{});
    // Upper-casing takes the dotless i to I.
    EXPECT_EQ(TOTP::base32Decode("mzxw6ytbo\u0131======"), bytesAus("foobar"));
    EXPECT_EQ(TOTP::base32Decode("MZXW6\u00c4"), std::nullopt);
    EXPECT_EQ(TOTP::algorithmFromRawValue("SHA256"), TOTP::Algorithm::sha256);
    // The raw value is matched exactly, although a URI may write the algorithm in small letters.
    EXPECT_EQ(TOTP::algorithmFromRawValue("sha256"), std::nullopt);
    EXPECT_EQ(TOTP::rawValue(TOTP::Algorithm::sha512), "SHA512");
}

TEST(TOTP, SchritteUndRestzeit) {
    const TOTP totp{bytesAus("12345678901234567890"), 6, 30, TOTP::Algorithm::sha1};
    struct Fall {
        double zeit;
        int rest;
    };
    // The rest is the period minus the whole seconds into the step: 59 is 29 seconds in and leaves
    // 1, 60 starts a new step with 30, and 61.5 counts as 61 and leaves 29.
    for (const auto f : {Fall{59, 1}, Fall{60, 30}, Fall{59.999, 1}, Fall{0, 30}, Fall{-100, 30}, Fall{61.5, 29}})
        EXPECT_EQ(totp.secondsRemaining(sekunden(f.zeit)), f.rest) << f.zeit;
    // Within one step the code stays; the next step brings a new one.
    EXPECT_EQ(totp.code(sekunden(30)), totp.code(sekunden(59.999)));
    EXPECT_NE(totp.code(sekunden(59.999)), totp.code(sekunden(60)));
    // Before 1970 counts as 1970.
    EXPECT_EQ(totp.code(sekunden(-5)), totp.code(sekunden(0)));
    // Six digits are the tail of the eight-digit code for the same moment, 94287082.
    EXPECT_EQ(totp.code(sekunden(59)), "287082");
    const TOTP kurz{bytesAus("12345678901234567890"), 6, 1, TOTP::Algorithm::sha1};
    EXPECT_EQ(kurz.secondsRemaining(sekunden(12345.7)), 1);
}
