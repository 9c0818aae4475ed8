// Inline markup of notes: styled runs, and everything the reader must not
// turn into markup (HTML, images, links to files or scripts) kept as text.
#include <gtest/gtest.h>

#include "VaultCore/MarkdownInline.h"

namespace {

// The helpers fill InlineSpan by position: text, bold, italic, struck through, code, link target.
// Swapping two of its flags would still compile, since they are plain bools, and would change what
// these expectations mean.
InlineSpan t(std::string s) { return InlineSpan{std::move(s)}; }
InlineSpan fett(std::string s) { return InlineSpan{std::move(s), true}; }
InlineSpan kursiv(std::string s) { return InlineSpan{std::move(s), false, true}; }
InlineSpan code(std::string s) { return InlineSpan{std::move(s), false, false, false, true}; }
InlineSpan link(std::string s, std::string url) { return InlineSpan{std::move(s), false, false, false, false, std::move(url)}; }

TEST(MarkdownInline, StylesAndLiterals) {
    struct Fall {
        std::string text;
        std::vector<InlineSpan> erwartet;
    };
    // The expected lists hold spans with nesting flattened: "**a *b* c**" gives three spans in a
    // row, the middle one both bold and italic. Markup that is left open, such as "**offen", comes
    // back with its asterisks.
    const std::vector<Fall> faelle{
        {"", {}},
        {"ganz normal", {t("ganz normal")}},
        {"a **fett** b", {t("a "), fett("fett"), t(" b")}},
        {"__fett__ und *kursiv* und _auch_", {fett("fett"), t(" und "), kursiv("kursiv"), t(" und "), kursiv("auch")}},
        {"~~weg~~", {InlineSpan{"weg", false, false, true}}},
        {"**a *b* c**", {fett("a "), InlineSpan{"b", true, true}, fett(" c")}},
        {"`*nicht* kursiv`", {code("*nicht* kursiv")}},
        {"snake_case_name", {t("snake_case_name")}},
        {"2 * 3 * 4", {t("2 * 3 * 4")}},
        {"**offen", {t("**offen")}},
        {"\\*kein\\*", {t("*kein*")}},
        {"[Bank](https://bank.example) da", {link("Bank", "https://bank.example"), t(" da")}},
        {"[**B**](mailto:a@b.example)", {InlineSpan{"B", true, false, false, false, "mailto:a@b.example"}}},
        // Never markup: HTML, files, scripts, images.
        {"<b>x</b>", {t("<b>x</b>")}},
        {"[x](file:///etc/passwd)", {t("[x](file:///etc/passwd)")}},
        {"[x](javascript:alert(1))", {t("[x](javascript:alert(1))")}},
        {"![i](/etc/hosts)", {t("![i](/etc/hosts)")}},
        {"![i](https://tracker.example/p.png)", {t("![i](https://tracker.example/p.png)")}},
        {"[leer](https://)", {t("[leer](https://)")}},
    };
    // Whole lists are compared, so literal text must also come back as one span: "2 * 3 * 4" split
    // at its asterisks would fail although the characters agree. The input is printed because all
    // cases share this line.
    for (const Fall& f : faelle) EXPECT_EQ(MarkdownInline::parse(f.text), f.erwartet) << f.text;

    EXPECT_TRUE(MarkdownInline::isOpenableLink("HTTPS://a.example"));
    EXPECT_TRUE(MarkdownInline::isOpenableLink("mailto:anna@example.org"));
    // Another scheme is refused even when the address is well formed, and a blank inside the
    // address refuses an https link too.
    EXPECT_FALSE(MarkdownInline::isOpenableLink("ftp://a.example"));
    EXPECT_FALSE(MarkdownInline::isOpenableLink("https://a.example/ x"));
}

}  // namespace
