#pragma once
// ZeitstrahlAnsicht: the household's assets year by year up to the planning horizon. Gathers
// its inputs from the accounts model and the store, projects them in the background whenever
// their key changes, shows the years (details of expanded years below them) and writes
// "ZeitstrahlUebersicht.csv". Its right column hosts the entry form or the planning panel,
// its sheet the check-off of one occurrence.
#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Brovane/ansicht/BereichAnsicht.h"
#include "Brovane/vermoegen/ZeitstrahlEntwurf.h"
#include "core/basis/Dezimal.h"
#include "core/basis/Tag.h"
#include "core/haushalt/UrlaubDaten.h"
#include "core/konten/KontenEinstellungen.h"
#include "core/konten/Konto.h"
#include "core/vermoegen/KreditVertrag.h"
#include "core/vermoegen/SAPKurs.h"
#include "core/vermoegen/Vermoegen.h"
#include "core/vermoegen/ZeitstrahlAktien.h"
#include "core/vermoegen/ZeitstrahlDepotStand.h"
#include "core/vermoegen/ZeitstrahlEinstellungen.h"
#include "core/vermoegen/ZeitstrahlEintrag.h"
#include "core/vermoegen/ZeitstrahlJahr.h"
#include "core/vermoegen/ZeitstrahlKredit.h"
#include "core/vermoegen/ZeitstrahlVertrag.h"

class AppModell;
class QAction;
class QDialog;
class QLabel;
class QScrollArea;
class QSettings;
class QSplitter;
class QStackedWidget;
class QTreeView;
class QVBoxLayout;
class TilomaDaten;
class VermoegenSchalter;
class ZeitstrahlDelegat;
class ZeitstrahlJahreModell;
class ZeitstrahlKopf;

class ZeitstrahlAnsicht : public QWidget, public FolgtDenDaten {
    Q_OBJECT
public:
    static constexpr const char* tagesgeldMuster = "_TG_Ulvard";
    static constexpr const char* depotDatei = "Konto_SAP_Depot_Ulvard.csv";

    // Copies of everything one run needs; the run derives the loans and contracts from them.
    struct Eingaben {
        Tag heute;
        std::vector<Konto> konten;
        std::vector<KontoEinstellung> kontenEinstellungen;
        std::vector<VermoegenStand> vermoegen;
        std::vector<ZeitstrahlEintrag> eintraege;
        ZeitstrahlEinstellungen einstellungen;
        std::vector<UrlaubEintrag> urlaub;
        std::string drvBasis = "erreicht";
        std::vector<KreditVertrag> bekannteKredite;
        std::optional<Dezimal> sapKurs;
    };
    struct Ergebnis {
        std::vector<ZeitstrahlJahr> jahre;
        std::map<std::int64_t, ZeitstrahlAktien> aktien;
        std::optional<ZeitstrahlDepotStand> depotStand;
    };

    struct Umgebung {
        // Not owned; null: the application's settings (known loan contracts).
        QSettings* einstellungen = nullptr;
        // Shared with the pension view; null: one of the view's own over `einstellungen`.
        VermoegenSchalter* schalter = nullptr;
        // Empty: today by the system clock.
        std::function<Tag()> heute;
        // The run's body, on a worker thread; empty: rechnen.
        std::function<Ergebnis(const Eingaben&)> berechnen;
        // The share quote, on a worker thread; empty: SAPKurs::laden from the public endpoint.
        std::function<std::optional<SAPKurs::Kurs>()> kursLaden;
    };

    ZeitstrahlAnsicht(AppModell& modell, TilomaDaten& daten, Umgebung umgebung, QWidget* eltern = nullptr);
    ~ZeitstrahlAnsicht() override;

    // --- derivations of one run (pure, any thread) -------------------------------
    static Ergebnis rechnen(const Eingaben& e);
    static Dezimal tagesgeldStand(const std::vector<Konto>& konten);
    static std::vector<ZeitstrahlKredit> kredite(const Eingaben& e);
    static std::optional<ZeitstrahlKredit> kredit(const Konto& konto, const std::vector<KontoEinstellung>& einstellungen,
                                                  const std::optional<VermoegenStand>& registerKredit, const Tag& heute,
                                                  const std::vector<KreditVertrag>& bekannte);
    static std::vector<ZeitstrahlVertrag> vertraege(const Eingaben& e);
    static bool neuerAls(const VermoegenStand& a, const VermoegenStand& b, const Tag& heute);
    // The first account named exactly "Konto_SAP_Depot_Ulvard.csv"; null without one.
    static const Konto* depotKonto(const std::vector<Konto>& konten);

    // --- display texts --------------------------------------------------------------
    // Whole euros; "–" for nothing.
    static QString euroGerundet(const std::optional<Dezimal>& betrag);
    // "25 %", "2 %", "2,5 %".
    static QString prozentText(double anteil);
    QString untertitel() const;

