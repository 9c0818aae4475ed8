#pragma once
// The one field for numbers a user types: amounts, factors, percentages and
// counts. It reads what it shows (Zahleingabe), marks a text it refuses and
// names the reason, and shows the value it read in display form once editing
// ends, so that what the user sees is what a form stores.
#include <QLineEdit>
#include <QString>
#include <optional>

#include "core/basis/Dezimal.h"

// What one field takes and how it shows it. Forms that keep typed text in
// their own state read it through the same rule as their field.
struct Zahlregel {
    // Which values the field takes; said in its tool tip.
    enum class Bereich { alle, nichtNull, nichtNegativ, positiv };
    // More fraction digits than the field keeps: rounded half away from zero, or refused.
    enum class Rest { runden, ablehnen };

    bool betrag = false;  // "Betrag" or "Zahl" in the reasons
    // >= 0: the value is kept and shown with exactly that many fraction digits;
    // below 0: as typed, shown without trailing zeros.
    int stellen = -1;
    Rest rest = Rest::runden;
    Bereich bereich = Bereich::alle;
    Dezimal hoechstens = Dezimal(std::int64_t{1'000'000'000'000});  // largest absolute value
    bool leerErlaubt = false;  // empty means "no value" instead of a refusal
    QString einheit;           // may follow the number ("€", "%")
    bool einheitZeigen = false;
    bool gruppieren = true;    // thousands dots in the display form; off for years
    // The value goes where "." stands before decimals: "1.500" (1,5 or 1500?) is refused.
    bool punktMehrdeutig = false;

    // Two fraction digits, "€" may follow.
    static Zahlregel fuerBetrag(bool euroZeigen = true);
    // A whole number from 0 to hoechstens, shown without thousands dots.
    static Zahlregel fuerJahr(int hoechstens = 99999);

    struct Ergebnis {
        std::optional<Dezimal> wert;  // nothing for empty or refused
        QString fehler;               // short German reason; empty when the text reads
        bool gerundetNull = false;    // refused because a number other than 0 rounds to 0
        bool gueltig() const { return fehler.isEmpty(); }
    };
    Ergebnis pruefen(const QString& text) const;
    // Blank, or the unit alone.
    bool istLeer(const QString& text) const;
    // The display form, which reads back as the same value.
    QString anzeige(const Dezimal& wert) const;
    // What the field takes, for its tool tip.
    QString beschreibung() const;
};

class Zahlfeld : public QLineEdit {
    Q_OBJECT
public:
    using Bereich = Zahlregel::Bereich;
    using Rest = Zahlregel::Rest;

    explicit Zahlfeld(QWidget* eltern = nullptr, Zahlregel regel = {});

    const Zahlregel& regel() const { return regel_; }
    void regelSetzen(const Zahlregel& regel);
    void stellenSetzen(int stellen, Rest rest = Rest::runden);
    void bereichSetzen(Bereich bereich);
    void hoechstwertSetzen(const Dezimal& hoechstens);
    void leerErlaubtSetzen(bool erlaubt);
    void einheitSetzen(const QString& einheit, bool zeigen);

    // Shows the value in display form; nothing empties the field.
    void wertSetzen(const std::optional<Dezimal>& wert);
    // The value read: nothing when the field is empty or refuses its text.
    // Read from the text each time, so a text set while signals were blocked counts too.
    std::optional<Dezimal> wert() const { return regel_.pruefen(text()).wert; }
    bool gueltig() const { return regel_.pruefen(text()).gueltig(); }
    bool leer() const { return regel_.istLeer(text()); }
    // Short German reason for a refusal; empty while the text reads.
    QString fehler() const { return regel_.pruefen(text()).fehler; }
    QString anzeige(const Dezimal& wert) const { return regel_.anzeige(wert); }

signals:
    void gueltigGeaendert(bool gueltig);

private:
    void pruefen();
    void anzeigen();

    Zahlregel regel_;
    bool warGueltig_ = true;
};

// An amount in euros: two fraction digits, "€" may follow; shown as
// "1.234,56 €" or, without the sign, "1.234,56".
class Betragsfeld : public Zahlfeld {
    Q_OBJECT
public:
    explicit Betragsfeld(QWidget* eltern = nullptr, bool euroZeigen = true);
};
