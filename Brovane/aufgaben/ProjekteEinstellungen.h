#pragma once
// The project tree editor: every category path as an indented list with the
// count of its open tasks and a menu per row (add a subcategory, rename, reorder,
// move, delete), and the text pane that takes the whole tree as indented lines.
#include <QAbstractListModel>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "Brovane/ansicht/Meldung.h"
#include "core/aufgaben/Aufgabe.h"

class QDialog;
class QLineEdit;
class QListView;
class QMenu;
class QPlainTextEdit;
class RechteSeite;
class TilomaDaten;

class ProjekteModell : public QAbstractListModel {
    Q_OBJECT
public:
    struct Zeile {
        std::vector<std::string> pfad;
        std::int64_t offen = 0;
    };
    enum Rolle { ebeneRolle = Qt::UserRole + 1, anzahlRolle };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& p = {}) const override;
    QVariant data(const QModelIndex& i, int rolle) const override;
    void setzen(std::vector<Zeile> zeilen);
    const std::vector<Zeile>& zeilen() const { return zeilen_; }

private:
    std::vector<Zeile> zeilen_;
};

class ProjekteEinstellungen : public QWidget {
    Q_OBJECT
public:
    using Pfad = std::vector<std::string>;
    using Pfade = std::vector<Pfad>;

    struct Aktion {
        enum class Art { neu, umbenennen };
        Art art = Art::neu;
        // neu: the parent (empty: top level); umbenennen: the category.
        Pfad pfad;
    };

    explicit ProjekteEinstellungen(TilomaDaten& daten, Melder melder = {}, QWidget* eltern = nullptr);

    // Every path of the tree and of the tasks.
    Pfade alle() const;

    // The name dialog.
    void aktionSetzen(const Aktion& a);
    const std::optional<Aktion>& aktion() const { return aktion_; }
    QDialog* namenDialog() const { return dialog_; }
    QLineEdit* namenFeld() const { return feld_; }
    void sichern(const QString& text);

    void bewegen(const Pfad& pfad, int versatz);
    // The targets of "Verschieben unter …": the label and the new parent.
    std::vector<std::pair<QString, Pfad>> ziele(const Pfad& pfad) const;
    void verschiebeNach(const Pfad& pfad, const Pfad& ziel);
    void loeschenFragen(const Pfad& pfad);
    void loeschenBestaetigen(const Pfad& pfad);

    // The row's menu, built afresh.
    QMenu* menue(const Pfad& pfad, QWidget* eltern);

    bool textBlatt() const { return textBlatt_; }
    void textBlattSetzen(bool an);

    QListView* liste() const { return liste_; }
    ProjekteModell* modell() const { return modell_; }
    RechteSeite* seite() const { return seite_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void neu();
    // Tasks first; the tree only after a task write that worked.
    void schreiben(const std::optional<std::vector<Aufgabe>>& aufgaben, const Pfade& pfade);

    TilomaDaten& daten_;
    Melder melder_;
    std::optional<Aktion> aktion_;
    bool textBlatt_ = false;
    QListView* liste_;
    ProjekteModell* modell_;
    RechteSeite* seite_;
    QDialog* dialog_ = nullptr;
    QLineEdit* feld_ = nullptr;
};

class ProjekteTextBlatt : public QWidget {
    Q_OBJECT
public:
    ProjekteTextBlatt(TilomaDaten& daten, std::vector<std::vector<std::string>> pfade, QWidget* eltern = nullptr);
    QPlainTextEdit* editor() const { return editor_; }
    void uebernehmen();

private:
    TilomaDaten& daten_;
    QPlainTextEdit* editor_;
};
