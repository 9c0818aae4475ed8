#pragma once
// Judges a habit's measured series against its goal: reached, heading for it
// (and how fast), or the wrong way.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct Verlaufstrend {
    enum class Urteil { richtig, falsch, keineAussage };

    Urteil urteil = Urteil::keineAussage;
    // Value units per day over the window; none with fewer than two days in it.
    std::optional<double> steigungProTag{};
    // None only without points.
    std::optional<double> durchschnitt{};
    std::string text{};

    // `punkte` are (day, value); `richtung` is "up", "down", "max" or "min";
    // `fenster` is the recent window in days.
    static Verlaufstrend berechnen(std::vector<std::pair<double, double>> punkte, std::string_view richtung,
                                   double ziel, double fenster);
    // German, at most one fraction digit: "1.234,5", "3", "-1".
    static std::string zahlText(double wert);

    static std::string_view rohwert(Urteil urteil);
    static std::optional<Urteil> urteilAusRohwert(std::string_view text);

    bool operator==(const Verlaufstrend&) const = default;
};
