/*
 * Reads, writes, renames and restores the account and depot files on disk, along with the settings
 * tables beside them. Replacing, restoring and row edits run through aendern, which hands the
 * bytes on disk to a callback, backs them up when asked and lets Schreibweg write the new ones.
 * Settings go through einstellungsTabelleAendern, which passes the parsed table and makes no
 * account backup. Names of account and depot files are tested with istZulaessigerName and then
 * resolved by dateiPfad to the spelling found on disk.
 */
#include "core/konten/KontenOrdner.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "core/basis/CSV.h"
#include "core/konten/ManuelleZeilen.h"
#include "core/konten/Sparplaene.h"
#include "core/ordner/TilomaOrdner.h"
#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"
#include "core/ordner/Ruhelesung.h"
#include "plattform/Dateikoordinator.h"

namespace fs = std::filesystem;

namespace {

std::string fehlerText(const std::error_code& ec) { return DateiFehler::grundText(ec.value()); }

DateiFehler ordnerFehler(const fs::path& ordner, const std::error_code& ec, bool schreiben) {
    return DateiFehler(schreiben ? DateiFehlerFall::nichtSchreibbar
                                 : (ec.value() == ENOENT ? DateiFehlerFall::nichtGefunden : DateiFehlerFall::nichtLesbar),
                       "Der Ordner „" + ordner.filename().string() + "“ konnte nicht " +
                           (schreiben ? "angelegt" : "gelesen") + " werden: " + fehlerText(ec));
}

// Control characters of a refused name shown as "?", so that the message stays one readable line.
std::string sichtbar(std::string_view name) {
    std::string r(name);
    for (char& c : r)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return r;
}

DateiFehler namensFehler(std::string_view name, bool schreiben) {
    return DateiFehler(schreiben ? DateiFehlerFall::nichtSchreibbar : DateiFehlerFall::nichtLesbar,
                       "„" + sichtbar(name) + "“ ist kein zulässiger Dateiname.");
}

void ordnerAnlegen(const fs::path& ordner) {
    std::error_code ec;
    fs::create_directories(ordner, ec);
    if (ec) throw ordnerFehler(ordner, ec, true);
}

const std::vector<std::string> kontenKopf = {"File", "Type"};
const std::vector<std::string> hinweisKopf = {"Art", "Muster", "Konto"};

std::vector<std::string> kopfSpaltenVon(KontenOrdner::Bereich bereich) {
    return bereich == KontenOrdner::Bereich::konten ? Konto::kopfSpalten() : std::vector<std::string>{};
}

// Pure ASCII text has a single Unicode form, which lets dateiPfad skip its search. The cast is
// needed because char may be signed, and bytes from 0x80 up would then compare as negative.
bool istAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Links are not followed, so a link whose target is gone still counts as present and its name as
// taken. A status that cannot be read counts as absent.
bool vorhanden(const fs::path& pfad) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(pfad, ec));
}

// The files of an area ("Konto_….csv" or "Depot_….csv"), sorted by name; ec tells a folder that cannot be read.
std::vector<fs::path> bereichsDateien(const fs::path& ordner, std::string_view praefix, std::error_code& ec) {
    // An error halfway ends the loop with a partial list, so a caller must look at ec before using
    // the result. The prefix must match in case, the extension need not: Konto_A.CSV is taken,
    // konto_A.csv is not.
    std::vector<fs::path> dateien;
    for (fs::directory_iterator it(ordner, ec), ende; !ec && it != ende; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(praefix) && Unicode::klein(it->path().extension().string()) == ".csv")
            dateien.push_back(it->path());
    }
    std::sort(dateien.begin(), dateien.end(), [](const fs::path& a, const fs::path& b) {
        return Unicode::vergleichen(a.filename().string(), b.filename().string()) < 0;
    });
    return dateien;
}

