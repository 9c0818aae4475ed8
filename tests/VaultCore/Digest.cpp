/*
 * Checks the hash and HMAC functions against published results and checks that a message handed
 * over as a list of parts gives the same result as the joined message. Callers can therefore pass
 * separate buffers without copying them together first.
 */
#include <gtest/gtest.h>

#include "VaultCore/Digest.h"

using ByteTools::hexString;
using Digest::Algorithm;

TEST(Digest, HashUndHmac) {
    const ByteView abc = ByteTools::view("abc");
    EXPECT_EQ(hexString(Digest::hash(Algorithm::sha1, {abc})), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(hexString(Digest::sha256(abc)), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Parts hash as if joined.
    EXPECT_EQ(Digest::hash(Algorithm::sha512, {ByteTools::view("a"), {}, ByteTools::view("bc")}),
              Digest::hash(Algorithm::sha512, {abc}));
    // 32 hexadecimal digits cover the first 16 of the 64 bytes.
    EXPECT_EQ(hexString(Digest::hash(Algorithm::sha512, {abc})).substr(0, 32), "ddaf35a193617abacc417349ae204131");

    // RFC 4231, test case 2.
    const ByteView key = ByteTools::view("Jefe");
    const ByteView data = ByteTools::view("what do ya want for nothing?");
    EXPECT_EQ(hexString(Digest::hmac(Algorithm::sha256, key, {data})),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    // The message is cut after "what", so this also shows that HMAC ignores where parts begin.
    EXPECT_EQ(hexString(Digest::hmac(Algorithm::sha512, key, {data.first(4), data.subspan(4)})),
              "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea2505549758bf75c05a994a6d034f65f8f0e6fdcaeab1a34d4a6b4b636e070a38bce737");
    // RFC 2202, test case 2.
    EXPECT_EQ(hexString(Digest::hmac(Algorithm::sha1, key, {data})), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
    // An empty key and an empty list are accepted and still give a full-length result.
    EXPECT_EQ(Digest::hmac(Algorithm::sha256, {}, {}).size(), 32u);
}
