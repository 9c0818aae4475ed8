#pragma once
// The observable accounts model: the shared folder as far as the accounts need it, the accounts,
// their settings and import hints, the depot files, the import queue, the sheets' flags and one
// message for the user. Loads in the background, books due savings plans, follows outside
// changes through its folder watcher and writes every import and account change with undo.
// Lives on the GUI thread; each field has a getter, a setter that stores an equal value
// silently, and a change signal.
#include <QObject>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Brovane/konten/OrdnerBeobachter.h"
#include "Brovane/konten/SapOCR.h"
#include "core/basis/Dezimal.h"
#include "core/basis/Tabelle.h"
#include "core/budget/FixeAusgaben.h"
#include "core/konten/BildFormat.h"
#include "core/konten/DepotDatei.h"
#include "core/konten/Export.h"
#include "core/konten/ImportPlan.h"
#include "core/konten/Importhinweise.h"
#include "core/konten/KontenEinstellungen.h"
#include "core/konten/KontenOrdner.h"
#include "core/konten/Konto.h"
#include "core/konten/Kontoart.h"
#include "core/konten/WartendesBild.h"
#include "core/vermoegen/DepotImport.h"
#include "core/vermoegen/DepotPosition.h"
#include "core/vermoegen/VollPlan.h"

class QSettings;
class QUndoStack;

class AppModell : public QObject {
    Q_OBJECT
public:
    using Zeitpunkt = std::chrono::system_clock::time_point;
    // Plans the pending full import again against another old table or target file name.
    using VollNeuPlanen = std::function<VollPlan(const std::optional<Tabelle>& alt, const std::string& dateiname)>;

    // Expected income of one kind with what is booked of it already.
    struct EinnahmeErwartet {
        std::string art;
        Dezimal betrag;
        std::optional<Dezimal> gebucht;
        bool operator==(const EinnahmeErwartet&) const = default;
    };

    // What the model takes from outside, so that tests can set it.
    struct Umgebung {
        // Not owned; null: the application's settings.
        QSettings* einstellungen = nullptr;
        // The program's support folder (its "Sicherungen" take the backups); empty: the standard one.
        std::filesystem::path appOrdner;
        // Empty: the system clock.
        std::function<Zeitpunkt()> uhr;
        // Moves a file to the Trash; the error text, or nothing on success. Empty: Papierkorb::verschieben.
        std::function<std::optional<std::string>(const std::filesystem::path&)> papierkorb;
        std::chrono::milliseconds beobachterIntervall = OrdnerBeobachter::standardIntervall;
        // The reload after savings-plan bookings.
        std::chrono::milliseconds spaeterLadenNach{300};
        // Called in the load task after the watcher's snapshot and before the first read (tests).
        std::function<void()> vorDemLesen;
        // The text recognition of screenshots; empty: Tesseract.
        SapOCR::Erkenner erkenner;
    };

    explicit AppModell(QObject* eltern = nullptr);
    explicit AppModell(Umgebung umgebung, QObject* eltern = nullptr);
    ~AppModell() override;

    // --- fields ---------------------------------------------------------------
    const std::optional<std::filesystem::path>& ordnerURL() const { return ordnerURL_; }
    const std::vector<Konto>& konten() const { return konten_; }
    const KontenEinstellungen& kontenEinstellungen() const { return kontenEinstellungen_; }
    const Importhinweise& importhinweise() const { return importhinweise_; }
    bool zeigeKontenEinstellungen() const { return zeigeKontenEinstellungen_; }
    const std::optional<FixeAusgaben>& fix() const { return fix_; }
    const std::vector<EinnahmeErwartet>& einnahmenErwartet() const { return einnahmenErwartet_; }
    bool laedt() const { return laedt_; }
    const std::optional<std::string>& fehlermeldung() const { return fehlermeldung_; }
    const std::optional<Zeitpunkt>& zuletztGelesen() const { return zuletztGelesen_; }
    bool zeigeDateiwahl() const { return zeigeDateiwahl_; }
    bool zeigeOrdnerwahl() const { return zeigeOrdnerwahl_; }
    bool zeigeNeuesKonto() const { return zeigeNeuesKonto_; }
    const std::optional<Export>& importExport() const { return importExport_; }
    const std::optional<DepotPlan>& depotPlan() const { return depotPlan_; }
    const std::optional<VollPlan>& vollPlan() const { return vollPlan_; }
    // Empty while no full import is pending.
    const VollNeuPlanen& vollNeuPlanen() const { return vollNeuPlanen_; }
    const std::vector<DepotDatei>& depots() const { return depots_; }
    const std::vector<Export>& importWarteschlange() const { return importWarteschlange_; }
    std::int64_t importGesamt() const { return importGesamt_; }
    OrdnerBeobachter* beobachter() const { return beobachter_.get(); }
    bool ocrLaeuft() const { return ocrLaeuft_; }
    const std::vector<WartendesBild>& wartendeBilder() const { return wartendeBilder_; }
    BildFormat bildFormat() const { return bildFormat_; }
    // Steps done by the running text recognition, out of SapOCR::schritte.
    int ocrSchritte() const { return ocrSchritte_; }

