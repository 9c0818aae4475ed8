#pragma once
// The observable store of the shared folder "Tiloma": restores or adopts the
// folder, loads it (the tables in the background, the rest on the GUI thread),
// notices outside changes by polling and publishes every file's content.
// Lives on the GUI thread; each field has a getter, a setter that stores an
// equal value silently, and a change signal.
#include <QObject>

#include <atomic>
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
#include <vector>

#include "core/aufgaben/Aufgabe.h"
#include "core/budget/BudgetEinstellungen.h"
#include "core/haushalt/FeiertagSpeicher.h"
#include "core/basis/IdMenge.h"
#include "core/haushalt/Messpunkt.h"
#include "core/aufgaben/Kategoriefarben.h"
#include "core/budget/PlanEinstellungen.h"
#include "core/vermoegen/PlanPosten.h"
#include "core/aufgaben/Projektbaum.h"
#include "core/aufgaben/Sammelaktion.h"
#include "core/basis/Tabelle.h"
#include "core/haushalt/UrlaubDaten.h"
#include "core/vermoegen/Vermoegen.h"
#include "core/haushalt/ZaehlerEinstellungen.h"
#include "core/ordner/Ruhelesung.h"
#include "core/ordner/Schreibweg.h"
#include "core/vermoegen/ZeitstrahlDatei.h"
#include "core/vermoegen/ZeitstrahlEinstellungen.h"
#include "core/vermoegen/ZeitstrahlEintrag.h"
#include "plattform/Netz.h"

class QSettings;
class TilomaOrdner;
class QThreadPool;
class QTimer;
class QUndoStack;

class TilomaDaten : public QObject {
    Q_OBJECT

public:
    using Zeitpunkt = std::chrono::system_clock::time_point;
    using Uhr = std::function<Zeitpunkt()>;
    // Full path of a watched file to its content modification time.
    using Dateistand = std::map<std::string, Zeitpunkt>;
    using Tabellen = std::map<std::string, Tabelle, std::less<>>;

    // What the store takes from outside, so that tests can set it.
    struct Umgebung {
        // Not owned; nullptr: the application's settings (organisation and name of the QApplication).
        QSettings* einstellungen = nullptr;
        // Empty: GenericDataLocation + "/Mervask".
        std::filesystem::path appOrdner;
        // Empty: the system clock.
        Uhr uhr;
        // The holiday web service; tests point it at a local server. Empty: the public
        // service, except in test mode (QStandardPaths), where nothing is fetched then.
        std::string feiertageBasis;
        NetzOptionen netz;
        std::chrono::milliseconds pruefIntervall{5000};
        // How long a task write waits for a task file another program is still laying down.
        std::chrono::milliseconds aufgabenFrist{10000};
        // How long a shared file must stay unchanged before a write merges with it (below
        // `aufgabenFrist`, above the stalls of a sync service that lays a file down in place).
        std::chrono::milliseconds ruheIntervall = Ruhelesung::Zeiten{}.ruhe;
    };

    // The deletion notes of one state of "Tiloma.json".
    struct Loeschvermerke {
        std::filesystem::path datei;
        Zeitpunkt geaendert{};
        std::uintmax_t groesse = 0;
        IdMenge ids;
    };

    // One task write as the writer thread does it: no store state, only what was handed over.
    struct Schreibauftrag {
        std::filesystem::path wurzel;
        std::filesystem::path sicherungen;
        Zeitpunkt zeit{};
        // The list the change was made on, and the list after it.
        std::vector<Aufgabe> basis;
        std::vector<Aufgabe> neu;
        std::shared_ptr<const Loeschvermerke> vermerke;
        Ruhelesung::Zeiten zeiten;
        Ruhelesung::Uhr uhr;
        // Runs on the writer thread when the task file has to be waited for.
        std::function<void()> wartet;
    };
    // What one task write hands back to the store's thread: the list as written, its table, the
    // deletion notes it read, the error, and the loss guard's warning.
    struct Schreibergebnis {
        std::filesystem::path wurzel;
        std::vector<Aufgabe> liste;
        Tabelle tabelle;
        std::shared_ptr<const Loeschvermerke> vermerke;
        std::optional<std::string> fehler;
        std::optional<std::string> warnung;
    };
    // The task write itself: reads the deletion notes, then the task file once it has settled,
    // merges, guards against loss and writes. Any thread.
    static void aufgabenSchreibenAusfuehren(Schreibauftrag& auftrag, Schreibergebnis& ergebnis);

