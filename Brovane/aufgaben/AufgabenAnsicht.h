#pragma once
// The task list: the rows of one view of the task area in a table (an item
// model with one view, never a widget per row), the selection bar, the bulk
// actions with their undo steps, and the details pane beside the table.
#include <QAbstractTableModel>
#include <QCollator>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Brovane/ansicht/BereichAnsicht.h"
#include "Brovane/ansicht/Meldung.h"
#include "Brovane/aufgaben/AufgabenWerkzeuge.h"
#include "Brovane/aufgaben/SammelAktionZiel.h"
#include "Brovane/ansicht/DetailRoute.h"
#include "core/aufgaben/AufgabenZeilen.h"
#include "core/basis/IdMenge.h"

class QAction;
class QMenu;
class QMimeData;
class QLabel;
#include <QSettings>
class QSplitter;
class QTableView;
class QUndoStack;
class QVBoxLayout;
class TilomaDaten;
class KeinInhalt;
class GespeicherteListen;
class AufgabenWerkzeuge;

// The window title of a task view.
QString aufgabenSichtTitel(const AufgabenSicht& sicht);

// The rows of the table with their texts and sort keys, computed once per change.
class AufgabenModell : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Spalte { erledigt, titel, datum, dauer, prioritaet, kategorie, spaltenAnzahl };
    enum Rolle {
        idRolle = Qt::UserRole + 1,
        kopfRolle,       // bool: a header row
        wochenKopfRolle,  // bool
        detailsRolle,    // the first line of the details
        checklisteRolle, // "1/2", empty without check list
        ueberfaelligRolle,
        farbeRolle,      // QColor of the dot, invalid without one
        markenRolle,     // int: wichtigMarke | dringlichMarke
    };
    enum Marke { wichtigMarke = 1, dringlichMarke = 2 };

    explicit AufgabenModell(TilomaDaten& daten, QObject* eltern = nullptr);

    int rowCount(const QModelIndex& p = {}) const override;
    int columnCount(const QModelIndex& p = {}) const override;
    QVariant data(const QModelIndex& i, int rolle) const override;
    QVariant headerData(int section, Qt::Orientation o, int rolle) const override;
    Qt::ItemFlags flags(const QModelIndex& i) const override;
    bool setData(const QModelIndex& i, const QVariant& wert, int rolle) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indizes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

    // How the rows are laid out: the sort column (titel, datum, kategorie) and order, or
    // day (and week) headers, which ignore the sort order.
    struct Ordnung {
        AufgabenZeilen::Abschnitte abschnitte = AufgabenZeilen::Abschnitte::keine;
        int spalte = datum;
        Qt::SortOrder richtung = Qt::AscendingOrder;
    };
    // New task rows, unsearched and in the order of their base list; shown searched by
    // `gefalteteSuche` (AufgabenZeilen::gefalteteSuche).
    void zeilenSetzen(std::vector<AufgabeZeile> zeilen, const Tag& heute, bool nachKategorie, const Ordnung& ordnung,
                      const std::string& gefalteteSuche);
    // Shows the rows of the last zeilenSetzen that pass the search; a search that
    // contains the shown one only filters the rows shown.
    void sucheSetzen(const std::string& gefalteteSuche);
    // The rows as shown (headers included) and how many of them are tasks.
    const std::vector<AufgabeZeile>& zeilen() const { return zeilen_; }
    std::size_t aufgabenAnzahl() const { return treffer_.size(); }
    int zeileVon(const std::string& id) const;
    // Keeps shared task copies and folded texts between the rebuilds of the rows.
    AufgabenZeilen::Vorrat& vorrat() { return vorrat_; }
    // Gives the ids a dragged row carries.
    void ziehquelleSetzen(std::function<std::vector<std::string>(const std::string& id)> f) { ziehIds_ = std::move(f); }

