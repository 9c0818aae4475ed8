/*
 * Checks detailRoute, which turns an optional selection, the search text, two folder flags and a
 * lookup for list files into the view to show, with its title, search text and identifier. The
 * first test sends each table row through Eintrag::init and detailRoute and compares the outcome;
 * the second looks at the arguments a route carries for task views, account files and lists. Both
 * pass listenOrt as the lookup, so the list rows depend on what it knows.
 */
#include <gtest/gtest.h>

#include "Brovane/ansicht/DetailRoute.h"
#include "Brovane/ansicht/Text.h"

namespace {

using A = DetailRoute::Ansicht;

// Knows a single list, so "l:Einkauf" gets a path and routes to a document, while "l:Fehlt" gets
// nullopt and routes to the empty view.
std::optional<std::string> listenOrt(const std::string& name) {
    if (name == "Einkauf") return "/tiloma/Listen/Einkauf.md";
    return std::nullopt;
}

// Rows fill this by position, inputs first and expectations after. The two flags are neighbouring
// bools, so swapping them still compiles.
struct Fall {
    std::string eintrag;   // string form; "" for no selection
    QString suche;
    bool tiloma;
    bool konten;
    A ansicht;
    QString titel;
    // Empty where the view takes no search: "such" becomes "" for b:nebenkostenAuswertung.
    // Otherwise the text passes unchanged, as " x " does with its spaces.
    QString sucheErwartet;  // what the view receives
    // nullopt is not the same as an empty string here. The "c:" row keeps its prefix in the
    // identifier, the "p:" and "d:" rows drop it.
    std::optional<QString> kennung;
};

}  // namespace

TEST(DetailRoute, Routing) {
    // Spaces and tabs alone count as no search and keep the account list, but a newline among them
    // already counts as one and leads to the bookings.
    const std::vector<Fall> faelle = {
        // Without the shared folder every selection shows the empty state.
        {"d:/doc/a.md", "", false, true, A::ordnerFehlt, "", "", std::nullopt},
        {"b:aufgaben", "x", false, false, A::ordnerFehlt, "", "", std::nullopt},
        // A string that does not parse shows the tasks area.
        {"", "such", true, false, A::bereich, "Aufgaben", "such", std::nullopt},
        {"b:aufgaben", "such", true, false, A::bereich, "Aufgaben", "such", std::nullopt},
        {"b:journal", "", true, false, A::bereich, "Journal", "", std::nullopt},
        {"b:nebenkostenAuswertung", "such", true, true, A::kommt, "Nebenkosten", "", std::nullopt},
        // Accounts need the accounts folder.
        {"b:kontenUebersicht", "", true, false, A::ordnerFehlt, "", "", std::nullopt},
        {"b:kontenUebersicht", "   ", true, true, A::kontenListe, "Übersicht", "", std::nullopt},
        {"b:kontenUebersicht", "\t ", true, true, A::kontenListe, "Übersicht", "", std::nullopt},
        {"b:kontenUebersicht", " x ", true, true, A::buchungen, "Alle Konten", " x ", std::nullopt},
        {"b:kontenUebersicht", " \n ", true, true, A::buchungen, "Alle Konten", " \n ", std::nullopt},
        {"k:Konto_Giro.csv", "b", true, false, A::ordnerFehlt, "", "", std::nullopt},
        {"k:Konto_Giro.csv", "b", true, true, A::buchungen, "Konto_Giro.csv", "b", std::nullopt},
        {"p:Depot_A.csv", "b", true, false, A::ordnerFehlt, "", "", std::nullopt},
        {"p:Depot_A.csv", "b", true, true, A::depot, "Depot_A.csv", "", "Depot_A.csv"},
        // Task bands: "andere" is the plain list, the others the tab view.
        {"a:andere", "s", true, false, A::aufgabenListe, "Ohne Kategorie", "s", std::nullopt},
        {"a:heute", "s", true, false, A::aufgabenReiter, "Heute", "s", std::nullopt},
        {"a:projekte", "", true, false, A::aufgabenReiter, "Projekte", "", std::nullopt},
        {"c:Haus \u203A Garten", "s", true, false, A::aufgabenListe, "Haus \u203A Garten", "s", "c:Haus \u203A Garten"},
        {"v:plan", "s", true, false, A::kategoriePlan, "Plan", "", std::nullopt},
        {"v:erledigt", "s", true, false, A::aufgabenReiter, "Erledigt", "s", std::nullopt},
        {"v:wiederkehrend", "", true, false, A::aufgabenReiter, "Wiederkehrend", "", std::nullopt},
        {"v:irgendwas", "", true, false, A::aufgabenReiter, "Wiederkehrend", "", std::nullopt},
        {"l:Einkauf", "s", true, false, A::dokument, "Einkauf.md", "", std::nullopt},
        {"l:Fehlt", "s", true, false, A::leer, "", "", std::nullopt},
        {"d:/doc/Bericht.pdf", "s", true, false, A::dokument, "Bericht.pdf", "", "/doc/Bericht.pdf"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.eintrag + " | " + utf8(f.suche));
        // An empty string skips init and stands for no selection. The assertion below makes sure
        // that the other strings do parse, so a mistyped row cannot pass by way of the fallback.
        const auto e = f.eintrag.empty() ? std::nullopt : Eintrag::init(f.eintrag);
        ASSERT_EQ(e.has_value(), !f.eintrag.empty());
        const DetailRoute r = detailRoute(e, f.suche, f.tiloma, f.konten, listenOrt);
        // Compared by name, so that a failure prints the views in words.
        EXPECT_EQ(r.ansichtName(), DetailRoute::ansichtName(f.ansicht));
        EXPECT_EQ(r.titel(), f.titel);
        EXPECT_EQ(r.suche, f.sucheErwartet);
        EXPECT_EQ(r.kennung, f.kennung);
    }
}

TEST(DetailRoute, ArgumenteDerAufgabenSichten) {
    // Both folders count as present, so the route never ends in ordnerFehlt before it has its
    // arguments.
    auto sicht = [](std::string_view s) { return detailRoute(Eintrag::init(s), "", true, true, listenOrt).sicht; };
    EXPECT_EQ(sicht("a:heute"), (AufgabenSicht{AufgabenSicht::Art::band, AufgabenBand::heute, {}}));
    // The path is split at its separator: "Haus › Garten" gives the two parts "Haus" and "Garten",
    // and no band is set.
    EXPECT_EQ(sicht("c:Haus \u203A Garten"),
              (AufgabenSicht{AufgabenSicht::Art::kategorie, std::nullopt, {"Haus", "Garten"}}));
    EXPECT_EQ(sicht("v:erledigt"), (AufgabenSicht{AufgabenSicht::Art::erledigt, std::nullopt, {}}));
    const DetailRoute konto = detailRoute(Eintrag::init("k:Konto_Giro.csv"), "", true, true, listenOrt);
    EXPECT_EQ(konto.datei, "Konto_Giro.csv");
    // The search "x" is needed to reach the bookings; an empty one would give the account list. No
    // file in the route then means all accounts.
    const DetailRoute alle = detailRoute(Eintrag::init("b:kontenUebersicht"), "x", true, true, listenOrt);
    EXPECT_EQ(alle.datei, std::nullopt);
    EXPECT_EQ(detailRoute(Eintrag::init("l:Einkauf"), "", true, true, listenOrt).ort, "/tiloma/Listen/Einkauf.md");
}
