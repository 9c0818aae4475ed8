/*
 * Turns budget groups and categories into their texts and back, and guesses a category from the
 * wording of an item. Both types wrap one enum value that serves as the index into a constant
 * table, so the getters are array accesses and the init functions search the same table from the
 * top. A category's row also names its group, which links the two types. raten goes through the
 * keyword lists and takes the first hit, so list order settles ambiguous texts.
 */
#include "core/budget/BudgetKategorie.h"

#include <utility>

#include "core/basis/Unicode.h"

namespace {

// schluessel is what the settings file stores, titel the German wording; a changed key would make
// stored choices unreadable to init.
struct GruppenAngaben {
    std::string_view schluessel;
    std::string_view titel;
};

constexpr std::array<GruppenAngaben, 3> gruppen_{{
    {"needs", "Notwendig"},
    {"wants", "W\u00fcnsche"},
    {"savings", "Sparen"},
}};

struct KategorieAngaben {
    std::string_view titel;
    std::string_view symbol;
    BudgetGruppe::Fall gruppe;
};

// Row i belongs to the Fall of value i, so a row moves only together with its enumerator: sparen
// has the value 13 and finds "Sparen" in the savings group. The titles are also the stored texts,
// so a reworded one no longer matches existing files. Missing rows would still compile and give
// empty texts.
constexpr std::array<KategorieAngaben, BudgetKategorie::anzahl> kategorien_{{
    {"Wohnen", "house", BudgetGruppe::needs},
    {"Nebenkosten", "bolt", BudgetGruppe::needs},
    {"Kredite", "building.columns", BudgetGruppe::needs},
    {"Versicherungen", "umbrella", BudgetGruppe::needs},
    {"Steuern", "percent", BudgetGruppe::needs},
    {"Abgaben", "doc.text", BudgetGruppe::needs},
    {"Transport", "car", BudgetGruppe::needs},
    {"Wartung", "wrench.and.screwdriver", BudgetGruppe::needs},
    {"Gesundheit", "cross.case", BudgetGruppe::needs},
    {"Kinder", "figure.and.child.holdinghands", BudgetGruppe::needs},
    {"Tiere", "pawprint", BudgetGruppe::needs},
    {"Sport", "figure.run", BudgetGruppe::needs},
    {"Sonstiges", "questionmark.circle", BudgetGruppe::needs},
    {"Sparen", "banknote", BudgetGruppe::savings},
    {"Unterhaltung", "tv", BudgetGruppe::wants},
    {"Ausgehen", "fork.knife", BudgetGruppe::wants},
    {"Reisen", "airplane", BudgetGruppe::wants},
    {"Kleidung", "tshirt", BudgetGruppe::wants},
}};

}  // namespace

// Byte for byte: "wants" gives the case with value 1, "Wants" gives nothing.
std::optional<BudgetGruppe> BudgetGruppe::init(std::string_view rawValue) {
    for (std::size_t i = 0; i < gruppen_.size(); ++i)
        if (gruppen_[i].schluessel == rawValue) return BudgetGruppe(static_cast<Fall>(i));
    return std::nullopt;
}

const std::array<BudgetGruppe, 3>& BudgetGruppe::allCases() {
    static constexpr std::array<BudgetGruppe, 3> alle{{needs, wants, savings}};
    return alle;
}

std::string_view BudgetGruppe::rawValue() const { return gruppen_[fall].schluessel; }
std::string_view BudgetGruppe::titel() const { return gruppen_[fall].titel; }

std::optional<BudgetKategorie> BudgetKategorie::init(std::string_view rawValue) {
    for (std::size_t i = 0; i < anzahl; ++i)
        if (kategorien_[i].titel == rawValue) return BudgetKategorie(static_cast<Fall>(i));
    return std::nullopt;
}

const std::array<BudgetKategorie, BudgetKategorie::anzahl>& BudgetKategorie::allCases() {
    // Expands to the values 0 to 17, so the list follows anzahl without being kept by hand.
    static constexpr auto alle = []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<BudgetKategorie, anzahl>{{BudgetKategorie(static_cast<Fall>(I))...}};
    }(std::make_index_sequence<anzahl>());
    return alle;
}

std::string_view BudgetKategorie::titel() const { return kategorien_[fall].titel; }
std::string_view BudgetKategorie::symbol() const { return kategorien_[fall].symbol; }
BudgetGruppe BudgetKategorie::gruppe() const { return kategorien_[fall].gruppe; }

