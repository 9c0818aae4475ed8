#include "Brovane/tresor/TresorGenerator.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QSignalBlocker>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "Brovane/tresor/PasswoerterModell.h"
#include "Brovane/tresor/TresorFarbe.h"
#include "VaultCore/PasswordGenerator.h"

namespace {

PasswordGenerator optionen(int laenge, bool symbole, bool aehnliche) {
    PasswordGenerator g;
    g.length = laenge;
    g.upper = g.lower = g.digits = true;
    g.symbols = symbole;
    g.avoidSimilar = aehnliche;
    return g;
}

}  // namespace

TresorGenerator::TresorGenerator(PasswoerterModell& session, Uebernehmen onUse, QWidget* eltern)
    : QWidget(eltern), session_(session), onUse_(std::move(onUse)) {
    setMinimumWidth(340);
    auto* spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(12);
    QLabel* titel = TresorStil::text(QStringLiteral("Passwortgenerator"), TresorStil::Art::ueberschrift);
    spalte->addWidget(titel);

    wertText_ = new QLabel;
    wertText_->setObjectName(QStringLiteral("generatorWert"));
    wertText_->setTextFormat(Qt::PlainText);
    // Not selectable: a selection would land in the primary selection, which nothing clears.
    wertText_->setTextInteractionFlags(Qt::NoTextInteraction);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSizeF(QFont().pointSizeF() * 1.2);
    wertText_->setFont(mono);
    wertText_->setStyleSheet(QStringLiteral(
        "QLabel#generatorWert { background: rgba(128,128,128,26); border-radius: 6px; padding: 8px; }"));
    wertText_->setMinimumHeight(QFontMetrics(mono).height() + 16);
    spalte->addWidget(wertText_);

    auto* reihe = new QHBoxLayout;
    staerke_ = TresorStil::text(QString(), TresorStil::Art::neben);
    staerke_->setObjectName(QStringLiteral("generatorStaerke"));
    reihe->addWidget(staerke_);
    reihe->addStretch(1);
    neu_ = new QPushButton(QStringLiteral("Neu"));
    neu_->setAutoDefault(false);
    kopieren_ = new QPushButton(QStringLiteral("Kopieren"));
    kopieren_->setAutoDefault(false);
    reihe->addWidget(neu_);
    reihe->addWidget(kopieren_);
    if (onUse_) {
        uebernehmen_ = new QPushButton(QStringLiteral("Übernehmen"));
        uebernehmen_->setDefault(true);
        reihe->addWidget(uebernehmen_);
        connect(uebernehmen_, &QPushButton::clicked, this, [this] {
            if (!wert_.isEmpty()) onUse_(wert_);
        });
    }
    spalte->addLayout(reihe);

    auto* laengeReihe = new QHBoxLayout;
    laengeText_ = TresorStil::text(QString(), TresorStil::Art::normal);
    laengeFeld_ = new QSpinBox;
    laengeFeld_->setRange(8, 64);
    laengeFeld_->setSingleStep(1);
    laengeFeld_->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    laengeFeld_->setKeyboardTracking(false);
    laengeReihe->addWidget(laengeText_);
    laengeReihe->addWidget(laengeFeld_);
    laengeReihe->addStretch(1);
    spalte->addLayout(laengeReihe);

    // "&" doubled: a single one would mark the next character as a shortcut.
    symbole_ = new QCheckBox(QStringLiteral("Sonderzeichen verwenden (") +
                             QString::fromLatin1(PasswordGenerator::symbolCharacters.data(),
                                                 PasswordGenerator::symbolCharacters.size())
                                 .replace(QStringLiteral("&"), QStringLiteral("&&")) +
                             QStringLiteral(")"));
    aehnliche_ = new QCheckBox(QStringLiteral("Ähnliche Zeichen vermeiden (0 O 1 l I)"));
    spalte->addWidget(symbole_);
    spalte->addWidget(aehnliche_);
    hinweis_ = TresorStil::text(QString(), TresorStil::Art::kleinNeben);
    hinweis_->setWordWrap(true);
    spalte->addWidget(hinweis_);

    optionenAnzeigen();
    connect(neu_, &QPushButton::clicked, this, &TresorGenerator::erzeugen);
    connect(kopieren_, &QPushButton::clicked, this, [this] { session_.kopieren(wert_); });
    // Each change of an option is stored at once and draws anew.
    connect(laengeFeld_, &QSpinBox::valueChanged, this, [this](int n) {
        if (n == laenge()) return;
        QSettings().setValue(laengeSchluessel, n);
        optionenAnzeigen();
        erzeugen();
    });
    connect(symbole_, &QCheckBox::toggled, this, [this](bool an) {
        QSettings().setValue(sonderzeichenSchluessel, an);
        optionenAnzeigen();
        erzeugen();
    });
    connect(aehnliche_, &QCheckBox::toggled, this, [this](bool an) {
        QSettings().setValue(aehnlicheSchluessel, an);
        optionenAnzeigen();
        erzeugen();
    });
    connect(&session_, &PasswoerterModell::tresorChanged, this, [this] {
        // Locked: the drawn password goes with the panel's window.
        if (!session_.vault()) {
            wert_.fill(QChar(0));
            wert_.clear();
            wertText_->clear();
        }
    });
    erzeugen();
}

