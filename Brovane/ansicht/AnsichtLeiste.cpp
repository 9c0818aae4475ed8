/*
 * Gathers titles and actions that views have attached to themselves and places them in a toolbar.
 * The functions in Leiste store the declarations as dynamic properties and widget actions, then
 * look for the host up the parent chain and ask it for a refresh. The host merges requests until
 * the event loop turns, walks the visible widgets with sammeln, and rebuilds its part of the
 * toolbar only if the list of actions differs.
 */
#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Tooltip.h"

#include <QAction>
#include <QLabel>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

// Property names that link views and host. A view needs no pointer to the host, and a declaration
// made before the view has a parent is found at a later read.
constexpr const char* hostEigenschaft = "brovaneAnsichtLeiste";
constexpr const char* titelEigenschaft = "brovaneLeisteTitel";
constexpr const char* untertitelEigenschaft = "brovaneLeisteUntertitel";
constexpr const char* platzEigenschaft = "brovaneLeistePlatz";

// The result of one walk. Standard and primary actions share the list rechts, in the order they
// were found.
struct Gesammelt {
    QString titel;
    QString untertitel;
    std::vector<QAction*> navigation;
    std::vector<QAction*> rechts;
};

// Depth first in child order, so a nested view comes after its host.
void sammeln(QWidget* w, QWidget* bereich, Gesammelt& g) {
    // Visibility is judged relative to the pane, so the walk also works while the window itself is
    // hidden. A hidden view takes its whole subtree out.
    if (w != bereich && !w->isVisibleTo(bereich)) return;
    const QVariant t = w->property(titelEigenschaft);
    // Later finds overwrite earlier ones, which is how a nested view's title wins over its host's.
    if (t.isValid()) {
        g.titel = t.toString();
        g.untertitel = w->property(untertitelEigenschaft).toString();
    }
    for (QAction* a : w->actions()) {
        const QVariant p = a->property(platzEigenschaft);
        // Ordinary actions of a widget carry no place and stay out of the toolbar.
        if (!p.isValid()) continue;
        if (static_cast<Leiste::Platz>(p.toInt()) == Leiste::Platz::navigation)
            g.navigation.push_back(a);
        else
            g.rechts.push_back(a);
    }
    for (QObject* k : w->children())
        if (auto* kw = qobject_cast<QWidget*>(k); kw && !kw->isWindow()) sammeln(kw, bereich, g);
}

}  // namespace

namespace Leiste {

void titelSetzen(QWidget* ansicht, const QString& titel, const QString& untertitel) {
    if (titel.isEmpty() && untertitel.isEmpty()) {
        // Setting an invalid QVariant removes the property, so sammeln skips this view and a title
        // found earlier remains.
        ansicht->setProperty(titelEigenschaft, QVariant());
        ansicht->setProperty(untertitelEigenschaft, QVariant());
    } else {
        ansicht->setProperty(titelEigenschaft, titel);
        ansicht->setProperty(untertitelEigenschaft, untertitel);
    }
    geaendert(ansicht);
}

void hinzufuegen(QWidget* ansicht, QAction* aktion, Platz platz) {
    // An action that already has an owner keeps it.
    if (!aktion->parent()) aktion->setParent(ansicht);
    aktion->setProperty(platzEigenschaft, static_cast<int>(platz));
    ansicht->addAction(aktion);
    // A change of visibility or text shows at once; the toolbar follows the action itself.
    geaendert(ansicht);
}

QAction* hinzufuegen(QWidget* ansicht, QWidget* element, Platz platz) {
    auto* a = new QWidgetAction(ansicht);
    // The wrapper action takes ownership of the element, and the view owns the action.
    a->setDefaultWidget(element);
    a->setText(element->objectName());
    hinzufuegen(ansicht, a, platz);
    return a;
}

void geaendert(QWidget* w) {
    if (AnsichtLeiste* host = AnsichtLeiste::fuer(w)) host->spaeterAktualisieren();
}

}  // namespace Leiste

