/*
 * Lets the user say what kind of statement a waiting image shows, then has the model read or
 * discard it. The chosen kind, the queue and the running state live in AppModell; the sheet holds
 * the image it was given and shows its name. A choice in the box goes to the model, whose change
 * signal sets the box again and calls aktualisieren. The same refresh follows changes of the queue
 * and of a running recognition.
 */
#include "Brovane/vermoegen/BildFormatBlatt.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "Brovane/ansicht/Text.h"
#include "Brovane/konten/AppModell.h"
#include "core/konten/BildFormat.h"

BildFormatBlatt::BildFormatBlatt(AppModell& modell, WartendesBild bild, QWidget* eltern)
    : QWidget(eltern), modell_(modell), bild_(std::move(bild)) {
    setObjectName("BildFormatBlatt");
    setMinimumWidth(380);
    resize(460, 300);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);

    auto* inhalt = new QWidget(this);
    auto* il = new QVBoxLayout(inhalt);
    auto* gruppe = new QGroupBox(QStringLiteral("Bild importieren"), inhalt);
    auto* form = new QFormLayout(gruppe);
    // Read from the member, because the parameter has been moved from by now.
    auto* datei = new QLabel(qt(bild_.name), gruppe);
    // A file name with angle brackets is shown as it is and not taken for markup.
    datei->setTextFormat(Qt::PlainText);
    form->addRow(QStringLiteral("Datei"), datei);
    weitereTitel_ = new QLabel(QStringLiteral("Weitere Bilder"), gruppe);
    weitere_ = new QLabel(gruppe);
    form->addRow(weitereTitel_, weitere_);
    formatWahl_ = new QComboBox(gruppe);
    auto* formate = new QStandardItemModel(formatWahl_);
    for (BildFormat f : alleBildFormate) {
        auto* item = new QStandardItem(qt(rohwert(f)) + (wirdGelesen(f) ? QString() : QStringLiteral(" (kommt)")));
        item->setData(static_cast<int>(f), Qt::UserRole);
        // Only the kinds that are read can be chosen.
        if (!wirdGelesen(f)) item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
        formate->appendRow(item);
    }
    formatWahl_->setModel(formate);
    // The format's number serves as the row here, so alleBildFormate must list the formats in the
    // order of their numbers, starting at 0. It is set before the signals are connected and thus
    // does not write back to the model.
    formatWahl_->setCurrentIndex(static_cast<int>(modell_.bildFormat()));
    form->addRow(QStringLiteral("Was ist das?"), formatWahl_);
    il->addWidget(gruppe);

    auto* notiz = new QLabel(QStringLiteral("Die Texterkennung liest die Tabelle aus dem Bild und kann bis zu einer "
                                            "Minute dauern. Danach zeigt die Vorschau, was sich \u00e4ndert; "
                                            "geschrieben wird erst nach \u201EErsetzen\u201C."),
                             inhalt);
    notiz->setWordWrap(true);
    QFont klein = notiz->font();
    klein.setPointSizeF(klein.pointSizeF() * 0.85);
    notiz->setFont(klein);
    QPalette p = notiz->palette();
    p.setColor(QPalette::WindowText, p.color(QPalette::PlaceholderText));
    notiz->setPalette(p);
    il->addWidget(notiz);
    il->addStretch(1);
    l->addWidget(inhalt, 1);

    auto* linie = new QFrame(this);
    linie->setFrameShape(QFrame::HLine);
    linie->setFrameShadow(QFrame::Sunken);
    l->addWidget(linie);
    auto* leiste = new QHBoxLayout;
    leiste->setContentsMargins(12, 10, 12, 10);
    leiste->addStretch(1);
    abbrechen_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    // A plain QWidget has no Escape handling of its own, unlike a QDialog.
    abbrechen_->setShortcut(QKeySequence(Qt::Key_Escape));
    leiste->addWidget(abbrechen_);
    lesen_ = new QPushButton(QStringLiteral("Lesen"), this);
    lesen_->setDefault(true);
    leiste->addWidget(lesen_);
    l->addLayout(leiste);

    connect(abbrechen_, &QPushButton::clicked, &modell_, &AppModell::bildVerwerfen);
    connect(lesen_, &QPushButton::clicked, this, [this] {
        if (lesen_->isEnabled()) modell_.bilderLesen(modell_.bildFormat());
    });
    // This also fires for changes made by the program. Setting the index the box already has emits
    // nothing, so this handler and the model's signal do not chase each other. An emptied box
    // reports -1, which is no format.
    connect(formatWahl_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) modell_.bildFormatSetzen(static_cast<BildFormat>(formatWahl_->itemData(i, Qt::UserRole).toInt()));
    });
    connect(&modell_, &AppModell::bildFormatChanged, this, [this] {
        formatWahl_->setCurrentIndex(static_cast<int>(modell_.bildFormat()));
        aktualisieren();
    });
    connect(&modell_, &AppModell::wartendeBilderChanged, this, &BildFormatBlatt::aktualisieren);
    connect(&modell_, &AppModell::ocrLaeuftChanged, this, &BildFormatBlatt::aktualisieren);
    aktualisieren();
}

void BildFormatBlatt::aktualisieren() {
    const auto anzahl = modell_.wartendeBilder().size();
    // The count less one is shown: three waiting images give "2", while a single one hides title
    // and number.
    weitereTitel_->setVisible(anzahl >= 2);
    weitere_->setVisible(anzahl >= 2);
    weitere_->setText(QString::number(anzahl >= 2 ? anzahl - 1 : 0));
    // One run at a time: a second would replace the first one's plan unseen.
    lesen_->setEnabled(modell_.bildFormat() == BildFormat::sapBetriebsrente && !modell_.ocrLaeuft());
}
