#pragma once
// A shared folder with account files and a loaded accounts model over it, for the views' tests.
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QToolBar>
#include <QVBoxLayout>
#include <QSettings>
#include <QTest>
#include <QUndoStack>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/konten/KontenAnzeige.h"
#include "core/basis/CSV.h"
#include "core/konten/Konto.h"
#include "tests/core/konten/Schreibuhr.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"
#include "tests/hilfe/Testbild.h"

namespace kontenhilfe {

namespace fs = std::filesystem;

// A row of an account file: Konto, Datum, Wertstellung, Art, Beschreibung, Betrag, Währung, Gegenpartei, Referenz.
inline Zeile zeile(std::string konto, std::string datum, std::string text, std::string betrag, std::string gegen = "",
                   std::string art = "Lastschrift", std::string referenz = "") {
    return {std::move(konto), datum, datum, std::move(art), std::move(text), std::move(betrag), "EUR", std::move(gegen),
            std::move(referenz)};
}

struct Ordner {
    QApplication& app = testhilfe::qtAnwendung();
    testhilfe::TempOrdner heim;
    fs::path tiloma = heim / "Tiloma";
    std::unique_ptr<QSettings> einstellungen;
    std::unique_ptr<AppModell> modell;
    QUndoStack undo;

    Ordner() {
        Symbole::themaEinrichten();
        einstellungen = std::make_unique<QSettings>(qt((heim / "einstellungen.ini").string()), QSettings::IniFormat);
        fs::create_directories(konten());
    }
    fs::path konten() const { return tiloma / "Konten"; }
    fs::path datei(std::string_view name) const { return konten() / std::string(name); }

    // An account file with the standard header, plus the column "Quelle" when `quelle` is given per row.
    void konto(std::string_view name, const std::vector<Zeile>& zeilen, const std::vector<std::string>& quelle = {}) {
        Tabelle t = Konto::neueTabelle();
        t.zeilen = zeilen;
        if (!quelle.empty()) {
            t.kopf.push_back("Quelle");
            for (std::size_t i = 0; i < t.zeilen.size(); ++i) t.zeilen[i].push_back(i < quelle.size() ? quelle[i] : "");
        }
        testhilfe::dateiSchreiben(datei(name), CSV::schreiben(t));
    }

    AppModell::Umgebung umgebung() {
        AppModell::Umgebung u;
        u.einstellungen = einstellungen.get();
        u.appOrdner = heim / "Mervask";
        u.schreibVorlage = schreibuhr::vorlage();
        u.beobachterIntervall = std::chrono::hours(1);
        return u;
    }
    AppModell& laden() {
        einstellungen->setValue(AppModell::lesezeichenSchluessel, qt(tiloma.string()));
        modell = std::make_unique<AppModell>(umgebung());
        EXPECT_TRUE(ruhig());
        return *modell;
    }
    // Loaded, and no load runs or is about to run.
    bool ruhig(int ms = 10000) {
        for (int i = 0; i < 20; ++i) {
            if (!QTest::qWaitFor([&] { return !modell->laedt() && modell->zuletztGelesen(); }, ms)) return false;
            QTest::qWait(400);
            if (!modell->laedt()) return true;
        }
        return false;
    }
    // Waits for the reload a write started.
    bool neuGeladen(int ms = 10000) {
        QTest::qWait(50);
        return ruhig(ms);
    }
};

// A window with a toolbar that shows a view's title, subtitle and items, as the main window does.
struct Rahmen {
    QMainWindow fenster;
    QWidget* bereich = new QWidget;
    QToolBar* leiste;
    std::unique_ptr<AnsichtLeiste> titel;

    explicit Rahmen(QWidget* ansicht) {
        leiste = fenster.addToolBar(QStringLiteral("Werkzeugleiste"));
        auto* abstand = new QWidget(leiste);
        abstand->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        QAction* mitte = leiste->addWidget(abstand);
        QAction* rechts = leiste->addAction(QStringLiteral("Neu laden"));
        auto* l = new QVBoxLayout(bereich);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(ansicht);
        fenster.setCentralWidget(bereich);
        titel = std::make_unique<AnsichtLeiste>(bereich, leiste, mitte, rechts);
        leiste->insertWidget(mitte, titel->titelElement());
        titel->aktualisieren();
    }
};

// Saves a grab of the widget as the test's picture and names it.
inline void bild(QWidget& w, const QString& name, int breite = 1000, int hoehe = 560) {
    w.resize(breite, hoehe);
    w.show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    QString stamm = name;
    if (stamm.endsWith(QStringLiteral(".png"))) stamm.chop(4);
    const QString pfad = testhilfe::testbild(&w, stamm);
    std::cout << "Bild: " << pfad.toStdString() << "\n";
}

}  // namespace kontenhilfe
