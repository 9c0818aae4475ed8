#pragma once
// The rows of the accounts group in the sidebar: the overview, one group per
// account kind with its accounts, the depot files, and the reordering of the
// accounts of one group by dragging, which writes "Konten.csv".
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/konten/Kontoart.h"

class AppModell;
class QModelIndex;
class QStandardItem;

class KontenZeilen : public QObject {
    Q_OBJECT
public:
    // `konten` is not owned and outlives the rows.
    explicit KontenZeilen(AppModell& konten, QObject* eltern = nullptr);

    AppModell& modell() const { return konten_; }

    // Appends the overview, the groups and the depot rows below the accounts label.
    void fuellen(QStandardItem* kopf) const;

    // Where a dragged account lands: its group and the offset among the group's accounts;
    // nothing when the target is outside the account's own group.
    struct Ziel {
        std::vector<std::string> gruppe;
        std::int64_t quelle = 0;
        std::int64_t ziel = 0;
    };
    static std::optional<Ziel> ziel(const QModelIndex& eltern, int zeile, const QString& datei);
    bool ablegen(const QModelIndex& eltern, int zeile, const QString& datei);

    // Moves the accounts at the offsets of the group before `ziel` and writes the settings.
    void verschieben(const std::vector<std::string>& gruppe, const std::set<std::int64_t>& quellen, std::int64_t ziel);

    // "Bank Plan A" for Depot_Bank_Plan-A.csv.
    static std::string depotName(std::string_view datei);
    // The group's symbol; the archive (no kind) has "archivebox".
    static std::string_view gruppenSymbol(std::optional<Kontoart> art);

signals:
    // The rows must be built anew.
    void geaendert();

private:
    AppModell& konten_;
};
