/*
 * Carries a timeline entry between its stored form and the text-based draft that a form edits, and
 * names the occurrence a draft or a check-off refers to. A draft starts either blank on a given
 * day or filled from an entry opened at one occurrence; only the second kind carries that
 * occurrence and its key. Month keys and year keys are both plain integers, so the entry's monthly
 * flag decides which kind is built.
 */
#include "Brovane/vermoegen/ZeitstrahlEntwurf.h"

#include <QUuid>
#include <cstdio>

#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/Text.h"
#include "core/basis/Werte.h"

std::optional<ZeitstrahlWiederholung> ZeitstrahlWiederholung::init(std::string_view rawValue) {
    for (ZeitstrahlWiederholung w : allCases())
        if (w.rawValue() == rawValue) return w;
    return std::nullopt;
}

const std::vector<ZeitstrahlWiederholung>& ZeitstrahlWiederholung::allCases() {
    static const std::vector<ZeitstrahlWiederholung> alle{einmalig, monatlich, jaehrlich};
    return alle;
}

std::string_view ZeitstrahlWiederholung::rawValue() const {
    switch (fall_) {
        case einmalig: return "Einmalig";
        case monatlich: return "Jeden Monat";
        case jaehrlich: return "Jedes Jahr";
    }
    // Reached only if fall_ holds a number outside the enum; the switch itself covers each case.
    return "Einmalig";
}

namespace {
QDateTime mittags(const Tag& tag) { return QDateTime(qDatum(tag), QTime(12, 0)); }
}  // namespace

ZeitstrahlEntwurf ZeitstrahlEntwurf::neu(const Tag& tag) {
    ZeitstrahlEntwurf e;
    e.id = utf8(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    e.datum = mittags(tag);
    return e;
}

ZeitstrahlEntwurf ZeitstrahlEntwurf::ausEintrag(const ZeitstrahlEintrag& eintrag, const Tag& am) {
    ZeitstrahlEntwurf e;
    e.id = eintrag.id;
    e.vorhanden = true;
    e.spalte = eintrag.spalte;
    e.titel = eintrag.titel;
    e.betrag = Werte::euroText(eintrag.betrag);
    e.datum = mittags(eintrag.datum);
    // The monthly flag is tested first, so it wins if both flags are set.
    e.wiederholung = eintrag.monatlich   ? ZeitstrahlWiederholung::monatlich
                     : eintrag.jaehrlich ? ZeitstrahlWiederholung::jaehrlich
                                         : ZeitstrahlWiederholung::einmalig;
    if (eintrag.bisJahr) e.bis = std::to_string(*eintrag.bisJahr);
    for (const auto& [k, v] : eintrag.ausnahmen) {  // the map is sorted by key
        if (!e.ausnahmen.empty()) e.ausnahmen += "|";
        e.ausnahmen += ZeitstrahlEintrag::schluesselText(k) + "=" + Werte::euroText(v);
    }
    e.am = am;
    // Same formula as ZeitstrahlAbhaken::schluessel(): a monthly entry opened in March 2027 gives
    // 2027 * 100 + 3 = 202703, otherwise the key is 2027.
    e.schluessel = eintrag.monatlich ? am.jahr * 100 + am.monat : am.jahr;
    return e;
}

std::optional<std::string> ZeitstrahlEntwurf::zeitraumText() const {
    if (!am) return std::nullopt;
    if (wiederholung == ZeitstrahlWiederholung::monatlich) {
        char b[32];
        std::snprintf(b, sizeof b, "%02d/%d", static_cast<int>(am->monat), static_cast<int>(am->jahr));
        return std::string(b);
    }
    return std::to_string(am->jahr);
}

std::int64_t ZeitstrahlAbhaken::schluessel() const {
    return eintrag.monatlich ? datum.jahr * 100 + datum.monat : datum.jahr;
}

std::string ZeitstrahlAbhaken::id() const { return eintrag.id + "@" + std::to_string(schluessel()); }
