/*
 * Builds a complete main window on a temporary folder, so that sidebar tests run against real
 * files and models. The constructor writes fixtures and settings first, then creates the store and
 * the two models, waits for their first load and only then builds the window over them. Tests
 * change files, call neuLaden() and read the sidebar back through zeilen() and gruppe(). Messages
 * and folder choices are answered by callbacks instead of dialogs, and the answers live in the
 * same object as the window.
 */
#pragma once
// A shared folder with accounts and depot files, the store, the accounts model,
// the documents model and a window over all three, for the sidebar's tests.
#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/dokumente/DokumenteModell.h"
#include "Brovane/fenster/Hauptfenster.h"
#include "Brovane/fenster/SeitenleistenModell.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/basis/CSV.h"
#include "core/konten/KontenEinstellungen.h"
#include "core/konten/Konto.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"
#include "tests/hilfe/Testbild.h"

namespace kontenfenster {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Turns short rows of date, text, amount and an optional fourth cell into the text of an account
// file. Each row needs at least three cells, because z[0] to z[2] are read unchecked. The nine
// values pushed follow the column order of Konto::neueTabelle() and have to change with it.
inline std::string konto(const std::vector<std::vector<std::string>>& zeilen) {
    Tabelle t = Konto::neueTabelle();
    for (const auto& z : zeilen) t.zeilen.push_back({"Bank", z[0], "", "Lastschrift", z[1], z[2], "EUR", z.size() > 3 ? z[3] : "", ""});
    return CSV::schreiben(t);
}

// Two giro accounts, a credit card, one archived and one closed account, two depot files.
inline void standardKonten(const fs::path& tiloma, bool depots = true) {
    const fs::path k = tiloma / "Konten";
    testhilfe::dateiSchreiben(k / "Konto_Haus-Bank_Giro_Wir-beide.csv", konto({{"01.03.2024", "Miete", "-900,00"}}));
    testhilfe::dateiSchreiben(k / "Konto_DKB_Giro_Anna.csv", konto({{"02.03.2024", "Brot", "-3,00"}}));
    testhilfe::dateiSchreiben(k / "Konto_Amex_Kreditkarte_Anna.csv", konto({{"03.03.2024", "Kino", "-20,00"}}));
    testhilfe::dateiSchreiben(k / "Konto_Alt_Giro_Bert.csv", konto({{"01.01.2020", "Rest", "-1,00"}}));
    // Konten.csv gives this account no mark of its own; only this booking with the amount 0,00
    // tells that it is closed. The archived account above is the opposite case: an ordinary
    // booking, and an x in the third column of Konten.csv.
    testhilfe::dateiSchreiben(k / "Konto_Zu_Sparen_Bert.csv", konto({{"01.02.2024", "Konto geschlossen", "0,00"}}));
    testhilfe::dateiSchreiben(k / "Konten.csv",
                              "File;Type;Archived\r\n"
                              "Konto_Haus-Bank_Giro_Wir-beide.csv;Giro;\r\n"
                              "Konto_Amex_Kreditkarte_Anna.csv;Kreditkarte;\r\n"
                              "Konto_DKB_Giro_Anna.csv;Giro;\r\n"
                              "Konto_Alt_Giro_Bert.csv;Giro;x\r\n"
                              "Konto_Zu_Sparen_Bert.csv;Sparen;\r\n");
    if (depots) {
        testhilfe::dateiSchreiben(tiloma / "Depots" / "Depot_Bank_Plan-A.csv", "Datum;Stück;Kurs\n01.01.2024;1;2\n");
        // The name holds "Depot_" a second time after the prefix, unlike the plain name above.
        testhilfe::dateiSchreiben(tiloma / "Depots" / "Depot_X_Depot_Y.csv", "Datum;Stück;Kurs\n01.01.2024;1;2\n");
    }
}

// Saves the test's picture and names it.
inline void speichern(QWidget& w, const QString& name) {
    QString stamm = name;
    // A name with or without the ending gives the same picture: "Liste.png" and "Liste" both
    // become "Liste".
    if (stamm.endsWith(QStringLiteral(".png"))) stamm.chop(4);
    const QString pfad = testhilfe::testbild(&w, stamm);
    std::printf("Bild: %s\n", qPrintable(pfad));
}

// The order of the members matters: the application has to exist before any widget, and tmp before
// the paths made from it. Members are destroyed in reverse, so the window goes before the models
// and the store it points to, and the folder outlives them all.
struct Fenster {
    QApplication& app = testhilfe::qtAnwendung();
    testhilfe::TempOrdner tmp;
    fs::path tiloma = tmp / "Tiloma";
    QSettings einstellungen{qt((tmp / "einstellungen.ini").string()), QSettings::IniFormat};
    std::unique_ptr<TilomaDaten> daten;
    std::unique_ptr<AppModell> konten;
    std::unique_ptr<DokumenteModell> dokumente;
    std::unique_ptr<Hauptfenster> fenster;
    std::vector<Meldung> meldungen;
    // Read when the window asks for a folder, so a test sets it before it triggers the choice.
    // Left unset, it passes on an empty optional.
    std::optional<QString> ordnerAntwort;
    std::ostringstream trocken;

