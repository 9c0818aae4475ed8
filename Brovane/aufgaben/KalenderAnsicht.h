#pragma once
// The calendar of dated tasks: a year as twelve month boxes, below them the open
// tasks of the chosen range (year, month, week or day), the details or sync pane
// beside them. Dropping tasks on a day moves them with their chains, with undo.
#include <QAbstractListModel>
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brovane/aufgaben/AufgabenAnsicht.h"
#include "Brovane/aufgaben/AufgabenWerkzeuge.h"
#include "Brovane/aufgaben/MonatsKasten.h"
#include "core/aufgaben/Kette.h"
#include "core/aufgaben/Sammelaktion.h"

class AppleKalender;
class QLabel;
class QListView;
class QPushButton;
class QScrollArea;
class QSettings;
class QSplitter;
class QStackedWidget;
class QToolButton;

// The rows of the range list, copied out of the store so that a reload never leaves
// the view pointing into an old list.
class TermineModell : public QAbstractListModel {
    Q_OBJECT
public:
    struct Zeile {
        std::string id;
        QString titel;
        QString datum;
        bool kette = false;
        bool gewaehlt = false;
    };
    enum Rolle { idRolle = Qt::UserRole + 1, datumRolle, ketteRolle, gewaehltRolle };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& p = {}) const override;
    QVariant data(const QModelIndex& i, int rolle) const override;
    void setzen(std::vector<Zeile> zeilen);
    const std::vector<Zeile>& zeilen() const { return zeilen_; }
    // The help text of the mark under `p` in a row drawn in `zeile`; empty elsewhere.
    static QString markenHilfe(const QRect& zeile, bool kette, const QPoint& p);

private:
    std::vector<Zeile> zeilen_;
};

class QGridLayout;

class KalenderAnsicht : public QWidget {
    Q_OBJECT
public:
    // `apple` may be null (no sync pane); `kalenderSchalter` is the tasks tab's list/calendar switch.
    KalenderAnsicht(TilomaDaten& daten, AppleKalender* apple, AufgabenUmgebung umgebung,
                    std::optional<AufgabenWerkzeuge::Schalter> kalenderSchalter = std::nullopt,
                    QWidget* eltern = nullptr);
    ~KalenderAnsicht() override;

    std::int64_t jahr() const { return kasten_.jahr; }
    const KalenderBereich& bereich() const { return kasten_.bereich; }
    void bereichSetzen(const KalenderBereich& b);
    void jahrZurueck();
    void jahrVor();
    void jahrZeigen();
    void diesesJahr();

    const IdMenge& auswahl() const { return auswahl_; }
    void nurDieseWaehlen(const std::string& id);
    void auswahlUmschalten(const std::string& id);

    // The drop on a day; true when taken.
    bool verschieben(const IdMenge& ids, const Tag& ziel);
    const std::optional<Terminkalender::Verschiebung>& offeneVerschiebung() const { return offen_; }
    void verschiebungAusfuehren(Kette::Modus modus);
    void verschiebungVerwerfen();
    void kettenAktion(Sammelaktion::Fall fall);
    void neueAufgabe();
    // What a dragged row carries.
    QString ziehdaten(const std::string& id) const;

    bool zeigeDetails() const;
    void zeigeDetailsSetzen(bool an);
    bool zeigeAbgleich() const { return zeigeAbgleich_; }
    void zeigeAbgleichSetzen(bool an);

    // For the window and tests.
    const MonatsKasten::Daten& kastenDaten() const { return kasten_; }
    MonatsKasten* kasten(int monat) const { return kaesten_.at(static_cast<std::size_t>(monat - 1)); }
    TermineModell* termine() const { return modell_; }
    QListView* liste() const { return liste_; }
    QLabel* bereichTitel() const { return bereichTitel_; }
    QLabel* anzahl() const { return anzahl_; }
    QLabel* leerText() const { return leer_; }
    QLabel* gewaehltText() const { return gewaehlt_; }
    QPushButton* verbindenKnopf() const { return verbinden_; }
    QPushButton* loesenKnopf() const { return loesen_; }
    QPushButton* jahrKnopf() const { return jahrKnopf_; }
    QLabel* abgleichHinweis() const { return abgleichHinweis_; }
    QLabel* feiertageFehler() const { return fehler_; }
    AufgabeSeite* seite() const { return seite_; }
    QWidget* rechts() const;
    AufgabenWerkzeuge* werkzeuge() const { return werkzeuge_; }
    QScrollArea* rollbereich() const { return rollen_; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    Tag heute() const;
    QSettings& einstellungen() const;
    void jahrSetzen(std::int64_t jahr);
    void feiertageAnfordern();
    void tageNeu();
    void listeNeu();
    void kopfNeu();
    void seiteNeu();
    void werkzeugeNeu();
    void zeileGeklickt(const QModelIndex& i, const QPoint& p, Qt::KeyboardModifiers mod);
    // Four month columns where they fit, else three, two or one: no month is cut.
    void rasterOrdnen(int breite);

    TilomaDaten& daten_;
    QPointer<AppleKalender> apple_;
    AufgabenUmgebung umgebung_;
    std::optional<AufgabenWerkzeuge::Schalter> schalter_;
    mutable std::unique_ptr<QSettings> eigeneEinstellungen_;

    MonatsKasten::Daten kasten_;
    IdMenge auswahl_;
    bool zeigeAbgleich_ = false;
    std::optional<Terminkalender::Verschiebung> offen_;
    bool gezeigt_ = false;

    QSplitter* split_;
    QScrollArea* rollen_;
    std::array<MonatsKasten*, 12> kaesten_{};
    QGridLayout* raster_ = nullptr;
    int spalten_ = 0;
    QPushButton* jahrKnopf_;
    QLabel* bereichTitel_;
    QLabel* anzahl_;
    QLabel* leer_;
    QWidget* gruppe_;
    QLabel* gewaehlt_;
    QPushButton* verbinden_;
    QPushButton* loesen_;
    QListView* liste_;
    TermineModell* modell_;
    QLabel* abgleichHinweis_;
    QLabel* fehler_;
    QStackedWidget* rechts_;
    AufgabeSeite* seite_;
    AufgabenWerkzeuge* werkzeuge_;
    QAction* laedt_ = nullptr;
    QPoint druckPunkt_;
    QPersistentModelIndex druckZeile_;
};
