/*
 * Fetches the body of an https address with libcurl and provides helpers that encode, assemble,
 * resolve and inspect addresses. A fetch parses the address into a curl handle, insists on https,
 * and then runs a transfer whose body gathers in an Empfang through a write callback. Only a final
 * status of 200 yields a body; other outcomes become a NetzFehler, where the callback's own flags
 * are consulted before curl's result code. The one state shared between calls is curl's global
 * set-up, done once per process.
 */
#include "plattform/Netz.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace {

const char* meldungVon(NetzFehlerFall fall) {
    switch (fall) {
    case NetzFehlerFall::schlechteAntwort: return "Der Server hat eine ungültige Antwort gesendet.";
    case NetzFehlerFall::nichtHttps: return "Es sind nur sichere https-Adressen erlaubt.";
    case NetzFehlerFall::ungueltigeAdresse: return "Die Adresse ist ungültig.";
    case NetzFehlerFall::zuGross: return "Die Antwort des Servers ist zu groß.";
    case NetzFehlerFall::zeitUeberschritten: return "Zeitüberschreitung bei der Anforderung.";
    case NetzFehlerFall::hostUnbekannt: return "Es wurde kein Server mit dem angegebenen Hostnamen gefunden.";
    case NetzFehlerFall::keineVerbindung: return "Es konnte keine Verbindung zum Server hergestellt werden.";
    case NetzFehlerFall::verbindungVerloren: return "Die Netzwerkverbindung wurde unterbrochen.";
    case NetzFehlerFall::sicherheit:
        return "Es ist ein SSL-Fehler aufgetreten. Eine sichere Verbindung zum Server kann nicht "
               "hergestellt werden.";
    case NetzFehlerFall::zuVieleUmleitungen: return "Zu viele Umleitungen.";
    case NetzFehlerFall::sonstiges: break;
    }
    return "Beim Laden ist ein Netzwerkfehler aufgetreten.";
}

}  // namespace

NetzFehler NetzFehler::schlechteAntwort() { return transport(NetzFehlerFall::schlechteAntwort, {}); }
NetzFehler NetzFehler::nichtHttps() { return transport(NetzFehlerFall::nichtHttps, {}); }
NetzFehler NetzFehler::ungueltigeAdresse() { return transport(NetzFehlerFall::ungueltigeAdresse, {}); }
NetzFehler NetzFehler::zuGross() { return transport(NetzFehlerFall::zuGross, {}); }

// The fixed text for the case becomes the message, while curl's own wording is kept apart in
// detail_; the factories above leave that empty.
NetzFehler NetzFehler::transport(NetzFehlerFall fall, std::string detail) {
    NetzFehler f(fall, meldungVon(fall));
    f.detail_ = std::move(detail);
    return f;
}

