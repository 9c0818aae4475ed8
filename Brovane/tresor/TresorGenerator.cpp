/*
 * Draws random passwords from a few options and offers them for copying or, where a callback is
 * given, for use. The options live in QSettings and the controls only mirror them: a change is
 * stored, optionenAnzeigen reads it back into the controls, and erzeugen draws a new value. The
 * sheet and the popup each wrap the same panel and close as soon as the session has no vault. The
 * length box has its own checks, so that a refused length is explained instead of silently cut.
 */
#include "Brovane/tresor/TresorGenerator.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QSignalBlocker>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "Brovane/ansicht/Text.h"
#include "Brovane/tresor/PasswoerterModell.h"
#include "Brovane/tresor/TresorFarbe.h"
#include "VaultCore/PasswordGenerator.h"
#include "core/basis/Zahleingabe.h"

namespace {

// Used for both the drawing and the strength, so the bits shown belong to the same character set
// the password is drawn from. Letters and digits are always in it.
PasswordGenerator optionen(int laenge, bool symbole, bool aehnliche) {
    PasswordGenerator g;
    g.length = laenge;
    g.upper = g.lower = g.digits = true;
    g.symbols = symbole;
    g.avoidSimilar = aehnliche;
    return g;
}

constexpr int kuerzeste = 8, laengste = 64;

// The length typed, or nothing for a text that is no whole number.
std::optional<long long> getippt(const QString& text) {
    // Rounding to no decimal places must leave the number unchanged, which rules out fractions.
    // The limit of a million is checked before stoll, which would throw on a run of digits too
    // long for its type. A number outside 8 to 64 is still returned; the callers judge the range.
    const auto w = Zahleingabe::lesen(utf8(text));
    if (!w || w->gerundet(0) != *w || w->betragswert() > Dezimal(std::int64_t{1'000'000})) return std::nullopt;
    return std::stoll(w->text(0));
}

// The stepper's box. A plain spin box drops the keys that would leave its range, so "100"
// became 10 and "2.400" 24: here a length outside 8 to 64 is typed in full, marked, and
// refused with the reason when editing ends; the stored length stays.
class LaengenFeld : public QSpinBox {
public:
    explicit LaengenFeld(QLabel* grund) : grund_(grund) {
        setRange(kuerzeste, laengste);
        // textEdited comes only from the user's typing, not from a value set by the program.
        connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) {
            const auto n = getippt(t);
            // Holds the refused text, or nothing when the length is allowed. Typing 12 passes
            // through "1", which is marked, and the "2" clears the mark again. An emptied box
            // trims to an empty text and so stays unmarked.
            abgelehnt_ = n && *n >= kuerzeste && *n <= laengste ? QString() : t.trimmed();
            const bool markiert = !abgelehnt_.isEmpty();
            lineEdit()->setStyleSheet(markiert ? QStringLiteral("QLineEdit { border: 1px solid #d70015; }") : QString());
            setToolTip(markiert ? regelText() : QString());
            if (!markiert) grund_->hide();
        });
        connect(this, &QAbstractSpinBox::editingFinished, this, [this] {
            lineEdit()->setStyleSheet(QString());
            setToolTip(QString());
            // Editing can end twice, by Return and then by leaving the box. The text is cleared
            // after the first time, so the second returns here and leaves the reason standing.
            if (abgelehnt_.isEmpty()) return;
            grund_->setText(QStringLiteral("\u201E") + abgelehnt_ + QStringLiteral("\u201C nicht \u00FCbernommen: ") + regelText());
            grund_->show();
            abgelehnt_.clear();
        });
    }
    static QString regelText() { return QStringLiteral("L\u00E4nge von 8 bis 64"); }

protected:
    // Intermediate lets a key through, Invalid drops it. So "1", "100" and "2.400" can be typed
    // although none is an allowed length, while a letter or a minus sign never gets into the box.
    QValidator::State validate(QString& text, int&) const override {
        const QString t = text.trimmed();
        if (t.isEmpty()) return QValidator::Intermediate;
        for (QChar c : t)
            if (!c.isDigit() && c != QLatin1Char('.')) return QValidator::Invalid;
        const auto n = getippt(t);
        return n && *n >= kuerzeste && *n <= laengste ? QValidator::Acceptable : QValidator::Intermediate;
    }
    int valueFromText(const QString& text) const override {
        const auto n = getippt(text.trimmed());
        // A length that is not allowed falls back to the current value: with 20 set, "100" gives
        // 20 again.
        return n && *n >= kuerzeste && *n <= laengste ? static_cast<int>(*n) : value();
    }
    QString textFromValue(int wert) const override { return QString::number(wert); }
    // In a locale that groups digits with a dot, the base class would strip it here, and "2.4"
    // could be accepted as 24. Leaving the text alone lets it be refused.
    void fixup(QString&) const override {}

