#pragma once
// The phone's own budget from "Tiloma.json", read only: a page per month
// (MeinBudgetAnsicht) and two tables of all bookings and the plan
// (MeinBudgetTabelle). Both read the file in the background; only the newest
// load applies.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/basis/Tag.h"
#include "core/budget/MeinBudget.h"

class QAbstractItemModel;
class QAction;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QTableView;
class QVBoxLayout;
class SegmentAuswahl;
class TilomaDaten;

// Loads "Tiloma.json" for one view; the result of an older load is dropped.
class MeinBudgetLader : public QObject {
    Q_OBJECT
public:
    MeinBudgetLader(TilomaDaten& daten, QObject* eltern);
    void laden();
    const std::optional<MeinBudget>& budget() const { return budget_; }
    bool geladen() const { return geladen_; }

signals:
    void fertig();

private:
    TilomaDaten& daten_;
    std::optional<MeinBudget> budget_;
    bool geladen_ = false;
    std::uint64_t nummer_ = 0;
};

class MeinBudgetAnsicht : public QWidget {
    Q_OBJECT
public:
    struct Umgebung {
        std::function<Tag()> heute;  // empty: the system's day
    };

    MeinBudgetAnsicht(TilomaDaten& daten, Umgebung umgebung = {}, QWidget* eltern = nullptr);

    // "🏠 Wohnen" for an index inside the list, else "ohne Kategorie".
    static QString kategorieName(const std::vector<MeinBudget::Kategorie>& liste, std::int64_t index);
    // The label of a plan category id; unknown ids unchanged.
    static QString planKategorieName(const std::string& id);
    // "Noch 10 Tage, 1 Wochen"
    static QString restText(const MeinBudget::Rest& r);

    void laden();
    void monatVerschieben(int n);
    void laufenderMonat();
    // The month shown, "2026-03".
    QString monat() const;
    QString aktuellerMonat() const;
    const std::optional<MeinBudget>& budget() const { return lader_->budget(); }
    bool geladen() const { return lader_->geladen(); }

    QAction* voriger() const { return voriger_; }
    QAction* laufender() const { return laufender_; }
    QAction* naechster() const { return naechster_; }
    QWidget* seite() const { return seite_; }

signals:
    void gezeichnet();

private:
    void zeichnen();
    Tag heute() const;

    TilomaDaten& daten_;
    Umgebung umgebung_;
    MeinBudgetLader* lader_;
    QString monat_;
    Tag gezeichnetAm_;
    QAction* voriger_;
    QAction* laufender_;
    QAction* naechster_;
    QVBoxLayout* layout_;
    QPointer<QWidget> seite_;
};

class MeinBudgetTabelle : public QWidget {
    Q_OBJECT
public:
    struct PlanZeile {
        std::string id, art, name, betrag, alle, kategorie, start, ende;
        bool operator==(const PlanZeile&) const = default;
    };
    static std::vector<PlanZeile> planZeilen(const MeinBudget::Plan& plan);
    // All bookings, newest date first; equal dates in file order.
    static QAbstractItemModel* buchungsModell(const MeinBudget& budget, QObject* eltern);
    static QAbstractItemModel* planModell(const MeinBudget::Plan& plan, QObject* eltern);

    explicit MeinBudgetTabelle(TilomaDaten& daten, QWidget* eltern = nullptr);

    void laden();
    int teil() const { return teil_; }
    void teilSetzen(int teil);
    SegmentAuswahl* auswahl() const { return auswahl_; }
    QTableView* tabelle() const { return tabelle_; }
    QWidget* leer() const { return leer_; }
    const std::optional<MeinBudget>& budget() const { return lader_->budget(); }
    bool geladen() const { return lader_->geladen(); }

private:
    void zeichnen();

    MeinBudgetLader* lader_;
    int teil_ = 0;
    SegmentAuswahl* auswahl_;
    QStackedLayout* stapel_;
    QWidget* laedt_;
    QWidget* leer_;
    QTableView* tabelle_;
};
