/*
 * Finds the bulk action handler by walking from a widget up through its parents; the nearest match
 * wins.
 */
#include "Brovane/aufgaben/SammelAktionZiel.h"

#include <QApplication>
#include <QWidget>

SammelAktionZiel* SammelAktionZiel::um(QWidget* w) {
    for (; w; w = w->parentWidget())
        if (auto* z = dynamic_cast<SammelAktionZiel*>(w)) return z;
    return nullptr;
}

SammelAktionZiel* SammelAktionZiel::fokussiert() { return um(QApplication::focusWidget()); }
