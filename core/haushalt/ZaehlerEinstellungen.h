#pragma once
// The meter settings "Zaehler.json", shared with the phone application: one
// rating threshold for all meters and per meter a symbol, reversed colours and
// whether it is hidden.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ordner/Schreibweg.h"
#include "core/ordner/TilomaOrdner.h"

struct ZaehlerEinstellungen {
    static constexpr std::string_view dateiname = "Zaehler.json";

    struct Eintrag {
        std::string name{};
        std::optional<std::string> emoji{};
        std::optional<bool> umgedreht{};
        std::optional<bool> ausgeblendet{};
        bool operator==(const Eintrag&) const = default;
    };

    std::int64_t format = 1;
    std::int64_t schwelle = 10;
    std::vector<Eintrag> zaehler{};

    ZaehlerEinstellungen() = default;
    // New settings: format 1.
    ZaehlerEinstellungen(std::int64_t schwelle, std::vector<Eintrag> zaehler)
        : schwelle(schwelle), zaehler(std::move(zaehler)) {}
    ZaehlerEinstellungen(std::int64_t format, std::int64_t schwelle, std::vector<Eintrag> zaehler)
        : format(format), schwelle(schwelle), zaehler(std::move(zaehler)) {}

    // Nothing for bytes that are not the file's object, or a format of 0 or less.
    static std::optional<ZaehlerEinstellungen> ausJSON(std::string_view bytes);
    // Pretty-printed with sorted keys, unset members left out; empty when a text
    // cannot be encoded.
    std::string jsonDaten() const;

    // The first entry whose name equals the given one ignoring case; neither is trimmed.
    const Eintrag* eintrag(std::string_view name) const;
    // Changes that entry in place, or appends a new one under the given name.
    void aendern(std::string_view name, const std::function<void(Eintrag&)>& aenderung);

    // One change of the settings: the threshold, or one member of one meter.
    struct Aenderung {
        enum class Feld { schwelle, emoji, umgedreht, ausgeblendet };
        Feld feld = Feld::schwelle;
        // The meter, compared ignoring case; not for the threshold.
        std::string name{};
        std::int64_t schwelle = 0;
        // Unset removes the member.
        std::optional<std::string> emoji{};
        std::optional<bool> wert{};

        static Aenderung schwelleSetzen(std::int64_t s) { return {Feld::schwelle, {}, s, {}, {}}; }
        static Aenderung emojiSetzen(std::string_view name, std::optional<std::string> e) {
            return {Feld::emoji, std::string(name), 0, std::move(e), {}};
        }
        static Aenderung umgedrehtSetzen(std::string_view name, std::optional<bool> w) {
            return {Feld::umgedreht, std::string(name), 0, {}, w};
        }
        static Aenderung ausgeblendetSetzen(std::string_view name, std::optional<bool> w) {
            return {Feld::ausgeblendet, std::string(name), 0, {}, w};
        }
        bool operator==(const Aenderung&) const = default;
    };
    // Applies the change to this value.
    void anwenden(const Aenderung& aenderung);
    // The change applied to the file's bytes, keeping every entry and member the
    // program does not know; without a file, to `stand`. Nothing when the bytes on
    // disk are no settings this program accepts (they are not overwritten then).
    static std::optional<std::string> aufDateiAnwenden(const std::optional<std::string>& datei,
                                                       const ZaehlerEinstellungen& stand, const Aenderung& aenderung);
    // Reads "Zaehler.json" under its lock, applies the change and writes it back;
    // gives the settings as written. Throws DateiFehler, or JsonFehler when the
    // file on disk is not accepted or the value cannot be encoded.
    static ZaehlerEinstellungen imOrdnerAendern(const TilomaOrdner& ordner, const ZaehlerEinstellungen& stand,
                                                const Aenderung& aenderung, const Schreibweg::Auftrag& vorlage = {});

    // The file in the shared folder: nothing when missing, unreadable or undecodable.
    static std::optional<ZaehlerEinstellungen> ausOrdner(const TilomaOrdner& ordner);
    // Throws DateiFehler, or JsonFehler for a value that cannot be encoded.
    // What differs from `vorher` (the settings the program had) onto the file as it is; the bytes
    // the file holds afterwards.
    std::optional<std::string> inOrdnerSchreiben(const TilomaOrdner& ordner, const ZaehlerEinstellungen& vorher, const Schreibweg::Auftrag& vorlage = {}) const;

    bool operator==(const ZaehlerEinstellungen&) const = default;
};
