#pragma once
// Where a view was scrolled, kept across a rebuild of its content: a view that
// follows the store builds its rows anew, and the user stays where they were.
class QWidget;

namespace Rollstand {

// The vertical position of the first scroll area in `w` (`w` itself included); 0 without one.
int lesen(const QWidget* w);

// Puts the position back on the first scroll area in `w`, also when its content reaches
// that height only once it is laid out. `zeigen`, when given, is scrolled into sight afterwards.
void setzen(QWidget* w, int wert, QWidget* zeigen = nullptr);

}  // namespace Rollstand
