#pragma once
// The daily values of "Gewicht" and "Kalorien" over time, each with its goal as a
// dashed line and one sentence on whether the recent course heads for it.
// Reads "Gewohnheiten" and "GewohnheitenListe"; writes nothing.
#include <QDateTime>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "Brovane/ansicht/BereichAnsicht.h"
#include "core/basis/Tabelle.h"
#include "core/haushalt/Verlaufstrend.h"

class QChartView;
class QLabel;
class QVBoxLayout;
class TilomaDaten;

class GewohnheitenEntwicklung : public QWidget, public FolgtDenDaten {
    Q_OBJECT
public:
    struct Punkt {
        QDateTime datum;
        double wert = 0;
        bool operator==(const Punkt&) const = default;
    };
    struct Ziel {
        double zielwert = 0;
        std::string richtung;
        std::string einheit;
        bool operator==(const Ziel&) const = default;
    };
    // What one section shows, computed when the tables change.
    struct Abschnitt {
        std::string name;
        std::vector<Punkt> punkte;
        std::optional<Ziel> ziel;
        std::optional<Verlaufstrend> trend;
    };

    static const std::vector<std::string>& gewohnheiten();

    explicit GewohnheitenEntwicklung(TilomaDaten& daten, QWidget* eltern = nullptr);

    static std::vector<Punkt> punkte(const Tabelle* gewohnheiten, const std::string& name);
    static std::optional<Ziel> ziel(const Tabelle* liste, const std::string& name);
    static Abschnitt abschnitt(const Tabelle* gewohnheiten, const Tabelle* liste, const std::string& name);

    const std::vector<Abschnitt>& abschnitte() const { return abschnitte_; }
    // The chart of a habit, or null when it has no values.
    QChartView* diagramm(const std::string& name) const;

    void datenGeaendert();

private:
    TilomaDaten& daten_;
    std::vector<Abschnitt> abschnitte_;
    QWidget* spalte_ = nullptr;
    QVBoxLayout* spaltenLayout_ = nullptr;
};
