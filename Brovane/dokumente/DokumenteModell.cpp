/*
 * Keeps the folder links, the removed links and the hidden entries, stores them in QSettings,
 * resolves links to paths, and creates, writes and renames files. A change to the links goes
 * through a setter, which emits its signal if the value differs, and then through sichern, which
 * writes the settings, raises stand_, renews the watcher and reports the folders to the hook.
 * stand_ is the shared change counter: changes made here and batches from the watcher raise it, so
 * a view can follow both through standChanged.
 */
#include "Brovane/dokumente/DokumenteModell.h"

#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"
#include "core/dokumente/ListenNamen.h"
#include "core/dokumente/Ordnerbaum.h"
#include "plattform/Dateikoordinator.h"
#include "plattform/Uuid.h"

namespace fs = std::filesystem;

namespace {

bool existiert(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec) && !ec;
}

// Tries a few times when another program takes the name between looking and writing.
constexpr int maxVersuche = 100;

// The name of a folder even when its path ends in "/".
std::string ordnerName(const fs::path& p) {
    fs::path n = p.lexically_normal();
    if (!n.has_filename() && n.has_parent_path()) n = n.parent_path();
    return n.filename().string();
}

}  // namespace

DokumenteModell::DokumenteModell(QObject* eltern) : DokumenteModell(Umgebung{}, eltern) {}

DokumenteModell::DokumenteModell(Umgebung umgebung, QObject* eltern)
    : QObject(eltern), umgebung_(std::move(umgebung)) {
    // The settings object has to exist before laden, which reads through einstellungen.
    if (!umgebung_.einstellungen) eigeneEinstellungen_ = std::make_unique<QSettings>();
    laden();
}

DokumenteModell::~DokumenteModell() = default;

QSettings& DokumenteModell::einstellungen() const {
    return umgebung_.einstellungen ? *umgebung_.einstellungen : *eigeneEinstellungen_;
}

DokumenteModell::Pfad DokumenteModell::appOrdner() const {
    Pfad o = umgebung_.appOrdner;
    if (o.empty())
        o = Pfad(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString()) / "Mervask";
    std::error_code ec;
    fs::create_directories(o, ec);
    return o;
}

DokumenteModell::Zeitpunkt DokumenteModell::jetzt() const {
    return umgebung_.uhr ? umgebung_.uhr() : std::chrono::system_clock::now();
}

// --- fields -------------------------------------------------------------------

void DokumenteModell::verknuepfungenSetzen(std::vector<Verknuepfung> wert) {
    // Comparing first keeps an equal value from raising a signal and so from rebuilding the views.
    // The setters of this pattern touch memory alone, so a caller that wants a stored list kept
    // calls sichern afterwards.
    if (wert == verknuepfungen_) return;
    verknuepfungen_ = std::move(wert);
    emit verknuepfungenChanged();
}

void DokumenteModell::entfernteSetzen(std::vector<Verknuepfung> wert) {
    if (wert == entfernte_) return;
    entfernte_ = std::move(wert);
    emit entfernteChanged();
}

void DokumenteModell::ausgeblendetSetzen(std::set<std::string, std::less<>> wert) {
    if (wert == ausgeblendet_) return;
    ausgeblendet_ = std::move(wert);
    emit ausgeblendetChanged();
}

void DokumenteModell::standSetzen(std::int64_t wert) {
    if (wert == stand_) return;
    stand_ = wert;
    emit standChanged();
}

void DokumenteModell::fehlerSetzen(std::optional<std::string> wert) {
    if (wert == fehler_) return;
    fehler_ = std::move(wert);
    emit fehlerChanged();
}

void DokumenteModell::abfrageSetzen(std::optional<Namensabfrage> wert) {
    if (wert == abfrage_) return;
    abfrage_ = std::move(wert);
    emit abfrageChanged();
}

