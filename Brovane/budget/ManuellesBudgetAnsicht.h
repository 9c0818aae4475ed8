#pragma once
// The "Manuell" page: the budget plan shared with the phone ("BudgetPlan.csv",
// or while it is missing the phone's plan from "Tiloma.json") in tiles, three
// blocks with categories and monthly sums, and the item form beside it. Items
// are added, changed, dragged into categories and deleted; categories live in
// "PlanGruppen.json", which only this program reads.
#include <QPointer>
#include <QStandardItemModel>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Brovane/ansicht/Meldung.h"
#include "Brovane/budget/PlanFormular.h"
#include "core/basis/Tabelle.h"
#include "core/basis/Tag.h"
#include "core/budget/MeinBudget.h"
#include "core/budget/PlanEintrag.h"
#include "core/budget/PlanGiro.h"
#include "core/budget/PlanGruppen.h"

class AppModell;
class QLabel;
class QMenu;
class QSettings;
class QSplitter;
class QTreeView;
class QVBoxLayout;
class TilomaDaten;

// Blocks, sections and items as one tree; rows drag their item's id as plain text.
class PlanBaumModell : public QStandardItemModel {
    Q_OBJECT
public:
    // sprungRolle: the cell that takes a jump of the automatic amount.
    enum Rolle { artRolle = Qt::UserRole + 1, idRolle, blockRolle, schluesselRolle, sprungRolle };
    enum Art { block = 1, abschnitt, posten, hinweis };
    enum Block { einnahmen = 0, fix = 1, variabel = 2 };
    enum Spalte { nameSpalte = 0, giroSpalte, pruefenSpalte, infoSpalte, betragSpalte, aendernSpalte, loeschenSpalte, spalten };
    static constexpr qsizetype maxAblage = 1024 * 1024;

    // Whether a drop with these texts onto that row is taken; the move itself follows later.
    using Ablage = std::function<bool(const QStringList& texte, const QModelIndex& ziel)>;

    explicit PlanBaumModell(QObject* eltern = nullptr) : QStandardItemModel(eltern) {}
    void ablageSetzen(Ablage a) { ablage_ = std::move(a); }

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* daten, Qt::DropAction aktion, int zeile, int spalte,
                         const QModelIndex& eltern) const override;
    bool dropMimeData(const QMimeData* daten, Qt::DropAction aktion, int zeile, int spalte,
                      const QModelIndex& eltern) override;
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction | Qt::MoveAction; }

    // The texts of a drop, or none when it is too large or holds no text.
    static std::optional<QStringList> texte(const QMimeData* daten);

private:
    Ablage ablage_;
};

