/*
 * Builds the form for one vacation and keeps its inputs and the draft entwurf_ in step. An edit
 * goes from a control into the draft first; neuRechnen then derives days and year where dates
 * changed, and anzeigen brings warning, steppers, labels and save button in line with the draft.
 * Saving and deleting go through daten_, and the form closes by the schliessen_ callback only
 * after the store has accepted the vacation. Whether entwurf_.original is set decides between
 * changing a stored vacation and entering a new one.
 */
#include "Brovane/urlaub/UrlaubFormular.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/Eingabetaste.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/ansicht/Zahlfeld.h"
#include "Brovane/aufgaben/Rueckfrage.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "Brovane/urlaub/ZahlStepper.h"

namespace {

// Blanks and tabs only: a line break at either end stays.
std::string leerzeichenWeg(const std::string& s) {
    // The half-open range from a to b shrinks from both ends: " Sommer\t" has 8 characters, a
    // stops at 1 and b at 7, so 6 characters remain. Text of blanks alone ends with a equal to b
    // and gives an empty string.
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return s.substr(a, b - a);
}

QLabel* klartext(const QString& text = {}) {
    auto* l = new QLabel(text);
    // A QLabel guesses the format by default and would render text that looks like markup.
    l->setTextFormat(Qt::PlainText);
    return l;
}

QLabel* hinweis(const QString& text) {
    auto* l = klartext(text);
    l->setWordWrap(true);
    l->setForegroundRole(QPalette::PlaceholderText);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    l->setFont(f);
    return l;
}

}  // namespace

