/*
 * Stacks symbol, title and description as child labels between two equal stretches, which keeps
 * the group centred vertically. The labels are the only store of the texts: the getters read them
 * back from there. The factory goes through the same constructor with fixed arguments.
 */
#include "Brovane/ansicht/KeinInhalt.h"

#include <QLabel>
#include <QVBoxLayout>

#include "Brovane/ansicht/Symbole.h"

KeinInhalt::KeinInhalt(const QString& titel, std::string_view symbol, const QString& beschreibung, QWidget* eltern)
    : QWidget(eltern) {
    auto* l = new QVBoxLayout(this);
    l->setSpacing(8);
    l->addStretch(1);
    bild_ = new QLabel(this);
    bild_->setAlignment(Qt::AlignCenter);
    const QIcon i = Symbole::icon(symbol);
    // Without an icon the label stays in the layout, only empty.
    if (!i.isNull()) bild_->setPixmap(i.pixmap(48, 48));
    bild_->setEnabled(false);  // drawn in the secondary colour, as the platform does
    l->addWidget(bild_);

    titel_ = new QLabel(titel, this);
    titel_->setObjectName("KeinInhaltTitel");
    titel_->setTextFormat(Qt::PlainText);
    titel_->setAlignment(Qt::AlignCenter);
    titel_->setWordWrap(true);
    QFont f = titel_->font();
    // A 10-point default font gives a 15-point title.
    f.setPointSizeF(f.pointSizeF() * 1.5);
    f.setBold(true);
    titel_->setFont(f);
    l->addWidget(titel_);

    beschreibung_ = new QLabel(beschreibung, this);
    beschreibung_->setObjectName("KeinInhaltBeschreibung");
    beschreibung_->setTextFormat(Qt::PlainText);
    beschreibung_->setAlignment(Qt::AlignCenter);
    beschreibung_->setWordWrap(true);
    beschreibung_->setForegroundRole(QPalette::PlaceholderText);
    // A hidden label takes neither height nor spacing in the layout, so symbol and title stay
    // centred without it.
    beschreibung_->setVisible(!beschreibung.isEmpty());
    l->addWidget(beschreibung_);
    l->addStretch(1);
}

KeinInhalt* KeinInhalt::keineDaten(QWidget* eltern) {
    return new KeinInhalt(QStringLiteral("Keine Daten"), "tray", {}, eltern);
}

QString KeinInhalt::titel() const { return titel_->text(); }

QString KeinInhalt::beschreibung() const { return beschreibung_->text(); }
