/*
 * Builds a column of widgets from a note once, in the constructor: MarkdownNotes::parse cuts the
 * text into blocks and each block adds its own label, row, line or gap. Prose blocks pass through
 * inlineHtml, which turns parsed spans into rich text, while code blocks go into a plain-text
 * label. A click on a link travels from the label to linkOeffnen, which checks the address and
 * hands it to oeffnen_. No method replaces the text later, so changed notes need a new widget.
 */
#include "Brovane/tresor/TresorNotizen.h"

#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

#include "Brovane/tresor/TresorFarbe.h"
#include "VaultCore/MarkdownInline.h"
#include "VaultCore/MarkdownNotes.h"

namespace {

// Label for finished rich text. It escapes nothing itself, so callers pass only what inlineHtml
// returned, at most with fixed tags around it.
QLabel* block(const QString& html, TresorNotizen* ansicht) {
    auto* l = new QLabel(html);
    l->setTextFormat(Qt::RichText);
    l->setWordWrap(true);
    // With true, Qt would open the address itself and linkActivated would not fire, bypassing the
    // check in linkOeffnen.
    l->setOpenExternalLinks(false);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    QObject::connect(l, &QLabel::linkActivated, ansicht, &TresorNotizen::linkOeffnen);
    return l;
}

// Label for the mark before a list item. Aligned to the top, it stays beside the first line when
// the item's text wraps.
QLabel* zeichen(const QString& z, const QString& farbe = {}) {
    auto* l = new QLabel(z);
    l->setTextFormat(Qt::PlainText);
    if (!farbe.isEmpty()) l->setStyleSheet(QStringLiteral("color: %1;").arg(farbe));
    l->setAlignment(Qt::AlignTop);
    return l;
}

const QString neben = QStringLiteral("#6b6b70");

}  // namespace

// Wraps each span from the inside out: code, strike, emphasis, strong, then the link around all of
// them, so a linked bold word keeps both. A bold span R&D becomes R&amp;D within a bold element.
QString TresorNotizen::inlineHtml(const QString& text) {
    // Rich text would otherwise collapse runs of spaces and line breaks; pre-wrap keeps them and
    // still wraps long lines.
    QString html = QStringLiteral("<span style=\"white-space: pre-wrap;\">");
    for (const InlineSpan& s : MarkdownInline::parse(text.toStdString())) {
        // Escaping has to come before the tags are added; done later it would turn them into
        // visible text.
        QString t = QString::fromStdString(s.text).toHtmlEscaped();
        if (s.code)
            t = QStringLiteral("<span style=\"font-family: monospace; background-color: #e8e8ec;\">") + t +
                QStringLiteral("</span>");
        if (s.strike) t = QStringLiteral("<s>") + t + QStringLiteral("</s>");
        if (s.emphasis) t = QStringLiteral("<i>") + t + QStringLiteral("</i>");
        if (s.strong) t = QStringLiteral("<b>") + t + QStringLiteral("</b>");
        // The address is escaped too, since a quotation mark in it would end the href attribute
        // early.
        if (!s.link.empty())
            t = QStringLiteral("<a href=\"") + QString::fromStdString(s.link).toHtmlEscaped() + QStringLiteral("\">") + t +
                QStringLiteral("</a>");
        html += t;
    }
    return html + QStringLiteral("</span>");
}

void TresorNotizen::linkOeffnen(const QString& url) {
    // The raw string is checked first, then parsed strictly so that Qt does not repair a malformed
    // address into another one. If either step refuses, the click has no effect.
    if (!MarkdownInline::isOpenableLink(url.toStdString())) return;
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid()) return;
    oeffnen_(u);
}

