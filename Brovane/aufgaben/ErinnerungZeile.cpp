/*
 * Edits the code of one reminder slot through a chip menu, a switch, a day picker and a time
 * field. The handlers turn the user's choice into a code and pass it to schreiben, which stores
 * it, redraws the row and then emits wertGeaendert. setzen is the way in from outside and emits
 * nothing. anzeigen derives the state of the controls from wert_, platz_ and mitUhrzeit_ and
 * blocks the signals of those that would otherwise report back as if the user had changed them.
 */
#include "Brovane/aufgaben/ErinnerungZeile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QSignalBlocker>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "Brovane/ansicht/Text.h"
#include "Brovane/aufgaben/Chip.h"
#include "core/aufgaben/Erinnerung.h"

ErinnerungZeile::ErinnerungZeile(std::int64_t platz, bool mitUhrzeit, const QString& wert, QWidget* eltern)
    : QWidget(eltern), platz_(platz), mitUhrzeit_(mitUhrzeit), wert_(wert) {
    setObjectName("ErinnerungZeile");
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    auto* erste = new QHBoxLayout;
    erste->setSpacing(10);
    v->addLayout(erste);
    glocke_ = new QLabel(QStringLiteral("🔔"), this);
    // anzeigen fetches this effect again through graphicsEffect, so it must stay the label's
    // effect.
    glocke_->setGraphicsEffect(new QGraphicsOpacityEffect(glocke_));
    erste->addWidget(glocke_);
    chip_ = new Chip(QString(), this);
    auto* menue = new QMenu(chip_);
    chip_->menueSetzen(menue);
    // The entries follow the kind of task, so they are made when the menu opens.
    connect(menue, &QMenu::aboutToShow, this, [this, menue] {
        menue->clear();
        auto eintrag = [&](std::string_view code) {
            const QString c = qt(code);
            menue->addAction(beschriftung(c).replace(QLatin1Char('&'), QStringLiteral("&&")), this,
                             [this, c] { waehlen(c); });
        };
        if (mitUhrzeit_)
            for (auto c : Erinnerung::relativCodes()) eintrag(c);
        else
            for (auto c : Erinnerung::ganztagsCodes()) eintrag(c);
        menue->addSeparator();
        menue->addAction(QStringLiteral("Uhrzeit …"), this, [this] { uhrzeitWaehlen(); });
    });
    erste->addWidget(chip_);
    erste->addStretch(1);
    schalter_ = new QCheckBox(this);
    schalter_->setAccessibleName(QStringLiteral("Erinnerung"));
    connect(schalter_, &QCheckBox::toggled, this, [this](bool an) { schalten(an); });
    erste->addWidget(schalter_);

    zweite_ = new QWidget(this);
    auto* h = new QHBoxLayout(zweite_);
    h->setContentsMargins(28, 0, 0, 0);
    tage_ = new QComboBox(zweite_);
    // The position in the list is the number of days, in both directions: tageWaehlen receives it
    // and anzeigen sets it.
    tage_->addItems({QStringLiteral("Am Tag selbst"), QStringLiteral("1 Tag vorher"), QStringLiteral("2 Tage vorher")});
    connect(tage_, &QComboBox::activated, this, [this](int i) { tageWaehlen(i); });
    h->addWidget(tage_);
    zeit_ = new QTimeEdit(zweite_);
    zeit_->setDisplayFormat(QStringLiteral("HH:mm"));
    zeit_->setLocale(QLocale(QLocale::German, QLocale::Germany));
    // timeChanged also fires on setTime, hence the blocker in anzeigen.
    connect(zeit_, &QTimeEdit::timeChanged, this, [this](QTime t) { zeitWaehlen(t.hour(), t.minute()); });
    h->addWidget(zeit_);
    h->addStretch(1);
    v->addWidget(zweite_);
    anzeigen();
}

void ErinnerungZeile::setzen(bool mitUhrzeit, const QString& wert) {
    if (mitUhrzeit == mitUhrzeit_ && wert == wert_) return;
    mitUhrzeit_ = mitUhrzeit;
    wert_ = wert;
    anzeigen();
}

QString ErinnerungZeile::beschriftung(const QString& code) { return qt(Erinnerung::beschriftung(utf8(code))); }

bool ErinnerungZeile::gueltig() const { return Erinnerung::istGueltig(utf8(wert_)); }

QString ErinnerungZeile::gezeigterCode() const {
    return gueltig() ? wert_ : qt(Erinnerung::vorgabe(platz_, mitUhrzeit_));
}

void ErinnerungZeile::schreiben(const QString& wert) {
    if (wert == wert_) return;
    wert_ = wert;
    anzeigen();
    // Emitted last, so a listener that asks the row finds the new code and the controls already in
    // place.
    emit wertGeaendert(wert_);
}

void ErinnerungZeile::waehlen(const QString& code) { schreiben(code); }

// Starts at 8:00, on the day itself for a task with a time and on the day before for an all-day
// one.
void ErinnerungZeile::uhrzeitWaehlen() { schreiben(qt(Erinnerung::tageVorherText(mitUhrzeit_ ? 0 : 1, 8, 0))); }

// Switching off overwrites the code, so switching on later cannot bring the old choice back.
void ErinnerungZeile::schalten(bool an) {
    if (an)
        schreiben(gueltig() ? wert_ : qt(Erinnerung::vorgabe(platz_, mitUhrzeit_)));
    else
        schreiben(QStringLiteral("off"));
}

void ErinnerungZeile::tageWaehlen(int tage) {
    // Starts from the code shown, which may be the default. Changing one day before at 8:30 to
    // index 2 keeps 8:30 and replaces the days; a code without days and time is left as it is.
    const auto t = Erinnerung::lesen(utf8(gezeigterCode()));
    if (!t) return;
    schreiben(qt(Erinnerung::tageVorherText(tage, t->stunde, t->minute)));
}

void ErinnerungZeile::zeitWaehlen(int stunde, int minute) {
    const auto t = Erinnerung::lesen(utf8(gezeigterCode()));
    if (!t) return;
    schreiben(qt(Erinnerung::tageVorherText(t->tage, stunde, minute)));
}

void ErinnerungZeile::anzeigen() {
    const bool an = gueltig();
    const std::string code = utf8(gezeigterCode());
    const auto teile = Erinnerung::lesen(code);
    static_cast<QGraphicsOpacityEffect*>(glocke_->graphicsEffect())->setOpacity(an ? 1.0 : 0.35);
    // A code with days and a time shows just the time on the chip, such as 08:05; the day stands
    // in the row below.
    chip_->textSetzen(teile ? QString::asprintf("%02d:%02d", static_cast<int>(teile->stunde),
                                                static_cast<int>(teile->minute))
                            : beschriftung(qt(code)));
    chip_->gewaehltSetzen(an);
    {
        const QSignalBlocker b(schalter_);
        schalter_->setChecked(an);
    }
    // A code that lesen cannot split into days and time has nothing to edit in the second row.
    zweite_->setVisible(an && teile.has_value());
    if (teile) {
        const QSignalBlocker b1(tage_);
        const QSignalBlocker b2(zeit_);
        tage_->setCurrentIndex(static_cast<int>(teile->tage));
        zeit_->setTime(QTime(static_cast<int>(teile->stunde), static_cast<int>(teile->minute)));
    }
}
