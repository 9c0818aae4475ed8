#pragma once
// The main window: the sidebar beside the detail pane of the selected entry,
// the toolbar with search, the form pane, the folder chooser and the error alert.
#include <QMainWindow>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Brovane/fenster/DetailRoute.h"
#include "Brovane/ansicht/Meldung.h"
#include "Brovane/fenster/RechteSeite.h"
#include "core/programm/Eintrag.h"
#include "Brovane/ansicht/BereichAnsicht.h"
#include "Brovane/fenster/KategorieZeilen.h"
#include "core/basis/Tag.h"
#include "core/programm/Gruppe.h"

class AnsichtLeiste;
class AppModell;
class DetailSpalte;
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

class Hauptfenster : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char* eintragSchluessel = "haupt/eintrag";
    static constexpr int seitenleisteMinBreite = 200;
    static constexpr int seitenleisteIdealBreite = 230;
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
    };

    enum class Spalten { alle, nurDetail };
    enum class Abschnitt { applikationen, dokumente };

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
    void eintragSetzen(const std::optional<Eintrag>& e);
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
    BereichAnsicht::Routen& bereichRouten() { return bereichRouten_; }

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
    QUndoStack* undoStapel() const { return undo_; }

    // "Neu laden": the accounts, then the store.
    void allesNeuLaden();

signals:
    void eintragChanged();
    void sucheChanged();
    void spaltenChanged();
    void seitenleisteAnpassenChanged();
    void neueKategorieChanged();
    // Once, when the window is first shown.
    void ersteAnzeige();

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

    TilomaDaten& tiloma_;
    Umgebung umgebung_;
    mutable std::unique_ptr<QSettings> eigeneEinstellungen_;

    QString eintragRoh_;
    QString suche_;
    Spalten spalten_ = Spalten::alle;
    bool doneOffen_ = false;
    bool listenOffen_ = false;
    bool kontenOffen_ = false;
    bool aufgabenOffen_ = false;
    bool projekteOffen_ = false;
    std::optional<SeitenleisteBereich> seitenleisteAnpassen_;
    QString kategorieName_;
    std::optional<std::vector<std::string>> neueKategorie_;
    // Expanded category rows (path ids); kept across rebuilds, not stored.
    std::set<QString> offeneKategorien_;
    bool aufbauLaeuft_ = false;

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
};
