#pragma once
// The vacation area: one year at a time with its quota summary, twelve month grids
// with public and school holidays and vacations, a legend and the list of the year's
// vacations with their tasks. Two clicks in the grids (or "Neuer Urlaub") make a draft
// that opens in the vacation form beside the year. The view writes only the quota.
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Brovane/ansicht/BereichAnsicht.h"
#include "Brovane/ansicht/Meldung.h"
#include "Brovane/urlaub/UrlaubEntwurf.h"
#include "Brovane/urlaub/UrlaubMonatsKasten.h"

class QAction;
class QLabel;
class QLineEdit;
class Zahlfeld;
class QPushButton;
class QScrollArea;
class QSplitter;
class QVBoxLayout;
class TilomaDaten;
class UrlaubFormular;
class UrlaubZeile;
class ZahlStepper;

struct UrlaubUmgebung {
    // Empty: window-modal message boxes.
    Melder melder;
    // Empty: the local calendar day.
    std::function<Tag()> heute;
};

class UrlaubAnsicht : public QWidget, public FolgtDenDaten {
    Q_OBJECT
public:
    explicit UrlaubAnsicht(TilomaDaten& daten, UrlaubUmgebung umgebung = {}, QWidget* eltern = nullptr);
    ~UrlaubAnsicht() override;

    std::int64_t jahr() const { return jahr_; }
    const std::optional<Tag>& anfang() const { return kasten_.anfang; }
    const std::optional<UrlaubEntwurf>& entwurf() const { return entwurf_; }

    // The state machine of selection and draft.
    void tagKlicken(const Tag& t);
    void neuerUrlaub();
    void heuteZeigen();
    void jahrZurueck();
    void jahrVor();
    void anfangAbbrechen();
    void bearbeiten(const UrlaubEintrag& e);
    void schliessen();
    // Writes the shown year's quota.
    void kontingentSetzen(std::int64_t wert);

    // Parts, for tests.
    UrlaubFormular* formular() const { return formular_; }
    UrlaubMonatsKasten* kasten(int monat) const { return kaesten_.at(static_cast<std::size_t>(monat - 1)); }
    const std::vector<UrlaubZeile*>& zeilen() const { return zeilen_; }
    QLabel* jahrText() const { return jahrText_; }
    QLabel* banner() const { return bannerText_; }
    QWidget* bannerZeile() const { return banner_; }
    Zahlfeld* kontingentFeld() const { return kontingentFeld_; }
    ZahlStepper* kontingentStepper() const { return kontingentStepper_; }
    QLabel* kontingentTitel() const { return kontingentTitel_; }
    QLabel* kontingentHinweis() const { return kontingentHinweis_; }
    QLabel* verteiltWert() const { return verteiltWert_; }
    QLabel* verteiltText() const { return verteiltText_; }
    QLabel* freiWert() const { return freiWert_; }
    QLabel* freiText() const { return freiText_; }
    QLabel* listenTitel() const { return listenTitel_; }
    QLabel* listenAnzahl() const { return listenAnzahl_; }
    QLabel* leerText() const { return leerText_; }
    QLabel* fehlerText() const { return fehlerText_; }
    QAction* neuerUrlaubAktion() const { return neuAktion_; }
    QAction* heuteAktion() const { return heuteAktion_; }
    QAction* laedtAktion() const { return laedtAktion_; }
    QSplitter* teilung() const { return split_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    Tag heute() const;
    void jahrSetzen(std::int64_t jahr);
    void entwurfSetzen(std::optional<UrlaubEntwurf> e);
    void datenNeu();
    void summeNeu();
    // Writes the quota typed into the field for the shown year, when it reads and differs.
    void kontingentUebernehmen();
    void listeNeu();
    void kaestenNeu();
    void kopfNeu();
    void feiertageAnfordern();

    TilomaDaten& daten_;
    UrlaubUmgebung umgebung_;
    std::int64_t jahr_;
    std::optional<UrlaubEntwurf> entwurf_;
    bool gezeigt_ = false;

    UrlaubMonatsKasten::Daten kasten_;
    std::array<UrlaubMonatsKasten*, 12> kaesten_{};
    std::vector<UrlaubZeile*> zeilen_;

    QSplitter* split_;
    QScrollArea* rollen_;
    QWidget* rechts_;
    QVBoxLayout* rechtsLayout_;
    UrlaubFormular* formular_ = nullptr;
    std::string formularSchluessel_;

    QLabel* jahrText_;
    QWidget* banner_;
    QLabel* bannerText_;
    QLabel* kontingentTitel_;
    Zahlfeld* kontingentFeld_;
    ZahlStepper* kontingentStepper_;
    QLabel* kontingentHinweis_;
    QLabel* verteiltWert_;
    QLabel* verteiltText_;
    QLabel* freiWert_;
    QLabel* freiText_;
    QLabel* fehlerText_;
    QLabel* listenTitel_;
    QLabel* listenAnzahl_;
    QLabel* leerText_;
    QVBoxLayout* zeilenLayout_;
    QAction* neuAktion_;
    QAction* heuteAktion_;
    QAction* laedtAktion_;
};