// The order of the lists is their precedence: "Darlehen Wohnung" holds keywords of kredite and
// wohnen and becomes kredite, the earlier list. Keywords must be lower-case with composed accents
// like the probe text, or they cannot match.
const std::vector<std::pair<BudgetKategorie, std::vector<std::string_view>>>& BudgetKategorie::stichwoerter() {
    // Keywords with blanks match only at a word boundary of the padded probe text.
    static const std::vector<std::pair<BudgetKategorie, std::vector<std::string_view>>> listen{
        {sparen, {"sparplan", "sparen", "tagesgeld", "bausparen", " etf", "depot", "verm\u00f6genswirk"}},
        {kredite, {"darlehen", "kredit", "finanzierung", "ratenzahlung", "tilgung"}},
        {wohnen, {"miete", "hausgeld", "wohnen", "wohnung"}},
        {nebenkosten, {"strom", "energie", " gas", "wasser", "stadtwerke", "mvv", "netze", "telefon", "internet",
                       "telekom", "vodafone", " o2 ", "1&1", "fritz", "abfall", "m\u00fcll", "nebenkosten"}},
        {versicherungen, {"versicher", "vers.", "haftpflicht", "allianz", " hdi", "devk", " huk", " axa", " ergo",
                          "debeka", "signal iduna", "hansemerkur", "rechtsschutz", "krankenkasse", "dak", "barmer",
                          "aok"}},
        {steuern, {"steuer", "finanzamt"}},
        {sport, {"fitness", "studio", "sportverein", "mcfit", "turnverein", " sport", "schwimm", "tennis", "yoga"}},
        {abgaben, {"rundfunk", "beitragsservice", "gez ", "stadt ", "gemeinde", "landratsamt", "partei", "schufa",
                   "geb\u00fchr", "gebuehr", "spende", " verein", "gewerkschaft", "ig metall", "ver.di", "wikimedia",
                   "f\u00f6rder", "foerder", "beitrag", "kirche"}},
        {transport, {"kfz", "tankstelle", " aral", " shell", " esso", "adac", "parken", "parkhaus", "bahn",
                     "deutschlandticket", " rmv", " vrr", " hvv", " bvg", "t\u00fcv", "tuev", "autohaus", "sixt",
                     "tank"}},
        {wartung, {"wartung", "reparatur", "werkstatt", "handwerk", "schornstein", "g\u00e4rtner", "gaertner",
                   "hausmeister"}},
        {gesundheit, {"arzt", "apotheke", "zahn", "physio", "optik", "brille", "fielmann", "klinik", "krankenhaus",
                      "heilpraktik"}},
        {kinder, {"kita", "kindergarten", "schule", "hort ", "kinder", "musikschule", "nachhilfe", "schulgeld",
                  "taschengeld"}},
        {tiere, {"tierarzt", "tierversicherung", "tierheim", "fressnapf", "hundesteuer", "futter"}},
        {unterhaltung, {"netflix", "spotify", "apple", "amazon prime", "amzn", "disney", "youtube", "audible",
                        "icloud", "google", "dazn", "kindle", " abo", "streaming", "steam", "playstation", "nintendo",
                        "xbox", "zeitung", "magazin", "kino"}},
        {ausgehen, {"restaurant", "caf\u00e9", "cafe", "lieferando", "wolt", " bar ", "pizza", "burger", "imbiss",
                    "bistro"}},
        {reisen, {"reise", "hotel", "airbnb", "booking", "lufthansa", "ryanair", "easyjet", "flug", "urlaub", " tui "}},
        {kleidung, {"zalando", "h&m", "kleidung", " zara", "c&a", " mode ", "schuh"}},
    };
    return listen;
}

// All lists are tried on name before art counts: "Hotel" with the kind "Kredit" gives reisen,
// though kredite stands earlier.
BudgetKategorie BudgetKategorie::raten(std::string_view name, std::string_view art) {
    // Composed and decomposed accents count alike.
    for (const std::string_view text : {name, art}) {
        // The added blanks let " gas" match a text that starts with "Gas", while "Vegas" does not
        // match it; " o2 " needs blanks on both sides.
        const std::string probe = " " + Unicode::nfc(Unicode::klein(text)) + " ";
        // Within a list the order of the words is irrelevant, as each hit gives the same category.
        for (const auto& [kategorie, woerter] : stichwoerter())
            for (const auto w : woerter)
                if (probe.find(w) != std::string::npos) return kategorie;
    }
    // Reached also with two empty texts: the probe is then two blanks, which no keyword fits.
    return sonstiges;
}