    explicit TilomaDaten(QObject* parent = nullptr);
    explicit TilomaDaten(Umgebung umgebung, QObject* parent = nullptr);
    ~TilomaDaten() override;

    // --- fields ---------------------------------------------------------------
    const std::optional<std::filesystem::path>& ordnerURL() const { return ordnerURL_; }
    const Tabellen& tabellen() const { return tabellen_; }
    const std::vector<std::string>& notizListen() const { return notizListen_; }
    const std::vector<Aufgabe>& aufgaben() const { return aufgaben_; }
    const std::optional<std::string>& fehler() const { return fehler_; }
    const std::optional<Zeitpunkt>& zuletztGelesen() const { return zuletztGelesen_; }
    bool zeigeOrdnerwahl() const { return zeigeOrdnerwahl_; }
    const std::function<void(const std::filesystem::path&)>& onOrdnerGewaehlt() const { return onOrdnerGewaehlt_; }
    const ZaehlerEinstellungen& zaehler() const { return zaehler_; }
    const PlanEinstellungen& plan() const { return plan_; }
    const Projektbaum& projekte() const { return projekte_; }
    const Kategoriefarben& kategoriefarben() const { return kategoriefarben_; }
    const BudgetEinstellungen& budget() const { return budget_; }
    const std::vector<VermoegenStand>& vermoegen() const { return vermoegen_; }
    const UrlaubDaten& urlaub() const { return urlaub_; }
    const std::vector<ZeitstrahlEintrag>& zeitstrahl() const { return zeitstrahl_; }
    const ZeitstrahlEinstellungen& zeitstrahlEinstellungen() const { return zeitstrahlEinstellungen_; }
    const std::vector<PlanPosten>& jahresplan() const { return jahresplan_; }
    const std::string& bundesland() const { return bundesland_; }
    const std::optional<FeiertagSpeicher>& feiertageSpeicher() const { return feiertageSpeicher_; }
    const std::optional<Zeitpunkt>& feiertageGeladen() const { return feiertageGeladen_; }
    const std::optional<std::string>& feiertageFehler() const { return feiertageFehler_; }
    bool feiertageLaedt() const { return feiertageLaedt_; }
    const Dateistand& stand() const { return stand_; }
    QTimer* pruefTimer() const { return pruefTimer_; }
    // A task change waits for a task file another program is still writing: it shows in
    // `aufgaben` but is not saved yet.
    bool aufgabenWarten() const { return aufgabenWarten_; }

    void ordnerURLSetzen(std::optional<std::filesystem::path> wert);
    void tabellenSetzen(Tabellen wert);
    void notizListenSetzen(std::vector<std::string> wert);
    void aufgabenSetzen(std::vector<Aufgabe> wert);
    void fehlerSetzen(std::optional<std::string> wert);
    void zuletztGelesenSetzen(std::optional<Zeitpunkt> wert);
    void zeigeOrdnerwahlSetzen(bool wert);
    void onOrdnerGewaehltSetzen(std::function<void(const std::filesystem::path&)> aktion);
    void zaehlerSetzen(ZaehlerEinstellungen wert);
    void planSetzen(PlanEinstellungen wert);
    void projekteSetzen(Projektbaum wert);
    void kategoriefarbenSetzen(Kategoriefarben wert);
    void budgetSetzen(BudgetEinstellungen wert);
    void vermoegenSetzen(std::vector<VermoegenStand> wert);
    void urlaubSetzen(UrlaubDaten wert);
    void zeitstrahlSetzen(std::vector<ZeitstrahlEintrag> wert);
    void zeitstrahlEinstellungenSetzen(ZeitstrahlEinstellungen wert);
    void jahresplanSetzen(std::vector<PlanPosten> wert);
    // Also when the value is the current one: stores the region, drops the holiday cache
    // and loads the holidays of the region anew.
    void bundeslandSetzen(std::string wert);
    void feiertageSpeicherSetzen(std::optional<FeiertagSpeicher> wert);
    void feiertageGeladenSetzen(std::optional<Zeitpunkt> wert);
    void feiertageFehlerSetzen(std::optional<std::string> wert);
    void feiertageLaedtSetzen(bool wert);
    void standSetzen(Dateistand wert);
    void aufgabenWartenSetzen(bool wert);