    void ordnerURLSetzen(std::optional<std::filesystem::path> wert);
    void kontenSetzen(std::vector<Konto> wert);
    void kontenEinstellungenSetzen(KontenEinstellungen wert);
    void importhinweiseSetzen(Importhinweise wert);
    void zeigeKontenEinstellungenSetzen(bool wert);
    void fixSetzen(std::optional<FixeAusgaben> wert);
    void einnahmenErwartetSetzen(std::vector<EinnahmeErwartet> wert);
    void laedtSetzen(bool wert);
    void fehlermeldungSetzen(std::optional<std::string> wert);
    void zuletztGelesenSetzen(std::optional<Zeitpunkt> wert);
    void zeigeDateiwahlSetzen(bool wert);
    void zeigeOrdnerwahlSetzen(bool wert);
    void zeigeNeuesKontoSetzen(bool wert);
    void importExportSetzen(std::optional<Export> wert);
    void depotPlanSetzen(std::optional<DepotPlan> wert);
    void vollPlanSetzen(std::optional<VollPlan> wert);
    // Stores a new full import with its re-plan function, or drops both.
    void vollPlanSetzen(std::optional<VollPlan> plan, VollNeuPlanen neuPlanen);
    void depotsSetzen(std::vector<DepotDatei> wert);
    void importWarteschlangeSetzen(std::vector<Export> wert);
    void importGesamtSetzen(std::int64_t wert);
    void ocrLaeuftSetzen(bool wert);
    void wartendeBilderSetzen(std::vector<WartendesBild> wert);
    void bildFormatSetzen(BildFormat wert);
    void ocrSchritteSetzen(int wert);

    // --- folder and loading -----------------------------------------------------
    static constexpr const char* lesezeichenSchluessel = "MervaskOrdner";

    // Restores the folder from "MervaskOrdner", starts the watcher and loads; runs at creation.
    void lesezeichenWiederherstellen();
    // Adopts a folder the user chose or the store handed over; refuses one that cannot hold the accounts.
    void ordnerSetzen(const std::filesystem::path& ordner);
    std::optional<KontenOrdner> kontenOrdner() const;
    void beobachterStarten();
    // Reloads in the background; a request during a load gives one more load after it.
    void laden();

    // --- lookups ----------------------------------------------------------------
    std::optional<Konto> konto(std::string_view dateiname) const;
    std::vector<Konto> offeneKonten() const;
    Dezimal gesamtSaldo() const;
    std::optional<Kontoart> kontoartVon(std::string_view dateiname) const;

    // --- settings files ---------------------------------------------------------
    void kontenEinstellungenSchreiben(const KontenEinstellungen& neu);
    void importhinweiseSchreiben(const Importhinweise& neu);

    // --- import ------------------------------------------------------------------
    // Sorts the chosen files and folders into bank exports and screenshots.
    void dateienImportieren(const std::vector<std::filesystem::path>& auswahl);
    void naechsterImport();
    void alleImporteAbbrechen();
    // Writes the previewed plan when the account file still gives the same plan.
    bool importieren(const ImportPlan& plan, QUndoStack* undo);
    // Writes a full import when its file is still as planned; otherwise plans it anew.
    bool vollImportieren(const VollPlan& plan, std::optional<Kontoart> art, QUndoStack* undo);
    void vollZielAendern(const std::string& getippt);
    bool depotImportieren(const DepotPlan& plan, QUndoStack* undo);

    // --- screenshots -------------------------------------------------------------
    // Drops the first waiting image.
    void bildVerwerfen();
    // Reads the first waiting image as `format` in the background into a full-import plan.
    // Needs the accounts folder; one run at a time.
    void bilderLesen(BildFormat format);
    // Ends the running recognition; its image is dropped without plan or message.
    void ocrAbbrechen();

    // --- accounts and hand-entered rows ----------------------------------------
    bool kontoAnlegen(const std::string& dateiname, QUndoStack* undo);
    std::optional<std::string> kontoUmbenennen(const std::string& dateiname, const std::string& getippt);
    bool kontoEntfernen(const std::string& dateiname);
    bool zeileEintragen(const Konto& konto, Zeile zeile, QUndoStack* undo);
    bool zeileLoeschen(const Konto& konto, std::int64_t index, QUndoStack* undo);