// "2025-01-03T14-05-09_" followed by an account or depot file name.
bool istKontoSicherung(std::string_view name) {
    // In the form a 0 stands for any digit and every other character for itself.
    // 2025-01-03T14-05-09_Konto_Giro.csv passes: the first 20 characters fit and the rest is an
    // account file name. The same stamp before Konten.csv does not pass, because that name lacks
    // the prefix Konto_.
    static constexpr std::string_view form = "0000-00-00T00-00-00_";
    if (name.size() <= form.size()) return false;
    for (std::size_t i = 0; i < form.size(); ++i) {
        const char c = name[i];
        if (form[i] == '0' ? !(c >= '0' && c <= '9') : c != form[i]) return false;
    }
    std::string_view datei = name.substr(form.size());
    if (!datei.starts_with("Konto_") && !datei.starts_with("Depot_")) return false;
    return datei.size() >= 4 && Unicode::klein(datei.substr(datei.size() - 4)) == ".csv";
}

}  // namespace

UmbenennenFehler UmbenennenFehler::vergeben(std::string_view name) {
    return {Fall::vergeben, "Das Konto „" + std::string(name) + "“ gibt es schon.", name};
}
UmbenennenFehler UmbenennenFehler::fehlt(std::string_view name) {
    return {Fall::fehlt, "Die Datei „" + std::string(name) + "“ gibt es nicht mehr.", name};
}
UmbenennenFehler UmbenennenFehler::leer() { return {Fall::leer, "Der Name ist leer.", ""}; }
UmbenennenFehler UmbenennenFehler::ungueltig(std::string_view name) {
    return {Fall::ungueltig, "Der Name „" + sichtbar(name) + "“ ist als Dateiname nicht zulässig.", name};
}

ZeilenFehler ZeilenFehler::fehlt(std::string_view datei) {
    return ZeilenFehler(Fall::fehlt, "Die Zeile steht nicht mehr unverändert in „" + std::string(datei) +
                                         "“ und wurde nicht gelöscht.");
}

std::string_view KontenOrdner::rohwert(Bereich bereich) { return bereich == Bereich::konten ? "konten" : "depots"; }
std::string_view KontenOrdner::praefix(Bereich bereich) { return bereich == Bereich::konten ? "Konto_" : "Depot_"; }

// Names are tested here before they are joined to a folder: a slash would lead into another
// folder, and a leading dot gives a hidden file.
bool KontenOrdner::istZulaessigerName(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.front() == '.') return false;
    // The length 5 is given because the last character is a NUL; without it the view would end
    // before the NUL, and names holding one would pass.
    if (name.find_first_of(std::string_view("/\\\r\n\0", 5)) != std::string_view::npos) return false;
    return Unicode::istGueltigesUtf8(name);
}

fs::path KontenOrdner::ordnerUrl(Bereich bereich) const {
    return TilomaOrdner(wurzel).ordnerUrl(rohwert(bereich));
}

bool KontenOrdner::ordnerVorhanden() const {
    std::error_code ec;
    return fs::is_directory(kontenUrl(), ec);
}

// Finds the file under the spelling the folder uses. An ü may be stored as one character or as u
// plus a combining mark; both have the same NFC form, so the search compares those. When nothing
// matches, the composed path is returned, so a new file gets the NFC name. A returned path does
// not mean that the file exists.
fs::path KontenOrdner::dateiPfad(std::string_view name, Bereich bereich) const {
    const fs::path ordner = ordnerUrl(bereich);
    fs::path direkt = ordner / std::string(name);
    if (vorhanden(direkt) || istAscii(name)) return direkt;
    // Names synced from the phone may arrive decomposed: look for the same name in another form.
    const std::string gesucht = Unicode::nfc(name);
    std::error_code ec;
    for (fs::directory_iterator it(ordner, ec), ende; !ec && it != ende; it.increment(ec))
        if (Unicode::nfc(it->path().filename().string()) == gesucht) return it->path();
    return ordner / gesucht;
}

