#pragma once
// The main window: the sidebar beside the detail pane of the selected entry,
// the toolbar with search, the form pane, the folder chooser and the error alert.
#include <QMainWindow>
#include <QPointer>
#include <QUrl>
#include <QString>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Brovane/ansicht/DetailRoute.h"
#include "Brovane/ansicht/Routenziel.h"
#include "Brovane/ansicht/Meldung.h"
#include "Brovane/fenster/RechteSeite.h"
#include "Brovane/fenster/StartAbleitung.h"
#include "core/programm/Eintrag.h"
#include "Brovane/ansicht/BereichAnsicht.h"
#include "Brovane/fenster/KategorieZeilen.h"
#include "core/basis/Tag.h"
#include "core/programm/Gruppe.h"

class AnsichtLeiste;
class AppModell;
class DetailSpalte;
class DokumenteModell;
class DokumenteZeilen;
class KontenZeilen;
class QDialog;
class GespeicherteListen;
class KategorieZeilen;
class QMenu;
class SeitenleistenModell;
class QAction;
class QLineEdit;
class QSettings;
class QSplitter;
class QStandardItem;
class QStandardItemModel;
class QTreeView;
class QUndoStack;
class TilomaDaten;

// The two parts of the sidebar that the user can customise.
enum class SeitenleisteBereich { applikationen, aufgaben };

class Hauptfenster : public QMainWindow, public Routenziel {
    Q_OBJECT
public:
    static constexpr const char* eintragSchluessel = "haupt/eintrag";
    static constexpr int seitenleisteMinBreite = 200;
    static constexpr int seitenleisteIdealBreite = 230;
    static constexpr int mindestBreite = 1160;
    static constexpr int mindestHoehe = 680;
    // The item data role that carries a sidebar row's entry in its string form.
    static constexpr int eintragRolle = Qt::UserRole + 1;

    // Shows a folder chooser without blocking; `fertig` gets the chosen folder or nothing.
    using Ordnerwaehler =
        std::function<void(QWidget* eltern, const QString& start, std::function<void(std::optional<QString>)> fertig)>;

    // Shows a chooser of files to import without blocking; `fertig` gets the chosen paths (none: cancelled).
    using Dateiwaehler =
        std::function<void(QWidget* eltern, const QString& start, std::function<void(std::vector<QString>)> fertig)>;

    struct Umgebung {
        // Not owned; null: the application's settings.
        QSettings* einstellungen = nullptr;
        // Empty: application-modal message boxes.
        Melder melder;
        // Empty: the platform's folder dialog.
        Ordnerwaehler ordnerwaehler;
        // Today for the sidebar's badges; empty: the local calendar day.
        std::function<Tag()> heute;
        // The name of a new sub-category; empty: a small dialog.
        KategorieZeilen::Namensfrage namensfrage;
        // Not owned; null: no accounts model, its routes and commands wait.
        AppModell* konten = nullptr;
        // Empty: the platform's file dialog.
        Dateiwaehler dateiwaehler;
        // Not owned; null: no documents section rows.
        DokumenteModell* dokumente = nullptr;
        // Where the dry run of the income update writes; null: standard error.
        std::ostream* trockenAusgabe = nullptr;
        // Runs after every load; empty: nothing runs.
        StartAbleitung ableitung;
    };

    enum class Spalten { alle, nurDetail };
    enum class Abschnitt { applikationen, dokumente, auswertungen, einstellungen };

    explicit Hauptfenster(TilomaDaten& tiloma, QWidget* eltern = nullptr);
    Hauptfenster(TilomaDaten& tiloma, Umgebung umgebung, QWidget* eltern = nullptr);
    ~Hauptfenster() override;

    // --- selection ----------------------------------------------------------------
    // The stored string form, unchecked.
    QString eintragRoh() const { return eintragRoh_; }
    void eintragRohSetzen(const QString& roh);
    // The parsed selection; nothing when the string does not parse.
    std::optional<Eintrag> eintrag() const;
    // No selection stores the tasks area.
    void eintragSetzen(const std::optional<Eintrag>& e) override;
    // An account or the accounts overview is selected.
    bool zeigtKonten() const;

    QString suche() const { return suche_; }
    void sucheSetzen(const QString& text);

    Spalten spalten() const { return spalten_; }
    void seitenleisteUmschalten();

    // Expansion of the sidebar sections, from "seitenleisteStart" once at creation.
    bool abschnittOffen(Abschnitt a) const;

