/*
 * Turns clicked days or a stored vacation into a draft; the day count goes through
 * urlaubArbeitstage in both cases, so they follow one rule.
 */
#include "Brovane/urlaub/UrlaubEntwurf.h"

#include "core/haushalt/UrlaubRechnung.h"

bool istEingebauterFeiertag(const Tag& tag) { return UrlaubRechnung::feiertage(tag.jahr).count(tag) > 0; }

std::int64_t urlaubArbeitstage(const Tag& von, const Tag& bis) {
    return UrlaubRechnung::arbeitstage(von, bis, UrlaubRechnung::eingebauteFeiertage());
}

UrlaubEntwurf UrlaubEntwurf::neu(const Tag& s, const Tag& e) {
    UrlaubEntwurf d;
    d.von = s.datum();
    d.bis = e.datum();
    d.tage = urlaubArbeitstage(s, e);
    d.jahr = s.jahr;
    return d;
}

UrlaubEntwurf UrlaubEntwurf::aus(const UrlaubEintrag& e) {
    UrlaubEntwurf d;
    d.original = e;
    d.von = e.von.datum();
    d.bis = e.bis.datum();
    d.tage = e.tage;
    d.jahr = e.jahr;
    d.name = e.name;
    // The flag is derived by recounting: 4 stored days where the count gives 5 mean a number set
    // by hand.
    d.tageVonHand = e.tage != urlaubArbeitstage(e.von, e.bis);
    return d;
}

std::string UrlaubEntwurf::schluessel() const {
    const auto sekunden = [](Zeitpunkt z) {
        return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(z.time_since_epoch()).count());
    };
    // Day count and name stay out of the key, so changing them does not make it another form.
    return (original ? original->id() : std::string("neu")) + "|" + sekunden(von) + "|" + sekunden(bis);
}
