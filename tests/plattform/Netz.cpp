/*
 * Exercises an HTTPS client against a local test server and pins down its contract: abrufen either
 * returns the body of a final status 200 or throws a NetzFehler whose case tells the reason. The
 * helpers supply one shared server, options that trust its certificate and a wrapper that turns
 * the thrown error into a comparable value. Several tests walk a table of addresses with their
 * expected outcome. The last two need no server, since they only check how addresses are encoded
 * and resolved.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "tests/hilfe/HttpsServer.h"
#include "plattform/Netz.h"

using namespace std::chrono_literals;
using testhilfe::HttpsServer;

namespace {

HttpsServer& server() {
    // Built on first use and kept for the whole run, so its list of requests spans several tests.
    static HttpsServer s;
    return s;
}

NetzOptionen optionen() {
    NetzOptionen o;
    o.caDatei = server().caDatei().string();
    return o;
}

// The case of the error, or nothing when the request succeeded.
std::optional<NetzFehlerFall> fallVon(const std::string& adresse, const NetzOptionen& o) {
    try {
        Netz::abrufen(adresse, o);
        return std::nullopt;
    } catch (const NetzFehler& f) {
        return f.fall();
    }
}

int freierGeschlossenerPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 from the zeroed struct lets the kernel choose a free port and getsockname reads it
    // back. After the close nothing listens there, so a connection is refused.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t l = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), l);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &l);
    ::close(fd);
    return ntohs(a.sin_port);
}

}  // namespace

TEST(Netz, NurStatus200IstErfolg) {
    const std::string b = server().basis();
    struct Fall {
        std::string pfad;
        std::optional<std::string> body;  // nothing: bad server response
    };
    const std::vector<Fall> faelle = {
        {"/ok", "ok"},
        {"/leer", ""},
        {"/status/200", "Antwort"},
        {"/status/201", std::nullopt},
        {"/status/204", std::nullopt},
        {"/status/304", std::nullopt},
        {"/status/302", std::nullopt},
        {"/status/404", std::nullopt},
        {"/status/500", std::nullopt},
        {"/status/503", std::nullopt},
        // Followed redirects count by the final answer.
        {"/status/301?ziel=/ok", "ok"},
        {"/status/302?ziel=/leer", ""},
        {"/status/307?ziel=/status/404", std::nullopt},
        {"/umleitung/5", "angekommen"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.pfad);
        try {
            std::string body = Netz::abrufen(b + f.pfad, optionen());
            // A case that expects an error but gets a body ends the test here, before the empty
            // optional would be dereferenced.
            ASSERT_TRUE(f.body);
            EXPECT_EQ(body, *f.body);
        } catch (const NetzFehler& e) {
            EXPECT_FALSE(f.body);
            EXPECT_EQ(e.fall(), NetzFehlerFall::schlechteAntwort);
            EXPECT_STREQ(e.what(), "Der Server hat eine ungültige Antwort gesendet.");
        }
    }
}

TEST(Netz, AdressenUndUmleitungenNurHttps) {
    const std::string b = server().basis();
    const std::string http = "http://127.0.0.1:" + std::to_string(server().port());
    // The redirect target is percent-encoded so that its own question mark stays part of ziel. Six
    // redirects are too many, whereas the test before arrives after five. The markers direkt and
    // umgeleitet make those two requests recognisable in the server's list.
    const std::vector<std::pair<std::string, NetzFehlerFall>> faelle = {
        {http + "/ok?direkt", NetzFehlerFall::nichtHttps},
        {"ftp://127.0.0.1/ok", NetzFehlerFall::nichtHttps},
        {"file:///etc/passwd", NetzFehlerFall::nichtHttps},
        {b + "/status/302?ziel=" + Netz::prozentKodieren(http + "/ok?umgeleitet"), NetzFehlerFall::nichtHttps},
        {b + "/umleitung/6", NetzFehlerFall::zuVieleUmleitungen},
        {"", NetzFehlerFall::ungueltigeAdresse},
        {"kein Ort", NetzFehlerFall::ungueltigeAdresse},
        {"https://127.0.0.1:" + std::to_string(freierGeschlossenerPort()) + "/ok", NetzFehlerFall::keineVerbindung},
    };
    for (const auto& [adresse, fall] : faelle) {
        SCOPED_TRACE(adresse);
        EXPECT_EQ(fallVon(adresse, optionen()), fall);
    }
    // No plain-http request reached the server.
    for (const auto& a : server().anfragen()) {
        EXPECT_NE(a, "/ok?direkt");
        EXPECT_NE(a, "/ok?umgeleitet");
    }
}

TEST(Netz, ZertifikatWirdGeprueft) {
    // Without the test certificate among the trusted ones the server is refused.
    EXPECT_EQ(fallVon(server().basis() + "/ok", NetzOptionen{}), NetzFehlerFall::sicherheit);
    try {
        Netz::abrufen(server().basis() + "/ok", NetzOptionen{});
    } catch (const NetzFehler& f) {
        EXPECT_FALSE(f.detail().empty());
        EXPECT_STREQ(f.what(), "Es ist ein SSL-Fehler aufgetreten. Eine sichere Verbindung zum Server kann nicht "
                               "hergestellt werden.");
    }
}

TEST(Netz, AntwortGrenze) {
    const std::string b = server().basis();
    auto o = optionen();
    // The cap is inclusive: 100 bytes pass and 101 fail, with or without an announced length.
    o.maxBytes = 100;
    struct Fall {
        std::string pfad;
        std::optional<NetzFehlerFall> fall;
    };
    const std::vector<Fall> faelle = {
        {"/gross/100", std::nullopt},
        {"/gross/101", NetzFehlerFall::zuGross},
        // Without an announced length the cap holds while reading.
        {"/ohneLaenge/100", std::nullopt},
        {"/ohneLaenge/101", NetzFehlerFall::zuGross},
        {"/ohneLaenge/5000000", NetzFehlerFall::zuGross},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.pfad);
        EXPECT_EQ(fallVon(b + f.pfad, o), f.fall);
    }
    EXPECT_EQ(Netz::abrufen(b + "/gross/100", o).size(), 100u);
    // A failed answer stays a failed answer, whatever its size.
    o.maxBytes = 3;
    EXPECT_EQ(fallVon(b + "/status/404", o), NetzFehlerFall::schlechteAntwort);
}

TEST(Netz, KopfzeilenUndKodierteAbfrage) {
    auto o = optionen();
    o.kopfzeilen = {"User-Agent: Brovane/0.1"};
    // Keys are encoded like values, so the ampersand in a&b becomes %26 and does not split the
    // pair. A space becomes %20, not a plus sign, ü becomes its two UTF-8 bytes, and the empty
    // value keeps its equals sign.
    const std::string adresse =
        server().basis() + "/echo" + Netz::abfrage({{"ort", "Baden-Württemberg"}, {"a&b", "1 2=3/4"}, {"leer", ""}});
    const std::string body = Netz::abrufen(adresse, o);
    EXPECT_NE(body.find("\"User-Agent\": \"Brovane/0.1\""), std::string::npos) << body;
    EXPECT_NE(body.find("\"pfad\": \"/echo?ort=Baden-W%C3%BCrttemberg&a%26b=1%202%3D3%2F4&leer=\""),
              std::string::npos)
        << body;
}

TEST(Netz, ZeitgrenzenGreifen) {
    testhilfe::StummerPort stumm;
    auto o = optionen();
    // Both limits lead to the same error case. The second address connects normally, so there
    // gesamtZeit has to end the wait.
    o.verbindungsZeit = 300ms;
    o.gesamtZeit = 1000ms;
    // A port that takes the connection but never completes the handshake, and
    // a server that takes the request but never answers.
    for (const std::string& adresse :
         {"https://127.0.0.1:" + std::to_string(stumm.port()) + "/ok", server().basis() + "/still"}) {
        SCOPED_TRACE(adresse);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(fallVon(adresse, o), NetzFehlerFall::zeitUeberschritten);
        // Bounded by the given time-out, far below the default and the server's sleep.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
    }
}

TEST(Netz, ProzentKodierung) {
    // Letters, digits and the signs - . _ ~ stay as they are; other bytes are encoded one by one.
    // The string with the NUL needs its explicit length of 3, or it would end before its first
    // character.
    const std::vector<std::pair<std::string, std::string>> faelle = {
        {"DE-BW", "DE-BW"},
        {"2025-01-01", "2025-01-01"},
        {"aZ09-._~", "aZ09-._~"},
        {"a b", "a%20b"},
        {"&=?#/+%", "%26%3D%3F%23%2F%2B%25"},
        {"ü", "%C3%BC"},
        {std::string("\0\r\n", 3), "%00%0D%0A"},
        {"", ""},
    };
    for (const auto& [ein, aus] : faelle) EXPECT_EQ(Netz::prozentKodieren(ein), aus) << ein;
    // Without pairs there is no question mark, so the result can be appended to an address as it
    // is.
    EXPECT_EQ(Netz::abfrage({}), "");
    EXPECT_EQ(Netz::abfrage({{"k", "v"}, {"x y", ""}}), "?k=v&x%20y=");
}

TEST(Netz, AdressenAufloesen) {
    const std::string basis = "https://example.org/brovane/version.json";
    // A relative reference replaces the last segment of the base, version.json, and ../ climbs one
    // folder further, from /brovane/ to /. A plain http address is resolved too, so refusing it is
    // left to abrufen. An empty reference, a space in the host and an unclosed bracket give
    // nothing.
    const std::vector<std::pair<std::string, std::optional<std::string>>> faelle = {
        {"Brovane-2.4.zip", "https://example.org/brovane/Brovane-2.4.zip"},
        {"../dl/b.zip?x=1", "https://example.org/dl/b.zip?x=1"},
        {"/b.zip", "https://example.org/b.zip"},
        {"//cdn.example.net/b.zip", "https://cdn.example.net/b.zip"},
        {"https://cdn.example.net/b.zip", "https://cdn.example.net/b.zip"},
        {"http://cdn.example.net/b.zip", "http://cdn.example.net/b.zip"},
        {"", std::nullopt},
        {"https://a b/c", std::nullopt},
        {"https://[::1/c", std::nullopt},
    };
    for (const auto& [verweis, erwartet] : faelle) EXPECT_EQ(Netz::aufloesen(basis, verweis), erwartet) << verweis;
    // A base without a scheme cannot complete a relative reference, but a full address does not
    // need the base.
    EXPECT_EQ(Netz::aufloesen("version.json", "b.zip"), std::nullopt);
    EXPECT_EQ(Netz::aufloesen("version.json", "https://example.org/b.zip"), "https://example.org/b.zip");
    // The scheme comes back in lower case, so callers can compare it directly with https.
    EXPECT_EQ(Netz::schema("HTTPS://example.org/"), "https");
    EXPECT_EQ(Netz::schema("kein Ort"), std::nullopt);
}
