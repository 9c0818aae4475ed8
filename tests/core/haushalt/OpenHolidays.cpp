/*
 * Checks how holiday data travels from a web service into the local calendar. The first tests
 * cover the pure steps by themselves: building request addresses, choosing a name by language and
 * decoding JSON answers into spans or regions. The later ones run the whole chain against a local
 * HTTPS server: years are fetched into a store, the store is saved and read back, and a calendar
 * built from it answers for single days. The server's list of received requests shows in which
 * order the loader works and where it stops.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "core/basis/DekodierFehler.h"
#include "core/haushalt/FeiertagKalender.h"
#include "core/haushalt/OpenHolidays.h"
#include "tests/hilfe/HttpsServer.h"
#include "plattform/Netz.h"

// GoogleTest calls this overload to print a value in a failure message; a missing entry appears as
// "-".
inline void PrintTo(const TagInfo& i, std::ostream* os) {
    *os << "{" << i.feiertag.value_or("-") << ", " << i.ferien.value_or("-") << "}";
}

using namespace std::chrono_literals;
using OpenHolidays::Art;

TEST(OpenHolidays, Adressen) {
    // The first two expected addresses rely on this region having country DE and subdivision
    // DE-BW.
    const auto bw = FeiertagRegion::standard();
    struct Fall {
        Art art;
        FeiertagRegion region;
        std::int64_t jahr;
        std::string sprache, basis, adresse;
    };
    // Besides the path for each kind, the cases fix three details: the language is sent in
    // capitals ("de?" becomes "DE%3F"), a base ending in "/" yields no double slash, and the year
    // is not padded, so 999 gives "999-01-01".
    const std::vector<Fall> faelle = {
        {Art::feiertage, bw, 2025, "DE", "https://openholidaysapi.org",
         "https://openholidaysapi.org/PublicHolidays?countryIsoCode=DE&subdivisionCode=DE-BW&validFrom=2025-01-01"
         "&validTo=2025-12-31&languageIsoCode=DE"},
        {Art::ferien, bw, 2026, "de", "https://h.test/",
         "https://h.test/SchoolHolidays?countryIsoCode=DE&subdivisionCode=DE-BW&validFrom=2026-01-01"
         "&validTo=2026-12-31&languageIsoCode=DE"},
        // Without a subdivision: exactly four items; an empty one is still sent.
        {Art::feiertage, {"AT", std::nullopt, "Österreich"}, 2024, "en", "https://h.test",
         "https://h.test/PublicHolidays?countryIsoCode=AT&validFrom=2024-01-01&validTo=2024-12-31&languageIsoCode=EN"},
        {Art::feiertage, {"DE", "", std::nullopt}, 2024, "DE", "https://h.test",
         "https://h.test/PublicHolidays?countryIsoCode=DE&subdivisionCode=&validFrom=2024-01-01&validTo=2024-12-31"
         "&languageIsoCode=DE"},
        // Values are percent-encoded.
        {Art::ferien, {"D E", "a&b=c", std::nullopt}, 999, "de?", "https://h.test",
         "https://h.test/SchoolHolidays?countryIsoCode=D%20E&subdivisionCode=a%26b%3Dc&validFrom=999-01-01"
         "&validTo=999-12-31&languageIsoCode=DE%3F"},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(OpenHolidays::adresse(f.art, f.region, f.jahr, f.sprache, f.basis), f.adresse);
    // Leaving out the base must give the same address as passing the public one explicitly.
    EXPECT_EQ(OpenHolidays::adresse(Art::feiertage, bw, 2025, "DE"), faelle[0].adresse);

    EXPECT_EQ(OpenHolidays::rohwert(Art::feiertage), "PublicHolidays");
    EXPECT_EQ(OpenHolidays::artAus("SchoolHolidays"), Art::ferien);
    EXPECT_EQ(OpenHolidays::artAus("PublicHolidays"), Art::feiertage);
    // The lookup is case-sensitive, and an unknown text gives no value instead of an error.
    EXPECT_EQ(OpenHolidays::artAus("schoolholidays"), std::nullopt);

    EXPECT_EQ(OpenHolidays::regionenAdresse("DE", "de"),
              "https://openholidaysapi.org/Subdivisions?countryIsoCode=DE&languageIsoCode=DE");
}

TEST(OpenHolidays, NameWaehlen) {
    using N = std::vector<OpenHolidays::Name>;
    // Languages are compared without regard to case, and the first match wins when one occurs
    // twice. Without a match a name in another language is used, so the text is empty only when
    // the list is.
    const std::vector<std::tuple<N, std::string, std::string>> faelle = {
        {{{"EN", "New Year"}, {"DE", "Neujahr"}}, "DE", "Neujahr"},
        {{{"EN", "New Year"}, {"de", "Neujahr"}}, "De", "Neujahr"},
        {{{"EN", "New Year"}, {"FR", "Nouvel An"}}, "DE", "New Year"},
        {{{"DE", "Erster"}, {"DE", "Zweiter"}}, "de", "Erster"},
        {{}, "DE", ""},
    };
    for (const auto& [namen, sprache, text] : faelle) EXPECT_EQ(OpenHolidays::nameWaehlen(namen, sprache), text);
}

TEST(OpenHolidays, SpannenLesen) {
    // Keys the decoder does not need, such as "id" or "type", may be present or absent. Dates are
    // only required to be strings here: "x" and "y" pass through unchanged, so whoever uses a span
    // cannot take a valid date for granted.
    const std::string gut =
        R"([{"id":"1","startDate":"2025-01-01","endDate":"2025-01-01","type":"Public","nationwide":true,)"
        R"("name":[{"language":"EN","text":"New Year"},{"language":"de","text":"Neujahr"}]},)"
        R"({"startDate":"2024-12-23","endDate":"2025-01-04","name":[{"language":"EN","text":"Christmas"}]},)"
        R"({"startDate":"x","endDate":"y","name":[]}])";
    EXPECT_EQ(OpenHolidays::spannenLesen(gut, "DE"),
              (std::vector<FeiertagSpanne>{{"2025-01-01", "2025-01-01", "Neujahr"},
                                           {"2024-12-23", "2025-01-04", "Christmas"},
                                           {"x", "y", ""}}));
    EXPECT_TRUE(OpenHolidays::spannenLesen("[]", "DE").empty());

    // Unparsable text, a wrong outer type, and missing, null or wrongly typed fields must all be
    // refused. In the last case a good entry precedes the 7: one bad element rejects the whole
    // answer, and no partial list is returned.
    const std::vector<std::string> schlecht = {
        "",
        "{}",
        "nicht json",
        R"([{"endDate":"2025-01-01","name":[]}])",
        R"([{"startDate":"2025-01-01","endDate":"2025-01-01"}])",
        R"([{"startDate":"2025-01-01","endDate":null,"name":[]}])",
        R"([{"startDate":20250101,"endDate":"2025-01-01","name":[]}])",
        R"([{"startDate":"2025-01-01","endDate":"2025-01-01","name":"Neujahr"}])",
        R"([{"startDate":"2025-01-01","endDate":"2025-01-01","name":[{"language":"DE"}]}])",
        R"([{"startDate":"2025-01-01","endDate":"2025-01-01","name":["Neujahr"]}])",
        R"([{"startDate":"a","endDate":"b","name":[]},7])",
    };
    for (const auto& s : schlecht) {
        // A plain EXPECT_THROW would not look at the message, which must be the same for every
        // kind of bad input. Reaching ADD_FAILURE means that nothing was thrown; the text printed
        // with it identifies the case.
        try {
            OpenHolidays::spannenLesen(s, "DE");
            ADD_FAILURE() << s;
        } catch (const DekodierFehler& f) {
            EXPECT_STREQ(f.what(), "Die Daten konnten nicht gelesen werden, da sie nicht das richtige Format haben.");
        }
    }
}

TEST(OpenHolidays, RegionenLesen) {
    // "code" wins over "isoCode" (DE-BE, not X), and "isoCode" steps in when "code" is absent
    // (DE-BY). An entry with neither is dropped without an error, while one with an empty name
    // list stays with an empty name.
    const std::string antwort =
        R"([{"code":"DE-BW","isoCode":"DE-BW","shortName":"BW","name":[{"language":"DE","text":"Baden-Württemberg"}]},)"
        R"({"isoCode":"DE-BY","name":[{"language":"EN","text":"Bavaria"},{"language":"DE","text":"Bayern"}]},)"
        R"({"code":null,"name":[{"language":"DE","text":"Ohne Code"}]},)"
        R"({"code":"DE-BE","isoCode":"X","name":[]}])";
    using P = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(OpenHolidays::regionenLesen(antwort, "de"),
              (P{{"DE-BW", "Baden-Württemberg"}, {"DE-BY", "Bayern"}, {"DE-BE", ""}}));
    EXPECT_THROW(OpenHolidays::regionenLesen(R"([{"code":"DE-BW"}])", "DE"), DekodierFehler);
    // A null code merely drops its entry, but a code of the wrong type fails the whole answer.
    EXPECT_THROW(OpenHolidays::regionenLesen(R"([{"code":5,"name":[]}])", "DE"), DekodierFehler);
    EXPECT_THROW(OpenHolidays::regionenLesen(R"({"code":"DE-BW","name":[]})", "DE"), DekodierFehler);
}

namespace {

// Bundles a local server with matching client options. The server must be declared before the
// constructor body reads its CA file, which the client needs to accept the server's certificate.
struct Dienst {
    testhilfe::HttpsServer server{testhilfe::testdaten("feiertage")};
    NetzOptionen optionen;
    Dienst() { optionen.caDatei = server.caDatei().string(); }
    OpenHolidays::Abruf abruf() const {
        // The options are copied into the function, so it does not depend on this object's options
        // later.
        return [o = optionen](const std::string& adresse) { return Netz::abrufen(adresse, o); };
    }
};

// Must match the recorded request character for character, including the order of the query items;
// region and language are fixed to DE-BW and DE.
std::string pfad(std::string_view art, int jahr) {
    const auto j = std::to_string(jahr);
    return "/" + std::string(art) + "?countryIsoCode=DE&subdivisionCode=DE-BW&validFrom=" + j + "-01-01&validTo=" + j +
           "-12-31&languageIsoCode=DE";
}

}  // namespace

TEST(OpenHolidays, JahreVomDienstLaden) {
    Dienst d;
    const auto leer = FeiertagSpeicher::leer(FeiertagRegion::standard());
    const auto s = OpenHolidays::jahreLaden(leer, {2025, 2026}, d.abruf(), d.server.basis());

    // Years are fetched in the order given, public holidays before school holidays, with one
    // request for each pair.
    EXPECT_EQ(d.server.anfragen(), (std::vector<std::string>{pfad("PublicHolidays", 2025), pfad("SchoolHolidays", 2025),
                                                             pfad("PublicHolidays", 2026), pfad("SchoolHolidays", 2026)}));
    EXPECT_EQ(s.jahre, (std::vector<std::int64_t>{2025, 2026}));
    // The Christmas holidays 2025/26 come in both years' answers and are kept once.
    EXPECT_EQ(s.feiertage.size(), 24u);
    EXPECT_EQ(s.ferien.size(), 11u);

    testhilfe::TempOrdner t;
    s.speichern(t.pfad());
    // The saved file is compared as text, so a change in formatting or key order fails here even
    // if the data stay equal.
    EXPECT_EQ(testhilfe::dateiLesen(t / "Feiertage.json"),
              testhilfe::dateiLesen(testhilfe::testdaten("feiertage/Feiertage-DE-BW-2025-2026.json")));
    EXPECT_EQ(FeiertagSpeicher::laden(t.pfad()), s);

    const auto k = FeiertagKalender::ausSpeicher(s);
    // The five days cover each combination: both entries (twice), only a public holiday, only
    // school holidays, and neither.
    EXPECT_EQ(k.info(*Tag::init(2025, 12, 25)), (TagInfo{"1. Weihnachtstag", "Weihnachtsferien"}));
    EXPECT_EQ(k.info(*Tag::init(2025, 6, 19)), (TagInfo{"Fronleichnam", "Pfingstferien"}));
    EXPECT_EQ(k.info(*Tag::init(2025, 10, 3)), (TagInfo{"Tag der Deutschen Einheit", std::nullopt}));
    EXPECT_EQ(k.info(*Tag::init(2025, 8, 15)), (TagInfo{std::nullopt, "Sommerferien"}));
    EXPECT_EQ(k.info(*Tag::init(2025, 7, 1)), TagInfo{});
}

TEST(OpenHolidays, FehlerBeendenDasLaden) {
    Dienst d;
    const auto leer = FeiertagSpeicher::leer(FeiertagRegion::standard());

    // The school-holiday answer of 2024 lacks a key: decoding fails after two requests.
    EXPECT_THROW(OpenHolidays::jahreLaden(leer, {2024, 2025}, d.abruf(), d.server.basis()), DekodierFehler);
    // 2027 is unknown to the server: its 404 ends the run before the school holidays.
    try {
        // 2026 stands behind the failing year on purpose: its absence from the requests below
        // proves that the loader does not go on to later years.
        OpenHolidays::jahreLaden(leer, {2025, 2027, 2026}, d.abruf(), d.server.basis());
        ADD_FAILURE();
    } catch (const NetzFehler& f) {
        EXPECT_EQ(f.fall(), NetzFehlerFall::schlechteAntwort);
    }
    // The list covers both runs: two requests for 2024, then two for 2025 and one for 2027. The
    // 2025 requests come from the second run, as the first ended at 2024.
    EXPECT_EQ(d.server.anfragen(),
              (std::vector<std::string>{pfad("PublicHolidays", 2024), pfad("SchoolHolidays", 2024),
                                        pfad("PublicHolidays", 2025), pfad("SchoolHolidays", 2025),
                                        pfad("PublicHolidays", 2027)}));

    // A server that never answers ends with a time-out within the given bound.
    auto kurz = d.optionen;
    // Set on a copy, so the service's own options keep their limit.
    kurz.gesamtZeit = 1s;
    const auto start = std::chrono::steady_clock::now();
    try {
        // "/still" becomes the front part of the request path, which leads to the address that
        // gets no answer. Capturing by reference is enough because the function is used only
        // during this call.
        OpenHolidays::jahreLaden(
            leer, {2025}, [&](const std::string& a) { return Netz::abrufen(a, kurz); }, d.server.basis() + "/still");
        ADD_FAILURE();
    } catch (const NetzFehler& f) {
        EXPECT_EQ(f.fall(), NetzFehlerFall::zeitUeberschritten);
    }
    // Far above the limit of one second, so a slow machine does not fail the test, while a limit
    // that is ignored for long does.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
}
