#include "Brovane/ansicht/SegmentAuswahl.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QSize>
#include <QSizePolicy>
#include <QFontMetrics>
#include <QResizeEvent>
#include <QToolButton>
#include <algorithm>

namespace {

// A segment that, given less room than its label needs, shows the label shortened with "…"
// and the whole one as its tool tip, instead of a label cut off at both ends.
class Segment : public QToolButton {
public:
    Segment(const QString& beschriftung, QWidget* eltern) : QToolButton(eltern), voll_(beschriftung) {
        setText(voll_);
        setAccessibleName(voll_);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return mitText(QToolButton::sizeHint(), voll_); }
    // Room for three characters and "…".
    QSize minimumSizeHint() const override {
        return mitText(QToolButton::sizeHint(), voll_.left(3) + QStringLiteral("\u2026")).boundedTo(sizeHint());
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QToolButton::resizeEvent(e);
        // At its full width the whole label, whatever a rounding of the text's measure says.
        const int voll = sizeHint().width();
        const int rand = voll - fontMetrics().horizontalAdvance(voll_);
        const QString gezeigt =
            width() >= voll ? voll_ : fontMetrics().elidedText(voll_, Qt::ElideRight, std::max(0, width() - rand));
        if (gezeigt != text()) setText(gezeigt);
        setToolTip(gezeigt == voll_ ? QString() : voll_);
    }

private:
    // The hint of this button with `t` as its label.
    QSize mitText(QSize s, const QString& t) const {
        s.setWidth(s.width() - fontMetrics().horizontalAdvance(text()) + fontMetrics().horizontalAdvance(t));
        return s;
    }
    QString voll_;
};

}  // namespace

SegmentAuswahl::SegmentAuswahl(const QString& titel, QWidget* eltern) : QWidget(eltern) {
    setObjectName(titel);
    setAccessibleName(titel);
    gruppe_ = new QButtonGroup(this);
    gruppe_->setExclusive(true);
    reihe_ = new QHBoxLayout(this);
    reihe_->setContentsMargins(0, 0, 0, 0);
    reihe_->setSpacing(0);
    connect(gruppe_, &QButtonGroup::idClicked, this, [this](int id) { emit gewaehltGeaendert(id); });
    // As wide as the labels; narrower only where the pane has no more room, the labels then shortened.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void SegmentAuswahl::segmenteSetzen(const QStringList& beschriftungen, int gewaehlt) {
    if (beschriftungen == beschriftungen_) {
        waehlen(gewaehlt);
        return;
    }
    for (QAbstractButton* b : gruppe_->buttons()) {
        gruppe_->removeButton(b);
        delete b;
    }
    beschriftungen_ = beschriftungen;
    for (int i = 0; i < beschriftungen.size(); ++i) {
        auto* b = new Segment(beschriftungen[i], this);
        b->setCheckable(true);
        b->setAutoRaise(false);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setObjectName(beschriftungen[i]);
        gruppe_->addButton(b, i);
        reihe_->addWidget(b);
    }
    waehlen(gewaehlt);
    updateGeometry();
}

int SegmentAuswahl::gewaehlt() const { return gruppe_->checkedId(); }

void SegmentAuswahl::waehlen(int index) {
    if (QAbstractButton* b = gruppe_->button(index)) b->setChecked(true);
}
