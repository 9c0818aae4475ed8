#pragma once
// The user's rules that send a bank export to an account file ("Importhinweise.csv").
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/konten/Export.h"
#include "core/konten/Konto.h"
#include "core/basis/Tabelle.h"

struct Importhinweis {
    // What the pattern is tested against.
    enum class Art { dateiname, iban, karte, kopf };
    static constexpr std::array<Art, 4> alleArten = {Art::dateiname, Art::iban, Art::karte, Art::kopf};

    std::string id;  // fresh on every reading; not stored
    Art art = Art::dateiname;
    std::string muster;
    std::string konto;  // file name of the target account

    static std::string_view rohwert(Art art);
    static std::string_view titel(Art art);
    static std::string_view platzhalter(Art art);

    // Does the export fit the hint? An empty pattern fits nothing.
    bool passt(const Export& exportDatei) const;

    bool operator==(const Importhinweis&) const = default;
};

struct Importhinweise {
    std::vector<Importhinweis> liste;  // the earlier hint wins

    static constexpr std::string_view dateiname = "Importhinweise.csv";
    static constexpr std::array<std::string_view, 3> kopf = {"Art", "Muster", "Konto"};

    static Importhinweise lesen(const Tabelle& tabelle);
    // Hints with an empty pattern or account are left out.
    Tabelle schreiben() const;
    void kontoUmbenennen(std::string_view alt, std::string_view neu);

    // The user's change from `vorher` (what was shown) to `nachher`, hints matched by id, applied
    // to the table of the file as it is (empty: there is no file): a removed hint takes the first
    // row holding it, an edited one changes that row's cells, an added one goes at the end. Rows
    // nobody changed stay, also those the reader skips.
    static Tabelle aenderungAnwenden(Tabelle datei, const Importhinweise& vorher, const Importhinweise& nachher);
    // Every row sending to the old file sends to the new one.
    static Tabelle kontoUmbenennenIn(Tabelle datei, std::string_view alt, std::string_view neu);
    // The ids of `von` for the hints equal to one of it, each taken once, so that a list read
    // again keeps the ids the views hold.
    void idsUebernehmen(const Importhinweise& von);

    // The open account named by the first hint that fits; points into `konten`.
    const Konto* ziel(const Export& exportDatei, const std::vector<Konto>& konten) const;

    bool operator==(const Importhinweise&) const = default;
};
