#pragma once
// The suggested amounts of the result step: one row per row of the two
// suggestion tables, with the computed amount per payment and the suggestion the
// phone gets (the user's override, else the computed text). The model reports a
// typed suggestion; the wizard stores it and hands the overrides back.
#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <map>
#include <string>
#include <vector>

#include "Brovane/ansicht/Zahlfeld.h"
#include "Brovane/ansicht/Zahlzelle.h"
#include "core/basis/Tabelle.h"

class BudgetVorschlagModell : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Spalte { posten, errechnet, vorschlag, spalten };

    struct Zeile {
        std::string id;
        std::string name;
        std::string errechnet;  // the table's text, shown unchanged
        long long monate = 1;   // per payment
        bool einnahme = false;
        bool operator==(const Zeile&) const = default;
    };

    explicit BudgetVorschlagModell(QObject* eltern = nullptr);

    // The rows of both tables, incomes first; rows of fewer than four cells are left out.
    static std::vector<Zeile> zeilenAus(const Tabelle& einnahmen, const Tabelle& ausgaben);
    // "Ausgabe · alle 3 Monate"
    static QString artText(const Zeile& z);

    void setzen(std::vector<Zeile> zeilen, std::map<std::string, std::string> werte);
    void werteSetzen(std::map<std::string, std::string> werte);
    const std::vector<Zeile>& zeilen() const { return zeilen_; }

    int rowCount(const QModelIndex& eltern = {}) const override;
    int columnCount(const QModelIndex& eltern = {}) const override;
    QVariant data(const QModelIndex& index, int rolle) const override;
    bool setData(const QModelIndex& index, const QVariant& wert, int rolle) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int abschnitt, Qt::Orientation richtung, int rolle) const override;

signals:
    void vorschlagGesetzt(int zeile, const QString& text);

private:
    std::vector<Zeile> zeilen_;
    std::map<std::string, std::string> werte_;
};

// Edits the suggestion with the amount field; a text it refuses changes nothing
// and says why; the model decides what it keeps.
class BudgetVorschlagDelegat : public Zahlzelle {
    Q_OBJECT
public:
    using Zahlzelle::Zahlzelle;
    // An amount per payment, 0 and above; empty removes the override.
    static Zahlregel regel();
    // A stored override as the hand-over reads it: as the field reads it ("3.112" is 3112),
    // else as the plain decimal earlier versions stored (".5", "1234.567"); then the field's
    // rule decides ("-40" is refused, with its reason).
    static Zahlregel::Ergebnis gespeichert(const std::string& text);
    QWidget* createEditor(QWidget* eltern, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* modell, const QModelIndex& index) const override;
};
