#pragma once
// BereichAnsicht, the area switcher: it fills the detail pane for one area
// (Funktion), offers the area's display modes in the toolbar and shows the view
// that area and mode route to.
//
// How a view of an area hooks in (the guide for every later view):
//  1. Route. BereichAnsicht::route names the view type for an area and a mode
//     ("NebenkostenJahreAnsicht", "JournalAnsicht", ...) and says which table
//     it gets. The names are fixed here; a name without a view shows a
//     placeholder with the area's title.
//  2. Register. The application registers a factory under the type name in
//     the route table (BereichAnsicht::Routen), capturing the models the view
//     needs; the switcher hands over only the Eingaben: area, mode, search
//     text, the table (a copy, or none) and, for the details, the file.
//        routen.registrieren("JournalAnsicht", [&daten](const BereichAnsicht::Eingaben& e) {
//            return new JournalAnsicht(daten, e.tabelle, e.suche);
//        });
//  3. Build, don't cache. The switcher builds the view afresh whenever area,
//     mode, folder or tables change; the view reads what it shows when built
//     and listens to its models for the rest. After a change of the tables the
//     new view gets the old one's scroll positions and chosen rows; a picker
//     that holds a choice of the view (not a stored setting) is marked with
//     Ansichtsstand::wahlBehalten and keeps its segment too.
//  4. Title and toolbar. The view titles the pane and adds its toolbar items
//     itself, in its constructor if it likes; they go when the view goes:
//        Leiste::titelSetzen(this, "Journal", "12 Einträge");
//        Leiste::hinzufuegen(this, aktion, Leiste::Platz::primaer);
//  5. Search. A view that filters implements SucheAnnehmen to follow the
//     search field without being rebuilt, and matches with Suchfilter:
//     trimmed, empty shows all, case and accents ignored.
//  6. Kit. No table or column: KeinInhalt::keineDaten(). A table whose file is there but
//     does not read: the switcher shows why in place of the view, so nothing writes it.
//     Numbers: zahlText;
//     month keys: BereichAnsicht::monatsTitel. Pickers: SegmentAuswahl; a hint
//     under the content: Hinweisleiste. Long lists are item models with a view.
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/basis/Tabelle.h"
#include "core/programm/Funktion.h"

class QAction;
class QSettings;
class QVBoxLayout;
class SegmentAuswahl;

// A routed view that follows the search text itself.
class SucheAnnehmen {
public:
    virtual ~SucheAnnehmen() = default;
    virtual void sucheSetzen(const QString& suche) = 0;
};

// A routed view that follows the store by itself: a change of the tables keeps it,
// with its selection, editor and scroll position, while its route stays the same.
class FolgtDenDaten {
public:
    virtual ~FolgtDenDaten() = default;
};

// A routed view that a change of the tables builds anew but that keeps what the
// user chose in it (a meter, a year): the new view of the same route gets the old one's choice.
class BehaeltWahl {
public:
    virtual ~BehaeltWahl() = default;
    virtual QVariant wahl() const = 0;
    virtual void wahlSetzen(const QVariant& wahl) = 0;
};

class BereichAnsicht : public QWidget {
    Q_OBJECT
public:
    enum class Modus { ansicht, rente, lebensversicherung, kredite, depots, ablesungen, entwicklung, jahre, tabelle, ev, details };

    static constexpr const char* gewohnheitenStandard = "Gewohnheiten";
    static constexpr const char* gewohnheitenListe = "GewohnheitenListe";

    // The raw value, which is also the label of every mode but the first.
    static QString rohwert(Modus m);
    static std::optional<Modus> modusAus(const QString& rohwert);
    static const std::vector<Modus>& alleModi();
    static std::vector<Modus> modi(Funktion f);
    // modi, and "Details" after them when the area has a table and more than one mode.
    static std::vector<Modus> angeboteneModi(Funktion f);
    static QString modusTitel(Funktion f, Modus m);
    // The settings tables: they always show their table and get no picker.
    static bool nurTabelle(Funktion f);
    // "2025-03" gives "März 2025" in a German locale; any key that is not exactly
    // two numbers comes back unchanged.
    static QString monatsTitel(const QString& schluessel);
    // "12026 Jan" and "2026 Jan" give (2026, 1): two words, the first ending in four
    // digits, the second beginning with a month's three German letters ("Mär",
    // also decomposed). Nothing otherwise.
    static std::optional<std::pair<std::int64_t, int>> jahrMonatAusText(std::string_view text);

    // What an area in a mode shows: the view type's name and its inputs.
    struct Route {
        // Empty: nothing is shown.
        QString ansicht;
        // The store's table handed over (or the table the editor edits).
        std::optional<std::string> tabelle;
        bool ablesungen = false;
        // DokumentDetails: the file described.
        std::filesystem::path datei;
        // The income view's hint bar below the content.
        bool hinweisleiste = false;

        bool operator==(const Route&) const = default;
    };
    static Route route(Funktion f, Modus m, const std::string& gewohnheitenDatei,
                       const std::optional<std::filesystem::path>& ordner);

