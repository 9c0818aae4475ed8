#pragma once
// A vault model over a temporary shared folder for the tests of the vault
// views: created with one or two master passwords, its own clipboard guard
// and lock signals, delays that run at once, and a folder for pictures.
#include <QDBusConnection>
#include <QDir>
#include <QGuiApplication>
#include <QWidget>

#include <filesystem>
#include <memory>

#include "Brovane/ansicht/Symbole.h"
#include "Brovane/tresor/GeschuetzteZwischenablage.h"
#include "Brovane/tresor/PasswoerterModell.h"
#include "Brovane/tresor/SperrSignale.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"
#include "tests/hilfe/Testbild.h"

namespace testhilfe {

struct TresorSitzung {
    // First: the clipboard guard below needs the application.
    bool anwendung = (qtAnwendung(), Symbole::themaEinrichten(), true);
    TempOrdner tmp;
    SperrSignale signale{QDBusConnection(QString()), QDBusConnection(QString())};
    GeschuetzteZwischenablage ablage{QGuiApplication::clipboard()};
    std::unique_ptr<PasswoerterModell> modell = neuesModell();

    std::unique_ptr<PasswoerterModell> neuesModell() {
        PasswoerterModell::Umgebung u;
        u.geraeteSicherungen = tmp / "geraet";
        u.papierkorb = [this](const std::filesystem::path& p) {
            const std::filesystem::path ziel = tmp / ("korb-" + p.filename().string());
            std::filesystem::rename(p, ziel);
            return ziel;
        };
        // Delays (toast, clipboard) never run on their own in a test.
        u.verzoegerung = [](std::chrono::milliseconds, QObject*, std::function<void()>) {};
        u.sperrSignale = &signale;
        u.zwischenablage = &ablage;
        return std::make_unique<PasswoerterModell>(tmp.pfad(), u);
    }
    bool anlegen(const std::optional<QString>& zweites = std::nullopt) {
        bool fertig = false;
        modell->anlegen("erstes", Vault::Protection::both, zweites, [&] { fertig = true; });
        return warteBis([&] { return fertig; }, 120000) && modell->vault() && !modell->message();
    }
    bool entsperren(const QString& pw) {
        bool fertig = false;
        modell->entsperren(pw, [&] { fertig = true; });
        return warteBis([&] { return fertig; }, 120000);
    }
    bool gespeichert() {
        return warteBis([&] { return !modell->speichertGerade() && !modell->busy(); }, 120000);
    }
    // The top-level window's picture.
    static QString bild(QWidget* w, const QString& name) {
        // Rows added to a shown window appear with the next turn of the event loop.
        QCoreApplication::processEvents();
        return testbild(w->window(), name);
    }
};

}  // namespace testhilfe
