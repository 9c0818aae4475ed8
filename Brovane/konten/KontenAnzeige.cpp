/*
 * Supplies the display helpers of the accounts views: formatted amounts and dates, shared colours,
 * plain-text labels, drawn or tinted icons and a confirmation prompt. The functions keep no state
 * between calls; widgets are created under the parent passed in. Texts go through klartext or an
 * explicit plain-text format, so that markup in a name is shown as written.
 */
#include "Brovane/konten/KontenAnzeige.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTextDocument>

#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"

namespace KontenAnzeige {

QString euro(const Dezimal& betrag) { return ::euroText(betrag); }

QString datum(const std::optional<Tag>& tag) { return tag ? qt(tag->description()) : QString(); }

// Without a widget there is no palette to ask, so a fixed grey stands in.
QColor sekundaer(const QWidget* w) {
    return w ? w->palette().color(QPalette::PlaceholderText) : QColor(120, 120, 120);
}
QColor gruen() { return QColor(30, 140, 60); }
QColor rot() { return QColor(210, 40, 40); }
QColor orange() { return QColor(230, 130, 0); }
// The opacity is a fraction from 0 (invisible) to 1 (solid), as setAlphaF expects.
QColor gelb(double deckkraft) {
    QColor c(255, 214, 10);
    c.setAlphaF(static_cast<float>(deckkraft));
    return c;
}

QLabel* klartext(const QString& text, QWidget* eltern) {
    auto* l = new QLabel(eltern);
    // QLabel's default format guesses whether a text is markup; fixing it here turns that off.
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    return l;
}

QIcon minusKreis(bool gefuellt, const QColor& farbe) {
    QIcon icon;
    for (int seite : {16, 32}) {
        QPixmap bild(seite, seite);
        bild.fill(Qt::transparent);
        QPainter p(&bild);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal strich = seite / 10.0;
        // The inset leaves room for the pen, which is centred on the outline. At 16 pixels the
        // stroke is 1.6 and the circle 12.8 wide, so the ring ends 0.8 inside the edge.
        const QRectF kreis(strich, strich, seite - 2 * strich, seite - 2 * strich);
        if (gefuellt) {
            p.setPen(Qt::NoPen);
            p.setBrush(farbe);
            p.drawEllipse(kreis);
            p.setPen(QPen(Qt::white, strich * 1.4, Qt::SolidLine, Qt::RoundCap));
        } else {
            p.setPen(QPen(farbe, strich));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(kreis);
            p.setPen(QPen(farbe, strich * 1.2, Qt::SolidLine, Qt::RoundCap));
        }
        p.drawLine(QPointF(seite * 0.3, seite / 2.0), QPointF(seite * 0.7, seite / 2.0));
        p.end();
        icon.addPixmap(bild);
    }
    return icon;
}

QIcon getoent(std::string_view symbol, const QColor& farbe) {
    const QIcon quelle = Symbole::icon(symbol);
    if (quelle.isNull()) return quelle;
    QIcon icon;
    for (int seite : {16, 32}) {
        QPixmap bild = quelle.pixmap(seite, seite);
        QPainter p(&bild);
        // SourceIn takes the colour from the fill and scales it by the opacity already in the
        // picture, so the symbol's shape and soft edges remain and its own colours go.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(bild.rect(), farbe);
        p.end();
        icon.addPixmap(bild);
    }
    return icon;
}

QWidget* symbolText(const QString& text, std::string_view symbol, const std::optional<QColor>& farbe, QWidget* eltern) {
    auto* w = new QWidget(eltern);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    auto* bild = new QLabel(w);
    bild->setObjectName("Symbol");
    const QIcon i = Symbole::icon(symbol);
    if (!i.isNull()) bild->setPixmap(i.pixmap(16, 16));
    // Aligned to the top so that the symbol stays beside the first line when the text wraps.
    h->addWidget(bild, 0, Qt::AlignTop);
    QLabel* t = klartext(text, w);
    t->setObjectName("Text");
    t->setWordWrap(true);
    if (farbe) {
        QPalette p = t->palette();
        p.setColor(QPalette::WindowText, *farbe);
        t->setPalette(p);
    }
    h->addWidget(t, 1);
    return w;
}

// The returned function does not block: open() comes back at once, and antwort is called later,
// when the box finishes. It gets true only for the confirming button; cancelling or closing the
// box gives false.
Nachfrage standardNachfrage() {
    return [](QWidget* eltern, const QString& titel, const QString& text, const QString& knopf,
              std::function<void(bool)> antwort) {
        auto* box = new QMessageBox(eltern ? eltern->window() : nullptr);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        box->setIcon(QMessageBox::Warning);
        box->setTextFormat(Qt::PlainText);
        box->setText(titel);
        // Has to come before the lookup below, as Qt creates the label for this text only when it
        // is set.
        box->setInformativeText(text);
        // The box reads its second text as markup with links on its own; names from files stay text.
        if (auto* l = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            l->setTextFormat(Qt::PlainText);
        QPushButton* ja = box->addButton(knopf, QMessageBox::DestructiveRole);
        // Cancel is the default button, so pressing Enter straight away does not confirm.
        box->setDefaultButton(box->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole));
        QObject::connect(box, &QMessageBox::finished, box,
                         [box, ja, antwort] { antwort(box->clickedButton() == ja); });
        box->open();
    };
}

}  // namespace KontenAnzeige