std::vector<fs::path> KontenOrdner::kontoDateien() const {
    const fs::path ordner = kontenUrl();
    std::error_code ec;
    auto dateien = bereichsDateien(ordner, praefix(Bereich::konten), ec);
    if (ec) throw ordnerFehler(ordner, ec, false);
    return dateien;
}

Konto KontenOrdner::kontoLesen(const fs::path& datei) const {
    return Konto::ausTabelle(datei.filename().string(), CSV::dateiLesen(datei, maxDateiGroesse, Konto::kopfSpalten()));
}

// One account file that cannot be read ends the whole reading with its exception, and so does an
// unreadable folder. depotDateien is lenient in both cases: it leaves the file out or returns no
// depots.
std::vector<Konto> KontenOrdner::kontenLesen() const {
    std::vector<Konto> konten;
    for (const auto& datei : kontoDateien()) konten.push_back(kontoLesen(datei));
    return konten;
}

std::optional<Tabelle> KontenOrdner::tabelleAusUrl(const fs::path& datei, const std::vector<std::string>& kopfSpalten) {
    try {
        return CSV::dateiLesen(datei, maxDateiGroesse, kopfSpalten);
    } catch (const std::exception&) {
        return std::nullopt;  // an unreadable file counts as missing here
    }
}

std::vector<std::pair<std::string, Tabelle>> KontenOrdner::depotDateien() const {
    std::error_code ec;
    const auto dateien = bereichsDateien(ordnerUrl(Bereich::depots), praefix(Bereich::depots), ec);
    if (ec) return {};  // no depots folder: no depots
    std::vector<std::pair<std::string, Tabelle>> ergebnis;
    for (const auto& d : dateien)
        if (auto t = tabelleAusUrl(d)) ergebnis.emplace_back(d.filename().string(), std::move(*t));
    return ergebnis;
}

std::optional<Tabelle> KontenOrdner::tabelleLesen(std::string_view name, Bereich bereich) const {
    if (!istZulaessigerName(name)) return std::nullopt;
    return tabelleAusUrl(dateiPfad(name, bereich),
                         bereich == Bereich::konten ? Konto::kopfSpalten() : std::vector<std::string>{});
}

bool KontenOrdner::existiert(std::string_view name, Bereich bereich) const {
    return istZulaessigerName(name) && vorhanden(dateiPfad(name, bereich));
}

std::optional<Tabelle> KontenOrdner::einstellungsTabelleLesen(std::string_view name,
                                                              const std::vector<std::string>& kopfSpalten) const {
    try {
        return CSV::rohDateiLesen(kontenUrl() / std::string(name), maxDateiGroesse, kopfSpalten);
    } catch (const std::exception&) {
        return std::nullopt;  // unreadable settings read as empty settings
    }
}

// Starts from vorlage, so its settings carry over to each write, and fills in what belongs to the
// single file. The backup folder serves as verlustOrdner only when vorlage names none. The caller
// still has to set aendern.
Schreibweg::Auftrag KontenOrdner::auftrag(const fs::path& ziel, std::vector<std::string> kopfSpalten) const {
    Schreibweg::Auftrag a = vorlage;
    a.ziel = ziel;
    a.form = Schreibweg::Form::tabelle;
    a.maxBytes = maxDateiGroesse;
    a.kopfSpalten = std::move(kopfSpalten);
    if (!a.verlustOrdner && !sicherungen.empty()) a.verlustOrdner = sicherungen;
    return a;
}

