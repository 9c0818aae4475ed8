#pragma once
// The walk through the program as a user clicks it: the main window built as
// `main` builds it (application set-up, MervaskApp with the routes of every
// area, the store), on a fresh copy of the lived-in shared folder
// tests/daten/rundgang/Tiloma, after its first load. Helpers click with real
// mouse events; each returns an AssertionResult that says what it missed.
//
//   TEST_F(Rundgang, Journal) {
//       ASSERT_TRUE(zeileKlicken("Journal"));
//       EXPECT_EQ(ansicht(), "BereichAnsicht");
//       EXPECT_EQ(titel(), "Journal");
//       EXPECT_EQ(eintrag(), "funktion:journal");
//   }
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Meldung.h"
#include "Brovane/app/Anwendung.h"
#include "Brovane/app/MervaskApp.h"
#include "Brovane/fenster/DetailSpalte.h"
#include "Brovane/fenster/Hauptfenster.h"
#include "Brovane/fenster/SeitenleistenModell.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/basis/Tag.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/Testbild.h"
#include "tests/hilfe/TestHilfe.h"

// Readable failures: gtest prints the text, not the bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(", ").toStdString() << ']'; }

namespace testhilfe {

class Rundgang : public ::testing::Test {
public:
    // The fixture folder's "today": its tasks lie 2.5 years before and a few months after.
    static Tag heute() { return *Tag::init(2026, 12, 16); }
    static constexpr int breite = 1200;
    static constexpr int hoehe = 760;

protected:
    void SetUp() override {
        QApplication& qapp = qtAnwendung();
        heimSetzen();
        Anwendung::einrichten(qapp);
        // Test mode stays on: settings and standard paths lie in the temp folder.
        QStandardPaths::setTestModeEnabled(true);

        const std::filesystem::path quelle = testdaten("rundgang/Tiloma");
        std::filesystem::copy(quelle, ordner(), std::filesystem::copy_options::recursive);
        // A lived-in folder: nobody wrote its files in the last hour, so they count as settled.
        const auto alt = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
        for (const auto& e : std::filesystem::recursive_directory_iterator(ordner()))
            if (e.is_regular_file()) std::filesystem::last_write_time(e.path(), alt);
        einstellungen_ = std::make_unique<QSettings>(QString::fromStdString((tmp_ / "einstellungen.ini").string()),
                                                     QSettings::IniFormat);
        einstellungen_->setValue("TilomaOrdner", QString::fromStdString(ordner().string()));
        // No service is reached: a local port where nothing listens.
        einstellungen_->setValue("updateAdresse", "https://127.0.0.1:1/version.json");
        vorbereiten(*einstellungen_);

        MervaskApp::Umgebung u;
        u.tiloma.einstellungen = einstellungen_.get();
        u.tiloma.appOrdner = tmp_ / "app";
        u.tiloma.uhr = [] { return std::chrono::system_clock::time_point(std::chrono::sys_days(std::chrono::year(2026) / 12 / 16)) + std::chrono::hours(9); };
        u.konten.uhr = u.tiloma.uhr;
        u.dokumente.uhr = u.tiloma.uhr;
        u.einstellungen = einstellungen_.get();
        u.melder = [this](const Meldung& m, std::function<void(int)> zu) {
            meldungen.push_back(m);
            // The last button: the harmless answer ("Abbrechen", "Später", "OK").
            zu(m.knoepfe.empty() ? 0 : static_cast<int>(m.knoepfe.size()) - 1);
        };
        u.ordnerwaehler = [](QWidget*, const QString&, std::function<void(std::optional<QString>)> fertig) {
            fertig(std::nullopt);
        };
        u.bildschirmfotos = std::optional<QString>();
        u.heute = [] { return heute(); };
        // The copied files are dated an hour back, but their status-change time, which nobody can
        // set back, says they were just written: a write waits this quiet interval before it takes them.
        u.tiloma.ruheIntervall = std::chrono::milliseconds(300);
        umgebungAnpassen(u);
        app_ = std::make_unique<MervaskApp>(std::move(u));

        Hauptfenster& f = app_->fenster();
        f.resize(breite, hoehe);
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        ASSERT_TRUE(warteBis([this] { return app_->gestartet(); })) << "Die Startaufgabe endet nicht";
        ASSERT_TRUE(warteBis([this] {
            return !app_->habit().laedt() && !app_->habit().aufgaben().empty() && !app_->konten().laedt() &&
                   app_->konten().konten().size() >= 2;
        })) << "Der Ordner lädt nicht";
        aufraeumen();
    }

