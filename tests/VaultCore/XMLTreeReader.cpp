#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "VaultCore/ChaCha20.h"
#include "VaultCore/KDFProgress.h"
#include "VaultCore/MemoryBudget.h"
#include "VaultCore/VaultError.h"
#include "VaultCore/XMLTreeReader.h"

namespace {

const Bytes innerKey(64, 0x5A);

struct Ergebnis {
    XMLNodePtr baum;
    std::string fehler;
    std::optional<VaultError::Fall> fall;
};

// The whole document at once, as the parser reads it.
Ergebnis amStueck(std::string_view xml, std::size_t maxElemente, std::optional<std::size_t> budget) {
    std::optional<MemoryBudget> b;
    if (budget) b.emplace(*budget, MemoryBudget::perXmlByte);
    try {
        return {XMLTreeReader::parse(ByteTools::view(xml), innerKey, maxElemente, b ? &*b : nullptr), {}, {}};
    } catch (const VaultError& e) {
        return {nullptr, e.what(), e.fall()};
    }
}

// The same document handed over in pieces of `groesse` bytes.
Ergebnis inStuecken(std::string_view xml, std::size_t groesse, std::size_t maxElemente,
                    std::optional<std::size_t> budget) {
    std::optional<MemoryBudget> b;
    if (budget) b.emplace(*budget, MemoryBudget::perXmlByte);
    try {
        XMLTreeReader::Builder builder(innerKey, maxElemente, b ? &*b : nullptr);
        for (std::size_t at = 0; at < xml.size(); at += groesse) {
            Bytes stueck(xml.begin() + static_cast<std::ptrdiff_t>(at),
                         xml.begin() + static_cast<std::ptrdiff_t>(std::min(xml.size(), at + groesse)));
            builder.add(stueck);
            EXPECT_TRUE(std::all_of(stueck.begin(), stueck.end(), [](std::uint8_t x) { return x == 0; }));
        }
        return {builder.finish(), {}, {}};
    } catch (const VaultError& e) {
        return {nullptr, e.what(), e.fall()};
    }
}

std::string sealed(std::string_view klartext, std::size_t vorher) {
    // The inner stream runs over every protected value in document order.
    ChaCha20 strom = ChaCha20::kdbxInnerStream(innerKey);
    Bytes weg(vorher, 0);
    strom.applyInPlace(weg);
    Bytes b(klartext.begin(), klartext.end());
    strom.applyInPlace(b);
    return ByteTools::base64(b);
}

// A vault document as KeePass programs write it: declaration, indentation,
// protected values, references and text beyond ASCII.
std::string tresorDokument(int eintraege) {
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KeePassFile>\n\t<Meta>\n\t\t<Generator>KeePassXC</Generator>\n"
                    "\t</Meta>\n\t<Root>\n\t\t<Group>\n\t\t\t<Name>Wurzel &amp; Co</Name>\n";
    std::size_t strom = 0;
    for (int i = 0; i < eintraege; ++i) {
        const std::string geheim = "Geheim-" + std::to_string(i) + "-xK9#q";
        x += "\t\t\t<Entry>\n\t\t\t\t<UUID>AAECAwQFBgcICQoLDA0ODw==</UUID>\n\t\t\t\t<Tags/>\n"
             "\t\t\t\t<String>\n\t\t\t\t\t<Key>Title</Key>\n\t\t\t\t\t<Value>Grüße 🔑 &lt;" + std::to_string(i) +
             "&gt; &#10;&#x1F600;&#13;</Value>\n\t\t\t\t</String>\n\t\t\t\t<String>\n\t\t\t\t\t<Key>Password</Key>\n"
             "\t\t\t\t\t<Value Protected=\"True\">" + sealed(geheim, strom) + "</Value>\n\t\t\t\t</String>\n"
             "\t\t\t\t<AutoType><Association><Window>a ]] b ] c</Window><KeystrokeSequence /></Association>"
             "</AutoType>\n\t\t\t</Entry>\n";
        strom += geheim.size();
    }
    return x + "\t\t</Group>\n\t</Root>\n</KeePassFile>\n";
}

}  // namespace

