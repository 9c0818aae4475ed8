#pragma once
// The preview of a full import, in which one export replaces a whole account or depot file:
// the target's name and, for accounts, its kind; what the replacement adds, changes and drops;
// "Ersetzen" has the model write the file with undo. Follows the model's plan while it is
// re-planned; the typed name and the chosen kind stay.
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "core/konten/Kontoart.h"
#include "core/vermoegen/VollPlan.h"

class AppModell;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStandardItemModel;
class QStringListModel;
class QUndoStack;

class VollImportBlatt : public QWidget {
    Q_OBJECT
public:
    VollImportBlatt(AppModell& modell, QUndoStack* undo, VollPlan plan, std::function<void()> danach,
                    QWidget* eltern = nullptr);

    const VollPlan& plan() const { return plan_; }
    // Shows another plan of the same import; name and kind keep their values.
    void planSetzen(VollPlan plan);

    // The target file of the typed name, with the area's prefix.
    std::string zielDatei() const;
    std::string name() const;
    Kontoart art() const { return art_; }
    void artSetzen(Kontoart art);
    bool kannErsetzen() const;
    // Writes the plan; on success runs `danach`.
    void ersetzen();
    // Drops every pending import of the model.
    void abbrechen();
    // Re-plans for the typed name and takes the kind recorded for its file.
    void nameUebernehmen();

    QLineEdit* nameFeld() const { return name_; }
    QComboBox* artWahl() const { return artWahl_; }
    QPushButton* ersetzenKnopf() const { return ersetzen_; }
    QPushButton* abbrechenKnopf() const { return abbrechen_; }

private:
    void anzeigen();

    AppModell& modell_;
    QUndoStack* undo_;
    VollPlan plan_;
    std::function<void()> danach_;
    Kontoart art_ = Kontoart::giro;

    QGroupBox* kopf_ = nullptr;
    QLabel* quelle_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLabel* artTitel_ = nullptr;
    QComboBox* artWahl_ = nullptr;
    QLabel* ziel_ = nullptr;
    QLabel* notiz_ = nullptr;
    QLabel* zeilenImport_ = nullptr;
    QLabel* zeilenBisherTitel_ = nullptr;
    QLabel* zeilenBisher_ = nullptr;
    QLabel* neueDatei_ = nullptr;
    QGroupBox* hinweiseGruppe_ = nullptr;
    QStandardItemModel* hinweise_ = nullptr;
    QListView* hinweiseListe_ = nullptr;
    struct Abschnitt {
        QGroupBox* gruppe = nullptr;
        QStringListModel* modell = nullptr;
        QListView* liste = nullptr;
    };
    Abschnitt neu_, geaendert_, entfallen_;
    QWidget* unveraendert_ = nullptr;
    QPushButton* abbrechen_ = nullptr;
    QPushButton* ersetzen_ = nullptr;
};
