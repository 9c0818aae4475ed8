#pragma once
// The user's income rules, table "EinnahmenArten": a keyword of an income text
// mapped to a kind of the user's, or marked as no income.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Tabelle.h"

struct EinnahmenArtRegel {
    std::string stichwort;  // never empty
    std::string art;        // empty: the recognised text stays the kind
    bool ignorieren = false;

    // "Stichwort", "Art", "Ignorieren"
    static const Zeile& kopf();
    static constexpr std::array<std::string_view, 4> jaWoerter{"x", "ja", "1", "true"};
    // A flag cell of the shared tables: lower-cased, not trimmed, one of jaWoerter.
    static bool istJa(std::string_view zelle);

    // Rules in row order; nothing gives none.
    static std::vector<EinnahmenArtRegel> ausTabelle(const std::optional<Tabelle>& tabelle);
    // The rule with the longest keyword contained in the text (ignoring case); the
    // first of equally long ones.
    static std::optional<EinnahmenArtRegel> passendeRegel(std::string_view text,
                                                          const std::vector<EinnahmenArtRegel>& regeln);
    // The income table with the rules applied to its kind cells.
    static Tabelle anwenden(const Tabelle& einnahmen, const std::vector<EinnahmenArtRegel>& regeln);
    // Rows "t;t;" for the distinct texts that no rule matches yet, in code-point order.
    static std::vector<Zeile> neueZeilen(const std::vector<std::string>& texte,
                                         const std::vector<EinnahmenArtRegel>& regeln);

    bool operator==(const EinnahmenArtRegel&) const = default;
};

// The rules with their keywords lower-cased once, for matching many texts.
class EinnahmenRegelSatz {
public:
    explicit EinnahmenRegelSatz(const std::vector<EinnahmenArtRegel>& regeln);
    // As EinnahmenArtRegel::passendeRegel, for a text already lower-cased.
    const EinnahmenArtRegel* passend(std::string_view kleinText) const;
    bool leer() const { return regeln_.empty(); }

private:
    std::vector<EinnahmenArtRegel> regeln_;
    std::vector<std::string> klein_;
    std::vector<std::size_t> laengen_;
};
