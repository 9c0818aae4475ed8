/*
 * Checks typed numbers against a rule and shows the outcome in the field. Zahlregel does the
 * deciding without any widget: its pruefen turns a text into a value or a reason for refusal.
 * Zahlfeld runs that rule on each signalled text change and after each change of the rule, then
 * sets frame, tool tip and gueltigGeaendert from the result. When editing ends, anzeigen replaces
 * an accepted text with its display form.
 */
#include "Brovane/ansicht/Zahlfeld.h"

#include <QSignalBlocker>

#include "Brovane/ansicht/Text.h"
#include "core/basis/Zahleingabe.h"
#include "core/basis/Zahlenzelle.h"

Zahlregel Zahlregel::fuerBetrag(bool euroZeigen) {
    Zahlregel r;
    r.betrag = true;
    r.stellen = 2;
    r.einheit = QStringLiteral("\u20AC");
    r.einheitZeigen = euroZeigen;
    return r;
}

Zahlregel Zahlregel::fuerJahr(int hoechstens) {
    Zahlregel r;
    r.stellen = 0;
    // A year is never rounded: "2024,5" is refused instead of becoming another year.
    r.rest = Rest::ablehnen;
    r.bereich = Bereich::nichtNegativ;
    r.hoechstens = Dezimal(hoechstens);
    r.gruppieren = false;
    return r;
}

QString Zahlregel::anzeige(const Dezimal& wert) const {
    QString t = qt(Zahleingabe::text(wert, stellen, gruppieren));
    if (einheitZeigen && !einheit.isEmpty()) t += QChar(0x00A0) + einheit;
    return t;
}

QString Zahlregel::beschreibung() const {
    const QString was = betrag ? QStringLiteral("Betrag") : QStringLiteral("Zahl");
    switch (bereich) {
        case Bereich::positiv: return was + QStringLiteral(" größer als 0");
        case Bereich::nichtNegativ: return was + QStringLiteral(" ab 0");
        case Bereich::nichtNull: return was + QStringLiteral(" ungleich 0, auch negativ");
        case Bereich::alle: break;
    }
    return was + QStringLiteral(", auch negativ");
}

bool Zahlregel::istLeer(const QString& text) const {
    // trimmed() also removes the no-break space that anzeige puts before the unit, so a unit left
    // over after the digits were deleted still counts as empty.
    QString t = text.trimmed();
    if (!einheit.isEmpty() && t.endsWith(einheit)) t.chop(einheit.size());
    return t.trimmed().isEmpty();
}

Zahlregel::Ergebnis Zahlregel::pruefen(const QString& text) const {
    const QString der = betrag ? QStringLiteral("Der Betrag") : QStringLiteral("Die Zahl");
    if (istLeer(text)) {
        // An allowed empty text has neither value nor reason: gueltig() is true although wert
        // holds nothing, so callers have to test wert before they use it.
        if (leerErlaubt) return {};
        return {std::nullopt, betrag ? QStringLiteral("Bitte einen Betrag eingeben") : QStringLiteral("Bitte eine Zahl eingeben")};
    }
    // Comes before the actual reading, so an ambiguous text gets its own reason and never yields a
    // value.
    if (punktMehrdeutig)
        if (const auto grund = Zahlenzelle::mehrdeutig(utf8(text), utf8(einheit))) return {std::nullopt, qt(*grund)};
    const auto gelesen = Zahleingabe::lesen(utf8(text), utf8(einheit));
    if (!gelesen)
        return {std::nullopt, betrag ? QStringLiteral("Kein Betrag, zum Beispiel 1.234,56")
                                     : QStringLiteral("Keine Zahl, zum Beispiel 2,5")};
    Dezimal v = *gelesen;
    // Rounding comes before the range and limit checks, which therefore judge the value a form
    // would store. A negative stellen skips this step and keeps the value as typed.
    if (stellen >= 0 && v.gerundet(stellen) != v) {
        if (rest == Rest::ablehnen)
            return {std::nullopt, stellen == 0 ? QStringLiteral("Nur ganze Zahlen")
                                               : QStringLiteral("Höchstens %1 Nachkommastellen").arg(stellen)};
        v = v.gerundet(stellen);
    }
    // A text that rounds to 0 says so, or "0,004" would look like a valid amount.
    const bool gerundetNull = v.istNull() && !gelesen->istNull();
    // Only these two ranges refuse 0. Under the other two, "0,004" with two places is accepted as
    // 0, and gerundetNull stays false in the result.
    if ((bereich == Bereich::positiv || bereich == Bereich::nichtNull) && v.istNull())
        return {std::nullopt,
                gerundetNull ? der + QStringLiteral(" ist gerundet 0")
                             : der + (bereich == Bereich::positiv ? QStringLiteral(" muss größer als 0 sein")
                                                                  : QStringLiteral(" darf nicht 0 sein")),
                gerundetNull};
    if (bereich == Bereich::positiv && v.istNegativ()) return {std::nullopt, der + QStringLiteral(" muss größer als 0 sein")};
    if (bereich == Bereich::nichtNegativ && v.istNegativ()) return {std::nullopt, der + QStringLiteral(" darf nicht negativ sein")};
    // The limit is inclusive and holds for both signs: with 100, both 101 and -101 are refused,
    // while "100,004" at two places has already become 100 and passes.
    if (v.betragswert() > hoechstens) return {std::nullopt, QStringLiteral("Höchstens ") + anzeige(hoechstens)};
    return {v, {}};
}

