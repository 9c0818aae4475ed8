#pragma once
// How the household's electricity divides between the house and the two cars,
// how much came from the grid and the solar panels, and what a wallbox charging
// only from the solar surplus would save: key figures, assumptions, two monthly
// charts, a year picker and the monthly table. Reads "Nebenkosten", "EVLadungen"
// and the phone's "Tiloma.json"; writes only its four settings.
#include <QAbstractTableModel>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Brovane/ansicht/BereichAnsicht.h"
#include "Brovane/haushalt/NebenkostenAnsicht.h"
#include "core/haushalt/EVAuswertung.h"

class Diagramm;
class QLabel;
class QLineEdit;
class QSettings;
class QTableView;
class QVBoxLayout;
class SegmentAuswahl;

// The months of the table, newest first.
class EVMonateModell : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit EVMonateModell(QObject* eltern = nullptr) : QAbstractTableModel(eltern) {}
    void setzen(std::vector<EVMonat> monate, EVPreise preise);
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : static_cast<int>(monate_.size()); }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : 9; }
    QVariant data(const QModelIndex& i, int rolle) const override;
    QVariant headerData(int abschnitt, Qt::Orientation o, int rolle) const override;

private:
    std::vector<EVMonat> monate_;
    EVPreise preise_;
};

class NebenkostenEVAnsicht : public QWidget, public BehaeltWahl {
    Q_OBJECT
public:
    // The month before which the cars' energy is assumed.
    static constexpr std::int64_t abJahr = 2026;
    static constexpr std::int64_t abMonat = 11;

    // `einstellungen` null: the application's settings. `uhr` empty: the system clock.
    NebenkostenEVAnsicht(TilomaDaten& daten, QSettings* einstellungen = nullptr, HaushaltUhr uhr = {},
                         QWidget* eltern = nullptr);
    ~NebenkostenEVAnsicht() override;

    // "Mär 2026"
    static QString monatsLabel(std::int64_t jahr, std::int64_t monat);
    // Height of the monthly table for n rows of 28 below a header of `kopf`: min(n × 28 + kopf + 8, 620).
    static int tabellenHoehe(int zeilen, int kopf = 28);

    // What the view shows, computed when tables, settings or the phone's data change.
    struct Stand {
        std::vector<EVMonat> monate;
        std::vector<EVMonat> fenster;
        EVAuswertung::Summe summe;
        double ersparnis = 0;
        std::vector<std::int64_t> jahre;
        // Which charging data were used: from the table (true) or from "Tiloma.json".
        bool ausTabelle = true;
    };
    // Nothing without the table "Nebenkosten" or its date column.
    static std::optional<Stand> berechnen(const TilomaDaten& daten, const EVLadungen& jsonLadungen, const EVAnnahme& annahme,
                                          const EVPreise& preise, Zeitpunkt jetzt);

    const std::optional<Stand>& stand() const { return stand_; }
    double bezugCent() const { return bezugCent_; }
    double einspeisungCent() const { return einspeisungCent_; }
    double i3() const { return i3_; }
    double ioniq() const { return ioniq_; }
    // Sets a setting as its field does and stores it.
    void einstellungSetzen(const QString& schluessel, double wert);
    std::int64_t jahr() const { return jahr_; }
    void jahrSetzen(std::int64_t jahr);
    // The chosen year (0: all), kept when a reload builds the view anew.
    QVariant wahl() const override { return QVariant::fromValue<qlonglong>(jahr_); }
    void wahlSetzen(const QVariant& wahl) override;

    // The five key figures: label, value, line below.
    struct Kennzahl {
        QString titel, wert, darunter;
    };
    std::vector<Kennzahl> kennzahlen() const;
    std::vector<EVMonat> gezeigteMonate() const;

    // Whether the read of "Tiloma.json" has ended.
    bool jsonGeladen() const { return jsonGeladen_; }
    QLabel* hinweis() const { return hinweis_; }
    QTableView* tabelle() const { return tabelle_; }
    EVMonateModell* modell() const { return modell_; }
    SegmentAuswahl* jahrAuswahl() const { return jahrAuswahl_; }
    Diagramm* verbrauchsDiagramm() const { return verbrauch_; }
    Diagramm* netzDiagramm() const { return netz_; }
    QLineEdit* feld(const QString& schluessel) const;
    // Null while the content is shown.
    QWidget* keineDaten() const { return keineDaten_; }

signals:
    void neuBerechnet();

private:
    void neuBerechnen();
    void anzeigen();
    void tabelleAnzeigen();
    void jsonLaden();
    QSettings& einstellungen() const;
    EVPreise preise() const { return {bezugCent_ / 100, einspeisungCent_ / 100}; }

    TilomaDaten& daten_;
    QSettings* einstellungen_;
    mutable std::unique_ptr<QSettings> eigene_;
    HaushaltUhr uhr_;
    double bezugCent_ = 30;
    double einspeisungCent_ = 8;
    double i3_ = 1;
    double ioniq_ = 2;
    EVLadungen jsonLadungen_;
    bool jsonGeladen_ = false;
    std::shared_ptr<std::uint64_t> generation_;
    std::int64_t jahr_ = 0;
    std::optional<Stand> stand_;

    QWidget* keineDaten_ = nullptr;
    QWidget* inhalt_ = nullptr;
    QLabel* hinweis_ = nullptr;
    std::vector<QLabel*> kennWerte_;
    std::vector<QLabel*> kennZeilen_;
    std::vector<QLineEdit*> felder_;
    Diagramm* verbrauch_ = nullptr;
    Diagramm* netz_ = nullptr;
    SegmentAuswahl* jahrAuswahl_ = nullptr;
    QTableView* tabelle_ = nullptr;
    EVMonateModell* modell_ = nullptr;
};
