#pragma once
// Markdown check-list lines ("- [ ] Milch", "* [x] Brot") inside a task's details.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Checkliste {

struct Item {
    std::int64_t line = 0;  // index among the details' lines, split at LF
    bool done = false;
    std::string text{};
    bool operator==(const Item&) const = default;
};

struct Zeile {
    bool done = false;
    std::string text{};
    bool operator==(const Zeile&) const = default;
};

struct Stand {
    std::int64_t erledigt = 0;
    std::int64_t gesamt = 0;
    bool operator==(const Stand&) const = default;
};

std::optional<Zeile> zeileLesen(std::string_view zeile);
std::vector<Item> items(const std::optional<std::string>& details);
// Nothing when the details hold no item.
std::optional<Stand> stand(const std::optional<std::string>& details);
// Line `index` ticked or unticked; anything else leaves the details as they are.
std::string umschalten(std::string_view details, std::int64_t index);
// The details without surrounding line breaks, then "- [ ] <text>" on a line of its own.
std::string hinzufuegen(std::string_view text, const std::optional<std::string>& details);

}  // namespace Checkliste
