#pragma once
// The block "Eigene Einträge" of the pension and life-insurance views: the account's
// hand-entered rows, newest first, highlighted; the inline form to add one; deleting one
// after a question, with undo.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "Brovane/konten/KontenAnzeige.h"
#include "Brovane/konten/ManuellesFormular.h"
#include "core/konten/Konto.h"

class AppModell;
class QLabel;
class QPushButton;
class QUndoStack;
class QVBoxLayout;

class ManuelleEintraegeBlock : public QWidget {
    Q_OBJECT
public:
    ManuelleEintraegeBlock(AppModell& modell, QUndoStack* undo, Konto konto, KontenAnzeige::Nachfrage nachfrage = {},
                           std::function<Tag()> heute = {}, QWidget* eltern = nullptr);

    // The owner hands in the account as loaded now; another file starts the block afresh.
    void kontoSetzen(Konto konto);
    // Row indices shown, in order (the last row of the file first).
    const std::vector<std::int64_t>& zeilen() const { return zeilen_; }
    bool offen() const { return offen_; }
    void umschalten();
    void loeschenFragen(std::int64_t index);

    QPushButton* knopf() const { return knopf_; }
    ManuellesFormular* formular() const { return formular_; }
    QLabel* anzahl() const { return anzahl_; }

private:
    void aufbauen();

    AppModell& modell_;
    QUndoStack* undo_;
    Konto konto_;
    KontenAnzeige::Nachfrage nachfrage_;
    std::function<Tag()> heute_;
    bool offen_ = false;
    std::vector<std::int64_t> zeilen_;

    QLabel* anzahl_;
    QPushButton* knopf_;
    QWidget* formularRahmen_;
    QPointer<ManuellesFormular> formular_;
    QLabel* leer_;
    QVBoxLayout* liste_;
    std::vector<QWidget*> zeilenWidgets_;
};
