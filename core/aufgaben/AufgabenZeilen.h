#pragma once
// The rows of a task list: which tasks a list shows, searched and filtered, and
// the day and week headers of the two date bands.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/aufgaben/Aufgabe.h"
#include "core/aufgaben/AufgabenBand.h"
#include "core/basis/Tag.h"

struct AufgabeZeile {
    // Shared by every row of the same task version, so rows copy no task. For a
    // header row a placeholder that only carries the row's id and text.
    std::shared_ptr<const Aufgabe> zeiger;
    // The header text; none for a task row.
    std::optional<std::string> kopf;
    bool wochenKopf = false;

    static constexpr std::string_view kopfPraefix = "kopf:";

    AufgabeZeile() = default;
    AufgabeZeile(Aufgabe a, std::optional<std::string> kopf = std::nullopt, bool woche = false);
    AufgabeZeile(std::shared_ptr<const Aufgabe> a, std::optional<std::string> kopf = std::nullopt, bool woche = false);

    const Aufgabe& aufgabe() const { return *zeiger; }
    const std::string& id() const { return zeiger->id; }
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
    bool operator==(const Auswahl&) const = default;
};

// What a list keeps between its rebuilds, per task id: the shared copy of the task
// and its folded search texts. An entry serves while the task is unchanged field by
// field (bytes, not canonical equivalence), so every edit is seen at the next rebuild.
class Vorrat {
public:
    // The shared copy of the task: the kept one while the task is unchanged.
    std::shared_ptr<const Aufgabe> kopie(const Aufgabe& a);
    // As AufgabenZeilen::passt, with the task's texts folded once per version.
    bool passt(const Aufgabe& a, std::string_view gefalteteSuche);
    // Starts a rebuild over a list of `anzahl` tasks; entries no rebuild asked for
    // are dropped once they outnumber the list.
    void neueRunde(std::size_t anzahl);
    std::size_t groesse() const { return eintraege_.size(); }

private:
    struct Faltung {
        std::string titel, details;
        std::vector<std::string> kategorien;
    };
    struct Eintrag {
        std::shared_ptr<const Aufgabe> aufgabe;
        std::optional<Faltung> faltung;
        std::uint64_t runde = 0;
    };
    Eintrag& eintrag(const Aufgabe& a);
    std::unordered_map<std::string, Eintrag> eintraege_;
    std::uint64_t runde_ = 0;
};

// The same task in every field, compared byte for byte.
bool gleicheDaten(const Aufgabe& x, const Aufgabe& y);

enum class Abschnitte { keine, tage, tageUndWochen };
// The two date bands outside the archive are sectioned and ignore the sort order.
Abschnitte abschnitteArt(const Auswahl& auswahl);

// The task rows in the order of their base list (a band's own order, else the
// store's), without headers. With a store, unchanged tasks keep their shared copy and
// folded texts from the previous rebuild.
std::vector<AufgabeZeile> zeilen(const std::vector<Aufgabe>& aufgaben, const Tag& heute, const Auswahl& auswahl,
                                 std::string_view suche, Vorrat* vorrat = nullptr);
// Title, details or a category part contains the trimmed search text (case and accents ignored).
bool passt(const Aufgabe& a, std::string_view gefalteteSuche);
// The search text as passt compares it.
std::string gefalteteSuche(std::string_view suche);

// The rows with day headers, and week headers when asked, inserted.
std::vector<AufgabeZeile> abschnitte(std::vector<AufgabeZeile>&& zeilen, const Tag& heute, bool wochen);
std::vector<AufgabeZeile> abschnitte(const std::vector<AufgabeZeile>& zeilen, const Tag& heute, bool wochen);

// ISO 8601 week number of a day.
int isoWoche(const Tag& t);
// "KW 1 · 29. Dez. – 4. Jan." for the week starting on `montag`.
std::string wochenText(const Tag& montag);
// "Samstag, 20. Dezember", with "Heute · " in front for today.
std::string tagText(const Tag& t, const Tag& heute);

}  // namespace AufgabenZeilen