void DokumenteModell::offeneSetzen(std::map<std::string, Pfad> wert) {
    if (wert == offene_) return;
    offene_ = std::move(wert);
    emit offeneChanged();
}

void DokumenteModell::listenOrdnerSetzen(std::optional<Pfad> wert) {
    const bool anders = wert != listenOrdner_;
    listenOrdner_ = std::move(wert);
    if (anders) emit listenOrdnerChanged();
    // The counter rises and the watcher is rebuilt even for an equal path, so setting the same
    // folder again works as a refresh.
    standSetzen(stand_ + 1);
    beobachten();
}

void DokumenteModell::notizenOrdnerSetzen(std::optional<Pfad> wert) {
    const bool anders = wert != notizenOrdner_;
    notizenOrdner_ = std::move(wert);
    if (anders) emit notizenOrdnerChanged();
    auto istNotizen = [](const Verknuepfung& v) { return v.istNotizen(); };
    // The notes link is added if its folder exists and the link is in neither list. Looking in
    // entfernte_ too keeps a link the user removed from returning when the folder is set again.
    if (notizenOrdner_ && existiert(*notizenOrdner_) &&
        std::none_of(verknuepfungen_.begin(), verknuepfungen_.end(), istNotizen) &&
        std::none_of(entfernte_.begin(), entfernte_.end(), istNotizen)) {
        auto neu = verknuepfungen_;
        neu.push_back(Verknuepfung{"notizen", "Notizen", std::nullopt});
        verknuepfungenSetzen(std::move(neu));
        sichern();
    }
    standSetzen(stand_ + 1);
    beobachten();
}

void DokumenteModell::gitOrdnerSchreiberSetzen(GitOrdnerSchreiber hook) {
    gitOrdnerSchreiber_ = std::move(hook);
    emit gitOrdnerSchreiberChanged();
}

// --- links --------------------------------------------------------------------

void DokumenteModell::laden() {
    // A value that listeDekodieren gives up on counts as an empty list.
    auto liste = [&](const char* schluessel) {
        const QByteArray daten = einstellungen().value(schluessel).toByteArray();
        return Verknuepfung::listeDekodieren(daten.toStdString()).value_or(std::vector<Verknuepfung>{});
    };
    verknuepfungen_ = liste(schluesselVerknuepfungen);
    entfernte_ = liste(schluesselEntfernt);
    for (const QString& s : einstellungen().value(schluesselAusgeblendet).toStringList())
        ausgeblendet_.insert(s.toStdString());

    auto istListen = [](const Verknuepfung& v) { return v.istListen(); };
    if (std::none_of(verknuepfungen_.begin(), verknuepfungen_.end(), istListen) &&
        std::none_of(entfernte_.begin(), entfernte_.end(), istListen)) {
        // The fixed documents link goes to the front when neither list has it. While it is among
        // the removed links it stays away until wiederherstellen.
        verknuepfungen_.insert(verknuepfungen_.begin(), Verknuepfung{"listen", "Dokumente", std::nullopt});
        sichern();
    }
    bool umbenannt = false;
    for (auto* liste : {&verknuepfungen_, &entfernte_})
        for (auto& v : *liste)
            if (v.istListen() && v.name == "Listen") {
                v.name = "Dokumente";
                umbenannt = true;
            }
    if (umbenannt) sichern();
    beobachten();
}

// sync comes before stand_ rises, so listeners to standChanged find the settings already handed
// over. The watcher and the git folders depend on the links, hence both are renewed here.
void DokumenteModell::sichern() {
    einstellungen().setValue(schluesselVerknuepfungen,
                             QByteArray::fromStdString(Verknuepfung::listeKodieren(verknuepfungen_)));
    einstellungen().setValue(schluesselEntfernt, QByteArray::fromStdString(Verknuepfung::listeKodieren(entfernte_)));
    QStringList ausgeblendet;
    for (const auto& s : ausgeblendet_) ausgeblendet << QString::fromStdString(s);
    einstellungen().setValue(schluesselAusgeblendet, ausgeblendet);
    einstellungen().sync();
    standSetzen(stand_ + 1);
    beobachten();
    gitOrdnerMelden();
}

