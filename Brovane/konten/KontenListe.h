#pragma once
// The overview of all account files: balance, latest booking and number of bookings per
// account, open and closed accounts in two sections, the open accounts' total in the subtitle.
#include <QAbstractItemModel>
#include <QSortFilterProxyModel>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/basis/Tag.h"

class AppModell;
class KeinInhalt;
class QStackedWidget;
class QTreeView;

struct KontoZeile {
    std::string id;  // file name
    std::string name;
    Dezimal saldo;
    std::optional<Tag> letzte;
    std::int64_t anzahl = 0;
    bool geschlossen = false;

    bool operator==(const KontoZeile&) const = default;
};

// Two sections ("Offen", "Geschlossen" when there are closed accounts) with their rows; the
// figures are taken once per load.
class KontenListenModell : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Spalte { konto, saldo, letzte, anzahl, spaltenAnzahl };
    static constexpr int idRolle = Qt::UserRole + 1;

    using QAbstractItemModel::QAbstractItemModel;

    void zeilenSetzen(std::vector<KontoZeile> offen, std::vector<KontoZeile> geschlossen);
    const std::vector<KontoZeile>& offen() const { return abschnitte_[0]; }
    const std::vector<KontoZeile>& geschlossen() const { return abschnitte_[1]; }
    int abschnittAnzahl() const { return abschnitte_[1].empty() ? 1 : 2; }
    // Typed comparison of two rows of one section.
    int vergleichen(int spalte, int abschnitt, int a, int b) const;

    QModelIndex index(int zeile, int spalte, const QModelIndex& p = {}) const override;
    QModelIndex parent(const QModelIndex& i) const override;
    int rowCount(const QModelIndex& p = {}) const override;
    int columnCount(const QModelIndex& p = {}) const override;
    QVariant data(const QModelIndex& i, int rolle) const override;
    QVariant headerData(int section, Qt::Orientation o, int rolle) const override;
    Qt::ItemFlags flags(const QModelIndex& i) const override;

private:
    std::vector<KontoZeile> abschnitte_[2];
};

class KontenListenSortierung : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex& links, const QModelIndex& rechts) const override;
};

class KontenListe : public QWidget {
    Q_OBJECT
public:
    // `auswahl` gets the file name of a clicked account.
    KontenListe(AppModell& modell, std::function<void(const std::string&)> auswahl, QWidget* eltern = nullptr);

    void aktualisieren();
    QString titel() const;
    QString untertitel() const { return untertitel_; }
    // File names in the order shown, per section.
    std::vector<std::string> angezeigt(int abschnitt) const;
    void sortieren(int spalte, Qt::SortOrder richtung);
    QTreeView* ansicht() const { return ansicht_; }
    KontenListenModell* modell() const { return zeilen_; }
    // The panel "Keine Konten" while shown, else null.
    KeinInhalt* leerHinweis() const;

private:
    AppModell& modell_;
    std::function<void(const std::string&)> auswahl_;
    KontenListenModell* zeilen_;
    KontenListenSortierung* sortierung_;
    QTreeView* ansicht_;
    QStackedWidget* stapel_;
    KeinInhalt* leer_;
    QString untertitel_;
};
