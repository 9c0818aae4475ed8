#pragma once
// The vault area: finds the vault model of the shared folder and shows the
// entry list, the unlock view or the create view by the vault's state, with
// the "Mehr" menu, the settings and backups sheets, the toast, the inactivity
// check and the lock that follows when no vault view is left on screen.
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

#include "Brovane/ansicht/BereichAnsicht.h"
#include "Brovane/tresor/TresorEinstellungen.h"
#include "Brovane/tresor/TresorSicherungen.h"
#include "Brovane/tresor/TresorUmgebung.h"

class PasswoerterModell;
class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QTimer;
class QToolButton;
class QVBoxLayout;
class TresorAnlegen;
class TresorEntsperren;
class TresorListe;

// The inner view: state switch, toolbar menu, toast, timer and sheets.
class PasswoerterInhalt : public QWidget, public SucheAnnehmen {
    Q_OBJECT
public:
    enum class Zustand { liste, entsperren, anlegen };

    PasswoerterInhalt(PasswoerterModell& session, const QString& suche, TresorUmgebung umgebung,
                      std::chrono::milliseconds takt = std::chrono::seconds(15), QWidget* eltern = nullptr);
    ~PasswoerterInhalt() override;

    void sucheSetzen(const QString& suche) override;
    PasswoerterModell& session() const { return session_; }
    Zustand zustand() const { return zustand_; }
    QWidget* zustandsAnsicht() const { return ansicht_; }
    TresorListe* liste() const;
    TresorEntsperren* entsperrenAnsicht() const;
    TresorAnlegen* anlegenAnsicht() const;

    // The "Mehr" menu and its entries.
    QMenu* mehrMenue() const { return menue_; }
    QAction* einstellungenAktion() const { return einstellungen_; }
    QAction* aufraeumenAktion() const { return aufraeumen_; }
    QAction* wiederherstellenAktion() const { return wiederherstellen_; }
    QAction* loeschenAktion() const { return loeschen_; }
    void menueAktualisieren();
    void importAufraeumen();
    void tresorLoeschen();
    void einstellungenOeffnen();
    void sicherungenOeffnen();
    TresorEinstellungen* einstellungenBlatt() const { return einstellungenBlatt_; }
    TresorSicherungen* sicherungenBlatt() const { return sicherungenBlatt_; }
    QLabel* toast() const { return toast_; }
    QTimer* idle() const { return idle_; }

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void zustandPruefen();
    void toastZeigen();
    void toastPlatzieren();
    void gesehen();
    void verlassen();

    PasswoerterModell& session_;
    TresorUmgebung umgebung_;
    QString suche_;
    Zustand zustand_ = Zustand::anlegen;
    bool gebaut_ = false;
    bool gezaehlt_ = false;
    QVBoxLayout* layout_;
    QPointer<QWidget> ansicht_;
    QTimer* idle_;
    QMenu* menue_;
    QAction* einstellungen_;
    QAction* aufraeumen_;
    QAction* wiederherstellen_;
    QAction* loeschen_;
    QLabel* toast_;
    QPointer<TresorEinstellungen> einstellungenBlatt_;
    QPointer<TresorSicherungen> sicherungenBlatt_;
};

class PasswoerterAnsicht : public QWidget, public SucheAnnehmen {
    Q_OBJECT
public:
    struct Umgebung {
        // The model of a shared folder; default PasswoerterModell::fuerOrdner.
        std::function<PasswoerterModell*(const std::filesystem::path&)> modellFuer;
        TresorUmgebung tresor;
        std::chrono::milliseconds takt = std::chrono::seconds(15);
    };

    PasswoerterAnsicht(std::optional<std::filesystem::path> ordner, const QString& suche, Umgebung umgebung,
                       QWidget* eltern = nullptr);

    // The shared folder changed (the store's ordnerURL).
    void ordnerSetzen(std::optional<std::filesystem::path> ordner);
    void sucheSetzen(const QString& suche) override;
    PasswoerterInhalt* inhalt() const { return inhalt_; }
    QProgressBar* warten() const { return warten_; }

private:
    Umgebung umgebung_;
    QString suche_;
    std::optional<std::filesystem::path> ordner_;
    QVBoxLayout* layout_;
    QProgressBar* warten_;
    QPointer<PasswoerterInhalt> inhalt_;
};