private:
    QLabel* grund_;
    QString abgelehnt_;
};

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
    // Keeps the height of one line even when the value is empty, so the panel does not jump; the
    // 16 is the style sheet's padding of 8 above and below.
    wertText_->setMinimumHeight(QFontMetrics(mono).height() + 16);
    spalte->addWidget(wertText_);

    auto* reihe = new QHBoxLayout;
    staerke_ = TresorStil::text(QString(), TresorStil::Art::neben);
    staerke_->setObjectName(QStringLiteral("generatorStaerke"));
    reihe->addWidget(staerke_);
    reihe->addStretch(1);
    neu_ = new QPushButton(QStringLiteral("Neu"));
    // In a dialog, Return would otherwise press an auto-default button, and ending the length
    // input could draw or copy a password.
    neu_->setAutoDefault(false);
    kopieren_ = new QPushButton(QStringLiteral("Kopieren"));
    kopieren_->setAutoDefault(false);
    reihe->addWidget(neu_);
    reihe->addWidget(kopieren_);
    // Tests the member, because the parameter has been moved from. Without a callback there is no
    // such button, which is why erzeugen checks the pointer.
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
    laengeGrund_ = TresorStil::text(QString(), TresorStil::Art::rot);
    laengeGrund_->setObjectName(QStringLiteral("generatorLaengeGrund"));
    laengeGrund_->hide();
    // The box writes its reason into this label, so the label has to exist first.
    laengeFeld_ = new LaengenFeld(laengeGrund_);
    laengeFeld_->setSingleStep(1);
    laengeFeld_->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // Without this, each key that completes an allowed length would store it and draw a password
    // while the user is still typing.
    laengeFeld_->setKeyboardTracking(false);
    laengeReihe->addWidget(laengeText_);
    laengeReihe->addWidget(laengeFeld_);
    laengeReihe->addWidget(laengeGrund_);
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
        // A value equal to the stored one needs no new password.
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
    // Comes last because it fills the label and button created above.
    erzeugen();
}

// The getters read the settings on each call, so no copy in a member can go stale. Until something
// is stored they give length 20, symbols on and similar characters allowed.
int TresorGenerator::laenge() const { return QSettings().value(laengeSchluessel, 20).toInt(); }
bool TresorGenerator::sonderzeichen() const { return QSettings().value(sonderzeichenSchluessel, true).toBool(); }
bool TresorGenerator::aehnlicheVermeiden() const { return QSettings().value(aehnlicheSchluessel, false).toBool(); }

// Bits are the base-2 logarithm of the pool size times the length, rounded down: 62 characters at
// length 20 give 5.954 * 20, shown as 119. An empty pool is caught first, since its logarithm is
// not finite and could not be turned into an int.
int TresorGenerator::staerke(int pool, int laenge) {
    if (pool <= 0) return 0;
    return static_cast<int>(std::log2(static_cast<double>(pool)) * std::clamp(laenge, 8, 64));
}

int TresorGenerator::staerke() const {
    return staerke(optionen(laenge(), sonderzeichen(), aehnlicheVermeiden()).poolSize(), laenge());
}

// Reads everything back from the settings, so callers store a changed option before calling this.
void TresorGenerator::optionenAnzeigen() {
    // Setting the controls would otherwise set off their handlers, which store, redisplay and draw
    // again.
    const QSignalBlocker b1(laengeFeld_), b2(symbole_), b3(aehnliche_);
    laengeText_->setText(QStringLiteral("Länge ") + QString::number(laenge()));
    laengeFeld_->setValue(std::clamp(laenge(), 8, 64));
    symbole_->setChecked(sonderzeichen());
    aehnliche_->setChecked(aehnlicheVermeiden());
    staerke_->setText(QString::number(staerke()) + QStringLiteral(" Bit"));
    QString hinweis = QStringLiteral("Nur gängige Zeichen: A–Z, a–z, 0–9");
    // Here the "&" is not doubled as in the checkbox: a label without a buddy shows it as it is.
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
    // After a failed draw there is nothing to hand over, so the button is disabled until a value
    // exists.
    if (uebernehmen_) uebernehmen_->setEnabled(!wert_.isEmpty());
}

TresorGeneratorBlatt::TresorGeneratorBlatt(PasswoerterModell& session, QWidget* eltern) : QDialog(eltern) {
    setWindowTitle(QStringLiteral("Passwortgenerator"));
    auto* spalte = new QVBoxLayout(this);
    // The empty callback leaves out "Übernehmen"; in this sheet a password can only be copied.
    generator_ = new TresorGenerator(session, {}, this);
    spalte->addWidget(generator_);
    auto* reihe = new QHBoxLayout;
    reihe->addStretch(1);
    auto* schliessen = new QPushButton(QStringLiteral("Schließen"));
    schliessen->setAutoDefault(false);
    reihe->addWidget(schliessen);
    spalte->addLayout(reihe);
    connect(schliessen, &QPushButton::clicked, this, &QDialog::reject);
    // The session is the signal's sender, so the captured reference is not used after its end.
    // Changes that leave the vault open do not close the sheet.
    connect(&session, &PasswoerterModell::tresorChanged, this, [this, &session] {
        if (!session.vault()) reject();
    });
}

// Being a Qt popup, it closes on a click outside. "Übernehmen" only runs the callback; nothing
// here closes the popup after it.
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
