#pragma once
// The bookings table: rows built once per account, search text and load (BuchungZeile), an
// item model holding their texts and sort keys, a stable sort (equal keys keep the rows'
// order), several selected rows, a context menu and copying as tab-separated lines.
#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/basis/Tag.h"
#include "core/konten/Konto.h"

class QMenu;
class QTableView;

struct BuchungZeile {
    std::string id;     // file name, "#", booking id: unique across accounts
    std::string konto;  // display name
    std::optional<Tag> datum;
    std::optional<Tag> wertstellung;  // the booking day when the value day is missing
    std::string art, beschreibung, gegenpartei, referenz;
    Dezimal betrag;                   // with the account's sign
    std::optional<Dezimal> saldo;     // running balance, account view only
    std::int64_t position = 0;        // the booking's row in the account table
    bool manuell = false;

    bool operator==(const BuchungZeile&) const = default;
};

namespace BuchungZeilen {

// The bookings of one account that match the search (all for a blank text), in file order.
std::vector<BuchungZeile> ausKonto(const Konto& konto, std::string_view suche);
// The hits over all accounts in the search's order; no balances, never hand-entered.
std::vector<BuchungZeile> ausSuche(const std::vector<Konto>& konten, std::string_view suche);
// One line per row whose id is given, in the order of `zeilen`: day, text, counterparty, amount.
QString kopierText(const std::vector<BuchungZeile>& zeilen, const std::set<std::string>& ids);

}  // namespace BuchungZeilen

class BuchungenModell : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Spalte { datum, konto, beschreibung, gegenpartei, art, wertstellung, betrag, saldo, loeschen, spaltenAnzahl };
    static constexpr int idRolle = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    void zeilenSetzen(std::vector<BuchungZeile> zeilen, bool mitLoeschen);
    const std::vector<BuchungZeile>& zeilen() const { return zeilen_; }
    bool mitLoeschen() const { return mitLoeschen_; }

    int rowCount(const QModelIndex& p = {}) const override;
    int columnCount(const QModelIndex& p = {}) const override;
    QVariant data(const QModelIndex& i, int rolle) const override;
    QVariant headerData(int section, Qt::Orientation o, int rolle) const override;

    // Typed comparison of two rows in a column; 0 when equal.
    int vergleichen(int spalte, int a, int b) const;

private:
    struct Texte {
        QString datum, wertstellung, betrag, saldo, konto, beschreibung, gegenpartei, art, hilfe;
    };
    std::vector<BuchungZeile> zeilen_;
    std::vector<Texte> texte_;
    // Day numbers of booking and value day, made once: sorting compares them many times.
    std::vector<std::int64_t> datumSchluessel_, wertSchluessel_;
    bool mitLoeschen_ = false;
};

// Sorts by the model's typed keys; rows with equal keys keep their order in the model.
class BuchungenSortierung : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex& links, const QModelIndex& rechts) const override;
};

class BuchungenTabelle : public QWidget {
    Q_OBJECT
public:
    using Loeschen = std::function<void(const BuchungZeile&)>;

    explicit BuchungenTabelle(QWidget* eltern = nullptr);

    // New rows; the sort order stays, the selection keeps the ids still present. The columns
    // "Konto", "Saldo" and the delete column are shown as given whenever these change.
    void setzen(std::vector<BuchungZeile> zeilen, bool mitKonto, bool mitSaldo, Loeschen loeschen);

    const std::vector<BuchungZeile>& zeilen() const { return modell_->zeilen(); }
    // Ids in the order shown.
    std::vector<std::string> angezeigt() const;
    std::set<std::string> auswahl() const;
    void auswahlSetzen(const std::set<std::string>& ids);

    // The rows a context menu at a row concerns: the selection when the row is in it, else the row.
    std::set<std::string> betroffen(const std::string& id) const;
    QMenu* kontextMenue(const std::set<std::string>& ids, QWidget* eltern);
    void kopieren(const std::set<std::string>& ids) const;
    void loeschenAnfragen(const std::string& id);

    // As a click on the column title does; "Saldo" and the delete column do not sort.
    void sortieren(int spalte, Qt::SortOrder richtung);

    QTableView* ansicht() const { return ansicht_; }
    BuchungenModell* modell() const { return modell_; }
    BuchungenSortierung* sortierung() const { return sortierung_; }

private:
    const BuchungZeile* finden(const std::string& id) const;

    BuchungenModell* modell_;
    BuchungenSortierung* sortierung_;
    QTableView* ansicht_;
    Loeschen loeschen_;
    std::optional<bool> mitKonto_, mitSaldo_, mitLoeschen_;
};