class ManuellesBudgetAnsicht : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* eingeklapptSchluessel = "budgetEingeklappt";

    struct Umgebung {
        std::function<Tag()> heute;  // empty: the system's day
        QSettings* einstellungen = nullptr;  // not owned; null: the application's settings
        Melder melder;  // empty: message boxes
        // Runs in the background load after the reads (tests hold a load back with it).
        std::function<void()> ladeHaken;
    };

    struct Summen {
        std::int64_t einnahmen = 0, fix = 0, variabel = 0;
        std::int64_t rest() const { return einnahmen - fix - variabel; }
    };

    ManuellesBudgetAnsicht(TilomaDaten& daten, AppModell& konten, Umgebung umgebung, QWidget* eltern = nullptr);
    ~ManuellesBudgetAnsicht() override;

    // Cents per month, each item rounded on its own (half away from zero).
    static std::int64_t monatsCent(const PlanEintrag& e);
    static std::set<std::string> eingeklapptLesen(const QString& text);
    static QString eingeklapptText(const std::set<std::string>& schluessel);

    // The store's "BudgetPlan", else the phone's plan as a table.
    Tabelle planTabelle() const;
    std::vector<PlanEintrag> eintraege() const;
    bool istVariabel(const PlanEintrag& e) const;
    Summen summen() const;
    std::vector<PlanEintrag> reihenfolge() const;
    std::optional<PlanEintrag> naechsterPosten(const std::string& id) const;
    std::set<std::string> eingeklappt() const;
    void umklappen(const std::string& schluessel);

    const PlanGruppen& gruppen() const { return gruppen_; }
    const MeinBudget::Plan& jsonPlan() const { return jsonPlan_; }
    const std::map<std::string, std::string>& giroStichwoerter() const { return giro_; }
    const std::optional<PlanEntwurf>& entwurf() const { return entwurf_; }

    void laden();
    void neuerEntwurf(bool einnahme, const std::string& gruppe);
    void bearbeiten(const PlanEintrag& e);
    void schliessen();
    void verschieben(const std::string& id, const std::optional<PlanGruppe>& gruppe, bool variabel);
    bool ablegenInKategorie(const QStringList& texte, const PlanGruppe& gruppe, bool variabel);
    bool ablegenImBlock(const QStringList& texte, PlanBaumModell::Block block);
    void loeschenFragen(const PlanEintrag& e);
    void postenLoeschen(const PlanEintrag& e);
    void kategorieLoeschenFragen(const PlanGruppe& g);
    void kategorieLoeschen(const PlanGruppe& g);
    // A new category (no group) or a new name for one.
    void namenDialog(bool variabel, const std::optional<PlanGruppe>& umbenennen);
    void dialogSichern(bool variabel, const std::optional<PlanGruppe>& umbenennen, const QString& name);
    // False when the plan could not be written: the form keeps its values.
    bool entwurfSichern(const PlanEntwurf& e);
    bool gruppenSichern(const PlanGruppen& neu);
    // The amounts of items with a giro keyword, in the background; jumps wait as offers.
    void giroBetraege();
    // Takes the offered amount of an item's jump into the plan; false when nothing was written.
    bool sprungUebernehmen(const std::string& id);
    const std::map<std::string, PlanGiro::Aenderung>& giroSpruenge() const { return giroSpruenge_; }

    QTreeView* baum() const { return baum_; }
    PlanBaumModell* modell() const { return modell_; }
    PlanFormular* formular() const { return formular_; }
    QMenu* menue() const { return menue_; }
    QLabel* kachel(int i) const { return kacheln_[i]; }
    // The row of an item, a block or a category section (by key).
    QModelIndex indexVon(PlanBaumModell::Art art, const QString& id, int spalte = 0) const;

signals:
    void geladen();
    void giroFertig();

private:
    struct Ladung;
    void neuZeichnen();
    void formularZeigen();
    void baumGeklickt(const QModelIndex& i);
    void menueZeigen(const QModelIndex& i, QPoint wo);
    void giroPruefen();
    // No "BudgetPlan.csv" and the phone's plan not (yet) read: nothing may be written.
    bool planGesperrt() const;
    // Says why when the plan may not be written.
    bool planSchreibbar();
    bool ablegen(const QStringList& texte, const QModelIndex& ziel);
    Tag heute() const;
    QSettings& einstellungen() const;
    std::set<std::string> pruefenIds() const;

    TilomaDaten& daten_;
    AppModell& konten_;
    Umgebung umgebung_;

    MeinBudget::Plan jsonPlan_;
    bool telefonplanGelesen_ = false;
    bool telefonplanUnlesbar_ = false;
    PlanGruppen gruppen_;
    std::map<std::string, std::string> giro_;
    std::optional<PlanEntwurf> entwurf_;

    // Loads carry a number; only the newest applies, and its categories only when no
    // category save happened since it began.
    std::uint64_t ladung_ = 0;
    std::uint64_t gruppenSicherungen_ = 0;
    std::uint64_t giroLauf_ = 0;
    std::optional<std::pair<std::size_t, std::map<std::string, std::string>>> giroGeprueft_;
    // Automatic amounts that would jump by more than half, by item id, offered with their bookings.
    std::map<std::string, PlanGiro::Aenderung> giroSpruenge_;
    bool baut_ = false;

    QSplitter* teilung_;
    QTreeView* baum_;
    PlanBaumModell* modell_;
    QLabel* kacheln_[4];
    QLabel* telefonplanHinweis_;
    QLabel* summenWerte_[4];
    QWidget* rechts_;
    QVBoxLayout* rechtsLayout_;
    QPointer<PlanFormular> formular_;
    std::string formularIdentitaet_;
    QPointer<QMenu> menue_;
};