namespace {

// Also called from parsen, because the order of static initialisers across source files is not
// fixed: another file's may parse an address before curlBereit is set.
void globalVorbereiten() {
    static std::once_flag einmal;
    std::call_once(einmal, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// curl's global set-up is not thread-safe against other libraries' use of OpenSSL;
// doing it at load time keeps it off the worker threads that make the requests.
[[maybe_unused]] const bool curlBereit = (globalVorbereiten(), true);

struct UrlLoescher {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using Url = std::unique_ptr<CURLU, UrlLoescher>;

struct EasyLoescher {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

struct ListeLoescher {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// curl takes C strings, so an embedded NUL would silently cut the text short and a different
// address would be used than the one passed in.
bool hatNul(std::string_view s) { return s.find('\0') != std::string_view::npos; }

// An absolute address as parsed handle; nothing when it does not parse.
Url parsen(std::string_view adresse) {
    if (adresse.empty() || hatNul(adresse)) return nullptr;
    globalVorbereiten();
    Url u(curl_url());
    if (!u) throw std::bad_alloc();
    // The flag lets schemes unknown to curl parse too, so abrufen can answer nichtHttps instead of
    // ungueltigeAdresse. An address without a scheme still fails.
    if (curl_url_set(u.get(), CURLUPART_URL, std::string(adresse).c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return nullptr;
    return u;
}

// curl allocates the text, so it is copied and given back with curl_free. A part that is absent
// yields nothing.
std::optional<std::string> teil(CURLU* u, CURLUPart teil) {
    char* text = nullptr;
    if (curl_url_get(u, teil, &text, 0) != CURLUE_OK || !text) return std::nullopt;
    std::string ergebnis(text);
    curl_free(text);
    return ergebnis;
}

// Carries state between schreiben and abrufen, and must outlive the transfer. The flags record why
// schreiben stopped, since curl reports both reasons with the same write error.
struct Empfang {
    CURL* curl = nullptr;
    std::string body;
    std::size_t maxBytes = 0;
    bool zuGross = false;
    bool verworfen = false;
};

// Returning fewer bytes than were offered makes curl abort the transfer, which is how both
// refusals below work.
std::size_t schreiben(char* daten, std::size_t, std::size_t n, void* nutzer) {
    auto* e = static_cast<Empfang*>(nutzer);
    long status = 0;
    curl_easy_getinfo(e->curl, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
        // The body of a failed answer is never looked at: stop reading it.
        e->verworfen = true;
        return 0;
    }
    // Subtracting avoids the overflow that adding n to the size could cause, and cannot wrap
    // because body never grows past maxBytes. With a cap of 10 and 8 bytes held, 2 more fit and 3
    // are refused.
    if (n > e->maxBytes - e->body.size()) {
        e->zuGross = true;
        return 0;
    }
    e->body.append(daten, n);
    return n;
}

// Stops made by schreiben and CURLE_FILESIZE_EXCEEDED are not listed, because abrufen settles them
// before it asks here.
NetzFehlerFall fallVon(CURLcode c) {
    switch (c) {
    case CURLE_OPERATION_TIMEDOUT: return NetzFehlerFall::zeitUeberschritten;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return NetzFehlerFall::hostUnbekannt;
    case CURLE_COULDNT_CONNECT: return NetzFehlerFall::keineVerbindung;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM: return NetzFehlerFall::verbindungVerloren;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED: return NetzFehlerFall::sicherheit;
    case CURLE_TOO_MANY_REDIRECTS: return NetzFehlerFall::zuVieleUmleitungen;
    // Only https is enabled, so this is a redirect to another scheme.
    case CURLE_UNSUPPORTED_PROTOCOL: return NetzFehlerFall::nichtHttps;
    case CURLE_URL_MALFORMAT: return NetzFehlerFall::ungueltigeAdresse;
    // Not an HTTP answer at all.
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING: return NetzFehlerFall::schlechteAntwort;
    default: return NetzFehlerFall::sonstiges;
    }
}

long millis(std::chrono::milliseconds d) {
    // 0 would mean "no time-out" to libcurl.
    return static_cast<long>(std::max<std::chrono::milliseconds::rep>(d.count(), 1));
}

}  // namespace

namespace Netz {

std::string abrufen(std::string_view adresse, const NetzOptionen& optionen) {
    Url url = parsen(adresse);
    if (!url) throw NetzFehler::ungueltigeAdresse();
    // A missing scheme compares unequal as well and is refused.
    if (teil(url.get(), CURLUPART_SCHEME) != "https") throw NetzFehler::nichtHttps();

    std::unique_ptr<curl_slist, ListeLoescher> kopf;
    for (const auto& zeile : optionen.kopfzeilen) {
        // A line break would start another header line, and a NUL would cut this one off. The
        // explicit length 3 keeps the NUL in the search set.
        if (zeile.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
            throw std::invalid_argument("Kopfzeile mit Zeilenumbruch");
        curl_slist* neu = curl_slist_append(kopf.get(), zeile.c_str());
        if (!neu) throw std::bad_alloc();
        // From the second line on, neu is the same list head that kopf already holds, so reset
        // without release would free the list still in use. On a failed append kopf still owns the
        // old list.
        kopf.release();
        kopf.reset(neu);
    }

    // Declared after url and kopf so that it is destroyed first; the handle refers to both.
    std::unique_ptr<CURL, EasyLoescher> curl(curl_easy_init());
    if (!curl) throw std::bad_alloc();
    CURL* c = curl.get();
    Empfang empfang;
    empfang.curl = c;
    empfang.maxBytes = optionen.maxBytes;
    char fehlertext[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(c, CURLOPT_CURLU, url.get());
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    // Redirects are held to https as well, and a sixth one ends the transfer.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (!optionen.caDatei.empty()) {
        curl_easy_setopt(c, CURLOPT_CAINFO, optionen.caDatei.c_str());
        // Without this, curl's default certificate directory could count beside the given file.
        curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, millis(optionen.verbindungsZeit));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, millis(optionen.gesamtZeit));
    // Signals for time-outs do not mix with threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Refuses an announced length over the cap before the body is read; schreiben covers answers
    // that announce none. A cap of 0 means no limit to curl, but schreiben then refuses the first
    // byte. The min keeps the signed value from turning negative.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(
        std::min<std::size_t>(optionen.maxBytes, static_cast<std::size_t>(INT64_MAX))));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &schreiben);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &empfang);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, fehlertext);
    if (kopf) curl_easy_setopt(c, CURLOPT_HTTPHEADER, kopf.get());

    CURLcode ergebnis = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);

    if (ergebnis == CURLE_OK) {
        // An answer with an empty body never reaches schreiben, so its status has to be checked
        // here.
        if (status != 200) throw NetzFehler::schlechteAntwort();
        return std::move(empfang.body);
    }
    // These flags go first because fallVon would turn the write error into sonstiges.
    if (empfang.verworfen) throw NetzFehler::schlechteAntwort();
    if (empfang.zuGross) throw NetzFehler::zuGross();
    if (ergebnis == CURLE_FILESIZE_EXCEEDED) {
        // Announced length over the cap; a failed answer stays a failed answer.
        if (status != 200) throw NetzFehler::schlechteAntwort();
        throw NetzFehler::zuGross();
    }
    // curl does not fill the buffer for every error; the general text for the code stands in then.
    std::string detail = fehlertext[0] ? fehlertext : curl_easy_strerror(ergebnis);
    throw NetzFehler::transport(fallVon(ergebnis), std::move(detail));
}

// Works byte by byte, so a UTF-8 "ü" becomes "%C3%BC" and a space "%20". The unsigned copy keeps
// bytes above 127 from giving a negative index into hex.
std::string prozentKodieren(std::string_view wert) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string aus;
    aus.reserve(wert.size());
    for (char z : wert) {
        auto b = static_cast<unsigned char>(z);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
            b == '_' || b == '~') {
            aus.push_back(z);
        } else {
            aus.push_back('%');
            aus.push_back(hex[b >> 4]);
            aus.push_back(hex[b & 0xF]);
        }
    }
    return aus;
}

