#pragma once
// The household's persons with birth day and retirement age, and the table "Personen.csv".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Tabelle.h"
#include "core/basis/Tag.h"

struct Person {
    std::string name;
    Tag geburt;
    std::optional<std::int64_t> rentenalter;  // nothing: the regular age applies

    const std::string& id() const { return name; }

    static std::int64_t regelRentenalter(std::int64_t geburtsjahr);
    std::int64_t effektivesRentenalter() const;
    // The first day with a pension: the 1st of the month after the birth month, in the retirement year.
    Tag rentenbeginn() const;
    // Completed years on the day.
    std::int64_t alter(const Tag& tag) const;

    bool operator==(const Person&) const = default;
};

namespace PersonenDatei {

inline constexpr std::string_view dateiname = "Personen.csv";
const std::vector<std::string>& spalten();

// The persons of the table's rows, in row order; unreadable rows are left out.
std::vector<Person> lesen(const std::optional<Tabelle>& tabelle);
// The table to write: three columns, ";", byte-order mark, CR LF.
Tabelle tabelle(const std::vector<Person>& personen);

// "1970-03-15", also "1970--3-15"; nothing for a day outside the calendar.
std::optional<Tag> isoDatum(std::string_view text);

}  // namespace PersonenDatei