// Whatever way the document arrives, in pieces of any size or at once, the
// tree and the refusal are the same: plain documents, everything outside the
// plain form KeePass programs write, and every kind of damage, at any place
// of the document. The text of a refusal is the parser's own, and it may name
// another fault or line where the pieces fall elsewhere.
TEST(XMLTreeReader, InStueckenWieAmStueck) {
    const std::string kopf = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<r>\n";
    const std::string fuss = "\n</r>\n";
    const std::vector<std::string> rumpf = {
        "",
        "<a b=\"1\" c='2' d = \"x'y\" e='x\"y'>t</a>",
        "<a b=\"\t1\n2&#9;3&#10;4&#13;\" c=\"&lt;&gt;&amp;&quot;&apos;\"/>",
        "<a>Grüße ä 🔑 \x7f \xc2\x85 \xef\xb7\x90 &#x10FFFF; &#65;&#0065;</a>",
        "<a>x ] y ]] z ]>]</a><b/><c >\n</c ><d\n/>",
        "<a><![CDATA[<roh>&]]>!</a>",
        "<a><!-- Notiz --></a><?pi daten?>",
        "<a>x\r\ny\rz</a>",
        "<a b=\"1\r\n2\"/>",
        "<ä>x</ä>",
        "<a:b x:y=\"1\">t</a:b><_a.b-c/>",
        "<a>&e;</a>",
        "<a>&#0;</a>",
        "<a>&#xD800;</a>",
        "<a>&#X41;</a>",
        "<a>&#1234567890;</a>",
        "<a>x]]>y</a>",
        "<a>\xff</a>",
        "<a>\xc0\x80</a>",
        "<a>\xed\xa0\x80</a>",
        "<a>\xef\xbf\xbe</a>",
        "<a>\xf4\x90\x80\x80</a>",
        "<a>\x01</a>",
        "<a b=\"1\" b=\"2\"/>",
        "<a b=\"1\"c=\"2\"/>",
        "<a b=\"<\"/>",
        "<a b=1/>",
        "<a><b></a></b>",
        "<1a/>",
        "< a/>",
        "</>",
        "<a/ >",
        "<a V=\"True\" Protected=\"True\">" + ByteTools::base64(ByteTools::view(std::string_view("x"))) + "</a>",
        "<V Protected=\"True\">Y*Jj</V>",
    };
    std::vector<std::string> dokumente;
    for (const std::string& r : rumpf) dokumente.push_back(kopf + r + fuss);
    // The end of the document and what may follow it.
    for (const std::string& ende : {"", " ", "<!-- c -->", "x", "<r/>", "</r>", "<?pi?>", "\r\n"})
        dokumente.push_back(kopf + "<a/>\n</r>" + ende);
    for (const std::string& abgeschnitten : {"<a", "<a b=\"1", "<a>t", "<a>&am", "</r", "<a>\xc3"})
        dokumente.push_back(kopf + abgeschnitten);
    // Prologues that keep the whole document with the parser.
    dokumente.push_back("<!DOCTYPE r [<!ENTITY e \"zwei\">]><r><a>&e;</a></r>");
    dokumente.push_back("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><a>\xe4</a></r>");
    dokumente.push_back("\xef\xbb\xbf<r>\n<a>x</a></r>");
    dokumente.push_back(std::string("<\0r\0>\0<\0a\0/\0>\0<\0/\0r\0>\0", 22));
    dokumente.push_back("<r/>");
    dokumente.push_back("<r></r>");
    dokumente.push_back("<r>\r\n<a>x</a></r>");
    dokumente.push_back("");
    dokumente.push_back(tresorDokument(3));
    dokumente.push_back("<r/>x=");
    dokumente.push_back("<r/>\n\n\njunk");

    for (const std::string& xml : dokumente) {
        const Ergebnis erwartet = amStueck(xml, XMLTreeReader::defaultMaxElements, std::nullopt);
        for (const std::size_t groesse : {std::size_t{1}, std::size_t{3}, std::size_t{17}, std::size_t{4096}}) {
            const Ergebnis e = inStuecken(xml, groesse, XMLTreeReader::defaultMaxElements, std::nullopt);
            EXPECT_EQ(e.fall, erwartet.fall) << groesse << ": " << xml << "\n" << e.fehler << "\n" << erwartet.fehler;
            ASSERT_EQ(e.baum != nullptr, erwartet.baum != nullptr) << groesse << ": " << xml;
            if (e.baum) EXPECT_TRUE(e.baum->matches(*erwartet.baum)) << groesse << ": " << xml;
        }
    }
    // The document of the vault reads through without falling back: its
    // protected values open to what was sealed.
    const Ergebnis tresor = inStuecken(tresorDokument(3), 64, XMLTreeReader::defaultMaxElements, std::nullopt);
    ASSERT_TRUE(tresor.baum);
    const XMLNodePtr eintrag = tresor.baum->child("Root")->child("Group")->childrenNamed("Entry")[2];
    const XMLNodePtr wert = eintrag->childrenNamed("String")[1]->child("Value");
    ASSERT_TRUE(wert->protectedValue);
    EXPECT_EQ(wert->protectedValue->string(), "Geheim-2-xK9#q");
    EXPECT_EQ(eintrag->childrenNamed("String")[0]->childText("Value"), "Grüße 🔑 <2> \n😀\r");
}

