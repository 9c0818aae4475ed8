#include "Brovane/ansicht/SegmentAuswahl.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

SegmentAuswahl::SegmentAuswahl(const QString& titel, QWidget* eltern) : QWidget(eltern) {
    setObjectName(titel);
    setAccessibleName(titel);
    gruppe_ = new QButtonGroup(this);
    gruppe_->setExclusive(true);
    reihe_ = new QHBoxLayout(this);
    reihe_->setContentsMargins(0, 0, 0, 0);
    reihe_->setSpacing(0);
    connect(gruppe_, &QButtonGroup::idClicked, this, [this](int id) { emit gewaehltGeaendert(id); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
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
        auto* b = new QToolButton(this);
        b->setText(beschriftungen[i]);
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
