#pragma once
// The observable model of the documents area: the linked folders (with the built-in
// links to the shared folder's lists and notes folders), removed links, hidden entries,
// a change counter that makes folder listings list again, the pending name prompt,
// the folder watcher and the hook that reports the folders to version. Lives on the GUI
// thread; each field has a getter, a setter that stores an equal value silently, and a
// change signal. Its state is stored in the settings at once after every change.
#include <QObject>
#include <QPointer>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Brovane/dokumente/Namensabfrage.h"
#include "Brovane/dokumente/Ordnerbeobachter.h"
#include "Brovane/dokumente/Verknuepfung.h"
#include "core/dokumente/Umbenennen.h"
#include "core/ordner/Schreibweg.h"

class QSettings;

class DokumenteModell : public QObject {
    Q_OBJECT
public:
    using Pfad = std::filesystem::path;
    using Zeitpunkt = std::chrono::system_clock::time_point;
    using GitOrdnerSchreiber = std::function<void(const std::vector<Pfad>&)>;

    struct Umgebung {
        // Not owned; nullptr: the application's settings.
        QSettings* einstellungen = nullptr;
        // The program's support folder (its "Sicherungen" take unsaved copies); empty: GenericDataLocation + "/Mervask".
        Pfad appOrdner;
        std::function<Zeitpunkt()> uhr;
        // How long the watcher gathers changes into one batch.
        std::chrono::milliseconds latenz{1000};
    };

    static constexpr const char* schluesselVerknuepfungen = "dokumentVerknuepfungen";
    static constexpr const char* schluesselEntfernt = "dokumentEntfernt";
    static constexpr const char* schluesselAusgeblendet = "dokumentAusgeblendet";
    static constexpr std::uintmax_t maxTextBytes = 5'000'000;

    explicit DokumenteModell(QObject* eltern = nullptr);
    explicit DokumenteModell(Umgebung umgebung, QObject* eltern = nullptr);
    ~DokumenteModell() override;

    // --- fields ---------------------------------------------------------------
    const std::vector<Verknuepfung>& verknuepfungen() const { return verknuepfungen_; }
    const std::vector<Verknuepfung>& entfernte() const { return entfernte_; }
    const std::set<std::string, std::less<>>& ausgeblendet() const { return ausgeblendet_; }
    std::int64_t stand() const { return stand_; }
    const std::optional<std::string>& fehler() const { return fehler_; }
    const std::optional<Namensabfrage>& abfrage() const { return abfrage_; }
    const std::optional<Pfad>& listenOrdner() const { return listenOrdner_; }
    const std::optional<Pfad>& notizenOrdner() const { return notizenOrdner_; }
    const std::map<std::string, Pfad>& offene() const { return offene_; }
    const Ordnerbeobachter* beobachter() const { return beobachter_.get(); }
    const GitOrdnerSchreiber& gitOrdnerSchreiber() const { return gitOrdnerSchreiber_; }

    void verknuepfungenSetzen(std::vector<Verknuepfung> wert);
    void entfernteSetzen(std::vector<Verknuepfung> wert);
    void ausgeblendetSetzen(std::set<std::string, std::less<>> wert);
    void standSetzen(std::int64_t wert);
    void fehlerSetzen(std::optional<std::string> wert);
    void abfrageSetzen(std::optional<Namensabfrage> wert);
    // Every assignment, also of the current value, raises `stand` and restarts the watcher.
    void listenOrdnerSetzen(std::optional<Pfad> wert);
    // As for the lists folder; adds the notes link once the folder exists.
    void notizenOrdnerSetzen(std::optional<Pfad> wert);
    void gitOrdnerSchreiberSetzen(GitOrdnerSchreiber hook);

