#pragma once
// What the timeline view hands to its entry form and its check-off sheet: the draft of a
// planned entry and the occurrence being checked off.
#include <QDateTime>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/basis/Tag.h"
#include "core/vermoegen/ZeitstrahlEintrag.h"

class ZeitstrahlWiederholung {
public:
    enum Fall : std::uint8_t { einmalig, monatlich, jaehrlich };
    constexpr ZeitstrahlWiederholung(Fall f) : fall_(f) {}  // NOLINT: implicit
    constexpr operator Fall() const { return fall_; }
    // Exact match of "Einmalig", "Jeden Monat" or "Jedes Jahr".
    static std::optional<ZeitstrahlWiederholung> init(std::string_view rawValue);
    static const std::vector<ZeitstrahlWiederholung>& allCases();
    // Also the picker's label.
    std::string_view rawValue() const;

private:
    Fall fall_;
};

struct ZeitstrahlEntwurf {
    std::string id;
    bool vorhanden = false;
    ZeitstrahlSpalte spalte = ZeitstrahlSpalte::tagesgeld;
    std::string titel;
    std::string betrag;  // as typed, German notation
    QDateTime datum;     // only its calendar day counts
    ZeitstrahlWiederholung wiederholung = ZeitstrahlWiederholung::einmalig;
    std::string bis;
    std::string ausnahmen;  // "2030=20.000,00 €|2031=0,00 €"
    std::optional<Tag> am;
    std::optional<std::int64_t> schluessel;
    bool nurDiesesJahr = false;

    // A new entry on the day (12:00), with a fresh upper-case UUID.
    static ZeitstrahlEntwurf neu(const Tag& tag);
    // The entry opened at one of its occurrences.
    static ZeitstrahlEntwurf ausEintrag(const ZeitstrahlEintrag& eintrag, const Tag& am);
    // "03/2027" for a monthly draft, "2027" otherwise; nothing without an occurrence.
    std::optional<std::string> zeitraumText() const;

    bool operator==(const ZeitstrahlEntwurf&) const = default;
};

struct ZeitstrahlAbhaken {
    ZeitstrahlEintrag eintrag;  // a copy as it was when the button was pressed
    Tag datum;
    Dezimal geplant;

    // Month key for a monthly entry, else the year.
    std::int64_t schluessel() const;
    // The entry's id, "@" and the key: "…@2030", "…@202703".
    std::string id() const;

    bool operator==(const ZeitstrahlAbhaken&) const = default;
};
