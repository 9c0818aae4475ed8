#pragma once
// The bookings table: rows built once per account, search text and load (BuchungZeile), an
// item model holding their numeric sort keys and making cell texts when a cell is shown, a
// stable sort (equal keys keep the rows' order), several selected rows, a context menu and
// copying as tab-separated lines.
#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/basis/Tag.h"
#include "core/konten/Konto.h"

class KontoZeilen;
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
    // The given bookings of one account (positions in file order). The model keeps the shared
    // account, no copy of each row: a row's values are read when it is shown or sorted.
    void kontoSetzen(std::shared_ptr<const KontoZeilen> konto, std::vector<std::int32_t> treffer, bool mitLoeschen);
    // The rows as values, for an account made on the first call after kontoSetzen.
    const std::vector<BuchungZeile>& zeilen() const;
    bool mitLoeschen() const { return mitLoeschen_; }
    std::string id(int zeile) const;
    // The rows whose id is given, in the model's order; without making the others.
    std::vector<BuchungZeile> zeilenMit(const std::set<std::string>& ids) const;

    QModelIndex index(int zeile, int spalte, const QModelIndex& p = {}) const override;
    int rowCount(const QModelIndex& p = {}) const override;
    int columnCount(const QModelIndex& p = {}) const override;
    QVariant data(const QModelIndex& i, int rolle) const override;
    QVariant headerData(int section, Qt::Orientation o, int rolle) const override;

    // Typed comparison of two rows in a column; 0 when equal.
    int vergleichen(int spalte, int a, int b) const;

private:
    struct Texte {
        int zeile = -1;
        QString datum, wertstellung, betrag, saldo, konto, beschreibung, gegenpartei, art, hilfe;
    };
    // The texts of a row, made on first use and kept in a small cache: a page shows a few dozen
    // rows, while making the texts of every row up front costs far more than the rows themselves.
    const Texte& texte(int zeile) const;
    void schluesselMachen();
    bool manuell(int zeile) const;
    bool negativ(int zeile) const;
    std::string_view text(int spalte, int zeile) const;

    // Rows given as values; for an account a cache that zeilen() fills.
    mutable std::vector<BuchungZeile> zeilen_;
    mutable bool zeilenGemacht_ = true;
    std::shared_ptr<const KontoZeilen> konto_;
    std::vector<std::int32_t> treffer_;
    std::size_t anzahl_ = 0;

    static constexpr std::size_t cacheGroesse = 512;
    mutable std::vector<Texte> texte_;
    // Day numbers and amounts as whole numbers at one scale, made once: sorting compares them
    // many times. Without a common scale (amounts too fine) amounts compare as decimals.
    std::vector<std::int64_t> datumSchluessel_, wertSchluessel_;
    std::vector<__int128> betragSchluessel_;
    bool mitLoeschen_ = false;
};

// Sorts by the model's typed keys; rows with equal keys keep their order in the model.
class BuchungenSortierung : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    // Nothing is filtered out.
    bool filterAcceptsRow(int zeile, const QModelIndex& eltern) const override;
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
    // The given bookings of one account, without the "Konto" column.
    void setzen(std::shared_ptr<const KontoZeilen> konto, std::vector<std::int32_t> treffer, bool mitSaldo,
                Loeschen loeschen);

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
    std::optional<BuchungZeile> finden(const std::string& id) const;
    void spaltenUndAuswahl(const std::set<std::string>& vorher, bool mitKonto, bool mitSaldo);

    BuchungenModell* modell_;
    BuchungenSortierung* sortierung_;
    QTableView* ansicht_;
    Loeschen loeschen_;
    std::optional<bool> mitKonto_, mitSaldo_, mitLoeschen_;
};
