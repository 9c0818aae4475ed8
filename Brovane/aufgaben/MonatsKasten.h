#pragma once
// One month of the task calendar's year: the month's name, the weekday names and
// a row per week with its ISO week number and seven day cells that show holidays,
// weekends, task days and the days of the selected tasks. Clicks choose the range;
// every day takes dropped tasks. Painted, with hit areas; it keeps no state.
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/aufgaben/KalenderBereich.h"
#include "core/aufgaben/Terminkalender.h"
#include "core/haushalt/FeiertagKalender.h"

class MonatsKasten : public QWidget {
    Q_OBJECT
public:
    // What the calendar hands down; read on every drawing.
    struct Daten {
        std::int64_t jahr = 0;
        FeiertagKalender ferien;
        Terminkalender::Eintraege eintraege;
        Terminkalender::Tage markiert;
        KalenderBereich bereich;
    };
    struct Aktionen {
        std::function<void(const KalenderBereich&)> bereichSetzen;
        // True when the drop is taken.
        std::function<bool(const IdMenge&, const Tag&)> verschieben;
    };

    MonatsKasten(int monat, const Daten& daten, Aktionen aktionen, QWidget* eltern = nullptr);

    int monat() const { return monat_; }
    std::vector<Terminkalender::Woche> wochen() const;

    // Hit areas.
    QRect kopfRect() const;
    QRect wochenRect(std::size_t zeile) const;
    // Empty for a blank cell.
    QRect tagRect(const Tag& t) const;
    std::optional<Tag> tagBei(const QPoint& p) const;

    // The tooltip of a day, as rich text with every name escaped.
    QString hilfe(const Tag& t) const;
    // A drop of these texts on the day: the ids of the first text with the task prefix go to
    // the move action. False when refused.
    bool ablegen(const QStringList& texte, const Tag& t);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    int kopfHoehe() const;
    int zellenBreite() const;

    int monat_;
    const Daten& daten_;
    Aktionen aktionen_;
};
