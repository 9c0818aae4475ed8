#pragma once
// One node of the sidebar's category tree, with the count of open tasks in it
// or below it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Aufgabe;

struct KategorieKnoten {
    // Joins the levels of a path: blank, U+203A, blank.
    static constexpr std::string_view trenner = " \u203A ";

    std::vector<std::string> pfad{};
    std::vector<KategorieKnoten> kinder{};
    std::int64_t anzahl = 0;

    // The identity in lists: the path joined with the separator.
    std::string id() const;
    // The parts of a joined path, empty ones included.
    static std::vector<std::string> pfadAus(std::string_view id);
    std::string name() const { return name(pfad); }
    // The last part, or "" for the empty path.
    static std::string name(const std::vector<std::string>& pfad);

    // Open tasks whose categories begin with the path (parts as stored, under
    // canonical equivalence); the empty path matches every open task.
    static std::int64_t anzahlOffen(const std::vector<Aufgabe>& aufgaben, const std::vector<std::string>& pfad);
    static std::vector<Aufgabe> offeneAufgaben(const std::vector<Aufgabe>& aufgaben, const std::vector<std::string>& pfad);
    static bool beginntMit(const std::vector<std::string>& pfad, const std::vector<std::string>& anfang);

    bool operator==(const KategorieKnoten&) const = default;
};