private:
    // The texts of one task version, kept while the rows share that version.
    struct Texte {
        std::shared_ptr<const Aufgabe> quelle;
        QString titel, details, checkliste, datum, dauer, kategorie, tooltip;
        // Collator keys, made when a sort first asks for them.
        std::optional<QCollatorSortKey> titelSchluessel, kategorieSchluessel;
        std::uint64_t runde = 0;
    };
    struct Info {
        // Made when the row is first shown or sorted by a text: a view shows a few
        // dozen of thousands of rows.
        std::shared_ptr<Texte> texte;
        std::int64_t datumSchluessel = 0;
        // The palette index; its colour is looked up when drawn, so a change of the
        // appearance shows at the next repaint.
        std::optional<std::int64_t> farbe;
        bool ueberfaellig = false;
    };
    struct Grundzeile {
        AufgabeZeile zeile;
        Info info;
    };
    std::shared_ptr<Texte> texte(const std::shared_ptr<const Aufgabe>& a) const;
    // The texts of the task version when they were made before (this round's from now on).
    std::shared_ptr<Texte> gemachteTexte(const std::shared_ptr<const Aufgabe>& a) const;
    const Texte& texteVon(std::size_t zeile) const;
    void sortieren(int spalte, Qt::SortOrder richtung);
    void anzeigen();

    TilomaDaten& daten_;
    AufgabenZeilen::Vorrat vorrat_;
    mutable std::unordered_map<const Aufgabe*, std::shared_ptr<Texte>> texte_;
    mutable std::unordered_map<std::int64_t, QString> tage_;
    std::uint64_t runde_ = 0;
    std::vector<Grundzeile> grund_;
    Tag heute_;
    Ordnung ordnung_;
    // The search of the rows shown and the positions in grund_ that pass it.
    std::string suche_;
    std::vector<std::size_t> treffer_;
    std::vector<AufgabeZeile> zeilen_;
    mutable std::vector<Info> infos_;
    QCollator collator_;
    std::function<std::vector<std::string>(const std::string& id)> ziehIds_;
};

// The text a drag of the ids carries: "mervask-aufgaben:" and the ids joined by ",".
QString aufgabenZiehdaten(const std::vector<std::string>& ids);

// What the task views take from the window.
struct AufgabenUmgebung {
    QUndoStack* undo = nullptr;
    // Null: the application's settings.
    QSettings* einstellungen = nullptr;
    // Empty: application-modal message boxes.
    Melder melder;
    // Empty: the local calendar day.
    std::function<Tag()> heute;
    // The window's stored switches ("farbeNachKategorie"), followed at once; null: the settings.
    GespeicherteListen* listen = nullptr;
};

// Tasks without a colour of their own take their category's (default on).
inline constexpr const char* farbeNachKategorieSchluessel = "farbeNachKategorie";

class QDateEdit;
class QLineEdit;
class QPushButton;

// The bulk panel: every change goes to all chosen tasks as one undoable step.
class SammelPflege : public QWidget {
    Q_OBJECT
public:
    SammelPflege(TilomaDaten& daten, AufgabenUmgebung umgebung, const IdMenge& auswahl, QWidget* eltern = nullptr);
    void auswahlSetzen(const IdMenge& auswahl);
    void ausfuehren(const Sammelaktion& aktion);
    void datumSetzen();
    void kategorieSetzen();
    void loeschenFragen();

    QLabel* kopf() const { return kopf_; }
    QDateEdit* datum() const { return datum_; }
    QLineEdit* kategorie() const { return kategorie_; }
    QPushButton* kategorieKnopf() const { return kategorieKnopf_; }

private:
    TilomaDaten& daten_;
    AufgabenUmgebung umgebung_;
    IdMenge auswahl_;
    QLabel* kopf_;
    QDateEdit* datum_;
    QLineEdit* kategorie_;
    QPushButton* kategorieKnopf_;
    bool fragt_ = false;
};

class AufgabeBlatt;

// The details pane: the bulk panel for several tasks, the task editor for one, a hint for none.
class AufgabeSeite : public QWidget {
    Q_OBJECT
public:
    // The list's hint, shown while nothing is selected.
    static QString listenHinweis();
    // `hinweis` is shown while nothing is selected; each host names its own.
    AufgabeSeite(TilomaDaten& daten, AufgabenUmgebung umgebung, QString hinweis = listenHinweis(),
                 QWidget* eltern = nullptr);
    ~AufgabeSeite() override;
    void auswahlSetzen(const IdMenge& auswahl);
    // The editor's continue action.
    void weiterSetzen(std::function<void()> weiter) { weiter_ = std::move(weiter); }
    AufgabeBlatt* blatt() const;
    // The title shown: the hint's, the task's or the panel's heading.
    QString anzeige() const;
    SammelPflege* pflege() const { return qobject_cast<SammelPflege*>(inhalt_.data()); }

private:
    void aufbauen();
    TilomaDaten& daten_;
    AufgabenUmgebung umgebung_;
    std::function<void()> weiter_;
    QString hinweis_;
    bool baut_ = false;
    IdMenge auswahl_;
    QVBoxLayout* layout_;
    QPointer<QWidget> inhalt_;
    std::string eineId_;
};

