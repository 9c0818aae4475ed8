/*
 * A strip that mirrors the model's text recognition and keeps no progress of its own. Both model
 * signals lead to the same refresh, which reads the step count and the running flag anew. The
 * button goes straight to the model, so a click hides nothing by itself; the strip goes when the
 * model reports that it no longer reads.
 */
#include "Brovane/vermoegen/TexterkennungBanner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "Brovane/konten/AppModell.h"
#include "Brovane/konten/SapOCR.h"

TexterkennungBanner::TexterkennungBanner(AppModell& modell, QWidget* eltern) : QFrame(eltern), modell_(modell) {
    setObjectName("TexterkennungBanner");
    setAutoFillBackground(true);
    setFrameShape(QFrame::StyledPanel);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(10, 10, 10, 10);
    l->setSpacing(10);
    text_ = new QLabel(QStringLiteral("Bild wird gelesen (Texterkennung, dauert bis zu einer Minute) \u2026"), this);
    l->addWidget(text_);
    balken_ = new QProgressBar(this);
    balken_->setRange(0, SapOCR::schritte);
    balken_->setTextVisible(false);
    balken_->setFixedWidth(120);
    l->addWidget(balken_);
    abbrechen_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    l->addWidget(abbrechen_);
    connect(abbrechen_, &QPushButton::clicked, &modell_, &AppModell::ocrAbbrechen);
    connect(&modell_, &AppModell::ocrLaeuftChanged, this, &TexterkennungBanner::aktualisieren);
    connect(&modell_, &AppModell::ocrSchritteChanged, this, &TexterkennungBanner::aktualisieren);
    // The signals tell only of later changes, so the present state is fetched once here.
    aktualisieren();
}

void TexterkennungBanner::aktualisieren() {
    balken_->setValue(modell_.ocrSchritte());
    setVisible(modell_.ocrLaeuft());
}
