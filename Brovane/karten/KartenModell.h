#pragma once
// The shown cards as a table: "Karte" (with a dot in the card's colour), "Person",
// "Ablauf", "Nummer", "Art".
#include <QAbstractTableModel>
#include <optional>
#include <string>
#include <vector>

#include "core/haushalt/KartenDatei.h"

class KartenModell : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setzen(std::vector<KartenEintrag> karten);
    const std::vector<KartenEintrag>& karten() const { return karten_; }
    // The row of the card with this id; -1 when it is not shown.
    int zeile(const std::string& id) const;
    // The card a context menu or a delete question is about, drawn highlighted apart from
    // the selection; none for no such card.
    void markieren(std::optional<std::string> id);
    const std::optional<std::string>& markiert() const { return markiert_; }

    int rowCount(const QModelIndex& eltern = {}) const override;
    int columnCount(const QModelIndex& eltern = {}) const override;
    QVariant data(const QModelIndex& index, int rolle) const override;
    QVariant headerData(int abschnitt, Qt::Orientation richtung, int rolle) const override;

private:
    std::vector<KartenEintrag> karten_;
    std::optional<std::string> markiert_;
};