std::optional<DokumenteModell::Pfad> DokumenteModell::url(const Verknuepfung& v) {
    if (v.istListen()) return listenOrdner_;
    if (v.istNotizen()) {
        if (notizenOrdner_ && existiert(*notizenOrdner_)) return notizenOrdner_;
        return std::nullopt;
    }
    // A cached path whose folder is missing yields nothing but stays in offene_, so the link
    // resolves again once the folder is back.
    if (const auto it = offene_.find(v.id); it != offene_.end()) {
        if (existiert(it->second)) return it->second;
        return std::nullopt;
    }
    // The bookmark is the folder's path; a folder that is gone does not resolve.
    if (!v.lesezeichen || v.lesezeichen->empty() || v.lesezeichen->find('\0') != std::string::npos) return std::nullopt;
    const Pfad ordner(*v.lesezeichen);
    if (!ordner.is_absolute() || !existiert(ordner)) return std::nullopt;
    // Resolving a link for the first time stores it and emits offeneChanged, so callers that loop
    // over the links have to expect signals in between.
    auto neu = offene_;
    neu[v.id] = ordner;
    offeneSetzen(std::move(neu));
    return ordner;
}

void DokumenteModell::verknuepfen(const Pfad& gewaehlt) {
    std::error_code ec;
    // canonical resolves symbolic links, so a folder already linked under another path is
    // recognised: with "/a" linked and "/b" a symlink to it, choosing "/b" returns without a
    // change.
    const Pfad echt = fs::canonical(gewaehlt, ec);
    // The loop runs on a copy because url can emit offeneChanged, and a handler that changed
    // verknuepfungen_ would invalidate the iteration. gitOrdnerMelden and beobachten copy for the
    // same reason.
    if (!ec)
        for (const auto& v : std::vector<Verknuepfung>(verknuepfungen_)) {
            const auto u = url(v);
            if (!u) continue;
            std::error_code uec;
            if (fs::canonical(*u, uec) == echt && !uec) return;
        }
    const std::string name = ordnerName(gewaehlt);
    // If canonical failed, ec holds its reason; if the path exists but is no folder, ec is zero
    // and ENOTDIR stands in for it.
    if (ec || !fs::is_directory(echt, ec)) {
        fehlerSetzen("\u201E" + name + "\u201C konnte nicht verkn\u00fcpft werden: " +
                     DateiFehler::grundText(ec ? ec.value() : ENOTDIR));
        return;
    }
    // The bookmark keeps the path as chosen, made absolute but with symlinks unresolved, and drops
    // a trailing slash except for the root: "/a/b/" is stored as "/a/b". The spelling matters
    // below, where removed links with exactly this bookmark are taken out of entfernte_.
    Pfad lesezeichen = fs::absolute(gewaehlt, ec).lexically_normal();
    if (!lesezeichen.has_filename() && lesezeichen.has_parent_path() && lesezeichen != lesezeichen.root_path())
        lesezeichen = lesezeichen.parent_path();
    auto neu = verknuepfungen_;
    neu.push_back(Verknuepfung{Uuid::neu(), name, lesezeichen.string()});
    verknuepfungenSetzen(std::move(neu));
    auto entfernt = entfernte_;
    std::erase_if(entfernt, [&](const Verknuepfung& v) { return v.lesezeichen == lesezeichen.string(); });
    entfernteSetzen(std::move(entfernt));
    sichern();
}

