#pragma once
// The list of import hints: kind, pattern and target account per hint, edited in place and
// written at once. A hint without pattern or account stays here, below the stored ones, until
// both are set; the file keeps complete hints only.
//
// The rows are one table over an item model: pickers and the pattern field are painted, and a
// real editor opens only on the cell being edited, so hundreds of hints cost no widgets.
#include <QPersistentModelIndex>
#include <QWidget>
#include <vector>

#include "core/konten/Importhinweise.h"

class AppModell;
class QTableView;
class ImportHinweiseModell;
class ImportHinweiseDelegat;

class ImportHinweiseEinstellungen : public QWidget {
    Q_OBJECT
public:
    enum Spalte { art = 0, muster = 1, konto = 2, loeschenSpalte = 3 };

    explicit ImportHinweiseEinstellungen(AppModell& modell, QWidget* eltern = nullptr);

    // The hints shown, in order.
    const std::vector<Importhinweis>& liste() const { return liste_; }
    void artSetzen(int position, Importhinweis::Art art);
    void musterSetzen(int position, const std::string& muster);
    void kontoSetzen(int position, const std::string& datei);
    void loeschen(int position);
    void hinzufuegen();

    QTableView* tabelle() const { return tabelle_; }
    // Opens the editor of a cell (picker "Art" or "Konto", field "Muster") and returns it.
    QWidget* bearbeiten(int position, Spalte spalte);

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

private:
    friend class ImportHinweiseModell;
    friend class ImportHinweiseDelegat;

    static bool vollstaendig(const Importhinweis& h) { return !h.muster.empty() && !h.konto.empty(); }
    void schreiben(std::vector<Importhinweis> neu);
    void modellGeaendert();
    void aufbauen();
    void zeileAktualisieren(int position);
    void kontenLesen();

    struct KontoEintrag {
        QString name;
        QString datei;
    };

    AppModell& modell_;
    std::vector<Importhinweis> liste_;
    // The open accounts as the "Konto" picker offers them.
    std::vector<KontoEintrag> konten_;
    ImportHinweiseModell* zeilen_;
    ImportHinweiseDelegat* delegat_;
    QTableView* tabelle_;
    // The cell a left button went down on: a click acts when it comes up on the same cell.
    QPersistentModelIndex gedrueckt_;
};
