#include "core/haushalt/FeiertagKalender.h"

#include "core/basis/Werte.h"

namespace {

// A longer period marks only its first days; no real holiday comes near it.
constexpr int maxTage = 400;

void markieren(FeiertagKalender& k, const std::vector<FeiertagSpanne>& liste,
               std::optional<std::string> TagInfo::*feld) {
    for (const auto& s : liste) {
        auto start = Werte::datumErkennen(s.start);
        auto ende = Werte::datumErkennen(s.ende);
        if (!start || !ende) continue;
        Tag t = *start;
        for (int n = 0; n < maxTage && t <= *ende; ++n) {
            k.tage[t].*feld = s.name;
            Tag weiter = t.folgetag();
            if (weiter == t) break;
            t = weiter;
        }
    }
}

}  // namespace

FeiertagKalender FeiertagKalender::ausSpeicher(const std::optional<FeiertagSpeicher>& speicher) {
    FeiertagKalender k;
    if (!speicher) return k;
    // Each list sets its own field; within a list a later period renames the day.
    markieren(k, speicher->ferien, &TagInfo::ferien);
    markieren(k, speicher->feiertage, &TagInfo::feiertag);
    return k;
}

TagInfo FeiertagKalender::info(const Tag& tag) const {
    auto it = tage.find(tag);
    return it == tage.end() ? TagInfo{} : it->second;
}
