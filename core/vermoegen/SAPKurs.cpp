/*
 * Turns the answer of a public quote service into a euro price with a time, or into nothing. laden
 * fetches the body under time and size limits and hands it to auswerten, which reads it twice:
 * first as a tree to check structure, currency and sign, then as a stream of parser events to pick
 * up the digits of the price. The second pass judges nothing itself, so it has to follow those
 * checks.
 */
#include "core/vermoegen/SAPKurs.h"

#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/basis/Json.h"
#include "plattform/Netz.h"

namespace SAPKurs {

namespace {

// Finds the text of chart.result[0].meta.regularMarketPrice as written, so that the price
// never passes through a binary double.
class PreisText : public nlohmann::json_sax<nlohmann::json> {
public:
    // A repeated key overwrites this, so the last matching number stays.
    std::optional<std::string> text;

    bool null() override { return wert(); }
    bool boolean(bool) override { return wert(); }
    bool number_integer(number_integer_t v) override { return zahl(std::to_string(v)); }
    bool number_unsigned(number_unsigned_t v) override { return zahl(std::to_string(v)); }
    // The parser passes the number's source text as s; the double beside it goes unused, which
    // keeps every written digit.
    bool number_float(number_float_t, const string_t& s) override { return zahl(s); }
    bool string(string_t&) override { return wert(); }
    bool binary(binary_t&) override { return wert(); }
    bool start_object(std::size_t) override {
        stapel_.push_back({false, 0, {}});
        return true;
    }
    bool key(string_t& k) override {
        stapel_.back().schluessel = k;
        return true;
    }
    bool end_object() override {
        // The level goes first, so that wert counts the finished object in the list around it.
        stapel_.pop_back();
        return wert();
    }
    bool start_array(std::size_t) override {
        stapel_.push_back({true, 0, {}});
        return true;
    }
    bool end_array() override {
        stapel_.pop_back();
        return wert();
    }
    // Returning false ends the parse; a price found before the error stays in text.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    struct Ebene {
        bool liste;
        std::size_t index;
        std::string schluessel;
    };
    // The containers open at the moment, outermost first: index counts the finished elements of a
    // list, schluessel holds the latest key of an object.
    std::vector<Ebene> stapel_;

    bool wert() {
        if (!stapel_.empty() && stapel_.back().liste) ++stapel_.back().index;
        return true;
    }
    bool zahl(const std::string& s) {
        // In {"chart":{"result":[{"meta":{"regularMarketPrice":187.4}}]}} five containers are open
        // at the number, and the third is the list with index 0. A price in the second element
        // meets index 1 and is passed over.
        if (stapel_.size() == 5 && !stapel_[0].liste && stapel_[0].schluessel == "chart" && !stapel_[1].liste &&
            stapel_[1].schluessel == "result" && stapel_[2].liste && stapel_[2].index == 0 && !stapel_[3].liste &&
            stapel_[3].schluessel == "meta" && !stapel_[4].liste && stapel_[4].schluessel == "regularMarketPrice")
            text = s;
        return wert();
    }
};

}  // namespace

// The path starts with a slash, so basis must not end with one.
std::string adresse(std::string_view basis) { return std::string(basis) + std::string(pfad); }

std::optional<Kurs> auswerten(std::string_view daten, std::chrono::system_clock::time_point jetzt) {
    const auto json = Json::lesen(daten, maxBytes);
    if (!json || !json->is_object()) return std::nullopt;
    const nlohmann::json* chart = Json::feld(*json, "chart");
    if (!chart || !chart->is_object()) return std::nullopt;
    const nlohmann::json* result = Json::feld(*chart, "result");
    if (!result || !result->is_array() || result->empty()) return std::nullopt;
    // Only the first element is read, yet one entry of another type rejects the whole answer.
    for (const auto& e : *result)
        if (!e.is_object()) return std::nullopt;
    const nlohmann::json* meta = Json::feld(result->front(), "meta");
    if (!meta || !meta->is_object()) return std::nullopt;

    const nlohmann::json* waehrung = Json::feld(*meta, "currency");
    if (!waehrung || Json::text(*waehrung) != std::optional<std::string>("EUR")) return std::nullopt;
    const nlohmann::json* preis = Json::feld(*meta, "regularMarketPrice");
    if (!preis || !preis->is_number()) return std::nullopt;
    const double preisWert = preis->get<double>();
    // Written as a negation so that a NaN would be refused along with 0 and negative prices.
    if (!(preisWert > 0)) return std::nullopt;

    Kurs k;
    k.zeit = jetzt;
    if (const nlohmann::json* zeit = Json::feld(*meta, "regularMarketTime"); zeit && zeit->is_number()) {
        // Seconds beyond the clock's range would overflow its count; such a time is no time.
        const double sekunden = zeit->get<double>();
        if (std::isfinite(sekunden) && std::abs(sekunden) < 1e11)
            k.zeit = std::chrono::system_clock::time_point(
                std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(sekunden)));
    }

    PreisText roh;
    // The last argument turns off the check for text after the JSON value.
    nlohmann::json::sax_parse(daten, &roh, nlohmann::json::input_format_t::json, false);
    std::optional<Dezimal> d = roh.text ? Dezimal::lesen(*roh.text) : std::nullopt;
    // The double serves only when the written digits gave no decimal.
    if (!d) d = Dezimal::ausDouble(preisWert);
    if (!d) return std::nullopt;
    k.preis = d->gerundet(2);
    return k;
}

std::optional<Kurs> laden(std::chrono::system_clock::time_point jetzt, std::string_view basis,
                          std::string_view caDatei) {
    NetzOptionen optionen;
    optionen.verbindungsZeit = std::chrono::seconds(10);
    optionen.gesamtZeit = std::chrono::seconds(10);
    optionen.maxBytes = maxBytes;
    optionen.kopfzeilen = {"User-Agent: Mozilla/5.0"};
    optionen.caDatei = std::string(caDatei);
    try {
        return auswerten(Netz::abrufen(adresse(basis), optionen), jetzt);
    } catch (const std::exception&) {
        return std::nullopt;  // no quote: the caller falls back to the depot file's price
    }
}

}  // namespace SAPKurs