    // --- form pane ----------------------------------------------------------------
    std::optional<SeitenleisteBereich> seitenleisteAnpassen() const { return seitenleisteAnpassen_; }
    void seitenleisteAnpassenSetzen(std::optional<SeitenleisteBereich> b);
    // Whether a form is pending; writing false clears every reason at once.
    bool blattOffen() const;
    void blattOffenSetzen(bool offen);
    // The pane's content by priority.
    RechteSeite::Seite blaetter();

    // --- pieces -------------------------------------------------------------------
    DetailSpalte* detailSpalte() const { return detail_; }
    QTreeView* seitenleiste() const { return liste_; }
    SeitenleistenModell* seitenModell() const { return listenModell_; }
    KategorieZeilen* kategorieZeilen() const { return kategorien_; }
    // The sidebar's stored orders and hidden lists; write them here so every reader follows.
    GespeicherteListen* listen() const { return listen_; }
    // The toolbar's share of the routed views: title, subtitle and their items.
    AnsichtLeiste* ansichtLeiste() const { return ansichtLeiste_; }
    // Area views register here under their type name.
    BereichAnsicht::Routen& bereichRouten() override { return bereichRouten_; }
    // The areas' hold on the window.
    QWidget* zielFenster() override { return this; }
    void fabrikSetzen(DetailRoute::Ansicht ansicht, Fabrik fabrik) override;
    void bereichNeuLaden(const std::vector<QString>& ansichten) override;
    void detailNeuBauen(DetailRoute::Ansicht ansicht) override;

    // --- sidebar menus and the new-category dialog's state ------------------------------
    // The tasks header's menu; the caller shows and deletes it.
    QMenu* aufgabenMenue(QWidget* eltern);
    // The context menu of a group header.
    QMenu* gruppenMenue(Gruppe gruppe, QWidget* eltern);
    QString kategorieName() const { return kategorieName_; }
    // The parent of the category the dialog creates (empty: the top level); nothing while closed.
    const std::optional<std::vector<std::string>>& neueKategorie() const { return neueKategorie_; }
    void neueKategorieSetzen(std::optional<std::vector<std::string>> eltern);
    QStandardItem* abschnitt(Abschnitt a) const;
    QLineEdit* suchfeld() const { return suchfeld_; }
    QAction* seitenleisteKnopf() const { return seitenleisteKnopf_; }
    QAction* neuLadenKnopf() const { return neuLadenKnopf_; }
    QAction* importierenKnopf() const { return importierenKnopf_; }

    // The window's undo history; views register their changes here under German names.
    QUndoStack* undoStapel() const override { return undo_; }

    // "Neu laden": the accounts, then the store.
    void allesNeuLaden();

    // --- accounts and documents of the sidebar, their dialogs ---------------------------
    KontenZeilen* kontenZeilen() const { return kontenZeilen_; }
    DokumenteZeilen* dokumenteZeilen() const { return dokumenteZeilen_; }
    // The accounts menu and the documents menu; the caller shows and deletes them.
    QMenu* kontenMenue(QWidget* eltern);
    QMenu* dokumenteMenue(QWidget* eltern);
    void kategorieNameSetzen(const QString& name);
    const std::optional<std::string>& kontoUmbenennen() const { return kontoUmbenennen_; }
    void kontoUmbenennenSetzen(std::optional<std::string> datei);
    QString kontoNeuerName() const { return kontoNeuerName_; }
    void kontoNeuerNameSetzen(const QString& name);
    const std::optional<std::string>& kontoEntfernen() const { return kontoEntfernen_; }
    void kontoEntfernenSetzen(std::optional<std::string> datei);
    bool ordnerWaehlen() const { return ordnerWaehlen_; }
    void ordnerWaehlenSetzen(bool offen);
    bool zielFrage() const { return zielFrage_; }
    void zielFrageSetzen(bool offen);
    // The open dialog of that name ("NeueKategorie", "KontoUmbenennen", "KontoEntfernen",
    // "DokumenteDialoge", "NamensAbfrageSeite"), or null.
    QDialog* dialog(const QString& name) const;
    void neueKategorieAnlegen();
    bool kontoUmbenennenGesperrt() const;
    void kontoUmbenennenAusfuehren();
    void kontoEntfernenAusfuehren();
    // Dropped on the documents header: folders are linked, files taken over as lists.
    bool dokumenteAbgelegt(const QList<QUrl>& urls);
    bool listenUebernehmen(const std::vector<std::filesystem::path>& dateien);

