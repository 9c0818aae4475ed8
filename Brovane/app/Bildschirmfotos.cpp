/*
 * Saves pictures of the program's windows, either one on request or a fixed series that walks
 * through the views. For the series a Lauf object posts a notice to show an entry, waits, posts
 * the mode if there is one, waits again, grabs the window and moves on, all on timers in the GUI
 * thread. The position i_ is its only progress and advances once for each entry, taken or skipped.
 * Failures along the way leave out a picture but do not stop the run.
 */
#include "Brovane/app/Bildschirmfotos.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QPixmap>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "Brovane/ansicht/Benachrichtigungen.h"
#include "Brovane/ansicht/BereichAnsicht.h"
#include "Brovane/ansicht/Text.h"

namespace Bildschirmfotos {

const std::vector<Aufnahme>& serie() {
    using F = Funktion;
    using M = BereichAnsicht::Modus;
    // The modes as the window takes them: their raw values, never their labels.
    auto roh = [](M m) { return std::optional<std::string>(utf8(BereichAnsicht::rohwert(m))); };
    // Built once and kept for the life of the process, so references into it stay valid across the
    // timers. The order is the order of the shots, and the first field becomes the file name. The
    // entry with the empty list name is a placeholder that eintragZeigen fills or skips.
    static const std::vector<Aufnahme> s = {
        {"ausgaben", Eintrag::bereich(F::ausgaben), std::nullopt},
        {"nebenkosten", Eintrag::bereich(F::nebenkosten), std::nullopt},
        {"nebenkosten-jahre", Eintrag::bereich(F::nebenkosten), roh(M::jahre)},
        {"gewohnheiten", Eintrag::bereich(F::gewohnheiten), std::nullopt},
        {"journal", Eintrag::bereich(F::journal), std::nullopt},
        {"journal-details", Eintrag::bereich(F::journal), roh(M::details)},
        {"liste", Eintrag::liste({}), std::nullopt},
        {"aufgaben-heute", Eintrag::aufgabenBand(AufgabenBand::heute), std::nullopt},
        {"aufgaben-wiederkehrend", Eintrag::aufgabenSicht("wiederkehrend"), std::nullopt},
        {"einnahmen", Eintrag::bereich(F::einnahmen), std::nullopt},
        {"einnahmen-nach-art", Eintrag::bereich(F::einnahmen), "Nach Art"},
        {"essen-vorschlaege", Eintrag::bereich(F::essensVorschlaege), std::nullopt},
        {"fixe-ausgaben", Eintrag::bereich(F::fixeAusgaben), std::nullopt},
        {"fixe-ausgaben-jahre", Eintrag::bereich(F::fixeAusgaben), roh(M::jahre)},
        {"ausgaben-plan", Eintrag::bereich(F::ausgabenPlan), std::nullopt},
        {"fixe-zuordnen", Eintrag::bereich(F::fixeAusgabenZuordnen), std::nullopt},
        {"einnahmen-arten", Eintrag::bereich(F::einnahmenArten), std::nullopt},
        {"budget", Eintrag::bereich(F::budget), std::nullopt},
        {"aufgaben-projekte", Eintrag::aufgabenBand(AufgabenBand::projekte), std::nullopt},
        {"projekte-einstellungen", Eintrag::bereich(F::projekte), std::nullopt},
        {"konten", Eintrag::bereich(F::kontenUebersicht), std::nullopt},
        {"kredite", Eintrag::bereich(F::vermoegen), roh(M::kredite)},
        {"lebensversicherung", Eintrag::bereich(F::vermoegen), roh(M::lebensversicherung)},
        {"zeitstrahl", Eintrag::bereich(F::vermoegen), roh(M::ansicht)},
        {"rente", Eintrag::bereich(F::vermoegen), roh(M::rente)},
        {"depots", Eintrag::bereich(F::vermoegen), roh(M::depots)},
    };
    return s;
}

// Gives the names without extension: "Einkauf.md" becomes "Einkauf", while ".alt.md", "Notiz.txt"
// and a folder "x.md" are left out. The extension test is case-sensitive, so "A.MD" is skipped
// too. A folder that cannot be opened yields an empty result through the error code.
std::vector<std::string> listenIn(const std::filesystem::path& ordner) {
    std::vector<std::string> namen;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(ordner, ec)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with('.') || e.path().extension() != ".md" || !e.is_regular_file(ec)) continue;
        namen.push_back(e.path().stem().string());
    }
    // Directory order is unspecified, and sorting makes the first name the same on each run. The
    // comparison is by bytes, so "Zebra" comes before "apfel".
    std::sort(namen.begin(), namen.end());
    return namen;
}

namespace {

QString standardAusweich() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Mervask/Bildschirmfotos";
}

QWidget* standardFenster() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* m = qobject_cast<QMainWindow*>(w);
        // The central widget and the title tell a finished main window from other top-level ones.
        if (m && m->isVisible() && m->centralWidget() && !m->windowTitle().isEmpty()) return m;
    }
    return QApplication::activeWindow();
}

// One run of the series; waits with timers, so the window keeps working in between.
class Lauf : public QObject {
public:
    // The base class is initialised first, so o.besitzer is read before o is moved into o_. The
    // owner also bounds the run: if it is destroyed, so is this object.
    Lauf(QString ziel, Optionen o)
        : QObject(o.besitzer ? o.besitzer : qApp), ziel_(std::move(ziel)), o_(std::move(o)) {}

    void start() { spaeter(o_.anfang, [this] { eintragZeigen(); }); }

private:
    void spaeter(std::chrono::milliseconds ms, std::function<void()> f) {
        // With this object as context, a pending step is dropped when the run is destroyed.
        QTimer::singleShot(ms, this, std::move(f));
    }

