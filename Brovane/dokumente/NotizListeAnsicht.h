#pragma once
// One Markdown or plain-text file, shown formatted ("Ansicht") or as text
// ("Bearbeiten"), saved by itself 0.8 s after the last change with a backup
// copy of the last settled text at the first change after each load. Another
// program may lay the file down piece by piece and stall between pieces: the view
// takes in only settled text and keeps showing what it showed meanwhile. The file
// is written the one way and only while, settled, it still holds what the text was
// based on: a clean view takes an outside change in, unsaved text meets the
// conflict banner. Whatever does not end up in the file is kept: the outside
// version as a backup, the user's text as an unsaved copy in "Sicherungen" or as a
// second file.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "core/ordner/Ruhelesung.h"
#include "core/ordner/Schreibweg.h"

class QFrame;
class KeinInhalt;
class MarkdownAnsicht;
class QLabel;
class QPlainTextEdit;
class QSettings;
class QStackedWidget;
class QTimer;
class SegmentAuswahl;
class TilomaDaten;

class NotizListeAnsicht : public QWidget {
    Q_OBJECT
public:
    using Pfad = std::filesystem::path;
    using Zeitpunkt = std::chrono::system_clock::time_point;

    enum class Modus { ansicht, bearbeiten };
    static QString rohwert(Modus m);
    static constexpr const char* modusSchluessel = "listenModus";

    struct Umgebung {
        // Not owned; nullptr: the application's settings.
        QSettings* einstellungen = nullptr;
        // Time stamps of backups and unsaved copies; empty: the system clock.
        std::function<Zeitpunkt()> uhr;
        int pauseMs = 800;
        int pruefMs = 2000;
        // How long the file must stay the same to count as settled, and how long a save waits
        // for that; the clock and wait of it (empty: the system clock and a real sleep).
        Ruhelesung::Zeiten zeiten;
        Ruhelesung::Uhr ruheUhr;
    };

    // What the view knows of the file on disk, to notice any outside change.
    struct Dateistand {
        std::int64_t zeitNs = 0;
        std::uintmax_t groesse = 0;
        std::uintmax_t inode = 0;
        bool operator==(const Dateistand&) const = default;
    };
    static std::optional<Dateistand> dateistand(const Pfad& datei);

    NotizListeAnsicht(TilomaDaten& daten, Pfad url, bool markdown, QWidget* eltern = nullptr);
    NotizListeAnsicht(TilomaDaten& daten, Pfad url, bool markdown, Umgebung umgebung, QWidget* eltern = nullptr);
    // Leaves the file (saves, or keeps an unsaved copy).
    ~NotizListeAnsicht() override;

    // Another file: the text of the current one is dealt with first.
    void urlSetzen(Pfad url, bool markdown);

    const Pfad& url() const { return url_; }
    bool markdown() const { return markdown_; }
    Modus modus() const { return modus_; }
    void modusSetzen(Modus m);
    const QString& text() const { return text_; }
    const QString& gespeichert() const { return gespeichert_; }
    const std::optional<Pfad>& geladen() const { return geladen_; }
    bool gesichert() const { return gesichert_; }
    bool konflikt() const { return konflikt_; }
    bool ungesichert() const { return text_ != gespeichert_; }
    // Why a file that exists cannot be edited (not UTF-8, no access); then nothing is written.
    const std::optional<QString>& nurLesen() const { return nurLesen_; }
    QString titel() const;
    QString untertitel() const;

    // The text after an edit in the editor: `alt` with the stretch that differs in the
    // editor's raw `dokument` (changes begin at `ab` or later) put in its place. Each line end
    // of `alt` (LF, CR LF, a lone CR, U+2029, U+FDD0, U+FDD1) is one block separator of the
    // document; outside the stretch they keep their bytes. A separator in the stretch is the
    // line end `umbruchBei` gives for its position (one the document remembers, as after an
    // undo), else `getippt`.
    static QString mitEingabe(const QString& alt, const QString& dokument, int ab, const QString& getippt = QStringLiteral("\n"),
                              const std::function<std::optional<QString>(qsizetype)>& umbruchBei = {});

