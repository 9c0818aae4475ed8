#pragma once
// The detail pane's share of the window toolbar: the title and subtitle of the
// routed view and the toolbar items the shown views declare.
//
// A view declares, the host collects: a view calls Leiste::titelSetzen and
// Leiste::hinzufuegen on itself (also in its constructor, before it has a
// parent); the host reads the visible views of its pane whenever one of them
// reports a change and when the pane swaps its content. An item stays in the
// toolbar while its view is shown and goes with it; the innermost shown view
// that set a title titles the pane.
#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

class QAction;
class QLabel;
class QToolBar;
class QWidget;

namespace Leiste {

enum class Platz {
    navigation,  // left, after the title (mode pickers)
    standard,    // right, before the primary actions
    primaer,     // right, the view's main actions
};

// Empty texts remove the title of this view.
void titelSetzen(QWidget* ansicht, const QString& titel, const QString& untertitel = {});
// The view keeps ownership; an invisible action takes no place.
void hinzufuegen(QWidget* ansicht, QAction* aktion, Platz platz);
// Wraps a widget (a picker) into an action owned by the view; returns it.
QAction* hinzufuegen(QWidget* ansicht, QWidget* element, Platz platz);
// Asks the host around `w` to read its pane again (later, once per turn of the event loop).
void geaendert(QWidget* w);

}  // namespace Leiste

class AnsichtLeiste : public QObject {
    Q_OBJECT
public:
    // The title block keeps this width whatever it shows, so the items after it
    // stay where the user clicked; longer texts end in "…".
    static constexpr int titelBreite = 240;

    // Collects from the views inside `bereich`; puts navigation items in front of
    // `navigationVor` and the others in front of `rechtsVor` (actions of `leiste`).
    AnsichtLeiste(QWidget* bereich, QToolBar* leiste, QAction* navigationVor, QAction* rechtsVor);

    // The title and subtitle block, for the window to place in its toolbar.
    QWidget* titelElement() const { return titelElement_; }
    QString titel() const;
    QString untertitel() const;
    // The declared actions now in the toolbar, in toolbar order.
    std::vector<QAction*> aktionen() const;

    // Reads the pane now.
    void aktualisieren();
    void spaeterAktualisieren();

    // The host whose pane holds `w`, or null.
    static AnsichtLeiste* fuer(const QWidget* w);

private:
    QWidget* bereich_;
    QToolBar* leiste_;
    QPointer<QAction> navigationVor_;
    QPointer<QAction> rechtsVor_;
    QWidget* titelElement_;
    QLabel* titel_;
    QLabel* untertitel_;
    QString titelText_;
    QString untertitelText_;
    std::vector<QPointer<QAction>> eingefuegt_;
    bool geplant_ = false;
};
