#pragma once
// LVAuswertungAnsicht: the life-insurance and pension contracts, evaluated in the
// background: figures over the running contracts, the contract table with its sum row
// and payout pickers, and the chosen contract's figures, pension factor, hand-entered
// rows, legend, charts, yearly table and notes. Writes only the payout kind and the
// pension factor into "Konten.csv" (through the accounts model).
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Brovane/konten/KontenAnzeige.h"
#include "Brovane/konten/ManuelleEintraegeBlock.h"
#include "core/basis/Tag.h"
#include "core/konten/Konto.h"
#include "core/vermoegen/LVSicht.h"
#include "core/vermoegen/Vermoegen.h"

class AppModell;
class TilomaDaten;
class Zahlfeld;
class Diagramm;
class KeinInhalt;
class ManuelleEintraegeBlock;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QStackedLayout;
class QUndoStack;
class QVBoxLayout;
class SegmentAuswahl;
class ZellenTabelle;

// The pension factor of one contract: guaranteed monthly pension per 10,000 € of capital.
class RentenfaktorFeld : public QWidget {
    Q_OBJECT
public:
    RentenfaktorFeld(AppModell& modell, LVSicht k, QWidget* eltern = nullptr);
    // Another contract in the same place: its factor is loaded, typing not stored is dropped.
    void vertragSetzen(LVSicht k);
    void laden();
    void speichern();
    Zahlfeld* feld() const { return feld_; }
    QLabel* unterschrift() const { return unterschrift_; }
    QString unterschriftText() const;

private:
    void unterschriftAktualisieren();
    AppModell& modell_;
    LVSicht k_;
    Zahlfeld* feld_ = nullptr;
    QLabel* unterschrift_ = nullptr;
};

class LVAuswertungAnsicht : public QWidget {
    Q_OBJECT
public:
    struct Umgebung {
        std::function<Tag()> heute;  // empty: today by the system clock
        QUndoStack* undo = nullptr;
        KontenAnzeige::Nachfrage nachfrage;
        // Called in the background before an evaluation of the given generation (tests hold one back).
        std::function<void(std::uint64_t generation)> vorDemRechnen;
    };

    LVAuswertungAnsicht(AppModell& modell, TilomaDaten& daten, std::optional<std::string> depotDatei, Umgebung umgebung,
                        QWidget* eltern = nullptr);
    ~LVAuswertungAnsicht() override;

    // --- pure parts -----------------------------------------------------------------
    static std::vector<LVSicht> sichtenBerechnen(const std::vector<Konto>& konten,
                                                 const std::vector<VermoegenStand>& vermoegen,
                                                 const std::optional<std::string>& depotDatei, const Tag& heute);
    // Per account file, the insurance years holding hand-entered rows.
    static std::map<std::string, std::set<std::int64_t>> manuelleJahre(const std::vector<Konto>& konten,
                                                                       const std::vector<LVSicht>& sichten);
    static const LVSicht* auswahl(const std::vector<LVSicht>& sichten, const std::optional<std::string>& gewaehlt);
    static QStringList entwicklungLegende(double g);
    static QStringList erklaerung(const LVSicht* k, double g);
    static QString prognoseHinweis(const LVSicht& k);
    static QString laufzeitText(const Rentenbilanz& b);
    static QString kopfZeile(const LVSicht& k, const QString& stichtag);
    static QString stichtagText(const LVSicht& k);
    static QString jahresText(std::int64_t jahrZahl) { return QString::number(jahrZahl); }
    // "01.03.2005"
    static QString tagText(const Tag& t);
    // "12,5" from the days between two days ÷ 365.25.
    static QString jahreSpanne(const Tag& a, const Tag& b);
    // "2,5" from years as a fraction.
    static QString jahreText(double jahre);

