/*
 * Groups fixed-cost items by kind and does the arithmetic and wording that the fixed-cost views
 * share. The functions keep no state, so the result depends on the arguments alone.
 */
#include "Brovane/ausgaben/FixGruppen.h"

#include <cmath>

#include "Brovane/ansicht/Anzeigetext.h"

std::map<std::string, std::vector<FixPosten>> postenNachArt(const std::vector<FixPosten>& posten) {
    std::map<std::string, std::vector<FixPosten>> g;
    for (const auto& p : posten) g[p.art].push_back(p);
    return g;
}

namespace {

// A whole per cent in German form ("1.250").
QString prozentZahl(double anteil) {
    const auto d = Dezimal::ausDouble(std::round(anteil * 100));
    return d ? dezimalText(*d, 0) : QStringLiteral("\u2013");
}

}  // namespace

namespace FixRechnung {

Dezimal proMonat(const FixPosten& p) { return p.betrag / Dezimal(p.rhythmus.monate()); }

std::optional<Aenderung> aenderung(const std::vector<Dezimal>& werte) {
    const Dezimal letzter = werte.empty() ? Dezimal() : werte.back();
    const Dezimal vorher = werte.size() < 2 ? Dezimal() : werte[werte.size() - 2];
    // Also covers fewer than two values, since a missing one counts as 0; the division below needs
    // a non-zero divisor.
    if (vorher == Dezimal()) return std::nullopt;
    const Dezimal diff = letzter - vorher;
    // Dividing by the magnitude of the earlier value leaves the sign to diff alone: from -100 to
    // -150 diff is -50 and anteil 0.5, so the text is "−50 %".
    const double anteil = std::fabs((diff / (vorher < Dezimal() ? -vorher : vorher)).alsDouble());
    Aenderung a;
    a.vorzeichen = diff > Dezimal() ? 1 : (diff < Dezimal() ? -1 : 0);
    a.text = (a.vorzeichen < 0 ? QStringLiteral("\u2212") : QStringLiteral("+")) +
             prozentZahl(anteil) + QStringLiteral("\u00a0%");
    return a;
}

QString rhythmusText(Rhythmus r) {
    switch (r.fall) {
        case Rhythmus::vierteljaehrlich: return QStringLiteral("Viertelj\u00e4hrlich");
        case Rhythmus::jaehrlich: return QStringLiteral("J\u00e4hrlich");
        case Rhythmus::monatlich: break;
    }
    return QStringLiteral("Monatlich");
}

}  // namespace FixRechnung
