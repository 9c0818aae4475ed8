#pragma once
// A list of cards made of text lines, painted by one delegate: the meter cards
// and the readings, so that a long list of readings is one item model and not a
// widget per row.
#include <QAbstractListModel>
#include <QColor>
#include <QListView>
#include <QString>
#include <vector>

#include "Brovane/haushalt/HaushaltStil.h"

struct KartenZeile {
    QString links;
    QString rechts;
    // Right of `rechts` in a frame of at least 80 points, text to the right.
    QString rahmen;
    haushaltStil::Schrift schrift = haushaltStil::Schrift::body;
    // Invalid: the palette's text colour.
    QColor farbe;
    QColor farbeRechts;
    QColor farbeRahmen;
    // Digits of equal width on the right.
    bool ziffern = true;
    bool fett = false;
    // A line's further parts after `links`, `abstand` points apart.
    std::vector<QString> teile;
    int abstand = 12;
    bool operator==(const KartenZeile&) const = default;
};

struct Karte {
    QString kennung;
    std::vector<KartenZeile> zeilen;
    bool operator==(const Karte&) const = default;
};

class ZaehlerKartenModell : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int karteRolle = Qt::UserRole + 1;
    explicit ZaehlerKartenModell(QObject* eltern = nullptr) : QAbstractListModel(eltern) {}
    void setzen(std::vector<Karte> karten);
    const std::vector<Karte>& karten() const { return karten_; }
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : static_cast<int>(karten_.size()); }
    QVariant data(const QModelIndex& i, int rolle) const override;

private:
    std::vector<Karte> karten_;
};

// The list view of cards, with its own delegate.
class Kartenliste : public QListView {
    Q_OBJECT
public:
    explicit Kartenliste(QWidget* eltern = nullptr);
    ZaehlerKartenModell* modell() const { return modell_; }

private:
    ZaehlerKartenModell* modell_;
};
