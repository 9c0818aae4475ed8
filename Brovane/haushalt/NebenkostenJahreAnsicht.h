#pragma once
// One meter's consumption as months against years, each value coloured like a
// traffic light against the same month's average, with arrows through the
// visible meters. Reads "Nebenkosten" and the meter settings; writes nothing.
#include <QAbstractTableModel>
#include <QColor>
#include <QWidget>
#include <optional>

#include "Brovane/ansicht/BereichAnsicht.h"
#include "Brovane/haushalt/NebenkostenAnsicht.h"
#include "core/haushalt/Ampel.h"

class QLabel;
class QTableView;
class QToolButton;

class JahreModell : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int ampelRolle = Qt::UserRole + 1;

    explicit JahreModell(QObject* eltern = nullptr) : QAbstractTableModel(eltern) {}
    void setzen(const Jahresuebersicht& j, const Messpunkt& punkt, std::int64_t schwelle, bool umgedreht);

    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : 13; }
    int columnCount(const QModelIndex& p = {}) const override {
        return p.isValid() ? 0 : static_cast<int>(j_.jahre.size()) + 2;
    }
    QVariant data(const QModelIndex& i, int rolle) const override;
    QVariant headerData(int abschnitt, Qt::Orientation o, int rolle) const override;

    // The cell's traffic light; nothing for an empty cell or a month without average.
    std::optional<Ampel> ampel(int monat, int jahrSpalte) const;

private:
    Jahresuebersicht j_;
    Messpunkt punkt_;
    std::int64_t schwelle_ = 10;
    bool umgedreht_ = false;
};

class NebenkostenJahreAnsicht : public QWidget, public BehaeltWahl {
    Q_OBJECT
public:
    NebenkostenJahreAnsicht(TilomaDaten& daten, std::optional<Tabelle> tabelle, HaushaltUhr uhr = {},
                            QWidget* eltern = nullptr);

    static QString monatsName(int monat);

    // The visible meters in column order.
    std::vector<Messpunkt> sichtbar() const;
    int index() const { return index_; }
    void voriger();
    void naechster();
    // The meter shown, or nothing while a placeholder is shown.
    std::optional<Messpunkt> gezeigt() const;
    // The meter shown by its name, kept when a reload builds the view anew.
    QVariant wahl() const override;
    void wahlSetzen(const QVariant& wahl) override;

    QLabel* titel() const { return titel_; }
    QToolButton* vorigerKnopf() const { return voriger_; }
    QToolButton* naechsterKnopf() const { return naechster_; }
    JahreModell* modell() const { return modell_; }
    QTableView* raster() const { return raster_; }
    // "Keine Daten" or "Keine Zähler", null while the grid is shown.
    QWidget* platzhalter() const { return platzhalter_; }

private:
    void berechnen();

    TilomaDaten& daten_;
    std::optional<Tabelle> tabelle_;
    HaushaltUhr uhr_;
    std::optional<NebenkostenAuswertung> auswertung_;
    int index_ = 0;
    QWidget* inhalt_ = nullptr;
    QWidget* platzhalter_ = nullptr;
    QLabel* titel_ = nullptr;
    QToolButton* voriger_ = nullptr;
    QToolButton* naechster_ = nullptr;
    JahreModell* modell_ = nullptr;
    QTableView* raster_ = nullptr;
};
