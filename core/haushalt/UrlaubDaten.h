#pragma once
// The vacation files "Urlaub.csv" and "UrlaubJahre.csv" and the figures of a year.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Tabelle.h"
#include "core/basis/Tag.h"
#include "core/ordner/Schreibweg.h"
#include "core/ordner/TilomaOrdner.h"
#include "plattform/Fehler.h"

enum class UrlaubFehlerFall { nichtMehrDa };

// The vacation a change was made for is no longer in the file as it was read: changing or
// removing another one in its place would hit a vacation the user did not mean.
class UrlaubFehler : public FehlerMitFall<UrlaubFehlerFall> {
public:
    static UrlaubFehler nichtMehrDa();

private:
    using FehlerMitFall::FehlerMitFall;
};

struct UrlaubEintrag {
    Tag von;
    Tag bis;  // included
    std::int64_t tage = 0;
    std::int64_t jahr = 0;  // the year whose quota the vacation uses
    std::string name;

    UrlaubEintrag() = default;
    // Without a year, the year of `von`.
    UrlaubEintrag(Tag von, Tag bis, std::int64_t tage, std::optional<std::int64_t> jahr, std::string name);

    // The first day as "2025-12-22"; vacations starting on the same day share it.
    std::string id() const;
    // The tag that ties tasks to the vacation: "urlaub-" and the id.
    std::string aufgabenTag() const;
    bool enthaelt(const Tag& tag) const { return von <= tag && tag <= bis; }

    bool operator==(const UrlaubEintrag&) const = default;
};

struct UrlaubJahr {
    std::int64_t jahr = 0;
    std::int64_t kontingent = 0;
    std::string notiz;

    bool operator==(const UrlaubJahr&) const = default;
};

// One change of the vacation files. It is applied to the files as they are on disk, so
// that what the phone added since the last load stays.
struct UrlaubAenderung {
    enum class Art { setzen, entfernen, kontingent };
    Art art = Art::setzen;
    // setzen: the stored vacation edited (none for a new one); entfernen: the vacation removed.
    // Found by all its fields as read when the form opened.
    std::optional<UrlaubEintrag> original;
    // setzen: the vacation as it is to be stored.
    UrlaubEintrag eintrag;
    // kontingent: the year's quota.
    std::int64_t jahr = 0;
    std::int64_t kontingent = 0;

    static UrlaubAenderung setzen(std::optional<UrlaubEintrag> original, UrlaubEintrag neu);
    static UrlaubAenderung entfernen(UrlaubEintrag eintrag);
    static UrlaubAenderung kontingentSetzen(std::int64_t jahr, std::int64_t kontingent);
};

struct UrlaubDaten {
    static constexpr std::string_view urlaubDatei = "Urlaub.csv";
    static constexpr std::string_view jahreDatei = "UrlaubJahre.csv";
    static constexpr std::size_t maxBytes = 16u * 1024 * 1024;

    std::vector<UrlaubEintrag> eintraege;  // ascending by `von`
    std::vector<UrlaubJahr> jahre;         // ascending by `jahr`

    // Vacations with a day in the year, ascending by `von`.
    std::vector<UrlaubEintrag> urlaube(std::int64_t jahr) const;
    // The quota of the year's first quota row; nothing without one.
    std::optional<std::int64_t> kontingent(std::int64_t jahr) const;
    // Days of all vacations that count for the year.
    std::int64_t verteilt(std::int64_t jahr) const;
    // Quota minus the days used; negative when overdrawn; nothing without a quota.
    std::optional<std::int64_t> frei(std::int64_t jahr) const;

    // Either table may be missing; rows that cannot be read are left out.
    static UrlaubDaten tabellenLesen(const std::optional<Tabelle>& urlaub, const std::optional<Tabelle>& jahre);
    static Tabelle urlaubTabelle(const std::vector<UrlaubEintrag>& eintraege);
    static Tabelle jahreTabelle(const std::vector<UrlaubJahr>& jahre);

    // Both files from the vacation folder; a missing or unreadable file gives an empty list.
    static UrlaubDaten lesen(const std::filesystem::path& ordner);
    // Writes "Urlaub.csv", then, only when that succeeded, "UrlaubJahre.csv"; throws DateiFehler.
    static void schreiben(const std::vector<UrlaubEintrag>& eintraege, const std::vector<UrlaubJahr>& jahre,
                          const std::filesystem::path& ordner);
    // Creates the folder when needed and replaces the file; throws DateiFehler.
    static void tabelleSchreiben(const Tabelle& tabelle, const std::filesystem::path& datei);

    // The file's table after the change: its header, columns and rows as they were, in their
    // place, only the cells the change makes different written (a missing column added); a new
    // row goes after the last readable row that starts (quotas: whose year is) not later. Nothing
    // for a change that leaves the file alone. Throws UrlaubFehler when the vacation changed or
    // removed is no longer in the file unchanged.
    static std::optional<Tabelle> urlaubAendern(const std::optional<Tabelle>& platte, const UrlaubAenderung& a);
    static std::optional<Tabelle> jahreAendern(const std::optional<Tabelle>& platte, const UrlaubAenderung& a);
    // Applies the change to the files of the shared folder's vacation folder, each the one way,
    // and gives the data as they now stand; rows the change leaves alone keep their bytes, a new
    // row takes the line end of the file's first line. Throws DateiFehler (a file that is there
    // but cannot be read is not replaced) and UrlaubFehler (nothing written then).
    static UrlaubDaten aendern(const UrlaubAenderung& a, const TilomaOrdner& ordner,
                               const Schreibweg::Auftrag& vorlage = {});

    // The same for the shared folder's vacation folder (never the root).
    static UrlaubDaten lesen(const TilomaOrdner& ordner);
    static void schreiben(const std::vector<UrlaubEintrag>& eintraege, const std::vector<UrlaubJahr>& jahre,
                          const TilomaOrdner& ordner);

    bool operator==(const UrlaubDaten&) const = default;
};
