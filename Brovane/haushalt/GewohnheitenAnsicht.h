#pragma once
// The habits of one week as a grid: one row per habit of the phone's habit list,
// one column per day with the day's log entry, and the streak as the phone wrote
// it. Reads the tables "GewohnheitenListe" and "Gewohnheiten"; writes nothing.
#include <QAbstractTableModel>
#include <QDate>
#include <QDateTime>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Brovane/ansicht/BereichAnsicht.h"
#include "core/basis/Tabelle.h"

class QAction;
class QTableView;
class TilomaDaten;

// The two habit tables, indexed once per change of the tables.
struct GewohnheitenIndex {
    struct Gewohnheit {
        std::string name;
        std::string emoji;
        // Nothing when the list has no "Streak" column or the row does not reach it.
        std::optional<std::string> serie;
    };
    struct Eintrag {
        bool erledigt = false;
        // The value under the symbol; nothing for 1, an empty cell or no number.
        std::optional<double> wert;
    };

    // Every list row with a cell, in table order.
    std::vector<Gewohnheit> gewohnheiten;
    // "Habit|Date" as stored to the day's row.
    std::unordered_map<std::string, Eintrag> log;

    static GewohnheitenIndex aus(const Tabelle* liste, const Tabelle* protokoll);
    const Eintrag* eintrag(const std::string& name, const std::string& tag) const;
};

class GewohnheitenModell : public QAbstractTableModel {
    Q_OBJECT
public:
    // The cell's state for the painter: 0 no entry, 1 done, 2 not done.
    static constexpr int zustandRolle = Qt::UserRole + 1;
    static constexpr int wertRolle = Qt::UserRole + 2;
    static constexpr int serieSpalte = 8;

    explicit GewohnheitenModell(QObject* eltern = nullptr) : QAbstractTableModel(eltern) {}

    // Takes the index, the search and the shown days at once.
    void setzen(const GewohnheitenIndex* index, const QString& suche, const std::vector<QDate>& tage);

    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : static_cast<int>(zeilen_.size()); }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : 9; }
    QVariant data(const QModelIndex& i, int rolle) const override;
    QVariant headerData(int abschnitt, Qt::Orientation o, int rolle) const override;

    const std::vector<std::size_t>& zeilen() const { return zeilen_; }

private:
    const GewohnheitenIndex* index_ = nullptr;
    std::vector<std::size_t> zeilen_;
    std::vector<QDate> tage_;
    std::vector<std::string> schluessel_;
};

class GewohnheitenAnsicht : public QWidget, public SucheAnnehmen, public FolgtDenDaten {
    Q_OBJECT
public:
    using Uhr = std::function<QDateTime()>;

    // `uhr` empty: the system clock.
    GewohnheitenAnsicht(TilomaDaten& daten, const QString& suche, Uhr uhr = {}, QWidget* eltern = nullptr);

    void sucheSetzen(const QString& suche) override;

    // The start of the week that holds now in the user's calendar (its first weekday).
    static QDate startWoche(const QDateTime& jetzt);
    // "%04d-%02d-%02d"
    static QString schluessel(const QDate& tag);

    QDate woche() const { return woche_; }
    std::vector<QDate> tage() const;
    void dieseWoche();
    void wocheVerschieben(int tage);

    GewohnheitenModell* modell() const { return modell_; }
    QTableView* tabelle() const { return tabelle_; }
    const GewohnheitenIndex& index() const { return index_; }

    // Reads the tables again.
    void datenGeaendert();

private:
    void anzeigen();

    TilomaDaten& daten_;
    QString suche_;
    Uhr uhr_;
    QDate woche_;
    GewohnheitenIndex index_;
    GewohnheitenModell* modell_;
    QTableView* tabelle_;
};
