/*
 * Reads and edits check-list items directly in the details text, with no separate item store. An
 * item is addressed by its line index, which counts lines of every kind, so an index from items()
 * fits umschalten() only while the details are unchanged. Reading and ticking share one splitter
 * and one line parser and so agree on what an item is.
 */
#include "core/aufgaben/Checkliste.h"

#include "core/basis/Unicode.h"

namespace Checkliste {
namespace {

std::vector<std::string_view> zeilen(std::string_view text) {
    std::vector<std::string_view> aus;
    std::size_t start = 0;
    while (true) {
        auto p = text.find('\n', start);
        // Text ending in a line break yields a last empty line, and empty text yields one empty
        // line, so joining the lines with LF restores the text exactly.
        aus.push_back(text.substr(start, p == std::string_view::npos ? p : p - start));
        if (p == std::string_view::npos) return aus;
        start = p + 1;
    }
}

}  // namespace

std::optional<Zeile> zeileLesen(std::string_view roh) {
    std::string_view z = Unicode::trimmen(roh);
    // The marker's characters are counted as user-perceived characters: a combining mark
    // on "]" or on the blank makes the line no item.
    if (z.size() < 5 || !(z.substr(0, 3) == "- [" || z.substr(0, 3) == "* [")) return std::nullopt;
    const char zustand = z[3];
    if ((zustand != ' ' && zustand != 'x' && zustand != 'X') || z[4] != ']') return std::nullopt;
    // "- [x]" alone is an item with empty text, while "- [x]Milch" is none, since a blank must
    // follow the bracket.
    std::string_view rest = z.substr(5);
    if (!rest.empty()) {
        if (rest[0] != ' ' || Unicode::graphemPraefix(z, 6).size() != 6) return std::nullopt;
        rest.remove_prefix(1);
    }
    return Zeile{zustand != ' ', std::string(Unicode::trimmen(rest))};
}

std::vector<Item> items(const std::optional<std::string>& details) {
    std::vector<Item> aus;
    if (!details) return aus;
    auto alle = zeilen(*details);
    for (std::size_t i = 0; i < alle.size(); ++i)
        if (auto z = zeileLesen(alle[i])) aus.push_back(Item{static_cast<std::int64_t>(i), z->done, std::move(z->text)});
    return aus;
}

std::optional<Stand> stand(const std::optional<std::string>& details) {
    auto alle = items(details);
    if (alle.empty()) return std::nullopt;
    Stand s{0, static_cast<std::int64_t>(alle.size())};
    for (const auto& item : alle) s.erledigt += item.done ? 1 : 0;
    return s;
}

std::string umschalten(std::string_view details, std::int64_t index) {
    auto alle = zeilen(details);
    if (index < 0 || static_cast<std::uint64_t>(index) >= alle.size()) return std::string(details);
    auto item = zeileLesen(alle[static_cast<std::size_t>(index)]);
    if (!item) return std::string(details);

    std::string_view alt = alle[static_cast<std::size_t>(index)];
    // The indentation stays but the marker is rewritten: "  * [x] Brot" becomes "  - [ ] Brot".
    std::string neu(alt.substr(0, alt.find_first_not_of(" \t")));
    neu += item->done ? "- [ ] " : "- [x] ";
    neu += item->text;

    std::string aus;
    aus.reserve(details.size() + 2);
    for (std::size_t i = 0; i < alle.size(); ++i) {
        if (i) aus += '\n';
        aus += i == static_cast<std::size_t>(index) ? std::string_view(neu) : alle[i];
    }
    return aus;
}

std::string hinzufuegen(std::string_view text, const std::optional<std::string>& details) {
    // Details holding nothing but line breaks count as empty, so the new item does not start below
    // a blank line.
    std::string_view vorher = details ? Unicode::trimmenNurZeilen(*details) : std::string_view();
    std::string zeile = "- [ ] " + std::string(Unicode::trimmen(text));
    if (vorher.empty()) return zeile;
    return std::string(vorher) + "\n" + zeile;
}

}  // namespace Checkliste
