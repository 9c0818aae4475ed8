#pragma once
// One CSV table of the shared folder as an editable table: every row and column
// as the file holds them (the task table's "Journal" excepted), a filter on one
// or all columns, the area's search, and row editing with undo. The view writes
// no file itself: each change goes, as a complete table, to the store's writer,
// computed on the table the user saw and merged three-way with what the store
// holds now. Undo steps are registered only after a write that succeeded. An added row
// lives only here until a cell of it is typed into; left empty, it goes without a write.
#include <QString>
#include <QWidget>
#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Brovane/ansicht/BereichAnsicht.h"
#include "Brovane/ansicht/Zahlfeld.h"
#include "core/basis/Tabelle.h"

class QAction;
class QComboBox;
class QLineEdit;
class QStackedWidget;
class QTableView;
class QUndoStack;
class TabellenAnsichtModell;
class TilomaDaten;

class TabellenAnsicht : public QWidget, public SucheAnnehmen, public FolgtDenDaten {
    Q_OBJECT
public:
    TabellenAnsicht(TilomaDaten& daten, const QString& titel, std::string name, const QString& suche,
                    QUndoStack* undo = nullptr, QWidget* eltern = nullptr);
    ~TabellenAnsicht() override;

    void sucheSetzen(const QString& suche) override;

    const std::string& name() const { return name_; }
    // The store's table now, or none.
    const Tabelle* tabelle() const;
    bool beschreibbar() const;
    // (index, header cell) of the shown columns.
    std::vector<std::pair<std::size_t, std::string>> sichtbareSpalten() const;
    bool flagSpalte(std::size_t spalte) const;
    // A column the program reads as a number: the incomes' amount (third cell), "Betrag" of the
    // own budget items, "Amount" of the spending and of the plan, the plan's "Every", the habit
    // log's "Value", the habits' "Target", the journal's "Level", the tasks' "Duration" and
    // "Color", every meter column of "Nebenkosten".
    // Its cells are typed through the number field. Nothing for a column of plain text.
    std::optional<Zahlregel> zahlRegel(std::size_t spalte) const;
    // What a cell holds after the user typed `getippt` (read as a German number): in a number
    // column the value in the form the column holds and its reader reads back ("1.500,00 €",
    // "-1500.00", meter values in the mark most of their cells use with as many decimals as
    // they show), empty for empty; nothing for a text the field refuses. Other columns take
    // the text as typed.
    std::optional<QString> zellText(std::size_t spalte, const QString& getippt) const;
    // Positions of the shown rows of the store's table, in table order (the added row not among them).
    const std::vector<std::size_t>& zeilen() const { return gezeigt_; }
    // Where the added, still empty row stands: before the store's row at that position.
    std::optional<std::size_t> neueZeile() const;
    QString zeilenText() const;

    const std::set<std::size_t>& auswahl() const { return auswahl_; }
    void auswahlSetzen(std::set<std::size_t> ids);
    void filterSetzen(std::optional<std::size_t> spalte, const QString& text);

    // The operations of the buttons, the keys and the context menu.
    void zelleSichern(std::size_t id, std::size_t spalte, const QString& text, const Tabelle& gesehen);
    // A cell of the added row typed into: once the row has content, it is written in its place.
    void neueZeileSichern(std::size_t spalte, const QString& text);
    void zeileHinzufuegen();
    void loeschen();
    void kopieren();
    void ausschneiden();
    void einfuegen();
    // The context menu's entries for the rows it is opened on.
    QStringList kontextEintraege(const std::set<std::size_t>& ids) const;

    QTableView* tabellenAnsicht() const { return ansicht_; }
    QComboBox* filterSpalteAuswahl() const { return spalteAuswahl_; }
    QLineEdit* filterFeld() const { return filterFeld_; }
    QAction* loeschenAktion() const { return loeschenAktion_; }
    QAction* hinzufuegenAktion() const { return hinzufuegenAktion_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // The form a number column's cells are written in.
    enum class Form { euro, punkt, zaehler };
    struct Zahlenspalte {
        Form form = Form::punkt;
        int stellen = -1;  // for Form::punkt: fixed decimals, below 0 as many as the value has
        Zahlregel regel;
    };
    std::optional<Zahlenspalte> zahlenspalte(std::size_t spalte) const;
    void datenGeaendert();
    // The selected rows of `vorher` in `jetzt`, after a change from outside.
    std::set<std::size_t> auswahlWiederfinden(const std::vector<Zeile>& vorher, const std::vector<Zeile>& jetzt) const;
    void neuFiltern();
    void zeigen();
    void auswahlZeigen();
    // Whether the store holds the change now (false: the write failed and said why).
    bool uebernehmen(Tabelle neu, const QString& aktion, const Tabelle& gesehen);
    void neueZeileVerwerfen();
    void wiederOeffnen(std::size_t id, std::size_t spalte, const QString& text);
    const Tabelle& gefaltet();

    TilomaDaten& daten_;
    QUndoStack* undo_;
    QString titel_;
    std::string name_;
    QString suche_;
    std::set<std::size_t> auswahl_;
    std::optional<std::size_t> filterSpalte_;
    QString filterText_;
    std::vector<std::size_t> gezeigt_;
    // The table as last shown, and the one this view is writing.
    std::shared_ptr<const Tabelle> gesehen_;
    const Tabelle* erwartet_ = nullptr;
    // The cells folded for the filter, once per table change.
    std::optional<Tabelle> gefaltet_;
    bool auswahlSetzend_ = false;
    // The added row: before the store's row `vor`, after a row equal to `davor` (found again
    // there when the table changes), with what was typed into it so far.
    struct NeueZeile {
        std::size_t vor = 0;
        std::optional<Zeile> davor;
        Zeile zellen;
    };
    std::optional<NeueZeile> neueZeile_;

    QComboBox* spalteAuswahl_;
    QLineEdit* filterFeld_;
    QAction* loeschenAktion_;
    QAction* hinzufuegenAktion_;
    QStackedWidget* stapel_;
    QWidget* fehlt_;
    QWidget* tabellenSeite_;
    QWidget* nurLesen_;
    QTableView* ansicht_;
    TabellenAnsichtModell* modell_;
};