    void eintragZeigen() {
        if (i_ >= serie().size()) {
            // A copy, so the final call does not depend on this object. deleteLater only takes
            // effect back in the event loop, which keeps the run alive until this function has
            // returned.
            auto ende = o_.beenden ? o_.beenden : [] { QCoreApplication::quit(); };
            deleteLater();
            ende();
            return;
        }
        const Aufnahme& a = serie()[i_];
        Eintrag e = a.eintrag;
        if (e.art() == Eintrag::Art::liste && e.text().empty()) {
            const std::vector<std::string> listen = o_.listen ? o_.listen() : std::vector<std::string>{};
            // No list to show: the shot would only say that a file is missing.
            if (listen.empty()) {
                // Advancing before the call is what ends the recursion, since the same entry would
                // otherwise be met again.
                ++i_;
                eintragZeigen();
                return;
            }
            e = Eintrag::liste(listen.front());
        }
        Benachrichtigungen::instanz().posten(Benachrichtigungen::zeigeEintragName, qt(e.schluessel()));
        // The pause gives the window time to build the view before it is switched or grabbed.
        spaeter(o_.nachEintrag, [this] { modusZeigen(); });
    }

    void modusZeigen() {
        const Aufnahme& a = serie()[i_];
        if (!a.modus) {
            aufnehmen();
            return;
        }
        Benachrichtigungen::instanz().posten(Benachrichtigungen::zeigeModusName, qt(*a.modus));
        spaeter(o_.nachModus, [this] { aufnehmen(); });
    }

    void aufnehmen() {
        // The index moves on here, before anything can fail, so a missing window or an unwritable
        // file cannot make the series repeat an entry. The reference stays good because the series
        // is static.
        const Aufnahme& a = serie()[i_++];
        QWidget* f = o_.fenster ? o_.fenster() : standardFenster();
        if (f) {
            if (const auto png = fensterPNG(f)) {
                // A file that cannot be written only leaves this picture out.
                QFile datei(QDir(ziel_).filePath(qt(a.datei) + ".png"));
                if (datei.open(QIODevice::WriteOnly | QIODevice::Truncate)) datei.write(*png);
            }
            // Called whenever there was a window, even if the picture could not be made or
            // written.
            if (o_.aufgenommen) o_.aufgenommen(a, f);
        }
        eintragZeigen();
    }

    QString ziel_;
    Optionen o_;
    std::size_t i_ = 0;
};

bool beschreibbar(const QString& ordner) {
    const QFileInfo i(ordner);
    return i.isDir() && i.isWritable();
}

}  // namespace

QString zielOrdner(const QString& pfad, const QString& ausweichOrdner) {
    // A relative path counts from the working directory: with /tmp as that directory, "a/../fotos"
    // becomes /tmp/fotos. An absolute path is only tidied up.
    const QString ziel = QDir::cleanPath(QDir::current().absoluteFilePath(pfad));
    QDir().mkpath(ziel);  // a failure is caught by the writability test
    if (beschreibbar(ziel)) return ziel;
    const QString ausweich = QDir::cleanPath(ausweichOrdner.isEmpty() ? standardAusweich() : ausweichOrdner);
    QDir().mkpath(ausweich);
    // Returned without a writability test. If it cannot be written either, the single files fail
    // to open and are left out.
    return ausweich;
}

// The target is printed and flushed before the first shot, so a caller reading the output through
// a pipe learns it at once, including when the fallback was taken. The run is not kept here: it
// deletes itself at the end or goes with its owner.
void serieStarten(const QString& pfad, Optionen optionen) {
    const QString ziel = zielOrdner(pfad, optionen.ausweichOrdner);
    std::printf("Bildschirmfotos nach %s\n", ziel.toLocal8Bit().constData());
    std::fflush(stdout);
    (new Lauf(ziel, std::move(optionen)))->start();
}

std::optional<QByteArray> fensterPNG(QWidget* fenster) {
    if (!fenster) return std::nullopt;
    // Grabs the whole top-level window even when a child widget is passed. Qt renders the widgets
    // themselves, so other windows lying on top do not appear and the system's frame is missing.
    const QPixmap bild = fenster->window()->grab();
    if (bild.isNull()) return std::nullopt;
    QByteArray daten;
    QBuffer puffer(&daten);
    puffer.open(QIODevice::WriteOnly);
    if (!bild.save(&puffer, "PNG")) return std::nullopt;
    return daten;
}

void fensterSichern(std::function<QString(QWidget*)> zielFragen) {
    QWidget* fenster = QApplication::activeWindow();
    // No window is active while another program has the focus.
    if (!fenster) fenster = standardFenster();
    if (!fenster) return;
    // Taken before the file dialog opens, so the picture shows the window as it was when the
    // command was chosen.
    const auto png = fensterPNG(fenster);
    if (!png) return;
    if (!zielFragen)
        zielFragen = [](QWidget* f) {
            return QFileDialog::getSaveFileName(f, QStringLiteral("Bildschirmfoto sichern"),
                                                QDir::home().filePath("Brovane.png"), QStringLiteral("PNG-Bild (*.png)"));
        };
    const QString ziel = zielFragen(fenster);
    // An empty path means the dialog was cancelled, and no file is touched.
    if (ziel.isEmpty()) return;
    QFile datei(ziel);
    if (datei.open(QIODevice::WriteOnly | QIODevice::Truncate)) datei.write(*png);  // a failure is not reported
}

}  // namespace Bildschirmfotos