// The bounds hold however the document arrives: depth, the number of
// elements and the memory the tree may take.
TEST(XMLTreeReader, GrenzenInStuecken) {
    std::string tief = "<r>";
    for (std::size_t i = 0; i < XMLTreeReader::maxDepth; ++i) tief += "<a>";
    for (std::size_t i = 0; i < XMLTreeReader::maxDepth; ++i) tief += "</a>";
    tief += "</r>";
    std::string flut = "<r>\n";
    for (int i = 0; i < 20'000; ++i) flut += "<a/>";
    flut += "</r>";
    struct Fall {
        std::string xml;
        std::size_t maxElemente;
        std::optional<std::size_t> budget;
        bool liest;
    };
    const Fall faelle[] = {
        {tief, XMLTreeReader::defaultMaxElements, std::nullopt, false},
        {tief.substr(3, tief.size() - 7), XMLTreeReader::defaultMaxElements, std::nullopt, true},
        {flut, 20'001, std::nullopt, true},
        {flut, 20'000, std::nullopt, false},
        {flut, XMLTreeReader::defaultMaxElements, std::size_t{1} << 20, false},
        {flut, XMLTreeReader::defaultMaxElements, std::size_t{16} << 20, true},
    };
    for (const Fall& f : faelle) {
        const Ergebnis erwartet = amStueck(f.xml, f.maxElemente, f.budget);
        EXPECT_EQ(erwartet.baum != nullptr, f.liest) << f.maxElemente;
        for (const std::size_t groesse : {std::size_t{7}, std::size_t{65536}}) {
            const Ergebnis e = inStuecken(f.xml, groesse, f.maxElemente, f.budget);
            EXPECT_EQ(e.fehler, erwartet.fehler) << f.maxElemente << " " << groesse;
            EXPECT_EQ(e.baum != nullptr, f.liest) << f.maxElemente << " " << groesse;
        }
    }
}

// Once the work is cancelled the reading stops, at whatever step it is when
// the cancel comes: between two pieces, in the piece that completes a tag of
// many attributes or a large protected value, and when the tree is finished
// after the last piece.
TEST(XMLTreeReader, AbbruchInJedemSchritt) {
    std::string attribute = "<r><a";
    for (int i = 0; i < 100'000; ++i) attribute += " n" + std::to_string(i) + "=\"w\"";
    attribute += "/></r>";
    std::string geschuetzt =
        "<r><V Protected=\"True\">" + ByteTools::base64(Bytes(3'000'000, 7)) + "</V></r>";
    std::string viele = "<r>";
    for (int i = 0; i < 50'000; ++i) viele += "<e>" + std::to_string(i) + "</e>";
    viele += "</r>";
    for (const std::string* xml : {&attribute, &geschuetzt, &viele}) {
        for (const std::size_t vorher : {std::size_t{0}, xml->size() / 3, xml->size() - 1, xml->size()}) {
            KDFProgress fortschritt;
            const KDFProgress::Scope scope(&fortschritt);
            std::string kopie = *xml;
            const auto stueck = [&](std::size_t von, std::size_t bis) {
                return std::span(reinterpret_cast<std::uint8_t*>(kopie.data()) + von, bis - von);
            };
            XMLTreeReader::Builder b(innerKey);
            b.add(stueck(0, vorher));
            EXPECT_TRUE(fortschritt.cancel());
            b.add(stueck(vorher, kopie.size()));
            EXPECT_THROW(b.finish(), KDFProgress::Cancelled) << xml->size() << " " << vorher;
            EXPECT_FALSE(fortschritt.commit());
        }
    }
    // Without a cancel the same documents read through.
    for (const std::string* xml : {&attribute, &geschuetzt, &viele}) EXPECT_TRUE(XMLTreeReader::parse(ByteTools::view(*xml), innerKey));
}

// A document that leaves the plain form after many lines is read on by the
// parser from there; its faults name the line of the whole document, as
// when the parser reads it all.
TEST(XMLTreeReader, ZeilenNachDerUebergabe) {
    const std::string xml = "<r>" + std::string(100'000, '\n') + "<a\n\n/><!-- k -->\n<a></b></r>";
    const Ergebnis e = amStueck(xml, XMLTreeReader::defaultMaxElements, std::nullopt);
    const std::string zeile = "(Zeile " + std::to_string(100'000 + 4) + ")";
    EXPECT_NE(e.fehler.find(zeile), std::string::npos) << e.fehler;
    for (const std::size_t groesse : {std::size_t{1000}, std::size_t{1} << 20}) {
        const Ergebnis s = inStuecken(xml, groesse, XMLTreeReader::defaultMaxElements, std::nullopt);
        EXPECT_EQ(s.fehler, e.fehler) << groesse;
    }
}

// What the tree earns per byte of markup is bounded by a ceiling (the file's
// share): floods of namespaced or attributed elements, entities and
// attribute defaults that the markup alone would pay for are refused at it
// with the size text.
TEST(XMLTreeReader, DeckelBegrenztWasDasMarkupVerdient) {
    const auto flut = [](std::string_view prolog, std::string_view element, std::size_t anzahl) {
        std::string x(prolog);
        x += "<r>";
        for (std::size_t i = 0; i < anzahl; ++i) x += element;
        return x + "</r>";
    };
    const std::string faelle[] = {
        flut("", "<q:e xmlns:q='urn:q'/>", 75'000),
        flut("", "<e a=\"12345678901\"/>", 100'000),
        flut("<!DOCTYPE r [<!ENTITY e \"01234567890123456789\">]>", "&e;", 700'000),
        flut("<!DOCTYPE r [<!ATTLIST e a CDATA \"" + std::string(2u << 20, 'd') + "\">]>", "<e/>", 10),
    };
    constexpr std::size_t MiB = std::size_t{1} << 20;
    for (const std::string& xml : faelle) {
        MemoryBudget ohneDeckel(16 * MiB, MemoryBudget::perXmlByte);
        try {
            EXPECT_TRUE(XMLTreeReader::parse(ByteTools::view(xml), innerKey, XMLTreeReader::defaultMaxElements, &ohneDeckel));
        } catch (const VaultError& e) {
            ADD_FAILURE() << e.what() << ": " << xml.substr(0, 60);
        }
        MemoryBudget mitDeckel(16 * MiB, MemoryBudget::perXmlByte, 18 * MiB);
        try {
            XMLTreeReader::parse(ByteTools::view(xml), innerKey, XMLTreeReader::defaultMaxElements, &mitDeckel);
            ADD_FAILURE() << "gelesen: " << xml.substr(0, 60);
        } catch (const VaultError& e) {
            EXPECT_EQ(e.fall(), VaultError::Fall::tooLarge) << xml.substr(0, 60);
            EXPECT_EQ(e.limitMB(), 18 * MiB / 1'000'000) << xml.substr(0, 60);
        }
    }
}

// Texts beyond a mebibyte are kept whole and in place, blanks beside
// children are dropped however long, and long markup is read through:
// whole and in pieces alike.
TEST(XMLTreeReader, LangeTexteUndMarkup) {
    std::string text, erwartet;
    for (int i = 0; text.size() < 3'000'000; ++i) {
        text += "Zeile " + std::to_string(i) + " äöü &amp; \n";
        erwartet += "Zeile " + std::to_string(i) + " äöü & \n";
    }
    const std::string leer(2'500'000, ' ');
    const std::string geheim(1'500'000, 'g');
    const std::string xml = "<r>\n<a>" + text + "</a><b>" + leer + "<c/>" + leer + "</b><d>" + leer + "</d><e>x<f/>" + leer +
                            "y</e><!--" + std::string(200'000, 'k') + "--><g h=\"" + std::string(1'500'000, 'w') +
                            "\"/><p Protected=\"True\">" + sealed(geheim, 0) + "</p></r>";
    for (const std::size_t groesse : {std::size_t{0}, std::size_t{1000}, std::size_t{65536}}) {
        const Ergebnis e = groesse ? inStuecken(xml, groesse, XMLTreeReader::defaultMaxElements, std::nullopt)
                                   : amStueck(xml, XMLTreeReader::defaultMaxElements, std::nullopt);
        ASSERT_TRUE(e.baum) << groesse << ": " << e.fehler;
        EXPECT_TRUE(e.baum->childText("a") == erwartet) << groesse;
        EXPECT_EQ(e.baum->child("b")->text, "") << groesse;
        EXPECT_TRUE(e.baum->childText("d") == leer) << groesse;
        EXPECT_TRUE(e.baum->childText("e") == "x" + leer + "y") << groesse;
        EXPECT_EQ(e.baum->child("g")->attributes.begin()->second.size(), 1'500'000u) << groesse;
        ASSERT_TRUE(e.baum->child("p")->protectedValue) << groesse;
        EXPECT_TRUE(e.baum->child("p")->protectedValue->string() == geheim) << groesse;
    }
}
