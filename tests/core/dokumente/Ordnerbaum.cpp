/*
 * Checks how a file's kind follows from its ending and how a folder is listed for the document
 * tree. The listing puts folders first, sorts names the way a person would, and turns download
 * placeholders into entries under their real names. The tests build real folders in a temporary
 * directory and compare the result through a compact text form of the entries.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/dokumente/Dateiart.h"
#include "core/dokumente/Ordnerbaum.h"
#include "tests/hilfe/TestHilfe.h"

namespace fs = std::filesystem;

namespace {

// Marks a folder with "/" and an entry that is only in iCloud with "*", so one list of strings
// checks order, kind and download state together.
std::vector<std::string> namen(const std::vector<Dokumenteintrag>& e) {
    std::vector<std::string> r;
    for (const auto& x : e) r.push_back(x.name() + (x.istOrdner ? "/" : "") + (x.nurInICloud ? "*" : ""));
    return r;
}

}  // namespace

TEST(Dateiart, AusEndung) {
    struct Fall {
        const char* endung;
        Dateiart art;
    };
    // Upper and lower case make no difference. An unknown ending and an empty one both fall back
    // to andere.
    for (const auto& f : std::vector<Fall>{{"MD", Dateiart::markdown},   {"mdown", Dateiart::markdown},
                                           {"Tsv", Dateiart::csv},       {"JPEG", Dateiart::bild},
                                           {"tif", Dateiart::bild},      {"jxl", Dateiart::bild},
                                           {"pdf", Dateiart::pdf},       {"EPUB", Dateiart::epub},
                                           {"json", Dateiart::text},     {"RTF", Dateiart::text},
                                           {"docx", Dateiart::andere},   {"", Dateiart::andere}})
        EXPECT_EQ(Dateiart::ausEndung(f.endung), f.art) << f.endung;
    // Only the last path component counts, so the dot in the folder "b.c" has no effect.
    EXPECT_EQ(Dateiart::ausURL("/a/b.c/Plan.Md"), Dateiart::markdown);
    // A leading dot starts a hidden name and not an ending.
    EXPECT_EQ(Dateiart::ausURL("/a/.bashrc"), Dateiart::andere);
    EXPECT_TRUE(Dateiart(Dateiart::text).istText());
    EXPECT_FALSE(Dateiart(Dateiart::csv).istText());
}

TEST(Ordnerbaum, Eintraege) {
    testhilfe::TempOrdner t;
    // A folder that does not exist gives an empty list and no exception.
    EXPECT_TRUE(Ordnerbaum::eintraege(t / "fehlt", {}).empty());
    const fs::path o = t / "o";
    // Names with a leading dot stay out of the list, except the form ".Name.icloud", which stands
    // for "Name". So ".Neu.txt.icloud" is listed as "Neu.txt".
    for (const char* n : {"Akten.md", "Datei 10.md", "Datei 2.md", "B.md", "a.md", ".DS_Store", ".notiz.md",
                          ".Plan.md.icloud", ".Neu.txt.icloud", "Plan.md"})
        testhilfe::dateiSchreiben(o / n, "x");
    fs::create_directories(o / "Zeug");
    // A folder with a file's ending, to show that it still sorts among the folders and has no
    // document kind.
    fs::create_directories(o / "Notizen.md");
    fs::create_directories(o / ".git");
    const auto e = Ordnerbaum::eintraege(o, {});
    auto n = namen(e);
    // The placeholder and the file being downloaded share their name; their order is the listing's.
    ASSERT_EQ(n.size(), 10u);
    // Only the last two entries are sorted here; the eight before them must already come in the
    // right order, with "Datei 2" ahead of "Datei 10".
    std::sort(n.begin() + 8, n.end());
    EXPECT_EQ(n, (std::vector<std::string>{"Notizen.md/", "Zeug/", "a.md", "Akten.md", "B.md", "Datei 2.md",
                                           "Datei 10.md", "Neu.txt*", "Plan.md", "Plan.md*"}));
    const auto platzhalter = std::find_if(e.begin(), e.end(), [](const auto& x) { return x.nurInICloud && x.name() == "Plan.md"; });
    ASSERT_NE(platzhalter, e.end());
    // The entry's path is that of the real file, without the leading dot and ".icloud", so its
    // kind follows from ".md".
    EXPECT_EQ(platzhalter->url, o / "Plan.md");
    EXPECT_EQ(platzhalter->art(), Dateiart::markdown);
    EXPECT_EQ(e[0].art(), Dateiart::andere);
    // Path and folder flag agree, so the two differ by the iCloud flag alone, and comparison has
    // to include it.
    EXPECT_NE(*platzhalter, (Dokumenteintrag{o / "Plan.md", false, false}));
}

TEST(Ordnerbaum, AusgeblendetUndVerknuepfungen) {
    testhilfe::TempOrdner t;
    const fs::path o = t / "o";
    // The target lies outside the listed folder, so it can appear in the list only through a link.
    testhilfe::dateiSchreiben(t / "aussen" / "Geheim.md", "x");
    testhilfe::dateiSchreiben(o / "Sichtbar.md", "x");
    testhilfe::dateiSchreiben(o / "Weg.md", "x");
    fs::create_directory_symlink(t / "aussen", o / "Link");
    fs::create_symlink(t / "aussen" / "Geheim.md", o / "Verweis.md");
    // The link to a folder is not followed: it lists as a file.
    EXPECT_EQ(namen(Ordnerbaum::eintraege(o, {})),
              (std::vector<std::string>{"Link", "Sichtbar.md", "Verweis.md", "Weg.md"}));
    // A link whose resolved path is hidden is left out, although its own path is not.
    const Ordnerbaum::Ausgeblendet versteckt{Ordnerbaum::schluessel(t / "aussen" / "Geheim.md"),
                                             Ordnerbaum::schluessel(o / "Weg.md")};
    EXPECT_EQ(namen(Ordnerbaum::eintraege(o, versteckt)), (std::vector<std::string>{"Link", "Sichtbar.md"}));
}
