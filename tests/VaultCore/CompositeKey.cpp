/*
 * Checks how a password and a key file, each optional, are turned into one 32-byte key. keyFileKey
 * reads the file's own part from raw bytes, hexadecimal text or XML, and hashes the content of
 * other files; the constructor then combines that part with the password. The tests pin fixed
 * results, the line between files that are hashed and files that are refused, and the text search
 * that finds an XML element. The last test compares the reading with a file made by keepassxc-cli.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <optional>

#include "VaultCore/CompositeKey.h"
#include "VaultCore/Digest.h"
#include "VaultCore/VaultError.h"
#include "tests/hilfe/TestHilfe.h"

using ByteTools::hexString;

namespace {

Bytes roh32() {
    Bytes b(32);
    std::iota(b.begin(), b.end(), 0);
    return b;
}

Bytes datei(std::string_view text) {
    const ByteView v = ByteTools::view(text);
    return Bytes(v.begin(), v.end());
}

std::string xml(std::string_view version, std::string_view data) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KeyFile>\n<Meta><Version>" + std::string(version) +
           "</Version></Meta>\n<Key>" + std::string(data) + "</Key>\n</KeyFile>\n";
}

const std::string hex32 = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
// The hash is the first four bytes of the SHA-256 of the bytes 00 to 1f. Blanks, tabs and line
// breaks around the version and between the digits must not change the key.
const std::string xml20 = xml(" 2.0\n",
                              "<Data Hash=\"630DCD29\">\n  00010203 04050607 08090A0B 0C0D0E0F\n"
                              "\t10111213 14151617 18191A1B 1C1D1E1F\n</Data>");
// White space around the base64 text is accepted here, while a blank inside it makes the file
// unreadable in a later test.
const std::string xml10 = xml("1.00", "<Data>\n AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8= \n</Data>");

}  // namespace

TEST(CompositeKey, PasswortUndSchluesseldatei) {
    // The key file's key here is always the bytes 00 ... 1f.
    const std::string mitPw = "2af62f4428e2cc1d4833e5cb9a708ce8fa83258b35d80a8b089f63b95fe6d106";
    std::string hexGross = hex32;
    // The cast to unsigned char matters because std::toupper is undefined for negative values
    // other than EOF.
    for (char& c : hexGross) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct Fall {
        std::optional<std::string> passwort;
        std::optional<Bytes> datei;
        std::string erwartet;
    } faelle[] = {
        {"Geheimnis äö", std::nullopt, "38917d6f41e615653b793034240f553bc0e17ada4df2c6e1245ce2774e8ca61c"},
        {"", std::nullopt, "5df6e0e2761359d30a8275058e299fcc0381534545f55cf43e41983f5d4c9456"},
        {std::nullopt, std::nullopt, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {std::nullopt, roh32(), "630dcd2966c4336691125448bbb25b4ff412a49c732db2c8abc1b8581bd710dd"},
        {"pw", roh32(), mitPw},
        {"pw", datei(hex32), mitPw},
        {"pw", datei(hexGross), mitPw},
        {"pw", datei(xml20), mitPw},
        {"pw", datei(xml10), mitPw},
    };
    for (const auto& f : faelle) {
        // The view points into f.datei, which outlives k. The branch names the optional type
        // because ByteView and std::nullopt have no common type.
        const CompositeKey k(f.passwort, f.datei ? std::optional<ByteView>(*f.datei) : std::nullopt);
        EXPECT_EQ(hexString(k.bytes), f.erwartet) << f.passwort.value_or("(kein Passwort)");
    }
    EXPECT_EQ(CompositeKey("a"), CompositeKey("a"));
    // An empty password still adds its part to the key while a missing one adds nothing, so the
    // two must not be swapped.
    EXPECT_NE(CompositeKey(""), CompositeKey(std::nullopt));
}

TEST(CompositeKey, AndereDateienWerdenGehasht) {
    std::string fastHex = hex32;
    // Only the last of the 64 characters is wrong, so checking the length or the beginning is not
    // enough.
    fastHex[63] = 'g';
    // The byte 0xFF never occurs in UTF-8. Without it the text would be read as XML, like the file
    // without a version at the end of this test.
    Bytes nichtUtf8 = datei("<KeyFile><Data>AAAA</Data></KeyFile>\xFF");
    const Bytes dateien[] = {
        datei(fastHex),                 // 64 characters, not all hexadecimal
        Bytes(33, 0x11),                // neither 32 nor 64 bytes
        datei(" " + hex32.substr(1)),   // 64 bytes with a blank
        nichtUtf8,                      // "<KeyFile" but not UTF-8
        Bytes{},
    };
    for (const Bytes& d : dateien)
        EXPECT_EQ(hexString(CompositeKey::keyFileKey(d)), hexString(Digest::sha256(d))) << ByteTools::text(d);
    // Version 1.0 takes whatever length the base64 gives.
    EXPECT_EQ(hexString(CompositeKey::keyFileKey(datei(xml("1.0", "<Data>aGFsbG8=</Data>")))), "68616c6c6f");
    // Without a Hash attribute, version 2.0 data are taken unchecked; no version means 1.0.
    EXPECT_EQ(hexString(CompositeKey::keyFileKey(datei(xml("2.0", "<Data>" + hex32 + "</Data>")))), hex32);
    // The base64 text decodes to the five bytes of "hallo", so version 1.0 data need not be 32
    // bytes long.
    EXPECT_EQ(hexString(CompositeKey::keyFileKey(datei("<KeyFile><Data>aGFsbG8=</Data></KeyFile>"))), "68616c6c6f");
}

TEST(CompositeKey, UnlesbareXmlSchluesseldateien) {
    // These texts are recognised as XML key files, so a defect in them must raise an error.
    // Falling back to hashing the file would quietly give a different key.
    const std::string faelle[] = {
        xml("2.0", "<Data Hash=\"630DCD2A\">" + hex32 + "</Data>"),  // hash does not match
        xml("2.0", "<Data Hash=\"630DCD\">" + hex32 + "</Data>"),    // hash too short
        xml("2.0", "<Data Hash=\"xyz\">" + hex32 + "</Data>"),       // hash not hexadecimal
        xml("2.0", "<Data>" + hex32.substr(2) + "</Data>"),          // 31 bytes
        xml("2.0", "<Data>" + hex32 + "00</Data>"),                  // 33 bytes
        xml("2.0", "<Data>zz" + hex32.substr(2) + "</Data>"),
        xml("1.0", "<Data>AAEC AwQF</Data>"),                        // blank inside base64
        xml("1.0", "<Data>AAE</Data>"),
        xml("2.0", "<Daten>" + hex32 + "</Daten>"),                  // no Data element
        "<KeyFile>",
        xml("2.0", "<Data>" + hex32),                                 // Data never closed
    };
    for (const auto& f : faelle) {
        try {
            // The temporary Bytes live until the end of this statement, so the view passed to the
            // constructor stays valid while it runs.
            CompositeKey("pw", datei(f));
            ADD_FAILURE() << f;
        } catch (const VaultError& e) {
            EXPECT_EQ(e, VaultError::badKeyFile()) << f;
        }
    }
}

TEST(CompositeKey, XmlElementPerTextsuche) {
    // The first element wins. The pair holds the raw text between the name and the closing
    // bracket, blanks included, and then the content up to the end tag.
    const auto e = CompositeKey::xmlElement("Data", "<Key><Data Hash=\"1\" >inhalt</Data><Data>zwei</Data>");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->first, " Hash=\"1\" ");
    EXPECT_EQ(e->second, "inhalt");
    EXPECT_FALSE(CompositeKey::xmlElement("Data", "<Data>offen"));
    EXPECT_FALSE(CompositeKey::xmlElement("Data", "<Data"));
    EXPECT_FALSE(CompositeKey::xmlElement("Data", "nichts"));
}

// A key file as KeePassXC writes it: its Hash attribute must match our key,
// and the same 32 bytes as hexadecimal text or raw give the same key.
TEST(CompositeKey, SchluesseldateiVonKeepassxc) {
    testhilfe::TempOrdner ordner;
    const auto schluessel = ordner / "schluessel.keyx";
    // This needs keepassxc-cli to be installed. Its output is discarded, so the version check
    // below confirms what kind of file was written before a key is read from it.
    testhilfe::befehlAusgabe("keepassxc-cli db-create -q --set-key-file '" + schluessel.string() + "' '" +
                             (ordner / "db.kdbx").string() + "' >/dev/null 2>&1");
    const std::string inhalt = testhilfe::dateiLesen(schluessel);
    ASSERT_NE(inhalt.find("<Version>2.0</Version>"), std::string::npos) << inhalt;

    const SecureBytes key = CompositeKey::keyFileKey(ByteTools::view(inhalt));
    ASSERT_EQ(key.size(), 32u);
    const auto data = CompositeKey::xmlElement("Data", inhalt);
    ASSERT_TRUE(data);
    // Six is the length of the text up to and including the opening quote; the eight digits after
    // it are four bytes.
    const std::size_t hashAt = data->first.find("Hash=\"") + 6;
    const auto hash = ByteTools::fromHex(data->first.substr(hashAt, 8));
    ASSERT_TRUE(hash);
    // Comparing decoded bytes makes the letter case of the attribute irrelevant.
    EXPECT_EQ(hexString(*hash), hexString(ByteView(Digest::sha256(key)).first(4)));

    const CompositeKey ausXml("pw", ByteTools::view(inhalt));
    EXPECT_EQ(CompositeKey("pw", datei(hexString(key))), ausXml);
    EXPECT_EQ(CompositeKey("pw", ByteView(key)), ausXml);
    EXPECT_NE(CompositeKey("pw"), ausXml);
}
