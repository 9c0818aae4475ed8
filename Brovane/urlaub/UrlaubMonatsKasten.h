#pragma once
// One month of the vacation year: the month's title, the weekday names and a row per
// week with its ISO week number and seven day cells that show public holidays,
// school holidays, weekends and vacation bands, and the pending first click.
// Painted, with hit areas and tooltips; it keeps no state and writes nothing.
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/aufgaben/Terminkalender.h"
#include "core/basis/Tag.h"
#include "core/haushalt/FeiertagKalender.h"
#include "core/haushalt/UrlaubDaten.h"

class UrlaubMonatsKasten : public QWidget {
    Q_OBJECT
public:
    // What the year view hands down to all twelve boxes; read on every drawing.
    struct Daten {
        std::int64_t jahr = 0;
        FeiertagKalender ferien;
        // The built-in holidays of `jahr`.
        std::map<Tag, std::string> eingebaut;
        // The vacations that touch the year, by first day.
        std::vector<UrlaubEintrag> urlaube;
        std::optional<Tag> anfang;
    };
    // The vacation band of one day cell.
    struct Band {
        double deckkraft = 0;
        double radiusLinks = 0;
        double radiusRechts = 0;
        bool operator==(const Band&) const = default;
    };

    UrlaubMonatsKasten(int monat, const Daten& daten, std::function<void(const Tag&)> klick, QWidget* eltern = nullptr);

    int monat() const { return monat_; }
    std::vector<Terminkalender::Woche> wochen() const;

    // Facts of a day of the month.
    std::optional<std::string> feiertagName(const Tag& t) const;
    bool istFeiertag(const Tag& t) const;
    const UrlaubEintrag* urlaubAm(const Tag& t) const;
    bool zaehlt(const Tag& t) const;
    std::optional<Band> band(const Tag& t) const;
    // "Urlaub 10 Tage: Sommer"
    static std::string urlaubText(const UrlaubEintrag& e);
    // The tooltip as plain text: holiday, school holidays, vacation, joined by " · ".
    std::string hilfeText(const Tag& t) const;

    // Hit areas.
    QRect tagRect(const Tag& t) const;
    std::optional<Tag> tagBei(const QPoint& p) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;

private:
    int kopfHoehe() const;
    int zellenBreite() const;
    // The day of a cell, none for a blank one.
    std::optional<Tag> zelle(const Terminkalender::Woche& w, std::size_t spalte) const;

    int monat_;
    const Daten& daten_;
    std::function<void(const Tag&)> klick_;
};