    // `vorher` fills the folder before anything reads it.
    // `aufgeklappt`: the sections start expanded ("seitenleisteStart=auf").
    // `ableitung`: what the window runs after every load.
    explicit Fenster(const std::function<void(const fs::path&)>& vorher = standardKontenOhneArg, Tag heute = {2024, 3, 20},
                     bool zeigen = true, bool aufgeklappt = false, StartAbleitung ableitung = {}) {
        Symbole::themaEinrichten();
        fs::create_directories(tiloma);
        if (vorher) vorher(tiloma);
        // A shared folder always has its accounts folder; without it the accounts model never finishes a load.
        fs::create_directories(tiloma / "Konten");
        einstellungen.setValue("TilomaOrdner", qt(tiloma.string()));
        if (aufgeklappt) einstellungen.setValue("seitenleisteStart", "auf");
        einstellungen.setValue(AppModell::lesezeichenSchluessel, qt(tiloma.string()));
        TilomaDaten::Umgebung u;
        u.einstellungen = &einstellungen;
        u.appOrdner = tmp / "app";
        u.ruheIntervall = std::chrono::milliseconds(300);  // fixtures are written just before
        // An address on the local machine keeps holiday fetches off the network.
        u.feiertageBasis = "https://127.0.0.1:9";
        // An hour outlasts a test, so this interval does not run out in the middle of one.
        u.pruefIntervall = 3600s;
        daten = std::make_unique<TilomaDaten>(u);
        AppModell::Umgebung k;
        k.einstellungen = &einstellungen;
        k.appOrdner = tmp / "app";
        k.beobachterIntervall = 3600s;
        konten = std::make_unique<AppModell>(k);
        DokumenteModell::Umgebung d;
        d.einstellungen = &einstellungen;
        d.appOrdner = tmp / "app";
        dokumente = std::make_unique<DokumenteModell>(d);
        // A constructor cannot use the ASSERT macros, which return from the function. After a
        // timeout the failure is recorded and the setup goes on.
        EXPECT_TRUE(ruhig());
        dokumente->listenOrdnerSetzen(daten->listenOrdner());
        dokumente->notizenOrdnerSetzen(daten->notizenOrdner());
        Hauptfenster::Umgebung f;
        f.einstellungen = &einstellungen;
        // Records the message and answers at once with 0, before the call returns. The callbacks
        // capture this, so the object has to stay at its address.
        f.melder = [this](const Meldung& m, std::function<void(int)> zu) {
            meldungen.push_back(m);
            zu(0);
        };
        f.ordnerwaehler = [this](QWidget*, const QString&, std::function<void(std::optional<QString>)> fertig) {
            fertig(ordnerAntwort);
        };
        // A fixed day keeps results that depend on the date the same whenever the test runs.
        f.heute = [heute] { return heute; };
        f.konten = konten.get();
        f.dokumente = dokumente.get();
        f.trockenAusgabe = &trocken;
        f.ableitung = std::move(ableitung);
        fenster = std::make_unique<Hauptfenster>(*daten, f);
        if (zeigen) fenster->show();
        fertig();
    }
    // A function pointer loses default arguments, so standardKonten itself does not fit a
    // std::function with one parameter.
    static void standardKontenOhneArg(const fs::path& t) { standardKonten(t); }

    // Not loading is also true before a first load has begun, hence the check that both have been
    // read once.
    bool ruhig() {
        return testhilfe::warteBis([&] {
            return !daten->laedt() && daten->zuletztGelesen() && !konten->laedt() && konten->zuletztGelesen();
        });
    }
    // Both models reload, and the window's follow-ups run.
    bool neuLaden() {
        // Both read times are taken before the reload starts. The wait needs them to change, since
        // the loading flags alone could still be down from the previous load.
        const auto a = daten->zuletztGelesen();
        const auto b = konten->zuletztGelesen();
        konten->laden();
        daten->neuLaden();
        const bool ok = testhilfe::warteBis([&] {
            return !daten->laedt() && !konten->laedt() && daten->zuletztGelesen() != a && konten->zuletztGelesen() != b;
        });
        fertig();
        return ok;
    }
    SeitenleistenModell& modell() const { return *fenster->seitenModell(); }
    void fertig() const {
        // Handling one event can queue another, so a single pass may leave follow-ups behind. Four
        // passes are a fixed bound and do not wait for background work.
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
    }
    // The path has to be relative: joining an absolute one would replace the folder.
    std::string lesen(std::string_view relativ) const { return testhilfe::dateiLesen(tiloma / relativ); }
    // Titles (with badge) of the rows below an index.
    std::vector<std::string> zeilen(const QModelIndex& eltern) const {
        // An invalid index stands for the root, so passing one lists the top-level rows and not an
        // empty result.
        std::vector<std::string> v;
        for (int i = 0; i < modell().rowCount(eltern); ++i) {
            const QModelIndex k = modell().index(i, 0, eltern);
            std::string t = utf8(k.data().toString());
            // A row without a count converts to 0 and gets no badge; a row "Giro" with the count 2
            // reads "Giro (2)".
            if (const auto n = k.data(SeitenleistenModell::anzahlRolle).toLongLong(); n > 0)
                t += " (" + std::to_string(n) + ")";
            v.push_back(t);
        }
        return v;
    }
    QModelIndex gruppe(const QString& titel) const {
        return modell().finden(SeitenleistenModell::Zeilenart::kontoGruppe, titel);
    }
};

}  // namespace kontenfenster
