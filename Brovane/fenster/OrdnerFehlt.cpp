/*
 * Shows a centred picture, title, explanation and button, and calls the function given to the
 * constructor when the button is clicked. The widget keeps no state about the folder and does not
 * remove itself; whoever shows it decides when it goes.
 */
#include "Brovane/fenster/OrdnerFehlt.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Brovane/ansicht/Symbole.h"

const QString OrdnerFehlt::titelText = QStringLiteral("Ordner „Tiloma“ wählen");
const QString OrdnerFehlt::beschreibung = QStringLiteral(
    "Brovane und Tiloma arbeiten im selben Ordner „Tiloma“ in iCloud Drive. Darin liegen die CSV-Dateien der "
    "iPhone-App, die Konten („Konten/Konto_*.csv“) und die Einnahmen. Wähle ihn einmal, Mervask merkt ihn sich.");
const QString OrdnerFehlt::knopfText = QStringLiteral("Ordner wählen…");

OrdnerFehlt::OrdnerFehlt(std::function<void()> ordnerWaehlen, QWidget* eltern) : QWidget(eltern) {
    setObjectName("OrdnerFehlt");
    auto* l = new QVBoxLayout(this);
    // This stretch and the one at the end share the spare height equally, which keeps the block in
    // the vertical middle.
    l->addStretch(1);

    auto* bild = new QLabel(this);
    bild->setPixmap(Symbole::icon("folder.badge.questionmark").pixmap(64, 64));
    bild->setAlignment(Qt::AlignCenter);
    l->addWidget(bild);

    auto* titel = new QLabel(titelText, this);
    titel->setTextFormat(Qt::PlainText);
    titel->setAlignment(Qt::AlignCenter);
    QFont f = titel->font();
    // Scales the inherited font, so the title follows the system size: 12 points become 18.
    f.setPointSizeF(f.pointSizeF() * 1.5);
    f.setBold(true);
    titel->setFont(f);
    l->addWidget(titel);

    auto* text = new QLabel(beschreibung, this);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    // A wrapped label placed by alignment gets its plain size hint: fix its width and
    // reserve the height that width needs.
    text->setFixedWidth(460);
    text->setMinimumHeight(text->heightForWidth(460));
    text->setForegroundRole(QPalette::PlaceholderText);
    l->addWidget(text, 0, Qt::AlignHCenter);

    knopf_ = new QPushButton(knopfText, this);
    knopf_->setDefault(true);
    knopf_->setAutoDefault(true);
    // The handler holds its own copy of the function, which outlives the constructor's argument.
    // An empty one is skipped, because calling an empty std::function throws.
    connect(knopf_, &QPushButton::clicked, this, [ordnerWaehlen] {
        if (ordnerWaehlen) ordnerWaehlen();
    });
    l->addSpacing(8);
    l->addWidget(knopf_, 0, Qt::AlignHCenter);
    l->addStretch(1);
}
