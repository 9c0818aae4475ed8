#pragma once
// A segmented picker: one checkable button per choice, exactly one checked. Given less room
// than its labels need, the labels are shortened with "…" and tell the whole in a tool tip.
#include <QString>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QHBoxLayout;

class SegmentAuswahl : public QWidget {
    Q_OBJECT
public:
    // `titel` names the picker for assistive tools; it is not drawn.
    explicit SegmentAuswahl(const QString& titel, QWidget* eltern = nullptr);

    // Replaces the segments; the first is chosen unless `gewaehlt` names another.
    void segmenteSetzen(const QStringList& beschriftungen, int gewaehlt = 0);
    QStringList segmente() const { return beschriftungen_; }
    int anzahl() const { return static_cast<int>(beschriftungen_.size()); }

    // -1 without segments.
    int gewaehlt() const;
    // Chooses without emitting; an index outside the segments changes nothing.
    void waehlen(int index);

signals:
    // Only when the user (or a click in a test) chooses another segment.
    void gewaehltGeaendert(int index);

private:
    QButtonGroup* gruppe_;
    QHBoxLayout* reihe_;
    QStringList beschriftungen_;
};