    void TearDown() override {
        app_.reset();
        aufraeumen();
        for (const auto& [name, wert] : altesHeim_) {
            if (wert)
                ::setenv(name.c_str(), wert->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

    // Hooks for a walk that needs more settings or another environment before the start.
    virtual void vorbereiten(QSettings&) {}
    virtual void umgebungAnpassen(MervaskApp::Umgebung&) {}

    // --- the program ---------------------------------------------------------------
    MervaskApp& app() { return *app_; }
    Hauptfenster& fenster() { return app_->fenster(); }
    TilomaDaten& daten() { return app_->habit(); }
    QSettings& einstellungen() { return *einstellungen_; }
    // The copy of the shared folder the program works on.
    std::filesystem::path ordner() const { return tmp_ / "Tiloma"; }
    // Alerts the program showed, in order.
    std::vector<Meldung> meldungen;

    // --- what the user sees ----------------------------------------------------------
    // The object name of the detail pane's routed view ("AufgabenReiter", "BereichAnsicht", ...).
    QString ansicht() const {
        QWidget* a = app_->fenster().detailSpalte()->ansicht();
        return a ? a->objectName() : QString();
    }
    QWidget* ansichtWidget() const { return app_->fenster().detailSpalte()->ansicht(); }
    // The first visible widget of that type in the detail pane.
    template <class T>
    T* sichtbar(const QString& name = {}) const {
        for (T* w : app_->fenster().detailSpalte()->findChildren<T*>(name))
            if (w->isVisibleTo(&app_->fenster())) return w;
        return nullptr;
    }
    QString titel() const { return app_->fenster().ansichtLeiste()->titel(); }
    QString untertitel() const { return app_->fenster().ansichtLeiste()->untertitel(); }
    // The texts of the toolbar items the shown views put there, in toolbar order.
    QStringList leiste() const {
        QStringList texte;
        for (QAction* a : app_->fenster().ansichtLeiste()->aktionen())
            if (a->isVisible()) texte << (a->text().isEmpty() ? a->objectName() : a->text());
        return texte;
    }
    // The selection as the window stored it.
    QString eintrag() const { return einstellungen_->value(Hauptfenster::eintragSchluessel).toString(); }

    // Deletes what was deleted later and lets queued work run: a view left behind shows.
    void aufraeumen(int ms = 30) {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
        }
    }

    // An outside change, as the phone makes one every few seconds: a row appended to the journal,
    // the store read again. The views that do not follow the store are built anew.
    ::testing::AssertionResult vonAussenAendern() {
        const std::filesystem::path journal = ordner() / "Journal" / "Journal.csv";
        testhilfe::dateiSchreiben(journal, testhilfe::dateiLesen(journal) + "2026-12-16;Sport;2;Laufen\r\n");
        app_->fenster().allesNeuLaden();
        if (!warteBis([this] { return !app_->habit().laedt(); }))
            return ::testing::AssertionFailure() << "das Neuladen endet nicht";
        aufraeumen();
        return ::testing::AssertionSuccess();
    }
    // A task the phone adds (an outside change): a row appended to the task file with its
    // category path (up to four levels) and title, the store read again.
    ::testing::AssertionResult aufgabeVonAussen(const std::string& id, const std::vector<std::string>& pfad,
                                                const std::string& titel) {
        // ID;#;##;###;####;Tags;Done;Date;…;Text (the 14th column);… 24 columns in all.
        std::vector<std::string> zellen(24);
        zellen[0] = id;
        for (std::size_t i = 0; i < pfad.size() && i < 4; ++i) zellen[1 + i] = pfad[i];
        zellen[7] = "2026-12-20";
        zellen[13] = titel;
        std::string zeile;
        for (std::size_t i = 0; i < zellen.size(); ++i) zeile += (i ? ";" : "") + zellen[i];
        const std::filesystem::path datei = ordner() / "Aufgaben" / "Aufgaben.csv";
        testhilfe::dateiSchreiben(datei, testhilfe::dateiLesen(datei) + zeile + "\n");
        app_->fenster().allesNeuLaden();
        if (!warteBis([this, id] {
                if (app_->habit().laedt()) return false;
                for (const auto& a : app_->habit().aufgaben())
                    if (a.id == id) return true;
                return false;
            }))
            return ::testing::AssertionFailure() << "die Aufgabe „" << titel << "“ kommt nicht an";
        aufraeumen();
        return ::testing::AssertionSuccess();
    }
    // The vertical scroll bar of the first scroll area in `w` that can scroll.
    static QScrollBar* rollbalken(QWidget* w) {
        if (!w) return nullptr;
        for (QAbstractScrollArea* s : w->findChildren<QAbstractScrollArea*>())
            if (s->isVisible() && s->verticalScrollBar()->maximum() > 0) return s->verticalScrollBar();
        return nullptr;
    }

    // Saves the whole window's picture (<build>/testbilder/<Suite>.<Test>-<name>.png).
    QString bild(const QString& name) { return testbild(&app_->fenster(), name); }

    // --- the sidebar ---------------------------------------------------------------------
    QTreeView* seitenleiste() const { return app_->fenster().seitenleiste(); }
    // The first row with that text, depth first; invalid when there is none.
    QModelIndex zeile(const QString& text) const {
        SeitenleistenModell* m = app_->fenster().seitenModell();
        const QModelIndexList t = m->match(m->index(0, 0), Qt::DisplayRole, text, 1,
                                           Qt::MatchExactly | Qt::MatchRecursive | Qt::MatchCaseSensitive);
        return t.isEmpty() ? QModelIndex() : t.first();
    }
    // The row under the given section row (a band under "Aufgaben", an account under its group).
    QModelIndex zeile(const QString& text, const QString& unter) const {
        const QModelIndex eltern = zeile(unter);
        SeitenleistenModell* m = app_->fenster().seitenModell();
        const QModelIndexList t = m->match(m->index(0, 0, eltern), Qt::DisplayRole, text, 1,
                                           Qt::MatchExactly | Qt::MatchRecursive | Qt::MatchCaseSensitive);
        return t.isEmpty() ? QModelIndex() : t.first();
    }
    bool offen(const QString& text) const { return seitenleiste()->isExpanded(zeile(text)); }
    QStringList zeilenTexte() const {
        QStringList texte;
        std::function<void(const QModelIndex&)> gehen = [&](const QModelIndex& eltern) {
            SeitenleistenModell* m = app_->fenster().seitenModell();
            for (int r = 0; r < m->rowCount(eltern); ++r) {
                const QModelIndex i = m->index(r, 0, eltern);
                texte << i.data().toString();
                gehen(i);
            }
        };
        gehen({});
        return texte;
    }

    // Clicks the middle of the row (scrolled into view); its sections must be open.
    ::testing::AssertionResult zeileKlicken(const QModelIndex& i, Qt::KeyboardModifiers tasten = {}) {
        if (!i.isValid()) return ::testing::AssertionFailure() << "keine solche Zeile";
        const QString text = i.data().toString();
        for (QModelIndex e = i.parent(); e.isValid(); e = e.parent())
            if (!seitenleiste()->isExpanded(e))
                return ::testing::AssertionFailure()
                       << "„" << text.toStdString() << "“ liegt im zugeklappten Abschnitt „"
                       << e.data().toString().toStdString() << "“";
        seitenleiste()->scrollTo(i);
        const QRect r = seitenleiste()->visualRect(i);
        if (!seitenleiste()->viewport()->rect().contains(r.center()))
            return ::testing::AssertionFailure() << "„" << text.toStdString() << "“ ist nicht zu sehen";
        // Left of the middle: the right edge holds the badge and the menu button.
        const QPoint p(r.left() + std::min(r.width() / 3, 60), r.center().y());
        QTest::mouseClick(seitenleiste()->viewport(), Qt::LeftButton, tasten, p);
        aufraeumen();
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult zeileKlicken(const QString& text) {
        const QModelIndex i = zeile(text);
        if (!i.isValid()) return ::testing::AssertionFailure() << "keine Zeile „" << text.toStdString() << "“";
        return zeileKlicken(i);
    }
    // Clicks the row's disclosure arrow.
    ::testing::AssertionResult aufklappen(const QString& text, bool auf = true) {
        const QModelIndex i = zeile(text);
        if (!i.isValid()) return ::testing::AssertionFailure() << "keine Zeile „" << text.toStdString() << "“";
        if (seitenleiste()->isExpanded(i) == auf) return ::testing::AssertionSuccess();
        seitenleiste()->scrollTo(i);
        const QRect r = seitenleiste()->visualRect(i);
        const QPoint p(r.left() - seitenleiste()->indentation() / 2, r.center().y());
        QTest::mouseClick(seitenleiste()->viewport(), Qt::LeftButton, {}, p);
        aufraeumen();
        if (seitenleiste()->isExpanded(zeile(text)) != auf)
            return ::testing::AssertionFailure() << "der Pfeil von „" << text.toStdString() << "“ schaltet nicht";
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult zuklappen(const QString& text) { return aufklappen(text, false); }

    // --- buttons, modes ---------------------------------------------------------------------
    // The visible button or toolbar item with that text (or tooltip, or accessible name).
    QAbstractButton* knopf(const QString& text) const {
        QAbstractButton* tooltip = nullptr;
        for (QAbstractButton* b : app_->fenster().findChildren<QAbstractButton*>()) {
            if (!b->isVisibleTo(&app_->fenster()) || !b->isVisible()) continue;
            auto* t = qobject_cast<QToolButton*>(b);
            const QString aktion = t && t->defaultAction() ? t->defaultAction()->text() : QString();
            if (b->text() == text || aktion == text || b->accessibleName() == text) return b;
            if (!tooltip && b->toolTip() == text) tooltip = b;
        }
        return tooltip;
    }
    ::testing::AssertionResult knopfKlicken(const QString& text) {
        QAbstractButton* b = knopf(text);
        if (!b) return ::testing::AssertionFailure() << "kein sichtbarer Knopf „" << text.toStdString() << "“";
        if (!b->isEnabled()) return ::testing::AssertionFailure() << "„" << text.toStdString() << "“ ist gesperrt";
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        aufraeumen();
        return ::testing::AssertionSuccess();
    }
    // A key as the user presses it: to the widget that has the focus, else to the active window.
    void taste(Qt::Key taste, Qt::KeyboardModifiers tasten = {}) {
        QWidget* ziel = QApplication::focusWidget();
        if (!ziel) ziel = QApplication::activeWindow();
        if (!ziel) ziel = &app_->fenster();
        QTest::keyClick(ziel, taste, tasten);
        aufraeumen();
    }
    // A mode of the area switcher or another segment in the toolbar or the pane.
    ::testing::AssertionResult modusKlicken(const QString& text) { return knopfKlicken(text); }

private:
    void heimSetzen() {
        // Nothing the program writes reaches the real home.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
            const char* alt = std::getenv(name);
            altesHeim_[name] = alt ? std::optional<std::string>(alt) : std::nullopt;
        }
        const std::filesystem::path heim = tmp_ / "heim";
        std::filesystem::create_directories(heim);
        ::setenv("HOME", heim.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (heim / ".config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (heim / ".local/share").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (heim / ".cache").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (heim / ".local/state").c_str(), 1);
    }

    TempOrdner tmp_;
    std::map<std::string, std::optional<std::string>> altesHeim_;
    std::unique_ptr<QSettings> einstellungen_;
    std::unique_ptr<MervaskApp> app_;
};

// The screenshot series on the walk's folder with short pauses, for walk files that check
// their areas' pictures: a fixture calls `einstellen` from its umgebungAnpassen.
struct Fotoserie {
    TempOrdner ordner;
    bool fertig = false;
    std::filesystem::path pfad() const { return ordner.pfad() / "serie"; }
    void einstellen(MervaskApp::Umgebung& u) {
        u.bildschirmfotos = std::optional<QString>(QString::fromStdString(pfad().string()));
        u.fotoOptionen.anfang = std::chrono::milliseconds(200);
        u.fotoOptionen.nachEintrag = std::chrono::milliseconds(500);
        u.fotoOptionen.nachModus = std::chrono::milliseconds(400);
        u.fotoOptionen.beenden = [this] { fertig = true; };
    }
};

}  // namespace testhilfe
