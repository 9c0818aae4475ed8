#pragma once
// The week and month calendars that the task list shows in place of its table in
// the bands "Diese Woche" and "30 Tage": painted days with their open tasks, the
// overdue ones again under today; a click on an entry makes it the whole selection.
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "core/aufgaben/Aufgabe.h"
#include "core/basis/IdMenge.h"
#include "core/basis/Tag.h"

// What both calendars draw from; they keep no state of their own.
struct KalenderQuelle {
    std::function<const std::vector<Aufgabe>&()> aufgaben;
    std::function<Tag()> heute;
    std::function<IdMenge()> auswahl;
    std::function<void(const IdMenge&)> waehlen;
};

class AufgabenKalenderFlaeche : public QWidget {
    Q_OBJECT
public:
    explicit AufgabenKalenderFlaeche(KalenderQuelle quelle, QWidget* eltern = nullptr);

    // One entry row as drawn.
    struct Eintrag {
        std::string id;
        QRect rect;
        QString zeit;
        QString titel;
        bool gewaehlt = false;
        bool ueberfaellig = false;
        bool wichtig = false;
    };
    // A day as drawn.
    struct TagZelle {
        Tag tag;
        QRect rect;
        bool heute = false;
        bool imBereich = true;
        QString kopf;    // the week's weekday, the month's day label
        QString zahl;    // the week's day number
        bool fett = false;
        std::vector<Eintrag> eintraege;
        QString mehr;
        QRect mehrRect;
    };
    // The layout for the current size and data, computed afresh on each call.
    std::vector<TagZelle> zellen() const;
    // The id of the entry at `p`, or empty.
    std::string idBei(const QPoint& p) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;

    virtual std::vector<TagZelle> aufbauen(const Tag& heute) const = 0;
    virtual void kopfZeichnen(QPainter&, const std::vector<TagZelle>&) const {}
    virtual bool kompakt() const = 0;

    // Rows of the given days' entries under `oben`, within `breite`; the bottom edge.
    int eintraegeSetzen(TagZelle& z, const std::vector<const Aufgabe*>& liste, int links, int oben, int breite,
                        std::size_t hoechstens, const Tag& heute, const IdMenge& auswahl) const;

    KalenderQuelle quelle_;
};

class WochenKalender : public AufgabenKalenderFlaeche {
    Q_OBJECT
public:
    using AufgabenKalenderFlaeche::AufgabenKalenderFlaeche;
    QSize sizeHint() const override { return {760, 420}; }

protected:
    std::vector<TagZelle> aufbauen(const Tag& heute) const override;
    bool kompakt() const override { return false; }
};

class MonatsKalender : public AufgabenKalenderFlaeche {
    Q_OBJECT
public:
    using AufgabenKalenderFlaeche::AufgabenKalenderFlaeche;
    QSize sizeHint() const override { return {760, 560}; }
    int zeilenAnzahl() const;

protected:
    std::vector<TagZelle> aufbauen(const Tag& heute) const override;
    void kopfZeichnen(QPainter& p, const std::vector<TagZelle>& zellen) const override;
    bool kompakt() const override { return true; }
};
