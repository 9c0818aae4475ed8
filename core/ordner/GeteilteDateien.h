#pragma once
// Every kind of file the program writes into the shared folder: the folder simulation takes every
// entry, and the walk that changes something in every area checks that each file it saw written is
// one of them. Documents of other text kinds the documents editor opens are written the same way.
#include <optional>
#include <string_view>
#include <vector>

#include "core/ordner/Schreibweg.h"

struct GeteilteDatei {
    // A file name, or a pattern with one "*" ("Konto_*.csv", "*.md").
    std::string_view muster;
    Schreibweg::Form form;
    // What writes it, for messages and the simulation's report.
    std::string_view schreiber;
};

namespace GeteilteDateien {

const std::vector<GeteilteDatei>& alle();
// The entry a file name falls under; exact names before patterns.
std::optional<GeteilteDatei> zu(std::string_view dateiname);

}  // namespace GeteilteDateien
