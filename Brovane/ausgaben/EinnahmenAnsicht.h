#pragma once
// The income area: the table "Einnahmen" after the income-kind rules and
// without the rows the user took out, by year with a forecast of the latest
// year, by month with a tick per row and a sheet to add an income by hand, and
// by kind. The excluded rows live in the setting "einnahmenAusgeschlossen".
#include <QDate>
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Brovane/ansicht/BereichAnsicht.h"
#include "Brovane/ausgaben/EinnahmenRechnung.h"
#include "core/basis/Tag.h"
#include "core/budget/EinnahmenAngebot.h"
#include "core/budget/Einnahmenprognose.h"

class Zahlfeld;

class Diagramm;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSettings;
class QStandardItemModel;
class QTableView;
class QVBoxLayout;
class SegmentAuswahl;
class TilomaDaten;

class EinnahmenAnsicht;

// The sheet that adds an income by hand; its fields are the view's state.
class EinnahmeBlatt : public QDialog {
    Q_OBJECT
public:
    explicit EinnahmeBlatt(EinnahmenAnsicht& ansicht);
    QDateEdit* monatFeld() const { return monat_; }
    QLineEdit* artFeld() const { return art_; }
    Zahlfeld* betragFeld() const { return betrag_; }
    QPushButton* hinzufuegenKnopf() const { return hinzufuegen_; }
    QPushButton* abbrechenKnopf() const { return abbrechen_; }
    void aktualisieren();

private:
    EinnahmenAnsicht& ansicht_;
    QDateEdit* monat_;
    QLineEdit* art_;
    Zahlfeld* betrag_;
    QPushButton* hinzufuegen_;
    QPushButton* abbrechen_;
};

struct EinnahmenUmgebung {
    // Not owned; null: the application's settings.
    QSettings* einstellungen = nullptr;
    // Empty: today.
    std::function<Tag()> heute;
    // Not owned: the accounts model, with which the start keeps its offers (EinnahmenAngebote);
    // they are asked above the view. Null: none.
    QObject* konten = nullptr;
};

class EinnahmenAnsicht : public QWidget, public FolgtDenDaten {
    Q_OBJECT
public:
    using Umgebung = EinnahmenUmgebung;

    EinnahmenAnsicht(TilomaDaten& daten, std::optional<Tabelle> tabelle, Umgebung umgebung = {},
                     QWidget* eltern = nullptr);

    static QString prognoseText(const Einnahmenprognose& p);
    // "+5,3 %" (no-break space), the sign also for zero.
    static QString prozentText(double anteil);

    // "Jahre", "Monate" or "Nach Art".
    QString sicht() const { return sicht_; }
    void sichtSetzen(const QString& sicht);

    // What the last preparation gave.
    const std::optional<Tabelle>& geregelt() const { return geregelt_; }
    const std::optional<Tabelle>& gezaehlt() const { return gezaehlt_; }
    const std::optional<Einnahmenprognose>& prognose() const { return prognose_; }
    const std::vector<EinnahmenJahrZeile>& jahrZeilen() const { return jahrZeilen_; }
    QString untertitel() const { return untertitel_; }

    // --- the month mode ---
    std::string monat() const { return monat_; }
    std::optional<EinnahmenMonatEintrag> aktuellerMonat() const;
    void jahrWaehlen(std::int64_t jahr);
    void monatWaehlen(const std::string& key);
    // The rows of the shown month in table order.
    std::vector<Zeile> monatsZeilen() const;
    Dezimal summeGewaehlt() const;
    std::string ausgeschlossenRoh() const;
    void ausschliessenUmschalten(const Zeile& zeile);

    // --- the add sheet ---
    QString neuArt;
    QString neuBetrag;
    QDate neuMonat;
    bool neuOffen() const { return blatt_ && blatt_->isVisible(); }
    void blattOeffnen();
    void blattSchliessen();
    // Kind and amount read; false while "Hinzufügen" stays disabled.
    bool hinzufuegenMoeglich() const;
    // Writes the new row into "Einnahmen"; false when nothing was written.
    bool einnahmeHinzufuegen();

    // The widgets of the shown mode (null when another mode shows).
    SegmentAuswahl* sichtAuswahl() const { return sichtAuswahl_; }
    Diagramm* diagramm() const { return diagramm_; }
    QStandardItemModel* jahrModell() const { return jahrModell_; }
    QStandardItemModel* monatModell() const { return monatModell_; }
    QTableView* monatTabelle() const { return monatTabelle_; }
    QComboBox* jahrAuswahl() const { return jahrAuswahl_; }
    QComboBox* monatAuswahl() const { return monatAuswahl_; }
    QLabel* summeLabel() const { return summe_; }
    QPushButton* hinzufuegenKnopf() const { return hinzuKnopf_; }
    QWidget* nachArt() const { return nachArt_; }
    EinnahmeBlatt* blatt() const { return blatt_; }
    TilomaDaten& daten() const { return daten_; }

    // --- the offers of the start ---
    // The offers not answered yet, as the view asks them.
    std::vector<EinnahmenAngebot> offeneAngebote() const;
    // "„Nordwind“ (mit „Stiftung Nordwind Stipendium“) als „Gehalt“ zählen?"
    static QString frage(const EinnahmenAngebot& angebot);
    // Writes the answer's rule row into "EinnahmenArten": a kept kind for "Ja", empty for "Nein".
    // False when nothing was written.
    bool beantworten(const EinnahmenAngebot& angebot, const std::string& art);
    QWidget* angeboteFeld() const { return angebote_; }

signals:
    void neuGezeigt();

private:
    QSettings& einstellungen() const;
    void tabelleNeuLesen();
    void neuAufbauen();
    void angeboteAufbauen();
    QWidget* jahreBauen();
    QWidget* monateBauen();

    TilomaDaten& daten_;
    std::optional<Tabelle> tabelle_;
    Umgebung umgebung_;
    QString sicht_ = QStringLiteral("Jahre");
    std::string monat_;

    std::optional<Tabelle> geregelt_;
    std::optional<Tabelle> gezaehlt_;
    std::optional<Einnahmenprognose> prognose_;
    std::vector<EinnahmenJahrZeile> jahrZeilen_;
    std::vector<EinnahmenMonatEintrag> eintraege_;
    QString untertitel_;

    QVBoxLayout* layout_;
    QWidget* leer_ = nullptr;
    QWidget* kopf_ = nullptr;
    QWidget* angebote_ = nullptr;
    QPointer<QWidget> angeboteInhalt_;
    std::vector<EinnahmenAngebot> gezeigteAngebote_;
    QPointer<QWidget> inhalt_;
    SegmentAuswahl* sichtAuswahl_ = nullptr;
    Diagramm* diagramm_ = nullptr;
    QStandardItemModel* jahrModell_ = nullptr;
    QStandardItemModel* monatModell_ = nullptr;
    QTableView* monatTabelle_ = nullptr;
    QComboBox* jahrAuswahl_ = nullptr;
    QComboBox* monatAuswahl_ = nullptr;
    QLabel* summe_ = nullptr;
    QPushButton* hinzuKnopf_ = nullptr;
    QWidget* nachArt_ = nullptr;
    QPointer<EinnahmeBlatt> blatt_;
    bool aufbauGeplant_ = false;
};
