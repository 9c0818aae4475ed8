#pragma once
// The loyalty cards of the table "Karten", shared with the phone application.
// No file access here: cards are read from and written into a Tabelle.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Tabelle.h"

struct KartenEintrag {
    std::string id{};
    // The shop or programme.
    std::string karte{};
    std::string person{};
    // "2026-03-31" or empty.
    std::string ablauf{};
    // The code's content, always text ("0042" keeps its zeros).
    std::string nummer{};
    // QR code, else barcode.
    bool qr = false;
    std::string format{};
    // Empty for teal.
    std::string farbe{};

    // "QR" or "Barcode"
    std::string_view typText() const { return qr ? "QR" : "Barcode"; }

    bool operator==(const KartenEintrag&) const = default;
};

namespace KartenDatei {

inline constexpr std::string_view name = "Karten";
inline constexpr std::array<std::string_view, 8> kopf = {"Id",     "Card", "Holder", "Expires",
                                                          "Number", "Type", "Format", "Color"};
// The first is the default.
inline constexpr std::array<std::string_view, 7> formate = {"code128", "ean13", "ean8", "code39",
                                                             "itf",     "pdf417", "aztec"};
inline constexpr std::array<std::string_view, 10> farben = {"teal", "blue", "purple", "pink",  "red",
                                                             "orange", "green", "gray", "black", "white"};

// Header `kopf`, no rows, ";", byte-order mark, CR LF.
Tabelle leereTabelle();

// The columns of the card's fields as the reader finds them, by their synonyms.
struct Spalten {
    std::optional<std::size_t> id, karte, person, ablauf, nummer, qr, format, farbe;
};
Spalten spalten(const Zeile& kopf);

// The cards in row order; none without a table or without card and number columns.
std::vector<KartenEintrag> lesen(const std::optional<Tabelle>& tabelle);
// Stores the card: into its own row when the table has it, else as a new row. Only
// the columns the reader knows are set, so columns the phone adds survive; in a stored
// row only the cells whose text differs from that of `vorher` (the card as the form
// opened it; without it, the row as it reads now). A card read from a row without an id
// is found by its row index and gets a new id, which the returned card carries.
KartenEintrag eintragSetzen(Tabelle& tabelle, const KartenEintrag& karte,
                            const std::optional<KartenEintrag>& vorher = std::nullopt);
// Removes the card's row; false when no row was removed.
bool entfernen(Tabelle& tabelle, const KartenEintrag& karte);
// The card's row under the header: cells addressed by the standard names.
Zeile zeile(const KartenEintrag& karte, const Zeile& kopf);
// "2026-03-31" from "2026-03-31", "31.03.2026" or "31.3.26"; empty otherwise.
std::string datum(std::string_view text);

}  // namespace KartenDatei
