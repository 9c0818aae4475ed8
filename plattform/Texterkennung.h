#pragma once
// Text recognition of images with Tesseract: German data from the system, dictionaries off,
// sparse-text segmentation. One engine serves every image of a run, one after another.
// Tesseract reports words; neighbours on one line that stand closer than about a character
// height are joined into one observation, so "01. 01.2024" stays one date while the cells of a
// table row stay apart.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plattform/Fehler.h"

enum class TexterkennungFehlerFall { keineDaten, fehlgeschlagen, abgebrochen };

class TexterkennungFehler : public FehlerMitFall<TexterkennungFehlerFall> {
public:
    explicit TexterkennungFehler(Fall fall);
};

class Texterkennung {
public:
    // One recognised text; its box as fractions of the image, measured from the top-left corner.
    struct Beobachtung {
        std::string text;
        double links = 0;
        double oben = 0;
        double breite = 0;
        double hoehe = 0;
        bool operator==(const Beobachtung&) const = default;
    };

    // Loads the system's German data; throws TexterkennungFehler::keineDaten without it.
    Texterkennung();
    ~Texterkennung();
    Texterkennung(const Texterkennung&) = delete;
    Texterkennung& operator=(const Texterkennung&) = delete;

    // An 8-bit grey image, rows `zeilenBytes` apart. `abbrechen` is asked while Tesseract works;
    // when it says yes the call throws TexterkennungFehler::abgebrochen.
    std::vector<Beobachtung> erkennen(const std::uint8_t* grau, int breite, int hoehe, int zeilenBytes,
                                      const std::function<bool()>& abbrechen = {});

private:
    struct Motor;
    std::unique_ptr<Motor> motor_;
};
