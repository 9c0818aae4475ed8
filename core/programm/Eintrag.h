#pragma once
// The sidebar selection and its string form ("b:aufgaben", "k:Konto_….csv", …).
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/aufgaben/AufgabenBand.h"
#include "core/programm/Funktion.h"

class Eintrag {
public:
    enum class Art { bereich, konto, depot, aufgabenBand, aufgabenKategorie, aufgabenSicht, liste, dokument };

    // Joins the levels of a category path: blank, U+203A, blank.
    static constexpr std::string_view trenner = " \u203A ";
    // What the window stores when nothing is selected.
    static constexpr std::string_view standard = "b:aufgaben";

    static Eintrag bereich(Funktion funktion);
    static Eintrag konto(std::string_view dateiname);
    static Eintrag depot(std::string_view dateiname);
    static Eintrag aufgabenBand(AufgabenBand band);
    static Eintrag aufgabenKategorie(std::vector<std::string> pfad);
    static Eintrag aufgabenSicht(std::string_view schluessel);
    static Eintrag liste(std::string_view name);
    static Eintrag dokument(std::string_view pfad);

    // The parser: nothing for a string that fits no rule.
    static std::optional<Eintrag> init(std::string_view schluessel);
    // The string form: prefix and payload, nothing escaped.
    std::string schluessel() const;

    Art art() const { return art_; }
    // The payload of bereich, else nothing.
    std::optional<Funktion> funktion() const;
    // The payload of aufgabenBand, else nothing.
    std::optional<AufgabenBand> band() const;
    // The payload of konto, depot, aufgabenSicht, liste and dokument; empty for the others.
    const std::string& text() const { return text_; }
    // The payload of aufgabenKategorie; empty for the others.
    const std::vector<std::string>& pfad() const { return pfad_; }

    // Fields an alternative does not use keep their initial values, so comparing all of them
    // compares alternative and payload.
    bool operator==(const Eintrag& b) const = default;

private:
    explicit Eintrag(Art art) : art_(art) {}
    static Eintrag mitText(Art art, std::string_view text);
    Art art_;
    int fall_ = 0;  // Funktion or AufgabenBand case
    std::string text_;
    std::vector<std::string> pfad_;
};

template <>
struct std::hash<Eintrag> {
    std::size_t operator()(const Eintrag& e) const noexcept;
};
