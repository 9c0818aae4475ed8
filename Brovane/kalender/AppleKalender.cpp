/*
 * Carries the task list into a calendar folder through Kalenderlauf and Kalenderspeicher, and
 * keeps its settings in QSettings. A request to abgleichStarten() waits for a quiet period, then
 * abgleichen() does the work on another thread with copies, and laufFertig() takes over the
 * result. One run is under way at a time, and requests made during it are folded into a single
 * further run. The folder is watched, and its state after a run is remembered so that the run's
 * own writes do not set off another.
 */
#include "Brovane/kalender/AppleKalender.h"

#include <QDir>
#include <QSettings>
#include <QtConcurrent/QtConcurrent>

#include "Brovane/ansicht/Text.h"

namespace {
// Keys of the stored settings; with a changed spelling the saved values would no longer be found.
constexpr const char* schluesselAn = "kalenderAbgleich";
constexpr const char* schluesselName = "kalenderName";
constexpr const char* schluesselErledigte = "kalenderErledigteBehalten";
constexpr const char* schluesselId = "kalenderID";
constexpr const char* schluesselOrdner = "kalenderOrdner";
}  // namespace

AppleKalender::AppleKalender(QObject* eltern) : AppleKalender(Umgebung{}, eltern) {}

AppleKalender::AppleKalender(Umgebung umgebung, QObject* eltern) : QObject(eltern), umgebung_(std::move(umgebung)) {
    // Has to come first, as einstellungen() falls back on this object when none is passed in.
    if (!umgebung_.einstellungen) eigeneEinstellungen_ = std::make_unique<QSettings>();
    QSettings& s = einstellungen();
    an_ = s.value(schluesselAn, false).toBool();
    if (s.contains(schluesselName)) name_ = utf8(s.value(schluesselName).toString());
    erledigteBehalten_ = s.value(schluesselErledigte, false).toBool();
    QString ordner = s.value(schluesselOrdner).toString();
    // An empty or relative path is not used: "kalender" leads to .calendars in the home directory.
    ordner_ = QDir::isAbsolutePath(ordner) && !ordner.isEmpty()
                  ? std::filesystem::path(utf8(ordner))
                  : std::filesystem::path(utf8(QDir::homePath())) / ".calendars";

    switch (Kalenderspeicher(ordner_).zugriff()) {
    case Kalenderspeicher::Zugriff::erlaubt: zugriff_ = Zugriff::erlaubt; break;
    case Kalenderspeicher::Zugriff::unbekannt: zugriff_ = Zugriff::unbekannt; break;
    case Kalenderspeicher::Zugriff::verweigert: zugriff_ = Zugriff::verweigert; break;
    }
    // Needs zugriff_ from above. The switch is also stored as off, so it stays off at the next
    // start.
    if (an_ && zugriff_ != Zugriff::erlaubt) anSetzen(false);

    wecker_.setSingleShot(true);
    connect(&wecker_, &QTimer::timeout, this, &AppleKalender::weckerPruefen);
    connect(&lauf_, &QFutureWatcher<Laufergebnis>::finished, this, &AppleKalender::laufFertig);
    connect(&beobachter_, &QFileSystemWatcher::directoryChanged, this, &AppleKalender::ordnerGeaendert);
    beobachtungErneuern();
}

AppleKalender::~AppleKalender() {
    // A run holds only copies, but its result must not arrive at a model that is gone.
    lauf_.waitForFinished();
}

QSettings& AppleKalender::einstellungen() const {
    return umgebung_.einstellungen ? *umgebung_.einstellungen : *eigeneEinstellungen_;
}

AppleKalender::Monoton AppleKalender::jetzt() const {
    return umgebung_.uhr ? umgebung_.uhr() : std::chrono::steady_clock::now();
}

// --- fields ------------------------------------------------------------------

void AppleKalender::anSetzen(bool wert) {
    // Stored even if the value is the same, while the signal goes out only on a change. The next
    // two setters work alike.
    einstellungen().setValue(schluesselAn, wert);
    if (an_ == wert) return;
    an_ = wert;
    emit anChanged();
}

