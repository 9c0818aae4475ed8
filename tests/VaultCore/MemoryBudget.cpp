#include "VaultCore/MemoryBudget.h"

#include <gtest/gtest.h>

#include <string>

#include "VaultCore/Vault.h"
#include "VaultCore/VaultError.h"
#include "VaultCore/XMLTreeReader.h"
#include "tests/hilfe/VaultFehler.h"

namespace {

constexpr auto fehler = &testhilfe::vaultFehler;
const Bytes innerKey(64, 0x5A);
constexpr std::size_t MiB = std::size_t{1} << 20;

std::string flut(std::string_view element, std::size_t anzahl) {
    std::string xml = "<r>";
    xml.reserve(xml.size() + element.size() * anzahl + 4);
    for (std::size_t i = 0; i < anzahl; ++i) xml += element;
    return xml + "</r>";
}

}  // namespace

TEST(MemoryBudget, Grundregeln) {
    EXPECT_EQ(MemoryBudget::forFile(0).left(), MemoryBudget::base);
    EXPECT_EQ(MemoryBudget::forFile(MiB).left(), MemoryBudget::base + MemoryBudget::perFileByte * MiB);
    EXPECT_LE(MemoryBudget::forFile(3 * MiB / 2).left(), 256 * MiB);
    EXPECT_EQ(MemoryBudget::forFile(~std::size_t{0}).left(), ~std::size_t{0});

    MemoryBudget b(100);
    b.take(60);
    EXPECT_EQ(b.left(), 40u);
    EXPECT_EQ(fehler([&] { b.take(41); }), VaultError::tooLarge(100));
    EXPECT_EQ(b.left(), 40u);
    b.take(40);
    EXPECT_EQ(b.left(), 0u);

    // A budget that earns: each byte of input read adds its share, up to the most there is.
    MemoryBudget verdient(100, MemoryBudget::perXmlByte);
    verdient.earn(10);
    EXPECT_EQ(verdient.left(), 100u + 10 * MemoryBudget::perXmlByte);
    verdient.earn(~std::size_t{0});
    EXPECT_EQ(verdient.left(), ~std::size_t{0});
    EXPECT_EQ(MemoryBudget::forTree().left(), MemoryBudget::base);
}

// The tree earns its memory per byte of XML read: a vault's entries with all
// their elements fit many times over, a flood of empty elements of the same
// size does not, and is refused while it is still small.
TEST(MemoryBudget, BaumVerdientSeinenSpeicher) {
    std::string eintraege = "<r>";
    for (int i = 0; eintraege.size() < 12 * MiB; ++i) {
        const std::string n = std::to_string(i);
        eintraege += "<Entry><UUID>AAAAAAAAAAAAAAAAAAAAAA==</UUID><IconID>0</IconID><ForegroundColor/><BackgroundColor/>"
                     "<OverrideURL/><Tags/><Times><LastModificationTime>2024-05-01T10:00:00Z</LastModificationTime>"
                     "<Expires>False</Expires><UsageCount>0</UsageCount></Times><String><Key>Title</Key><Value>Konto " +
                     n + "</Value></String><String><Key>UserName</Key><Value>u" + n +
                     "</Value></String><AutoType><Enabled>True</Enabled><Association><Window>W</Window>"
                     "<KeystrokeSequence/></Association></AutoType><History/></Entry>";
    }
    eintraege += "</r>";
    EXPECT_GT(XMLTreeReader::parse(ByteTools::view(eintraege), innerKey)->children.size(), 10'000u);

    const std::string leer = flut("<a/>", eintraege.size() / 4);
    EXPECT_EQ(fehler([&] { XMLTreeReader::parse(ByteTools::view(leer), innerKey); }).fall(), VaultError::Fall::tooLarge);
}

// Elements, attributes and texts draw on the budget as they are read, so a
// flood of tiny elements is refused at the budget, not at the element count.
TEST(MemoryBudget, XmlFlutenBegrenzt) {
    const std::string leer = flut("<a/>", 100'000);
    const std::string mitAttributen = flut("<a b=\"\" c=\"\" d=\"\"/>", 100'000);
    for (const std::string* xml : {&leer, &mitAttributen}) {
        MemoryBudget knapp(MiB);
        EXPECT_EQ(fehler([&] { XMLTreeReader::parse(ByteTools::view(*xml), innerKey, 10'000'000, &knapp); }),
                  VaultError::tooLarge(MiB));
    }
    MemoryBudget fuerLeere(256 * MiB);
    EXPECT_EQ(XMLTreeReader::parse(ByteTools::view(leer), innerKey, 10'000'000, &fuerLeere)->children.size(), 100'000u);
    MemoryBudget fuerAttribute(256 * MiB);
    XMLTreeReader::parse(ByteTools::view(mitAttributen), innerKey, 10'000'000, &fuerAttribute);
    const std::size_t kostenLeer = 256 * MiB - fuerLeere.left();
    const std::size_t kostenAttribute = 256 * MiB - fuerAttribute.left();
    // A node costs far more than its four bytes of markup, and attributes add to it.
    EXPECT_GT(kostenLeer, 100'000u * 100);
    EXPECT_GT(kostenAttribute, kostenLeer + 100'000u * 3 * sizeof(XMLNode::Attribute));

    // Texts and protected values count with their length.
    const std::string langerText = "<r>" + std::string(4 * MiB, 'x') + "</r>";
    MemoryBudget fuerText(4 * MiB);
    EXPECT_EQ(fehler([&] { XMLTreeReader::parse(ByteTools::view(langerText), innerKey, 10, &fuerText); }).fall(), VaultError::Fall::tooLarge);
}

// The hostile vault files of the trials: floods that compress to almost
// nothing. The budget of such a small file is refused long before the tree
// takes gigabytes.
TEST(MemoryBudget, FeindlicheTresore) {
    const CompositeKey key("pw");
    auto tresor = [&](const std::string& xml) {
        KDBXFile f;
        f.compressed = true;
        f.kdf = KDF(Argon2Params{Argon2Params::Variant::id, 0x13, Bytes(32, 1), 64, 1, 1, {}, {}});
        f.innerKey.assign(64, 0x33);
        f.xml.assign(xml.begin(), xml.end());
        return f.write(key.bytes).file;
    };
    const std::string kopf = "<KeePassFile><Meta/><Root><Group><Name>x</Name>";
    const std::string ende = "</Group></Root></KeePassFile>";
    for (const std::string_view element : {std::string_view("<a/>"), std::string_view("<a b=\"\" c=\"\" d=\"\"/>")}) {
        std::string xml = kopf;
        for (int i = 0; i < 2'000'000; ++i) xml += element;
        xml += ende;
        const Bytes datei = tresor(xml);
        ASSERT_LT(datei.size(), MiB) << element;
        EXPECT_EQ(fehler([&] { Vault::open(datei, key); }).fall(), VaultError::Fall::tooLarge) << element;
    }
    // An ordinary vault of the same kind opens.
    const Vault v = Vault::open(tresor(kopf + "<Entry><UUID>AAAAAAAAAAAAAAAAAAAAAA==</UUID></Entry>" + ende), key);
    EXPECT_EQ(v.entries(true).size(), 1u);
}