void DokumenteModell::entfernen(std::string_view id) {
    const auto it = std::find_if(verknuepfungen_.begin(), verknuepfungen_.end(),
                                 [&](const Verknuepfung& v) { return v.id == id; });
    if (it == verknuepfungen_.end()) return;
    // The entry is copied because verknuepfungenSetzen replaces the vector the iterator points
    // into, and the link is still needed for the removed list.
    const Verknuepfung v = *it;
    auto offen = offene_;
    offen.erase(v.id);
    offeneSetzen(std::move(offen));
    auto neu = verknuepfungen_;
    neu.erase(neu.begin() + (it - verknuepfungen_.begin()));
    verknuepfungenSetzen(std::move(neu));
    auto entfernt = entfernte_;
    entfernt.push_back(v);
    entfernteSetzen(std::move(entfernt));
    sichern();
}

void DokumenteModell::wiederherstellen() {
    auto neu = verknuepfungen_;
    // A link whose id is already present is skipped; the others go to the end in the order of
    // their removal.
    for (const auto& v : entfernte_)
        if (std::none_of(neu.begin(), neu.end(), [&](const Verknuepfung& x) { return x.id == v.id; })) neu.push_back(v);
    verknuepfungenSetzen(std::move(neu));
    entfernteSetzen({});
    sichern();
}

void DokumenteModell::ausblenden(const Pfad& eintrag) {
    auto neu = ausgeblendet_;
    neu.insert(Ordnerbaum::schluessel(eintrag));
    ausgeblendetSetzen(std::move(neu));
    sichern();
}

// ziel is a position in the list before the move, so einfuegen counts the unmoved links in front
// of it. With A B C D, source 0 and target 3, the rest is B C D, einfuegen is 2 (B and C), and the
// result is B C A D. The moved links keep their order, and a target past the end appends them.
void DokumenteModell::verknuepfungenVerschieben(const std::set<std::size_t>& quellen, std::size_t ziel) {
    std::vector<Verknuepfung> bewegt, rest;
    std::size_t einfuegen = 0;
    for (std::size_t i = 0; i < verknuepfungen_.size(); ++i) {
        if (quellen.contains(i)) {
            bewegt.push_back(verknuepfungen_[i]);
        } else {
            if (i < ziel) ++einfuegen;
            rest.push_back(verknuepfungen_[i]);
        }
    }
    rest.insert(rest.begin() + static_cast<std::ptrdiff_t>(einfuegen), bewegt.begin(), bewegt.end());
    verknuepfungenSetzen(std::move(rest));
    sichern();
}

void DokumenteModell::nachNamenOrdnen() {
    auto neu = verknuepfungen_;
    std::stable_sort(neu.begin(), neu.end(), [](const Verknuepfung& a, const Verknuepfung& b) {
        return Unicode::natuerlichVergleichen(a.name, b.name) < 0;
    });
    verknuepfungenSetzen(std::move(neu));
    sichern();
}

void DokumenteModell::gitOrdnerMelden() {
    if (!gitOrdnerSchreiber_) return;
    std::vector<Pfad> ordner;
    for (const auto& v : std::vector<Verknuepfung>(verknuepfungen_)) {
        // The two fixed links are left out, and so is a linked folder that cannot be reached at
        // present. With nothing left the hook still gets an empty list.
        if (v.istListen() || v.istNotizen()) continue;
        if (auto u = url(v)) ordner.push_back(*u);
    }
    gitOrdnerSchreiber_(ordner);
}

// Rebuilds the watcher from the links that resolve now; with none there is no watcher at all. It
// has to run after a change of links or folders, since the watcher gets its paths at construction.
void DokumenteModell::beobachten() {
    std::vector<Pfad> pfade;
    for (const auto& v : std::vector<Verknuepfung>(verknuepfungen_))
        if (auto u = url(v)) pfade.push_back(*u);
    std::unique_ptr<Ordnerbeobachter> neu;
    if (!pfade.empty()) {
        // The action holds the model weakly: a late batch after the model is gone does nothing.
        QPointer<DokumenteModell> selbst(this);
        neu = std::make_unique<Ordnerbeobachter>(pfade, [selbst] {
            if (selbst) selbst->aenderungZaehlen();
        }, umgebung_.latenz);
    }
    beobachter_ = std::move(neu);
    emit beobachterChanged();
}

