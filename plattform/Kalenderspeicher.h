#pragma once
// The calendar store: a vdir collection, one folder per calendar (its title in the file
// "displayname"), one iCalendar file per event, as khal reads it and vdirsyncer syncs it.
// Events are written with libical; files the program did not write are read with care:
// no symlinks, at most 1 MiB, and a file that is no calendar is passed over, named to the
// caller and never rewritten.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plattform/Dateikennung.h"
#include "plattform/Fehler.h"

enum class KalenderFehlerFall { nichtGefunden, nichtSchreibbar, ungueltig };

class KalenderFehler : public FehlerMitFall<KalenderFehlerFall> {
public:
    using FehlerMitFall::FehlerMitFall;
};

class Kalenderspeicher {
public:
    enum class Zugriff { unbekannt, erlaubt, verweigert };

    struct Datum {
        int jahr = 1970;
        int monat = 1;
        int tag = 1;
        bool operator==(const Datum&) const = default;
    };

    struct Kalender {
        std::string id;     // the folder's name
        std::string titel;  // from "displayname"; the id when there is none
        bool aenderbar = false;
        bool operator==(const Kalender&) const = default;
    };

    // An event as read from its file.
    struct Ereignis {
        std::string ref;  // the file name
        std::string uid;
        std::string titel;
        std::optional<std::string> notiz;
        Datum beginn;
        // Hour and minute of the start as written (UTC starts in local time); none: all day.
        std::optional<int> stunde;
        std::optional<int> minute;
    };

    // What an event is to show.
    struct Eintrag {
        std::string titel;
        std::string notiz;
        std::optional<std::string> url;
        Datum von;
        Datum bis;  // last day, inclusive
        // Minutes after midnight of `von` (may reach into other days); none: all day.
        std::optional<std::int64_t> beginnMinuten;
        std::int64_t dauerMinuten = 60;
        std::optional<std::int64_t> alarmMinuten;
        bool jaehrlich = false;
    };

    static constexpr std::uintmax_t maxDateiGroesse = 1024 * 1024;

    // The events read before, by file and with the state of the file they came from, so
    // that a later listing reads and parses only the files that changed. Copies of a store
    // share them; a store made for another run can be given them.
    struct Lesekopien {
        struct Kopie {
            Dateikennung kennung;
            std::optional<Ereignis> ereignis;  // nothing: the file holds no event that parses
            bool unlesbar = false;             // no calendar this store reads (left as it is)
        };
        std::mutex sperre;
        std::string zone;  // UTC starts were turned into this zone's local time
        // By calendar folder, then by file name.
        std::map<std::filesystem::path, std::map<std::string, Kopie>> dateien;
    };

    explicit Kalenderspeicher(std::filesystem::path ordner,
                              std::shared_ptr<Lesekopien> kopien = std::make_shared<Lesekopien>());
    const std::shared_ptr<Lesekopien>& lesekopien() const { return kopien_; }
    const std::filesystem::path& ordner() const { return ordner_; }

    // erlaubt for an existing writable folder, unbekannt before it exists, else verweigert.
    Zugriff zugriff() const;
    // Creates the folder (0700) when missing; whether it can be written then.
    bool zugriffAnfragen();

    std::vector<Kalender> kalender() const;
    // Only the name of an existing subfolder counts; paths and dot names never do.
    std::optional<Kalender> kalenderMitId(std::string_view id) const;
    // A new calendar folder with a fresh UUID as its name; its id. Throws DateiFehler.
    std::string kalenderAnlegen(std::string_view titel);
    void titelSetzen(std::string_view id, std::string_view titel);
    // Removes the calendar's folder when nothing but its "displayname" is left in it.
    bool kalenderEntfernenWennLeer(std::string_view id);

    // All events of a calendar that parse, in file name order. The names of the ".ics" files
    // that are no readable calendar go to `unlesbar` when given.
    std::vector<Ereignis> ereignisse(std::string_view id, std::vector<std::string>* unlesbar = nullptr) const;
    // A new event file "<UID>.ics"; its ref. Throws DateiFehler.
    std::string anlegen(std::string_view id, const Eintrag& eintrag);
    // Rewrites the event `ref`, keeping its file, UID and the properties it does not set.
    // False when the event is gone. A file that is no readable calendar, or whose rewrite
    // would not read back the same, stays byte for byte: KalenderFehler (ungueltig).
    // Throws DateiFehler.
    bool aendern(std::string_view id, std::string_view ref, const Eintrag& eintrag);
    // False when the event is gone. Throws DateiFehler.
    bool loeschen(std::string_view id, std::string_view ref);

    // A fingerprint of names, sizes and modification times below the folder, so that a
    // change notice after the program's own writes can be told from an outside change.
    std::uint64_t stand() const;

    // The report on a file that is no readable calendar.
    static std::string unlesbarText(std::string_view ref);

    // The name of the local time zone (TZ, else /etc/localtime); empty when unknown.
    static std::string lokaleZone();

private:
    std::optional<std::filesystem::path> kalenderPfad(std::string_view id) const;
    std::optional<std::filesystem::path> ereignisPfad(std::string_view id, std::string_view ref) const;

    std::filesystem::path ordner_;
    std::shared_ptr<Lesekopien> kopien_;
};
