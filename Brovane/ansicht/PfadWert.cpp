/*
 * Keeps the whole path apart from the text the label shows. Setting a path or resizing runs the
 * shortening again, always from the whole path, while copying and the size hint use the whole path
 * and never the shortened text.
 */
#include "Brovane/ansicht/PfadWert.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

#include "Brovane/ansicht/Tooltip.h"

PfadWert::PfadWert(QWidget* eltern) : QLabel(eltern) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setForegroundRole(QPalette::PlaceholderText);
    setFocusPolicy(Qt::ClickFocus);
    // The ignored width hint lets the layout make the label narrower than a long path, which is
    // then shortened instead of widening the pane.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void PfadWert::pfadSetzen(const QString& pfad, bool istPfad) {
    pfad_ = pfad;
    istPfad_ = istPfad;
    setToolTip(istPfad ? tooltipText(pfad) : QString());
    kuerzen();
}

void PfadWert::kopieren() const {
    if (istPfad_) QApplication::clipboard()->setText(pfad_);
}

QSize PfadWert::minimumSizeHint() const { return {fontMetrics().horizontalAdvance(QStringLiteral("/…/")), QLabel::minimumSizeHint().height()}; }

QSize PfadWert::sizeHint() const {
    return {fontMetrics().horizontalAdvance(pfad_) + 4, QLabel::sizeHint().height()};
}

void PfadWert::resizeEvent(QResizeEvent* e) {
    QLabel::resizeEvent(e);
    kuerzen();
}

void PfadWert::kuerzen() {
    const QString t = fontMetrics().elidedText(pfad_, Qt::ElideMiddle, qMax(0, contentsRect().width()));
    // Setting a label's text asks for a new layout, so an unchanged text is not set again during a
    // resize.
    if (t != text()) setText(t);
}

void PfadWert::keyPressEvent(QKeyEvent* e) {
    if (e->matches(QKeySequence::Copy)) {
        kopieren();
        e->accept();
        return;
    }
    QLabel::keyPressEvent(e);
}

void PfadWert::contextMenuEvent(QContextMenuEvent* e) {
    if (!istPfad_) return;
    QMenu m(this);
    m.addAction(QStringLiteral("Kopieren"), this, &PfadWert::kopieren);
    m.exec(e->globalPos());
}