Schreibweg::Ergebnis KontenOrdner::einstellungsTabelleAendern(std::string_view name,
                                                              const std::vector<std::string>& kopfSpalten,
                                                              const std::function<std::optional<Tabelle>(Tabelle)>& aendern) const {
    Schreibweg::Auftrag a = auftrag(kontenUrl() / std::string(name), kopfSpalten);
    // A missing file reaches the callback as an empty table, which is why callers can test for an
    // empty header. An existing file is parsed, changed and written back with its own bytes and
    // the parsed form at hand, so that schreibenWie can go by them. When the callback returns
    // nothing, nothing is handed on for writing.
    a.aendern = [&](const std::optional<std::string>& platte) -> std::optional<std::string> {
        if (!platte) {
            const auto neu = aendern(Tabelle{});
            return neu ? std::optional<std::string>(CSV::schreiben(*neu)) : std::nullopt;
        }
        const Tabelle form = CSV::lesen(*platte, kopfSpalten);
        const auto neu = aendern(form);
        return neu ? std::optional<std::string>(CSV::schreibenWie(*neu, *platte, form, kopfSpalten)) : std::nullopt;
    };
    return Schreibweg::aendern(a);
}

KontenEinstellungen KontenOrdner::einstellungenLesen() const {
    return dateiLesen<KontenEinstellungen>(KontenEinstellungen::dateiname, KontenEinstellungen::lesen, kontenKopf);
}

KontenOrdner::Geschrieben<KontenEinstellungen> KontenOrdner::einstellungenAendern(
    const KontenEinstellungen& vorher, const KontenEinstellungen& nachher) const {
    const Schreibweg::Ergebnis e =
        einstellungsTabelleAendern(KontenEinstellungen::dateiname, kontenKopf, [&](Tabelle t) -> std::optional<Tabelle> {
            return KontenEinstellungen::aenderungAnwenden(std::move(t), vorher, nachher);
        });
    Geschrieben<KontenEinstellungen> g;
    // The result is read from the bytes the write reports, not copied from nachher, so it also
    // holds rows that someone else added to the file meanwhile.
    if (e.bytes) g.wert = KontenEinstellungen::lesen(CSV::lesen(*e.bytes, kontenKopf));
    g.warnung = e.warnung;
    return g;
}

KontenOrdner::Geschrieben<KontenEinstellungen> KontenOrdner::einstellungenSchreiben(
    const KontenEinstellungen& einstellungen) const {
    const Schreibweg::Ergebnis e =
        einstellungsTabelleAendern(KontenEinstellungen::dateiname, kontenKopf, [&](Tabelle t) -> std::optional<Tabelle> {
            // What the file holds now serves as the state before the change, so the given settings
            // replace it as a whole: a file with entries A and B loses the rows of B when the
            // settings hold only A. einstellungenAendern would keep B if it was not in vorher. The
            // reading must come before t is moved from.
            const KontenEinstellungen vorher = KontenEinstellungen::lesen(t);
            return KontenEinstellungen::aenderungAnwenden(std::move(t), vorher, einstellungen);
        });
    Geschrieben<KontenEinstellungen> g;
    if (e.bytes) g.wert = KontenEinstellungen::lesen(CSV::lesen(*e.bytes, kontenKopf));
    g.warnung = e.warnung;
    return g;
}

Importhinweise KontenOrdner::importhinweiseLesen() const {
    return dateiLesen<Importhinweise>(Importhinweise::dateiname, Importhinweise::lesen, hinweisKopf);
}

KontenOrdner::Geschrieben<Importhinweise> KontenOrdner::importhinweiseAendern(const Importhinweise& vorher,
                                                                              const Importhinweise& nachher) const {
    const Schreibweg::Ergebnis e =
        einstellungsTabelleAendern(Importhinweise::dateiname, hinweisKopf, [&](Tabelle t) -> std::optional<Tabelle> {
        return Importhinweise::aenderungAnwenden(std::move(t), vorher, nachher);
    });
    Geschrieben<Importhinweise> g;
    if (e.bytes) g.wert = Importhinweise::lesen(CSV::lesen(*e.bytes, hinweisKopf));
    // Reading gives each hint a fresh id, so the ids are taken over from nachher; without this a
    // view could no longer match the hint it holds.
    g.wert.idsUebernehmen(nachher);
    g.warnung = e.warnung;
    return g;
}