    // --- folder ---------------------------------------------------------------
    // Adopts the folder the user chose, or refuses it with a message in `fehler`.
    void ordnerUebernehmen(const std::filesystem::path& ordner);
    // Starts a load of the whole folder and returns at once. During a load, further
    // calls are gathered into one more load after it.
    void neuLaden();
    // Whether a load is under way.
    bool laedt() const { return laedt_; }

    // The program's support folder, created when missing (a failure is ignored).
    std::filesystem::path appOrdner() const;
    static std::filesystem::path standardAppOrdner();
    // Start folder of the folder chooser.
    static std::filesystem::path iCloudOrdnerVorschlag();
    // Where the former version kept its backups and holiday cache
    // ("Library/Application Support/Mervask" in the real home folder), or nothing
    // when no such folder exists. `heim` replaces the user database's home folder.
    static std::optional<std::filesystem::path> alterAppOrdner(std::optional<std::filesystem::path> heim = {});

    // --- lists ----------------------------------------------------------------
    // The folder the folder plan gives the key; nothing without a shared folder.
    std::optional<std::filesystem::path> planOrdner(std::string_view schluessel) const;
    std::optional<std::filesystem::path> listenOrdner() const { return planOrdner("listen"); }
    std::optional<std::filesystem::path> notizenOrdner() const { return planOrdner("notizen"); }
    // The list's file, whether it exists or not; nothing without a lists folder or for a
    // name that is no bare file name.
    std::optional<std::filesystem::path> listenURL(std::string_view name) const;
    // Writes the list's file; a failure goes into `fehler`.
    void listeSchreiben(std::string_view name, std::string_view text);
    // The names of the lists in the lists folder, in the file manager's order.
    std::vector<std::string> listenDateien() const;
    // Copies each dropped Markdown or text file (a regular file up to 16 MiB of UTF-8) into the
    // lists folder under a name not taken yet; the new names in order. Refused files are named
    // in `fehler`.
    std::vector<std::string> listenImportieren(const std::vector<std::filesystem::path>& dateien);
    static constexpr std::uintmax_t maxListenImport = 16u * 1024u * 1024u;

    // --- change detection -----------------------------------------------------
    // The ".csv", ".json" and ".md" files directly in the root and in every planned
    // folder, with their modification times. Reads no contents; any thread.
    static Dateistand dateiStand(const std::filesystem::path& wurzel);
    // One check now (the timer's action): lists in the background and reloads on a difference.
    void aenderungenPruefen();

    // Table name to why its file, which is there, could not be read.
    using Lesefehler = std::map<std::string, std::string, std::less<>>;
    // Reads the named tables of the folder; a table that cannot be read is left out, and when
    // its file is there, `lesefehler` gets the reason. Any thread.
    // `aufgabenUnsicher`: set when the task file still ended inside a row after it had a
    // moment to settle.
    static Tabellen tabellenLesen(const std::vector<std::string>& namen, const std::filesystem::path& wurzel,
                                  bool* aufgabenUnsicher = nullptr, Lesefehler* lesefehler = nullptr);
    // The tables whose file is there but did not read at the last load.
    const Lesefehler& lesefehler() const { return lesefehler_; }
    // "<Name>.csv kann nicht gelesen werden: <Grund>" for such a table: its views say so in
    // place of their empty state and write nothing into it.
    std::optional<std::string> lesefehlerText(std::string_view tabelle) const;