void AppleKalender::nameSetzen(std::string wert) {
    einstellungen().setValue(schluesselName, qt(wert));
    if (name_ == wert) return;
    name_ = std::move(wert);
    emit nameChanged();
}

void AppleKalender::erledigteBehaltenSetzen(bool wert) {
    einstellungen().setValue(schluesselErledigte, wert);
    if (erledigteBehalten_ == wert) return;
    erledigteBehalten_ = wert;
    emit erledigteBehaltenChanged();
}

void AppleKalender::zugriffSetzen(Zugriff wert) {
    if (zugriff_ == wert) return;
    zugriff_ = wert;
    emit zugriffChanged();
}

void AppleKalender::statusSetzen(std::string wert) {
    if (status_ == wert) return;
    status_ = std::move(wert);
    emit statusChanged();
}

void AppleKalender::termineSetzen(std::int64_t wert) {
    if (termine_ == wert) return;
    termine_ = wert;
    emit termineChanged();
}

// An empty list counts as received too and lets abgleichen() pass. No run is started here.
void AppleKalender::letzteAufgabenSetzen(std::vector<Aufgabe> wert) {
    letzteAufgaben_ = std::move(wert);
    aufgabenErhalten_ = true;
}

// --- operations ----------------------------------------------------------------

bool AppleKalender::zugriffAnfragen() {
    if (zugriff_ == Zugriff::erlaubt) return true;
    Kalenderspeicher speicher(ordner_);
    if (speicher.zugriffAnfragen()) {
        zugriffSetzen(Zugriff::erlaubt);
        statusSetzen("");
        // The folder may exist only since this request, so the watch is set up again.
        beobachtungErneuern();
        return true;
    }
    zugriffSetzen(Zugriff::verweigert);
    statusSetzen("Kein Zugriff auf den Kalender. Der Ordner \u201E" + ordner_.string() +
                 "\u201C l\u00E4sst sich nicht anlegen oder beschreiben.");
    return false;
}

std::int64_t AppleKalender::anzahlTermine(const std::vector<Aufgabe>& aufgaben) const {
    return Kalenderlauf::anzahlTermine(aufgaben, erledigteBehalten_);
}

// Each call moves the due time and restarts the timer. With a delay of 2 s, requests at 0 s and
// 1.5 s lead to one run at 3.5 s.
void AppleKalender::abgleichStarten() {
    if (!an_ || zugriff_ != Zugriff::erlaubt) return;
    faellig_ = jetzt() + umgebung_.verzoegerung;
    wecker_.start(umgebung_.verzoegerung);
}

void AppleKalender::weckerPruefen() {
    // Nothing is due after a switch-off. Otherwise jetzt() decides, not the timer, as a clock
    // passed in may run differently.
    if (!faellig_) return;
    auto jetztMoment = jetzt();
    if (jetztMoment < *faellig_) {
        // The cast drops fractions, so one millisecond is added: 0.4 ms left becomes 1 ms instead
        // of 0.
        wecker_.start(std::chrono::duration_cast<std::chrono::milliseconds>(*faellig_ - jetztMoment) +
                      std::chrono::milliseconds(1));
        return;
    }
    faellig_.reset();
    abgleichen();
}

Kalenderlauf::Einstellungen AppleKalender::laufEinstellungen() const {
    Kalenderlauf::Einstellungen e{name_, erledigteBehalten_, std::nullopt};
    QVariant id = einstellungen().value(schluesselId);
    if (id.isValid() && !id.toString().isEmpty()) e.kalenderID = utf8(id.toString());
    return e;
}