// Returns the name in use afterwards, composed to NFC when it changed. The account file moves
// first and the side files follow, so a refused or failed move leaves the side files untouched.
std::string KontenOrdner::umbenennen(std::string_view alt, std::string_view neuGetippt,
                                     std::vector<std::string>* nichtAngepasst) const {
    if (neuGetippt.empty()) throw UmbenennenFehler::leer();
    if (neuGetippt == alt) return std::string(neuGetippt);
    if (!istZulaessigerName(neuGetippt)) throw UmbenennenFehler::ungueltig(neuGetippt);
    const std::string neu = Unicode::nfc(neuGetippt);
    if (neu == alt) return neu;
    if (!istZulaessigerName(alt)) throw UmbenennenFehler::fehlt(alt);
    const fs::path altPfad = dateiPfad(alt, Bereich::konten);
    if (!vorhanden(altPfad)) throw UmbenennenFehler::fehlt(alt);
    const fs::path neuPfad = dateiPfad(neu, Bereich::konten);
    if (vorhanden(neuPfad)) {
        // Only a change of letter case on a volume where both names are one file may go on.
        std::error_code ec;
        // Konto_giro.csv to Konto_Giro.csv on a volume that ignores case finds the new name
        // present, but as the same file, and goes on. Two hard links with different names are one
        // file too, yet they differ in lower case, so the new name counts as taken.
        const bool selbeDatei = fs::equivalent(altPfad, neuPfad, ec) && !ec;
        if (!selbeDatei || Unicode::klein(alt) != Unicode::klein(neu)) throw UmbenennenFehler::vergeben(neu);
        Dateikoordinator::Sperre a(altPfad);
        Dateikoordinator::Sperre b(kontenUrl() / neu);
        fs::rename(altPfad, kontenUrl() / neu, ec);
        if (ec)
            throw DateiFehler(DateiFehlerFall::nichtSchreibbar,
                              std::string(alt) + " konnte nicht umbenannt werden: " + fehlerText(ec));
    } else {
        // A file can appear between the test above and the move. The move then refuses instead of
        // replacing it, and the caller gets the same error as for a name that was taken from the
        // start.
        try {
            Dateikoordinator::verschiebenOhneErsetzen(altPfad, neuPfad);
        } catch (const DateiFehler& f) {
            if (f.fall() == DateiFehlerFall::existiert) throw UmbenennenFehler::vergeben(neu);
            throw;
        }
    }
    // The file has its new name; each side file follows on its own.
    auto anpassen = [&](std::string_view datei, const std::function<void()>& schritt) {
        try {
            schritt();
        } catch (const std::exception& f) {
            // Without a list the first failure is thrown on and the side files after it are not
            // tried, although the account file already has its new name. With a list each failure
            // becomes one entry and the next file still gets its turn.
            if (!nichtAngepasst) throw;
            const auto* d = dynamic_cast<const DateiFehler*>(&f);
            nichtAngepasst->push_back(std::string(datei) + " ließ sich nicht anpassen: " +
                                      (d ? d->grund() : std::string(f.what())));
        }
    };
    // Only files that exist follow; a missing one is not made for a rename.
    anpassen(KontenEinstellungen::dateiname, [&] {
        einstellungsTabelleAendern(KontenEinstellungen::dateiname, kontenKopf, [&](Tabelle t) -> std::optional<Tabelle> {
            if (t.kopf.empty()) return std::nullopt;
            return KontenEinstellungen::umbenennenIn(std::move(t), alt, neu);
        });
    });
    anpassen(Importhinweise::dateiname, [&] {
        einstellungsTabelleAendern(Importhinweise::dateiname, hinweisKopf, [&](Tabelle t) -> std::optional<Tabelle> {
            if (t.kopf.empty()) return std::nullopt;
            return Importhinweise::kontoUmbenennenIn(std::move(t), alt, neu);
        });
    });
    anpassen(Sparplaene::dateiname, [&] { Sparplaene::kontoUmbenennen(*this, alt, neu); });
    return neu;
}

