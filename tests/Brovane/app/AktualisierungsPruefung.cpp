/*
 * Runs the update check against a local HTTPS server with prepared version files and looks at the
 * alerts, the opened download addresses and the `gefunden` state. `Pruefung` bundles a check with
 * settings of its own and replaces the alert and the browser by recorders, so no dialog waits for
 * a user. Fetches end in a callback; a test sets a flag there and lets `warteBis` run until it is
 * set, before it looks at results.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>

#include "Brovane/app/AktualisierungsPruefung.h"
#include "Brovane/ansicht/Text.h"
#include "tests/hilfe/HttpsServer.h"
#include "tests/hilfe/QtUmgebung.h"

using testhilfe::HttpsServer;
using testhilfe::TempOrdner;
using testhilfe::warteBis;

namespace {

// Started on first use and then shared by the tests of this process, so the server is set up just
// once.
HttpsServer& server() {
    static HttpsServer s(testhilfe::testdaten("aktualisierung"));
    return s;
}

// A check with its own settings file, version 2.3 installed, and recorded alerts
// that are answered with `knopf`.
struct Pruefung {
    // The order of these members matters: the settings file lies in the folder and the check holds
    // a pointer to the settings. Destruction runs backwards, so the check goes first and the
    // folder last.
    TempOrdner ordner;
    QSettings einstellungen{qt((ordner / "einstellungen.ini").string()), QSettings::IniFormat};
    AktualisierungsPruefung p{&einstellungen};
    std::vector<Meldung> meldungen;
    std::vector<QUrl> geoeffnet;
    // Index into the alert's buttons: 0 is "Herunterladen", 1 is "Später".
    int knopf = 1;

    explicit Pruefung(std::optional<QString> adresse) {
        testhilfe::qtAnwendung();
        // Without an address the key stays unset, which is how the standard address comes into
        // play.
        if (adresse) einstellungen.setValue("updateAdresse", *adresse);
        p.setInstallierteVersion("2.3");
        p.setCaDatei(qt(server().caDatei().string()));
        // Recorded before it is answered, because answering may lead straight on to the callback
        // in which a test counts the alerts.
        p.setMelder([this](const Meldung& m, std::function<void(int)> zu) {
            meldungen.push_back(m);
            zu(knopf);
        });
        p.setOeffner([this](const QUrl& u) { geoeffnet.push_back(u); });
    }
};

QString adr(const std::string& pfad) { return qt(server().basis() + pfad); }

}  // namespace

// Nothing is fetched here. A missing setting gives the standard address, but a stored one that is
// relative or malformed gives none; it does not fall back to the standard.
TEST(AktualisierungsPruefung, Adresse) {
    struct Fall {
        std::optional<QString> gespeichert;
        std::optional<QString> erwartet;
    };
    const std::vector<Fall> faelle = {
        {std::nullopt, QString(AktualisierungsPruefung::standardAdresse)},
        {"https://anderer.example/brovane/version.json", "https://anderer.example/brovane/version.json"},
        {"nur/ein/pfad", std::nullopt},
        {"https://[kaputt", std::nullopt},
    };
    for (const auto& f : faelle) {
        Pruefung t(f.gespeichert);
        const auto a = t.p.adresse();
        SCOPED_TRACE(utf8(f.gespeichert.value_or("(keine)")));
        ASSERT_EQ(a.has_value(), f.erwartet.has_value());
        if (a) {
            EXPECT_EQ(a->toString(), *f.erwartet);
        }
    }
}

// The limits are 8 seconds for the whole request and 1024 * 1024 = 1048576 bytes, and the
// installed version is sent along in the User-Agent.
TEST(AktualisierungsPruefung, AnfrageOptionen) {
    Pruefung t(std::nullopt);
    const NetzOptionen o = t.p.anfrageOptionen();
    EXPECT_EQ(o.gesamtZeit, std::chrono::seconds(8));
    EXPECT_EQ(o.maxBytes, 1024u * 1024u);
    EXPECT_NE(std::find(o.kopfzeilen.begin(), o.kopfzeilen.end(), "User-Agent: Brovane/2.3"), o.kopfzeilen.end());
}

// The manual check always ends with exactly one alert; `gefunden` tells whether a
// valid version file was read.
TEST(AktualisierungsPruefung, ManuellePruefung) {
    const QString fehlerText = "Die Versionsdatei war nicht erreichbar:\n";
    // Nothing listens on port 1 of the loopback: the server is down.
    const QString tot = "https://127.0.0.1:1/version.json";
    struct Fall {
        QString adresse;
        Meldung erwartet;
        bool gefunden;
    };
    // Versions are compared number by number: 2.10 is newer than 2.3 because 10 > 3, and a leading
    // "v" does not disturb this but stays in the text. `gefunden` is also true for "/gleich",
    // since a readable file counts even when it offers nothing new. Failures name the address
    // tried, or "keine Adresse" when the stored one is unusable.
    const std::vector<Fall> faelle = {
        {adr("/neu/version.json"),
         {"", "Neue Version von Brovane",
          "Verfügbar: Version 99.0. Installiert: Version 2.3.\n\nViel Neues.\n<b>fett</b>", {"Herunterladen", "Später"}},
         true},
        {adr("/neuOhneHinweis/version.json"),
         {"", "Neue Version von Brovane", "Verfügbar: Version v2.10. Installiert: Version 2.3.", {"Herunterladen", "Später"}},
         true},
        {adr("/gleich/version.json"), {"", "Brovane ist aktuell", "Version 2.3 ist die neueste.", {}}, true},
        {adr("/kaputt/version.json"), {"", "Prüfung nicht möglich", fehlerText + adr("/kaputt/version.json"), {}}, false},
        // Only https downloads are offered.
        {adr("/http/version.json"), {"", "Prüfung nicht möglich", fehlerText + adr("/http/version.json"), {}}, false},
        {adr("/status/204"), {"", "Prüfung nicht möglich", fehlerText + adr("/status/204"), {}}, false},
        {adr("/gross/2000000"), {"", "Prüfung nicht möglich", fehlerText + adr("/gross/2000000"), {}}, false},
        {"http://127.0.0.1/version.json",
         {"", "Prüfung nicht möglich", fehlerText + "http://127.0.0.1/version.json", {}},
         false},
        {tot, {"", "Prüfung nicht möglich", fehlerText + tot, {}}, false},
        {"nur/ein/pfad", {"", "Prüfung nicht möglich", fehlerText + "keine Adresse", {}}, false},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(utf8(f.adresse));
        Pruefung t(f.adresse);
        bool fertig = false;
        t.p.manuellPruefen([&] { fertig = true; });
        ASSERT_TRUE(warteBis([&] { return fertig; }));
        // The count is asserted first, since the lines below index into the list.
        ASSERT_EQ(t.meldungen.size(), 1u);
        EXPECT_EQ(t.meldungen[0].text, f.erwartet.text);
        EXPECT_EQ(t.meldungen[0].informativ, f.erwartet.informativ);
        EXPECT_EQ(t.meldungen[0].knoepfe, f.erwartet.knoepfe);
        EXPECT_EQ(t.p.gefunden(), f.gefunden);
        EXPECT_TRUE(t.geoeffnet.empty());  // "Später" / the default button
    }
}

// Answering with button 0 has to open exactly one address, and it must be a complete one in the
// folder of the version file, ready to be handed to a browser.
TEST(AktualisierungsPruefung, HerunterladenOeffnetDieAufgeloesteAdresse) {
    Pruefung t(adr("/neu/version.json"));
    t.knopf = 0;
    bool fertig = false;
    t.p.automatischPruefen([&] { fertig = true; });
    ASSERT_TRUE(warteBis([&] { return fertig; }));
    ASSERT_EQ(t.geoeffnet.size(), 1u);
    EXPECT_EQ(t.geoeffnet[0].toString(), adr("/neu/Brovane-99.0.zip"));
}

// At start only a newer version speaks; `danach` runs after its alert was closed.
TEST(AktualisierungsPruefung, AutomatischePruefungMeldetNurNeues) {
    for (const auto& [pfad, meldet] : std::vector<std::pair<std::string, bool>>{
             {"/neu/version.json", true}, {"/gleich/version.json", false}, {"/status/404", false}}) {
        SCOPED_TRACE(pfad);
        Pruefung t(adr(pfad));
        bool fertig = false;
        // A start value outside the expected 0 and 1, so a match can only come from the callback.
        std::size_t meldungenBeiFertig = 99;
        // The count is taken inside the callback and not after the wait; only this shows that the
        // alert was already closed when the callback ran.
        t.p.automatischPruefen([&] {
            fertig = true;
            meldungenBeiFertig = t.meldungen.size();
        });
        ASSERT_TRUE(warteBis([&] { return fertig; }));
        EXPECT_EQ(meldungenBeiFertig, meldet ? 1u : 0u);
    }
}

// The same version yields no update in the callback, yet the file was read, so `gefunden` ends up
// true. The second fetch resets the state first, which is why it adds two signals and not none.
TEST(AktualisierungsPruefung, GefundenMeldetNurAenderungen) {
    Pruefung t(adr("/gleich/version.json"));
    QSignalSpy spion(&t.p, &AktualisierungsPruefung::gefundenChanged);
    for (int i = 0; i < 2; ++i) {
        bool fertig = false;
        t.p.laden([&](std::optional<Aktualisierung> a) {
            EXPECT_FALSE(a);
            fertig = true;
        });
        ASSERT_TRUE(warteBis([&] { return fertig; }));
    }
    // false -> true, then true -> false -> true on the second fetch.
    EXPECT_EQ(spion.count(), 3);
    EXPECT_TRUE(t.p.gefunden());
}
