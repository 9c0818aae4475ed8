/*
 * Checks how a vault's XML is read into a tree of nodes and written back, with protected values
 * run through the inner ChaCha20 stream. Reading and writing start that stream afresh from the
 * same key and use it up in document order, so a value skipped or taken twice garbles those after
 * it. Further cases compare written documents with the model, wipe consumed buffers, and test
 * limits and escaping. Renewing the session key shuts values sealed before it, so the cases make
 * their own values and share none.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>

#include "VaultCore/ChaCha20.h"
#include "VaultCore/ProtectedValue.h"
#include "VaultCore/VaultError.h"
#include "VaultCore/XMLNode.h"
#include "VaultCore/XMLTreeReader.h"
#include "tests/hilfe/VaultFehler.h"

namespace {

// One key for reading and writing: XOR with the same stream undoes itself, which is why written
// documents can be compared with the text they were read from.
const Bytes innerKey(64, 0x5A);

XMLNodePtr lesen(std::string_view xml) { return XMLTreeReader::parse(ByteTools::view(xml), innerKey); }

std::string schreiben(const XMLNode& node) {
    const Bytes b = node.xmlData(innerKey);
    return std::string(ByteTools::text(b));
}

const std::string kopf = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n";

// Returns the error by value so that tests can look at its case and text; a document that parses
// marks the test as failed.
VaultError fehlerBeimLesen(std::string_view xml) {
    try {
        lesen(xml);
    } catch (const VaultError& e) {
        return e;
    }
    ADD_FAILURE() << "kein Fehler: " << xml;
    return VaultError::notAVault();
}

std::string base64Von(ByteView b) { return ByteTools::base64(b); }

}  // namespace

TEST(XMLNode, GeschuetzterWertMitInneremStrom) {
    const Bytes klar{'a', 'b', 'c'};
    Bytes verschluesselt = klar;
    // Applying the stream encrypts here, and the same call would decrypt. The three bytes take
    // stream positions 0 to 2.
    ChaCha20::kdbxInnerStream(innerKey).applyInPlace(verschluesselt);
    const std::string b64 = base64Von(verschluesselt);

    const XMLNodePtr root = lesen("<Value Protected=\"True\">" + b64 + "</Value>");
    ASSERT_TRUE(root->protectedValue);
    // The opened value lives in protectedValue alone: the text stays empty, and the Protected
    // attribute is used up, to be put back by the writer.
    EXPECT_EQ(root->text, "");
    EXPECT_TRUE(root->attributes.empty());
    const SecureBytes offen = root->protectedValue->bytes();
    EXPECT_EQ(Bytes(offen.begin(), offen.end()), klar);
    EXPECT_EQ(schreiben(*root), kopf + "<Value Protected=\"True\">" + b64 + "</Value>\n");

    // The stream runs on over the values in document order; an empty value
    // takes none of it. Line breaks around the text are allowed.
    Bytes zwei{'x', 'y'};
    // The value abc takes bytes 0 to 2 of the stream and the empty value none, so xy is sealed
    // with bytes 3 and 4, which makes five bytes in total.
    Bytes strom = ChaCha20::kdbxInnerStream(innerKey).keystream(5);
    Bytes erwartet(zwei);
    for (int i = 0; i < 2; ++i) erwartet[i] ^= strom[3 + i];
    const XMLNodePtr r2 = lesen("<E><A Protected=\"TRUE\">\n  " + b64 + "\n</A><L Protected=\"true\"></L><B Protected=\"True\">" +
                                base64Von(erwartet) + "</B></E>");
    EXPECT_EQ(r2->children[0]->protectedValue->string(), "abc");
    ASSERT_TRUE(r2->children[1]->protectedValue);
    EXPECT_EQ(r2->children[1]->protectedValue->string(), "");
    EXPECT_EQ(r2->children[2]->protectedValue->string(), "xy");
    // TRUE, true and True were accepted alike; the writer settles on True. An empty protected
    // value gets a separate end tag, not the short form of an empty plain element.
    EXPECT_EQ(schreiben(*r2), kopf + "<E>\n\t<A Protected=\"True\">" + b64 + "</A>\n\t<L Protected=\"True\"></L>\n\t<B Protected=\"True\">" +
                                  base64Von(erwartet) + "</B>\n</E>\n");
}

TEST(XMLNode, NurTrueMarkiertGeschuetzt) {
    // These values leave the element an ordinary one: the base64 text is not decoded and goes out
    // unchanged.
    for (const char* wert : {"1", "False", "yes"}) {
        const XMLNodePtr root = lesen(std::string("<V Protected=\"") + wert + "\">YWJj</V>");
        EXPECT_FALSE(root->protectedValue) << wert;
        EXPECT_EQ(root->text, "YWJj");
        ASSERT_NE(root->attribute("Protected"), nullptr);
        EXPECT_EQ(*root->attribute("Protected"), wert);
        EXPECT_EQ(schreiben(*root), kopf + "<V Protected=\"" + wert + "\">YWJj</V>\n");
    }
}

// Protected marks values only: on an element with children (a group, a
// field, a time block) it stays an ordinary attribute and the subtree is kept;
// the inner stream runs on over the real values alone.
TEST(XMLNode, GeschuetztNurAmWert) {
    // Sealed with the first two bytes of the stream although the enclosing group and field carry
    // the mark too: if either of them took stream bytes, pw would not come out.
    Bytes geheim{'p', 'w'};
    ChaCha20::kdbxInnerStream(innerKey).applyInPlace(geheim);
    const std::string xml = kopf +
                            "<Group Protected=\"True\">\n"
                            "\t<Name>Bank</Name>\n"
                            "\t<String Protected=\"True\">\n"
                            "\t\t<Key>Password</Key>\n"
                            "\t\t<Value Protected=\"True\">" + base64Von(geheim) + "</Value>\n"
                            "\t</String>\n"
                            "\t<Times Protected=\"true\">\n"
                            "\t\t<Expires>False</Expires>\n"
                            "\t</Times>\n"
                            "</Group>\n";
    const XMLNodePtr root = lesen(xml);
    EXPECT_FALSE(root->protectedValue);
    ASSERT_EQ(root->children.size(), 3u);
    EXPECT_EQ(root->childText("Name"), "Bank");
    const XMLNodePtr feld = root->child("String");
    EXPECT_FALSE(feld->protectedValue);
    EXPECT_EQ(feld->childText("Key"), "Password");
    ASSERT_TRUE(feld->child("Value")->protectedValue);
    EXPECT_EQ(feld->child("Value")->protectedValue->string(), "pw");
    EXPECT_EQ(root->child("Times")->childText("Expires"), "False");
    EXPECT_EQ(*root->attribute("Protected"), "True");
    EXPECT_EQ(*root->child("Times")->attribute("Protected"), "true");

    // Written back as it came, and the read-back check sees every child.
    EXPECT_EQ(schreiben(*root), xml);
    EXPECT_TRUE(root->matchesWritten(*lesen(schreiben(*root))));

    // A protected value that was given children is written without them:
    // the check must fail instead of passing the loss.
    const XMLNodePtr wert = XMLNode::make("Value");
    wert->protectedValue.emplace(std::string_view("x"));
    wert->children.push_back(XMLNode::make("Kind", {}, "weg"));
    EXPECT_FALSE(wert->matchesWritten(*lesen(schreiben(*wert))));
    const XMLNodePtr kopie = root->deepCopy();
    kopie->child("String")->child("Value")->children.push_back(XMLNode::make("Kind"));
    EXPECT_FALSE(kopie->matchesWritten(*lesen(schreiben(*kopie))));
}

// The save's check compares the written document with the model while it
// parses: it must decide as reading the tree and matchesWritten would.
TEST(XMLNode, PruefungOhneZweitenBaumEntscheidetWieDerBaum) {
    // The first protected value of a document, as the writer seals it.
    const auto schreibenGeschuetzt = [](std::string_view t) {
        Bytes b(t.begin(), t.end());
        ChaCha20::kdbxInnerStream(innerKey).applyInPlace(b);
        return base64Von(b);
    };
    const XMLNodePtr root = lesen(kopf + "<Group Protected=\"True\"><Name>Bank</Name><String><Key>Password</Key>"
                                         "<Value Protected=\"True\">" + schreibenGeschuetzt("pw") + "</Value></String>"
                                         "<Times Protected=\"true\"><Expires>False</Expires></Times></Group>");
    const std::string gut = schreiben(*root);
    // Changes the first match in the good document. A search text that is not found fails the
    // test, since the case would otherwise silently check the unchanged document.
    const auto ersetzt = [&](std::string_view alt, std::string_view neu) {
        std::string t = gut;
        const std::size_t at = t.find(alt);
        EXPECT_NE(at, std::string::npos) << alt;
        return at == std::string::npos ? t : t.replace(at, alt.size(), neu);
    };
    const XMLNodePtr mitKind = root->deepCopy();
    mitKind->child("String")->child("Value")->children.push_back(XMLNode::make("Kind"));
    // Contains characters that the writer drops or escapes, and attributes out of name order, so
    // the written form is not the model letter for letter.
    const XMLNodePtr sonderzeichen = XMLNode::make("n", {{"b", "2"}, {"a", "x\x01<y\n"}}, "a<b&c\r\xEF\xBF\xBEd");
    struct Fall {
        const char* name;
        const XMLNode& modell;
        std::string dokument;
    };
    // In the unprotected case the search text begins with the blank before Protected, which leaves
    // a plain Value element with the readable text pw. The value pX is sealed to the same length
    // as pw, so those two documents differ in content alone.
    const Fall faelle[] = {
        {"wie geschrieben", *root, gut},
        {"anderer Text", *root, ersetzt("Bank", "Bunk")},
        {"Kind fehlt", *root, ersetzt("<Name>Bank</Name>", "")},
        {"Kind zu viel", *root, ersetzt("<Name>Bank</Name>", "<Name>Bank</Name><Name>Bank</Name>")},
        {"anderer Name", *root, ersetzt("<Expires>False</Expires>", "<Expired>False</Expired>")},
        {"Text neben Kindern", *root, ersetzt("<Name>", "x<Name>")},
        {"Attribut fehlt", *root, ersetzt("<Times Protected=\"true\">", "<Times>")},
        {"Wert ungeschützt", *root, ersetzt(" Protected=\"True\">" + schreibenGeschuetzt("pw"), ">pw")},
        {"anderer geschützter Wert", *root, ersetzt(schreibenGeschuetzt("pw"), schreibenGeschuetzt("pX"))},
        {"geschützter Wert mit Kindern", *mitKind, schreiben(*mitKind)},
        {"Sonderzeichen", *sonderzeichen, schreiben(*sonderzeichen)},
    };
    for (const Fall& f : faelle) {
        Bytes dokument(f.dokument.begin(), f.dokument.end());
        // The tree decides what is expected. The two fixed expectations after the loop make sure
        // that it can answer both yes and no.
        const bool erwartet = f.modell.matchesWritten(*lesen(f.dokument));
        EXPECT_EQ(XMLTreeReader::matchesWritten(f.modell, dokument, innerKey), erwartet) << f.name;
        // Wiping must not depend on the outcome: the buffer is zero after a mismatch as well as
        // after a match.
        EXPECT_TRUE(std::all_of(dokument.begin(), dokument.end(), [](std::uint8_t b) { return b == 0; })) << f.name;
        // The same in pieces as they come from unpacking, split anywhere.
        Bytes stuecke(f.dokument.begin(), f.dokument.end());
        XMLTreeReader::WrittenCheck pruefung(f.modell, innerKey);
        // Steps of five bytes cut through tags and base64 groups; the last piece is whatever
        // remains.
        for (std::size_t at = 0; at < stuecke.size(); at += 5)
            pruefung.add(std::span(stuecke).subspan(at, std::min<std::size_t>(5, stuecke.size() - at)));
        EXPECT_EQ(pruefung.finish(), erwartet) << f.name;
        EXPECT_TRUE(std::all_of(stuecke.begin(), stuecke.end(), [](std::uint8_t b) { return b == 0; })) << f.name;
    }
    EXPECT_TRUE(root->matchesWritten(*lesen(gut)));
    EXPECT_FALSE(mitKind->matchesWritten(*lesen(schreiben(*mitKind))));

    // Without its last three bytes the document breaks off inside the end tag of the root. That is
    // an error and not a mismatch, so it throws instead of returning false.
    Bytes kaputt(gut.begin(), gut.end() - 3);
    EXPECT_THROW(XMLTreeReader::matchesWritten(*root, kaputt, innerKey), VaultError);
    Bytes kaputt2(gut.begin(), gut.end() - 3);
    XMLTreeReader::WrittenCheck abgebrochen(*root, innerKey);
    abgebrochen.add(kaputt2);
    EXPECT_THROW(abgebrochen.finish(), VaultError);
}

// Written in pieces, the document is the one written whole: the inner stream
// runs over the protected values in the same order across the pieces.
TEST(XMLNode, InStueckenGeschriebenWieAmStueck) {
    const XMLNodePtr wurzel = XMLNode::make("KeePassFile");
    for (int i = 0; i < 10000; ++i) {
        const XMLNodePtr e = XMLNode::make("Entry");
        e->children.push_back(XMLNode::make("Title", {}, "Eintrag " + std::to_string(i) + " <&>"));
        const XMLNodePtr wert = XMLNode::make("Value");
        wert->protectedValue = ProtectedValue("Geheim-" + std::to_string(i));
        e->children.push_back(wert);
        wurzel->children.push_back(e);
    }
    const Bytes ganz = wurzel->xmlData(innerKey);
    // Together with the limit on a single piece below, this size guarantees that at least two
    // pieces are needed.
    ASSERT_GT(ganz.size(), 2 * XMLNode::pieceSize);
    Bytes zusammen;
    std::size_t stuecke = 0;
    wurzel->writeXML(innerKey, [&](ByteView stueck) {
        EXPECT_LE(stueck.size(), 2 * XMLNode::pieceSize);
        zusammen.insert(zusammen.end(), stueck.begin(), stueck.end());
        ++stuecke;
    });
    EXPECT_EQ(zusammen, ganz);
    EXPECT_GT(stuecke, 1u);
}

// A document read for a vault is wiped piece by piece as the tree grows; on
// an error the rest is wiped too.
TEST(XMLNode, DokumentWirdBeimLesenGeloescht) {
    std::string xml = "<r>";
    for (int i = 0; i < 200'000; ++i) xml += "<e>Wert " + std::to_string(i) + "</e>";
    xml += "</r>";
    Bytes puffer(xml.begin(), xml.end());
    const XMLNodePtr baum = XMLTreeReader::parseConsuming(puffer, innerKey);
    EXPECT_TRUE(baum->matches(*lesen(xml)));
    // The document has no zero bytes of its own, so the count equals the size only if the whole
    // buffer was wiped.
    EXPECT_EQ(std::count(puffer.begin(), puffer.end(), 0), static_cast<std::ptrdiff_t>(puffer.size()));

    // Ends in the middle of the last end tag, so the error comes late, with a large part already
    // parsed.
    Bytes kaputt(xml.begin(), xml.end() - 2);
    EXPECT_EQ(testhilfe::vaultFehler([&] { XMLTreeReader::parseConsuming(kaputt, innerKey); }).fall(),
              VaultErrorCase::badXML);
    EXPECT_EQ(std::count(kaputt.begin(), kaputt.end(), 0), static_cast<std::ptrdiff_t>(kaputt.size()));
}

TEST(XMLNode, Lesefehler) {
    struct Fall {
        const char* xml;
        VaultErrorCase fall;
        const char* detail;
    };
    // Line breaks are accepted around the base64 of a protected value but not within it. YWJ lacks
    // the fourth character of its group, and the star is not in the alphabet.
    const Fall faelle[] = {
        {"<V Protected=\"True\">YW\nJj</V>", VaultErrorCase::badXML, "geschützter Wert"},
        {"<V Protected=\"True\">YWJ</V>", VaultErrorCase::badXML, "geschützter Wert"},
        {"<V Protected=\"True\">Y*Jj</V>", VaultErrorCase::badXML, "geschützter Wert"},
        {"", VaultErrorCase::badXML, nullptr},
        {"<a><b></a>", VaultErrorCase::badXML, nullptr},
        {"<a>\xff</a>", VaultErrorCase::badXML, nullptr},
        {"<a>&unbekannt;</a>", VaultErrorCase::badXML, nullptr},
    };
    for (const Fall& f : faelle) {
        const VaultError e = fehlerBeimLesen(f.xml);
        EXPECT_EQ(e.fall(), f.fall) << f.xml;
        if (f.detail) {
            EXPECT_EQ(e.text(), f.detail) << f.xml;
        }
        EXPECT_FALSE(e.text().empty());
        EXPECT_EQ(std::string(e.what()).rfind("Inhalt unlesbar: ", 0), 0u);
    }
}

TEST(XMLNode, EntitaetenUndTiefeBegrenzt) {
    // An external entity is never loaded: its reference stays empty.
    const XMLNodePtr extern_ = lesen(
        "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>x&e;y</a>");
    // Declaring an external entity is no error here, whereas the import of foreign XML refuses
    // such a document.
    EXPECT_EQ(extern_->text, "xy");
    // Internal entities still expand within bounds.
    EXPECT_EQ(lesen("<!DOCTYPE a [<!ENTITY e \"zwei\">]><a>&e;</a>")->text, "zwei");

    // e0 has 100 characters and eight levels multiply by ten, so e8 would expand to 100 × 10^8 =
    // 10^10 characters.
    std::string bombe = "<!DOCTYPE a [<!ENTITY e0 \"" + std::string(100, 'x') + "\">";
    for (int i = 1; i <= 8; ++i) {
        bombe += "<!ENTITY e" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) bombe += "&e" + std::to_string(i - 1) + ";";
        bombe += "\">";
    }
    bombe += "]><a>&e8;</a>";
    EXPECT_EQ(fehlerBeimLesen(bombe), VaultError::damaged());

    std::string tief;
    for (std::size_t i = 0; i < XMLTreeReader::maxDepth + 1; ++i) tief += "<a>";
    for (std::size_t i = 0; i < XMLTreeReader::maxDepth + 1; ++i) tief += "</a>";
    EXPECT_EQ(fehlerBeimLesen(tief), VaultError::damaged());
    std::string genug;
    for (std::size_t i = 0; i < XMLTreeReader::maxDepth; ++i) genug += "<a>";
    for (std::size_t i = 0; i < XMLTreeReader::maxDepth; ++i) genug += "</a>";
    EXPECT_EQ(lesen(genug)->name, "a");

    // Elements are counted as well: a flood of tiny ones costs far more
    // memory than bytes.
    const std::string flut = "<a><b/><b/><b/></a>";
    // One a and three b make four elements: a limit of 4 is met exactly and passes, a limit of 3
    // is exceeded and gives tooLarge.
    EXPECT_EQ(XMLTreeReader::parse(ByteTools::view(flut), innerKey, 4)->children.size(), 3u);
    try {
        XMLTreeReader::parse(ByteTools::view(flut), innerKey, 3);
        ADD_FAILURE() << "kein Fehler";
    } catch (const VaultError& e) {
        EXPECT_EQ(e.fall(), VaultError::Fall::tooLarge);
    }
}

TEST(XMLNode, TexteAttributeUndLeerraum) {
    // Blanks between child elements are layout and dropped, while those inside a leaf are content
    // and kept. Attributes are held in name order. CDATA merges with the text next to it and is
    // written back escaped.
    const XMLNodePtr root = lesen("<r B=\"2\" A=\"1\">\n  <leaf>  x  </leaf>\n  <leer/>\n<c><![CDATA[<roh>&]]>!</c></r>");
    EXPECT_EQ(root->text, "");
    ASSERT_EQ(root->attributes.size(), 2u);
    EXPECT_EQ(root->attributes[0].first, "A");
    EXPECT_EQ(root->children[0]->text, "  x  ");
    EXPECT_EQ(root->children[2]->text, "<roh>&!");
    EXPECT_EQ(schreiben(*root), kopf +
                                    "<r A=\"1\" B=\"2\">\n"
                                    "\t<leaf>  x  </leaf>\n"
                                    "\t<leer />\n"
                                    "\t<c>&lt;roh&gt;&amp;!</c>\n"
                                    "</r>\n");
}

TEST(XMLNode, Maskierung) {
    struct Fall {
        std::string roh;
        std::string text;
        std::string attribut;
    };
    // The attribute column escapes more, because a parser turns a raw tab or line feed in an
    // attribute into a blank. A raw carriage return would become a line feed in text as well, so
    // it is escaped in both. The literals are split after the hex escapes because the following b
    // and c would count as further hex digits.
    const Fall faelle[] = {
        {"a<b&c>d", "a&lt;b&amp;c&gt;d", "a&lt;b&amp;c&gt;d"},
        {"\"zitat\"", "\"zitat\"", "&quot;zitat&quot;"},
        {"zeile\nneu", "zeile\nneu", "zeile&#10;neu"},
        {"wagen\rrück", "wagen&#13;rück", "wagen&#13;rück"},
        {"tab\there", "tab\there", "tab&#9;here"},
        {std::string("a\x01""b\x1f""c"), "abc", "abc"},
        {"x\xEF\xBF\xBEy\xEF\xBF\xBFz\xEF\xBF\xBD", "xyz\xEF\xBF\xBD", "xyz\xEF\xBF\xBD"},
        {"kaputt\xC3", "kaputt\xEF\xBF\xBD", "kaputt\xEF\xBF\xBD"},
        {"Grüße 🔑", "Grüße 🔑", "Grüße 🔑"},
    };
    for (const Fall& f : faelle) {
        std::string t, a;
        XMLNode::escape(f.roh, false, t);
        XMLNode::escape(f.roh, true, a);
        EXPECT_EQ(t, f.text) << f.roh;
        EXPECT_EQ(a, f.attribut) << f.roh;
        // What is written reads back as the text less what XML cannot hold.
        const auto n = XMLNode::make("n", {{"a", f.roh}}, f.roh);
        const XMLNodePtr zurueck = lesen(schreiben(*n));
        // matchesWritten has to allow for the dropped and replaced characters, so a model with
        // U+0001 still matches its written form.
        EXPECT_TRUE(n->matchesWritten(*zurueck)) << f.roh;
    }
}

TEST(XMLNode, SitzungsschluesselErneuert) {
    const ProtectedValue a("eins");
    const ProtectedValue b("zwei");
    EXPECT_FALSE(a.sameBytes(b));
    EXPECT_TRUE(a.sameBytes(ProtectedValue("eins")));
    // Sealing the same text twice gives different boxes, so equality must be decided on the opened
    // bytes.
    EXPECT_NE(a.box, ProtectedValue("eins").box);
    const auto node = XMLNode::make("V");
    node->protectedValue = a;

    // From here on, values sealed under the old key cannot be opened. string() and bytes() then
    // answer with nothing instead of throwing.
    ProtectedValue::SessionKey::renew();
    EXPECT_EQ(a.string(), "");
    EXPECT_TRUE(a.bytes().empty());
    // The values eins and zwei now compare as equal, since both open to nothing: the result means
    // something only while the session key still fits.
    EXPECT_TRUE(a.sameBytes(b));
    EXPECT_EQ(ProtectedValue("neu").string(), "neu");
    try {
        // Writing must throw here; an empty string in place of the secret would otherwise end up
        // in the document.
        node->xmlData(innerKey);
        ADD_FAILURE();
    } catch (const VaultError& e) {
        EXPECT_EQ(e, VaultError::locked());
    }
    try {
        a.requireBytes();
        ADD_FAILURE();
    } catch (const VaultError& e) {
        EXPECT_EQ(e, VaultError::locked());
    }
    // Invalid UTF-8 in a value reads with replacement characters.
    EXPECT_EQ(ProtectedValue(Bytes{'a', 0xFF, 'b'}).string(), "a\xEF\xBF\xBD" "b");
}

TEST(XMLNode, KopieUndVergleich) {
    const XMLNodePtr root = lesen("<r><a x=\"1\">t</a><b><c/></b></r>");
    root->children[1]->protectedValue = ProtectedValue("geheim");
    const XMLNodePtr kopie = root->deepCopy();
    EXPECT_TRUE(root->matches(*kopie));
    kopie->children[0]->text = "anders";
    EXPECT_EQ(root->children[0]->text, "t");
    EXPECT_FALSE(root->matches(*kopie));

    // Applies one change to a fresh copy and tells whether matches() notices it, so the changes do
    // not add up.
    auto geaendert = [&](auto aendern) {
        const XMLNodePtr k = root->deepCopy();
        aendern(*k);
        return !root->matches(*k);
    };
    EXPECT_TRUE(geaendert([](XMLNode& k) { k.children[0]->setAttribute("x", "2"); }));
    EXPECT_TRUE(geaendert([](XMLNode& k) { std::swap(k.children[0], k.children[1]); }));
    EXPECT_TRUE(geaendert([](XMLNode& k) { k.children[1]->protectedValue = ProtectedValue("anders"); }));
    EXPECT_TRUE(geaendert([](XMLNode& k) { k.children[1]->protectedValue.reset(); }));
    // Sealing the same text anew gives another box but no difference, because plaintext is
    // compared.
    EXPECT_FALSE(geaendert([](XMLNode& k) { k.children[1]->protectedValue = ProtectedValue("geheim"); }));
}

TEST(XMLNode, KinderUndAttribute) {
    const auto n = XMLNode::make("n");
    const XMLNodePtr a = n->ensureChild("a");
    EXPECT_EQ(n->ensureChild("a"), a);
    n->children.push_back(XMLNode::make("b"));
    n->children.push_back(XMLNode::make("a", {}, "zwei"));
    EXPECT_EQ(n->child("a"), a);
    EXPECT_EQ(n->child("fehlt"), nullptr);
    EXPECT_EQ(n->childrenNamed("a").size(), 2u);
    const XMLNodePtr c = n->ensureChild("c");
    EXPECT_EQ(c, n->children.back());

    n->setAttribute("y", "1");
    n->setAttribute("x", "2");
    n->setAttribute("y", "3");
    ASSERT_EQ(n->attributes.size(), 2u);
    // Setting y again replaces the value in place, so y stays before x; no sorting happens here.
    EXPECT_EQ(n->attributes[0], (XMLNode::Attribute{"y", "3"}));
    n->setAttribute("y", std::nullopt);
    n->setAttribute("fehlt", std::nullopt);
    EXPECT_EQ(n->attributes, (std::vector<XMLNode::Attribute>{{"x", "2"}}));
}

// A long protected value is written and compared a piece at a time: it
// decides as reading the tree would, whatever the length and the split.
TEST(XMLNode, LangerGeschuetzterWertImVergleich) {
    // Two nodes of the same length built with different last characters differ in that one byte,
    // so a check that skipped the tail would be caught. The pattern steps by 7 through the 26
    // letters: a, h, o, v, c and so on.
    const auto wert = [](std::size_t laenge, char letztes) {
        std::string t(laenge, 'q');
        for (std::size_t i = 0; i < laenge; ++i) t[i] = static_cast<char>('a' + i * 7 % 26);
        if (laenge) t.back() = letztes;
        const XMLNodePtr n = XMLNode::make("String");
        n->children.push_back(XMLNode::make("Value"));
        n->children.back()->protectedValue.emplace(std::string_view(t));
        // A second value after it: the inner stream must have run on exactly.
        n->children.push_back(XMLNode::make("Value"));
        n->children.back()->protectedValue.emplace(std::string_view("danach"));
        return n;
    };
    // The lengths vary the base64 padding: 49,152 bytes make exactly 65,536 characters, 49,151
    // make as many with one padding sign, 200,000 end with one and 200,002 with two.
    for (const std::size_t laenge : {std::size_t{0}, std::size_t{1}, std::size_t{49'151}, std::size_t{49'152},
                                     std::size_t{200'000}, std::size_t{200'002}}) {
        const XMLNodePtr modell = wert(laenge, 'x');
        const std::string geschrieben = schreiben(*modell);
        EXPECT_TRUE(modell->matchesWritten(*lesen(geschrieben))) << laenge;
        // An empty value has no last character to change, so a one-character value takes its place
        // as the mismatch.
        const std::string anders = laenge ? schreiben(*wert(laenge, 'y')) : schreiben(*wert(1, 'x'));
        for (const std::size_t stueck : {std::size_t{1'000}, std::size_t{65'537}}) {
            for (const auto& [dokument, erwartet] :
                 {std::pair{geschrieben, true}, std::pair{anders, false}}) {
                // Copied for each run, because the check wipes what it is given.
                Bytes b(dokument.begin(), dokument.end());
                XMLTreeReader::WrittenCheck pruefung(*modell, innerKey);
                for (std::size_t at = 0; at < b.size(); at += stueck)
                    pruefung.add(std::span(b).subspan(at, std::min(stueck, b.size() - at)));
                EXPECT_EQ(pruefung.finish(), erwartet) << laenge << " " << stueck;
            }
        }
    }
}
