#pragma once
// The rows of a task list: which tasks a list shows, searched and filtered, and
// the day and week headers of the two date bands.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/aufgaben/Aufgabe.h"
#include "core/aufgaben/AufgabenBand.h"
#include "core/basis/Tag.h"

struct AufgabeZeile {
    // For a header row a placeholder that only carries the row's id and text.
    Aufgabe a;
    // The header text; none for a task row.
    std::optional<std::string> kopf;
    bool wochenKopf = false;

    static constexpr std::string_view kopfPraefix = "kopf:";

    const std::string& id() const { return a.id; }
    bool istKopf() const { return kopf.has_value(); }
    static AufgabeZeile kopfZeile(std::string_view schluessel, const std::string& text, bool woche);
    // The category path joined with " › ".
    std::string kategorieText() const;
    static bool istKopfId(std::string_view id) { return id.starts_with(kopfPraefix); }
};

namespace AufgabenZeilen {

// What a task list shows.
struct Auswahl {
    enum class Art { band, kategorie, alle, wiederkehrend, erledigt };
    Art art = Art::alle;
    std::optional<AufgabenBand> band;
    std::vector<std::string> pfad;
    bool archiv = false;
    std::optional<bool> mitKategorie;
    bool erledigteZeigen = false;
};

enum class Abschnitte { keine, tage, tageUndWochen };
// The two date bands outside the archive are sectioned and ignore the sort order.
Abschnitte abschnitteArt(const Auswahl& auswahl);

// The task rows in the order of their base list (a band's own order, else the
// store's), without headers.
std::vector<AufgabeZeile> zeilen(const std::vector<Aufgabe>& aufgaben, const Tag& heute, const Auswahl& auswahl,
                                 std::string_view suche);
// Title, details or a category part contains the trimmed search text (case and accents ignored).
bool passt(const Aufgabe& a, std::string_view gefalteteSuche);

// The rows with day headers, and week headers when asked, inserted.
std::vector<AufgabeZeile> abschnitte(const std::vector<AufgabeZeile>& zeilen, const Tag& heute, bool wochen);

// ISO 8601 week number of a day.
int isoWoche(const Tag& t);
// "KW 1 · 29. Dez. – 4. Jan." for the week starting on `montag`.
std::string wochenText(const Tag& montag);
// "Samstag, 20. Dezember", with "Heute · " in front for today.
std::string tagText(const Tag& t, const Tag& heute);

}  // namespace AufgabenZeilen
