/*
 * Keeps a form pane beside the host's content in step with state that the host owns.
 * aktualisieren() asks the host's functions whether a pane is wanted and which form belongs in it,
 * then opens, switches or removes the pane. A form finds its closing action by walking up to the
 * surrounding SeitenFeld; that action only changes the host's state, and the pane goes at the next
 * aktualisieren().
 */
#include "Brovane/fenster/RechteSeite.h"

#include <QKeyEvent>
#include <QSplitter>
#include <QVBoxLayout>

#include "Brovane/ansicht/Eingabetaste.h"

namespace {

// The pane's frame; carries the closing action for the forms inside it. Outside a
// dialog no button answers Return or Escape by itself: a key the form's fields leave
// runs the form's default button or closes the pane.
class SeitenFeld : public QWidget {
public:
    SeitenFeld(std::function<void()> schliessen, QWidget* eltern) : QWidget(eltern), schliessen_(std::move(schliessen)) {}
    std::function<void()> schliessen_;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        // The keypad flag is ignored, while Escape with Shift, Ctrl or Alt does not close the
        // pane.
        const auto tasten = e->modifiers() & ~Qt::KeypadModifier;
        if (e->key() == Qt::Key_Escape && tasten == Qt::NoModifier) {
            e->accept();
            schliessen_();
            return;
        }
        if (Eingabetaste::ausfuehren(this, e)) return;
        QWidget::keyPressEvent(e);
    }
};

}  // namespace

// Returns a copy of the action, so it stays callable after the pane is gone. A null `w` gets the
// action that does nothing.
SeiteSchliessen SeiteSchliessen::fuer(const QWidget* w) {
    for (; w; w = w->parentWidget())
        if (auto* feld = dynamic_cast<const SeitenFeld*>(w)) return SeiteSchliessen{feld->schliessen_};
    return SeiteSchliessen{};
}

RechteSeite::RechteSeite(QWidget* inhalt, std::function<bool()> zeigen, std::function<void()> schliessen,
                         std::function<Seite()> seite, QWidget* eltern)
    : QWidget(eltern), inhalt_(inhalt), zeigen_(std::move(zeigen)), schliessen_(std::move(schliessen)), seite_(std::move(seite)) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    split_ = new QSplitter(Qt::Horizontal, this);
    split_->setChildrenCollapsible(false);
    l->addWidget(split_);
    inhalt_->setMinimumWidth(inhaltMinBreite);
    split_->addWidget(inhalt_);
    split_->setStretchFactor(0, 1);
    // The callbacks already run here, so the host must have everything they read ready before it
    // constructs this widget.
    aktualisieren();
}

void RechteSeite::aktualisieren() {
    if (!zeigen_()) {
        if (feld_) {
            // Deletion is deferred because the call may come from a button or key handler inside
            // the pane. The pointers are cleared at once, so reopening builds a new pane.
            feld_->hide();
            feld_->deleteLater();
            feld_ = nullptr;
            form_ = nullptr;
        }
        return;
    }
    const Seite s = seite_();
    // The same form stays, with whatever was typed into it. If it was destroyed meanwhile, the
    // QPointer is null and it is built again.
    if (feld_ && form_ && s.kennung == kennung_) return;
    kennung_ = s.kennung;
    const bool neu = !feld_;
    if (neu) {
        // The closing action only reaches the host; a second call closes nothing more.
        feld_ = new SeitenFeld(schliessen_, split_);
        feld_->setMinimumWidth(seiteMinBreite);
        feld_->setMaximumWidth(seiteMaxBreite);
        auto* l = new QVBoxLayout(feld_);
        l->setContentsMargins(0, 0, 0, 0);
        split_->addWidget(feld_);
        split_->setStretchFactor(1, 0);
    }
    // Emptying the layout deletes its items, including an old stretch, but not the form widget,
    // which is removed separately below.
    auto* l = static_cast<QVBoxLayout*>(feld_->layout());
    while (QLayoutItem* alt = l->takeAt(0)) delete alt;
    if (form_) {
        form_->hide();
        form_->deleteLater();
    }
    form_ = s.bauen ? s.bauen() : nullptr;
    if (form_) {
        form_->setParent(feld_);
        // A form that wants to grow gets the full height; any other keeps its own height, and the
        // stretch holds it at the top.
        if (form_->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag) {
            l->addWidget(form_, 1);
        } else {
            l->addWidget(form_, 0);
            l->addStretch(1);
        }
    }
    // Sizes are set only for a new pane, so switching forms keeps the width the user dragged. A
    // width of 1200 asks for 760 and 440; 700 asks for 420 and 440.
    if (neu) {
        const int gesamt = split_->width();
        split_->setSizes({std::max(gesamt - seiteIdealBreite, inhaltMinBreite), seiteIdealBreite});
    }
}
