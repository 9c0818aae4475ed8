#pragma once
// "Ausgaben" › "Monat": the phone's table "Ausgaben" month by month, income
// (amounts of 0 or more), spending and balance, in year blocks newest first
// under a grand total. The search narrows the rows counted.
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Brovane/ansicht/BereichAnsicht.h"
#include "core/basis/Dezimal.h"
#include "core/basis/Tabelle.h"

class QStandardItemModel;
class QTableView;

class AusgabenMonateAnsicht : public QWidget, public SucheAnnehmen {
    Q_OBJECT
public:
    struct Summe {
        Dezimal ein;
        Dezimal aus;
        bool operator==(const Summe&) const = default;
    };
    struct Monat {
        int monat = 0;
        Summe summe;
        bool operator==(const Monat&) const = default;
    };
    struct Jahr {
        std::int64_t id = 0;
        Summe summe;
        std::vector<Monat> monate;  // newest first
        bool operator==(const Jahr&) const = default;
    };
    struct Auswertung {
        std::vector<Jahr> jahre;  // newest first
        Summe gesamt;
    };

    // The rows that count at all, read once per table: month key, amount and the folded cells.
    struct Vorbereitet {
        struct Zeile {
            std::int64_t schluessel = 0;  // year × 100 + month
            Dezimal betrag;
            std::vector<std::string> gefaltet;
        };
        std::vector<Zeile> zeilen;
    };
    static Vorbereitet vorbereiten(const std::optional<Tabelle>& tabelle);
    static Auswertung auswerten(const Vorbereitet& v, const QString& suche);
    static Auswertung auswertung(const std::optional<Tabelle>& tabelle, const QString& suche) {
        return auswerten(vorbereiten(tabelle), suche);
    }
    static QString monatsName(std::int64_t jahr, int monat);

    AusgabenMonateAnsicht(std::optional<Tabelle> tabelle, const QString& suche, QWidget* eltern = nullptr);
    void sucheSetzen(const QString& suche) override;

    const Auswertung& ergebnis() const { return ergebnis_; }
    QStandardItemModel* modell() const { return modell_; }
    QTableView* raster() const { return raster_; }
    // "Keine Buchungen" while shown, else null.
    QWidget* platzhalter() const { return platzhalter_; }

private:
    void zeigen();

    Vorbereitet vorbereitet_;
    QString suche_;
    Auswertung ergebnis_;
    QStandardItemModel* modell_;
    QTableView* raster_;
    QWidget* inhalt_;
    QWidget* platzhalter_ = nullptr;
};
