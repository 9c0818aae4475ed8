/*
 * Tests how the SAP share price is read from a JSON answer and how it is fetched over HTTPS. The
 * first test hands bodies straight to SAPKurs::auswerten, which yields a price in euros with its
 * time or nothing. The second lets SAPKurs::laden fetch from a local server, so that redirects,
 * error statuses, size and certificate checks are exercised without the real service. Both use the
 * fixed time jetzt, which stands in when the answer has no usable time.
 */
#include "core/vermoegen/SAPKurs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/hilfe/HttpsServer.h"
#include "tests/hilfe/TestHilfe.h"

using namespace std::chrono;

namespace {

// Fixed rather than read from the clock, so that expected times can be compared exactly.
const system_clock::time_point jetzt = system_clock::time_point(seconds(1'800'000'000));

// Puts the given members into the envelope around "meta"; pass them without braces.
std::string antwort(const std::string& meta) { return R"({"chart":{"result":[{"meta":{)" + meta + R"(}}],"error":null}})"; }

// The third decimal is a 5, so the expected price shows rounding up to 192.35.
const std::string gut = antwort(R"("currency":"EUR","symbol":"SAP.DE","regularMarketPrice":192.345,"regularMarketTime":1765890000)");

Dezimal d(const char* t) { return *Dezimal::lesen(t); }

}  // namespace

TEST(SAPKurs, Auswerten) {
    struct Fall {
        const char* name;
        std::string body;
        std::optional<SAPKurs::Kurs> kurs;
    };
    const auto zeit = system_clock::time_point(seconds(1765890000));
    // The price is rounded to two places from the digits in the text: 1.92345E2 is 192.345 and
    // gives 192.35. A wrong or missing currency, a price of 0 or below, or a price in quotes means
    // no result. A bad time is milder: the price stays and jetzt is used. A fraction of a second
    // is kept, so 10.5 becomes 10500 ms.
    const std::vector<Fall> faelle = {
        {"gut", gut, SAPKurs::Kurs{d("192.35"), zeit}},
        {"abrunden", antwort(R"("currency":"EUR","regularMarketPrice":192.344,"regularMarketTime":1765890000)"),
         SAPKurs::Kurs{d("192.34"), zeit}},
        // As a double this is 192.345 and would round up: the number's text decides.
        {"Text statt Double", antwort(R"("currency":"EUR","regularMarketPrice":192.34499999999999999)"),
         SAPKurs::Kurs{d("192.34"), jetzt}},
        {"ganze Zahl", antwort(R"("currency":"EUR","regularMarketPrice":200)"), SAPKurs::Kurs{d("200"), jetzt}},
        {"Exponent", antwort(R"("currency":"EUR","regularMarketPrice":1.92345E2)"), SAPKurs::Kurs{d("192.35"), jetzt}},
        {"Zeit mit Bruchteil", antwort(R"("currency":"EUR","regularMarketPrice":1,"regularMarketTime":10.5)"),
         SAPKurs::Kurs{d("1"), system_clock::time_point(milliseconds(10500))}},
        {"Zeit ausserhalb der Uhr", antwort(R"("currency":"EUR","regularMarketPrice":1,"regularMarketTime":1e300)"),
         SAPKurs::Kurs{d("1"), jetzt}},
        {"Zeit als Text", antwort(R"("currency":"EUR","regularMarketPrice":1,"regularMarketTime":"10")"),
         SAPKurs::Kurs{d("1"), jetzt}},
        {"Dollar", antwort(R"("currency":"USD","regularMarketPrice":192.345)"), std::nullopt},
        {"eur klein", antwort(R"("currency":"eur","regularMarketPrice":192.345)"), std::nullopt},
        {"ohne Waehrung", antwort(R"("regularMarketPrice":192.345)"), std::nullopt},
        {"Preis 0", antwort(R"("currency":"EUR","regularMarketPrice":0)"), std::nullopt},
        {"Preis negativ", antwort(R"("currency":"EUR","regularMarketPrice":-1)"), std::nullopt},
        {"Preis als Text", antwort(R"("currency":"EUR","regularMarketPrice":"192.34")"), std::nullopt},
        {"leeres Ergebnis", R"({"chart":{"result":[]}})", std::nullopt},
        {"Ergebnis null", R"({"chart":{"result":null}})", std::nullopt},
        {"meta fehlt", R"({"chart":{"result":[{}]}})", std::nullopt},
        {"kein JSON", "<html>", std::nullopt},
        {"leer", "", std::nullopt},
    };
    for (const Fall& f : faelle) EXPECT_EQ(SAPKurs::auswerten(f.body, jetzt), f.kurs) << f.name;
    // Only the first result counts, and only its own price.
    const std::string zwei = R"({"chart":{"result":[{"meta":{"currency":"EUR","regularMarketPrice":2.5,)"
                             R"("x":{"regularMarketPrice":9}}},{"meta":{"currency":"EUR","regularMarketPrice":7}}]}})";
    // Neither the 9 nested deeper in meta nor the 7 of the second result may win.
    EXPECT_EQ(SAPKurs::auswerten(zwei, jetzt), (SAPKurs::Kurs{d("2.5"), jetzt}));
}

TEST(SAPKurs, LadenUeberLokalenServer) {
    testhilfe::TempOrdner antworten;
    const std::string pfad(SAPKurs::pfad);
    testhilfe::dateiSchreiben(antworten / "gut.json", gut);
    // The body is valid apart from its filler of 2 << 20 = 2,097,152 characters, so a refusal is
    // due to its size.
    testhilfe::dateiSchreiben(antworten / "gross.json",
                              antwort(R"("currency":"EUR","regularMarketPrice":1,"rest":")" + std::string(2 << 20, 'x') + "\""));
    // A route names a file or a pair of status and file. The 404 and 429 routes send the good
    // body, so the status alone must lead to refusal. The second /gut route lacks range=1d because
    // laden appends its path to the redirect address, where the "&" ends the ziel parameter.
    testhilfe::dateiSchreiben(antworten / "routen.json",
                              R"({"/gut)" + pfad + R"(": "gut.json", "/gut/v8/finance/chart/SAP.DE?interval=1d": "gut.json",)"
                              R"("/fehlt)" + pfad + R"(": [404, "gut.json"], "/zuviele)" + pfad + R"(": [429, "gut.json"],)"
                              R"("/gross)" + pfad + R"(": "gross.json"})");
    testhilfe::HttpsServer server(antworten.pfad());
    const std::string ca = server.caDatei().string();
    const std::string basis = server.basis();

    auto kurs = SAPKurs::laden(jetzt, basis + "/gut", ca);
    ASSERT_TRUE(kurs);
    EXPECT_EQ(kurs->preis, d("192.35"));
    EXPECT_EQ(kurs->zeit, system_clock::time_point(seconds(1765890000)));
    // A redirect that stays on https is followed; one to http is not.
    const std::string ziel = "127.0.0.1:" + std::to_string(server.port()) + "/gut";
    EXPECT_TRUE(SAPKurs::laden(jetzt, basis + "/status/302?ziel=https://" + ziel, ca));
    EXPECT_FALSE(SAPKurs::laden(jetzt, basis + "/status/302?ziel=http://" + ziel, ca));
    // /unbekannt has no route at all.
    for (const char* weg : {"/fehlt", "/zuviele", "/gross", "/unbekannt"}) EXPECT_FALSE(SAPKurs::laden(jetzt, basis + weg, ca)) << weg;
    // Without the test's certificate the server is not trusted.
    EXPECT_FALSE(SAPKurs::laden(jetzt, basis + "/gut"));

    const auto anfragen = server.anfragen();
    // Stops the test here, since front() on an empty list is undefined.
    ASSERT_FALSE(anfragen.empty());
    // The first request shows that laden appends pfad to the given base.
    EXPECT_EQ(anfragen.front(), "/gut" + pfad);
    // Checks the real address as text, without contacting it.
    EXPECT_EQ(SAPKurs::adresse(), "https://query1.finance.yahoo.com/v8/finance/chart/SAP.DE?interval=1d&range=1d");
}