    // --- links ----------------------------------------------------------------
    // Writes the three settings keys, raises `stand`, restarts the watcher, reports the folders.
    void sichern();
    // The link's folder, or nothing when it cannot be reached.
    std::optional<Pfad> url(const Verknuepfung& v);
    bool erreichbar(const Verknuepfung& v) { return url(v).has_value(); }
    void verknuepfen(const Pfad& ordner);
    void entfernen(std::string_view id);
    void wiederherstellen();
    void ausblenden(const Pfad& eintrag);
    // Moves the links at the offsets before the link at `ziel` (the count appends), as a list drag does.
    void verknuepfungenVerschieben(const std::set<std::size_t>& quellen, std::size_t ziel);
    void nachNamenOrdnen();
    void gitOrdnerMelden();
    // Restarts the folder watcher over every reachable link.
    void beobachten();
    // The watcher's action: one more `stand`.
    void aenderungZaehlen();
    static bool zuGross(const Pfad& datei);

    // --- documents ------------------------------------------------------------
    // The new document ("# Name" and two line feeds) or folder, or nothing with a message in `fehler`.
    std::optional<Pfad> neueDatei(const Pfad& ordner, std::string_view name);
    std::optional<Pfad> neuerOrdner(const Pfad& ordner, std::string_view name);
    Umbenennen::Ergebnis umbenennen(const Pfad& eintrag, std::string_view name);

    // A document written the one way (Schreibweg): once it has settled, the file is read and
    // replaced only when `passt` takes what it holds (nothing: no file); otherwise nothing is
    // written. A missing folder is not made. `vorlage` carries the wait, backup and loss guard.
    struct Speicherung {
        bool geschrieben = false;
        // The settled file held something `passt` did not take.
        bool abweichend = false;
        // Why nothing was written, as the German message naming the file.
        std::optional<std::string> meldung;
        // The loss guard's message after a write.
        std::optional<std::string> warnung;
    };
    using Passt = std::function<bool(const std::optional<std::string>& platte)>;
    static Speicherung einwegSchreiben(const Pfad& datei, std::string_view text, const Passt& passt = {},
                                       Schreibweg::Auftrag vorlage = {});
    // The same, whatever the file holds; nothing on success, else the German message.
    static std::optional<std::string> koordiniertSchreiben(const Pfad& datei, std::string_view text);
    // A new file, the one way: only while no file has that name. Throws DateiFehler
    // (existiert when the name is taken).
    static void neuAnlegen(const Pfad& datei, std::string_view text);
    // The file's UTF-8 text, or nothing.
    static std::optional<std::string> utf8Lesen(const Pfad& datei);
    // Keeps text that could not be saved as "<Zeitstempel>_<Name>.ungespeichert" in "Sicherungen".
    // False when no copy could be written.
    bool ungespeichertSichern(std::string_view text, std::string_view name);
    static bool ungespeichertSichernIn(const Pfad& ordner, std::string_view text, std::string_view name, Zeitpunkt moment);

signals:
    void verknuepfungenChanged();
    void entfernteChanged();
    void ausgeblendetChanged();
    void standChanged();
    void fehlerChanged();
    void abfrageChanged();
    void listenOrdnerChanged();
    void notizenOrdnerChanged();
    void offeneChanged();
    void beobachterChanged();
    void gitOrdnerSchreiberChanged();

private:
    void laden();
    QSettings& einstellungen() const;
    Pfad appOrdner() const;
    Zeitpunkt jetzt() const;
    void offeneSetzen(std::map<std::string, Pfad> wert);

    Umgebung umgebung_;
    std::unique_ptr<QSettings> eigeneEinstellungen_;

    std::vector<Verknuepfung> verknuepfungen_;
    std::vector<Verknuepfung> entfernte_;
    std::set<std::string, std::less<>> ausgeblendet_;
    std::int64_t stand_ = 0;
    std::optional<std::string> fehler_;
    std::optional<Namensabfrage> abfrage_;
    std::optional<Pfad> listenOrdner_;
    std::optional<Pfad> notizenOrdner_;
    std::map<std::string, Pfad> offene_;
    std::unique_ptr<Ordnerbeobachter> beobachter_;
    GitOrdnerSchreiber gitOrdnerSchreiber_;
};
