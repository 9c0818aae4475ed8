/*
 * Reads and restores the vertical position of a view's scroll area. Restoring is immediate when
 * the range already reaches the position; otherwise temporary connections on the scroll bar repeat
 * it as the content grows. They end on success, on a scroll action by the user or after two
 * seconds.
 */
#include "Brovane/ansicht/Rollstand.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <memory>
#include <vector>

namespace {

QAbstractScrollArea* flaeche(const QWidget* w) {
    if (!w) return nullptr;
    if (auto* s = qobject_cast<QAbstractScrollArea*>(const_cast<QWidget*>(w))) return s;
    return w->findChild<QAbstractScrollArea*>();
}

void sichtbarMachen(QAbstractScrollArea* s, QWidget* zeigen) {
    auto* bereich = qobject_cast<QScrollArea*>(s);
    if (!bereich || !zeigen) return;
    // Once its own layout has placed it.
    QTimer::singleShot(0, bereich, [bereich, z = QPointer<QWidget>(zeigen)] {
        if (z) bereich->ensureWidgetVisible(z);
    });
}

}  // namespace

int Rollstand::lesen(const QWidget* w) {
    const QAbstractScrollArea* s = flaeche(w);
    return s ? s->verticalScrollBar()->value() : 0;
}

void Rollstand::setzen(QWidget* w, int wert, QWidget* zeigen) {
    QAbstractScrollArea* s = flaeche(w);
    if (!s) return;
    QScrollBar* b = s->verticalScrollBar();
    if (wert <= 0 || b->maximum() >= wert) {
        b->setValue(wert);
        sichtbarMachen(s, zeigen);
        return;
    }
    // The content grows to its height later: the position follows the range until it fits,
    // the user scrolls, or the layout has long settled.
    auto verbindungen = std::make_shared<std::vector<QMetaObject::Connection>>();
    // The list is shared because this closure is copied into the slots before their connections
    // are added; each copy must see them all.
    auto loesen = [verbindungen] {
        for (const auto& v : *verbindungen) QObject::disconnect(v);
        verbindungen->clear();
    };
    verbindungen->push_back(QObject::connect(
        b, &QScrollBar::rangeChanged, b, [b, s, wert, loesen, z = QPointer<QWidget>(zeigen)](int, int max) {
            // The bar limits the value to its range: for 800 and a maximum of 300 it stands at
            // 300, and once the maximum is 1200 it reaches 800 and the waiting ends.
            b->setValue(wert);
            if (max < wert) return;
            loesen();
            sichtbarMachen(s, z);
        }));
    // setValue does not emit this signal, so the restoring above does not cancel itself.
    verbindungen->push_back(QObject::connect(b, &QAbstractSlider::actionTriggered, b, [loesen](int) { loesen(); }));
    QTimer::singleShot(2000, b, loesen);
}