    // --- undo and redo of a write ----------------------------------------------
    // One write of an account or depot file, as the undo step holds it.
    struct Schreibschritt {
        std::optional<std::filesystem::path> sicherung;  // none: the write created the file
        std::string datei;
        KontenOrdner::Bereich bereich = KontenOrdner::Bereich::konten;
        std::string geschrieben;                  // the bytes the write left
        std::optional<std::string> vorher;         // what the undo left (none: no file); set by the undo
    };
    // Puts the file back as it was before the write, when it still holds what the write left.
    bool schreibenWiderrufen(Schreibschritt& schritt);
    // Writes the step's bytes again, when the file still holds what the undo left.
    bool schreibenWiederholen(Schreibschritt& schritt);

signals:
    void ordnerURLChanged();
    void kontenChanged();
    void kontenEinstellungenChanged();
    void importhinweiseChanged();
    void zeigeKontenEinstellungenChanged();
    void fixChanged();
    void einnahmenErwartetChanged();
    void laedtChanged();
    void fehlermeldungChanged();
    void zuletztGelesenChanged();
    void zeigeDateiwahlChanged();
    void zeigeOrdnerwahlChanged();
    void zeigeNeuesKontoChanged();
    void importExportChanged();
    void depotPlanChanged();
    void vollPlanChanged();
    void depotsChanged();
    void importWarteschlangeChanged();
    void importGesamtChanged();
    void beobachterChanged();
    void ocrLaeuftChanged();
    void wartendeBilderChanged();
    void bildFormatChanged();
    void ocrSchritteChanged();
    // After every applied load.
    void geladen();

private:
    struct Ladeergebnis;

    void ladenFertig(std::shared_ptr<Ladeergebnis> e);
    void ladenAnwenden(Ladeergebnis& e);
    void spaeterLaden();
    void portfolioPlanen(const std::vector<DepotPosition>& positionen);
    // A write as the folder made it, with the bytes it wrote.
    struct Geschrieben {
        KontenOrdner::Aenderung aenderung;
        std::string bytes;
    };
    // Read-decide-write of one file under the folder's lock: `machen` gets the file as it is now
    // and gives the bytes to write, or nothing to leave it. On failure it shows
    // "<fehlerAnfang>: <reason>" and gives nothing.
    std::optional<Geschrieben> dateiAendern(
        const KontenOrdner& ordner, const std::string& datei, KontenOrdner::Bereich bereich, std::string_view fehlerAnfang,
        const std::function<std::optional<std::string>(const std::optional<std::string>&)>& machen);
    // The write as one step of the undo stack, when there is one.
    void schrittMerken(QUndoStack* undo, Geschrieben g, const std::string& datei, KontenOrdner::Bereich bereich,
                       const QString& name);
    Zeitpunkt jetzt() const;
    QSettings& einstellungen() const;
    std::filesystem::path appOrdner() const;

    Umgebung umgebung_;
    mutable std::unique_ptr<QSettings> eigeneEinstellungen_;

    std::optional<std::filesystem::path> ordnerURL_;
    std::vector<Konto> konten_;
    KontenEinstellungen kontenEinstellungen_;
    Importhinweise importhinweise_;
    bool zeigeKontenEinstellungen_ = false;
    std::optional<FixeAusgaben> fix_;
    std::vector<EinnahmeErwartet> einnahmenErwartet_;
    bool laedt_ = false;
    std::optional<std::string> fehlermeldung_;
    std::optional<Zeitpunkt> zuletztGelesen_;
    bool zeigeDateiwahl_ = false;
    bool zeigeOrdnerwahl_ = false;
    bool zeigeNeuesKonto_ = false;
    std::optional<Export> importExport_;
    std::optional<DepotPlan> depotPlan_;
    std::optional<VollPlan> vollPlan_;
    VollNeuPlanen vollNeuPlanen_;
    std::vector<DepotDatei> depots_;
    std::vector<Export> importWarteschlange_;
    std::int64_t importGesamt_ = 0;
    std::unique_ptr<OrdnerBeobachter> beobachter_;
    bool ocrLaeuft_ = false;
    std::vector<WartendesBild> wartendeBilder_;
    BildFormat bildFormat_ = BildFormat::sapBetriebsrente;
    int ocrSchritte_ = 0;

    // The state a recognition run shares with its background task; the run stops when the
    // model goes.
    struct OcrLauf {
        std::atomic<bool> stopp{false};
        std::atomic<int> schritte{0};
    };
    struct OcrHalter {
        std::shared_ptr<OcrLauf> lauf;
        ~OcrHalter() {
            if (lauf) lauf->stopp = true;
        }
    };
    OcrHalter ocr_;

    // Loads: one at a time; a request during one asks for one more.
    bool ladenLaeuft_ = false;
    bool nochmalLaden_ = false;
    std::uint64_t ladeGeneration_ = 0;
    std::uint64_t angewandteGeneration_ = 0;
};
