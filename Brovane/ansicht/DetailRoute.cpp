/*
 * Maps a sidebar selection, the search text and the presence of two folders to one DetailRoute
 * value that names a kind of view and carries its arguments. detailRoute checks the tilomaOrdner
 * flag first, then branches on the kind of entry; fields a branch doesn't set keep their defaults.
 * titel and ansichtName derive texts from such a value afterwards. No widget is built and no state
 * is kept here, so two routes can be compared with operator== to see whether anything changed.
 */
#include "Brovane/ansicht/DetailRoute.h"

#include <QFileInfo>

#include "Brovane/ansicht/Text.h"

namespace {

// Blanks at both ends; line breaks count as characters.
bool leerOhneBlanks(const QString& s) {
    // QChar::isSpace is also true for line breaks, so they are excluded by hand: "  " and the
    // empty string count as empty, "\n" does not.
    for (QChar c : s)
        if (!(c.isSpace() && c != '\n' && c != '\r' && c != '\v' && c != '\f' && c != QChar(0x85) &&
              c != QChar(0x2028) && c != QChar(0x2029)))
            return false;
    return true;
}

// The separator goes between parts only, so a single part comes back unchanged and an empty path
// gives an empty text.
QString pfadText(const std::vector<std::string>& pfad) {
    std::string s;
    for (std::size_t i = 0; i < pfad.size(); ++i) {
        if (i) s += Eintrag::trenner;
        s += pfad[i];
    }
    return qt(s);
}

}  // namespace

QString DetailRoute::ansichtName(Ansicht a) {
    switch (a) {
        case Ansicht::leer: return {};
        case Ansicht::ordnerFehlt: return "OrdnerFehlt";
        case Ansicht::buchungen: return "BuchungenAnsicht";
        case Ansicht::kontenListe: return "KontenListe";
        case Ansicht::kommt: return "KommtAnsicht";
        case Ansicht::bereich: return "BereichAnsicht";
        case Ansicht::depot: return "DepotAnsicht";
        case Ansicht::aufgabenListe: return "AufgabenAnsicht";
        case Ansicht::aufgabenReiter: return "AufgabenReiter";
        case Ansicht::kategoriePlan: return "KategoriePlanAnsicht";
        case Ansicht::dokument: return "DokumentAnsicht";
    }
    // Reached only by a value outside the enum; with no default in the switch, compilers can warn
    // about an enumerator without a name.
    return {};
}

QString DetailRoute::titel() const {
    // The area wins over the kind of view: bereich and kommt routes carry a funktion and take its
    // title, so they need no case below.
    if (funktion) return qt(funktion->titel());
    switch (ansicht) {
        case Ansicht::buchungen: return datei ? qt(*datei) : QStringLiteral("Alle Konten");
        case Ansicht::depot: return qt(datei.value_or(""));
        case Ansicht::kontenListe: return qt(Funktion(Funktion::kontenUebersicht).titel());
        case Ansicht::kategoriePlan: return QStringLiteral("Plan");
        case Ansicht::dokument: return QFileInfo(qt(ort)).fileName();
        case Ansicht::aufgabenListe:
        case Ansicht::aufgabenReiter:
            // detailRoute sets sicht together with both task views; the check covers a route put
            // together elsewhere.
            if (!sicht) return {};
            switch (sicht->art) {
                case AufgabenSicht::Art::band: return sicht->band ? qt(sicht->band->titel()) : QString();
                case AufgabenSicht::Art::kategorie: return pfadText(sicht->pfad);
                case AufgabenSicht::Art::alle: return QStringLiteral("Alle");
                case AufgabenSicht::Art::wiederkehrend: return QStringLiteral("Wiederkehrend");
                case AufgabenSicht::Art::erledigt: return QStringLiteral("Erledigt");
            }
            return {};
        default: return {};
    }
}

