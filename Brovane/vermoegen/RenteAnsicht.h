#pragma once
// RenteAnsicht: the household's three pension contracts. The statutory pension of each of
// two persons (contributions, reached or projected pension, payback, the statements over
// time, the hand-entered rows) and the company pension at SAP (four sums and the table of
// its coverage periods). Writes only the setting "drvRenteBasis".
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/basis/Tag.h"
#include "core/konten/Konto.h"

class AppModell;
class Diagramm;
class KeinInhalt;
class ManuelleEintraegeBlock;
class QScrollArea;
class QSettings;
class QUndoStack;
class QVBoxLayout;
class SegmentAuswahl;
class VermoegenSchalter;
class ZellenTabelle;

class RenteAnsicht : public QWidget {
    Q_OBJECT
public:
    struct Vertrag {
        const char* schluessel;
        const char* titel;
        const char* muster;
    };
    static const std::vector<Vertrag>& vertraege();

    // One coverage period of the company pension.
    struct Zeile {
        std::int64_t id = 0;
        bool manuell = false;
        QString von;
        QString bis;
        Dezimal bezuege;
        Dezimal gesamt;
        Dezimal alter;
        Dezimal bu;
        Dezimal hb;
        QString buStufe;
        QString hbStufe;
        bool operator==(const Zeile&) const = default;
        static Zeile ausBuchung(const Buchung& b, std::int64_t i, const Konto& konto);
    };
    struct Summen {
        Dezimal bisher;
        Dezimal gesamt;
        Dezimal finanzierung;
        std::optional<Zeile> laufend;
    };

    struct Umgebung {
        QSettings* einstellungen = nullptr;
        // Shared with the timeline; null: one of the view's own over `einstellungen`.
        VermoegenSchalter* schalter = nullptr;
        std::function<Tag()> heute;
        QUndoStack* undo = nullptr;
    };

    RenteAnsicht(AppModell& modell, Umgebung umgebung, QWidget* eltern = nullptr);

    // The first account, in the model's order, whose lower-cased file name holds the pattern.
    static std::optional<Konto> vertragKonto(const std::vector<Konto>& konten, const std::string& auswahl);
    // Years of pension until the contributions are paid back ("2.0", a point) and whole months.
    static QString rueckzahlJahre(const Dezimal& beitraege, const Dezimal& monatsrente);
    static std::int64_t rueckzahlMonate(const Dezimal& beitraege, const Dezimal& monatsrente);
    // The company pension's rows, the file's last row first.
    static std::vector<Zeile> sapZeilen(const Konto& konto);
    static Summen summen(const std::vector<Zeile>& zeilen, const Tag& heute);

    const std::string& auswahl() const { return auswahl_; }
    void auswahlSetzen(const std::string& schluessel);
    QString basis() const;
    void basisSetzen(const QString& basis);

    // The parts, for tests and the walk.
    SegmentAuswahl* vertragsWahl() const { return vertragsWahl_; }
    SegmentAuswahl* basisWahl() const { return basisWahl_; }
    KeinInhalt* leer() const { return leer_; }
    Diagramm* diagramm() const { return diagramm_; }
    ZellenTabelle* tabelle() const { return tabelle_; }
    ManuelleEintraegeBlock* block() const { return block_; }
    QWidget* inhalt() const { return inhalt_; }

private:
    void aufbauen();
    void gesetzlichBauen(QVBoxLayout* l, const Konto& k);
    void sapBauen(QVBoxLayout* l, const Konto& k);
    Tag heute() const;

    AppModell& modell_;
    Umgebung umgebung_;
    VermoegenSchalter* schalter_;
    std::string auswahl_ = "drv-ulvard";

    SegmentAuswahl* vertragsWahl_ = nullptr;
    QScrollArea* flaeche_ = nullptr;
    QWidget* inhalt_ = nullptr;
    SegmentAuswahl* basisWahl_ = nullptr;
    KeinInhalt* leer_ = nullptr;
    Diagramm* diagramm_ = nullptr;
    ZellenTabelle* tabelle_ = nullptr;
    ManuelleEintraegeBlock* block_ = nullptr;
};