void DokumenteModell::aenderungZaehlen() { standSetzen(stand_ + 1); }

bool DokumenteModell::zuGross(const Pfad& datei) {
    std::error_code ec;
    const auto g = fs::file_size(datei, ec);
    // A file whose size cannot be read is not reported as too large, and one of exactly
    // maxTextBytes still fits.
    return !ec && g > maxTextBytes;
}

// --- documents ----------------------------------------------------------------

std::optional<DokumenteModell::Pfad> DokumenteModell::neueDatei(const Pfad& ordner, std::string_view name) {
    const auto sauber = ListenNamen::bereinigen(name);
    if (!sauber) {
        fehlerSetzen("Bitte einen Namen eingeben.");
        return std::nullopt;
    }
    for (int versuch = 0; versuch < maxVersuche; ++versuch) {
        // Another program can take the chosen name before the write. neuAnlegen then throws
        // existiert and the next round asks for a new name; a different failure ends the loop at
        // once, since a new name would not help.
        const Pfad ziel = ordner / Umbenennen::freierName(*sauber, "md", ordner);
        try {
            neuAnlegen(ziel, "# " + *sauber + "\n\n");
            standSetzen(stand_ + 1);
            return ziel;
        } catch (const DateiFehler& f) {
            if (f.fall() == DateiFehlerFall::existiert) continue;
            fehlerSetzen("\u201E" + *sauber + ".md\u201C konnte nicht angelegt werden: " + f.grund());
            return std::nullopt;
        }
    }
    fehlerSetzen("\u201E" + *sauber + ".md\u201C konnte nicht angelegt werden: " + DateiFehler::grundText(EEXIST));
    return std::nullopt;
}

std::optional<DokumenteModell::Pfad> DokumenteModell::neuerOrdner(const Pfad& ordner, std::string_view name) {
    const auto sauber = ListenNamen::bereinigen(name);
    if (!sauber) {
        fehlerSetzen("Bitte einen Namen eingeben.");
        return std::nullopt;
    }
    int fehlernummer = EEXIST;
    for (int versuch = 0; versuch < maxVersuche; ++versuch) {
        const Pfad ziel = ordner / Umbenennen::freierName(*sauber, "", ordner);
        // mkdir never takes an existing name: a folder made meanwhile sends us to the next one.
        if (::mkdir(ziel.c_str(), 0777) == 0) {
            standSetzen(stand_ + 1);
            return ziel;
        }
        fehlernummer = errno;
        if (fehlernummer != EEXIST) break;
    }
    fehlerSetzen("Der Ordner \u201E" + *sauber + "\u201C konnte nicht angelegt werden: " +
                 DateiFehler::grundText(fehlernummer));
    return std::nullopt;
}

Umbenennen::Ergebnis DokumenteModell::umbenennen(const Pfad& eintrag, std::string_view name) {
    auto ergebnis = Umbenennen::umbenennen(eintrag, name);
    if (const auto* neu = std::get_if<Pfad>(&ergebnis); neu && *neu != eintrag) standSetzen(stand_ + 1);
    return ergebnis;
}