    // --- start task: income and fixed-cost kinds after every load ------------------------
    QString startAufgabeKennung() const;

signals:
    void eintragChanged();
    void sucheChanged();
    void spaltenChanged();
    void seitenleisteAnpassenChanged();
    void neueKategorieChanged();
    // Once, when the window is first shown.
    void ersteAnzeige();
    void kontoDialogeChanged();
    void dokumenteAnfrageChanged();
    // After each run of the start task.
    void startAufgabeGelaufen();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QSettings& einstellungen() const;
    void rahmenBauen();
    void werkzeugleisteBauen();
    void seitenleisteBauen();
    void modelleVerbinden();
    void routeAktualisieren();
    void seitenleisteAuswahlZeigen();
    void seitenleisteOeffnen();
    void ausklappen();
    void seitenleisteKontextmenue(const QPoint& punkt);
    void seitenleisteMenue(const QModelIndex& index, const QPoint& global);
    void bereichDatenGeaendert();
    BereichAnsicht::Quelle bereichQuelle();
    void suchPromptAktualisieren();
    void knoepfeAktualisieren();
    void fehlerZeigen();
    void ordnerwahlZeigen();
    void kontenVerbinden();
    void kontenFehlerZeigen();
    void kontenWahlZeigen();
    void kontenSperreAktualisieren();
    std::optional<std::string> listenOrt(const std::string& name) const;
    void seitenleisteZeilenBauen();
    void seitenleisteDialogeVerbinden();
    QMenu* linkMenue(const QModelIndex& zeile, QWidget* eltern);
    void linkEntfernen(const QModelIndex& zeile);
    QWidget* anpassenForm(SeitenleisteBereich bereich);
    void dialogeZeigen();
    void dokumenteOrdnerwahlZeigen();
    void namensSeiteZeigen();
    // Opens the folders from the link's root down to `ordner`, so that its rows are listed.
    void dokumentOrdnerOeffnen(const std::filesystem::path& ordner);
    void startAufgabePlanen();
    void startAufgabe();
    Tag heute() const;

    TilomaDaten& tiloma_;
    Umgebung umgebung_;
    mutable std::unique_ptr<QSettings> eigeneEinstellungen_;

    QString eintragRoh_;
    QString suche_;
    Spalten spalten_ = Spalten::alle;
    bool doneOffen_ = false;
    bool listenOffen_ = false;
    bool auswertungenOffen_ = false;
    bool einstellungenOffen_ = false;
    bool kontenOffen_ = false;
    bool aufgabenOffen_ = false;
    bool projekteOffen_ = false;
    std::optional<SeitenleisteBereich> seitenleisteAnpassen_;
    QString kategorieName_;
    std::optional<std::vector<std::string>> neueKategorie_;
    // Expanded category rows (path ids); kept across rebuilds, not stored.
    std::set<QString> offeneKategorien_;
    bool aufbauLaeuft_ = false;
    // The sidebar's scroll position across a rebuild of its rows.
    int seitenleisteScroll_ = 0;

    bool angezeigt_ = false;
    bool auswahlSetzen_ = false;
    std::optional<QString> fehlerOffen_;
    bool ordnerwahlOffen_ = false;
    std::optional<QString> kontenFehlerOffen_;
    bool dateiwahlOffen_ = false;
    bool kontenOrdnerwahlOffen_ = false;

    QUndoStack* undo_ = nullptr;
    QSplitter* split_ = nullptr;
    QTreeView* liste_ = nullptr;
    SeitenleistenModell* listenModell_ = nullptr;
    GespeicherteListen* listen_ = nullptr;
    KategorieZeilen* kategorien_ = nullptr;
    AnsichtLeiste* ansichtLeiste_ = nullptr;
    BereichAnsicht::Routen bereichRouten_;
    DetailSpalte* detail_ = nullptr;
    QLineEdit* suchfeld_ = nullptr;
    QAction* seitenleisteKnopf_ = nullptr;
    QAction* neuLadenKnopf_ = nullptr;
    QAction* importierenKnopf_ = nullptr;

    KontenZeilen* kontenZeilen_ = nullptr;
    DokumenteZeilen* dokumenteZeilen_ = nullptr;
    std::optional<std::string> kontoUmbenennen_;
    QString kontoNeuerName_;
    std::optional<std::string> kontoEntfernen_;
    bool ordnerWaehlen_ = false;
    bool zielFrage_ = false;
    bool dokumenteWahlOffen_ = false;
    // Account groups opened by the user, by title; not stored.
    std::set<QString> offeneKontoGruppen_;
    QPointer<QDialog> kategorieDialog_;
    QPointer<QDialog> umbenennenDialog_;
    QPointer<QDialog> entfernenDialog_;
    QPointer<QDialog> zielDialog_;
    QPointer<QDialog> namensSeite_;
    QString letzteKennung_;
    bool startGeplant_ = false;
    bool startLaeuft_ = false;
    bool startNochmal_ = false;
};