Zahlfeld::Zahlfeld(QWidget* eltern, Zahlregel regel) : QLineEdit(eltern), regel_(std::move(regel)) {
    connect(this, &QLineEdit::textChanged, this, &Zahlfeld::pruefen);
    // Connected first, so a form's own handler of the same signal sees the display form.
    connect(this, &QLineEdit::editingFinished, this, &Zahlfeld::anzeigen);
    // No textChanged has come for the initial empty text, so the tool tip is set here. If the rule
    // forbids empty, gueltigGeaendert(false) is emitted now, before a caller can connect; a form
    // has to ask gueltig() for the starting state.
    pruefen();
}

void Zahlfeld::regelSetzen(const Zahlregel& regel) {
    regel_ = regel;
    // The text stays as it is but is judged anew, so gueltigGeaendert can fire without any typing.
    // The other setters do the same.
    pruefen();
}

void Zahlfeld::stellenSetzen(int stellen, Rest rest) {
    regel_.stellen = stellen;
    regel_.rest = rest;
    pruefen();
}

void Zahlfeld::bereichSetzen(Bereich bereich) {
    regel_.bereich = bereich;
    pruefen();
}

void Zahlfeld::hoechstwertSetzen(const Dezimal& hoechstens) {
    // The sign is dropped because the rule compares absolute values; a negative limit would refuse
    // every number.
    regel_.hoechstens = hoechstens.betragswert();
    pruefen();
}

void Zahlfeld::leerErlaubtSetzen(bool erlaubt) {
    regel_.leerErlaubt = erlaubt;
    pruefen();
}

void Zahlfeld::einheitSetzen(const QString& einheit, bool zeigen) {
    regel_.einheit = einheit;
    regel_.einheitZeigen = zeigen;
    pruefen();
}

// The new text passes through the rule like a typed one, so a value outside the rule ends up
// marked.
void Zahlfeld::wertSetzen(const std::optional<Dezimal>& wert) { setText(wert ? anzeige(*wert) : QString()); }

void Zahlfeld::pruefen() {
    const Zahlregel::Ergebnis stand = regel_.pruefen(text());
    const bool markiert = !stand.gueltig() && !leer();
    // A red frame marks a refused text (an empty one only keeps the action disabled).
    setStyleSheet(markiert ? QStringLiteral("QLineEdit { border: 1px solid #d70015; border-radius: 3px; }") : QString());
    setToolTip(stand.gueltig() ? regel_.beschreibung() : stand.fehler);
    setAccessibleDescription(toolTip());
    setProperty("abgelehnt", markiert);
    // warGueltig_ is assigned before the slots run, so a slot that changes the rule and re-enters
    // here compares with the current state.
    if (warGueltig_ != stand.gueltig()) emit gueltigGeaendert(warGueltig_ = stand.gueltig());
}

void Zahlfeld::anzeigen() {
    const auto w = wert();
    // A refused text stays as typed, so the user can correct it.
    if (!w) return;
    const QString t = anzeige(*w);
    if (t == text()) return;
    // Same value, other form: nothing to tell. Editing also ends while a form is being
    // destroyed, when its handlers must no longer run.
    const QSignalBlocker still(this);
    setText(t);
}

Betragsfeld::Betragsfeld(QWidget* eltern, bool euroZeigen) : Zahlfeld(eltern, Zahlregel::fuerBetrag(euroZeigen)) {}
