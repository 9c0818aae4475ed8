/*
 * Lays out an optional symbol and a text side by side in a bar of fixed height, both sized from
 * the same reduced font.
 */
#include "Brovane/ansicht/Hinweisleiste.h"

#include <QHBoxLayout>
#include <QLabel>

#include "Brovane/ansicht/Symbole.h"

Hinweisleiste::Hinweisleiste(const QString& text, std::string_view symbol, QWidget* eltern) : QFrame(eltern) {
    setObjectName("Hinweisleiste");
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::AlternateBase);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(6, 6, 6, 6);
    l->setSpacing(6);
    // This stretch and the one after the text share the spare width equally, so symbol and text
    // stay centred as one group.
    l->addStretch(1);
    QFont klein = font();
    klein.setPointSizeF(klein.pointSizeF() * 0.85);
    const QIcon i = Symbole::icon(symbol);
    // Without an icon no label is added, so no spacing is left beside the text.
    if (!i.isNull()) {
        auto* bild = new QLabel(this);
        const int h = QFontMetrics(klein).height();
        bild->setPixmap(i.pixmap(h, h, QIcon::Disabled));
        l->addWidget(bild);
    }
    text_ = new QLabel(text, this);
    text_->setTextFormat(Qt::PlainText);
    text_->setFont(klein);
    text_->setForegroundRole(QPalette::PlaceholderText);
    l->addWidget(text_);
    l->addStretch(1);
}

QString Hinweisleiste::text() const { return text_->text(); }