    // --- tasks ----------------------------------------------------------------
    // The one writer of the task files: merges with changes on disk, drops the ids
    // deleted on the phone, backs up and writes. The new list shows at once; reading,
    // merging and writing run in order on the writer thread, and the list as written
    // replaces it when the last write is done. While another program is laying the file
    // down, the write waits (`aufgabenWarten`, at most `Umgebung::aufgabenFrist`) until two
    // reads in a row are complete and agree, and merges with that; it never writes over a
    // file it could not read whole. A failed write shows its error and puts back the list
    // last written. `danach` runs on this thread once the write is done,
    // with whether it succeeded. False without a shared folder (`danach` does not run then).
    bool aufgabenSchreiben(std::vector<Aufgabe> neu, std::function<void(bool)> danach = {});
    // Waits until every task write asked for so far is on disk and applied.
    void aufgabenAbwarten();
    // Task writes asked for and not yet applied.
    int aufgabenAusstehend() const { return ausstehend_; }
    // The program quits without the task changes not yet written: a write waiting for the task
    // file stops waiting and writes nothing.
    void aufgabenAbbrechen();
    void aufgabenSpeichern(std::vector<Aufgabe> neu) { aufgabenSchreiben(std::move(neu)); }
    // Replaces the task of the same id, or appends it.
    void aufgabeSpeichern(const Aufgabe& aufgabe);
    // Done (a repeating task moves on and leaves a done record) or open again.
    void erledigen(const Aufgabe& aufgabe, bool erledigt);
    void aufgabenLoeschen(const IdMenge& ids);
    void kategorieZuweisen(const IdMenge& ids, const std::vector<std::string>& pfad);
    void aufHeuteLegen(const IdMenge& ids);
    // Applies the action, writes, and registers its undo step on the stack when one is given.
    void sammelaktionAusfuehren(const Sammelaktion& aktion, const IdMenge& ids, QUndoStack* undo = nullptr);
    // The task list on disk now, with recurrence and predecessors; nothing without a task file
    // or while it is still being written.
    std::optional<std::vector<Aufgabe>> aufgabenVonDatei() const;
    // The ids deleted on the phone ("Tiloma.json"), parsed again only when the file changed.
    IdMenge loeschvermerke();
    // Warns when the new list lost a quarter or more of the previous tasks (at least 10),
    // and keeps a copy of the previous list.
    void verlustPruefen(const std::vector<Aufgabe>& vorher, const std::vector<Aufgabe>& neu);

    // --- other writers --------------------------------------------------------
    // The sixteen tables the table writer accepts.
    static const std::vector<std::string>& bekannteTabellen();
    // False when nothing was written (no folder, an unknown table, a failed write); the
    // failure's message is the store's error. "Aufgaben" goes through the task writer.
    // Reading, merging and writing run on a thread of their own; the call returns when they are
    // done. Meanwhile the GUI thread keeps painting, user input waits, and a load that ends is
    // applied afterwards. Should the file be one another program is still laying down, the
    // table's name shows in `tabelleWartet` until the write is done or given up
    // (`tabelleWartenAbbrechen`), and user input reaches the window that says so.
    bool tabelleSchreiben(std::string_view name, const Tabelle& tabelle);
    bool tabelleSchreiben(std::string_view name, Tabelle&& tabelle);
    // The file (its name) whose write waits for it to settle.
    const std::optional<std::string>& tabelleWartet() const { return tabelleWartet_; }
    // The waiting table write stops waiting and writes nothing; its call returns false.
    void tabelleWartenAbbrechen();
    static constexpr std::size_t maxSicherungen = 50;
    // False when nothing was written.
    bool projekteSchreiben(const Projektbaum& baum);
    // False when nothing was written; the failure's message is the store's error. Only the
    // members that differ from `budget()` are applied, to the file as it is on disk.
    bool budgetSchreiben(const BudgetEinstellungen& einstellungen);
    bool planSchreiben(const PlanEinstellungen& einstellungen);
    // Changes one timeline entry in "Zeitstrahl.csv" as it is on disk now, under its lock: only
    // that entry's row (found by its id, or for an entry read without one by what the row held
    // when it was read) is replaced, appended or removed; other rows, rows the reader skips and
    // unknown columns stay. Then publishes the file's entries. False when nothing was written (no
    // shared folder, a row without id that holds something else now, or an error; the reason
    // goes into `fehler`).
    bool zeitstrahlAendern(const std::string& id, const ZeitstrahlDatei::Aenderung& aenderung);
    // Sets the planning panel's four settings in "Zeitstrahl.json" as it is on disk; the other keys stay.
    bool zeitstrahlPlanungSchreiben(std::int64_t horizont, std::int64_t startJahr, double inflation, double steuersatz);
    // Applies one change to the vacation files as they are on disk and publishes the result.
    // False when nothing was written (no shared folder, or an error, which goes into `fehler`).
    bool urlaubAendern(const UrlaubAenderung& aenderung);
    void zaehlerSchreiben(const ZaehlerEinstellungen& einstellungen);
    // One change written into "Zaehler.json" as it is on disk, under its lock, so that
    // what the phone wrote there stays; the store takes the file as written. False
    // when nothing was written (no folder, or the error in `fehler`).
    bool zaehlerAendern(const ZaehlerEinstellungen::Aenderung& aenderung);
    void kategoriefarbenSchreiben(const Kategoriefarben& farben);
    // "Git-Ordner.txt": the folders the backup tool versions.
    void gitOrdnerSchreiben(const std::vector<std::filesystem::path>& ordner);