    struct Eingaben {
        Funktion funktion = Funktion::aufgaben;
        Modus modus = Modus::ansicht;
        QString suche;
        // The area's title, for views that title the pane with it (the table editor).
        QString titel;
        std::string tabellenName;
        std::optional<Tabelle> tabelle;
        bool ablesungen = false;
        std::filesystem::path datei;
    };
    using Fabrik = std::function<QWidget*(const Eingaben&)>;

    // The views registered by type name.
    class Routen {
    public:
        void registrieren(const QString& ansicht, Fabrik fabrik) {
            fabriken_[ansicht] = std::move(fabrik);
            staende_[ansicht] = ++stand_;
        }
        // Grows with every registration: a view built before it may come from another factory now.
        std::uint64_t stand() const { return stand_; }
        // When the view's factory was last registered (0: never): a view built before that
        // came from another factory; registrations of other views leave it alone.
        std::uint64_t stand(const QString& ansicht) const {
            auto it = staende_.find(ansicht);
            return it == staende_.end() ? 0 : it->second;
        }
        const Fabrik* fabrik(const QString& ansicht) const {
            auto it = fabriken_.find(ansicht);
            return it == fabriken_.end() || !it->second ? nullptr : &it->second;
        }

    private:
        std::map<QString, Fabrik> fabriken_;
        std::map<QString, std::uint64_t> staende_;
        std::uint64_t stand_ = 0;
    };

    // Where the switcher reads the shared folder and its tables.
    struct Quelle {
        std::function<std::optional<std::filesystem::path>()> ordner;
        std::function<std::optional<Tabelle>(const std::string& name)> tabelle;
        // Not owned; null: the application's settings (the settings tabs keep their tab there).
        QSettings* einstellungen = nullptr;
        // Why a table's file, which is there, did not read ("<Name>.csv kann nicht gelesen
        // werden: <Grund>"); nothing when it read or is not there.
        std::function<std::optional<std::string>(const std::string& name)> lesefehler;
    };

    // `routen` must outlive the switcher.
    BereichAnsicht(const Routen& routen, Quelle quelle, Funktion funktion, const QString& suche,
                   QWidget* eltern = nullptr);

    Funktion funktion() const { return funktion_; }
    // Another area starts in its first mode; file choice and settings pane stay.
    void funktionSetzen(Funktion f);
    QString suche() const { return suche_; }
    void sucheSetzen(const QString& suche);
    Modus modus() const { return modus_; }
    void modusSetzen(Modus m);
    std::string gewohnheitenDatei() const { return gewohnheitenDatei_; }
    void gewohnheitenDateiSetzen(const std::string& datei);
    // Whether the meter settings pane is open; its host shows it.
    bool zaehlerEinstellungen() const { return zaehlerEinstellungen_; }
    void zaehlerEinstellungenSetzen(bool offen);

    // The folder or the tables changed: route and build again; a view built anew on the same
    // route keeps the choices and scroll positions the user left in the old one (Ansichtsstand).
    void datenGeaendert();

    const Route& aktuelleRoute() const { return route_; }
    QWidget* inhalt() const { return inhalt_; }
    const Routen& routen() const { return routen_; }
    const Quelle& quelle() const { return quelle_; }

    // The toolbar items (hidden while absent).
    SegmentAuswahl* modusAuswahl() const { return modusAuswahl_; }
    QAction* modusAktion() const { return modusAktion_; }
    QAction* zaehlerKnopf() const { return zaehlerKnopf_; }
    SegmentAuswahl* dateiAuswahl() const { return dateiAuswahl_; }
    QAction* dateiAktion() const { return dateiAktion_; }

signals:
    void funktionChanged();
    void modusChanged();
    void gewohnheitenDateiChanged();
    void zaehlerEinstellungenChanged();
    // After every new content.
    void inhaltGewechselt();

private:
    void leisteAktualisieren();
    // `behalten`: the same route built again for new data keeps the user's choices and scroll positions.
    void neuAufbauen(bool behalten = false);
    // Why the route's table or the area's own table did not read, if one did not.
    std::optional<QString> routenLesefehler() const;
    QWidget* bauen(const Route& r, const Eingaben& e);

    const Routen& routen_;
    // The factories' state when the content was built.
    std::uint64_t gebautBeiStand_ = 0;
    Quelle quelle_;
    Funktion funktion_;
    QString suche_;
    Modus modus_ = Modus::ansicht;
    std::string gewohnheitenDatei_ = gewohnheitenStandard;
    bool zaehlerEinstellungen_ = false;

    Route route_;
    // What the content says in place of the view while its table does not read.
    std::optional<QString> lesefehler_;
    std::optional<std::filesystem::path> ordner_;
    QPointer<QWidget> inhalt_;
    // The routed view itself, inside the hint bar's frame when it has one.
    QPointer<QWidget> ansicht_;
    QVBoxLayout* layout_;
    SegmentAuswahl* modusAuswahl_;
    QAction* modusAktion_;
    QAction* zaehlerKnopf_;
    QAction* zaehlerAktionWidget_;
    SegmentAuswahl* dateiAuswahl_;
    QAction* dateiAktion_;
    std::vector<Modus> gezeigteModi_;
};
