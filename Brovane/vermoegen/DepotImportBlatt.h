#pragma once
// The preview of a portfolio import: what it changes in the depot account, "Übernehmen" has
// the model write the plan's table with undo, "Abbrechen" drops every pending import. Shows
// the plan it was made with; all figures come from the plan.
#include <QWidget>

#include <functional>

#include "core/vermoegen/DepotImport.h"

class AppModell;
class QGroupBox;
class QLabel;
class QPushButton;
class QUndoStack;

class DepotImportBlatt : public QWidget {
    Q_OBJECT
public:
    DepotImportBlatt(AppModell& modell, QUndoStack* undo, DepotPlan plan, std::function<void()> danach,
                     QWidget* eltern = nullptr);

    const DepotPlan& plan() const { return plan_; }
    // Writes the plan; on success runs `danach`, else the sheet stays as it is.
    void uebernehmen();
    // Drops every pending import of the model.
    void abbrechen();

    QPushButton* uebernehmenKnopf() const { return uebernehmen_; }
    QPushButton* abbrechenKnopf() const { return abbrechen_; }
    // The label and value texts of the figures, in order.
    QList<QPair<QString, QString>> zahlen() const { return zahlen_; }
    // The titles of the sections shown, in order.
    QStringList abschnitte() const { return abschnitte_; }

private:
    AppModell& modell_;
    QUndoStack* undo_;
    DepotPlan plan_;
    std::function<void()> danach_;
    QList<QPair<QString, QString>> zahlen_;
    QStringList abschnitte_;
    QPushButton* abbrechen_ = nullptr;
    QPushButton* uebernehmen_ = nullptr;
};
