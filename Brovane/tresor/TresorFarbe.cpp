/*
 * Gives the vault views their shared look: the accent colour, label styles, tinted symbols and the
 * building blocks of their forms. The label builders all go through text, which fixes the plain
 * format and lets anwenden set font and colour. Widgets are mostly created without a parent and
 * belong to whichever layout takes them in.
 */
#include "Brovane/tresor/TresorFarbe.h"

#include <QLabel>

const QColor& tresorFarbe() {
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QColor farbe = QColor::fromRgbF(0.18f, 0.35f, 0.53f, 1.0f);
    return farbe;
}

namespace TresorStil {

QLabel* text(const QString& t, Art art, QWidget* eltern) {
    auto* l = new QLabel(t, eltern);
    l->setTextFormat(Qt::PlainText);
    anwenden(l, art);
    return l;
}

// Sizes are taken from the application's default font, not the label's, so applying a style twice
// does not shrink or enlarge it again: at 10 points titel gives 17 and klein 8.5. Styles that name
// no size or weight keep what the label already has.
void anwenden(QLabel* l, Art art) {
    QFont f = l->font();
    const double basis = QFont().pointSizeF();
    QString farbe;
    switch (art) {
        case Art::normal: break;
        case Art::neben: farbe = QStringLiteral("#6b6b70"); break;
        case Art::rot: farbe = QStringLiteral("#d70015"); break;
        case Art::orange: farbe = QStringLiteral("#c95f00"); break;
        case Art::klein: f.setPointSizeF(basis * 0.85); break;
        case Art::kleinNeben:
            f.setPointSizeF(basis * 0.85);
            farbe = QStringLiteral("#6b6b70");
            break;
        case Art::kleinOrange:
            f.setPointSizeF(basis * 0.85);
            farbe = QStringLiteral("#c95f00");
            break;
        case Art::titel:
            f.setPointSizeF(basis * 1.7);
            f.setWeight(QFont::DemiBold);
            break;
        case Art::titel2:
            f.setPointSizeF(basis * 1.4);
            f.setWeight(QFont::DemiBold);
            break;
        case Art::titel3: f.setPointSizeF(basis * 1.2); break;
        case Art::ueberschrift: f.setWeight(QFont::DemiBold); break;
    }
    l->setFont(f);
    // Set even when empty, so that a colour from an earlier style goes away. This replaces the
    // label's whole style sheet.
    l->setStyleSheet(farbe.isEmpty() ? QString() : QStringLiteral("color: %1;").arg(farbe));
}

}  // namespace TresorStil

#include <QPainter>

#include "Brovane/ansicht/Symbole.h"

QPixmap getoentesSymbol(std::string_view symbol, int groesse, const QColor& farbe) {
    QPixmap bild = TresorStil::symbol(symbol).pixmap(groesse, groesse);
    // Painting on a null pixmap would fail, so a symbol without an image is handed back as it is.
    if (bild.isNull()) return bild;
    QPainter p(&bild);
    // SourceIn keeps the transparency already in the image and takes only the colour from the
    // fill, so the symbol's shape survives; a plain fill would leave a solid square.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(bild.rect(), farbe);
    return bild;
}

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QToolButton>

namespace TresorStil {

QToolButton* symbolKnopf(std::string_view symbol, const QString& tooltip, const QString& name) {
    auto* k = new QToolButton;
    k->setAutoRaise(true);
    k->setIcon(TresorStil::symbol(symbol));
    k->setToolTip(tooltip);
    k->setObjectName(name);
    // Reachable by the Tab key, but a click does not take the focus away from the field being
    // edited.
    k->setFocusPolicy(Qt::TabFocus);
    return k;
}

QLabel* wert(const QString& t, bool geheim, bool monospace) {
    QLabel* l = text(t, Art::normal);
    if (monospace) l->setFont(QFont(QStringLiteral("monospace"), l->font().pointSize()));
    l->setTextInteractionFlags(geheim ? Qt::NoTextInteraction : Qt::TextSelectableByMouse);
    l->setWordWrap(true);
    return l;
}

// Null buttons are skipped, so a caller can pass one that exists only in some cases.
void zeile(QFormLayout* form, const QString& label, QWidget* wert, std::initializer_list<QWidget*> knoepfe) {
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(wert, 1);
    for (QWidget* k : knoepfe)
        if (k) h->addWidget(k);
    QLabel* l = text(label, Art::neben);
    form->addRow(l, w);
}

// The form is handed back through the reference and belongs to the returned box; it must not be
// used once the box is deleted.
QGroupBox* abschnitt(const QString& titel, QFormLayout*& form) {
    auto* g = new QGroupBox(titel);
    form = new QFormLayout(g);
    form->setLabelAlignment(Qt::AlignLeft);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return g;
}

}  // namespace TresorStil

namespace TresorStil {

QIcon symbol(std::string_view name) { return Symbole::icon(name); }

}  // namespace TresorStil