UrlaubFormular::UrlaubFormular(TilomaDaten& daten, UrlaubEntwurf entwurf, std::function<void()> schliessen,
                               Melder melder, QWidget* eltern)
    : QWidget(eltern), daten_(daten), entwurf_(std::move(entwurf)), schliessen_(std::move(schliessen)),
      melder_(std::move(melder)) {
    setObjectName(QStringLiteral("UrlaubFormular"));
    auto* aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    aussen->setSpacing(0);

    auto* inhalt = new QWidget;
    auto* inhaltL = new QVBoxLayout(inhalt);
    inhaltL->setContentsMargins(12, 12, 12, 12);
    inhaltL->setSpacing(12);
    // Reads the member, because the parameter entwurf has already been moved from.
    abschnitt_ = new QGroupBox(entwurf_.original ? QStringLiteral("Urlaub ändern") : QStringLiteral("Neuer Urlaub"));
    auto* form = new QFormLayout(abschnitt_);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    name_ = new QLineEdit;
    name_->setPlaceholderText(QStringLiteral("z. B. Sommer, Weihnachten, Skiurlaub"));
    form->addRow(QStringLiteral("Name"), name_);

    const QLocale deutsch(QLocale::German, QLocale::Germany);
    auto datumsFeld = [&] {
        auto* d = new QDateEdit;
        d->setLocale(deutsch);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        d->setCalendarPopup(true);
        // A click into the text of a date with a calendar arrow counted as a step down (one
        // day less); without step buttons a click only places the cursor, the arrow still opens
        // the calendar and the arrow keys still step.
        d->setButtonSymbols(QAbstractSpinBox::NoButtons);
        return d;
    };
    von_ = datumsFeld();
    bis_ = datumsFeld();
    form->addRow(QStringLiteral("Von"), von_);
    form->addRow(QStringLiteral("Bis"), bis_);
    warnung_ = klartext(QStringLiteral("Das Ende liegt vor dem Anfang."));
    warnung_->setStyleSheet(QStringLiteral("color: rgb(255,59,48);"));
    form->addRow(QString(), warnung_);

    auto* tageZeile = new QWidget;
    auto* tageL = new QHBoxLayout(tageZeile);
    tageL->setContentsMargins(0, 0, 0, 0);
    tageL->setSpacing(6);
    // Whole days; a negative count reads but cannot be saved (the form says nothing more).
    Zahlregel tage;
    tage.stellen = 0;
    tage.rest = Zahlregel::Rest::ablehnen;
    // Upper limit for typed text: 366 is the number of days in a leap year.
    tage.hoechstens = Dezimal(366);
    tage_ = new Zahlfeld(nullptr, tage);
    tage_->setPlaceholderText(QStringLiteral("Tage"));
    tage_->setFixedWidth(60);
    tage_->setAlignment(Qt::AlignRight);
    tageStepper_ = new ZahlStepper(0, 100);
    tageL->addWidget(tage_);
    tageL->addWidget(tageStepper_);
    tageL->addStretch(1);
    form->addRow(QStringLiteral("Urlaubstage"), tageZeile);

    gerechnetZeile_ = new QWidget;
    auto* gerL = new QHBoxLayout(gerechnetZeile_);
    gerL->setContentsMargins(0, 0, 0, 0);
    gerL->setSpacing(6);
    gerechnetText_ = hinweis({});
    // hinweis() turns wrapping on; here the text has to stay on one line beside its button.
    gerechnetText_->setWordWrap(false);
    uebernehmen_ = new QPushButton(QStringLiteral("Übernehmen"));
    gerL->addWidget(gerechnetText_);
    gerL->addWidget(uebernehmen_);
    gerL->addStretch(1);
    form->addRow(QString(), gerechnetZeile_);

    auto* jahrZeile = new QWidget;
    auto* jahrL = new QHBoxLayout(jahrZeile);
    jahrL->setContentsMargins(0, 0, 0, 0);
    jahrL->setSpacing(6);
    jahrText_ = klartext();
    jahrStepper_ = new ZahlStepper(2000, 2100);
    jahrL->addWidget(jahrText_);
    jahrL->addWidget(jahrStepper_);
    jahrL->addStretch(1);
    form->addRow(jahrZeile);
    inhaltL->addWidget(abschnitt_);
    inhaltL->addWidget(hinweis(QStringLiteral(
        "Gezählt wird Montag bis Freitag ohne Feiertage in Baden-Württemberg und ohne den 24. und 31.12. "
        "Ein Urlaub zählt auf das Jahr, in dem er beginnt.")));
    inhaltL->addStretch(1);
    aussen->addWidget(inhalt, 1);

    auto* linie = new QFrame;
    linie->setFrameShape(QFrame::HLine);
    linie->setFrameShadow(QFrame::Sunken);
    aussen->addWidget(linie);
    auto* knoepfe = new QHBoxLayout;
    knoepfe->setContentsMargins(12, 8, 12, 12);
    loeschen_ = new QPushButton(QStringLiteral("Löschen"));
    loeschen_->setStyleSheet(QStringLiteral("color: rgb(255,59,48);"));
    loeschen_->setVisible(entwurf_.original.has_value());
    abbrechen_ = new QPushButton(QStringLiteral("Abbrechen"));
    speichern_ = new QPushButton(QStringLiteral("Speichern"));
    speichern_->setDefault(true);
    speichern_->setAutoDefault(true);
    // Return saves from the dates too; Escape cancels.
    Eingabetaste::formular(this, abbrechen_);
    knoepfe->addWidget(loeschen_);
    knoepfe->addStretch(1);
    knoepfe->addWidget(abbrechen_);
    knoepfe->addWidget(speichern_);
    aussen->addLayout(knoepfe);

    // The draft fills the controls before they report changes.
    name_->setText(qt(entwurf_.name));
    von_->setDate(qDatum(entwurf_.vonTag()));
    bis_->setDate(qDatum(entwurf_.bisTag()));

    // textEdited reports typing only, not setText. No call to anzeigen is needed, since nothing it
    // shows depends on the name.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& t) { entwurf_.name = utf8(t); });
    connect(name_, &QLineEdit::returnPressed, this, &UrlaubFormular::speichern);
    // Return in a date field reports its date again though it did not change: only a day
    // that differs recomputes the days and the year.
    connect(von_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!d.isValid() || tagAus(d) == entwurf_.vonTag()) return;
        // The draft takes the date before neuRechnen, because gerechnet() and vonTag() read the
        // draft and not the date fields.
        entwurf_.von = tagAus(d).datum();
        neuRechnen();
    });
    connect(bis_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!d.isValid() || tagAus(d) == entwurf_.bisTag()) return;
        entwurf_.bis = tagAus(d).datum();
        neuRechnen();
    });
    // When the text gives no number the draft keeps its last one, but anzeigen still runs so that
    // the save button follows the state of the field.
    connect(tage_, &QLineEdit::textEdited, this, [this] {
        if (const auto n = tage_->wert()) {
            entwurf_.tage = n->ganzzahl();
            tageStepper_->wertSetzen(entwurf_.tage);
        }
        anzeigen();
    });
    connect(tage_, &QLineEdit::returnPressed, this, &UrlaubFormular::speichern);
    connect(tageStepper_, &ZahlStepper::geaendert, this, [this](std::int64_t n) {
        entwurf_.tage = n;
        // setText does not raise textEdited, so this does not run the handler for typed days.
        tage_->setText(QString::number(n));
        anzeigen();
    });
    connect(jahrStepper_, &ZahlStepper::geaendert, this, [this](std::int64_t n) {
        entwurf_.jahr = n;
        anzeigen();
    });
    connect(uebernehmen_, &QPushButton::clicked, this, &UrlaubFormular::uebernehmen);
    connect(loeschen_, &QPushButton::clicked, this, &UrlaubFormular::loeschenFragen);
    connect(abbrechen_, &QPushButton::clicked, this, [this] {
        // The callback may be empty, and calling an empty std::function throws.
        if (schliessen_) schliessen_();
    });
    connect(speichern_, &QPushButton::clicked, this, &UrlaubFormular::speichern);

    // Filled before anzeigen, because gueltig() also asks the field itself.
    tage_->setText(QString::number(entwurf_.tage));
    anzeigen();
}

void UrlaubFormular::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Only the first showing moves the focus to the name; when the form is hidden and shown again,
    // the focus is not forced back there.
    if (fokusGesetzt_) return;
    fokusGesetzt_ = true;
    name_->setFocus();
}

