#pragma once
// The automatic budget: a wizard of seven steps that works out a monthly budget
// from the account files. Every choice goes straight into "Budget.json"; the step
// and the analysis are view state. The analysis runs in the background whenever
// its key changes; a result for an older key is dropped unseen.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>

#include "Brovane/ansicht/Meldung.h"
#include "Brovane/budget/BudgetAnalyse.h"

class AppModell;
class QLabel;
class QSettings;
class QPushButton;
class QVBoxLayout;
class RechteSeite;
class SegmentAuswahl;
class TilomaDaten;

class BudgetAnsicht : public QWidget {
    Q_OBJECT
public:
    // The item rows of step 4 from the cached analysis and the store.
    std::vector<BudgetAusgabe> ausgaben() const;
    using Rechner = std::function<BudgetAnalyse(const AnalyseEingaben&)>;
    struct Umgebung {
        // Empty: today by the system clock.
        std::function<Tag()> heute;
        // Empty: the real analysis. Runs outside the GUI thread.
        Rechner rechner;
        // Not owned; null: the application's settings ("budgetVorschlagWerte").
        QSettings* einstellungen;  // always brace-initialised, so null when not given
        // Empty: message boxes (the plan page's confirmations).
        Melder melder;
    };

    static constexpr const char* vorschlagSchluessel = "budgetVorschlagWerte";
    // The overrides of suggested amounts by row id; anything but a JSON object of strings is none.
    static std::map<std::string, std::string> vorschlagWerteLesen(const QString& roh);
    std::map<std::string, std::string> vorschlagWerte() const;
    void vorschlagWerteSetzen(const std::map<std::string, std::string>& werte);
    // The table with each row whose id has a readable override getting it as its amount,
    // as a plain decimal.
    static Tabelle vorschlaegeAnwenden(Tabelle t, const std::map<std::string, std::string>& werte);
    // Stores a typed suggestion for the row `id` as a plain decimal: empty or the computed
    // value removes the override; a text the amount field refuses changes nothing.
    void vorschlagSetzen(const std::string& id, const std::string& errechnet, const QString& text);
    // Writes both suggestion tables; the message, or the store's error.
    void vorschlaegeAblegen(const std::vector<BudgetEinnahmeZeile>& einnahmen, const std::vector<BudgetAusgabe>& ausgaben);
    // What is left, in whole euros, as the plan's household money.
    void uebrigInPlan(const Dezimal& uebrig);
    const std::optional<QString>& vorschlaegeMeldung() const { return vorschlaegeMeldung_; }

    static const QStringList& schrittTitel();

    BudgetAnsicht(TilomaDaten& daten, AppModell& konten, Umgebung umgebung = {}, QWidget* eltern = nullptr);
    ~BudgetAnsicht() override;

    int schritt() const { return schritt_; }
    void schrittSetzen(int schritt);
    const std::optional<BudgetAnalyse>& analyse() const { return analyse_; }
    // "3 von 7 · Einnahmen"; empty in the empty state.
    QString untertitel() const;
    bool leer() const;

    std::vector<std::string> gewaehlteKonten() const;
    BudgetZeitraum zeitraum() const;
    Tag heute() const;

    SegmentAuswahl* schrittAuswahl() const { return schrittAuswahl_; }
    QWidget* inhalt() const { return inhalt_; }
    QPushButton* zurueckKnopf() const { return zurueck_; }
    QPushButton* weiterKnopf() const { return weiter_; }
    QPushButton* vonVornKnopf() const { return vonVorn_; }

    // The right-hand pane: the item form while a new item is wanted, else the income form.
    RechteSeite* rechteSeite() const { return seite_; }
    void neueEinnahmeZeigen();
    void neuenPostenZeigen();
    void seiteSchliessen();

signals:
    // After a new analysis result was taken.
    void analyseFertig();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // Full step titles when they fit, else only the numbers (an open form narrows the wizard).
    void schrittKoepfeAnpassen();
    void neuZeichnen();
    void schluesselPruefen();
    void analyseStarten(AnalyseEingaben eingaben);
    // Takes the store's settings, changes one field, writes; draws anew when that failed.
    void einstellungAendern(const std::function<void(BudgetEinstellungen&)>& aendern);

    QWidget* kontenSchritt();
    QWidget* zeitraumSchritt();
    QWidget* analyseSchritt();
    QWidget* einnahmenSchritt();
    QWidget* abbuchungenSchritt();
    QWidget* ergebnisSchritt();
    void vorschlaegeAbschnitt(const std::vector<BudgetEinnahmeZeile>& einnahmen,
                              const std::vector<BudgetAusgabe>& ausgaben, QVBoxLayout* l, QWidget* innen);
    void postenAktivSetzen(const BudgetAusgabe& a, bool an);
    void postenKategorieSetzen(const BudgetAusgabe& a, BudgetKategorie k);
    void postenGruppeSetzen(const BudgetAusgabe& a, BudgetGruppe g);
    void postenLoeschen(const BudgetAusgabe& a);
    void zuordnungAendern(const BudgetAusgabe& a, const std::function<void(BudgetZuordnung&)>& aendern);
    void einnahmeAktivSetzen(const BudgetEinnahmeZeile& z, const std::vector<BudgetEinnahmeZeile>& alle, bool an);
    void einnahmeBetragSetzen(const BudgetEinnahmeZeile& z, double x);
    void summeSetzen(double x);

    TilomaDaten& daten_;
    AppModell& konten_;
    Umgebung umgebung_;

    int schritt_ = 0;
    std::optional<BudgetAnalyse> analyse_;
    std::optional<AnalyseSchluessel> schluessel_;
    // Counts key changes; a result of an older count is dropped.
    quint64 lauf_ = 0;
    std::optional<QString> vorschlaegeMeldung_;
    // The message just written is scrolled into sight once the step is drawn again.
    bool meldungZeigen_ = false;
    // The step whose content stands; drawn again, it keeps its scroll position.
    int gezeichnet_ = -1;
    bool neuerPosten_ = false;
    bool neueEinnahme_ = false;

    QVBoxLayout* layout_;
    QWidget* leerAnsicht_ = nullptr;
    QWidget* rahmen_ = nullptr;
    RechteSeite* seite_ = nullptr;
    SegmentAuswahl* schrittAuswahl_ = nullptr;
    int volleKopfBreite_ = 0;
    QVBoxLayout* inhaltsLayout_ = nullptr;
    QPointer<QWidget> inhalt_;
    QPushButton* zurueck_ = nullptr;
    QPushButton* weiter_ = nullptr;
    QPushButton* vonVorn_ = nullptr;
};
