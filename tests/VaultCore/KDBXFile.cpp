/*
 * Checks the reading and writing of KDBX 4 files layer by layer: AES-CBC, gzip, the HMAC block
 * stream, the inner and outer header, and the whole file with its memory budget and progress. The
 * whole-file tests start from the record that probe makes, directly or through mitInnerem, which
 * wraps a payload of the test's choice in valid encryption and blocks. Kopf takes a finished file
 * apart and puts it together with a fresh header hash, so that a changed field gets as far as the
 * check meant for it. The tests share constants and helpers but no changing state, so their order
 * does not matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <zlib.h>

#include "VaultCore/ChaCha20.h"
#include "VaultCore/Digest.h"
#include "VaultCore/KDBXFile.h"
#include "VaultCore/KDFProgress.h"
#include "VaultCore/MemoryBudget.h"
#include "VaultCore/VaultError.h"
#include "tests/hilfe/VaultFehler.h"

using ByteTools::fromHex;
using ByteTools::hexString;
using Op = KDBXFile::Operation;

namespace {

// NIST SP 800-38A, F.2.5 (CBC-AES256).
const Bytes nistSchluessel = *fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
const Bytes nistIV = *fromHex("000102030405060708090a0b0c0d0e0f");
// Four whole blocks, 64 bytes. The standard's example has no padding, so its ciphertext matches
// just the first 64 of the 80 bytes that aesCBC returns.
const Bytes nistKlar = *fromHex(
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
const char* nistGeheim =
    "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
    "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b";

// Fails both when nothing is thrown and when the VaultError is another one. An exception of
// another type passes through and fails the test by itself.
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

    // The smallest plaintext of whole blocks: 16 bytes become 32, as the padding fills the second
    // block.
    const Bytes sechzehn(16, 0x42);
    const Bytes zwei = KDBXFile::aesCBC(Op::encrypt, nistSchluessel, nistIV, sechzehn);
    EXPECT_EQ(zwei.size(), 32u);
    EXPECT_EQ(KDBXFile::aesCBC(Op::decrypt, nistSchluessel, nistIV, zwei), sechzehn);
    // The size is (n / 16 + 1) * 16: 0, 1 and 15 bytes give 16, and 17 give 32. An empty plaintext
    // is thus still one block, all of it padding.
    for (std::size_t n : {0u, 1u, 15u, 17u}) {
        const Bytes klar(n, 0x61);
        const Bytes g = KDBXFile::aesCBC(Op::encrypt, nistSchluessel, nistIV, klar);
        EXPECT_EQ(g.size(), (n / 16 + 1) * 16) << n;
        EXPECT_EQ(KDBXFile::aesCBC(Op::decrypt, nistSchluessel, nistIV, g), klar) << n;
    }
}

TEST(KDBXFile, AesCbcFehler) {
    const Bytes daten(16, 1);
    // A key one byte short of 32, then an IV one byte short of 16. Wrong lengths are reported as
    // damage when encrypting too.
    erwarteBeschaedigt(Op::encrypt, Bytes(31, 0), nistIV, daten);
    erwarteBeschaedigt(Op::encrypt, nistSchluessel, Bytes(15, 0), daten);
    const Bytes geheim = KDBXFile::aesCBC(Op::encrypt, nistSchluessel, nistIV, nistKlar);
    // Not a whole number of blocks, a wrong key: the padding does not check.
    erwarteBeschaedigt(Op::decrypt, nistSchluessel, nistIV, ByteView(geheim).first(79));
    Bytes andererSchluessel = nistSchluessel;
    // Under a wrong key the last block can by chance end like valid padding. Key, IV and text are
    // constant here, so the outcome is the same on every run.
    andererSchluessel[0] ^= 1;
    erwarteBeschaedigt(Op::decrypt, andererSchluessel, nistIV, geheim);
}

namespace {

using Cipher = KDBXFile::Cipher;

const Bytes schluessel(32, 7);

// AES-KDF with ten rounds, so that the many reads and writes below take no time. The seed given
// here is replaced by write, the number of rounds is kept.
KDF billig() { return KDF(KDF::AES{Bytes(32, 3), 10}); }

// A record with a value in each part that a round trip must preserve. Tests that compute sizes by
// hand rely on these exact contents.
KDBXFile probe(Cipher cipher, bool compressed) {
    KDBXFile f;
    f.cipher = cipher;
    f.compressed = compressed;
    f.kdf = billig();
    VariantDictionary pcd;
    pcd.set("Programm", VariantDictionary::Value::string("Test"));
    f.publicCustomData = pcd;
    // A plain, a protected and an empty attachment. In the inner header they take 9, 9 and 6
    // bytes: five for id and length, one for the flag, then the data.
    f.binaries = {{false, {'a', 'b', 'c'}}, {true, {'x', 'y', 'z'}}, {false, {}}};
    f.innerKey.assign(64, 0x33);
    const std::string xml = "<KeePassFile><Meta/></KeePassFile>";
    f.xml.assign(xml.begin(), xml.end());
    return f;
}

constexpr auto fehler = &testhilfe::vaultFehler;

// Gives the VaultError that reading ends with. The key can be replaced to provoke the error of a
// wrong key.
VaultError lesefehler(const Bytes& datei, ByteView key = schluessel) {
    return fehler([&] { KDBXFile::read(datei, key); });
}

// What readInPieces hands on: the record, and the XML put together from the
// pieces, each handed on only after the inner header.
struct InStuecken {
    KDBXFile kopf;
    Bytes xml;
};
// Reads through readInPieces and checks the order on the way: the header callback runs once and
// before the first piece. It returns both halves so that a test can compare them with what read
// gives.
InStuecken inStuecken(const Bytes& datei) {
    InStuecken out;
    bool kopfGelesen = false;
    out.kopf = KDBXFile::readInPieces(
        datei, schluessel, std::nullopt,
        [&](const KDBXFile& k) {
            EXPECT_FALSE(kopfGelesen);
            kopfGelesen = true;
            // The inner key has to be known here already, because the protected values in the XML
            // that follows are decrypted with it.
            EXPECT_FALSE(k.innerKey.empty());
        },
        [&](std::span<std::uint8_t> stueck) {
            EXPECT_TRUE(kopfGelesen);
            out.xml.insert(out.xml.end(), stueck.begin(), stueck.end());
        });
    return out;
}

// The outer header taken apart, so that a test can change fields and seal
// the header with a correct hash again.
struct Kopf {
    // Signatures and version, the 12 bytes before the first field.
    Bytes fest;
    // In the order of the file, with repeated ids kept and the end field, id 0, as the last
    // element. A field meant to count must be inserted before that one.
    std::vector<std::pair<std::uint8_t, Bytes>> felder;
    // What follows the header hash: the 32 bytes of the header HMAC, then the block stream.
    Bytes rest;

    explicit Kopf(const Bytes& datei) {
        ByteReader r(datei);
        fest = r.read(12);
        for (;;) {
            // The id is read in a statement of its own, because the order in which the arguments
            // of one call are evaluated is not fixed.
            const std::uint8_t id = r.read(1)[0];
            felder.emplace_back(id, r.read(r.readUInt32()));
            if (id == 0) break;
        }
        // The stored SHA-256 of the header is dropped; datei() computes it anew over the fields as
        // they then are.
        r.read(32);
        rest = r.read(r.remaining());
    }
    // Gives the first field with this id by reference, so that a test can change it in place. A
    // missing field throws, which fails the test instead of changing nothing.
    Bytes& feld(std::uint8_t id) {
        for (auto& [i, d] : felder)
            if (i == id) return d;
        throw std::runtime_error("kein Feld");
    }
    // With the HMAC base key, the header HMAC is made anew as well.
    Bytes datei(std::optional<ByteView> basis = std::nullopt) const {
        Bytes kopf = fest;
        for (const auto& [id, d] : felder) KDBXFile::appendHeaderField(kopf, id, d);
        Bytes out = kopf;
        const SecureBytes hash = Digest::sha256(kopf);
        out.insert(out.end(), hash.begin(), hash.end());
        Bytes hinten = rest;
        if (basis) {
            // The header takes the highest block number, 2^64 - 1, so its HMAC key differs from
            // the keys of the data blocks, which count from 0.
            const SecureBytes mac = Digest::hmac(Digest::Algorithm::sha256,
                                                 KDBXFile::hmacBlockKey(0xFFFFFFFFFFFFFFFFull, *basis), {kopf});
            // Overwrites the old HMAC at the start of a copy, so that the Kopf itself stays
            // unchanged and datei() can be called again. The rest must hold at least 32 bytes.
            std::copy(mac.begin(), mac.end(), hinten.begin());
        }
        out.insert(out.end(), hinten.begin(), hinten.end());
        return out;
    }
};

// A file around any inner payload (not compressed): header and keys as the
// writer makes them, the block stream built here.
Bytes mitInnerem(Cipher cipher, const Bytes& inner, bool gepackt = false) {
    const Bytes seed(32, 0x11);
    const Bytes iv(cipher == Cipher::chacha20 ? 12 : 16, 0x22);
    // The flag gepackt just sets the field in the header; the caller must hand in an inner payload
    // that is gzip already.
    KDBXFile f = probe(cipher, gepackt);
    // Unlike write, serialize takes seed and IV from outside. That makes it possible to compute
    // the same keys here as the writer used.
    const KDBXFile::Encoded e = f.serialize(schluessel, f.kdf, seed, iv);
    // The key of the cipher is SHA-256 over seed and transformed key. The HMAC base key below is
    // SHA-512 over the same two and a byte 1.
    const SecureBytes master = Digest::hash(Digest::Algorithm::sha256, {seed, e.transformedKey});
    const std::uint8_t eins = 1;
    const SecureBytes basis = Digest::hash(Digest::Algorithm::sha512, {seed, e.transformedKey, ByteView(&eins, 1)});
    // ChaCha20 leaves the length as it is, while AES pads to whole blocks, so the size of the
    // block stream depends on the cipher.
    Bytes geheim = cipher == Cipher::chacha20 ? ChaCha20(master, iv, 0).apply(inner)
                                              : KDBXFile::aesCBC(Op::encrypt, master, iv, inner);
    Kopf k(e.file);
    // No header field is touched, so the old HMAC still fits. Cutting to 32 bytes takes away the
    // block stream of the probe, and the new one goes in its place.
    k.rest.resize(32);  // the header HMAC stays
    const Bytes bloecke = KDBXFile::writeHMACBlocks(geheim, basis);
    k.rest.insert(k.rest.end(), bloecke.begin(), bloecke.end());
    return k.datei();
}

// One field of the inner header, which has the form of an outer one: id, four bytes of length with
// the lowest first, data. For example, feld(0, {}) is five zero bytes.
Bytes feld(std::uint8_t id, const Bytes& daten) {
    Bytes out;
    KDBXFile::appendHeaderField(out, id, daten);
    return out;
}

Bytes verbinden(std::initializer_list<Bytes> teile) {
    Bytes out;
    for (const Bytes& t : teile) out.insert(out.end(), t.begin(), t.end());
    return out;
}

}  // namespace

TEST(KDBXFile, SchreibenUndLesen) {
    for (const Cipher cipher : {Cipher::chacha20, Cipher::aes256}) {
        for (const bool compressed : {false, true}) {
            const KDBXFile f = probe(cipher, compressed);
            const KDBXFile::Encoded e = f.write(schluessel);
            // Two signatures of four bytes, then the minor version 1 and the major version 4 as
            // 16-bit numbers, lowest byte first. The major version thus stands at byte 10.
            EXPECT_EQ(hexString(ByteView(e.file).first(12)), "03d9a29a67fb4bb501000400");
            EXPECT_EQ(e.transformedKey.size(), 32u);

            const KDBXFile r = KDBXFile::read(e.file, schluessel);
            EXPECT_EQ(r.minorVersion, 1);
            EXPECT_EQ(r.cipher, cipher);
            EXPECT_EQ(r.compressed, compressed);
            EXPECT_EQ(r.publicCustomData, f.publicCustomData);
            EXPECT_EQ(r.binaries, f.binaries);
            EXPECT_EQ(r.innerKey, f.innerKey);
            EXPECT_EQ(r.xml, f.xml);
            ASSERT_TRUE(r.kdf.aes());
            EXPECT_EQ(r.kdf.aes()->rounds, 10u);
            // The rounds come back as set, but the seed differs, because write draws a new one
            // instead of using that of the record.
            EXPECT_NE(r.kdf.aes()->seed, f.kdf.aes()->seed);
            // With the transformed key no derivation runs, and the result is the same.
            EXPECT_EQ(KDBXFile::read(e.file, Bytes(32, 0), ByteView(e.transformedKey)).xml, f.xml);

            Kopf k(e.file);
            EXPECT_EQ(k.feld(3), ByteTools::uint32LE(compressed ? 1 : 0));
            EXPECT_EQ(k.feld(7).size(), cipher == Cipher::chacha20 ? 12u : 16u);
            std::vector<std::uint8_t> ids;
            for (const auto& [id, d] : k.felder) ids.push_back(id);
            // The fields in the order written: cipher, compression, master seed, IV, KDF
            // parameters, public custom data, end.
            EXPECT_EQ(ids, (std::vector<std::uint8_t>{2, 3, 4, 7, 11, 12, 0}));
            EXPECT_EQ(k.feld(0), (Bytes{0x0D, 0x0A, 0x0D, 0x0A}));

            // A second write draws new seed, IV and KDF seed.
            Kopf k2(f.write(schluessel).file);
            EXPECT_NE(k.feld(4), k2.feld(4));
            EXPECT_NE(k.feld(7), k2.feld(7));
            EXPECT_NE(k.feld(11), k2.feld(11));
            EXPECT_NE(k.rest, k2.rest);
        }
    }
    // Argon2d is written and read the same way.
    KDBXFile a = probe(Cipher::aes256, true);
    // The smallest settings: 64 KiB, one pass, one lane. As with the AES seed, the salt given here
    // does not reach the file, which the last check below shows.
    a.kdf = KDF(Argon2Params{Argon2Params::Variant::d, 0x13, Bytes(32, 1), 64, 1, 1, {}, {}});
    const KDBXFile r = KDBXFile::read(a.write(schluessel).file, schluessel);
    ASSERT_TRUE(r.kdf.argon2());
    EXPECT_EQ(r.kdf.argon2()->variant, Argon2Params::Variant::d);
    EXPECT_EQ(r.kdf.argon2()->memoryKiB, 64u);
    EXPECT_NE(r.kdf.argon2()->salt, Bytes(32, 1));
}

// The file is laid out block by block: payloads that end just before, on or
// after a block's end (AES padding a block of its own included), and packed
// output that takes several growing pieces, read back equal, and equal in
// the writer's own buffer.
TEST(KDBXFile, BloeckeUndAuffuellungAnDenGrenzen) {
    // The size of the inner header of probe: stream id 9, key 69, two attachments of 9 bytes each
    // (written 3 * 6), the empty one 6, end field 5, together 107. It must be changed along with
    // probe.
    const std::size_t innererKopf = 5 + 4 + 5 + 64 + 3 * 6 + 6 + 5;
    // A fixed start value gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 zufall(7);
    for (const Cipher cipher : {Cipher::chacha20, Cipher::aes256}) {
        // AES turns n bytes into (n / 16 + 1) * 16. With blockSize divisible by 16, blockSize - 17
        // ends 16 bytes before the block's end, blockSize - 16 and blockSize - 1 fill it exactly,
        // and blockSize itself runs 16 bytes into the next.
        for (const std::size_t nutzlast : {KDBXFile::blockSize - 17, KDBXFile::blockSize - 16, KDBXFile::blockSize - 1,
                                           KDBXFile::blockSize, KDBXFile::blockSize + 1, 2 * KDBXFile::blockSize + 5}) {
            for (const bool gepackt : {false, true}) {
                KDBXFile f = probe(cipher, gepackt);
                // The inner header is subtracted so that header and XML together make exactly
                // nutzlast bytes. Without this the payload would end 107 bytes beyond the boundary
                // under test.
                f.xml.resize(nutzlast - innererKopf);
                // Random bytes pack to more than they were: several pieces of output.
                for (std::uint8_t& b : f.xml) b = static_cast<std::uint8_t>(zufall());
                const KDBXFile::Encoded e = f.write(schluessel);
                const KDBXFile r = KDBXFile::read(e.file, schluessel);
                EXPECT_EQ(r.xml, f.xml) << nutzlast << " " << gepackt;
                EXPECT_EQ(r.binaries, f.binaries);

                // checkInPlace works in the buffer it is given, so it gets a copy and e.file stays
                // as written.
                Bytes kopie = e.file;
                Bytes xml;
                EXPECT_TRUE(KDBXFile::checkInPlace(
                    kopie, schluessel, e.transformedKey, f.binaries, [](const KDBXFile&) {},
                    [&](std::span<std::uint8_t> stueck) { xml.insert(xml.end(), stueck.begin(), stueck.end()); }));
                EXPECT_EQ(xml, f.xml) << nutzlast << " " << gepackt;
            }
        }
    }
}

// Reading back in place compares the attachments instead of keeping them:
// any difference of content, length, flag or count is found.
TEST(KDBXFile, RuecklesenVergleichtAnhaenge) {
    KDBXFile f = probe(Cipher::aes256, true);
    // A last attachment of 300,000 bytes, so that the comparison has to run through a long one as
    // well.
    f.binaries.push_back({true, Bytes(300'000, 0x41)});
    const KDBXFile::Encoded e = f.write(schluessel);
    const auto gleich = [&](const std::vector<KDBXFile::Binary>& erwartet) {
        // A fresh copy for each call, as above; the transformed key is passed along, so the six
        // calls run no derivation.
        Bytes kopie = e.file;
        return KDBXFile::checkInPlace(kopie, schluessel, e.transformedKey, erwartet, [](const KDBXFile&) {},
                                      [](std::span<std::uint8_t>) {});
    };
    EXPECT_TRUE(gleich(f.binaries));
    // Five variants that all differ at the very end of the list: last byte changed, last byte
    // missing, flag changed, an empty attachment more, the last one missing. A comparison that
    // stopped early would take them for equal.
    std::vector<std::vector<KDBXFile::Binary>> anders(5, f.binaries);
    anders[0].back().data.back() = 0x42;
    anders[1].back().data.pop_back();
    anders[2].back().isProtected = false;
    anders[3].push_back({false, {}});
    anders[4].pop_back();
    for (std::size_t i = 0; i < anders.size(); ++i) EXPECT_FALSE(gleich(anders[i])) << i;
}

// Undoes block stream and cipher by hand, with keys computed from the fixed seed, so that the
// packed bytes themselves can be looked at.
TEST(KDBXFile, GepackteNutzlastBeginntMitGzip) {
    const Bytes seed(32, 5), iv(12, 6);
    const KDBXFile f = probe(Cipher::chacha20, true);
    const KDBXFile::Encoded e = f.serialize(schluessel, f.kdf, seed, iv);
    const SecureBytes master = Digest::hash(Digest::Algorithm::sha256, {seed, e.transformedKey});
    const std::uint8_t eins = 1;
    const SecureBytes basis = Digest::hash(Digest::Algorithm::sha512, {seed, e.transformedKey, ByteView(&eins, 1)});
    Kopf k(e.file);
    ByteReader r(k.rest);
    // Skips the header HMAC, which stands before the first block.
    r.read(32);
    const Bytes klar = ChaCha20(master, iv, 0).apply(KDBXFile::readHMACBlocks(r, basis));
    // Magic bytes, method 8 (deflate), no flags, time zero, no extra flags, system unknown (ff).
    // With a constant head the file gives away no time of writing.
    EXPECT_EQ(hexString(ByteView(klar).first(10)), "1f8b08000000000000ff");
    // The inner header is 107 bytes again, grouped differently: the three attachments have five
    // bytes of head each, then 4, 4 and 1 bytes of flag and data.
    EXPECT_EQ(KDBXFile::gunzip(klar).size(), 5 + 4 + 5 + 64 + 3 * 5 + 4 + 4 + 1 + 5 + f.xml.size());
}

TEST(KDBXFile, Lesefehler) {
    const Bytes gut = probe(Cipher::chacha20, true).write(schluessel).file;
    // The header hash is made anew but the HMAC is not. An HMAC that does not fit gives wrongKey,
    // so the errors expected below have to come from the checks of the fields themselves.
    auto geaendert = [&](const std::function<void(Kopf&)>& aendern) {
        Kopf k(gut);
        aendern(k);
        return k.datei();
    };
    // Inserts at the second place, behind the cipher and well before the end field, so that the
    // reader does come across it.
    auto kopfMitFeld = [&](std::uint8_t id, Bytes daten) {
        return geaendert([&](Kopf& k) { k.felder.insert(k.felder.begin() + 1, {id, std::move(daten)}); });
    };
    Bytes ersteBitAnders = gut;
    ersteBitAnders[0] ^= 0x01;
    Bytes version3 = gut;
    version3[10] = 3;
    // The change bypasses Kopf, so the stored hash no longer fits. Byte 40 lies in the compression
    // value: 12 fixed bytes, 21 for the cipher field and 5 of head put that value at bytes 38 to
    // 41.
    Bytes kopfGekippt = gut;
    kopfGekippt[40] ^= 0x01;
    Bytes blockGekippt = gut;
    // The last 36 bytes are the empty end block, 32 of HMAC and 4 of length. The 40th byte from
    // the end is therefore still data of the block before it.
    blockGekippt[blockGekippt.size() - 40] ^= 0x01;
    Bytes abgeschnitten = gut;
    // Takes away the end block of 36 bytes and one byte of the data before it.
    abgeschnitten.resize(gut.size() - 37);

    struct Fall {
        const char* was;
        Bytes datei;
        VaultError fehler;
    };
    // A missing or wrong signature means notAVault; once the signature is right, a short file is
    // damaged, even with 11 bytes. An unknown cipher is named by its id in hex. The last case ends
    // right behind the cipher field, where the next field should start.
    const Fall faelle[] = {
        {"leer", {}, VaultError::notAVault()},
        {"11 Bytes", Bytes(gut.begin(), gut.begin() + 11), VaultError::damaged()},
        {"nur feste Bytes", Bytes(gut.begin(), gut.begin() + 12), VaultError::damaged()},
        {"Signatur", ersteBitAnders, VaultError::notAVault()},
        {"KDBX 3", version3, VaultError::unsupportedVersion(3)},
        {"Feld 5", kopfMitFeld(5, Bytes(4, 0)), VaultError::damaged()},
        {"Feld 8", kopfMitFeld(8, Bytes(4, 0)), VaultError::damaged()},
        {"Packfeld 2 Bytes", geaendert([](Kopf& k) { k.feld(3) = Bytes{1, 0}; }), VaultError::damaged()},
        {"Packwert 2", geaendert([](Kopf& k) { k.feld(3) = ByteTools::uint32LE(2); }), VaultError::damaged()},
        {"Twofish", geaendert([](Kopf& k) { k.feld(2) = *fromHex("ad68f29f576f4bb9a36ad47af965346c"); }),
         VaultError::unsupportedCipher("Twofish")},
        {"unbekannt", geaendert([](Kopf& k) { k.feld(2) = *fromHex("00112233445566778899aabbccddeeff"); }),
         VaultError::unsupportedCipher("00112233445566778899aabbccddeeff")},
        {"Chiffre kurz", geaendert([](Kopf& k) { k.feld(2).pop_back(); }), VaultError::unsupportedCipher("d6038a2b8b6f4cb5a524339a31dbb5")},
        {"ohne Chiffre", geaendert([](Kopf& k) { k.felder.erase(k.felder.begin()); }), VaultError::damaged()},
        {"Saat kurz", geaendert([](Kopf& k) { k.feld(4).pop_back(); }), VaultError::damaged()},
        {"IV für AES", geaendert([](Kopf& k) { k.feld(7).resize(16); }), VaultError::damaged()},
        {"KDF unbekannt", geaendert([](Kopf& k) { k.feld(11) = VariantDictionary{}.encoded(); }), VaultError::unsupportedKdf()},
        {"KDF kaputt", geaendert([](Kopf& k) { k.feld(11) = Bytes{0, 1}; }), VaultError::damaged()},
        {"Kopf ohne neuen Hash", kopfGekippt, VaultError::damaged()},
        {"Block gekippt", blockGekippt, VaultError::damaged()},
        {"abgeschnitten", abgeschnitten, VaultError::damaged()},
        {"Ende nach Feld", Bytes(gut.begin(), gut.begin() + 12 + 5 + 16), VaultError::damaged()},
    };
    for (const Fall& f : faelle) EXPECT_EQ(lesefehler(f.datei), f.fehler) << f.was;

    EXPECT_EQ(lesefehler(gut, Bytes(32, 8)), VaultError::wrongKey());

    // A later field of the same id replaces the earlier one.
    const Bytes seed(32, 5), iv(12, 6);
    const KDBXFile f = probe(Cipher::chacha20, true);
    const KDBXFile::Encoded e = f.serialize(schluessel, f.kdf, seed, iv);
    const std::uint8_t eins = 1;
    // Needed to renew the header HMAC. The cases below must get past it or fail because of the
    // seed, not because of an outdated HMAC.
    const SecureBytes basis = Digest::hash(Digest::Algorithm::sha512, {seed, e.transformedKey, ByteView(&eins, 1)});
    Kopf vorn(e.file);
    // The zero seed stands first and the true one follows, so the true one counts and the file
    // opens.
    vorn.felder.insert(vorn.felder.begin(), {4, Bytes(32, 0)});
    EXPECT_EQ(KDBXFile::read(vorn.datei(basis), schluessel).xml, f.xml);
    Kopf hinten(e.file);
    // Placed just before the end field, the zero seed is the later one. The keys derived from it
    // do not fit the HMAC, which looks the same as a wrong key.
    hinten.felder.insert(hinten.felder.end() - 1, {4, Bytes(32, 0)});
    EXPECT_EQ(lesefehler(hinten.datei(basis)), VaultError::wrongKey());
    // Reading ends with the empty end block, so three bytes behind it change nothing.
    Bytes mitAnhang = gut;
    mitAnhang.insert(mitAnhang.end(), {1, 2, 3});
    EXPECT_EQ(KDBXFile::read(mitAnhang, schluessel).xml, probe(Cipher::chacha20, true).xml);
}

TEST(KDBXFile, InnererKopf) {
    // Stream 3 is ChaCha20, the one that is supported. Number 2 is known as Salsa20 and refused by
    // name, while 1 counts as damage.
    const Bytes strom3 = feld(1, ByteTools::uint32LE(3));
    const Bytes key = feld(2, Bytes(64, 9));
    const Bytes ende = feld(0, {});
    const Bytes xml{'<', 'x', '/', '>'};
    struct Fall {
        const char* was;
        Bytes inneres;
        // Empty means that the payload must be readable.
        std::optional<VaultError> fehler;
    };
    // An attachment needs at least its flag byte, so an empty field 3 is damage. The case "Länge
    // zu groß" has an end field that claims 9 bytes where none follow.
    const Fall faelle[] = {
        {"gut", verbinden({strom3, key, feld(3, {3, 'a'}), ende, xml}), std::nullopt},
        {"Salsa20", verbinden({feld(1, ByteTools::uint32LE(2)), key, ende, xml}), VaultError::unsupportedCipher("Salsa20")},
        {"Strom 1", verbinden({feld(1, ByteTools::uint32LE(1)), key, ende, xml}), VaultError::damaged()},
        {"ohne Strom", verbinden({key, ende, xml}), VaultError::damaged()},
        {"Strom kurz", verbinden({feld(1, {3, 0}), key, ende, xml}), VaultError::damaged()},
        {"ohne Schlüssel", verbinden({strom3, ende, xml}), VaultError::damaged()},
        {"leerer Schlüssel", verbinden({strom3, feld(2, {}), ende, xml}), VaultError::damaged()},
        {"Anhang leer", verbinden({strom3, key, feld(3, {}), ende, xml}), VaultError::damaged()},
        {"Feld 4", verbinden({strom3, key, feld(4, {1}), ende, xml}), VaultError::damaged()},
        {"ohne Ende", verbinden({strom3, key}), VaultError::damaged()},
        {"Länge zu groß", verbinden({strom3, key, Bytes{0, 9, 0, 0, 0}}), VaultError::damaged()},
        {"leer", {}, VaultError::damaged()},
    };
    // Both ciphers, since they end differently: AES has padding to remove after the payload,
    // ChaCha20 has none.
    for (const Cipher cipher : {Cipher::chacha20, Cipher::aes256}) {
        for (const Fall& f : faelle) {
            const Bytes datei = mitInnerem(cipher, f.inneres);
            // Read in pieces, packed or not, the file decides the same.
            const Bytes gepackt = mitInnerem(cipher, KDBXFile::gzip(f.inneres), true);
            if (f.fehler) {
                EXPECT_EQ(lesefehler(datei), *f.fehler) << f.was;
                for (const Bytes* d : {&datei, &gepackt})
                    EXPECT_EQ(fehler([&] { inStuecken(*d); }), *f.fehler) << f.was;
                continue;
            }
            const KDBXFile r = KDBXFile::read(datei, schluessel);
            EXPECT_EQ(r.xml, xml);
            EXPECT_EQ(r.innerKey, SecureBytes(64, 9));
            // Flag bit 0 alone marks a protected attachment.
            EXPECT_EQ(r.binaries, (std::vector<KDBXFile::Binary>{{true, {'a'}}}));
            for (const Bytes* d : {&datei, &gepackt}) {
                const InStuecken s = inStuecken(*d);
                EXPECT_EQ(s.xml, xml);
                EXPECT_EQ(s.kopf.innerKey, SecureBytes(64, 9));
                EXPECT_EQ(s.kopf.binaries, r.binaries);
            }
        }
    }
}

// The XML handed to the writer in pieces gives the file written from it
// whole; read in pieces, the pieces make up the XML, and a wrong checksum
// found after the last piece still refuses the file.
TEST(KDBXFile, XMLInStuecken) {
    for (const Cipher cipher : {Cipher::chacha20, Cipher::aes256}) {
        for (const bool compressed : {false, true}) {
            const KDBXFile f = probe(cipher, compressed);
            KDBXFile g = probe(cipher, compressed);
            // With the XML emptied, the content can come from xmlPieces alone.
            g.xml.clear();
            g.xmlPieces = [&](ByteView innerKey, const std::function<void(ByteView)>& sink) {
                // The callback gets the inner key because the protected values have to be
                // encrypted with it while the pieces are made; it must be the key that goes into
                // the file.
                EXPECT_TRUE(std::ranges::equal(innerKey, f.innerKey));
                const ByteView ganz = f.xml;
                sink(ganz.first(5));
                // An empty piece in the middle must not be taken for the end of the document.
                sink({});
                sink(ganz.subspan(5));
            };
            const Bytes datei = g.write(schluessel).file;
            const KDBXFile r = KDBXFile::read(datei, schluessel);
            EXPECT_EQ(r.xml, f.xml);
            EXPECT_EQ(r.binaries, f.binaries);
            const InStuecken s = inStuecken(datei);
            EXPECT_EQ(s.xml, f.xml);
            EXPECT_EQ(s.kopf.binaries, f.binaries);
            EXPECT_EQ(s.kopf.innerKey, f.innerKey);
        }
        // A long document arrives in more than one piece.
        std::string lang;
        // The factor makes the numbers vary, so the text does not shrink to almost nothing when
        // packed. The largest product is 39,999 * 7919 = 316,752,081 and fits an int.
        for (int i = 0; i < 40000; ++i) lang += "<e>" + std::to_string(i * 7919) + "</e>";
        const Bytes inneres = verbinden({feld(1, ByteTools::uint32LE(3)), feld(2, Bytes(64, 9)), feld(0, {}),
                                         Bytes(lang.begin(), lang.end())});
        EXPECT_EQ(inStuecken(mitInnerem(cipher, KDBXFile::gzip(inneres), true)).xml, Bytes(lang.begin(), lang.end()));
        Bytes falscheCRC = KDBXFile::gzip(inneres);
        // The last eight bytes of a gzip stream are checksum and length, so this hits the first
        // byte of the checksum. Blocks and cipher are built around the changed stream and are
        // valid, which leaves the fault to the unpacking.
        falscheCRC[falscheCRC.size() - 8] ^= 1;
        EXPECT_EQ(fehler([&] { inStuecken(mitInnerem(cipher, falscheCRC, true)); }), VaultError::damaged());
    }
}

// Reading what the key opens shows how far it is, as the second half of the
// work after the derivation, and stops between two pieces once the work is
// cancelled: a hostile document can take long to read.
TEST(KDBXFile, LesenZeigtFortschrittUndIstAbbrechbar) {
    std::string lang = "<KeePassFile>";
    // The largest product, 199,999 * 7919 = 1,583,792,081, is still below the int limit of
    // 2,147,483,647; a much longer loop would overflow.
    for (int i = 0; i < 200'000; ++i) lang += "<e>" + std::to_string(i * 7919) + "</e>";
    lang += "</KeePassFile>";
    for (const bool gepackt : {true, false}) {
        KDBXFile f = probe(Cipher::chacha20, gepackt);
        f.xml.assign(lang.begin(), lang.end());
        const Bytes datei = f.write(schluessel).file;

        KDFProgress fortschritt;
        std::vector<double> stand;
        {
            // The progress applies to the work done while the Scope lives. Its block ends before
            // the checks, which then look at a reading that is over.
            const KDFProgress::Scope scope(&fortschritt);
            KDBXFile::readInPieces(datei, schluessel, std::nullopt, [](const KDBXFile&) {},
                                   [&](std::span<std::uint8_t>) { stand.push_back(fortschritt.overall()); });
        }
        ASSERT_GE(stand.size(), 3u) << gepackt;
        // The derivation makes up the first half, so the first piece already finds at least 0.5.
        EXPECT_GE(stand.front(), 0.5) << gepackt;
        // Searches for two neighbours of which the first is not smaller than the second. Finding
        // none means that the value rises strictly from piece to piece.
        EXPECT_EQ(std::ranges::adjacent_find(stand, std::greater_equal<>()), stand.end()) << gepackt;
        // All is read, but the tree is still to be finished: not yet full.
        EXPECT_LT(fortschritt.overall(), 1.0) << gepackt;
        EXPECT_GT(fortschritt.overall(), 0.9) << gepackt;
        // After commit the work counts as done: the progress is full, a later cancel is turned
        // down with false, and cancelled stays false.
        EXPECT_TRUE(fortschritt.commit());
        EXPECT_EQ(fortschritt.overall(), 1.0) << gepackt;
        EXPECT_FALSE(fortschritt.cancel());
        EXPECT_FALSE(fortschritt.cancelled());

        KDFProgress abbruch;
        int stuecke = 0;
        EXPECT_THROW(
            {
                const KDFProgress::Scope scope(&abbruch);
                KDBXFile::readInPieces(datei, schluessel, std::nullopt, [](const KDBXFile&) {},
                                       [&](std::span<std::uint8_t>) {
                                           // Cancelled from within the second piece. The count
                                           // must stay at 2, which shows that the reader looks for
                                           // the cancellation before it hands on a third.
                                           if (++stuecke == 2) abbruch.cancel();
                                       });
            },
            KDFProgress::Cancelled)
            << gepackt;
        EXPECT_EQ(stuecke, 2) << gepackt;
    }
}

TEST(KDBXFile, Bloecke) {
    const Bytes basis(64, 0x44);
    const Bytes leer = KDBXFile::writeHMACBlocks({}, basis);
    // An empty stream is the end block alone: 32 bytes of HMAC and four of length zero.
    ASSERT_EQ(leer.size(), 36u);
    // The HMAC covers the block number, the length and the data, and its key depends on the number
    // as well. Blocks can therefore be neither swapped nor cut off unnoticed.
    EXPECT_EQ(hexString(ByteView(leer).first(32)),
              hexString(Digest::hmac(Digest::Algorithm::sha256, KDBXFile::hmacBlockKey(0, basis),
                                     {ByteTools::uint64LE(0), ByteTools::uint32LE(0)})));

    // Exactly one full block, the case in which a second data block must not appear: 36 bytes of
    // head, the data, and an end block of 36.
    Bytes daten(KDBXFile::blockSize);
    for (std::size_t i = 0; i < daten.size(); ++i) daten[i] = static_cast<std::uint8_t>(i * 7);
    const Bytes strom = KDBXFile::writeHMACBlocks(daten, basis);
    ASSERT_EQ(strom.size(), 36 + daten.size() + 36);
    EXPECT_EQ(ByteTools::readUInt32LE(strom.data() + 32), KDBXFile::blockSize);
    EXPECT_EQ(ByteTools::readUInt32LE(strom.data() + 36 + daten.size() + 32), 0u);
    // The end block carries number 1 here, as it follows data block 0.
    EXPECT_EQ(hexString(ByteView(strom).subspan(36 + daten.size(), 32)),
              hexString(Digest::hmac(Digest::Algorithm::sha256, KDBXFile::hmacBlockKey(1, basis),
                                     {ByteTools::uint64LE(1), ByteTools::uint32LE(0)})));
    ByteReader r(strom);
    EXPECT_EQ(KDBXFile::readHMACBlocks(r, basis), daten);
    // Nothing is left, so the end block has been consumed along with the data.
    EXPECT_EQ(r.remaining(), 0);

    Bytes hochBit = leer;
    // Byte 35 is the highest of the length, so the block now claims 2^31 bytes, a number that
    // would be negative as a signed 32-bit value.
    hochBit[35] = 0x80;
    ByteReader r2(hochBit);
    EXPECT_EQ(fehler([&] { KDBXFile::readHMACBlocks(r2, basis); }), VaultError::damaged());
}

TEST(KDBXFile, Gzip) {
    // The usual check value for CRC-32, the checksum over the nine digits.
    EXPECT_EQ(KDBXFile::crc32(ByteTools::view("123456789")), 0xCBF43926u);
    EXPECT_EQ(KDBXFile::crc32({}), 0u);

    const std::string text = "Gepackter Inhalt, Gepackter Inhalt, Gepackter Inhalt";
    const Bytes klar(text.begin(), text.end());
    const Bytes gepackt = KDBXFile::gzip(klar);
    EXPECT_EQ(hexString(ByteView(gepackt).first(10)), "1f8b08000000000000ff");
    EXPECT_EQ(KDBXFile::gunzip(gepackt), klar);
    EXPECT_EQ(KDBXFile::gunzip(KDBXFile::gzip({})), Bytes{});
    // In pieces, empty ones among them, as one stream; noise that does not
    // pack makes the output outgrow its first guess.
    Bytes rauschen(3 << 20);
    // A simple generator with a fixed start. The unsigned product wraps at 2^32 by definition, and
    // the top byte is taken, as the low bits of such a generator repeat quickly.
    std::uint32_t z = 12345;
    for (std::uint8_t& b : rauschen) b = static_cast<std::uint8_t>((z = z * 1103515245 + 12345) >> 24);
    Bytes alles = klar;
    alles.insert(alles.end(), rauschen.begin(), rauschen.end());
    alles.insert(alles.end(), klar.begin(), klar.end());
    EXPECT_EQ(KDBXFile::gunzip(KDBXFile::gzip({ByteView(), klar, ByteView(), rauschen, klar})), alles);
    EXPECT_EQ(KDBXFile::gunzip(KDBXFile::gzip({ByteView(), ByteView()})), Bytes{});
    // Packed as the pieces come, with no size known beforehand.
    KDBXFile::GzipWriter packer;
    // An odd piece size, so that piece ends do not fall on round buffer sizes; the last piece is
    // shorter.
    for (std::size_t at = 0; at < alles.size(); at += 100'003)
        packer.add(ByteView(alles).subspan(at, std::min<std::size_t>(100'003, alles.size() - at)));
    EXPECT_EQ(KDBXFile::gunzip(packer.finish()), alles);
    KDBXFile::GzipWriter leer;
    EXPECT_EQ(KDBXFile::gunzip(leer.finish()), Bytes{});

    // Optional header parts: extra field, name, comment, header CRC.
    auto mitKopf = [&](std::uint8_t flags, const Bytes& zusatz) {
        // The stream from gzip has no optional parts, so its header is exactly the first ten
        // bytes. The additions go between them and the packed data, and byte 3 says which ones are
        // there.
        Bytes g(gepackt.begin(), gepackt.begin() + 10);
        g[3] = flags;
        g.insert(g.end(), zusatz.begin(), zusatz.end());
        g.insert(g.end(), gepackt.begin() + 10, gepackt.end());
        return g;
    };
    // 0x1E is 0x02 header CRC, 0x04 extra field, 0x08 name and 0x10 comment. In the order of the
    // format: length 2 with "xy", "nam" and "k" each closed by a zero, then two bytes of CRC.
    EXPECT_EQ(KDBXFile::gunzip(mitKopf(0x1E, {2, 0, 'x', 'y', 'n', 'a', 'm', 0, 'k', 0, 0xAB, 0xCD})), klar);
    EXPECT_EQ(KDBXFile::gunzip(mitKopf(0x08, {'n', 'a', 'm', 0})), klar);

    Bytes falscheLaenge = gepackt;
    falscheLaenge.back() ^= 1;
    Bytes falscheCRC = gepackt;
    falscheCRC[falscheCRC.size() - 8] ^= 1;
    Bytes falscheMethode = gepackt;
    // Byte 2 names the method, and 8 for deflate is the one accepted.
    falscheMethode[2] = 7;
    Bytes kaputt = gepackt;
    // Behind the ten bytes of header, so this hits the packed data itself.
    kaputt[12] ^= 0xFF;
    Bytes nameOhneEnde(gepackt.begin(), gepackt.begin() + 10);
    // The flag announces a name, but the data ends before the zero that would close it. The search
    // for the zero must stop at the end of the data.
    nameOhneEnde[3] = 0x08;
    nameOhneEnde.insert(nameOhneEnde.end(), {'n', 'a', 'm', 'e'});
    // The last two cases are the bare magic bytes and a stream without its trailer and the last
    // byte of packed data.
    for (const Bytes& b : {falscheLaenge, falscheCRC, falscheMethode, kaputt, nameOhneEnde, Bytes{0x1f, 0x8b},
                           Bytes(gepackt.begin(), gepackt.end() - 9)})
        EXPECT_EQ(fehler([&] { KDBXFile::gunzip(b); }), VaultError::damaged()) << hexString(b);
}

namespace {

// One gzip member of `vorn` followed by `nullen` zero bytes, packed piece by
// piece so that the unpacked size never sits in memory; the trailer's length
// may claim another size.
Bytes gzipStrom(const Bytes& vorn, std::size_t nullen, std::optional<std::uint32_t> behaupteteLaenge = {}) {
    z_stream z{};
    // Level 1 is fast enough for hundreds of megabytes. The window of -15 asks for raw deflate
    // without a zlib frame, since gzip header and trailer are added by hand here.
    EXPECT_EQ(deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes out{0x1F, 0x8B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF};
    Bytes stueck(1 << 16);
    uLong crc = crc32(0L, Z_NULL, 0);
    // One mebibyte of zeros, handed in again and again, so that 300 MiB need no more memory than
    // this.
    const Bytes null(1 << 20, 0);
    auto packen = [&](const std::uint8_t* daten, std::size_t n, int flush) {
        z.next_in = const_cast<Bytef*>(daten);
        z.avail_in = static_cast<uInt>(n);
        // A full output buffer may mean that deflate holds more, so the loop goes on until a call
        // leaves room in it and all input is taken.
        do {
            z.next_out = stueck.data();
            z.avail_out = static_cast<uInt>(stueck.size());
            deflate(&z, flush);
            // avail_out is what remained free, so this takes just the part of the buffer that was
            // filled.
            out.insert(out.end(), stueck.begin(), stueck.end() - z.avail_out);
        } while (z.avail_out == 0 || z.avail_in > 0);
        // The closing call comes with a null pointer, for which zlib's crc32 returns the start
        // value; without the check the checksum gathered so far would be lost.
        if (n > 0) crc = crc32(crc, daten, static_cast<uInt>(n));
    };
    packen(vorn.data(), vorn.size(), Z_NO_FLUSH);
    for (std::size_t rest = nullen; rest > 0;) {
        const std::size_t n = std::min(rest, null.size());
        packen(null.data(), n, Z_NO_FLUSH);
        rest -= n;
    }
    // With no further input, Z_FINISH brings out what deflate still holds and ends the stream.
    // Checksum and length may follow only after that.
    packen(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    const Bytes c = ByteTools::uint32LE(static_cast<std::uint32_t>(crc));
    // The trailer stores the length modulo 2^32, unless the caller wants a false one.
    const Bytes l = ByteTools::uint32LE(behaupteteLaenge.value_or(static_cast<std::uint32_t>(vorn.size() + nullen)));
    out.insert(out.end(), c.begin(), c.end());
    out.insert(out.end(), l.begin(), l.end());
    return out;
}

}  // namespace

// Only the one member is the payload: a second member, bytes after the
// trailer, or more data than the trailer claims are damage.
TEST(KDBXFile, GzipNurEinGlied) {
    const std::string text = "Gepackter Inhalt";
    const Bytes klar(text.begin(), text.end());
    const Bytes eins = KDBXFile::gzip(klar);
    const Bytes zwei = KDBXFile::gzip(ByteTools::view("versteckt"));
    Bytes beide = eins;
    beide.insert(beide.end(), zwei.begin(), zwei.end());
    Bytes dahinter = eins;
    dahinter.push_back(0);
    // Two bytes between the packed data and the trailer. The last eight bytes are still a correct
    // trailer, so the fault shows only in where the packed data ends.
    Bytes dazwischen(eins.begin(), eins.end() - 8);
    dazwischen.insert(dazwischen.end(), {'x', 'y'});
    dazwischen.insert(dazwischen.end(), eins.end() - 8, eins.end());
    for (const Bytes& b : {beide, dahinter, dazwischen})
        EXPECT_EQ(fehler([&] { KDBXFile::gunzip(b); }), VaultError::damaged()) << hexString(b);

    // The stored length bounds what is unpacked, and the limit bounds it.
    const Bytes mehr = gzipStrom(klar, 1 << 20, 100);
    // The trailer claims 100 bytes while 16 + 1,048,576 come out.
    EXPECT_EQ(fehler([&] { KDBXFile::gunzip(mehr); }), VaultError::damaged());
    const Bytes echt = gzipStrom(klar, 1 << 20);
    EXPECT_EQ(KDBXFile::gunzip(echt).size(), klar.size() + (1 << 20));
    // The limit is inclusive: 1,048,592 bytes pass at exactly that limit, and one less refuses
    // them with an error that names the limit.
    EXPECT_EQ(KDBXFile::gunzip(echt, klar.size() + (1 << 20)).size(), klar.size() + (1 << 20));
    EXPECT_EQ(fehler([&] { KDBXFile::gunzip(echt, klar.size() + (1 << 20) - 1); }),
              VaultError::tooLarge(klar.size() + (1 << 20) - 1));
}

// A small file that unpacks to far more than it could hold (a gzip bomb) is
// refused before it is unpacked: the payload draws on the budget of the file.
TEST(KDBXFile, GzipBombe) {
    const Bytes innerKey(64, 0x33);
    const Bytes kopf = verbinden({feld(1, ByteTools::uint32LE(3)), feld(2, innerKey), feld(0, {})});
    Bytes vorn = kopf;
    const std::string xml = "<KeePassFile><Meta/><Root><Group><Name>";
    vorn.insert(vorn.end(), xml.begin(), xml.end());

    const Bytes bombe = mitInnerem(Cipher::chacha20, gzipStrom(vorn, std::size_t{300} << 20), true);
    // Makes sure that the file is small against the 300 MiB it unpacks to, as the budget is set by
    // the size of the file.
    ASSERT_LT(bombe.size(), std::size_t{2} << 20);
    EXPECT_EQ(lesefehler(bombe), VaultError::tooLarge(MemoryBudget::forFile(bombe.size()).left()));

    // A payload within the budget is taken from it; beyond it the file is refused as too large.
    const Bytes klein = mitInnerem(Cipher::chacha20, gzipStrom(vorn, std::size_t{4} << 20), true);
    // Four MiB of zeros plus the bytes of vorn are just over a budget of four MiB.
    MemoryBudget knapp(std::size_t{4} << 20);
    EXPECT_EQ(fehler([&] { KDBXFile::read(klein, schluessel, std::nullopt, &knapp); }),
              VaultError::tooLarge(std::size_t{4} << 20));
    // A refused payload takes nothing from the budget.
    EXPECT_EQ(knapp.left(), std::size_t{4} << 20);
    MemoryBudget genug(std::size_t{8} << 20);
    const KDBXFile r = KDBXFile::read(klein, schluessel, std::nullopt, &genug);
    EXPECT_EQ(r.xml.size(), xml.size() + (std::size_t{4} << 20));
    // The whole payload is charged, inner header included, and not the XML alone.
    EXPECT_EQ(genug.left(), (std::size_t{8} << 20) - vorn.size() - (std::size_t{4} << 20));
}

// Handed on in pieces, the payload draws on the budget as read draws on it:
// a bomb is refused before a piece is handed on, and a payload that fits
// takes exactly what read takes, packed or not.
TEST(KDBXFile, GzipBombeInStuecken) {
    const Bytes innerKey(64, 0x33);
    Bytes vorn = verbinden({feld(1, ByteTools::uint32LE(3)), feld(2, innerKey), feld(0, {})});
    const std::string xml = "<KeePassFile><Meta/><Root><Group><Name>";
    vorn.insert(vorn.end(), xml.begin(), xml.end());
    // Returns how many bytes of XML were handed on; the budget is the caller's, who can look at
    // what is left afterwards.
    const auto lesen = [&](const Bytes& datei, MemoryBudget& budget) {
        std::size_t gereicht = 0;
        KDBXFile::readInPieces(
            datei, schluessel, std::nullopt, [](const KDBXFile&) {},
            [&](std::span<std::uint8_t> stueck) { gereicht += stueck.size(); }, &budget);
        return gereicht;
    };

    const Bytes bombe = mitInnerem(Cipher::chacha20, gzipStrom(vorn, std::size_t{300} << 20), true);
    MemoryBudget fuerBombe = MemoryBudget::forFile(bombe.size());
    std::size_t gereicht = 0;
    EXPECT_EQ(fehler([&] { gereicht = lesen(bombe, fuerBombe); }), VaultError::tooLarge(fuerBombe.left()));
    EXPECT_EQ(gereicht, 0u);

    const std::size_t xmlGroesse = xml.size() + (std::size_t{4} << 20);
    for (const bool gepackt : {true, false}) {
        Bytes inneres = vorn;
        // Filled up with blanks to the same size as the payload of the test above, so the same
        // budgets of four and eight MiB are too small and enough.
        inneres.resize(vorn.size() + (std::size_t{4} << 20), ' ');
        const Bytes datei = mitInnerem(Cipher::chacha20, gepackt ? KDBXFile::gzip(inneres) : inneres, gepackt);
        MemoryBudget knapp(std::size_t{4} << 20);
        EXPECT_EQ(fehler([&] { lesen(datei, knapp); }), VaultError::tooLarge(std::size_t{4} << 20)) << gepackt;
        MemoryBudget genug(std::size_t{8} << 20);
        EXPECT_EQ(lesen(datei, genug), xmlGroesse) << gepackt;
        // The charge is the unpacked size in both cases, so packing does not make a payload
        // cheaper.
        EXPECT_EQ(genug.left(), (std::size_t{8} << 20) - inneres.size()) << gepackt;
    }
}

// Attachments are taken straight from the unpacked pieces, whatever their
// sizes and wherever a field's head falls between two pieces, packed or not;
// each byte of the payload is charged once, so a payload that fits the
// budget exactly is read, one byte less is refused with the size text.
TEST(KDBXFile, AnhaengeInStueckenEinmalGerechnet) {
    std::vector<KDBXFile::Binary> anhaenge;
    Bytes inneres = verbinden({feld(1, ByteTools::uint32LE(3)), feld(2, Bytes(64, 9))});
    // Empty, tiny, and just beside multiples of 64 KiB: 65,530 and 196,615. The differing lengths
    // shift the heads of the fields that follow. Odd sizes, here 1 and 196,615, are marked
    // protected.
    for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{65530}, std::size_t{3 * 65536 + 7},
                                std::size_t{1} << 20, std::size_t{2}}) {
        KDBXFile::Binary b{n % 2 == 1, Bytes(n)};
        // The pattern starts at another value for each size that is not empty except as n repeats
        // modulo 256, so bytes shifted or taken from a neighbour show up in the comparison.
        for (std::size_t i = 0; i < n; ++i) b.data[i] = static_cast<std::uint8_t>(i * 7 + n);
        Bytes daten{static_cast<std::uint8_t>(b.isProtected ? 1 : 0)};
        daten.insert(daten.end(), b.data.begin(), b.data.end());
        inneres = verbinden({inneres, feld(3, daten)});
        anhaenge.push_back(std::move(b));
    }
    const std::string xml = "<KeePassFile/>";
    inneres = verbinden({inneres, feld(0, {}), Bytes(xml.begin(), xml.end())});
    for (const bool gepackt : {true, false}) {
        const Bytes datei = mitInnerem(Cipher::chacha20, gepackt ? KDBXFile::gzip(inneres) : inneres, gepackt);
        const auto lesen = [&](MemoryBudget& budget) {
            Bytes gelesen;
            KDBXFile k = KDBXFile::readInPieces(
                datei, schluessel, std::nullopt, [](const KDBXFile&) {},
                [&](std::span<std::uint8_t> stueck) { gelesen.insert(gelesen.end(), stueck.begin(), stueck.end()); },
                &budget);
            EXPECT_EQ(gelesen, Bytes(xml.begin(), xml.end())) << gepackt;
            return k;
        };
        // Exactly the payload size. Charging an attachment a second time, once unpacked and once
        // kept, would go over it.
        MemoryBudget genau(inneres.size());
        const KDBXFile k = lesen(genau);
        EXPECT_EQ(k.binaries, anhaenge) << gepackt;
        EXPECT_EQ(k.innerKey, SecureBytes(64, 9)) << gepackt;
        EXPECT_EQ(genau.left(), 0u) << gepackt;
        MemoryBudget knapp(inneres.size() - 1);
        const VaultError e = fehler([&] { lesen(knapp); });
        // Compares the kind of error alone and leaves open which amount it names.
        EXPECT_EQ(e.fall(), VaultError::Fall::tooLarge) << gepackt;
        EXPECT_EQ(KDBXFile::read(datei, schluessel).binaries, anhaenge) << gepackt;
    }
}

// A header that asks for a derivation of minutes is legal: reading it runs
// the derivation under the caller's progress, which can cancel it; only
// memory beyond the bound is refused, before anything runs.
TEST(KDBXFile, LangeSchluesselableitungAbbrechbar) {
    using Value = VariantDictionary::Value;
    VariantDictionary aes;
    aes.set("$UUID", Value::bytes(KDF::aesKdfUUID()));
    // R is the number of rounds, S the seed. A billion rounds last long enough for the
    // cancellation to arrive in the middle.
    aes.set("R", Value::u64(1'000'000'000));
    aes.set("S", Value::bytes(Bytes(32, 2)));
    Kopf k(probe(Cipher::chacha20, true).write(schluessel).file);
    // The header HMAC is not renewed. That does not matter here, since its key comes out of the
    // derivation, which has to run first.
    k.feld(11) = aes.encoded();
    KDFProgress fortschritt;
    // Waits for the first rounds to be counted, so that the cancellation meets a running
    // derivation and not one yet to start.
    std::thread abbrechen([&] {
        while (fortschritt.done() == 0) std::this_thread::yield();
        fortschritt.cancel();
    });
    EXPECT_THROW(
        {
            const KDFProgress::Scope scope(&fortschritt);
            KDBXFile::read(k.datei(), schluessel);
        },
        KDFProgress::Cancelled);
    // EXPECT_THROW lets the test go on after a failure, so the thread is joined in any case. It
    // must be, before fortschritt goes out of scope.
    abbrechen.join();
    EXPECT_EQ(fortschritt.total(), 1'000'000'000u);

    VariantDictionary gross;
    gross.set("$UUID", Value::bytes(KDF::argon2dUUID()));
    gross.set("S", Value::bytes(Bytes(32, 1)));
    gross.set("P", Value::u32(1));
    // M is given in bytes: 2^31 bytes are 2,097,152 KiB, the number that the error names.
    gross.set("M", Value::u64(2ull << 30));
    gross.set("I", Value::u64(2));
    k.feld(11) = gross.encoded();
    EXPECT_EQ(lesefehler(k.datei()), VaultError::kdfTooLarge(2097152));
}