AnsichtLeiste::AnsichtLeiste(QWidget* bereich, QToolBar* leiste, QAction* navigationVor, QAction* rechtsVor)
    : QObject(bereich), bereich_(bereich), leiste_(leiste), navigationVor_(navigationVor), rechtsVor_(rechtsVor) {
    // Marks the pane as hosted; fuer() finds the host by this property.
    bereich->setProperty(hostEigenschaft, QVariant::fromValue<QObject*>(this));
    titelElement_ = new QWidget;
    titelElement_->setObjectName("Titel");
    titelElement_->setFixedWidth(titelBreite);
    auto* l = new QVBoxLayout(titelElement_);
    l->setContentsMargins(8, 0, 12, 0);
    l->setSpacing(0);
    titel_ = new QLabel(titelElement_);
    titel_->setTextFormat(Qt::PlainText);  // names of accounts and files come from outside
    QFont f = titel_->font();
    f.setBold(true);
    titel_->setFont(f);
    untertitel_ = new QLabel(titelElement_);
    untertitel_->setTextFormat(Qt::PlainText);
    QFont k = untertitel_->font();
    k.setPointSizeF(k.pointSizeF() * 0.85);
    untertitel_->setFont(k);
    untertitel_->setForegroundRole(QPalette::PlaceholderText);
    untertitel_->hide();
    l->addStretch(1);
    l->addWidget(titel_);
    l->addWidget(untertitel_);
    l->addStretch(1);
}

QString AnsichtLeiste::titel() const { return titelText_; }

QString AnsichtLeiste::untertitel() const { return untertitelText_; }

std::vector<QAction*> AnsichtLeiste::aktionen() const {
    std::vector<QAction*> v;
    // Walks the toolbar and not eingefuegt_, because the toolbar's order is the one promised.
    for (QAction* a : leiste_->actions())
        for (const auto& e : eingefuegt_)
            if (e == a) v.push_back(a);
    return v;
}

AnsichtLeiste* AnsichtLeiste::fuer(const QWidget* w) {
    for (; w; w = w->parentWidget()) {
        const QVariant v = w->property(hostEigenschaft);
        if (v.isValid()) return qobject_cast<AnsichtLeiste*>(v.value<QObject*>());
    }
    return nullptr;
}

void AnsichtLeiste::spaeterAktualisieren() {
    // Several changes in one turn of the event loop cost a single read. The timer is tied to this
    // object and does not fire after its destruction.
    if (geplant_) return;
    geplant_ = true;
    QTimer::singleShot(0, this, [this] { aktualisieren(); });
}

void AnsichtLeiste::aktualisieren() {
    // Cleared first, so that a change reported during the read schedules another one.
    geplant_ = false;
    Gesammelt g;
    sammeln(bereich_, bereich_, g);
    titelText_ = g.titel;
    untertitelText_ = g.untertitel;
    const QMargins rand = titelElement_->layout()->contentsMargins();
    // With the margins 8 and 12, 240 pixels leave 220 for the text.
    const int frei = titelBreite - rand.left() - rand.right();
    titel_->setText(titel_->fontMetrics().elidedText(g.titel, Qt::ElideRight, frei));
    untertitel_->setText(untertitel_->fontMetrics().elidedText(g.untertitel, Qt::ElideRight, frei));
    untertitel_->setVisible(!g.untertitel.isEmpty());
    const bool gekuerzt = titel_->text() != g.titel || untertitel_->text() != g.untertitel;
    // Names of accounts and files: shown as they are, never as markup.
    const QString ganz = g.untertitel.isEmpty() ? g.titel : g.titel + QLatin1Char('\n') + g.untertitel;
    titelElement_->setToolTip(gekuerzt ? tooltipText(ganz) : QString());

    std::vector<QPointer<QAction>> neu;
    for (QAction* a : g.navigation) neu.emplace_back(a);
    for (QAction* a : g.rechts) neu.emplace_back(a);
    // An unchanged list leaves the toolbar alone. The entries are guarded pointers: one whose
    // action was deleted is null and no longer matches.
    if (neu == eingefuegt_) return;
    for (const auto& a : eingefuegt_)
        if (a) leiste_->removeAction(a);
    // Each action goes directly in front of the same fixed action, so A and then B end up as A, B,
    // navigationVor_.
    for (QAction* a : g.navigation) leiste_->insertAction(navigationVor_, a);
    for (QAction* a : g.rechts) leiste_->insertAction(rechtsVor_, a);
    eingefuegt_ = std::move(neu);
}
