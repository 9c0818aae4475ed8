/*
 * Tests the model of linked folders against real files and an INI settings store, both inside a
 * temporary folder. Modellumgebung owns that folder and the settings and builds models on them, so
 * a test can drop one model and start another to see what was kept. Results are checked in the
 * lists the model returns, in the JSON under its settings keys and in the files on disk. The
 * counter stand() is compared before and after calls to see which of them count as a change. The
 * last test needs no model and calls the static write functions directly.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brovane/dokumente/DokumenteModell.h"
#include "core/ordner/TilomaOrdner.h"
#include "plattform/Dateikoordinator.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Members are destroyed in reverse order, so the settings go while the folder with their file
// still exists. A model gets only a plain pointer to the settings; a test must therefore declare
// the environment before its models.
struct Modellumgebung {
    testhilfe::TempOrdner ordner;
    std::unique_ptr<QSettings> einstellungen;

    Modellumgebung() {
        testhilfe::qtAnwendung();
        einstellungen = std::make_unique<QSettings>(QString::fromStdString((ordner / "einstellungen.ini").string()),
                                                    QSettings::IniFormat);
    }
    // Each call gives a fresh model on the same settings and app folder, like a restart of the
    // program: what a second model knows has to come from what the first one left there.
    std::unique_ptr<DokumenteModell> modell(std::chrono::milliseconds latenz = 200ms) {
        DokumenteModell::Umgebung u;
        u.einstellungen = einstellungen.get();
        u.appOrdner = ordner / "app";
        u.latenz = latenz;
        return std::make_unique<DokumenteModell>(u);
    }
    // Reads the settings directly instead of asking the model, so it shows what was really stored.
    // An absent key gives an empty text, which the parser rejects by throwing, and the test fails.
    nlohmann::json gespeichert(const char* schluessel) const {
        return nlohmann::json::parse(einstellungen->value(schluessel).toByteArray().toStdString());
    }
};

std::vector<std::string> ids(const std::vector<Verknuepfung>& v) {
    std::vector<std::string> r;
    for (const auto& x : v) r.push_back(x.id);
    return r;
}

std::vector<std::string> namen(const std::vector<Verknuepfung>& v) {
    std::vector<std::string> r;
    for (const auto& x : v) r.push_back(x.name);
    return r;
}

}  // namespace

TEST(Verknuepfung, JsonUndArten) {
    // Without a bookmark the JSON has no "lesezeichen" key at all, rather than one with a null.
    const Verknuepfung eingebaut{"listen", "Dokumente", std::nullopt};
    EXPECT_EQ(eingebaut.json(), (nlohmann::json{{"id", "listen"}, {"name", "Dokumente"}}));
    const Verknuepfung nutzer{"ABC", "Akten", std::string("/home/a/Akten")};
    // The bookmark is written as the Base64 of the path's bytes: 13 bytes give 20 characters, the
    // last two being padding.
    EXPECT_EQ(nutzer.json().at("lesezeichen"), "L2hvbWUvYS9Ba3Rlbg==");
    EXPECT_EQ(Verknuepfung::listeDekodieren(Verknuepfung::listeKodieren({eingebaut, nutzer})),
              (std::vector<Verknuepfung>{eingebaut, nutzer}));
    // One bad entry makes the decoder refuse the whole list. Here the name is missing, next the
    // bookmark is no Base64, and last the outer value is an object instead of an array.
    EXPECT_FALSE(Verknuepfung::listeDekodieren(R"([{"id":"x"}])"));
    EXPECT_FALSE(Verknuepfung::listeDekodieren(R"([{"id":"x","name":"n","lesezeichen":"%%%"}])"));
    EXPECT_FALSE(Verknuepfung::listeDekodieren("{}"));

    // Without a bookmark an unknown id still counts as the lists link. With a bookmark the link is
    // a user's folder and neither of the two, even if its id is a built-in one.
    EXPECT_TRUE((Verknuepfung{"irgendwas", "x", std::nullopt}.istListen()));
    EXPECT_TRUE((Verknuepfung{"notizen", "x", std::nullopt}.istNotizen()));
    EXPECT_FALSE((Verknuepfung{"notizen", "x", std::string("/n")}.istNotizen()));
    EXPECT_FALSE((Verknuepfung{"listen", "x", std::string("/n")}.istListen()));
}

TEST(DokumenteModell, ErsterStartUndUmbenennungAlterNamen) {
    Modellumgebung u;
    {
        auto m = u.modell();
        // With empty settings the model inserts the lists link and stores it before any change is
        // asked of it.
        EXPECT_EQ(m->verknuepfungen(), (std::vector<Verknuepfung>{{"listen", "Dokumente", std::nullopt}}));
        EXPECT_EQ(u.gespeichert(DokumenteModell::schluesselVerknuepfungen),
                  nlohmann::json::parse(R"([{"id":"listen","name":"Dokumente"}])"));
        EXPECT_FALSE(m->beobachter());  // nothing resolves yet
    }
    // State for the second start: the lists link is among the removed ones under its old name,
    // while a user folder carries the same name "Listen". A rename that went by the name alone
    // would hit both.
    u.einstellungen->setValue(DokumenteModell::schluesselVerknuepfungen,
                              QByteArray(R"([{"id":"notizen","name":"Notizen"},{"id":"U","name":"Listen","lesezeichen":"L3g="}])"));
    u.einstellungen->setValue(DokumenteModell::schluesselEntfernt, QByteArray(R"([{"id":"listen","name":"Listen"}])"));
    {
        auto m = u.modell();
        // The removed lists link is not inserted again; its old name is renamed, a user folder's is not.
        EXPECT_EQ(ids(m->verknuepfungen()), (std::vector<std::string>{"notizen", "U"}));
        EXPECT_EQ(namen(m->verknuepfungen()), (std::vector<std::string>{"Notizen", "Listen"}));
        EXPECT_EQ(namen(m->entfernte()), std::vector<std::string>{"Dokumente"});
        // The new name is written back to the settings, not just changed in memory.
        EXPECT_EQ(u.gespeichert(DokumenteModell::schluesselEntfernt).at(0).at("name"), "Dokumente");
    }
    u.einstellungen->setValue(DokumenteModell::schluesselVerknuepfungen, QByteArray(R"([{"id":"notizen","name":"Notizen"}])"));
    // Now neither key mentions the lists link, so it is inserted again, in front of the stored
    // links and not at the end.
    u.einstellungen->remove(DokumenteModell::schluesselEntfernt);
    auto m = u.modell();
    EXPECT_EQ(ids(m->verknuepfungen()), (std::vector<std::string>{"listen", "notizen"}));
}

TEST(DokumenteModell, VerknuepfenEntfernenWiederherstellen) {
    Modellumgebung u;
    const fs::path a = u.ordner / "A", b = u.ordner / "B", c = u.ordner / "C";
    for (const auto& o : {a, b, c}) fs::create_directories(o);
    fs::create_directory_symlink(a, u.ordner / "LinkA");
    // Declared outside the block because the writer given to the model refers to it and it must
    // outlive that model. Each report adds one list, so back() is the latest.
    std::vector<std::vector<fs::path>> gemeldet;
    {
        auto m = u.modell();
        m->gitOrdnerSchreiberSetzen([&](const std::vector<fs::path>& o) { gemeldet.push_back(o); });
        m->verknuepfen(a);
        m->verknuepfen(u.ordner / "LinkA");  // the same folder through a link
        m->verknuepfen(b);
        m->verknuepfen(c);
        m->verknuepfen(u.ordner / "fehlt");
        EXPECT_EQ(m->fehler(), "\u201Efehlt\u201C konnte nicht verkn\u00fcpft werden: " + DateiFehler::grundText(ENOENT));
        // Five calls leave four links: the built-in one and A, B, C. The symlink adds no second
        // entry for A, and the missing folder only sets the error.
        ASSERT_EQ(m->verknuepfungen().size(), 4u);
        EXPECT_EQ(namen(m->verknuepfungen()), (std::vector<std::string>{"Dokumente", "A", "B", "C"}));
        EXPECT_EQ(m->verknuepfungen()[1].id.size(), 36u);
        // The built-in link is left out of the report: no lists folder is set, so it resolves to
        // nothing.
        EXPECT_EQ(gemeldet.back(), (std::vector<fs::path>{a, b, c}));

        // Taken as a copy, because the list it comes from changes with the removal.
        const std::string idB = m->verknuepfungen()[2].id;
        m->entfernen(idB);
        m->entfernen("gibt es nicht");
        EXPECT_FALSE(m->offene().contains(idB));
        // The unknown id removed nothing, so only B returns, and it goes to the end instead of its
        // old place between A and C.
        m->wiederherstellen();
        EXPECT_EQ(namen(m->verknuepfungen()), (std::vector<std::string>{"Dokumente", "A", "C", "B"}));
        EXPECT_TRUE(m->entfernte().empty());

        // Linked again after removal: a new link; the removed one with the same bookmark goes.
        const std::string idC = m->verknuepfungen()[2].id;
        m->entfernen(idC);
        m->verknuepfen(c);
        EXPECT_NE(m->verknuepfungen().back().id, idC);
        EXPECT_TRUE(m->entfernte().empty());

        // The target counts positions in the list before the move. From Dokumente, A, B, C the
        // links 0 and 3 go in front of old position 2, which is B, and keep their order: A,
        // Dokumente, C, B.
        m->verknuepfungenVerschieben({0, 3}, 2);
        EXPECT_EQ(namen(m->verknuepfungen()), (std::vector<std::string>{"A", "Dokumente", "C", "B"}));
        // A target equal to the number of links, here 4, means the end.
        m->verknuepfungenVerschieben({0}, 4);
        EXPECT_EQ(namen(m->verknuepfungen()), (std::vector<std::string>{"Dokumente", "C", "B", "A"}));
        m->nachNamenOrdnen();
        EXPECT_EQ(namen(m->verknuepfungen()), (std::vector<std::string>{"A", "B", "C", "Dokumente"}));

        // A folder that is gone stays linked but unreachable, out of the watcher and the report.
        fs::remove(b);
        // The report is asked for by hand, since the folder vanished on disk without a call to the
        // model. Position 1 below is B, after the ordering by name.
        m->gitOrdnerMelden();
        EXPECT_EQ(gemeldet.back(), (std::vector<fs::path>{a, c}));
        EXPECT_FALSE(m->erreichbar(m->verknuepfungen()[1]));
    }
    // Links survive a new model.
    auto m = u.modell();
    // The order is stored too: the built-in link stays last instead of going back to the front.
    EXPECT_EQ(namen(m->verknuepfungen()), (std::vector<std::string>{"A", "B", "C", "Dokumente"}));
    EXPECT_EQ(m->url(m->verknuepfungen()[0]), a);
}

TEST(DokumenteModell, Ordner) {
    Modellumgebung u;
    auto m = u.modell();
    QSignalSpy listen(m.get(), &DokumenteModell::listenOrdnerChanged);
    const fs::path listenOrdner = u.ordner / "Tiloma" / "Listen", notizen = u.ordner / "Tiloma" / "Notizen";
    fs::create_directories(listenOrdner);
    const auto vorher = m->stand();
    m->listenOrdnerSetzen(listenOrdner);
    // Setting the same path again sends no second signal, yet it raises the counter like the first
    // call, hence the + 2 below.
    m->listenOrdnerSetzen(listenOrdner);
    EXPECT_EQ(listen.count(), 1);
    EXPECT_EQ(m->stand(), vorher + 2);
    ASSERT_TRUE(m->beobachter());
    EXPECT_EQ(m->url(m->verknuepfungen()[0]), listenOrdner);

    // Before the notes folder exists there is no notes link; once it does, it comes at the end.
    m->notizenOrdnerSetzen(notizen);
    EXPECT_EQ(m->verknuepfungen().size(), 1u);
    fs::create_directories(notizen);
    // The path is the same as before, so the setter has to look at the disk again and may not skip
    // an unchanged value.
    m->notizenOrdnerSetzen(notizen);
    EXPECT_EQ(m->verknuepfungen().back(), (Verknuepfung{"notizen", "Notizen", std::nullopt}));

    // The limit itself is still allowed: exactly maxTextBytes passes, one byte more is too large.
    // A missing file does not count as too large.
    testhilfe::dateiSchreiben(u.ordner / "gross", std::string(DokumenteModell::maxTextBytes, 'x'));
    EXPECT_FALSE(DokumenteModell::zuGross(u.ordner / "gross"));
    testhilfe::dateiSchreiben(u.ordner / "gross", std::string(DokumenteModell::maxTextBytes + 1, 'x'));
    EXPECT_TRUE(DokumenteModell::zuGross(u.ordner / "gross"));
    EXPECT_FALSE(DokumenteModell::zuGross(u.ordner / "fehlt"));

    testhilfe::dateiSchreiben(listenOrdner / "Weg.md", "x");
    m->ausblenden(listenOrdner / "Weg.md");
    // Hidden files are kept under their canonical path, so the test resolves its own path before
    // comparing; the temporary folder might itself be reached through a link.
    EXPECT_TRUE(m->ausgeblendet().contains(fs::canonical(listenOrdner / "Weg.md").string()));
    EXPECT_EQ(u.einstellungen->value(DokumenteModell::schluesselAusgeblendet).toStringList().size(), 1);
}

TEST(DokumenteModell, AnlegenUndUmbenennen) {
    Modellumgebung u;
    auto m = u.modell();
    const fs::path o = u.ordner / "Docs";
    fs::create_directories(o / "Projekt");
    // The lower-case name blocks "Einkauf" below, although a case-sensitive file system would take
    // both side by side.
    testhilfe::dateiSchreiben(o / "einkauf.md", "alt");
    testhilfe::dateiSchreiben(o / "projekt.txt", "");

    auto stand = m->stand();
    const auto neu = m->neueDatei(o, "Einkauf");
    ASSERT_EQ(neu, o / "Einkauf 2.md");
    // The heading takes the name as typed, without the 2 that only the file name needed.
    EXPECT_EQ(testhilfe::dateiLesen(*neu), "# Einkauf\n\n");
    EXPECT_EQ(testhilfe::dateiLesen(o / "einkauf.md"), "alt");
    EXPECT_EQ(m->stand(), stand + 1);
    // Slash and colon become hyphens, so a typed name makes one file in this folder and no path
    // into another.
    EXPECT_EQ(m->neueDatei(o, "a/b:c"), o / "a-b-c.md");
    EXPECT_EQ(m->neuerOrdner(o, "Projekt"), o / "Projekt 2");
    // "Projekt" and "Projekt 2" both count as taken whatever their case, so the number goes on to
    // 3; the typed lower case is kept.
    EXPECT_EQ(m->neuerOrdner(o, "projekt"), o / "projekt 3");

    stand = m->stand();
    for (const char* schlecht : {"", "  ", ".x", "a\nb"}) {
        // Cleared in each pass, or the message left by the previous name would satisfy the check
        // below.
        m->fehlerSetzen(std::nullopt);
        EXPECT_FALSE(m->neueDatei(o, schlecht));
        EXPECT_EQ(m->fehler(), "Bitte einen Namen eingeben.");
        EXPECT_FALSE(m->neuerOrdner(o, schlecht));
    }
    EXPECT_FALSE(m->neueDatei(o / "fehlt", "X"));
    EXPECT_TRUE(m->fehler()->starts_with("\u201EX.md\u201C konnte nicht angelegt werden: ")) << *m->fehler();
    EXPECT_FALSE(m->neuerOrdner(o / "fehlt", "Y"));
    EXPECT_TRUE(m->fehler()->starts_with("Der Ordner \u201EY\u201C konnte nicht angelegt werden: ")) << *m->fehler();
    // None of the refused or failed calls since the last reading has raised the counter.
    EXPECT_EQ(m->stand(), stand);

    // The name is given without its extension, which the rename keeps. Renaming to the present
    // name succeeds with the same path but does not count as a change.
    EXPECT_EQ(std::get<fs::path>(m->umbenennen(o / "a-b-c.md", "a-b-c")), o / "a-b-c.md");
    EXPECT_EQ(m->stand(), stand);
    EXPECT_EQ(std::get<fs::path>(m->umbenennen(o / "a-b-c.md", "Neu")), o / "Neu.md");
    EXPECT_EQ(m->stand(), stand + 1);
    // The error names the file that is in the way. std::get throws if the variant holds a path
    // instead, so an unexpected success fails the test.
    EXPECT_EQ(std::get<Umbenennen::Fehler>(m->umbenennen(o / "Neu.md", "einkauf")), Umbenennen::Fehler::vorhanden("einkauf.md"));

    EXPECT_NE(Namensabfrage({Namensabfrage::Fall::neueDatei, o}), Namensabfrage({Namensabfrage::Fall::neuerOrdner, o}));
    QSignalSpy abfrage(m.get(), &DokumenteModell::abfrageChanged);
    m->abfrageSetzen(Namensabfrage{Namensabfrage::Fall::umbenennen, o / "Neu.md"});
    m->abfrageSetzen(Namensabfrage{Namensabfrage::Fall::umbenennen, o / "Neu.md"});
    EXPECT_EQ(abfrage.count(), 1);
}

TEST(DokumenteModell, SchreibenLesenUndUngespeichert) {
    Modellumgebung u;
    // Filled by hand, since Modellumgebung::modell sets no clock. The fixed clock puts the backups
    // below in the same second, which forces the number in the second name.
    DokumenteModell::Umgebung umg;
    umg.einstellungen = u.einstellungen.get();
    umg.appOrdner = u.ordner / "app";
    // 2026-12-15 10:30:00 in Berlin.
    umg.uhr = [] { return std::chrono::sys_days{std::chrono::year{2026} / 12 / 15} + std::chrono::hours{9} + std::chrono::minutes{30}; };
    DokumenteModell m(umg);

    EXPECT_EQ(DokumenteModell::koordiniertSchreiben(u.ordner / "a.md", "\u00c4"), std::nullopt);
    EXPECT_EQ(DokumenteModell::utf8Lesen(u.ordner / "a.md"), "\u00c4");
    // Success is nullopt, failure a message for the user. The missing parent folder is not created
    // on the way.
    const auto meldung = DokumenteModell::koordiniertSchreiben(u.ordner / "weg" / "Plan.md", "x");
    ASSERT_TRUE(meldung);
    EXPECT_TRUE(meldung->starts_with("\u201EPlan.md\u201C konnte nicht geschrieben werden: ")) << *meldung;
    EXPECT_FALSE(fs::exists(u.ordner / "weg"));
    testhilfe::dateiSchreiben(u.ordner / "b.md", "\xff");
    // Invalid UTF-8 and a missing file both give nullopt, so the result alone does not tell them
    // apart.
    EXPECT_FALSE(DokumenteModell::utf8Lesen(u.ordner / "b.md"));
    EXPECT_FALSE(DokumenteModell::utf8Lesen(u.ordner / "c.md"));

    m.ungespeichertSichern("eins", "Einkauf.md");
    m.ungespeichertSichern("zwei", "Einkauf.md");
    const fs::path s = u.ordner / "app" / "Sicherungen";
    // In December Berlin is one hour ahead of UTC, so the clock's 9:30 appears as 10-30 in the
    // names.
    EXPECT_EQ(testhilfe::dateiLesen(s / "2026-12-15T10-30-00_Einkauf.md.ungespeichert"), "eins");
    EXPECT_EQ(testhilfe::dateiLesen(s / "2026-12-15T10-30-00-2_Einkauf.md.ungespeichert"), "zwei");
    // With the slash turned into a hyphen the copy stays in the backups folder instead of landing
    // one level above it.
    m.ungespeichertSichern("drei", "../x");
    EXPECT_TRUE(fs::exists(s / "2026-12-15T10-30-00_..-x.ungespeichert"));
}

TEST(DokumenteModell, OhneErreichbarenOrdnerKeinBeobachter) {
    Modellumgebung u;
    auto m = u.modell();
    // The built-in links resolve only through the shared folder, which is not set.
    EXPECT_FALSE(m->listenOrdner());
    EXPECT_FALSE(m->beobachter());
    const auto vorher = m->stand();
    m->beobachten();
    EXPECT_FALSE(m->beobachter());
    EXPECT_EQ(m->stand(), vorher);
}

// Documents inside the shared folder are written the one way: replaced only while the file still
// holds what the text was based on, created only while the name is free.
TEST(DokumenteModell, DokumentImGeteiltenOrdner) {
    testhilfe::TempOrdner t;
    const TilomaOrdner ordner(t / "Tiloma");
    std::filesystem::create_directories(t / "Tiloma" / "Listen");
    const auto datei = t / "Tiloma" / "Listen" / "Plan.md";
    // With both intervals at zero a file written a moment ago already counts as settled, and the
    // write need not wait.
    Schreibweg::Auftrag sofort;
    sofort.zeiten = {.ruhe = 0ms, .unschaerfe = 0ms};

    DokumenteModell::neuAnlegen(datei, "# Plan\n");
    EXPECT_EQ(testhilfe::dateiLesen(datei), "# Plan\n");
    EXPECT_THROW(DokumenteModell::neuAnlegen(datei, "anders\n"), DateiFehler);
    EXPECT_EQ(testhilfe::dateiLesen(datei), "# Plan\n");

    // Builds the check that is asked with the file's present contents: it agrees if they equal the
    // text the edit started from, or if there is no file. The inner lambda copies b because it
    // outlives the call that made it.
    const auto basis = [](std::string b) {
        return [b](const std::optional<std::string>& platte) { return !platte || *platte == b; };
    };
    auto s = DokumenteModell::einwegSchreiben(datei, "# Plan\n- a\n", basis("# Plan\n"), sofort);
    EXPECT_TRUE(s.geschrieben);
    EXPECT_FALSE(s.meldung);
    EXPECT_EQ(testhilfe::dateiLesen(datei), "# Plan\n- a\n");
    // Based on a state the file no longer holds: nothing is written.
    s = DokumenteModell::einwegSchreiben(datei, "# Plan\n- b\n", basis("# Plan\n"), sofort);
    EXPECT_FALSE(s.geschrieben);
    EXPECT_TRUE(s.abweichend);
    EXPECT_EQ(testhilfe::dateiLesen(datei), "# Plan\n- a\n");
}
