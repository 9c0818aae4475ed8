/*
 * Maps each payment rhythm to its text and its months through one table, which init searches by
 * text and the getters index by enum value.
 */
#include "core/budget/Rhythmus.h"

namespace {

struct Eintrag {
    Rhythmus::Fall fall;
    std::string_view text;
    int monate;
};

// Rows must stay in enum order: vierteljaehrlich has the value 1 and so reads the second row, 3
// months.
constexpr std::array<Eintrag, 3> tabelle{{
    {Rhythmus::monatlich, "Monatlich", 1},
    {Rhythmus::vierteljaehrlich, "Vierteljährlich", 3},
    {Rhythmus::jaehrlich, "Jährlich", 12},
}};

}  // namespace

std::optional<Rhythmus> Rhythmus::init(std::string_view rawValue) {
    for (const auto& e : tabelle)
        if (e.text == rawValue) return Rhythmus(e.fall);
    return std::nullopt;
}

const std::array<Rhythmus, 3>& Rhythmus::allCases() {
    static const std::array<Rhythmus, 3> faelle{monatlich, vierteljaehrlich, jaehrlich};
    return faelle;
}

std::string_view Rhythmus::rawValue() const { return tabelle[fall].text; }

int Rhythmus::monate() const { return tabelle[fall].monate; }