int TresorGenerator::laenge() const { return QSettings().value(laengeSchluessel, 20).toInt(); }
bool TresorGenerator::sonderzeichen() const { return QSettings().value(sonderzeichenSchluessel, true).toBool(); }
bool TresorGenerator::aehnlicheVermeiden() const { return QSettings().value(aehnlicheSchluessel, false).toBool(); }

int TresorGenerator::staerke(int pool, int laenge) {
    if (pool <= 0) return 0;
    return static_cast<int>(std::log2(static_cast<double>(pool)) * std::clamp(laenge, 8, 64));
}

int TresorGenerator::staerke() const {
    return staerke(optionen(laenge(), sonderzeichen(), aehnlicheVermeiden()).poolSize(), laenge());
}

void TresorGenerator::optionenAnzeigen() {
    const QSignalBlocker b1(laengeFeld_), b2(symbole_), b3(aehnliche_);
    laengeText_->setText(QStringLiteral("Länge ") + QString::number(laenge()));
    laengeFeld_->setValue(std::clamp(laenge(), 8, 64));
    symbole_->setChecked(sonderzeichen());
    aehnliche_->setChecked(aehnlicheVermeiden());
    staerke_->setText(QString::number(staerke()) + QStringLiteral(" Bit"));
    QString hinweis = QStringLiteral("Nur gängige Zeichen: A–Z, a–z, 0–9");
    if (sonderzeichen())
        hinweis += QStringLiteral(" und ") + QString::fromLatin1(PasswordGenerator::symbolCharacters.data(),
                                                                 PasswordGenerator::symbolCharacters.size());
    hinweis_->setText(hinweis + QStringLiteral("."));
}

void TresorGenerator::erzeugen() {
    std::string neu;
    try {
        neu = optionen(laenge(), sonderzeichen(), aehnlicheVermeiden()).generate();
    } catch (...) {
        // No random source: the value stays empty, without a message.
        neu.clear();
    }
    wert_.fill(QChar(0));
    wert_ = QString::fromStdString(neu);
    std::fill(neu.begin(), neu.end(), '\0');
    wertText_->setText(wert_);
    if (uebernehmen_) uebernehmen_->setEnabled(!wert_.isEmpty());
}

TresorGeneratorBlatt::TresorGeneratorBlatt(PasswoerterModell& session, QWidget* eltern) : QDialog(eltern) {
    setWindowTitle(QStringLiteral("Passwortgenerator"));
    auto* spalte = new QVBoxLayout(this);
    generator_ = new TresorGenerator(session, {}, this);
    spalte->addWidget(generator_);
    auto* reihe = new QHBoxLayout;
    reihe->addStretch(1);
    auto* schliessen = new QPushButton(QStringLiteral("Schließen"));
    schliessen->setAutoDefault(false);
    reihe->addWidget(schliessen);
    spalte->addLayout(reihe);
    connect(schliessen, &QPushButton::clicked, this, &QDialog::reject);
    connect(&session, &PasswoerterModell::tresorChanged, this, [this, &session] {
        if (!session.vault()) reject();
    });
}

TresorGeneratorPopover::TresorGeneratorPopover(PasswoerterModell& session, TresorGenerator::Uebernehmen onUse,
                                               QWidget* eltern)
    : QDialog(eltern, Qt::Popup) {
    setFixedWidth(380);
    auto* spalte = new QVBoxLayout(this);
    generator_ = new TresorGenerator(session, std::move(onUse), this);
    spalte->addWidget(generator_);
    connect(&session, &PasswoerterModell::tresorChanged, this, [this, &session] {
        if (!session.vault()) reject();
    });
}
