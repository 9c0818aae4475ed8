#pragma once
// What the main window runs after every load: a derivation the application hands in
// (the budget's income and fixed-cost kinds), so the window knows no area's rules.
// A run reads on the GUI thread, works on any thread and writes on the GUI thread.
#include <functional>
#include <iosfwd>
#include <string>

#include "core/basis/Tag.h"

class AppModell;
class TilomaDaten;

struct StartAbleitung {
    // Writes a run's result; `trocken` takes the dry run's lines.
    using Schreiben = std::function<void(TilomaDaten&, AppModell&, std::ostream& trocken)>;
    // The work off the GUI thread.
    using Arbeit = std::function<Schreiben()>;

    // What a run depends on; the same key again needs no run.
    std::function<std::string(const TilomaDaten&, const AppModell*)> kennung;
    // Takes what a run reads from both models.
    std::function<Arbeit(const TilomaDaten&, const AppModell&, const Tag& heute, bool trockenlauf)> erfassen;

    explicit operator bool() const { return kennung && erfassen; }
};