    // The symbol the user chose for the meter (its entry in `zaehler`, name ignoring
    // case), else the default of its kind.
    std::string zaehlerEmoji(const Messpunkt& punkt) const;

    // --- holidays -------------------------------------------------------------
    // Region code and German name of the sixteen states.
    static const std::vector<std::pair<std::string, std::string>>& bundeslaender();
    FeiertagRegion region() const;
    // The German name of the chosen state; empty when the key names none of the sixteen.
    std::string bundeslandName() const;
    // Fetches the missing years (last, this and next year, and `jahr`) in the background.
    // A year asked for while a fetch runs is fetched after it.
    void feiertageLaden(std::optional<std::int64_t> jahr = std::nullopt);
    void feiertageCacheLesen();
    // One GET through the network layer; the body of a 200 answer. Throws NetzFehler. Any thread.
    static std::string abrufen(const std::string& adresse, const NetzOptionen& optionen);

signals:
    void ordnerURLChanged();
    void tabellenChanged();
    void notizListenChanged();
    void aufgabenChanged();
    void fehlerChanged();
    void zuletztGelesenChanged();
    void zeigeOrdnerwahlChanged();
    void zaehlerChanged();
    void planChanged();
    void projekteChanged();
    void kategoriefarbenChanged();
    void budgetChanged();
    void vermoegenChanged();
    void urlaubChanged();
    void zeitstrahlChanged();
    void zeitstrahlEinstellungenChanged();
    void jahresplanChanged();
    void bundeslandChanged();
    void feiertageSpeicherChanged();
    void feiertageGeladenChanged();
    void feiertageFehlerChanged();
    void feiertageLaedtChanged();
    void standChanged();
    void pruefTimerChanged();
    void aufgabenWartenChanged();
    void tabelleWartetChanged();
    // Every task write asked for so far has been applied; `gespeichert`: each of them since the
    // last time this was sent was written.
    void aufgabenFertig(bool gespeichert);
    // After every applied load.
    void geladen();

private:
    struct Ladeergebnis;

    void starten();
    void ordnerWiederherstellen();
    void ladenFertig(std::shared_ptr<Ladeergebnis> ergebnis);
    void ladenAnwenden(Ladeergebnis& ergebnis);
    static void dateienLesen(Ladeergebnis& ergebnis, const Tag& heute);
    void pruefTimerStarten();
    void aufgabenGeschrieben(std::uint64_t nummer, Schreibergebnis& ergebnis);
    void schreibergebnisAnwenden(std::uint64_t nummer, Schreibergebnis& ergebnis);
    // The one way's wait, backup and loss guard as this store sets them, for `datei`.
    Schreibweg::Auftrag schreibVorlage(std::string_view datei) const;
    // Runs `arbeit`, a write the one way, on the table writer's thread and waits for it while the
    // window keeps painting (see tabelleSchreiben); `datei` is what the waiting window names.
    // The error text when it failed (also set as the store's error), nothing on success.
    std::optional<std::string> einwegAbwarten(const std::string& datei, Schreibweg::Auftrag vorlage,
                                              const std::function<void(const Schreibweg::Auftrag&)>& arbeit);
    // einwegAbwarten with the store's settings (a backup only when `sichern`); false when nothing was
    // written. Notes `datei` as written since the running load began.
    bool einweg(const std::string& datei, const std::function<void(const Schreibweg::Auftrag&)>& arbeit,
                bool sichern = false);
    Zeitpunkt jetzt() const;
    QSettings& einstellungen() const;
    std::filesystem::path sicherungsOrdner() const;

