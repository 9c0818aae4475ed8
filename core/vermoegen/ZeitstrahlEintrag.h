#pragma once
// The timeline's columns and its planned entries with their dated occurrences.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/basis/Tag.h"

class ZeitstrahlSpalte {
public:
    // Declaration order is the order the view offers the columns in.
    enum Fall : std::uint8_t { tagesgeld, own, move, grow, immobilie };
    static constexpr std::size_t anzahl = 5;

    constexpr ZeitstrahlSpalte(Fall f) : fall_(f) {}  // NOLINT: implicit, so that ZeitstrahlSpalte::own is a column
    constexpr operator Fall() const { return fall_; }

    // Exact, case-sensitive match of the label; nothing for any other text.
    static std::optional<ZeitstrahlSpalte> init(std::string_view rawValue);
    static const std::array<ZeitstrahlSpalte, anzahl>& allCases();

    // Label and identity: "Tagesgeld", "Own", "Move", "Grow", "Immobilien".
    std::string_view rawValue() const;
    std::string_view id() const { return rawValue(); }
    // One of the three depot columns (own, move, grow).
    bool istDepot() const { return fall_ == own || fall_ == move || fall_ == grow; }

private:
    Fall fall_;
};

struct ZeitstrahlEintrag {
    // Occurrence key (year, or year × 100 + month for monthly entries) to amount.
    using Zuordnung = std::map<std::int64_t, Dezimal>;

    std::string id;
    ZeitstrahlSpalte spalte = ZeitstrahlSpalte::tagesgeld;
    std::string titel;
    Dezimal betrag;
    Tag datum;
    bool jaehrlich = false;
    bool monatlich = false;
    std::optional<std::int64_t> bisJahr;
    Zuordnung ausnahmen;  // replaces betrag for one occurrence; 0 drops it
    Zuordnung erledigt;   // checked-off occurrences with the amount really booked

    ZeitstrahlEintrag() = default;
    // A monthly entry is never also yearly.
    ZeitstrahlEintrag(std::string id, ZeitstrahlSpalte spalte, std::string titel, Dezimal betrag, Tag datum,
                      bool jaehrlich, bool monatlich, std::optional<std::int64_t> bisJahr = std::nullopt,
                      Zuordnung ausnahmen = {}, Zuordnung erledigt = {});

    bool wiederkehrend() const { return jaehrlich || monatlich; }
    // The key of the occurrence in that year and month.
    std::int64_t schluessel(std::int64_t jahr, std::int64_t monat) const;
    // Dated occurrences with their amounts up to the given last year, in date order.
    std::vector<std::pair<Tag, Dezimal>> vorkommen(std::int64_t letztesJahr) const;
    // The same without the repeated occurrences before erstesJahr (a one-time entry keeps its one).
    std::vector<std::pair<Tag, Dezimal>> vorkommen(std::int64_t erstesJahr, std::int64_t letztesJahr) const;
    // Calls f with each of those occurrences in date order; the amount lives in this entry.
    void vorkommenBesuchen(std::int64_t erstesJahr, std::int64_t letztesJahr,
                           const std::function<void(Tag, const Dezimal&)>& f) const;

    // "2030" for a year key, "2030-03" for a month key.
    static std::string schluesselText(std::int64_t schluessel);
    static std::optional<std::int64_t> schluesselLesen(std::string_view text);

    bool operator==(const ZeitstrahlEintrag&) const = default;
};

template <>
struct std::hash<ZeitstrahlEintrag> {
    std::size_t operator()(const ZeitstrahlEintrag& e) const noexcept;
};
