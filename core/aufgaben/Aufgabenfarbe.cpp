/*
 * Chooses a task's colour index by precedence, where an empty result means no colour, and derives
 * a repeatable index from a name.
 */
#include "core/aufgaben/Aufgabenfarbe.h"

#include "core/aufgaben/Aufgabe.h"
#include "core/aufgaben/Kategoriefarben.h"
#include "core/basis/Unicode.h"

namespace Aufgabenfarbe {

std::optional<std::int64_t> farbe(const Aufgabe& aufgabe, bool nachKategorie, const Kategoriefarben& farben) {
    if (aufgabe.farbe) return aufgabe.farbe;
    if (!nachKategorie) return std::nullopt;
    if (aufgabe.kategorien.empty() || Unicode::trimmen(aufgabe.kategorien.front()).empty()) return std::nullopt;
    return farben.farbeFuerPfad(aufgabe.kategorien);
}

std::int64_t automatisch(std::string_view name) {
    const std::string klein = Unicode::klein(name);
    if (klein.empty()) return 3;
    std::uint64_t hash = 14695981039346656037ull;
    // Unsigned bytes keep the umlauts' UTF-8 bytes from being sign-extended into the upper hash
    // bits, which would change the index.
    for (unsigned char c : klein) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return static_cast<std::int64_t>(hash % static_cast<std::uint64_t>(automatischAnzahl)) + 1;
}

}  // namespace Aufgabenfarbe
