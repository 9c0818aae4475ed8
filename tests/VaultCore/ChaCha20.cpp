/*
 * Holds the ChaCha20 cipher to the vectors of RFC 8439, then to its own output for split input, a
 * copied object and a wrapping counter. The two later tests take the output of a single call as
 * the reference for the same bytes made another way. They read used, state and block directly, so
 * they fix when a block is made as well as what it holds.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "VaultCore/ChaCha20.h"

using ByteTools::fromHex;
using ByteTools::hexString;

namespace {

Bytes folge(std::size_t n, std::uint8_t start = 0) {
    Bytes b(n);
    std::iota(b.begin(), b.end(), start);
    return b;
}

const Bytes schluessel = folge(32);

}  // namespace

// RFC 8439, 2.3.2: the block function with counter 1.
TEST(ChaCha20, BlockfunktionRfc8439) {
    ChaCha20 c(schluessel, *fromHex("000000090000004a00000000"), 1);
    // 64 means the block is spent, so the first block is made only when bytes are asked for.
    EXPECT_EQ(c.used, 64u);
    EXPECT_EQ(hexString(c.keystream(64)),
              "10f1e7e4d13b5915500fdd1fa32071c4c7d1f4c733c068030422aa9ac3d46c4e"
              "d2826446079faa0914c2d705d98b02a2b5129cd1de164eb9cbd083e8a2503c4e");
    // The counter names the next block: one block moves it from 1 to 2, and none is made ahead.
    EXPECT_EQ(c.state[12], 2u);
    EXPECT_EQ(c.used, 64u);
}

// RFC 8439, 2.4.2: encryption from counter 1.
TEST(ChaCha20, VerschluesselungRfc8439) {
    const std::string klartext =
        "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the future, sunscreen "
        "would be it.";
    const std::string erwartet =
        "6e2e359a2568f98041ba0728dd0d6981e97e7aec1d4360c20a27afccfd9fae0b"
        "f91b65c5524733ab8f593dabcd62b3571639d624e65152ab8f530c359f0861d8"
        "07ca0dbf500d6a6156a38e088a22b65e52bc514d16ccf806818ce91ab7793736"
        "5af90bbf74a35be6b40b8eedf2785e42874d";
    const Bytes nonce = *fromHex("000000000000004a00000000");
    ChaCha20 c(schluessel, nonce, 1);
    const Bytes geheim = c.apply(ByteTools::view(klartext));
    EXPECT_EQ(hexString(geheim), erwartet);
    // Decrypting needs a fresh object, because c has already moved 114 bytes along the keystream.
    ChaCha20 zurueck(schluessel, nonce, 1);
    EXPECT_EQ(ByteTools::text(zurueck.apply(geheim)), klartext);
}

TEST(ChaCha20, StueckweiseWieAmStueck) {
    const Bytes daten = folge(300, 7);
    const Bytes nonce = folge(12, 100);
    const Bytes ganz = ChaCha20(schluessel, nonce, 0).apply(daten);
    // Each row must add up to 300. The cuts fall inside, on and just past the 64-byte block edges.
    const std::vector<std::vector<std::size_t>> teilungen = {
        {100, 28, 172}, {1, 63, 64, 65, 107}, {64, 64, 64, 108}, {0, 299, 0, 1}, {130, 170}};
    for (const auto& teile : teilungen) {
        ChaCha20 c(schluessel, nonce, 0);
        Bytes zusammen;
        std::size_t pos = 0;
        for (std::size_t n : teile) {
            const Bytes stueck = c.apply(ByteView(daten).subspan(pos, n));
            zusammen.insert(zusammen.end(), stueck.begin(), stueck.end());
            pos += n;
        }
        EXPECT_EQ(zusammen, ganz) << teile.size() << " Teile, erstes " << teile[0];
    }
    // A copy continues from the same position.
    ChaCha20 a(schluessel, nonce, 0);
    // 70 bytes end 6 bytes into the second block, so the copy must carry the partly used block as
    // well as the counter.
    a.apply(ByteView(daten).first(70));
    ChaCha20 b = a;
    EXPECT_EQ(a.keystream(100), b.keystream(100));
    // An empty piece produces no block.
    ChaCha20 leer(schluessel, nonce, 5);
    EXPECT_TRUE(leer.apply(Bytes{}).empty());
    EXPECT_EQ(leer.state[12], 5u);
}

TEST(ChaCha20, ZaehlerLaeuftOhneUebertragUm) {
    const Bytes nonce = folge(12, 1);
    // The three blocks use the counters 0xFFFFFFFF, 0 and 1, which leaves 2. The neighbouring word
    // state[13] must not take a carry.
    ChaCha20 amEnde(schluessel, nonce, 0xFFFFFFFFu);
    const Bytes strom = amEnde.keystream(192);
    EXPECT_EQ(amEnde.state[12], 2u);
    EXPECT_EQ(amEnde.state[13], ChaCha20(schluessel, nonce, 0).state[13]);
    const Bytes abNull = ChaCha20(schluessel, nonce, 0).keystream(128);
    EXPECT_EQ(Bytes(strom.begin() + 64, strom.end()), abNull);
    // The same across the wrap one block at a time.
    ChaCha20 einzeln(schluessel, nonce, 0xFFFFFFFFu);
    einzeln.nextBlock();
    einzeln.nextBlock();
    EXPECT_EQ(Bytes(einzeln.block.begin(), einzeln.block.end()), Bytes(abNull.begin(), abNull.begin() + 64));
}
