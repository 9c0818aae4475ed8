#pragma once
// The tasks tab (status and part pickers above the task list) and the view of
// all tasks the area switcher shows for the task area.
#include <QPointer>
#include <QWidget>

#include "Brovane/aufgaben/AufgabenAnsicht.h"
#include "Brovane/fenster/DetailSpalte.h"

class AppleKalender;
class KalenderAnsicht;
class SegmentAuswahl;

class AufgabenReiter : public QWidget, public RoutenAnsicht, public SucheAnnehmen {
    Q_OBJECT
public:
    AufgabenReiter(TilomaDaten& daten, const QString& suche, const AufgabenSicht& sicht,
                   AufgabenAnsicht::Umgebung umgebung, QWidget* eltern = nullptr);

    void routeSetzen(const DetailRoute& route) override;
    void sucheSetzen(const QString& suche) override;

    bool archiv() const;
    // "Alle", "Kategorien" or "Ohne Kategorie": the part in force.
    QString teil() const;
    // "true|Alle": the list is built afresh when it changes.
    QString kennung() const;

    SegmentAuswahl* status() const { return status_; }
    SegmentAuswahl* teilAuswahl() const { return teil_; }
    AufgabenAnsicht* liste() const { return liste_; }

private:
    QSettings& einstellungen() const;
    void listeBauen();

    TilomaDaten& daten_;
    QString suche_;
    AufgabenSicht sicht_;
    AufgabenAnsicht::Umgebung umgebung_;
    mutable std::unique_ptr<QSettings> eigeneEinstellungen_;
    SegmentAuswahl* status_;
    SegmentAuswahl* teil_;
    QPointer<AufgabenAnsicht> liste_;
};

class AllesAnsicht : public QWidget, public SucheAnnehmen, public FolgtDenDaten {
    Q_OBJECT
public:
    // With `apple` the view can show the task calendar instead of the list ("aufgabenAllesKalender").
    AllesAnsicht(TilomaDaten& daten, const QString& suche, AufgabenAnsicht::Umgebung umgebung,
                 AppleKalender* apple = nullptr, QWidget* eltern = nullptr);
    void sucheSetzen(const QString& suche) override;
    // Null while the calendar is shown.
    AufgabenAnsicht* liste() const { return qobject_cast<AufgabenAnsicht*>(inhalt_.data()); }
    KalenderAnsicht* kalender() const;
    bool kalenderGezeigt() const;
    void kalenderSetzen(bool an);

private:
    QSettings& einstellungen() const;
    void bauen();

    TilomaDaten& daten_;
    QString suche_;
    AufgabenAnsicht::Umgebung umgebung_;
    AppleKalender* apple_;
    mutable std::unique_ptr<QSettings> eigeneEinstellungen_;
    QPointer<QWidget> inhalt_;
};
