#pragma once
// The loyalty cards of the table "Karten": a searchable, sorted table with the card
// form beside it. Every change is written at once through the store; a write the
// store could not make leaves selection and form as they were.
#include <QString>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "Brovane/ansicht/BereichAnsicht.h"
#include "Brovane/ansicht/Meldung.h"
#include "Brovane/karten/KartenFormular.h"
#include "core/basis/Tabelle.h"

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QTableView;
class QVBoxLayout;
class KartenModell;
class TilomaDaten;

class KartenAnsicht : public QWidget, public SucheAnnehmen, public FolgtDenDaten {
    Q_OBJECT
public:
    // `melder` empty: window-modal message boxes.
    KartenAnsicht(TilomaDaten& daten, const QString& suche, Melder melder = {}, QWidget* eltern = nullptr);
    ~KartenAnsicht() override;

    void sucheSetzen(const QString& suche) override;

    // The table as the store holds it, or an empty card table.
    Tabelle tabelle() const;
    // The shown cards: searched and sorted.
    std::vector<KartenEintrag> karten() const;
    // Writes the card, in a stored row only the cells that differ from `vorher` (the card as
    // the form opened it; without it, the row as it reads); on success its row is selected
    // and the form shows it.
    void speichern(const KartenEintrag& karte, const std::optional<KartenEintrag>& vorher = std::nullopt);
    // Removes the card's row; on success selection and form close.
    void entfernen(const KartenEintrag& karte);
    void neueKarte();
    // Asks, naming the card, then removes; its row stays highlighted while the question shows.
    void loeschenFragen(const KartenEintrag& karte);
    // The context menu of a row (empty for no row); the row is highlighted while it shows.
    QMenu* kontextMenue(int zeile);

    const std::optional<std::string>& auswahl() const { return auswahl_; }
    const std::optional<KartenEntwurf>& entwurf() const { return entwurf_; }
    KartenFormular* formular() const { return formular_; }
    QTableView* tabellenAnsicht() const { return tabelle_; }
    KartenModell* modell() const { return modell_; }
    QLabel* leerText() const { return leer_; }
    QAction* neuAktion() const { return neuAktion_; }
    // The user chose a row (or none).
    void auswaehlen(int zeile);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void listeNeu();
    void auswahlZeigen();
    void entwurfSetzen(std::optional<KartenEntwurf> e);
    void auswahlGeaendert();

    TilomaDaten& daten_;
    QString suche_;
    Melder melder_;
    std::optional<std::string> auswahl_;
    std::optional<KartenEntwurf> entwurf_;
    std::string formSchluessel_;
    bool stumm_ = false;
    // A delete question is open: the menu closing leaves its row highlighted.
    bool fragt_ = false;

    QSplitter* split_;
    QTableView* tabelle_;
    KartenModell* modell_;
    QLabel* leer_;
    QWidget* rechts_;
    QVBoxLayout* rechtsLayout_;
    KartenFormular* formular_ = nullptr;
    QAction* neuAktion_;
};
