/*
 * Lays out the projected years as CSV rows and brings the result to disk when it differs from the
 * file there. zeile formats one year, tabelle puts the header above the rows, and schreiben
 * serialises the table, compares it with the present bytes and hands any change to Schreibweg. The
 * folder overload only works out the path and then takes the same route.
 */
#include "core/vermoegen/ZeitstrahlUebersichtDatei.h"

#include <fstream>
#include <iterator>
#include <string>

#include "core/basis/CSV.h"
#include "core/basis/Werte.h"
#include "core/ordner/Dateiablage.h"
#include "core/ordner/Schreibweg.h"
#include "core/vermoegen/Zeitstrahl.h"

namespace {

// An absent value becomes an empty cell, which keeps "not known" apart from an amount of zero.
std::string euro(const std::optional<Dezimal>& wert) { return wert ? Werte::euroText(*wert) : std::string(); }

// The file's bytes when it can be read and is no larger than `hoechstens`; the caller only
// compares them with bytes of that length.
std::optional<std::string> bisherigeBytes(const std::filesystem::path& datei, std::size_t hoechstens) {
    std::error_code ec;
    // The error_code form reports a missing file through ec instead of throwing. The caller then
    // compares its bytes with nullopt, finds them unequal and goes on to write.
    const auto groesse = std::filesystem::file_size(datei, ec);
    if (ec || groesse > hoechstens) return std::nullopt;
    std::ifstream ein(datei, std::ios::binary);
    if (!ein) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(ein)), std::istreambuf_iterator<char>());
    if (ein.bad()) return std::nullopt;
    return bytes;
}

}  // namespace

Zeile ZeitstrahlUebersichtDatei::zeile(const ZeitstrahlJahr& jahr, Tag heute, const AktienProJahr& aktien,
                                       const std::optional<ZeitstrahlDepotStand>& depot) {
    // Cells are matched to headers by position alone, so the pushes must follow the order of
    // spalten, and each branch must push its cell even when there is nothing to show. A skipped
    // cell would shift the rest of the row to the left.
    Zeile z;
    z.reserve(spalten.size());
    z.push_back(std::to_string(jahr.jahr));
    z.push_back(euro(jahr.tagesgeldEnde));
    z.push_back(Werte::euroText(jahr.tagesgeldPlus));
    z.push_back(Werte::euroText(jahr.kreditRest));
    z.push_back(Werte::euroText(jahr.immobilienKauf));
    z.push_back(Werte::euroText(jahr.lvAuszahlung));
    z.push_back(euro(jahr.depotOwn));
    z.push_back(euro(jahr.depotMove));
    z.push_back(euro(jahr.depotGrow));
    z.push_back(euro(jahr.einmaligEnde));
    z.push_back(Werte::euroText(jahr.renten));
    // A year without loan ends gets an empty cell, one whose loans are fully covered gets a zero
    // amount. Since offen() is at least 0 per loan, a surplus on one does not offset another: gaps
    // of 0 (rest 100, cover 110) and 80 add up to 80, not 70.
    if (jahr.kreditEnden.empty()) {
        z.emplace_back();
    } else {
        Dezimal luecke;
        for (const auto& e : jahr.kreditEnden) luecke += e.offen();
        z.push_back(Werte::euroText(luecke));
    }
    // Shares are looked up by year and may be missing for some rows, whereas the depot state
    // further down is the same in each row.
    const auto a = aktien.find(jahr.jahr);
    const bool mitAktien = a != aktien.end();
    z.push_back(mitAktien ? Zeitstrahl::stueckText(a->second.frei) : std::string());
    z.push_back(mitAktien ? Zeitstrahl::stueckText(a->second.gesperrt) : std::string());
    z.push_back(mitAktien ? Werte::euroText(a->second.wertFrei) : std::string());
    z.push_back(mitAktien ? Werte::euroText(a->second.wertGesperrt) : std::string());
    z.push_back(depot ? Zeitstrahl::stueckText(depot->ownStueck) : std::string());
    z.push_back(depot ? Zeitstrahl::stueckText(depot->moveStueck) : std::string());
    z.push_back(depot ? Zeitstrahl::stueckText(depot->gesperrtStueck) : std::string());
    z.push_back(depot ? Zeitstrahl::stueckText(depot->kurs) : std::string());
    z.push_back(depot ? Werte::datumText(depot->stand) : std::string());
    std::string meilensteine;
    // The separator goes only between milestones, so a year without any yields an empty cell.
    for (std::size_t i = 0; i < jahr.meilensteine.size(); ++i) {
        if (i > 0) meilensteine += meilensteinTrenner;
        meilensteine += jahr.meilensteine[i];
    }
    z.push_back(std::move(meilensteine));
    // The calculation date stands in each row, so a new day alone makes the bytes differ from
    // yesterday's file, even if no amount moved.
    z.push_back(Werte::datumText(heute));
    return z;
}

Tabelle ZeitstrahlUebersichtDatei::tabelle(const std::vector<ZeitstrahlJahr>& jahre, Tag heute,
                                           const AktienProJahr& aktien,
                                           const std::optional<ZeitstrahlDepotStand>& depot) {
    Tabelle t;
    t.kopf.assign(spalten.begin(), spalten.end());
    t.zeilen.reserve(jahre.size());
    for (const auto& j : jahre) t.zeilen.push_back(zeile(j, heute, aktien, depot));
    return t;
}

bool ZeitstrahlUebersichtDatei::schreiben(const std::vector<ZeitstrahlJahr>& jahre, Tag heute,
                                          const AktienProJahr& aktien,
                                          const std::optional<ZeitstrahlDepotStand>& depot,
                                          const std::filesystem::path& datei, const Schreibweg::Auftrag& vorlage) {
    const Tabelle neu = tabelle(jahre, heute, aktien, depot);
    const std::string bytes = CSV::schreiben(neu);
    // An unchanged file keeps its modification time, so the store does not reload for nothing.
    if (bisherigeBytes(datei, bytes.size()) == bytes) return false;
    // The years replace what the file's rows say, over the file as it is once it has settled:
    // rows that stay keep their bytes, and so do the file's form and lines without content.
    const std::vector<std::string> kopf{std::string(spalten.front())};
    // Settings the caller put into vorlage survive in this copy, except for the four members
    // assigned below.
    Schreibweg::Auftrag a = vorlage;
    a.ziel = datei;
    a.form = Schreibweg::Form::tabelle;
    a.kopfSpalten = kopf;
    // The callback gets the content found on disk at writing time, not what the comparison above
    // read. Without a file it supplies the freshly serialised bytes. It captures locals by
    // reference and so must not be kept beyond this call.
    a.aendern = [&](const std::optional<std::string>& platte) -> std::optional<std::string> {
        return platte ? CSV::schreibenWie(neu, *platte, kopf) : bytes;
    };
    return Schreibweg::aendern(a).geschrieben;
}

std::filesystem::path ZeitstrahlUebersichtDatei::pfad(const TilomaOrdner& ordner) {
    return Dateiablage::auswertungsPfad(ordner, dateiname);
}

bool ZeitstrahlUebersichtDatei::schreiben(const std::vector<ZeitstrahlJahr>& jahre, Tag heute,
                                          const AktienProJahr& aktien,
                                          const std::optional<ZeitstrahlDepotStand>& depot,
                                          const TilomaOrdner& ordner, const Schreibweg::Auftrag& vorlage) {
    return schreiben(jahre, heute, aktien, depot, pfad(ordner), vorlage);
}