// An empty oeffnen is replaced here, because calling an empty std::function throws; linkOeffnen
// can therefore call oeffnen_ without a test.
TresorNotizen::TresorNotizen(const QString& text, Oeffnen oeffnen, QWidget* eltern)
    : QWidget(eltern), oeffnen_(oeffnen ? std::move(oeffnen) : Oeffnen([](const QUrl& u) { QDesktopServices::openUrl(u); })) {
    auto* spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(5);
    // Heading and code sizes are factors of the widget's own font at construction. With 10 points,
    // level 1 gets 12, level 2 gets 10.5, and deeper headings and code get 9.5.
    const QFont basis = font();
    for (const MarkdownBlock& b : MarkdownNotes::parse(text.toStdString())) {
        const QString t = QString::fromStdString(b.text);
        switch (b.kind) {
            case MarkdownBlock::Kind::heading: {
                QLabel* l = block(inlineHtml(t), this);
                QFont f = basis;
                if (b.level == 1) {
                    f.setPointSizeF(basis.pointSizeF() * 1.2);
                    f.setBold(true);
                } else if (b.level == 2) {
                    f.setWeight(QFont::DemiBold);
                    f.setPointSizeF(basis.pointSizeF() * 1.05);
                } else {
                    f.setWeight(QFont::DemiBold);
                    f.setPointSizeF(basis.pointSizeF() * 0.95);
                }
                l->setFont(f);
                l->setObjectName(QStringLiteral("ueberschrift%1").arg(b.level));
                spalte->addWidget(l);
                break;
            }
            case MarkdownBlock::Kind::bullet:
            case MarkdownBlock::Kind::numbered:
            case MarkdownBlock::Kind::task: {
                auto* reihe = new QHBoxLayout;
                reihe->setSpacing(6);
                QLabel* inhalt = block(inlineHtml(t), this);
                if (b.kind == MarkdownBlock::Kind::bullet) {
                    // Each level moves the mark 16 pixels to the right, so indent 2 starts at 32;
                    // any level above 0 gets the hollow mark.
                    reihe->addSpacing(b.indent * 16);
                    reihe->addWidget(zeichen(b.indent == 0 ? QStringLiteral("•") : QStringLiteral("◦")));
                    inhalt->setObjectName(QStringLiteral("punkt%1").arg(b.indent));
                } else if (b.kind == MarkdownBlock::Kind::numbered) {
                    // The number comes from the parsed block and is not counted here.
                    QLabel* n = zeichen(QString::fromStdString(b.number) + QStringLiteral("."));
                    QFont f = n->font();
                    f.setStyleHint(QFont::Monospace);
                    f.setFamily(QStringLiteral("monospace"));
                    n->setFont(f);
                    reihe->addWidget(n);
                } else {
                    // A box that shows the written state and cannot be clicked.
                    QLabel* box = zeichen(b.done ? QStringLiteral("☑") : QStringLiteral("☐"),
                                          b.done ? tresorFarbe().name() : neben);
                    box->setObjectName(b.done ? QStringLiteral("erledigt") : QStringLiteral("offen"));
                    reihe->addWidget(box);
                    if (b.done) {
                        QFont f = inhalt->font();
                        f.setStrikeOut(true);
                        inhalt->setFont(f);
                        inhalt->setStyleSheet(QStringLiteral("color: %1;").arg(neben));
                    }
                }
                // The stretch gives the text all the width the mark leaves, which word wrap needs.
                reihe->addWidget(inhalt, 1);
                spalte->addLayout(reihe);
                break;
            }
            case MarkdownBlock::Kind::quote: {
                auto* rahmen = new QWidget;
                rahmen->setObjectName(QStringLiteral("zitat"));
                auto* h = new QHBoxLayout(rahmen);
                h->setContentsMargins(0, 0, 0, 0);
                h->setSpacing(7);
                auto* balken = new QFrame;
                balken->setFixedWidth(3);
                // A child widget does not paint its palette's window colour by default; without
                // this the bar would be invisible.
                balken->setAutoFillBackground(true);
                QPalette farbe = balken->palette();
                farbe.setColor(QPalette::Window, QColor(0xc7, 0xc7, 0xcc));
                balken->setPalette(farbe);
                h->addWidget(balken);
                QLabel* l = block(QStringLiteral("<i>") + inlineHtml(t) + QStringLiteral("</i>"), this);
                l->setStyleSheet(QStringLiteral("color: %1;").arg(neben));
                h->addWidget(l);
                spalte->addWidget(rahmen);
                break;
            }
            case MarkdownBlock::Kind::code: {
                // The text goes in unprocessed, so asterisks and angle brackets in code appear as
                // written. Word wrap stays off, keeping its lines intact.
                auto* l = new QLabel(t);
                l->setTextFormat(Qt::PlainText);
                l->setObjectName(QStringLiteral("code"));
                l->setTextInteractionFlags(Qt::TextSelectableByMouse);
                QFont f(QStringLiteral("monospace"));
                f.setPointSizeF(basis.pointSizeF() * 0.95);
                l->setFont(f);
                // The selector matches the object name set above; renaming one without the other
                // loses the background.
                l->setStyleSheet(QStringLiteral("QLabel#code { background: rgba(128,128,128,31); border-radius: 6px; "
                                                "padding: 8px; }"));
                spalte->addWidget(l);
                break;
            }
            case MarkdownBlock::Kind::paragraph: spalte->addWidget(block(inlineHtml(t), this)); break;
            case MarkdownBlock::Kind::rule: {
                auto* linie = new QFrame;
                linie->setFrameShape(QFrame::HLine);
                linie->setFrameShadow(QFrame::Sunken);
                spalte->addWidget(linie);
                break;
            }
            case MarkdownBlock::Kind::blank: spalte->addSpacing(2); break;
        }
    }
}