    // --- state ------------------------------------------------------------------------
    Tag heute() const;
    const std::set<std::int64_t>& offen() const { return offen_; }
    void offenUmschalten(std::int64_t jahr);
    const std::optional<ZeitstrahlEntwurf>& entwurf() const { return entwurf_; }
    void entwurfSetzen(std::optional<ZeitstrahlEntwurf> e);
    bool planungOffen() const { return planungOffen_; }
    void planungOffenSetzen(bool offen);
    QString drvBasis() const;
    bool nachSteuer() const;
    bool preiseHeute() const;
    void nachSteuerSetzen(bool an);
    void preiseHeuteSetzen(bool an);
    const std::vector<ZeitstrahlJahr>& jahre() const { return jahre_; }
    const std::map<std::int64_t, ZeitstrahlAktien>& aktien() const { return aktien_; }
    const std::optional<ZeitstrahlAbhaken>& abhaken() const { return abhaken_; }
    void abhakenSetzen(std::optional<ZeitstrahlAbhaken> ziel);
    bool geladen() const { return geladen_; }
    const std::optional<Dezimal>& sapKurs() const { return sapKurs_; }
    const std::optional<ZeitstrahlDepotStand>& depotStand() const { return depotStand_; }

    // The entry a detail line comes from: the first with its id in the store; none for events.
    std::optional<ZeitstrahlEintrag> eintragZuDetail(const ZeitstrahlDetail& d) const;
    // The detail line's two actions.
    void abhakenOeffnen(const ZeitstrahlDetail& d);
    void bearbeitenOeffnen(const ZeitstrahlDetail& d);
    // The toolbar's two buttons.
    void neuerEintrag();
    void planungUmschalten();

    // The key of the inputs; a run starts when it differs from the last run's.
    std::string eingabeSchluessel() const;
    // Runs started, and the runs whose result was applied (tests).
    std::uint64_t gestarteteLaeufe() const { return laeufe_; }

    AppModell& modell() const { return modell_; }
    TilomaDaten& daten() const { return daten_; }

    // --- the parts, for tests and the walk ----------------------------------------------
    QTreeView* jahresListe() const { return liste_; }
    ZeitstrahlJahreModell* jahresModell() const { return jahresModell_; }
    ZeitstrahlDelegat* delegat() const { return delegat_; }
    QWidget* fortschritt() const { return fortschritt_; }
    // The right column; hidden when it shows nothing. Its one child is the form or the panel.
    QWidget* rechteSpalte() const { return rechts_; }
    QWidget* rechterInhalt() const { return rechterInhalt_; }
    QDialog* blatt() const { return blatt_; }
    QAction* nachSteuerAktion() const { return nachSteuerAktion_; }
    QAction* preiseHeuteAktion() const { return preiseHeuteAktion_; }
    QAction* neuAktion() const { return neuAktion_; }
    QAction* planungAktion() const { return planungAktion_; }

signals:
    // After a result was applied.
    void berechnet();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // The hosted views; they close through entwurfSetzen(nullopt), planungOffenSetzen(false),
    // abhakenSetzen(nullopt).
    QWidget* formularBauen(const ZeitstrahlEntwurf& entwurf);
    QWidget* planungBauen();
    QDialog* abhakenBlattBauen(const ZeitstrahlAbhaken& ziel);

    void pruefen();
    void spaeterPruefen();
    Eingaben eingabenSammeln() const;
    void starten();
    void anwenden(std::uint64_t nummer, Ergebnis ergebnis, Tag heute);
    void kursHolen();
    void rechtsZeigen();
    void anzeigeAktualisieren();
    void titelAktualisieren();
    void zumHeutigenJahr();
    // The columns' widths for the list's width and the rows' texts.
    void spaltenAnpassen();

    AppModell& modell_;
    TilomaDaten& daten_;
    Umgebung umgebung_;
    VermoegenSchalter* schalter_;

    std::set<std::int64_t> offen_;
    std::optional<ZeitstrahlEntwurf> entwurf_;
    bool planungOffen_ = false;
    std::vector<ZeitstrahlJahr> jahre_;
    std::map<std::int64_t, ZeitstrahlAktien> aktien_;
    std::optional<ZeitstrahlAbhaken> abhaken_;
    bool geladen_ = false;
    std::optional<Dezimal> sapKurs_;
    std::optional<ZeitstrahlDepotStand> depotStand_;

    std::optional<std::string> letzterSchluessel_;
    std::uint64_t laeufe_ = 0;     // the newest run's number
    bool kursLaeuft_ = false;
    bool pruefenGeplant_ = false;
    bool gescrollt_ = false;

    QSplitter* teilung_ = nullptr;

    QScrollArea* rahmen_ = nullptr;
    QStackedWidget* stapel_ = nullptr;
    QWidget* fortschritt_ = nullptr;
    QTreeView* liste_ = nullptr;
    ZeitstrahlJahreModell* jahresModell_ = nullptr;
    ZeitstrahlDelegat* delegat_ = nullptr;
    ZeitstrahlKopf* kopf_ = nullptr;
    int gemesseneBreite_ = -1;
    QWidget* rechts_ = nullptr;
    QVBoxLayout* rechtsLayout_ = nullptr;
    QPointer<QWidget> rechterInhalt_;
    std::optional<std::string> rechtsFuer_;  // draft id, "planung", or none
    QPointer<QDialog> blatt_;
    QAction* nachSteuerAktion_ = nullptr;
    QAction* preiseHeuteAktion_ = nullptr;
    QAction* neuAktion_ = nullptr;
    QAction* planungAktion_ = nullptr;
};