    // A new text, as typing or the formatted view hands it over.
    void textAendern(const QString& neu);

    void laden();
    // One cycle of the poll for outside changes.
    void beobachten();
    void schreiben();
    void vonAussenAktualisieren();
    void verlassen();
    void meineFassungSpeichern();
    void dateiUebernehmen();
    void beideBehalten();

    // The delayed save: whether one waits, and running it now (tests fire it).
    bool speichernWartet() const;
    void faelligesSpeichern();

    QPlainTextEdit* editor() const { return editor_; }
    MarkdownAnsicht* markdownAnsicht() const { return markdownAnsicht_; }
    QWidget* banner() const;
    SegmentAuswahl* darstellung() const { return darstellung_; }
    QWidget* leer() const { return leer_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    // What was written is the saved text and the new base; the file's state is taken anew.
    void geschriebenMerken(const QString& geschrieben, const std::string& neu, const Pfad& datei);
    Pfad sicherungsOrdner() const;
    Zeitpunkt jetzt() const;
    bool aussenGeaendert(const Pfad& datei) const;
    // One read of the file without waiting; settled when it counts so at once or was seen the
    // same for the quiet interval by earlier reads. Throws DateiFehler.
    Ruhelesung ruhigLesen();
    // Shows the bytes read as the file's text, clean.
    void uebernehmen(const Ruhelesung& gelesen);
    // Takes the file in once it has settled, waiting for that (after the user chose so).
    void ruhigLaden();
    Schreibweg::Auftrag schreibVorlage(const std::string& neu) const;
    std::string kodiert(const QString& text) const;
    // Keeps the text as "<Zeitstempel>_<name>.ungespeichert"; a failure goes into the store's error.
    bool kopieSichern(const QString& text, const Pfad& datei);
    void textGeaendert();
    void zeigen();
    // Marks each block of the editor whose line end is not the typed one with that line end:
    // the mark goes with the block through undo and redo.
    void umbruecheMarkieren();
    std::optional<QString> umbruchBei(qsizetype position) const;
    void fehler(const std::string& meldung);

    QPointer<TilomaDaten> daten_;
    Umgebung umgebung_;
    Pfad url_;
    bool markdown_ = true;
    Modus modus_ = Modus::ansicht;
    QString text_;
    QString gespeichert_;
    std::optional<Pfad> geladen_;
    // The bytes the text rests on (the file as taken in or last written; nothing: no file), and
    // whether they were the file's settled state.
    std::optional<std::string> basis_;
    bool basisRuhig_ = false;
    // A state of the file seen that had not settled yet, and since when it stays so.
    std::optional<std::pair<Ruhelesung::Stand, Zeitpunkt>> unruhe_;
    bool gesichert_ = false;
    std::optional<Dateistand> stand_;
    bool konflikt_ = false;
    std::optional<QString> nurLesen_;
    // The loaded file's form, kept when writing.
    bool bom_ = false;
    // The line end a typed line break gets: the file's first one (LF, CR LF or CR), else LF.
    QString getippt_ = QStringLiteral("\n");
    // The line ends of the marked blocks, by their mark.
    std::map<qint64, QString> umbrueche_;
    qint64 naechsteMarke_ = 0;
    bool setzend_ = false;
    // Where the editor's changes since the last text change begin.
    int aenderungAb_ = std::numeric_limits<int>::max();

    QTimer* speichern_;
    QTimer* pruefen_;
    QFrame* banner_;
    QLabel* nurLesenText_;
    QWidget* nurLesenLeiste_;
    QStackedWidget* stapel_;
    QStackedWidget* ansichtStapel_;
    MarkdownAnsicht* markdownAnsicht_;
    QWidget* leer_;
    QPlainTextEdit* editor_;
    SegmentAuswahl* darstellung_ = nullptr;
};