    // --- state ----------------------------------------------------------------------
    bool geladen() const { return geladen_; }
    const std::vector<LVSicht>& sichten() const { return sichten_; }
    const std::optional<std::string>& gewaehlt() const { return gewaehlt_; }
    const LVSicht* auswahl() const { return auswahl(sichten_, gewaehlt_); }
    bool neueFirst() const { return neueFirst_; }
    void neueFirstSetzen(bool n);
    const std::map<std::string, std::set<std::int64_t>>& manuelleJahreCache() const { return cache_; }
    std::uint64_t generation() const { return generation_; }
    // Starts an evaluation (also done on every change of accounts or asset register).
    void laden();
    // Applies an evaluation's result on the GUI thread; one of an older generation is dropped.
    void anwenden(std::uint64_t generation, std::vector<LVSicht> sichten,
                  std::map<std::string, std::set<std::int64_t>> cache);

    // --- parts, for tests -------------------------------------------------------------
    ZellenTabelle* vertragsTabelle() const { return tabelle_; }
    ZellenTabelle* jahresTabelle() const { return jahre_; }
    QWidget* kennzahlen() const { return kennzahlen_; }
    QWidget* kennzahlenZeile() const { return zeile_; }
    RentenfaktorFeld* rentenfaktorFeld() const { return feld_; }
    ManuelleEintraegeBlock* manuelleEintraege() const { return block_; }
    SegmentAuswahl* auszahlungWahl() const { return wahl_; }
    Diagramm* wertDiagramm() const { return wertDiagramm_; }
    Diagramm* bilanzDiagramm() const { return bilanzDiagramm_; }
    QWidget* legende() const { return legende_; }
    QLabel* prognose() const { return prognose_; }
    QLabel* riester() const { return riester_; }
    QWidget* erklaerungsBox() const { return erklaerung_; }
    KeinInhalt* leer() const { return leer_; }
    QWidget* fortschritt() const { return fortschritt_; }
    QWidget* seite() const { return seite_; }

signals:
    // After an evaluation was applied.
    void ausgewertet();

private:
    void planen();
    void allesZeigen();
    void kennzahlenZeigen();
    void tabelleZeigen();
    void bereichZeigen();
    void zeileZeigen(const LVSicht& k);
    void jahreZeigen(const LVSicht& k);
    void erklaerungZeigen();
    void auszahlungSchreiben(const std::string& datei, int art);
    Tag heute() const;

    AppModell& modell_;
    TilomaDaten& daten_;
    std::optional<std::string> depotDatei_;
    Umgebung umgebung_;
    std::optional<std::string> gewaehlt_;
    bool neueFirst_ = true;
    std::vector<LVSicht> sichten_;
    bool geladen_ = false;
    std::map<std::string, std::set<std::int64_t>> cache_;
    std::uint64_t generation_ = 0;
    bool geplant_ = false;
    bool waehltGerade_ = false;

    QStackedLayout* stapel_;
    QWidget* fortschritt_;
    KeinInhalt* leer_;
    QWidget* seite_;
    QVBoxLayout* spalte_;
    QWidget* kennzahlen_ = nullptr;
    QVBoxLayout* kennHalter_;
    ZellenTabelle* tabelle_;
    QWidget* bereich_;
    QVBoxLayout* bereichLayout_;
    QWidget* zeile_ = nullptr;
    QHBoxLayout* zeileLayout_ = nullptr;
    QWidget* vorFeld_ = nullptr;
    QWidget* nachFeld_ = nullptr;
    QPointer<RentenfaktorFeld> feld_;
    QPointer<ManuelleEintraegeBlock> block_;
    std::string bereichDatei_;
    SegmentAuswahl* wahl_ = nullptr;
    QWidget* legende_ = nullptr;
    QCheckBox* neueFirstKnopf_ = nullptr;
    QWidget* diagramme_ = nullptr;
    Diagramm* wertDiagramm_ = nullptr;
    Diagramm* bilanzDiagramm_ = nullptr;
    ZellenTabelle* jahre_ = nullptr;
    QLabel* prognose_ = nullptr;
    QLabel* riester_ = nullptr;
    QWidget* erklaerung_ = nullptr;
    QVBoxLayout* erklaerHalter_;
};