void AppleKalender::abgleichen() {
    if (!an_ || zugriff_ != Zugriff::erlaubt) return;
    // Before the first finished load the list is empty, and a plan against it would
    // delete every event.
    if (!aufgabenErhalten_) return;
    // However many requests arrive during a run, laufFertig() starts just one more, with the tasks
    // and settings of that moment.
    if (laeuft_) {
        nochmal_ = true;
        return;
    }
    laeuft_ = true;
    laufGeneration_ = generation_;
    emit laufBegonnen();
    // The captures are evaluated on the calling thread, so the worker touches neither members nor
    // QSettings.
    lauf_.setFuture(QtConcurrent::run(
        [ordner = ordner_, kopien = lesekopien_, aufgaben = letzteAufgaben_, einstellungen = laufEinstellungen()]() {
            Kalenderspeicher speicher(ordner, kopien);
            Laufergebnis r;
            r.ergebnis = Kalenderlauf::abgleichen(speicher, aufgaben, einstellungen);
            r.stand = speicher.stand();
            return r;
        }));
}

void AppleKalender::laufFertig() {
    // Cleared first, or the abgleichen() at the end would only set nochmal_ again.
    laeuft_ = false;
    Laufergebnis r = lauf_.result();
    // Taken over even from an outdated run, because its writes are in the folder all the same.
    eigenerStand_ = r.stand;
    // A switch-off during the run has the last word.
    if (laufGeneration_ == generation_) {
        if (r.ergebnis.neueKalenderID) einstellungen().setValue(schluesselId, qt(*r.ergebnis.neueKalenderID));
        if (r.ergebnis.status) statusSetzen(*r.ergebnis.status);
        if (r.ergebnis.kalenderGefunden) termineSetzen(r.ergebnis.termine);
    }
    // Comes after the new ID is stored, so that a newly made calendar is watched too.
    beobachtungErneuern();
    emit laufBeendet();
    if (nochmal_) {
        nochmal_ = false;
        abgleichen();
    }
}

// Drops pending requests and raises generation_, so a run still under way cannot bring back status
// or count, even if the switch is turned on again before it ends. Without removal the calendar ID
// stays stored for later runs.
void AppleKalender::ausschalten(bool kalenderEntfernen) {
    faellig_.reset();
    wecker_.stop();
    nochmal_ = false;
    ++generation_;
    anSetzen(false);
    if (kalenderEntfernen && zugriff_ == Zugriff::erlaubt) {
        // One writer at a time: the removal waits for a run under way.
        lauf_.waitForFinished();
        Kalenderspeicher speicher(ordner_);
        // The ID is forgotten only after a successful removal; otherwise a later attempt still has
        // it.
        if (Kalenderlauf::kalenderEntfernen(speicher, laufEinstellungen())) einstellungen().remove(schluesselId);
        eigenerStand_ = speicher.stand();
    }
    termineSetzen(0);
    statusSetzen("");
}

// --- change notices --------------------------------------------------------------

void AppleKalender::beobachtungErneuern() {
    // Watching a directory does not cover its subfolders, so the calendar's own folder is added as
    // well. If the main folder is gone, the list stays empty and the old watches are removed.
    QStringList gewollt;
    if (std::filesystem::is_directory(ordner_)) {
        gewollt << qt(ordner_.string());
        auto e = laufEinstellungen();
        if (e.kalenderID)
            if (Kalenderspeicher(ordner_).kalenderMitId(*e.kalenderID))
                gewollt << qt((ordner_ / *e.kalenderID).string());
    }
    QStringList alt = beobachter_.directories();
    for (const auto& p : alt)
        if (!gewollt.contains(p)) beobachter_.removePath(p);
    for (const auto& p : gewollt)
        if (!alt.contains(p)) beobachter_.addPath(p);
}

void AppleKalender::ordnerGeaendert() {
    if (laeuft_) return;  // the run's own writes; its end takes the folder's new state
    auto stand = Kalenderspeicher(ordner_).stand();
    // A notice can arrive after the run has ended; an unchanged state means there is nothing new
    // to sync.
    if (eigenerStand_ && stand == *eigenerStand_) return;
    // Remembered at once, so repeated notices of the same change do not push the due time back.
    eigenerStand_ = stand;
    beobachtungErneuern();
    abgleichStarten();
}
