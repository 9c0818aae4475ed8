#pragma once
// One blocking HTTPS GET over libcurl, and the address helpers around it.
// The request blocks its thread for up to the total time-out: never call it on
// the GUI thread.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plattform/Fehler.h"

enum class NetzFehlerFall {
    // The answer was not a plain 200 (any other status, also 2xx and unfollowed redirects).
    schlechteAntwort,
    // The address (or a redirect target) is not https.
    nichtHttps,
    ungueltigeAdresse,
    zuGross,
    zeitUeberschritten,
    hostUnbekannt,
    keineVerbindung,
    verbindungVerloren,
    sicherheit,
    zuVieleUmleitungen,
    sonstiges,
};

class NetzFehler : public FehlerMitFall<NetzFehlerFall> {
public:
    static NetzFehler schlechteAntwort();
    static NetzFehler nichtHttps();
    static NetzFehler ungueltigeAdresse();
    static NetzFehler zuGross();
    // A failed transfer, with the transfer library's own text as detail.
    static NetzFehler transport(NetzFehlerFall fall, std::string detail);

    // The transfer library's text for transport errors (for logs, not for users).
    const std::string& detail() const { return detail_; }

private:
    NetzFehler(Fall f, const std::string& meldung) : FehlerMitFall(f, meldung) {}
    std::string detail_;
};

struct NetzOptionen {
    std::chrono::milliseconds verbindungsZeit{10000};
    std::chrono::milliseconds gesamtZeit{30000};
    std::size_t maxBytes = 4 * 1024 * 1024;
    // Extra header lines, "Name: Wert" (for example "User-Agent: Brovane/1.0").
    std::vector<std::string> kopfzeilen;
    // Trust this CA bundle instead of the system's (tests with their own
    // certificate). Verification itself always stays on.
    std::string caDatei;
};

namespace Netz {

// GET of an https address; at most 5 redirects, each again https only.
// Result: the body of a status-200 answer (possibly empty). Throws NetzFehler.
std::string abrufen(std::string_view adresse, const NetzOptionen& optionen = {});

// Percent-encoding of a query key or value: everything but A–Z a–z 0–9 - . _ ~.
std::string prozentKodieren(std::string_view wert);
// "?k=v&k=v" with keys and values percent-encoded; empty for no items.
std::string abfrage(const std::vector<std::pair<std::string, std::string>>& eintraege);

// The absolute form of `verweis` resolved against the absolute address
// `basis`; nothing when either does not form an address.
std::optional<std::string> aufloesen(std::string_view basis, std::string_view verweis);
// Scheme of an absolute address, lower case; nothing when it does not parse.
std::optional<std::string> schema(std::string_view adresse);

}  // namespace Netz