// Keeps order and duplicates: q = "a b" and n = "1" give "?q=a%20b&n=1". An empty list gives an
// empty string, without the question mark.
std::string abfrage(const std::vector<std::pair<std::string, std::string>>& eintraege) {
    std::string aus;
    for (const auto& [schluessel, wert] : eintraege) {
        aus += aus.empty() ? '?' : '&';
        aus += prozentKodieren(schluessel);
        aus += '=';
        aus += prozentKodieren(wert);
    }
    return aus;
}

std::optional<std::string> aufloesen(std::string_view basis, std::string_view verweis) {
    if (verweis.empty() || hatNul(verweis)) return std::nullopt;
    Url u = parsen(basis);
    // An absolute reference needs no base.
    if (!u) u = parsen(verweis);
    if (!u) return std::nullopt;
    // Setting an address on a handle that already holds one resolves it against that one: base
    // path /x/y with reference z gives /x/z. After the fallback above, the absolute reference
    // simply replaces itself.
    if (curl_url_set(u.get(), CURLUPART_URL, std::string(verweis).c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    return teil(u.get(), CURLUPART_URL);
}

std::optional<std::string> schema(std::string_view adresse) {
    Url u = parsen(adresse);
    if (!u) return std::nullopt;
    auto s = teil(u.get(), CURLUPART_SCHEME);
    // Lowers ASCII letters only, independent of the locale, so callers can compare the result
    // directly.
    if (s) std::transform(s->begin(), s->end(), s->begin(), [](unsigned char z) {
        return static_cast<char>(z >= 'A' && z <= 'Z' ? z + 32 : z);
    });
    return s;
}

}  // namespace Netz