DetailRoute detailRoute(const std::optional<Eintrag>& eintragOderNichts, const QString& suche, bool tilomaOrdner,
                        bool kontenOrdner, const ListenOrt& listenOrt) {
    using A = DetailRoute::Ansicht;
    DetailRoute r;
    // Checked before the selection is looked at, so without this folder every entry gives the same
    // route, with no search text or identity in it.
    if (!tilomaOrdner) {
        r.ansicht = A::ordnerFehlt;
        return r;
    }
    // A selection that does not parse shows the tasks area.
    const Eintrag e = eintragOderNichts.value_or(Eintrag::bereich(Funktion::aufgaben));
    // Sets kind, sicht and search text together, so a task view doesn't come without its sicht.
    // kennung is left to the caller.
    auto aufgaben = [&](A ansicht, AufgabenSicht s) {
        r.ansicht = ansicht;
        r.sicht = std::move(s);
        r.suche = suche;
    };
    switch (e.art()) {
        case Eintrag::Art::bereich: {
            const Funktion f = *e.funktion();
            if (f == Funktion::kontenUebersicht) {
                if (!kontenOrdner) {
                    r.ansicht = A::ordnerFehlt;
                } else if (!leerOhneBlanks(suche)) {
                    // datei stays unset, which makes this the search over all accounts. The text
                    // is passed on untrimmed: " Miete" keeps its leading blank, while "  " alone
                    // leads to the account list.
                    r.ansicht = A::buchungen;
                    r.suche = suche;
                } else {
                    r.ansicht = A::kontenListe;
                }
            } else if (f == Funktion::nebenkostenAuswertung) {
                // The search text is left out, so typing in the search field leaves this route
                // equal.
                r.ansicht = A::kommt;
                r.funktion = f;
            } else {
                r.ansicht = A::bereich;
                r.funktion = f;
                r.suche = suche;
            }
            break;
        }
        case Eintrag::Art::konto:
            if (!kontenOrdner) {
                r.ansicht = A::ordnerFehlt;
                break;
            }
            // No kennung here, unlike the depot below: going from one account to another changes
            // datei but not the view's identity.
            r.ansicht = A::buchungen;
            r.datei = e.text();
            r.suche = suche;
            break;
        case Eintrag::Art::depot:
            if (!kontenOrdner) {
                r.ansicht = A::ordnerFehlt;
                break;
            }
            r.ansicht = A::depot;
            r.datei = e.text();
            r.kennung = qt(e.text());
            break;
        case Eintrag::Art::aufgabenBand: {
            const AufgabenBand b = *e.band();
            // Only the band "andere" gets the plain list; the other bands share the tabbed view.
            aufgaben(b == AufgabenBand::andere ? A::aufgabenListe : A::aufgabenReiter,
                     AufgabenSicht{AufgabenSicht::Art::band, b, {}});
            break;
        }
        case Eintrag::Art::aufgabenKategorie:
            aufgaben(A::aufgabenListe, AufgabenSicht{AufgabenSicht::Art::kategorie, std::nullopt, e.pfad()});
            r.kennung = qt(e.schluessel());
            break;
        case Eintrag::Art::aufgabenSicht:
            // Any text other than "plan" and "erledigt" ends up as the recurring tasks.
            if (e.text() == "plan")
                r.ansicht = A::kategoriePlan;
            else if (e.text() == "erledigt")
                aufgaben(A::aufgabenReiter, AufgabenSicht{AufgabenSicht::Art::erledigt, std::nullopt, {}});
            else
                aufgaben(A::aufgabenReiter, AufgabenSicht{AufgabenSicht::Art::wiederkehrend, std::nullopt, {}});
            break;
        case Eintrag::Art::liste: {
            // An empty std::function would throw when called, hence the check. Without a location
            // the route stays at leer.
            const std::optional<std::string> ort = listenOrt ? listenOrt(e.text()) : std::nullopt;
            if (ort) {
                r.ansicht = A::dokument;
                r.ort = *ort;
            }
            break;
        }
        case Eintrag::Art::dokument:
            r.ansicht = A::dokument;
            r.ort = e.text();
            r.kennung = qt(e.text());
            break;
    }
    return r;
}