class AufgabenAnsicht : public QWidget, public SammelAktionZiel, public SucheAnnehmen {
    Q_OBJECT
public:
    using Umgebung = AufgabenUmgebung;
    struct Eingaben {
        QString suche;
        AufgabenSicht sicht;
        bool archiv = false;
        std::optional<bool> mitKategorie;
        // An outside list/calendar switch, offered in the view of all tasks.
        std::optional<AufgabenWerkzeuge::Schalter> jahrKalender;
    };

    AufgabenAnsicht(TilomaDaten& daten, Eingaben eingaben, Umgebung umgebung, QWidget* eltern = nullptr);

    void sucheSetzen(const QString& suche) override;
    void sammelAktion(const Sammelaktion& aktion) override;

    // The rows as shown (headers included).
    const std::vector<AufgabeZeile>& zeilen() const { return modell_->zeilen(); }
    QString titel() const;
    QString untertitel() const;
    const IdMenge& auswahl() const { return auswahl_; }
    void auswahlSetzen(const IdMenge& ids);
    // The selected ids in display order, then those not shown.
    std::vector<std::string> auswahlListe() const;

    void auswahlAktion(const Sammelaktion& aktion);
    void zeilenAktion(const Sammelaktion& aktion, const IdMenge& ids);
    void loeschenFragen();
    void neueAufgabe();
    void zuHeute();
    void naechsteWaehlen();
    // The ids a context menu or a primary action gets for a clicked row.
    IdMenge gereichteIds(const std::string& id) const;
    QMenu* kontextMenue(const IdMenge& ids, QWidget* eltern);
    void primaerAktion(const IdMenge& ids);

    bool zeigeDetails() const;
    void zeigeDetailsSetzen(bool an);

    QTableView* tabelle() const { return tabelle_; }
    AufgabenModell* modell() const { return modell_; }
    QWidget* auswahlLeiste() const { return leiste_; }
    QLabel* auswahlText() const { return leisteText_; }
    AufgabeSeite* seite() const { return seite_; }
    KeinInhalt* leerHinweis() const { return leer_; }
    // Shown while a change waits for a task file another program is still writing.
    QWidget* wartenHinweis() const { return warten_; }
    AufgabenWerkzeuge* werkzeuge() const { return werkzeuge_; }
    // The week or month calendar in place of the table ("aufgabenKalender", bands woche and tage30).
    bool kalenderGezeigt() const;
    void alsKalenderSetzen(bool an);
    QWidget* kalender() const { return kalender_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // Width the title column gets before the category keeps more than its narrowest.
    static constexpr int titelWunsch = 280;
    static constexpr int kategorieMindestens = 90;
    // Gives the category what the title leaves of the list's width.
    void spaltenVerteilen();
    Tag heute() const;
    QSettings& einstellungen() const;
    AufgabenZeilen::Auswahl zeilenAuswahl() const;
    // Rebuilds the rows when their inputs changed, else only searches them again.
    void neuBerechnen();
    void auswahlZeigen();
    void ansichtAuswahlGeaendert();

    TilomaDaten& daten_;
    Eingaben eingaben_;
    Umgebung umgebung_;
    mutable std::unique_ptr<QSettings> eigeneEinstellungen_;
    IdMenge auswahl_;
    // The inputs of the rows the model holds; a keystroke in the search changes none.
    struct Grundlage {
        const Aufgabe* liste = nullptr;
        std::size_t anzahl = 0;
        Tag heute;
        AufgabenZeilen::Auswahl auswahl;
        bool nachKategorie = true;
        int spalte = 0;
        Qt::SortOrder richtung = Qt::AscendingOrder;
        bool operator==(const Grundlage&) const = default;
    };
    std::optional<Grundlage> grundlage_;
    int sortSpalte_ = AufgabenModell::datum;
    Qt::SortOrder sortRichtung_ = Qt::AscendingOrder;
    bool synchron_ = false;
    bool fragtLoeschen_ = false;
    int kategorieWunsch_ = 150;
    bool verteilt_ = false;

    QSplitter* split_;
    QTableView* tabelle_;
    AufgabenModell* modell_;
    KeinInhalt* leer_;
    QWidget* warten_;
    QWidget* leiste_;
    QLabel* leisteText_;
    AufgabeSeite* seite_;
    QAction* erledigteAktion_ = nullptr;
    AufgabenWerkzeuge* werkzeuge_ = nullptr;
    void werkzeugeSetzen();
    QWidget* haupt_ = nullptr;
    QPointer<QWidget> kalender_;
    void kalenderZeigen();
};
