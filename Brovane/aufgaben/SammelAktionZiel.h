#pragma once
// The focused task list's handler of bulk actions: the task list implements it,
// and the menu "Aufgaben" hands its actions to the one that holds the focus.
#include "core/aufgaben/Sammelaktion.h"

class QWidget;

class SammelAktionZiel {
public:
    virtual ~SammelAktionZiel() = default;
    virtual void sammelAktion(const Sammelaktion& aktion) = 0;

    // The handler around the focus widget, or null when no task list has the focus.
    static SammelAktionZiel* fokussiert();
    // The handler around `w` (w itself or one of its parents), or null.
    static SammelAktionZiel* um(QWidget* w);
};