fs::path KontenOrdner::sicherungAnlegen(std::string_view bytes, std::string_view name,
                                        std::chrono::system_clock::time_point jetzt) const {
    std::error_code ec;
    if (!fs::is_directory(sicherungen, ec)) {
        ordnerAnlegen(sicherungen);
        fs::permissions(sicherungen, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    // Names resolve to the second. A second backup within the same second takes the next free
    // second, so that no earlier copy is replaced and the names still sort by time.
    for (int versuch = 0; versuch < 3600; ++versuch) {
        const fs::path ziel =
            sicherungen / (Werte::zeitstempel(jetzt + std::chrono::seconds(versuch)) + "_" + std::string(name));
        try {
            Dateikoordinator::neuSchreiben(ziel, bytes, 0600);
            aufraeumen();
            return ziel;
        } catch (const DateiFehler& f) {
            // Named after the account file: the backup is part of writing that.
            if (f.fall() != DateiFehlerFall::existiert)
                throw DateiFehler(f.fall(), std::string(name), "geschrieben", f.grund());
        }
    }
    throw DateiFehler(DateiFehlerFall::existiert,
                      "Für " + std::string(name) + " ließ sich kein freier Name einer Sicherung finden.");
}

// Nothing comes back when there is no file to back up. The copy is named after the file's spelling
// on disk, not after the argument.
std::optional<fs::path> KontenOrdner::sichern(std::string_view name, Bereich bereich,
                                              std::chrono::system_clock::time_point jetzt) const {
    if (!istZulaessigerName(name)) throw namensFehler(name, false);
    const fs::path pfad = dateiPfad(name, bereich);
    auto bytes = Dateikoordinator::lesenFallsVorhanden(pfad, maxDateiGroesse);
    if (!bytes) return std::nullopt;
    return sicherungAnlegen(*bytes, pfad.filename().string(), jetzt);
}

// The limit counts all account and depot backups together, not per file, so many changes to one
// account can push out older copies of another.
void KontenOrdner::aufraeumen() const {
    std::vector<std::string> namen;
    std::error_code ec;
    for (fs::directory_iterator it(sicherungen, ec), ende; !ec && it != ende; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // Table backups of the store and task-loss copies share the folder; they are not ours to remove.
        if (istKontoSicherung(name)) namen.push_back(std::move(name));
    }
    if (ec) return;
    if (namen.size() <= maxSicherungen) return;
    // The zero-padded stamp leads the name, so descending text order puts the newest first, and
    // the names from index maxSicherungen on are the oldest.
    std::sort(namen.begin(), namen.end(), std::greater<>());
    for (std::size_t i = maxSicherungen; i < namen.size(); ++i) {
        std::error_code egal;
        fs::remove(sicherungen / namen[i], egal);  // a backup that will not go is tried again next time
    }
}

// Replaces the whole content. The result is the path of the backup, or nothing when there was no
// file before or when its bytes are already the same; in the second case nothing is written.
std::optional<fs::path> KontenOrdner::schreiben(const Tabelle& tabelle, std::string_view name, Bereich bereich,
                                                std::chrono::system_clock::time_point jetzt) const {
    if (!istZulaessigerName(name)) throw namensFehler(name, true);
    const std::vector<std::string> kopf = kopfSpaltenVon(bereich);
    return aendern(
               name, bereich,
               [&](const std::optional<std::string>& platte) {
                   Fassung f;
                   f.art = Fassung::Art::schreiben;
                   f.bytes = platte ? CSV::schreibenWie(tabelle, *platte, kopf) : CSV::schreiben(tabelle);
                   return f;
               },
               jetzt)
        .sicherung;
}

void KontenOrdner::anlegen(const Tabelle& tabelle, std::string_view name, Bereich bereich) const {
    if (!istZulaessigerName(name)) throw UmbenennenFehler::ungueltig(name);
    const std::string n = Unicode::nfc(name);
    const fs::path ziel = dateiPfad(n, bereich);
    // This test refuses early, before a write is set up; the one inside the callback covers a file
    // that appears after it. No backup is made, since nothing is replaced.
    if (vorhanden(ziel)) throw UmbenennenFehler::vergeben(n);
    Schreibweg::Auftrag a = auftrag(ziel, kopfSpaltenVon(bereich));
    // A file of that name laid down meanwhile is never replaced.
    a.aendern = [&](const std::optional<std::string>& platte) -> std::optional<std::string> {
        if (platte) throw UmbenennenFehler::vergeben(n);
        return CSV::schreiben(tabelle);
    };
    Schreibweg::aendern(a);
}

// With a backup its bytes are put back; without one the file is removed, as fits a file that did
// not exist before the change. Pass nothing only when the file is meant to go. The state being
// replaced is not backed up.
void KontenOrdner::wiederherstellen(const std::optional<fs::path>& sicherung, std::string_view name,
                                    Bereich bereich) const {
    if (!istZulaessigerName(name)) throw namensFehler(name, true);
    std::optional<std::string> bytes;
    if (sicherung) {
        std::error_code ec;
        // Only a file lying directly in the backup folder and named like an account backup is
        // taken. Comparing the folders through the file system also accepts another spelling of
        // the same path.
        const bool hier = fs::equivalent(sicherung->parent_path(), sicherungen, ec) && !ec;
        if (!hier || !istKontoSicherung(sicherung->filename().string()))
            throw DateiFehler(DateiFehlerFall::nichtLesbar,
                              "„" + sicherung->filename().string() + "“ ist keine Sicherung eines Kontos.");
        bytes = Dateikoordinator::lesen(*sicherung, maxDateiGroesse);
    }
    aendern(
        name, bereich,
        [&](const std::optional<std::string>&) {
            Fassung f;
            f.sichern = false;
            f.art = bytes ? Fassung::Art::schreiben : Fassung::Art::entfernen;
            if (bytes) f.bytes = *bytes;
            return f;
        },
        std::chrono::system_clock::now());
}

std::optional<fs::path> KontenOrdner::kontoTabelleAendern(std::string_view name,
                                                          const std::function<Tabelle(const Tabelle& form)>& aendern,
                                                          std::chrono::system_clock::time_point jetzt) const {
    if (!istZulaessigerName(name)) throw namensFehler(name, true);
    const std::string datei = dateiPfad(name, Bereich::konten).filename().string();
    // The parameter aendern hides the method of that name, hence the call through this.
    return this
        ->aendern(
            name, Bereich::konten,
            [&](const std::optional<std::string>& platte) {
                if (!platte)
                    throw DateiFehler(DateiFehlerFall::nichtGefunden, datei, "gelesen", DateiFehler::grundText(ENOENT));
                const Tabelle form = CSV::lesen(*platte, Konto::kopfSpalten());
                Fassung f;
                f.art = Fassung::Art::schreiben;
                f.bytes = CSV::schreibenWie(aendern(form), *platte, form, Konto::kopfSpalten());
                return f;
            },
            jetzt)
        .sicherung;
}

std::optional<fs::path> KontenOrdner::zeileEintragen(std::string_view name, Zeile zeile, std::string_view markierung,
                                                     std::chrono::system_clock::time_point jetzt) const {
    return kontoTabelleAendern(
        name, [&](const Tabelle& form) { return ManuelleZeilen::einfuegen(form, zeile, markierung); }, jetzt);
}

// The row is found by its full content, not by an index, because the file may have changed since
// it was shown. Of several equal rows, the first one that ManuelleZeilen::entfernen agrees to take
// out goes. When there is none, the exception ends the change before new bytes are handed on.
std::optional<fs::path> KontenOrdner::zeileLoeschen(std::string_view name, const Zeile& zellen,
                                                    std::chrono::system_clock::time_point jetzt) const {
    return kontoTabelleAendern(
        name,
        [&](const Tabelle& form) -> Tabelle {
            for (std::size_t i = 0; i < form.zeilen.size(); ++i)
                if (form.zeilen[i] == zellen)
                    if (auto neu = ManuelleZeilen::entfernen(form, static_cast<std::int64_t>(i))) return std::move(*neu);
            throw ZeilenFehler::fehlt(dateiPfad(name, Bereich::konten).filename().string());
        },
        jetzt);
}

// The callback entscheiden sees the bytes on disk and picks writing, removing or leaving alone. It
// can be asked again when the bytes have changed, so it has to decide from its argument; the
// variables captured below hold the outcome of the last run. Writing happens inside
// Schreibweg::aendern, removal afterwards in this method.
KontenOrdner::Aenderung KontenOrdner::aendern(std::string_view name, Bereich bereich,
                                              const std::function<Fassung(const std::optional<std::string>&)>& entscheiden,
                                              std::chrono::system_clock::time_point jetzt) const {
    if (!istZulaessigerName(name)) throw namensFehler(name, true);
    const fs::path pfad = dateiPfad(name, bereich);
    const std::string datei = pfad.filename().string();
    Aenderung r;
    // The backup holds the settled bytes the change was decided on; a change decided again on
    // other bytes takes a backup of those instead.
    std::optional<std::string> gesichert;
    auto sicherungWeg = [&] {
        // Both values are cleared together, so that a later run makes a new backup instead of
        // counting on a deleted one.
        if (!r.sicherung) return;
        std::error_code ec;
        fs::remove(*r.sicherung, ec);
        r.sicherung.reset();
        gesichert.reset();
    };
    bool entfernen = false;
    bool sichernVorEntfernen = false;
    Schreibweg::Auftrag a = auftrag(pfad, kopfSpaltenVon(bereich));
    a.aendern = [&](const std::optional<std::string>& platte) -> std::optional<std::string> {
        const Fassung f = entscheiden(platte);
        entfernen = f.art == Fassung::Art::entfernen && platte;
        sichernVorEntfernen = f.sichern;
        // Equal bytes count as no change, so there is no write and a backup from an earlier run is
        // dropped. A removal also returns nothing here, because the file is taken away further
        // down.
        if (f.art != Fassung::Art::schreiben || (platte && f.bytes == *platte)) {
            sicherungWeg();
            return std::nullopt;
        }
        // The backup is made before the new bytes are handed on, so if it fails, its exception
        // stops the write. A run on the same bytes keeps the copy already made.
        if (platte && f.sichern && gesichert != platte) {
            sicherungWeg();
            r.sicherung = sicherungAnlegen(*platte, datei, jetzt);
            gesichert = platte;
        } else if (!platte || !f.sichern) {
            sicherungWeg();
        }
        return f.bytes;
    };
    Schreibweg::Ergebnis e;
    try {
        e = Schreibweg::aendern(a);
    } catch (...) {
        sicherungWeg();
        throw;
    }
    r.warnung = e.warnung;
    r.geaendert = e.geschrieben;
    if (!entfernen) return r;
    // A file goes only while it is still as it was decided on.
    Dateikoordinator::Sperre sperre(pfad);
    Ruhelesung::Stand jetztStand;
    try {
        jetztStand = Ruhelesung::standLesen(pfad, maxDateiGroesse);
    } catch (const std::exception&) {
    }
    if (jetztStand.bytes != e.platte)
        throw DateiFehler(DateiFehlerFall::nichtSchreibbar, datei, "entfernt", std::string(Schreibweg::unvollstaendig));
    // Made after the comparison, so it holds the very bytes that are about to go.
    if (sichernVorEntfernen) r.sicherung = sicherungAnlegen(*e.platte, datei, jetzt);
    std::error_code ec;
    fs::remove(pfad, ec);
    if (ec) throw DateiFehler(DateiFehlerFall::nichtSchreibbar, datei + " konnte nicht entfernt werden: " + fehlerText(ec));
    Ruhelesung::vergessen(pfad);
    r.geaendert = true;
    return r;
}
