/*
 * Turns a sidebar selection into its string key and back. The factories set art_ and the one
 * payload field that belongs to it; init picks the factory by the two-character prefix, and
 * schluessel writes prefix and payload again. Equality and hash rely on the unused fields staying
 * at their initial values. A new kind needs its place in Art and praefixe, a branch in init and,
 * if its payload is not plain text, a case in both switches.
 */
#include "core/programm/Eintrag.h"

#include <array>
#include <utility>

#include "core/aufgaben/KategorieKnoten.h"

// Category paths are split with KategorieKnoten::pfadAus.
static_assert(Eintrag::trenner == KategorieKnoten::trenner);

namespace {

// In the order of Eintrag::Art.
constexpr std::array<std::string_view, 8> praefixe{"b:", "k:", "p:", "a:", "c:", "v:", "l:", "d:"};

}  // namespace

// The case is kept as a number in fall_, which aufgabenBand uses as well; art_ alone tells which
// enumeration it belongs to. "b:aufgaben" is stored as 4, the fifth case of Funktion.
Eintrag Eintrag::bereich(Funktion funktion) {
    Eintrag e(Art::bereich);
    e.fall_ = static_cast<Funktion::Fall>(funktion);
    return e;
}

Eintrag Eintrag::aufgabenBand(AufgabenBand band) {
    Eintrag e(Art::aufgabenBand);
    e.fall_ = static_cast<AufgabenBand::Fall>(band);
    return e;
}

Eintrag Eintrag::aufgabenKategorie(std::vector<std::string> pfad) {
    Eintrag e(Art::aufgabenKategorie);
    e.pfad_ = std::move(pfad);
    return e;
}

// Copies the text, so the entry does not depend on the caller's buffer.
Eintrag Eintrag::mitText(Art art, std::string_view text) {
    Eintrag e(art);
    e.text_ = std::string(text);
    return e;
}

Eintrag Eintrag::konto(std::string_view dateiname) { return mitText(Art::konto, dateiname); }
Eintrag Eintrag::depot(std::string_view dateiname) { return mitText(Art::depot, dateiname); }
Eintrag Eintrag::aufgabenSicht(std::string_view schluessel) { return mitText(Art::aufgabenSicht, schluessel); }
Eintrag Eintrag::liste(std::string_view name) { return mitText(Art::liste, name); }
Eintrag Eintrag::dokument(std::string_view pfad) { return mitText(Art::dokument, pfad); }

std::optional<Eintrag> Eintrag::init(std::string_view schluessel) {
    // substr(2) throws on a shorter text. A bare prefix passes: "k:" gives a konto with empty
    // text.
    if (schluessel.size() < 2) return std::nullopt;
    const auto praefix = schluessel.substr(0, 2);
    const auto rest = schluessel.substr(2);
    // A "b:" or "a:" key that names nothing falls through every later test.
    if (praefix == "b:") {
        if (auto f = Funktion::init(rest)) return bereich(*f);
        return std::nullopt;
    }
    if (praefix == "k:") return konto(rest);
    if (praefix == "p:") return depot(rest);
    if (praefix == "a:") {
        if (auto b = AufgabenBand::init(rest)) return aufgabenBand(*b);
        return std::nullopt;
    }
    if (praefix == "v:") return aufgabenSicht(rest);
    if (praefix == "l:") return liste(rest);
    if (praefix == "d:") return dokument(rest);
    // The one payload that is split; pfadAus works with the same separator that schluessel puts
    // between the levels, which the static_assert above ensures.
    if (praefix == "c:") return aufgabenKategorie(KategorieKnoten::pfadAus(rest));
    return std::nullopt;
}

std::string Eintrag::schluessel() const {
    // Art serves as the index, so a new kind must stand at the same place in Art and in praefixe.
    std::string s(praefixe[static_cast<std::size_t>(art_)]);
    switch (art_) {
        // The optional is filled here, since the case label has just established art_; the same
        // holds for band() below.
        case Art::bereich: s += funktion()->rawValue(); break;
        case Art::aufgabenBand: s += band()->rawValue(); break;
        case Art::aufgabenKategorie:
            // The separator goes between levels only: the levels "Haus" and "Garten" give "c:Haus
            // › Garten", and an empty path gives "c:".
            for (std::size_t i = 0; i < pfad_.size(); ++i) {
                if (i > 0) s += trenner;
                s += pfad_[i];
            }
            break;
        default: s += text_; break;
    }
    return s;
}

std::optional<Funktion> Eintrag::funktion() const {
    // Without this test the number of a band would be read as an area.
    if (art_ != Art::bereich) return std::nullopt;
    return Funktion(static_cast<Funktion::Fall>(fall_));
}

std::optional<AufgabenBand> Eintrag::band() const {
    if (art_ != Art::aufgabenBand) return std::nullopt;
    return AufgabenBand(static_cast<AufgabenBand::Fall>(fall_));
}

// Mixes kind and payload, the same values that equality compares, so equal entries get equal
// hashes. Starting from the kind gives a konto and a depot of the same text different starting
// values.
std::size_t std::hash<Eintrag>::operator()(const Eintrag& e) const noexcept {
    std::size_t h = std::hash<int>()(static_cast<int>(e.art()));
    // Multiplying before the xor makes the order of the mixed values count, so swapped path levels
    // generally hash differently. The unsigned product may wrap.
    auto mischen = [&h](std::size_t x) { h = h * 1000003u ^ x; };
    switch (e.art()) {
        case Eintrag::Art::bereich: mischen(std::hash<Funktion>()(*e.funktion())); break;
        case Eintrag::Art::aufgabenBand: mischen(std::hash<AufgabenBand>()(*e.band())); break;
        case Eintrag::Art::aufgabenKategorie:
            mischen(e.pfad().size());
            for (const auto& teil : e.pfad()) mischen(std::hash<std::string>()(teil));
            break;
        default: mischen(std::hash<std::string>()(e.text())); break;
    }
    return h;
}
