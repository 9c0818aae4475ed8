/*
 * Checks how the files of a folder become list names: which endings count, how the names are
 * sorted, and that only files directly in the folder are taken.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/ordner/ListenDateien.h"
#include "tests/hilfe/TestHilfe.h"

using Namen = std::vector<std::string>;

TEST(ListenDateien, NamenUndReihenfolge) {
    // Numbers sort by value, 2 before 10, and a name that is not valid UTF-8 is dropped.
    EXPECT_EQ(ListenDateien::ausDateinamen({"Liste 10.md", "liste 2.md", "Äpfel.md", "Birnen.md", "apfel.md",
                                            "Notiz.MD", "Text.txt", "Lang.markdown", ".md", ".versteckt.md", "a.b.md",
                                            "ohne", "kaputt\xFF.md"}),
              (Namen{".versteckt", "a.b", "apfel", "Äpfel", "Birnen", "liste 2", "Liste 10"}));

    testhilfe::TempOrdner ordner;
    EXPECT_TRUE(ListenDateien::namen(ordner / "fehlt").empty());
    testhilfe::dateiSchreiben(ordner / "Einkauf.md", "- Milch\n");
    testhilfe::dateiSchreiben(ordner / "Ideen.txt", "x");
    // A folder is no list, even with the right ending.
    std::filesystem::create_directory(ordner / "Ordner.md");
    std::filesystem::create_directory(ordner / "Unter");
    testhilfe::dateiSchreiben(ordner / "Unter" / "Tief.md", "x");
    EXPECT_EQ(ListenDateien::namen(ordner.pfad()), Namen{"Einkauf"});
}
