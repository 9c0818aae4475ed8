#include <gtest/gtest.h>

#include "VaultCore/KDBXFile.h"
#include "VaultCore/VaultError.h"

using ByteTools::fromHex;
using ByteTools::hexString;
using Op = KDBXFile::Operation;

namespace {

// NIST SP 800-38A, F.2.5 (CBC-AES256).
const Bytes nistSchluessel = *fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
const Bytes nistIV = *fromHex("000102030405060708090a0b0c0d0e0f");
const Bytes nistKlar = *fromHex(
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
const char* nistGeheim =
    "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
    "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b";

void erwarteBeschaedigt(Op op, ByteView k, ByteView iv, ByteView d) {
    try {
        KDBXFile::aesCBC(op, k, iv, d);
        ADD_FAILURE() << "kein Fehler";
    } catch (const VaultError& e) {
        EXPECT_EQ(e, VaultError::damaged());
    }
}

}  // namespace

TEST(KDBXFile, AesCbcMitAuffuellung) {
    const Bytes geheim = KDBXFile::aesCBC(Op::encrypt, nistSchluessel, nistIV, nistKlar);
    // A whole block of padding follows a plaintext of whole blocks.
    ASSERT_EQ(geheim.size(), 80u);
    EXPECT_EQ(hexString(ByteView(geheim).first(64)), nistGeheim);
    EXPECT_EQ(KDBXFile::aesCBC(Op::decrypt, nistSchluessel, nistIV, geheim), nistKlar);

    const Bytes sechzehn(16, 0x42);
    const Bytes zwei = KDBXFile::aesCBC(Op::encrypt, nistSchluessel, nistIV, sechzehn);
    EXPECT_EQ(zwei.size(), 32u);
    EXPECT_EQ(KDBXFile::aesCBC(Op::decrypt, nistSchluessel, nistIV, zwei), sechzehn);
    for (std::size_t n : {0u, 1u, 15u, 17u}) {
        const Bytes klar(n, 0x61);
        const Bytes g = KDBXFile::aesCBC(Op::encrypt, nistSchluessel, nistIV, klar);
        EXPECT_EQ(g.size(), (n / 16 + 1) * 16) << n;
        EXPECT_EQ(KDBXFile::aesCBC(Op::decrypt, nistSchluessel, nistIV, g), klar) << n;
    }
}

TEST(KDBXFile, AesCbcFehler) {
    const Bytes daten(16, 1);
    erwarteBeschaedigt(Op::encrypt, Bytes(31, 0), nistIV, daten);
    erwarteBeschaedigt(Op::encrypt, nistSchluessel, Bytes(15, 0), daten);
    const Bytes geheim = KDBXFile::aesCBC(Op::encrypt, nistSchluessel, nistIV, nistKlar);
    // Not a whole number of blocks, a wrong key: the padding does not check.
    erwarteBeschaedigt(Op::decrypt, nistSchluessel, nistIV, ByteView(geheim).first(79));
    Bytes andererSchluessel = nistSchluessel;
    andererSchluessel[0] ^= 1;
    erwarteBeschaedigt(Op::decrypt, andererSchluessel, nistIV, geheim);
}
