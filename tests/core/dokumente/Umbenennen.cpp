/*
 * Exercises renaming on real files: finding a free name, cleaning up what was typed, and the
 * rename itself. A rename yields either the new path or an error with a German message. The
 * central rule is that nothing existing is overwritten, and the tests read contents back to prove
 * it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <variant>

#include "core/dokumente/Umbenennen.h"
#include "tests/hilfe/TestHilfe.h"

namespace fs = std::filesystem;
using Umbenennen::Fehler;

namespace {

// Reports the error's own message when a rename fails unexpectedly. The empty path it then returns
// makes the caller's comparison fail too, without std::get throwing.
fs::path neueUrl(const Umbenennen::Ergebnis& e) {
    if (const auto* f = std::get_if<Fehler>(&e)) ADD_FAILURE() << f->meldung();
    return std::holds_alternative<fs::path>(e) ? std::get<fs::path>(e) : fs::path();
}

// The counterpart for expected errors. After an unexpected success it returns a default error, so
// the test runs on.
Fehler fehler(const Umbenennen::Ergebnis& e) {
    EXPECT_TRUE(std::holds_alternative<Fehler>(e));
    return std::holds_alternative<Fehler>(e) ? std::get<Fehler>(e) : Fehler{};
}

}  // namespace

TEST(Umbenennen, FreierName) {
    testhilfe::TempOrdner t;
    // A folder that does not exist holds no names, so the wish is free as it stands.
    EXPECT_EQ(Umbenennen::freierName("Neu", "md", t / "fehlt"), "Neu.md");
    EXPECT_EQ(Umbenennen::freierName("Neu", "md", t.pfad()), "Neu.md");
    testhilfe::dateiSchreiben(t / "NEU.md", "");
    testhilfe::dateiSchreiben(t / "notiz.md", "");
    testhilfe::dateiSchreiben(t / "Notiz 2.md", "");
    fs::create_directory(t / "Neu");
    // "NEU.md" takes the name too, because case is ignored. Counting starts at 2, and for "Notiz"
    // that number is also gone, which leads to 3.
    EXPECT_EQ(Umbenennen::freierName("Neu", "md", t.pfad()), "Neu 2.md");
    EXPECT_EQ(Umbenennen::freierName("Notiz", "md", t.pfad()), "Notiz 3.md");
    // Without an ending the folder "Neu" is the obstacle: files and folders share one set of
    // names.
    EXPECT_EQ(Umbenennen::freierName("Neu", "", t.pfad()), "Neu 2");
}

TEST(Umbenennen, BereinigterName) {
    // Spaces at the ends go, the colon becomes a hyphen, and the old ending is added because none
    // was typed.
    EXPECT_EQ(Umbenennen::bereinigterName("  Plan: neu  ", "/x/Plan.md", false), "Plan- neu.md");
    // The ".2" already counts as an ending, so ".md" is not added.
    EXPECT_EQ(Umbenennen::bereinigterName("Plan 1.2", "/x/Plan.md", false), "Plan 1.2");
    EXPECT_EQ(Umbenennen::bereinigterName("Archiv", "/x/Akten", true), "Archiv");
    EXPECT_EQ(Umbenennen::bereinigterName("Archiv.v2", "/x/Akten", true), "Archiv.v2");
    EXPECT_EQ(Umbenennen::bereinigterName("Neu", "/x/ohne", false), "Neu");
    EXPECT_FALSE(Umbenennen::bereinigterName(".versteckt", "/x/a.md", false));
}

TEST(Umbenennen, Umbenennen) {
    testhilfe::TempOrdner t;
    testhilfe::dateiSchreiben(t / "Plan.md", "eins");
    // Differs from the file above only in case, so the test needs a file system that keeps the two
    // apart. Elsewhere this write would replace "eins".
    testhilfe::dateiSchreiben(t / "plan.md", "zwei");
    testhilfe::dateiSchreiben(t / "Einkauf.md", "drei");
    fs::create_directory(t / "Akten");

    EXPECT_EQ(neueUrl(Umbenennen::umbenennen(t / "Einkauf.md", "  Einkauf: neu ")), t / "Einkauf- neu.md");
    EXPECT_EQ(testhilfe::dateiLesen(t / "Einkauf- neu.md"), "drei");
    EXPECT_EQ(neueUrl(Umbenennen::umbenennen(t / "Akten", "Archiv")), t / "Archiv");
    EXPECT_TRUE(fs::is_directory(t / "Archiv"));
    // Renaming a file to the name it already has succeeds and is not reported as a clash with
    // itself.
    EXPECT_EQ(neueUrl(Umbenennen::umbenennen(t / "Plan.md", "Plan")), t / "Plan.md");

    // A change of case beside another file of that name replaces nothing.
    const auto f = fehler(Umbenennen::umbenennen(t / "plan.md", "Plan"));
    EXPECT_EQ(f, Fehler::vorhanden("Plan.md"));
    EXPECT_EQ(f.meldung(), "\u201EPlan.md\u201C gibt es in diesem Ordner schon. Es wird nichts \u00fcberschrieben.");
    EXPECT_EQ(testhilfe::dateiLesen(t / "plan.md"), "zwei");
    EXPECT_EQ(testhilfe::dateiLesen(t / "Plan.md"), "eins");
    // A dangling link at the target counts as taken too.
    fs::create_symlink(t / "nirgends", t / "Ziel.md");
    EXPECT_EQ(fehler(Umbenennen::umbenennen(t / "Plan.md", "Ziel")), Fehler::vorhanden("Ziel.md"));

    // Input with nothing usable, a leading dot or a line break gets the same request for a name.
    for (const char* leer : {"", "   ", ".versteckt", "a\nb"}) {
        const auto l = fehler(Umbenennen::umbenennen(t / "Plan.md", leer));
        EXPECT_EQ(l.meldung(), "Bitte einen Namen eingeben.") << leer;
    }
    // A missing source has its own message, although the new name is fine.
    EXPECT_EQ(fehler(Umbenennen::umbenennen(t / "weg.md", "x")).meldung(), "Die Datei gibt es nicht mehr.");
    // The file system's refusal comes back with its reason in German.
    const auto sys = fehler(Umbenennen::umbenennen(t / "Plan.md", std::string(300, 'x')));
    EXPECT_EQ(sys.fall, Fehler::Fall::system);
    EXPECT_TRUE(sys.meldung().starts_with("Umbenennen nicht m\u00f6glich: ")) << sys.meldung();
    EXPECT_TRUE(fs::exists(t / "Plan.md"));
}
