#pragma once
// The form for one item of the budget plan: the values being edited
// (PlanEntwurf), how they are made from an item and turned back into one, and
// the form pane that checks them before it hands them to the editor.
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "core/basis/Tag.h"
#include "core/budget/PlanEintrag.h"
#include "core/budget/PlanGruppen.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class Betragsfeld;
class QPushButton;

struct PlanEntwurf {
    std::optional<PlanEintrag> original;
    bool einnahme = false;
    std::string name;
    std::string betrag;
    std::int64_t alle = 1;
    std::string gruppe;  // a category id, "-fix" or "-var"
    Tag start;
    bool hatEnde = false;
    Tag ende;
    bool pruefen = false;

    static PlanEntwurf neu(bool einnahme, std::string gruppe, Tag heute);
    static PlanEntwurf ausEintrag(const PlanEintrag& eintrag, const PlanGruppen& gruppen, bool pruefen, Tag heute);
    // The pane's identity: the item's id, or "neu-true-…" for a new one.
    std::string identitaet() const;

    struct Ergebnis {
        PlanEintrag eintrag;
        std::optional<PlanGruppen> gruppen;  // for an expense: the categories with its assignment
    };
    // `neueId` gives the id of a new item.
    Ergebnis zuEintrag(const PlanGruppen& gruppen, const std::function<std::string()>& neueId) const;

    bool operator==(const PlanEntwurf&) const = default;
};

class PlanFormular : public QWidget {
    Q_OBJECT
public:
    using Speichern = std::function<void(const PlanEntwurf&)>;
    PlanFormular(PlanEntwurf entwurf, const PlanGruppen& gruppen, bool hatNaechsten, std::function<void()> schliessen,
                 Speichern speichern, QWidget* eltern = nullptr);

    // The values as shown now.
    PlanEntwurf entwurf() const;
    // The main button: checks, then hands the values over.
    void bestaetigen();
    const std::optional<QString>& fehler() const { return fehler_; }

    QLineEdit* nameFeld() const { return name_; }
    Betragsfeld* betragFeld() const { return betrag_; }
    QComboBox* rhythmus() const { return rhythmus_; }
    QComboBox* kategorie() const { return kategorie_; }
    QCheckBox* endet() const { return endet_; }
    QCheckBox* pruefen() const { return pruefen_; }
    QDateEdit* startFeld() const { return start_; }
    QPushButton* hauptKnopf() const { return haupt_; }

private:
    PlanEntwurf basis_;
    std::function<void()> schliessen_;
    Speichern speichern_;
    std::optional<QString> fehler_;

    QLineEdit* name_;
    Betragsfeld* betrag_;
    QComboBox* rhythmus_;
    QComboBox* kategorie_ = nullptr;
    QDateEdit* start_;
    QCheckBox* endet_;
    QLabel* endeLabel_;
    QDateEdit* ende_;
    QCheckBox* pruefen_;
    QLabel* fehlerLabel_;
    QPushButton* haupt_;
};
