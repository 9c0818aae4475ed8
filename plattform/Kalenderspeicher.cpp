/*
 * Keeps calendars as folders below one root, with one .ics file per new event and the title in a
 * file named displayname. Names given by callers pass through kalenderPfad or ereignisPfad, which
 * return a path only for a plain name in a real folder. Writing builds or parses a libical tree,
 * fills it from an Eintrag, checks that its text reads back the same and hands that text to
 * Dateikoordinator. Listing parses just the files whose state differs from the copy in Lesekopien.
 * The libical work runs under one process-wide mutex; where the lock on the copies is needed too,
 * that one is taken first.
 */
#include "plattform/Kalenderspeicher.h"

#include <fcntl.h>
#include <libical/ical.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>

#include "plattform/Dateikoordinator.h"
#include "plattform/Uuid.h"

namespace fs = std::filesystem;

namespace {

// libical keeps global state (its zone table, error flag); one caller at a time.
std::mutex& icalSperre() {
    // The helpers below use libical without locking, so anlegen, aendern and ereignisse take this
    // mutex around them. It is not recursive: a helper that locked it again would deadlock.
    static std::mutex m;
    return m;
}

// Frees a root together with everything still attached to it. Children added to a tree therefore
// stay raw pointers and must not be freed on their own.
struct KomponenteLoeschen {
    void operator()(icalcomponent* k) const { icalcomponent_free(k); }
};
using Komponente = std::unique_ptr<icalcomponent, KomponenteLoeschen>;

// The name has to be a single path component. The leading-dot test rejects hidden entries as well
// as "." and "..", and a NUL would cut the name short in the system calls. "a.ics" passes,
// ".a.ics" and "x/a.ics" do not.
bool gueltigerName(std::string_view name) {
    return !name.empty() && name.front() != '.' && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// Asks the system instead of reading the mode bits, so a folder on a read-only mount counts as not
// writable too.
bool schreibbar(const fs::path& pfad) { return ::access(pfad.c_str(), W_OK) == 0; }

bool istOrdnerOhneLink(const fs::path& pfad) {
    std::error_code f;
    // symlink_status looks at the entry itself, so a link that points to a folder gives false, as
    // does a missing entry.
    auto s = fs::symlink_status(pfad, f);
    return !f && fs::is_directory(s);
}

// A file that is no symlink, is regular and not larger than `max`; nothing otherwise.
// `kennung` gets the state of the file that was read.
std::optional<std::string> sicherLesen(const fs::path& pfad, std::uintmax_t max,
                                       std::optional<Dateikennung>* kennung = nullptr) {
    // O_NOFOLLOW makes the open fail when the last component is a link. O_NONBLOCK keeps it from
    // hanging on a named pipe that has no writer; the S_ISREG test below then turns the pipe away.
    int fd = ::open(pfad.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> inhalt;
    // Checked on the open descriptor, so type and size belong to the file that is read even if the
    // name is given to another one meanwhile.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) <= max) {
        // Noted before the first byte is read: taken afterwards, the state could already describe
        // newer content than the text holds.
        if (kennung) *kennung = Dateikennung::vonOffener(fd);
        std::string text(static_cast<std::size_t>(st.st_size), '\0');
        std::size_t gelesen = 0;
        bool ok = true;
        while (gelesen < text.size()) {
            ssize_t n = ::read(fd, text.data() + gelesen, text.size() - gelesen);
            if (n < 0 && errno == EINTR) continue;
            // An early end means that the file shrank after fstat; the text is then cut to what
            // was read. A read error gives nothing.
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            gelesen += static_cast<std::size_t>(n);
        }
        text.resize(gelesen);
        if (ok) inhalt = std::move(text);
    }
    ::close(fd);
    return inhalt;
}

std::chrono::sys_days tage(const Kalenderspeicher::Datum& d) {
    return std::chrono::year_month_day{std::chrono::year{d.jahr}, std::chrono::month{static_cast<unsigned>(d.monat)},
                                       std::chrono::day{static_cast<unsigned>(d.tag)}};
}

// Reverse of tage. Going through a day count lets the library handle month ends and leap years: 28
// February plus one day is the 29th in 2024 and 1 March in 2023.
Kalenderspeicher::Datum datum(std::chrono::sys_days t) {
    std::chrono::year_month_day ymd{t};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

// The null date is already marked as date-only, so libical writes the value without a time of day.
icaltimetype tagWert(const Kalenderspeicher::Datum& d) {
    icaltimetype t = icaltime_null_date();
    t.year = d.jahr;
    t.month = d.monat;
    t.day = d.tag;
    return t;
}

// A clock reading without zone or seconds. minutenzahl counts from 1 January 1970, 00:00, with
// 1440 minutes to every day, so sums on it know nothing of summer time.
struct Wanduhr {
    Kalenderspeicher::Datum tag;
    int stunde = 0;
    int minute = 0;
    std::int64_t minutenzahl() const {
        return static_cast<std::int64_t>(tage(tag).time_since_epoch().count()) * 1440 + stunde * 60 + minute;
    }
    static Wanduhr aus(std::int64_t minutenzahl) {
        // Rounds the day down for times before 1970, where plain division would round towards
        // zero. For -1 the day is -(1440 / 1440) = -1 and the rest 1439, which is 31 December
        // 1969, 23:59.
        auto tagzahl = minutenzahl >= 0 ? minutenzahl / 1440 : -((-minutenzahl + 1439) / 1440);
        auto rest = minutenzahl - tagzahl * 1440;
        return {datum(std::chrono::sys_days{std::chrono::days{tagzahl}}), static_cast<int>(rest / 60),
                static_cast<int>(rest % 60)};
    }
};

// Reads the clock value in the local zone. A result of -1 means that mktime could not convert it;
// fuellen checks for that and then counts in plain minutes.
std::time_t alsZeitpunkt(const Wanduhr& w) {
    std::tm tm{};
    tm.tm_year = w.tag.jahr - 1900;
    tm.tm_mon = w.tag.monat - 1;
    tm.tm_mday = w.tag.tag;
    tm.tm_hour = w.stunde;
    tm.tm_min = w.minute;
    // Lets mktime find out whether summer time applies on that day; a fixed 0 would shift times in
    // summer.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// Seconds are dropped: 08:30:59 becomes 08:30.
Wanduhr alsWanduhr(std::time_t t, bool utc) {
    std::tm tm{};
    if (utc)
        gmtime_r(&t, &tm);
    else
        localtime_r(&t, &tm);
    return {{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday}, tm.tm_hour, tm.tm_min};
}

// With a null zone the value carries no zone of its own and fuellen names it by a TZID parameter;
// with the UTC zone libical writes the closing Z.
icaltimetype zeitWert(const Wanduhr& w, icaltimezone* zone) {
    icaltimetype t = icaltime_null_time();
    t.year = w.tag.jahr;
    t.month = w.tag.monat;
    t.day = w.tag.tag;
    t.hour = w.stunde;
    t.minute = w.minute;
    t.second = 0;
    t.is_date = 0;
    t.zone = zone;
    return t;
}

icalcomponent* erstesEreignis(icalcomponent* wurzel) {
    if (icalcomponent_isa(wurzel) == ICAL_VEVENT_COMPONENT) return wurzel;
    // The first event in file order stands for the whole file, in listings as in aendern. Further
    // events in the same calendar are neither shown nor changed.
    return icalcomponent_get_first_component(wurzel, ICAL_VEVENT_COMPONENT);
}

void eigenschaftenEntfernen(icalcomponent* k, icalproperty_kind art) {
    // Asks for the first one anew each round, because the iteration cannot go on from a property
    // that was just removed. Removing only detaches it, hence the separate free.
    while (icalproperty* p = icalcomponent_get_first_property(k, art)) {
        icalcomponent_remove_property(k, p);
        icalproperty_free(p);
    }
}

void teileEntfernen(icalcomponent* k, icalcomponent_kind art, const char* tzid = nullptr) {
    // Collected first and removed afterwards, since the component holds the position of the
    // iteration itself and a removal in between would disturb it.
    std::vector<icalcomponent*> weg;
    for (icalcomponent* c = icalcomponent_get_first_component(k, art); c;
         c = icalcomponent_get_next_component(k, art)) {
        // With a tzid, just the parts carrying exactly that TZID go; a part without one stays.
        if (tzid) {
            icalproperty* p = icalcomponent_get_first_property(c, ICAL_TZID_PROPERTY);
            if (!p || std::strcmp(icalproperty_get_tzid(p), tzid) != 0) continue;
        }
        weg.push_back(c);
    }
    for (auto* c : weg) {
        icalcomponent_remove_component(k, c);
        icalcomponent_free(c);
    }
}

struct LokaleZone {
    std::string tzid;
    icalcomponent* vtimezone = nullptr;  // kept for the program's life
};

// The local zone as a VTIMEZONE whose TZID is the zone's name ("Europe/Berlin"), as khal
// and other programs name it, not libical's prefixed one. Nothing when the zone is unknown.
const LokaleZone* lokaleIcalZone() {
    // Worked out on the first call, with icalSperre held by the caller of fuellen. An empty,
    // unknown or UTC zone gives nothing, which sends fuellen into its UTC branch.
    static std::optional<LokaleZone> zone = []() -> std::optional<LokaleZone> {
        std::string name = Kalenderspeicher::lokaleZone();
        if (name.empty() || name == "UTC") return std::nullopt;
        icaltimezone* builtin = icaltimezone_get_builtin_timezone(name.c_str());
        if (!builtin) return std::nullopt;
        icalcomponent* vtz = icaltimezone_get_component(builtin);
        if (!vtz) return std::nullopt;
        // The component belongs to libical's own zone table. Changing the TZID on a clone leaves
        // that table as it is.
        vtz = icalcomponent_new_clone(vtz);
        eigenschaftenEntfernen(vtz, ICAL_TZID_PROPERTY);
        icalcomponent_add_property(vtz, icalproperty_new_tzid(name.c_str()));
        return LokaleZone{name, vtz};
    }();
    return zone ? &*zone : nullptr;
}

// Fills `ereignis` with what the entry sets; everything else of it stays.
void fuellen(icalcomponent* kalender, icalcomponent* ereignis, const Kalenderspeicher::Eintrag& e, int sequenz) {
    // Clearing first keeps a second call from doubling properties, and lets an emptied note or URL
    // disappear. DURATION has to go because an event may not have it beside DTEND. The UID is not
    // in the list and so survives a change.
    for (auto art : {ICAL_SUMMARY_PROPERTY, ICAL_DESCRIPTION_PROPERTY, ICAL_URL_PROPERTY, ICAL_DTSTART_PROPERTY,
                     ICAL_DTEND_PROPERTY, ICAL_DURATION_PROPERTY, ICAL_RRULE_PROPERTY, ICAL_DTSTAMP_PROPERTY,
                     ICAL_SEQUENCE_PROPERTY})
        eigenschaftenEntfernen(ereignis, art);
    // Drops all earlier alarms, including those set by other programs; at most the one from
    // alarmMinuten comes back below.
    teileEntfernen(ereignis, ICAL_VALARM_COMPONENT);

    icalcomponent_add_property(ereignis, icalproperty_new_dtstamp(icaltime_current_time_with_zone(
                                             icaltimezone_get_utc_timezone())));
    icalcomponent_add_property(ereignis, icalproperty_new_sequence(sequenz));
    icalcomponent_add_property(ereignis, icalproperty_new_summary(e.titel.c_str()));
    if (!e.notiz.empty()) icalcomponent_add_property(ereignis, icalproperty_new_description(e.notiz.c_str()));
    if (e.url) icalcomponent_add_property(ereignis, icalproperty_new_url(e.url->c_str()));

    auto von = tage(e.von);
    // An end before the start is pulled up to the start. A whole-day entry from 5 May to 3 May
    // thus covers 5 May and gets 6 May as its DTEND.
    auto bis = std::max(tage(e.bis), von);
    if (!e.beginnMinuten) {
        icalcomponent_add_property(ereignis, icalproperty_new_dtstart(tagWert(e.von)));
        // iCalendar's end is exclusive: the day after the last one.
        icalcomponent_add_property(ereignis, icalproperty_new_dtend(tagWert(datum(bis + std::chrono::days{1}))));
    } else {
        // Passing through the minute count lets a start beyond midnight roll over: 1500 minutes on
        // 1 May become 2 May, 01:00.
        Wanduhr beginn = Wanduhr::aus(static_cast<std::int64_t>(von.time_since_epoch().count()) * 1440 +
                                      *e.beginnMinuten);
        // The days between both dates plus the duration: 1 May to 2 May with 90 minutes gives 1440
        // + 90 = 1530. A negative duration counts as none.
        std::int64_t spanne = (bis - von).count() * 1440 + std::max<std::int64_t>(e.dauerMinuten, 0);
        const LokaleZone* zone = lokaleIcalZone();
        std::time_t start = alsZeitpunkt(beginn);
        if (zone) {
            // The end by the clock on the wall after the real span; never before the start,
            // which a span over the autumn change could give.
            Wanduhr ende = start == -1 ? Wanduhr::aus(beginn.minutenzahl() + spanne)
                                       : alsWanduhr(start + spanne * 60, false);
            // If 02:30 is taken as summer time on Berlin's autumn change, 45 minutes later the
            // clock shows 02:15, which is before the start. The end then becomes 03:15 by plain
            // addition.
            if (ende.minutenzahl() < beginn.minutenzahl()) ende = Wanduhr::aus(beginn.minutenzahl() + spanne);
            // Written as wall-clock values with the zone's name, read back as written.
            icalproperty* p = icalproperty_new_dtstart(zeitWert(beginn, nullptr));
            // This name must equal the TZID of the VTIMEZONE added below, or readers cannot
            // resolve the time.
            icalproperty_add_parameter(p, icalparameter_new_tzid(zone->tzid.c_str()));
            icalcomponent_add_property(ereignis, p);
            p = icalproperty_new_dtend(zeitWert(ende, nullptr));
            icalproperty_add_parameter(p, icalparameter_new_tzid(zone->tzid.c_str()));
            icalcomponent_add_property(ereignis, p);
            // Replaces the definition of this zone instead of adding a second one at every change.
            // Definitions of other zones stay, as other events in the file may refer to them.
            teileEntfernen(kalender, ICAL_VTIMEZONE_COMPONENT, zone->tzid.c_str());
            icalcomponent_add_component(kalender, icalcomponent_new_clone(zone->vtimezone));
        } else {
            icaltimezone* utc = icaltimezone_get_utc_timezone();
            // Without a zone name to write, the same instant is stored in UTC. UTC has no clock
            // changes, so the end may be found by adding plain minutes.
            Wanduhr b = start == -1 ? beginn : alsWanduhr(start, true);
            icalcomponent_add_property(ereignis, icalproperty_new_dtstart(zeitWert(b, utc)));
            icalcomponent_add_property(ereignis,
                                       icalproperty_new_dtend(zeitWert(Wanduhr::aus(b.minutenzahl() + spanne), utc)));
        }
    }
    if (e.jaehrlich) {
        icalrecurrencetype r;
        // Marks the BY lists of the rule as unused; without it they would hold whatever bytes were
        // on the stack.
        icalrecurrencetype_clear(&r);
        r.freq = ICAL_YEARLY_RECURRENCE;
        r.interval = 1;
        icalcomponent_add_property(ereignis, icalproperty_new_rrule(r));
    }
    if (e.alarmMinuten) {
        icalcomponent* alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
        icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
        icaltriggertype trigger;
        std::memset(&trigger, 0, sizeof trigger);
        // libical takes the duration of a trigger only when its time is null.
        trigger.time = icaltime_null_time();
        // Negative means before the start: 15 minutes become -900 seconds.
        trigger.duration = icaldurationtype_from_int(static_cast<int>(-*e.alarmMinuten * 60));
        icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
        // iCalendar requires a description in a DISPLAY alarm, so the title serves as its text.
        icalcomponent_add_property(alarm, icalproperty_new_description(e.titel.c_str()));
        icalcomponent_add_component(ereignis, alarm);
    }
}

std::string alsText(icalcomponent* k) {
    // The _r form hands over memory that the caller must free, unlike the plain form, whose buffer
    // libical reuses.
    char* roh = icalcomponent_as_ical_string_r(k);
    std::string text = roh ? roh : "";
    free(roh);
    return text;
}

Komponente parsen(const std::string& text) {
    // libical reads up to the first NUL; what follows it would be lost by a rewrite.
    if (text.find('\0') != std::string::npos) return {};
    Komponente k(icalparser_parse_string(text.c_str()));
    // The error value is global and outlasts the call, so it is reset before the next user of
    // libical could take it for its own.
    icalerror_clear_errno();
    return k;
}

// A calendar this store reads and may rewrite: one VCALENDAR that libical read without an
// error (it would write its X-LIC-ERROR lines back into the file), whose first event, when
// there is one, has a UID. A bare VEVENT or a misspelt BEGIN line is no calendar: libical
// would write it back without the calendar around it, or as nothing.
Komponente kalenderParsen(const std::string& text) {
    Komponente k = parsen(text);
    if (!k || icalcomponent_isa(k.get()) != ICAL_VCALENDAR_COMPONENT) return {};
    if (icalcomponent_count_errors(k.get()) > 0) return {};
    // A calendar without any event passes. It is readable, and ereignisAus merely finds nothing to
    // show in it.
    if (icalcomponent* ev = icalcomponent_get_first_component(k.get(), ICAL_VEVENT_COMPONENT)) {
        const char* uid = icalcomponent_get_uid(ev);
        if (!uid || !*uid) return {};
    }
    return k;
}

// Empty both when there is no event and when the event has no UID.
std::string ersteUid(icalcomponent* wurzel) {
    icalcomponent* ev = erstesEreignis(wurzel);
    const char* uid = ev ? icalcomponent_get_uid(ev) : nullptr;
    return uid ? uid : "";
}

// The text to write for `wurzel`, only when it reads back as the same calendar with the
// same UID; a value libical cannot carry through its own writer (a CR in the UID) would
// otherwise be lost or changed on the way.
std::string geprueftAlsText(icalcomponent* wurzel, std::string_view ref) {
    std::string text = alsText(wurzel);
    Komponente zurueck = kalenderParsen(text);
    // Comparing the second writing with the first also catches differences outside the UID. The
    // callers do this before they touch the file, so the exception leaves the disk unchanged.
    if (text.empty() || !zurueck || ersteUid(zurueck.get()) != ersteUid(wurzel) || alsText(zurueck.get()) != text)
        throw KalenderFehler(KalenderFehlerFall::ungueltig,
                             "\u201E" + std::string(ref) +
                                 "\u201C l\u00E4sst sich nicht verlustfrei schreiben und bleibt unver\u00E4ndert.");
    return text;
}

// The event of a file's text; nothing when it holds none with a start. `unlesbar` tells that
// the text is no calendar this store reads. Under icalSperre.
std::optional<Kalenderspeicher::Ereignis> ereignisAus(const std::string& name, const std::string& text,
                                                       bool& unlesbar) {
    Komponente wurzel = kalenderParsen(text);
    // Set just for text that is no acceptable calendar. One without an event or start also returns
    // nothing, but leaves this false, so the listing passes over it silently.
    unlesbar = !wurzel;
    if (!wurzel) return std::nullopt;
    icalcomponent* ev = erstesEreignis(wurzel.get());
    if (!ev) return std::nullopt;
    icalproperty* start = icalcomponent_get_first_property(ev, ICAL_DTSTART_PROPERTY);
    if (!start) return std::nullopt;
    icaltimetype t = icalproperty_get_dtstart(start);
    if (icaltime_is_null_time(t)) return std::nullopt;
    Kalenderspeicher::Ereignis e;
    e.ref = name;
    if (const char* uid = icalcomponent_get_uid(ev)) e.uid = uid;
    if (const char* titel = icalcomponent_get_summary(ev)) e.titel = titel;
    if (icalcomponent_get_first_property(ev, ICAL_DESCRIPTION_PROPERTY))
        if (const char* notiz = icalcomponent_get_description(ev)) e.notiz = notiz;
    if (!t.is_date && icaltime_is_utc(t)) {
        // Written in UTC by another program: the start as the local clock shows it.
        Wanduhr w = alsWanduhr(icaltime_as_timet(t), false);
        // The date comes from the converted time as well, since it can move: 22:30 UTC on 30 June
        // is 00:30 on 1 July in Berlin.
        e.beginn = w.tag;
        e.stunde = w.stunde;
        e.minute = w.minute;
    } else {
        // Any start not in UTC is taken as written. For a date-only start, hour and minute are not
        // assigned.
        e.beginn = {t.year, t.month, t.day};
        if (!t.is_date) {
            e.stunde = t.hour;
            e.minute = t.minute;
        }
    }
    return e;
}

}  // namespace

// Stores given the same copies share what they have parsed. A null pointer is replaced by fresh
// copies, so that ereignisse can use them without a check.
Kalenderspeicher::Kalenderspeicher(fs::path ordner, std::shared_ptr<Lesekopien> kopien)
    : ordner_(std::move(ordner)), kopien_(kopien ? std::move(kopien) : std::make_shared<Lesekopien>()) {}

std::string Kalenderspeicher::unlesbarText(std::string_view ref) {
    return "\u201E" + std::string(ref) + "\u201C ist keine lesbare Kalenderdatei und bleibt unver\u00E4ndert.";
}

// TZ wins over the system setting. A leading colon and everything up to "zoneinfo/" (nine
// characters) are cut off: ":/usr/share/zoneinfo/Europe/Berlin" gives "Europe/Berlin". A TZ value
// without that part is returned as it stands, which need not be a name libical knows.
std::string Kalenderspeicher::lokaleZone() {
    auto nachZoneinfo = [](std::string s) {
        auto p = s.find("zoneinfo/");
        return p == std::string::npos ? s : s.substr(p + 9);
    };
    if (const char* tz = std::getenv("TZ"); tz && *tz) {
        std::string s = tz[0] == ':' ? tz + 1 : tz;
        return nachZoneinfo(s);
    }
    std::error_code f;
    auto ziel = fs::read_symlink("/etc/localtime", f);
    // Where /etc/localtime is no link, or points outside a zoneinfo folder, no name can be derived
    // and the result is empty.
    if (f) return {};
    std::string s = ziel.string();
    return s.find("zoneinfo/") == std::string::npos ? std::string{} : nachZoneinfo(s);
}

Kalenderspeicher::Zugriff Kalenderspeicher::zugriff() const {
    std::error_code f;
    auto s = fs::status(ordner_, f);
    // Tested before the error code, because status may report a missing folder through that code
    // too. Missing means undecided, not refused: zugriffAnfragen can still create the folder.
    if (s.type() == fs::file_type::not_found) return Zugriff::unbekannt;
    if (!f && fs::is_directory(s) && schreibbar(ordner_)) return Zugriff::erlaubt;
    return Zugriff::verweigert;
}

bool Kalenderspeicher::zugriffAnfragen() {
    std::error_code f;
    if (!fs::exists(ordner_, f)) {
        if (ordner_.has_parent_path()) fs::create_directories(ordner_.parent_path(), f);
        // EEXIST is accepted, as another process may have made the folder in the meantime. Whether
        // it is a writable folder is decided by zugriff below.
        if (::mkdir(ordner_.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return zugriff() == Zugriff::erlaubt;
}

std::optional<fs::path> Kalenderspeicher::kalenderPfad(std::string_view id) const {
    if (!gueltigerName(id) || id == "..") return std::nullopt;
    fs::path pfad = ordner_ / fs::path(std::string(id));
    // A linked folder counts as absent, so a calendar id does not lead out of ordner_ through a
    // link.
    if (!istOrdnerOhneLink(pfad)) return std::nullopt;
    return pfad;
}

// Checks the form of the name but not whether the file exists; that is left to the callers. The
// ending is compared exactly, so "a.ICS" is refused.
std::optional<fs::path> Kalenderspeicher::ereignisPfad(std::string_view id, std::string_view ref) const {
    auto kalender = kalenderPfad(id);
    if (!kalender || !gueltigerName(ref) || !ref.ends_with(".ics")) return std::nullopt;
    return *kalender / fs::path(std::string(ref));
}

std::vector<Kalenderspeicher::Kalender> Kalenderspeicher::kalender() const {
    std::vector<Kalender> liste;
    std::error_code f;
    for (fs::directory_iterator it(ordner_, f), ende; !f && it != ende; it.increment(f)) {
        std::string name = it->path().filename().string();
        // Files, links and hidden entries drop out here, since kalenderMitId returns nothing for
        // them.
        if (auto k = kalenderMitId(name)) liste.push_back(std::move(*k));
    }
    // Directory order is unspecified; sorting by id gives the same list on every call.
    std::sort(liste.begin(), liste.end(), [](const Kalender& a, const Kalender& b) { return a.id < b.id; });
    return liste;
}

std::optional<Kalenderspeicher::Kalender> Kalenderspeicher::kalenderMitId(std::string_view id) const {
    auto pfad = kalenderPfad(id);
    if (!pfad) return std::nullopt;
    // The id serves as the title until displayname can be read. A missing file or one above 65536
    // bytes keeps it, whereas an empty file gives an empty title.
    Kalender k{std::string(id), std::string(id), schreibbar(*pfad)};
    if (auto titel = sicherLesen(*pfad / "displayname", 64 * 1024)) {
        while (!titel->empty() && (titel->back() == '\n' || titel->back() == '\r')) titel->pop_back();
        k.titel = std::move(*titel);
    }
    return k;
}

// The folder is named by a new UUID, so the title may hold any characters and can change without a
// rename. The root folder must exist already, as mkdir creates just the last level.
std::string Kalenderspeicher::kalenderAnlegen(std::string_view titel) {
    std::string id = Uuid::neu();
    fs::path pfad = ordner_ / id;
    if (::mkdir(pfad.c_str(), 0700) != 0)
        throw DateiFehler(DateiFehlerFall::nichtSchreibbar, id, "angelegt", DateiFehler::grundText(errno));
    Dateikoordinator::schreiben(pfad / "displayname", titel);
    return id;
}

void Kalenderspeicher::titelSetzen(std::string_view id, std::string_view titel) {
    auto pfad = kalenderPfad(id);
    if (!pfad) throw KalenderFehler(KalenderFehlerFall::nichtGefunden, "Kalender nicht gefunden.");
    Dateikoordinator::schreiben(*pfad / "displayname", titel);
}

bool Kalenderspeicher::kalenderEntfernenWennLeer(std::string_view id) {
    auto pfad = kalenderPfad(id);
    if (!pfad) return false;
    std::error_code f;
    // Any entry besides displayname keeps the calendar, whether or not it is an event file.
    for (fs::directory_iterator it(*pfad, f), ende; !f && it != ende; it.increment(f))
        if (it->path().filename() != "displayname") return false;
    if (f) return false;
    fs::remove(*pfad / "displayname", f);
    // rmdir removes nothing but an empty folder, so an event that arrived after the loop is kept
    // and the result is false.
    return ::rmdir(pfad->c_str()) == 0;
}

std::vector<Kalenderspeicher::Ereignis> Kalenderspeicher::ereignisse(std::string_view id,
                                                                     std::vector<std::string>* unlesbar) const {
    std::vector<Ereignis> liste;
    auto pfad = kalenderPfad(id);
    if (!pfad) return liste;
    // Taken before the first file is opened, so verlaesslichNach compares file times with a moment
    // no later than any of the reads.
    const std::int64_t beginn = Dateikennung::jetztNs();
    std::vector<std::string> namen;
    std::error_code f;
    for (fs::directory_iterator it(*pfad, f), ende; !f && it != ende; it.increment(f)) {
        std::string name = it->path().filename().string();
        if (gueltigerName(name) && name.ends_with(".ics")) namen.push_back(std::move(name));
    }
    std::sort(namen.begin(), namen.end());

    // Only files whose state differs from the one read before are read again; the copies
    // of this calendar are replaced by what this listing found, so gone files drop out.
    Lesekopien& kopien = *kopien_;
    // Held until the end, file reads included, because vorher refers into the shared map. Other
    // listings on the same copies wait meanwhile.
    std::lock_guard kopienSperre(kopien.sperre);
    // The copies hold UTC starts already converted to the local clock, so they are all void once
    // the zone changes.
    if (std::string zone = lokaleZone(); kopien.zone != zone) {
        kopien.dateien.clear();
        kopien.zone = std::move(zone);
    }
    auto& vorher = kopien.dateien[*pfad];
    std::map<std::string, Lesekopien::Kopie> jetzt;
    for (const auto& name : namen) {
        const fs::path datei = *pfad / name;
        // Looks at the entry itself, not a link's target. A linked .ics file gets a state here,
        // but sicherLesen refuses it and it is reported as unreadable.
        const auto kennung = Dateikennung::von(datei, false);
        // Deleted since the directory was read: it is left out and not called unreadable.
        if (!kennung) continue;
        if (auto it = vorher.find(name); it != vorher.end() && it->second.kennung == *kennung) {
            if (it->second.ereignis) liste.push_back(*it->second.ereignis);
            if (it->second.unlesbar && unlesbar) unlesbar->push_back(name);
            // Moves the map node without copying the event. This must follow the uses of
            // it->second above, as the entry leaves vorher here.
            jetzt.insert(vorher.extract(it));
            continue;
        }
        std::optional<Dateikennung> gelesen;
        auto text = sicherLesen(datei, maxDateiGroesse, &gelesen);
        // No copy is kept for a file that could not be read, so the next listing tries it again.
        if (!text) {
            if (unlesbar) unlesbar->push_back(name);
            continue;
        }
        std::optional<Ereignis> e;
        bool keinKalender = false;
        {
            // Covers the parsing alone, so reading from the disk does not hold up other users of
            // libical.
            std::lock_guard sperre(icalSperre());
            e = ereignisAus(name, *text, keinKalender);
        }
        // Stores the state of the file actually opened, which may be newer than kennung. A file
        // written a second before the listing gets no copy and is parsed again next time. The
        // event is copied here, before the push_back below moves it away.
        if (gelesen && gelesen->verlaesslichNach(beginn))
            jetzt.insert_or_assign(name, Lesekopien::Kopie{*gelesen, e, keinKalender});
        if (keinKalender && unlesbar) unlesbar->push_back(name);
        if (e) liste.push_back(std::move(*e));
    }
    // Whatever was not carried over into jetzt disappears with the old map.
    vorher = std::move(jetzt);
    return liste;
}

std::string Kalenderspeicher::anlegen(std::string_view id, const Eintrag& eintrag) {
    auto kalender = kalenderPfad(id);
    if (!kalender) throw KalenderFehler(KalenderFehlerFall::nichtGefunden, "Kalender nicht gefunden.");
    // One UUID serves as both the event's UID and its file name.
    std::string uid = Uuid::neu();
    std::string name = uid + ".ics";
    std::string text;
    {
        std::lock_guard sperre(icalSperre());
        Komponente wurzel(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
        icalcomponent_add_property(wurzel.get(), icalproperty_new_prodid("-//Mervask//Brovane//DE"));
        icalcomponent_add_property(wurzel.get(), icalproperty_new_version("2.0"));
        icalcomponent* ev = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        icalcomponent_add_property(ev, icalproperty_new_uid(uid.c_str()));
        // From here on the root owns the event, so an exception further down frees both.
        icalcomponent_add_component(wurzel.get(), ev);
        fuellen(wurzel.get(), ev, eintrag, 0);
        text = geprueftAlsText(wurzel.get(), name);
    }
    // Written after the libical lock is released. neuSchreiben refuses an existing file, so a new
    // event cannot replace another one.
    Dateikoordinator::neuSchreiben(*kalender / name, text, 0600);
    return name;
}

bool Kalenderspeicher::aendern(std::string_view id, std::string_view ref, const Eintrag& eintrag) {
    auto pfad = ereignisPfad(id, ref);
    if (!pfad) return false;
    std::error_code f;
    // A missing file gives false, while one that exists but cannot be read throws, so the caller
    // can tell the two apart.
    if (fs::symlink_status(*pfad, f).type() == fs::file_type::not_found) return false;
    // A file that is there but no calendar stays as it is: a rewrite would lose what
    // libical did not read.
    auto alt = sicherLesen(*pfad, maxDateiGroesse);
    if (!alt) throw KalenderFehler(KalenderFehlerFall::ungueltig, Kalenderspeicher::unlesbarText(ref));
    std::string text;
    {
        std::lock_guard sperre(icalSperre());
        Komponente wurzel = kalenderParsen(*alt);
        if (!wurzel) throw KalenderFehler(KalenderFehlerFall::ungueltig, Kalenderspeicher::unlesbarText(ref));
        icalcomponent* ev = icalcomponent_get_first_component(wurzel.get(), ICAL_VEVENT_COMPONENT);
        if (!ev) return false;
        int sequenz = 0;
        if (icalproperty* p = icalcomponent_get_first_property(ev, ICAL_SEQUENCE_PROPERTY))
            sequenz = icalproperty_get_sequence(p);
        // Each change raises the number so that other programs recognise the newer version: 4
        // becomes 5, and a missing or negative one becomes 1.
        fuellen(wurzel.get(), ev, eintrag, std::max(sequenz, 0) + 1);
        text = geprueftAlsText(wurzel.get(), ref);
    }
    Dateikoordinator::schreiben(*pfad, text);
    return true;
}

bool Kalenderspeicher::loeschen(std::string_view id, std::string_view ref) {
    auto pfad = ereignisPfad(id, ref);
    if (!pfad) return false;
    std::error_code f;
    auto s = fs::symlink_status(*pfad, f);
    // Links and folders are refused along with missing entries; only a regular file is deleted.
    if (f || !fs::is_regular_file(s)) return false;
    if (::unlink(pfad->c_str()) != 0) {
        // The file vanished after the check, which counts the same as never having been there.
        if (errno == ENOENT) return false;
        throw DateiFehler(DateiFehlerFall::nichtSchreibbar, std::string(ref), "entfernt",
                          DateiFehler::grundText(errno));
    }
    return true;
}

// Condenses paths, sizes and modification times of the root's entries and those one level below
// into one number, without opening the files. A caller can compare it with an earlier result to
// notice changes; a missing root gives the start value.
std::uint64_t Kalenderspeicher::stand() const {
    std::uint64_t h = 14695981039346656037ull;
    auto mischen = [&h](std::string_view s) {
        for (unsigned char c : s) {
            h ^= c;
            h *= 1099511628211ull;
        }
        // Closes each text with a byte that UTF-8 never contains. Without it, "ab" followed by "c"
        // would mix to the same number as "a" followed by "bc".
        h ^= 0xFF;
        h *= 1099511628211ull;
    };
    auto eintragMischen = [&](const fs::path& p) {
        struct stat st {};
        mischen(p.string());
        // An entry that vanished after the scan contributes its path alone.
        if (::lstat(p.c_str(), &st) == 0) {
            mischen(std::to_string(st.st_size));
            mischen(std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec));
        }
    };
    std::vector<fs::path> pfade;
    std::error_code f;
    for (fs::directory_iterator it(ordner_, f), ende; !f && it != ende; it.increment(f)) {
        pfade.push_back(it->path());
        if (istOrdnerOhneLink(it->path())) {
            std::error_code f2;
            for (fs::directory_iterator j(it->path(), f2), e2; !f2 && j != e2; j.increment(f2))
                pfade.push_back(j->path());
        }
    }
    // The mixing depends on order and directory order is unspecified, so without sorting an
    // unchanged folder could yield different numbers.
    std::sort(pfade.begin(), pfade.end());
    for (const auto& p : pfade) eintragMischen(p);
    return h;
}