std::int64_t UrlaubFormular::gerechnet() const { return urlaubArbeitstage(entwurf_.vonTag(), entwurf_.bisTag()); }

// Only an end before the start is refused, so a vacation of a single day passes, and so does one
// with 0 days.
bool UrlaubFormular::gueltig() const {
    // A days text the field refuses (marked) keeps the form from saving.
    return !(entwurf_.bisTag() < entwurf_.vonTag()) && entwurf_.tage >= 0 && tage_->gueltig();
}

// Runs after a date has changed. Unless tageVonHand is set, days and year are both taken from the
// dates, the year from the first day: 30.12.2024 to 3.01.2025 gives 2024. With tageVonHand set,
// the draft's days and year stay, and only the display is refreshed.
void UrlaubFormular::neuRechnen() {
    if (!entwurf_.tageVonHand) {
        entwurf_.tage = gerechnet();
        entwurf_.jahr = entwurf_.vonTag().jahr;
        tage_->setText(QString::number(entwurf_.tage));
    }
    anzeigen();
}

// Takes the computed days and clears tageVonHand, so the next date change computes them again. The
// year in the draft is left as it is.
void UrlaubFormular::uebernehmen() {
    entwurf_.tage = gerechnet();
    entwurf_.tageVonHand = false;
    tage_->setText(QString::number(entwurf_.tage));
    anzeigen();
}

// Draws from the draft alone and has to follow a change to its dates, days or year. It does not
// write to tage_: this also runs while the user types there, and rewriting the text would disturb
// the typing.
void UrlaubFormular::anzeigen() {
    warnung_->setVisible(entwurf_.bisTag() < entwurf_.vonTag());
    tageStepper_->wertSetzen(entwurf_.tage);
    const std::int64_t g = gerechnet();
    // The row with the computed days and its button appears only when they differ from the draft:
    // 10 computed against 8 entered shows it, 10 against 10 hides it.
    gerechnetZeile_->setVisible(g != entwurf_.tage);
    gerechnetText_->setText(QStringLiteral("Gerechnet: ") + QString::number(g) + QStringLiteral(" Tage"));
    jahrText_->setText(QStringLiteral("Zählt für ") + QString::number(entwurf_.jahr));
    jahrStepper_->wertSetzen(entwurf_.jahr);
    speichern_->setEnabled(gueltig());
}

void UrlaubFormular::speichern() {
    // Checked again here because Return in the name or days field calls this directly, without
    // going through the save button.
    if (!gueltig()) return;
    const UrlaubEintrag neu(entwurf_.vonTag(), entwurf_.bisTag(), entwurf_.tage, entwurf_.jahr,
                            leerzeichenWeg(entwurf_.name));
    // The vacations first: tasks are re-tagged only for a vacation that is on disk.
    if (!daten_.urlaubAendern(UrlaubAenderung::setzen(entwurf_.original, neu))) return;
    if (entwurf_.original) {
        const std::string alt = entwurf_.original->aufgabenTag();
        const std::string neuerTag = neu.aufgabenTag();
        // Tasks are tied to a vacation by this tag alone. If it stays the same, for example when
        // only the name or the last day changes the entry but not the tag, the task list is not
        // written at all.
        if (alt != neuerTag) {
            // Works on a copy of the whole list, which then goes back in one write. Tags other
            // than the old one keep their value and place.
            std::vector<Aufgabe> liste = daten_.aufgaben();
            for (Aufgabe& a : liste)
                std::replace(a.tags.begin(), a.tags.end(), alt, neuerTag);
            daten_.aufgabenSchreiben(std::move(liste));
        }
    }
    // Comes last, so that no member is touched once the owner has been told to close the form.
    if (schliessen_) schliessen_();
}

void UrlaubFormular::loeschenFragen() {
    if (!entwurf_.original) return;
    Meldung m;
    m.text = QStringLiteral("Diesen Urlaub löschen?");
    m.informativ = QStringLiteral("Die Aufgaben dazu bleiben bestehen.");
    // The order matters: the answer arrives as an index into this list, and index 0 is the one
    // that deletes.
    m.knoepfe = {QStringLiteral("Löschen"), QStringLiteral("Abbrechen")};
    // The answer may come after the form is gone; the QPointer is null by then and the answer is
    // dropped.
    QPointer<UrlaubFormular> selbst(this);
    Rueckfrage::stellen(window(), melder_, m, [selbst](int i) {
        if (selbst && i == 0) selbst->loeschen();
    }, 0);
}

// Deletes without asking, so user actions go through loeschenFragen. A new draft has nothing to
// remove and returns at once; a refused write leaves the form open. The tasks are not touched, as
// the question promises.
void UrlaubFormular::loeschen() {
    if (!entwurf_.original) return;
    if (!daten_.urlaubAendern(UrlaubAenderung::entfernen(*entwurf_.original))) return;
    if (schliessen_) schliessen_();
}