    Umgebung umgebung_;
    std::unique_ptr<QSettings> eigeneEinstellungen_;

    std::optional<std::filesystem::path> ordnerURL_;
    Tabellen tabellen_;
    Lesefehler lesefehler_;
    std::vector<std::string> notizListen_;
    std::vector<Aufgabe> aufgaben_;
    std::optional<std::string> fehler_;
    std::optional<Zeitpunkt> zuletztGelesen_;
    bool zeigeOrdnerwahl_ = false;
    std::function<void(const std::filesystem::path&)> onOrdnerGewaehlt_;
    ZaehlerEinstellungen zaehler_;
    PlanEinstellungen plan_ = PlanEinstellungen::standard();
    Projektbaum projekte_;
    Kategoriefarben kategoriefarben_;
    BudgetEinstellungen budget_ = BudgetEinstellungen::standard();
    std::vector<VermoegenStand> vermoegen_;
    UrlaubDaten urlaub_;
    std::vector<ZeitstrahlEintrag> zeitstrahl_;
    // Ids the load gave to rows without an "ID", to those rows' positions.
    std::map<std::string, std::size_t> zeitstrahlOhneId_;
    ZeitstrahlEinstellungen zeitstrahlEinstellungen_;
    std::vector<PlanPosten> jahresplan_;
    std::string bundesland_;
    std::optional<FeiertagSpeicher> feiertageSpeicher_;
    std::optional<Zeitpunkt> feiertageGeladen_;
    std::optional<std::string> feiertageFehler_;
    bool feiertageLaedt_ = false;
    // The year asked for during a fetch.
    std::optional<std::int64_t> feiertageWartend_;
    Dateistand stand_;
    QTimer* pruefTimer_ = nullptr;
    bool aufgabenWarten_ = false;

    // The folder whose tasks `aufgaben` holds after a load.
    std::optional<std::filesystem::path> aufgabenOrdner_;
    // Loads: at most one runs; calls during it ask for one more.
    bool laedt_ = false;
    bool nochmalLaden_ = false;
    std::uint64_t ladeGeneration_ = 0;
    std::uint64_t angewandteGeneration_ = 0;
    // Change check: one listing at a time; a result taken before `stand` last changed is dropped.
    bool pruefungLaeuft_ = false;
    std::uint64_t standGeneration_ = 0;
    // Task writes: one thread, in the order asked. A load that began before the latest
    // write was asked for, or ends while one is pending, leaves the tasks alone.
    std::uint64_t schreibNummer_ = 0;
    int ausstehend_ = 0;
    // The tasks as last read from or written to the folder: what a failed write puts back.
    std::vector<Aufgabe> bestaetigt_;
    std::map<std::uint64_t, std::function<void(bool)>> danach_;
    // Set when the program quits: the writer stops waiting for the task file.
    bool alleGespeichert_ = true;
    std::shared_ptr<std::atomic<bool>> abbrechen_ = std::make_shared<std::atomic<bool>>(false);

    std::shared_ptr<const Loeschvermerke> loeschvermerke_;

    // Table writes under way (nested when a write's wait lets another start), and the results of loads
    // and task writes that ended meanwhile, in order.
    int tabellenSchreibend_ = 0;
    std::vector<std::function<void()>> aufgeschoben_;
    // What the store wrote since the running load began (table names, else file names such as
    // "Zaehler.json"): the load's read of those is older than the write.
    std::set<std::string, std::less<>> geschriebenSeitLadebeginn_;
    std::optional<std::string> tabelleWartet_;
    std::shared_ptr<std::atomic<bool>> tabelleAbbrechen_;
    std::unique_ptr<QThreadPool> tabellenSchreiber_;
    // Last member: destroyed first, it waits for the task write that is running.
    std::unique_ptr<QThreadPool> schreiber_;
};