// Check and write share one Schreibweg call: the callback receives the bytes on disk, and passt
// decides on them whether text may replace them. If not, no text is returned, abweichend is set
// and geschrieben is false. An empty passt skips the check. The caller's vorlage supplies the
// other fields, while target, form and folder creation are fixed here.
DokumenteModell::Speicherung DokumenteModell::einwegSchreiben(const Pfad& datei, std::string_view text, const Passt& passt,
                                                             Schreibweg::Auftrag vorlage) {
    Speicherung s;
    vorlage.ziel = datei;
    vorlage.form = Schreibweg::Form::zeilen;
    vorlage.ordnerAnlegen = false;
    vorlage.aendern = [&](const std::optional<std::string>& platte) -> std::optional<std::string> {
        s.abweichend = passt && !passt(platte);
        if (s.abweichend) return std::nullopt;
        return std::string(text);
    };
    try {
        const Schreibweg::Ergebnis e = Schreibweg::aendern(vorlage);
        // Equal bytes need no write and are still saved.
        s.geschrieben = !s.abweichend;
        s.warnung = e.warnung;
    } catch (const DateiFehler& f) {
        // The callback may have set abweichend before the failure, so it is reset and meldung
        // alone tells the outcome.
        s.abweichend = false;
        s.meldung = "\u201E" + datei.filename().string() + "\u201C konnte nicht geschrieben werden: " + f.grund();
    }
    return s;
}

std::optional<std::string> DokumenteModell::koordiniertSchreiben(const Pfad& datei, std::string_view text) {
    return einwegSchreiben(datei, text).meldung;
}

// The callback tells an existing file from a missing one by whether platte holds a value, so an
// empty file counts as taken too. The throw follows once Schreibweg::aendern has returned and
// carries the existiert case on which neueDatei retries.
void DokumenteModell::neuAnlegen(const Pfad& datei, std::string_view text) {
    bool vergeben = false;
    Schreibweg::Auftrag a;
    a.ziel = datei;
    a.form = Schreibweg::Form::zeilen;
    a.ordnerAnlegen = false;
    a.aendern = [&](const std::optional<std::string>& platte) -> std::optional<std::string> {
        vergeben = platte.has_value();
        if (vergeben) return std::nullopt;
        return std::string(text);
    };
    Schreibweg::aendern(a);
    if (vergeben)
        throw DateiFehler(DateiFehlerFall::existiert, datei.filename().string(), "angelegt", DateiFehler::grundText(EEXIST));
}

std::optional<std::string> DokumenteModell::utf8Lesen(const Pfad& datei) {
    // Far above what the editor opens, and still a bound for a file that grew without end.
    static constexpr std::size_t grenze = 64u * 1024 * 1024;
    try {
        std::string text = Dateikoordinator::lesen(datei, grenze);
        // Bytes that are not valid UTF-8 give nothing instead of being converted, since writing a
        // converted text back would change the file.
        if (!Unicode::istGueltigesUtf8(text)) return std::nullopt;
        return text;
    } catch (const DateiFehler&) {
        return std::nullopt;
    }
}

bool DokumenteModell::ungespeichertSichern(std::string_view text, std::string_view name) {
    return ungespeichertSichernIn(appOrdner() / "Sicherungen", text, name, jetzt());
}

bool DokumenteModell::ungespeichertSichernIn(const Pfad& ordner, std::string_view text, std::string_view name,
                                             Zeitpunkt moment) {
    std::error_code ec;
    if (!fs::exists(ordner, ec)) {
        fs::create_directories(ordner, ec);
        ::chmod(ordner.c_str(), 0700);
    }
    // The name is a file's last component; anything else must not lead out of the folder.
    std::string sicher(name);
    for (char& c : sicher)
        if (c == '/' || c == '\0') c = '-';
    const std::string zeit = Werte::zeitstempel(moment);
    for (int n = 1; n <= maxVersuche; ++n) {
        // With the name "a/b.md" the first try ends in "_a-b.md.ungespeichert"; if that is taken,
        // the second puts "-2" after the time stamp.
        const std::string datei = zeit + (n > 1 ? "-" + std::to_string(n) : std::string()) + "_" + sicher + ".ungespeichert";
        try {
            Dateikoordinator::neuSchreiben(ordner / datei, text, 0600);
            return true;
        } catch (const DateiFehler& f) {
            // A taken name leads to the next number; another failure returns false at once, which
            // tells the caller that the text was not saved.
            if (f.fall() != DateiFehlerFall::existiert) return false;
        }
    }
    return false;
}
