#pragma once
// Return outside a dialog: no button answers it by itself there, so a form or
// the pane around it hands an unanswered Return to its default button.
class QAbstractButton;
class QKeyEvent;
class QWidget;

namespace Eingabetaste {

// Runs the first visible, enabled default button inside `form` when `e` is a plain
// Return or Enter that the focused field does not answer itself (a line with its
// own Return action keeps it); true when a button ran.
bool ausfuehren(QWidget* form, QKeyEvent* e);

// Every Return that reaches `form` unanswered (from a date, a choice, a check box
// or a line without an action of its own) runs its default button.
void standardAusfuehren(QWidget* form);

// A form that stands in the window (no dialog, no sheet of the right-hand pane), as the pane
// treats its sheets: an Escape the fields leave runs `abbrechen`, the button in the cancel
// role, while it is visible; Return runs the default button as standardAusfuehren does (a
// multi-line text field keeps its own). The form takes the focus when it first shows.
void formular(QWidget* form, QAbstractButton* abbrechen);

}  // namespace Eingabetaste
