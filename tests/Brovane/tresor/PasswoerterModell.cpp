/*
 * Drives the vault model through its life: create, unlock, edit, save, lock, restore, export and
 * delete. Longer work finishes later, so the tests wait until a callback fires or
 * speichertGerade() turns false before they look at results. Locks, toasts and the clipboard
 * follow a virtual clock that the tests move by hand, which makes limits checkable to the
 * millisecond. What was saved is judged by opening the file again through the store or by
 * comparing hashes, not by the model's memory. The last test checks the error texts and needs no
 * model.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QProcess>

#include <sys/stat.h>

#include <chrono>
#include <random>

#include "Brovane/tresor/GeschuetzteZwischenablage.h"
#include "Brovane/tresor/PasswoerterModell.h"
#include "Brovane/tresor/SperrSignale.h"
#include "VaultCore/Digest.h"
#include "VaultCore/KDBXTime.h"
#include "VaultCore/VaultError.h"
#include "tests/Brovane/tresor/TresorFixture.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"
#include "plattform/Dateikoordinator.h"

namespace fs = std::filesystem;
using namespace std::chrono;
using testhilfe::warteBis;

namespace {

using tresortest::VirtuelleZeit;

// Permission bits without the file type, so the result compares directly with values such as 0600.
// If stat fails the test is marked as failed and the result is 0.
unsigned modus(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

// Equal hashes mean an unchanged file, and a mismatch prints two short strings instead of
// encrypted bytes.
std::string sha256(const fs::path& p) {
    const std::string inhalt = testhilfe::dateiLesen(p);
    return ByteTools::hexString(Digest::sha256(ByteTools::view(inhalt)));
}

// The order of the members matters: modell is built by neuesModell(), which uses tmp, zeit,
// signale and ablage, so these stand before it. They are also destroyed after it, as the model
// holds pointers to two of them.
struct PasswoerterModellTest : ::testing::Test {
    PasswoerterModellTest() { testhilfe::qtAnwendung(); }

    testhilfe::TempOrdner tmp;
    VirtuelleZeit zeit;
    SperrSignale signale{QDBusConnection(QString()), QDBusConnection(QString())};
    GeschuetzteZwischenablage ablage{QGuiApplication::clipboard()};
    std::vector<fs::path> papierkorb;
    std::unique_ptr<PasswoerterModell> modell = neuesModell();
    fs::path ordner = tmp / "Passwörter";

    // Makes a further model on the same folder without the register of fuerOrdner(). A test can
    // thus have two models that share clock, signals and clipboard but know nothing of each
    // other's open vault.
    std::unique_ptr<PasswoerterModell> neuesModell() {
        PasswoerterModell::Umgebung u;
        u.uhr = zeit.uhr();
        u.verzoegerung = zeit.verzoegerung();
        u.geraeteSicherungen = tmp / "geraet";
        // Moves the item aside inside the temporary folder and returns its new place, so no test
        // that uses this model touches the user's Trash.
        u.papierkorb = [this](const fs::path& p) {
            papierkorb.push_back(p);
            const fs::path ziel = tmp / ("korb-" + p.filename().string());
            fs::rename(p, ziel);
            return ziel;
        };
        u.sperrSignale = &signale;
        u.zwischenablage = &ablage;
        return std::make_unique<PasswoerterModell>(tmp.pfad(), u);
    }

    // Runs an operation with a completion callback and waits for it.
    void warte(const std::function<void(PasswoerterModell::Fertig)>& op) {
        bool fertig = false;
        op([&] { fertig = true; });
        ASSERT_TRUE(warteBis([&] { return fertig; }, 120000));
    }
    // Saves started by aenderungSpeichern() have no callback, so this is the way to wait for them.
    // It returns only when the whole queue is done, not after the first save.
    void warteAufSpeichern(PasswoerterModell& m) {
        ASSERT_TRUE(warteBis([&] { return !m.speichertGerade(); }, 120000));
    }
    // Leaves an open vault with the first password "erstes". Failure is reported here, but a
    // failed ASSERT ends only this helper, so the calling test still runs on.
    void anlegen(const QString& zweites = {}) {
        warte([&](auto f) { modell->anlegen("erstes", Vault::Protection::both, zweites, f); });
        ASSERT_FALSE(modell->message()) << modell->message()->toStdString();
        ASSERT_TRUE(modell->vault());
    }
    // Does not check the outcome, so it serves for wrong passwords too.
    void entsperren(PasswoerterModell& m, const QString& pw) {
        warte([&](auto f) { m.entsperren(pw, f); });
    }
    // Adds to the general part unless another vault is given; a null v, such as secret() while
    // only the first password is in use, also means the general part. The save is only started
    // here, so callers wait before they read the disk.
    VaultEntry neuerEintrag(const std::string& titel, const std::shared_ptr<Vault>& v = nullptr) {
        const auto t = v ? v : modell->vault();
        const XMLNodePtr n = t->addEntry(titel, "anna", "geheim", "", "", t->rootGroup());
        modell->aenderungSpeichern();
        return VaultEntry{n};
    }
    // Reads the general part afresh from the file, independent of what the model holds in memory.
    std::vector<std::string> titelAufDerPlatte(const std::string& pw = "erstes") {
        std::vector<std::string> out;
        const auto o = modell->store().open(CompositeKey(pw));
        for (const VaultEntry& e : o.vault.entries(true)) out.push_back(e.title());
        return out;
    }
};

}  // namespace

TEST_F(PasswoerterModellTest, RegisterUndNeuesModell) {
    testhilfe::TempOrdner anderer;
    PasswoerterModell* a = PasswoerterModell::fuerOrdner(tmp.pfad());
    // Appending an empty component gives the same folder with a trailing slash. It must lead to
    // the same model, or two windows would save against each other.
    EXPECT_EQ(PasswoerterModell::fuerOrdner(tmp.pfad() / ""), a);
    EXPECT_NE(PasswoerterModell::fuerOrdner(anderer.pfad()), a);

    EXPECT_FALSE(modell->vault());
    EXPECT_EQ(modell->revision(), 0);
    EXPECT_FALSE(modell->busy());
    EXPECT_EQ(modell->lastActivity(), zeit.basis);
    EXPECT_EQ(modell->store().fileURL(), ordner / "Tresor.tmv");
}

// The name is written here as "o" followed by the combining mark U+0308, as some systems store it.
// The model has to use the folder that exists instead of placing a second one with the composed
// name beside it.
TEST_F(PasswoerterModellTest, OrdnerNameInNFD) {
    const fs::path nfd = tmp / "Passwo\xCC\x88rter";
    fs::create_directories(nfd);
    // A new model is needed, because the one in the fixture was made before this folder existed.
    EXPECT_EQ(neuesModell()->store().fileURL(), nfd / "Tresor.tmv");
}

TEST_F(PasswoerterModellTest, AnlegenEntsperrenUndZweitesPasswort) {
    anlegen();
    // Reserve.tmv exists although no second password was given, and it begins with the same bytes
    // as the main file.
    for (const char* n : {"Tresor.tmv", "Reserve.tmv"}) {
        EXPECT_EQ(testhilfe::dateiLesen(ordner / n).substr(0, 4), "TMV1") << n;
        EXPECT_EQ(modus(ordner / n), 0600u) << n;
    }
    EXPECT_EQ(modus(ordner / "Sicherungen"), 0700u);
    EXPECT_EQ(modus(ordner / "Sicherungen" / "lokal"), 0700u);
    // This note is in the general part as long as no second password is set; 1209600 s are 14 days
    // from the start of the virtual clock. The next test shows that it is absent when the vault is
    // created with a second password.
    EXPECT_EQ(VaultPair::metaCustomData(*modell->vault(), "Tiloma.Reserve"),
              VaultPair::markerText(zeit.basis + 1209600s));
    EXPECT_TRUE(modell->zweitesPasswortMoeglich());
    // The model remembers the stamps of the files it wrote. Later saves compare them with the disk
    // to notice a change made elsewhere.
    EXPECT_EQ(modell->stand(), modell->store().stamp());
    EXPECT_EQ(modell->secretStand(), modell->pair().reserve.stamp());

    // Creating again is refused before anything is written.
    const std::string vorher = sha256(ordner / "Tresor.tmv");
    auto zweites = neuesModell();
    warte([&](auto f) { zweites->anlegen("x", Vault::Protection::both, std::nullopt, f); });
    EXPECT_EQ(zweites->message(), PasswoerterModell::fehlertext(VaultError::alreadyExists()));
    EXPECT_EQ(sha256(ordner / "Tresor.tmv"), vorher);

    neuerEintrag("Allgemein");
    bool eingerichtet = false;
    // The same password for both parts would leave open which part it means, so it is refused.
    // eingerichtet was false before the call as well, so the message is the real evidence.
    modell->zweitesPasswortEinrichten("erstes", [&](bool ok) { eingerichtet = ok; });
    ASSERT_TRUE(warteBis([&] { return !modell->busy() && !modell->speichertGerade(); }, 120000));
    EXPECT_FALSE(eingerichtet);
    EXPECT_EQ(modell->message(), QString("Das zweite Master-Passwort muss sich vom ersten unterscheiden."));

    bool fertig = false;
    modell->zweitesPasswortEinrichten("zweites", [&](bool ok) {
        eingerichtet = ok;
        fertig = true;
    });
    ASSERT_TRUE(warteBis([&] { return fertig; }, 120000));
    EXPECT_TRUE(eingerichtet);
    EXPECT_EQ(modell->toast(), QString("Zweites Master-Passwort eingerichtet"));
    ASSERT_TRUE(modell->secret());
    EXPECT_FALSE(modell->zweitesPasswortMoeglich());
    neuerEintrag("Geheim", modell->secret());
    warteAufSpeichern(*modell);
    EXPECT_FALSE(modell->message());

    // The first password opens the general part alone. The entry "Geheim" is neither listed nor
    // hinted at by the model, so just "Allgemein" is counted.
    modell->sperren();
    entsperren(*modell, "erstes");
    ASSERT_TRUE(modell->vault());
    EXPECT_FALSE(modell->secret());
    EXPECT_EQ(modell->alleEintraege().size(), 1u);
    // With only the general part open each save still rewrites the hidden file, unchanged.
    const std::string reserveInhalt = sha256(ordner / "Reserve.tmv");
    const auto reserveStand = modell->pair().reserve.stamp();
    EXPECT_EQ(modell->secretStand(), reserveStand);
    neuerEintrag("Noch einer");
    warteAufSpeichern(*modell);
    EXPECT_FALSE(modell->message());
    EXPECT_EQ(sha256(ordner / "Reserve.tmv"), reserveInhalt);
    // The content is the same but the stamp is new, so the file really was written again. The
    // model must take over the new stamp, or its next save would take its own write for a foreign
    // one.
    EXPECT_NE(modell->pair().reserve.stamp(), reserveStand);
    EXPECT_EQ(modell->secretStand(), modell->pair().reserve.stamp());

    modell->sperren();
    // The second password opens both parts, and key() is still the first one, which the general
    // part is saved with.
    entsperren(*modell, "zweites");
    ASSERT_TRUE(modell->vault() && modell->secret());
    EXPECT_EQ(*modell->key(), CompositeKey("erstes"));
    // "Allgemein" and "Noch einer" come from the general part, "Geheim" from the secret one. The
    // general part is listed first, so index 2 below is the secret entry.
    EXPECT_EQ(modell->alleEintraege().size(), 3u);
    EXPECT_EQ(modell->tresorFuerEintrag(*modell->eintrag(modell->alleEintraege()[2].uuid())), modell->secret());

    modell->sperren();
    entsperren(*modell, "falsch");
    EXPECT_FALSE(modell->vault());
    // The text names both causes, since a wrong password and a damaged file cannot be told apart
    // at this point.
    EXPECT_EQ(modell->message(), QString("Passwort falsch – oder die Datei ist beschädigt oder verändert."));
}

TEST_F(PasswoerterModellTest, AnlegenMitZweitemPasswortUndUebernahme) {
    anlegen("zweites");
    ASSERT_TRUE(modell->secret());
    EXPECT_FALSE(VaultPair::metaCustomData(*modell->vault(), "Tiloma.Reserve"));
    // Builds a foreign KDBX file in memory, with small Argon2 costs so that it opens fast, and
    // with AES-256 alone, so that a change of protection by the take-over can be seen.
    const std::string kdbx = [&] {
        Vault v = Vault::create("Fremd", KDF(Argon2Params{Argon2Params::Variant::id, 0x13, Bytes(32, 1), 64, 1, 1, {}, {}}));
        v.setProtection(Vault::Protection::aes256);
        v.addEntry("Importiert", "u", "p", "", "", v.rootGroup());
        const Bytes b = v.exportKDBX(CompositeKey("fremd"));
        return std::string(b.begin(), b.end());
    }();

    // A take-over where a vault exists is refused.
    warte([&](auto f) { modell->dateiUebernehmen(QByteArray::fromStdString(kdbx), "fremd", f); });
    EXPECT_EQ(modell->message(), PasswoerterModell::fehlertext(VaultError::alreadyExists()));

    testhilfe::TempOrdner leer;
    PasswoerterModell::Umgebung u;
    u.uhr = zeit.uhr();
    u.geraeteSicherungen = leer / "geraet";
    u.sperrSignale = &signale;
    u.zwischenablage = &ablage;
    PasswoerterModell neu(leer.pfad(), u);
    warte([&](auto f) { neu.dateiUebernehmen(QByteArray::fromStdString(kdbx), "fremd", f); });
    ASSERT_FALSE(neu.message()) << neu.message()->toStdString();
    // The source had AES-256 only. The take-over saves it with both layers and also creates the
    // reserve file, as if the vault had been created here.
    EXPECT_EQ(neu.schutz(), Vault::Protection::both);
    EXPECT_EQ(testhilfe::dateiLesen(leer / "Passwörter" / "Tresor.tmv").substr(0, 4), "TMV1");
    EXPECT_TRUE(fs::exists(leer / "Passwörter" / "Reserve.tmv"));
    EXPECT_EQ(neu.alleEintraege().at(0).title(), "Importiert");
    EXPECT_TRUE(neu.zweitesPasswortMoeglich());
}

// "Abbrechen" at any moment of a take-over or an unlock either takes, and
// then nothing opens and no vault file is written or changed, or it comes
// after the point of no return and is refused, and then the vault is open and
// its file in place. The moments are drawn over the whole work: derivations,
// reading a vault of many entries with a large protected value and an
// attachment, finishing the tree, and the take-over's save.
TEST_F(PasswoerterModellTest, AbbrechenZuJedemZeitpunkt) {
    const std::string kdbx = [] {
        Vault v = Vault::create("Fremd", KDF(Argon2Params{Argon2Params::Variant::id, 0x13, Bytes(32, 1), 64, 1, 1, {}, {}}));
        // A fixed start value gives the same content in every run; only the moments of the cancel
        // are random.
        std::mt19937 inhalt(7);
        for (int i = 0; i < 800; ++i)
            v.addEntry("Eintrag " + std::to_string(i), "u", std::to_string(inhalt()), "", "", v.rootGroup());
        std::string gross(1'000'000, 'x');
        for (char& c : gross) c = static_cast<char>('a' + inhalt() % 26);
        v.addEntry("Groß", "", gross, "", "", v.rootGroup());
        Bytes anhang(500'000);
        for (auto& b : anhang) b = static_cast<std::uint8_t>(inhalt());
        v.binaries = {{false, std::move(anhang)}};
        const Bytes b = v.exportKDBX(CompositeKey("fremd"));
        return std::string(b.begin(), b.end());
    }();
    const unsigned seed = std::random_device{}();
    // A failure prints the start value, so the same fractions can be drawn again. The exact moment
    // still depends on the speed of the machine.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 zufall(seed);

    testhilfe::TempOrdner leer;
    const fs::path tresorDatei = leer / "Passwörter" / "Tresor.tmv";
    const auto umgebung = [&] {
        PasswoerterModell::Umgebung u;
        u.uhr = zeit.uhr();
        u.geraeteSicherungen = leer / "geraet";
        u.sperrSignale = &signale;
        u.zwischenablage = &ablage;
        return u;
    };
    // Runs the work and cancels once the drawn time has passed; whether the cancel took.
    const auto mitAbbruch = [&](PasswoerterModell& m, const std::function<void(PasswoerterModell::Fertig)>& arbeit,
                                std::chrono::microseconds nach) {
        bool fertig = false;
        // Empty means the cancel was not tried yet, which differs from false, where it was tried
        // and refused.
        std::optional<bool> genommen;
        const auto start = std::chrono::steady_clock::now();
        arbeit([&] { fertig = true; });
        EXPECT_TRUE(warteBis(
            [&] {
                // Runs between events on the thread of the test and tries the cancel once, on the
                // first pass after the drawn time.
                if (!genommen && std::chrono::steady_clock::now() - start >= nach) genommen = m.ableitungAbbrechen();
                return fertig;
            },
            120000));
        // If the work ended before the drawn time, the cancel is tried now, after the end, and has
        // to be refused. value_or evaluates its argument in either case, so this call also runs
        // after an earlier cancel, but its result is then ignored.
        return genommen.value_or(m.ableitungAbbrechen());
    };
    // Measures real time, because the derivations do not follow the virtual clock.
    const auto dauer = [&](const std::function<void()>& f) {
        const auto start = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    };
    // One take-over and one unlock without a cancel tell how long each takes.
    std::chrono::microseconds uebernahme{}, entsperren{};
    {
        PasswoerterModell m(leer.pfad(), umgebung());
        uebernahme = dauer([&] { warte([&](auto f) { m.dateiUebernehmen(QByteArray::fromStdString(kdbx), "fremd", f); }); });
        ASSERT_TRUE(m.vault());
        // Unlocks the file the first model has just written, so both measurements use the content
        // that the rounds below use.
        PasswoerterModell zweites(leer.pfad(), umgebung());
        entsperren = dauer([&] { warte([&](auto f) { zweites.entsperren("fremd", f); }); });
        ASSERT_TRUE(zweites.vault());
    }
    for (int runde = 0; runde < 3; ++runde) {
        SCOPED_TRACE("Runde " + std::to_string(runde));
        // Kept for two uses: to show that a cancelled unlock changed nothing, and to put a vault
        // back if the cancelled take-over leaves none.
        const std::string gespeichert = testhilfe::dateiLesen(tresorDatei);
        {
            PasswoerterModell m(leer.pfad(), umgebung());
            // Draws from 0 to 110 % of the measured time. For 200 ms that is 0 to 220 ms, so some
            // cancels come right at the start and some after the end.
            const std::chrono::microseconds nach(
                std::uniform_int_distribution<std::int64_t>(0, entsperren.count() * 11 / 10)(zufall));
            const bool genommen = mitAbbruch(m, [&](auto f) { m.entsperren("fremd", f); }, nach);
            // Exactly one of the two may happen: the cancel took, or the vault and its key are
            // there. A half-open state fails here.
            EXPECT_EQ(bool(m.vault()), !genommen);
            EXPECT_EQ(bool(m.key()), !genommen);
            // A cancel is the user's wish and not an error, so no message may appear in either
            // case.
            EXPECT_FALSE(m.message()) << m.message()->toStdString();
            if (genommen) EXPECT_EQ(testhilfe::dateiLesen(tresorDatei), gespeichert);
        }
        // A take-over is refused where a vault exists, so the folder has to be empty first.
        fs::remove_all(leer / "Passwörter");
        {
            PasswoerterModell m(leer.pfad(), umgebung());
            const std::chrono::microseconds nach(
                std::uniform_int_distribution<std::int64_t>(0, uebernahme.count() * 11 / 10)(zufall));
            const bool genommen =
                mitAbbruch(m, [&](auto f) { m.dateiUebernehmen(QByteArray::fromStdString(kdbx), "fremd", f); }, nach);
            EXPECT_EQ(bool(m.vault()), !genommen);
            EXPECT_FALSE(m.message()) << m.message()->toStdString();
            // Both files or neither: the cancel must not leave a main file without its reserve.
            EXPECT_EQ(fs::exists(tresorDatei), !genommen);
            EXPECT_EQ(fs::exists(leer / "Passwörter" / "Reserve.tmv"), !genommen);
        }
        // The next unlock needs a vault file: the one saved before, when the take-over left none.
        if (!fs::exists(tresorDatei)) {
            fs::create_directories(tresorDatei.parent_path());
            testhilfe::dateiSchreiben(tresorDatei, gespeichert);
        }
    }
}

TEST_F(PasswoerterModellTest, AenderungAnderswoUndReihenfolgeDerSpeicherungen) {
    anlegen();
    // Three quick edits save one after the other, each expecting the stamp before.
    neuerEintrag("Eins");
    neuerEintrag("Zwei");
    neuerEintrag("Drei");
    warteAufSpeichern(*modell);
    EXPECT_FALSE(modell->message());
    EXPECT_EQ(titelAufDerPlatte(), (std::vector<std::string>{"Eins", "Zwei", "Drei"}));
    EXPECT_EQ(modell->stand(), modell->store().stamp());

    // Another device saves the file.
    {
        // Saves through the store and past the model, so the stamp the model remembers no longer
        // matches the file.
        auto o = modell->store().open(CompositeKey("erstes"));
        o.vault.addEntry("Fremd", "", "", "", "", o.vault.rootGroup());
        modell->store().save(o.vault, CompositeKey("erstes"), zeit.basis + 1h, std::nullopt);
    }
    const std::string aussen = sha256(ordner / "Tresor.tmv");
    neuerEintrag("Vier");
    warteAufSpeichern(*modell);
    EXPECT_EQ(modell->message(), PasswoerterModell::fehlertext(VaultError::changedElsewhere()));
    // The foreign version stays as it is. "Vier" is kept in the model's memory only, so the user
    // can still see what was not saved.
    EXPECT_EQ(sha256(ordner / "Tresor.tmv"), aussen);
    EXPECT_EQ(modell->alleEintraege().back().title(), "Vier");

    // Locking drops the memory and unlocking reads the file: "Vier" is gone, "Fremd" is there, and
    // the fresh stamp lets the next save through.
    modell->sperren();
    entsperren(*modell, "erstes");
    EXPECT_EQ(modell->alleEintraege().back().title(), "Fremd");
    neuerEintrag("Fuenf");
    warteAufSpeichern(*modell);
    EXPECT_FALSE(modell->message());
    EXPECT_EQ(titelAufDerPlatte().back(), "Fuenf");
}

TEST_F(PasswoerterModellTest, SperrenNachInaktivitaetUnsichtbarkeitUndSystemereignis) {
    anlegen();
    const auto rev = modell->revision();
    // Exactly 300 s still counts as active. The lock needs more than that, so one further
    // millisecond decides.
    zeit.vorspulen(300s);
    modell->inaktivitaetPruefen();
    EXPECT_TRUE(modell->vault());
    zeit.vorspulen(1ms);
    modell->inaktivitaetPruefen();
    EXPECT_FALSE(modell->vault());
    EXPECT_FALSE(modell->key());
    EXPECT_EQ(modell->revision(), rev + 1);
    // Locking a locked vault must not raise the revision, or views would refresh for nothing.
    modell->sperren();
    EXPECT_EQ(modell->revision(), rev + 1);

    entsperren(*modell, "erstes");
    modell->setSichtbar(0);
    modell->sperrenWennUnsichtbar();
    // 500 ms hidden and 500 ms visible add up to 1000 ms, beyond the delay of 800 ms. The vault
    // stays open because it was visible when the delay ended.
    zeit.vorspulen(500ms);
    modell->setSichtbar(1);
    zeit.vorspulen(500ms);
    EXPECT_TRUE(modell->vault());
    modell->setSichtbar(0);
    modell->sperrenWennUnsichtbar();
    // This limit acts when it is reached, at exactly 800 ms, unlike the inactivity limit, which
    // has to be exceeded.
    zeit.vorspulen(800ms);
    EXPECT_FALSE(modell->vault());

    entsperren(*modell, "erstes");
    // A system event locks at once; no time passes on the virtual clock here.
    signale.ausloesen();
    EXPECT_FALSE(modell->vault());
}

TEST_F(PasswoerterModellTest, SperrenWaehrendDesSpeicherns) {
    anlegen();
    neuerEintrag("Offen");
    ASSERT_TRUE(modell->speichertGerade());
    // A probe for the session key: the value can be read as long as the key it was made under is
    // in use, and has no bytes once the key is renewed. It belongs to no vault, so clearing the
    // vault cannot explain the change.
    const ProtectedValue vorher("alt");
    modell->sperren();
    EXPECT_FALSE(modell->vault());
    // The session key is renewed only after the pending save.
    EXPECT_EQ(vorher.string(), "alt");
    warteAufSpeichern(*modell);
    EXPECT_FALSE(modell->message());
    EXPECT_TRUE(vorher.bytes().empty());
    // The save that was under way has to hold the real password. A key renewed too early would
    // have made the value unreadable before it was written.
    const auto o = modell->store().open(CompositeKey("erstes"));
    EXPECT_EQ(o.vault.entries(false).at(0).title(), "Offen");
    EXPECT_EQ(o.vault.entries(false).at(0).protectedPassword()->string(), "geheim");
}

// Starts a private message bus, so the signals travel the real way without touching the desktop's
// own session.
TEST_F(PasswoerterModellTest, SperrsignaleUeberDBus) {
    QProcess bus;
    bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(bus.waitForStarted());
    // The daemon prints its address once it listens; connecting before that line has arrived would
    // fail.
    ASSERT_TRUE(warteBis([&] { return bus.canReadLine(); }, 10000));
    const QString adresse = QString::fromUtf8(bus.readLine()).trimmed();
    {
        // Listener and sender have separate connections, so each signal really crosses the bus.
        // The hub gets the listener for both of its arguments, so one daemon stands for both
        // buses.
        QDBusConnection lauscher = QDBusConnection::connectToBus(adresse, "tresor-lauscher");
        QDBusConnection sender = QDBusConnection::connectToBus(adresse, "tresor-sender");
        ASSERT_TRUE(lauscher.isConnected() && sender.isConnected());
        SperrSignale hub(lauscher, lauscher);
        int sperrungen = 0;
        QObject::connect(&hub, &SperrSignale::sperren, [&] { ++sperrungen; });

        auto senden = [&](const char* pfad, const char* schnittstelle, const char* name, bool wert) {
            QDBusMessage m = QDBusMessage::createSignal(pfad, schnittstelle, name);
            m << wert;
            sender.send(m);
        };
        // The value false reports the end of the screen lock and the wake-up from sleep. Neither
        // may lock, so the count is 2 after four signals.
        senden("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", false);
        senden("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep", false);
        senden("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", true);
        ASSERT_TRUE(warteBis([&] { return sperrungen == 1; }, 10000));
        senden("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep", true);
        ASSERT_TRUE(warteBis([&] { return sperrungen == 2; }, 10000));
        EXPECT_EQ(sperrungen, 2);

        // A model on that hub locks with a save pending; the save still lands
        // and the session key is renewed after it.
        PasswoerterModell::Umgebung u;
        u.uhr = zeit.uhr();
        u.geraeteSicherungen = tmp / "geraet";
        u.sperrSignale = &hub;
        u.zwischenablage = &ablage;
        // Uses the fixture's folder, which is still without a vault because the fixture's own
        // model has created none in this test.
        PasswoerterModell m(tmp.pfad(), u);
        warte([&](auto f) { m.anlegen("erstes", Vault::Protection::both, std::nullopt, f); });
        ASSERT_TRUE(m.vault());
        m.vault()->addEntry("Vor dem Schlaf", "u", "geheim", "", "", m.vault()->rootGroup());
        m.aenderungSpeichern();
        ASSERT_TRUE(m.speichertGerade());
        const ProtectedValue vorher("alt");
        // The lock arrives from the bus while the save is pending, so this order is tested with a
        // real signal and not with a direct call.
        senden("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep", true);
        ASSERT_TRUE(warteBis([&] { return !m.vault(); }, 10000));
        EXPECT_FALSE(m.key());
        warteAufSpeichern(m);
        EXPECT_FALSE(m.message());
        EXPECT_TRUE(vorher.bytes().empty());
        const auto o = m.store().open(CompositeKey("erstes"));
        EXPECT_EQ(o.vault.entries(false).at(0).protectedPassword()->string(), "geheim");
    }
    // The block above has ended, so model, hub and local connections are gone. Qt keeps named
    // connections in a register of its own until they are closed here, before the daemon is
    // stopped.
    QDBusConnection::disconnectFromBus("tresor-lauscher");
    QDBusConnection::disconnectFromBus("tresor-sender");
    bus.kill();
    bus.waitForFinished();
}

TEST_F(PasswoerterModellTest, GeschuetzteZwischenablage) {
    QClipboard* cb = QGuiApplication::clipboard();
    anlegen();
    const VaultEntry e = neuerEintrag("Bank");
    warteAufSpeichern(*modell);

    // Passing the entry also records its use, which changes the vault and starts a save; the usage
    // count is read back from the file below.
    modell->kopieren("geheim", e);
    const QMimeData* daten = cb->mimeData();
    EXPECT_EQ(daten->text(), "geheim");
    // Clipboard managers that know this hint leave the value out of their history.
    EXPECT_EQ(daten->data("x-kde-passwordManagerHint"), "secret");
    EXPECT_EQ(modell->toast(), QString("Kopiert – wird nach 30 s gelöscht"));
    warteAufSpeichern(*modell);
    {
        const auto o = modell->store().open(CompositeKey("erstes"));
        EXPECT_EQ(o.vault.entries(false).at(0).node->child("Times")->childText("UsageCount"), "1");
    }
    zeit.vorspulen(2500ms);
    EXPECT_FALSE(modell->toast());
    // 2500 ms and 27499 ms make 29999 ms, one short of the limit, so the value is still there; the
    // next millisecond clears it.
    zeit.vorspulen(27499ms);
    EXPECT_EQ(cb->text(), "geheim");
    zeit.vorspulen(1ms);
    EXPECT_TRUE(cb->text().isEmpty());

    // A second copy at 10 s is cleared 30 s after itself.
    modell->kopieren("eins");
    zeit.vorspulen(10s);
    modell->kopieren("zwei");
    // Now 30 s after the first copy but only 20 s after the second. The timer of "eins" is due and
    // must leave "zwei" alone.
    zeit.vorspulen(20s);
    EXPECT_EQ(cb->text(), "zwei");
    zeit.vorspulen(10s);
    EXPECT_TRUE(cb->text().isEmpty());

    // A foreign copy survives; another toast stays.
    modell->kopieren("drei");
    zeit.vorspulen(1s);
    modell->setToast(QString("Sicherung wiederhergestellt"));
    // 5 s after the copy its own toast would have ended at 2.5 s. That end must remove only the
    // text it belongs to, not the newer one.
    zeit.vorspulen(4s);
    cb->setText("fremd");
    zeit.vorspulen(30s);
    EXPECT_EQ(cb->text(), "fremd");
    EXPECT_EQ(modell->toast(), QString("Sicherung wiederhergestellt"));

    // At quit our value goes, a foreign one stays.
    modell->kopieren("vier");
    ablage.leerenWennUnsere();
    EXPECT_TRUE(cb->text().isEmpty());
    cb->setText("fremd");
    ablage.leerenWennUnsere();
    EXPECT_EQ(cb->text(), "fremd");

    // Locked: nothing recorded, no save.
    modell->sperren();
    // The entry e still exists as a node although its vault is closed, so the model must check for
    // an open vault before it records anything.
    const auto rev = modell->revision();
    modell->kopieren("fuenf", e);
    EXPECT_EQ(modell->revision(), rev);
    EXPECT_FALSE(modell->speichertGerade());
}

TEST_F(PasswoerterModellTest, SicherungenKopieUndExport) {
    anlegen();
    // Creating a vault makes no backup, as there was no earlier file to keep.
    EXPECT_TRUE(modell->sicherungen().empty());
    neuerEintrag("Eins");
    warteAufSpeichern(*modell);
    zeit.vorspulen(1s);
    neuerEintrag("Zwei");
    warteAufSpeichern(*modell);
    // Each save keeps the state before it: the first backup is the empty vault, the second holds
    // "Eins". The newest stands first, so liste[0] is the one with "Eins".
    const auto liste = modell->sicherungen();
    ASSERT_EQ(liste.size(), 2u);
    EXPECT_TRUE(liste[0].date);

    // Wrong password: nothing changes.
    const std::string vorher = sha256(ordner / "Tresor.tmv");
    bool ok = true;
    // The restore reports success through a bool, so the wrapper stores it and then calls f, which
    // ends the wait.
    warte([&](auto f) { modell->sicherungWiederherstellen(liste[0].url, QString("falsch"), [&, f](bool r) { ok = r; f(); }); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(modell->message(), QString("Passwort falsch – oder die Datei ist beschädigt oder verändert."));
    EXPECT_EQ(sha256(ordner / "Tresor.tmv"), vorher);
    EXPECT_EQ(modell->alleEintraege().size(), 2u);

    zeit.vorspulen(1s);
    // Without a password the key of the open vault is used.
    warte([&](auto f) { modell->sicherungWiederherstellen(liste[0].url, std::nullopt, [&, f](bool r) { ok = r; f(); }); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(modell->toast(), QString("Sicherung wiederhergestellt"));
    EXPECT_EQ(modell->alleEintraege().size(), 1u);
    // The state being replaced is saved first under this name, so a restore can itself be undone.
    EXPECT_EQ(modell->sicherungen().front().url.filename().string().find("vor-Wiederherstellung") != std::string::npos,
              true);

    const fs::path kopie = tmp / "Kopie Tresor ä.tmv";
    // The target already exists, with other content and the usual permissions. It has to be
    // replaced as a whole and end up readable by the owner alone.
    testhilfe::dateiSchreiben(kopie, "alt");
    warte([&](auto f) { modell->dateiSichernUnter(kopie, f); });
    EXPECT_EQ(modell->toast(), QString("Gesichert: Kopie Tresor ä.tmv"));
    EXPECT_EQ(sha256(kopie), sha256(ordner / "Tresor.tmv"));
    EXPECT_EQ(modus(kopie), 0600u);

    // The parent folder is missing, so writing fails. The callback must still come, or a caller
    // would wait forever; the reason is left in message().
    warte([&](auto f) { modell->dateiSichernUnter(tmp / "fehlt" / "x.tmv", f); });
    EXPECT_TRUE(modell->message() && modell->message()->startsWith("Fehler: "));

    const fs::path exportDatei = tmp / "Export.kdbx";
    warte([&](auto f) { modell->kdbxExportieren(exportDatei, f); });
    EXPECT_EQ(modell->toast(), QString("Exportiert: Export.kdbx"));
    const Bytes b = [&] {
        const std::string s = testhilfe::dateiLesen(exportDatei);
        return Bytes(s.begin(), s.end());
    }();
    // The export opens as plain KDBX with the first password and without the outer envelope of the
    // vault file. It holds "Eins" alone, so it follows the restored state.
    const Vault v = Vault::open(b, CompositeKey("erstes"));
    EXPECT_FALSE(v.envelope);
    EXPECT_EQ(v.entries(false).at(0).title(), "Eins");

    std::optional<int> anzahl;
    bool gezaehlt = false;
    // The count arrives through a callback, and its optional allows for no answer. gezaehlt tells
    // a finished call from one still running.
    modell->gespeicherteEintraege([&](std::optional<int> n) {
        anzahl = n;
        gezaehlt = true;
    });
    ASSERT_TRUE(warteBis([&] { return gezaehlt; }, 120000));
    EXPECT_EQ(anzahl, 1);

    modell->sperren();
    // When locked there is nothing to export: the callback still comes, but no file may appear.
    warte([&](auto f) { modell->kdbxExportieren(tmp / "gesperrt.kdbx", f); });
    EXPECT_FALSE(fs::exists(tmp / "gesperrt.kdbx"));
}

TEST_F(PasswoerterModellTest, TeileSchutzAufraeumenUndListen) {
    anlegen("zweites");
    const auto v = modell->vault();
    const XMLNodePtr a = VaultGroup::addGroup("A", v->rootGroup());
    const XMLNodePtr b = VaultGroup::addGroup("B", a);
    const XMLNodePtr tief = v->addEntry("Tief", "u", "p", "", "", b);
    const std::string uuid = VaultEntry{tief}.uuid();
    const XMLNodePtr muell = v->addEntry("Müll", "u", "p", "", "", v->rootGroup());
    v->moveToRecycleBin(muell, zeit.basis);

    // Of three ids one is moved: the entry in the recycle bin and the unknown id are skipped and
    // not counted.
    EXPECT_EQ(modell->inTeilVerschieben({uuid, VaultEntry{muell}.uuid(), "unbekannt"}, true), 1);
    const auto geheim = modell->secret();
    const auto gruppen = VaultGroup{geheim->rootGroup()}.groups();
    // The path A / B is rebuilt in the secret part, so the entry keeps its place in the tree.
    ASSERT_EQ(gruppen.size(), 1u);
    EXPECT_EQ(gruppen[0].name(), "A");
    EXPECT_EQ(gruppen[0].groups().at(0).name(), "B");
    EXPECT_EQ(gruppen[0].groups().at(0).entries().at(0).uuid(), uuid);
    EXPECT_FALSE(v->entryByUUID(uuid));
    // And back: the groups of the same names are reused.
    EXPECT_EQ(modell->inTeilVerschieben({uuid}, false), 1);
    // Still one B below A; a second group of the same name would mean that the path was created
    // anew.
    EXPECT_EQ(VaultGroup{v->rootGroup()}.groups().at(0).groups().size(), 1u);
    EXPECT_EQ(modell->tresorFuerEintrag(*modell->eintrag(uuid)), v);
    warteAufSpeichern(*modell);
    EXPECT_FALSE(modell->message());

    const auto rev = modell->revision();
    modell->schutzAendern(Vault::Protection::both);
    EXPECT_FALSE(modell->toast());
    EXPECT_EQ(modell->revision(), rev);
    modell->schutzAendern(Vault::Protection::aes256);
    EXPECT_EQ(modell->toast(), QString("Verschlüsselung: Nur AES-256"));
    warteAufSpeichern(*modell);
    EXPECT_NE(testhilfe::dateiLesen(ordner / "Tresor.tmv").substr(0, 4), "TMV1");
    EXPECT_EQ(modell->schutz(), Vault::Protection::aes256);

    // Nothing in this vault calls for cleaning, so the result equals an empty Cleanup.
    EXPECT_EQ(modell->importAufraeumen(), Vault::Cleanup{});
    // The search ignores case. The two lines below show that an entry in the recycle bin is found
    // only with true as second argument, and that "muell" matches "Müll".
    EXPECT_EQ(modell->suchen("tief", false), std::set<std::string>{uuid});
    EXPECT_TRUE(modell->suchen("müll", false).empty());
    EXPECT_EQ(modell->suchen("muell", true).size(), 1u);

    // Expiry: last year first, in 29 days after it, not in 31 days.
    auto ablauf = [&](const char* titel, system_clock::time_point t) {
        // Sets the expiry directly in the XML nodes. Both fields are needed: the time counts only
        // when Expires is "True".
        const VaultEntry e{v->addEntry(titel, "", "", "", "", v->rootGroup())};
        const XMLNodePtr times = e.node->ensureChild("Times");
        times->ensureChild("Expires")->text = "True";
        times->ensureChild("ExpiryTime")->text = KDBXTime::encode(t);
    };
    ablauf("In29", zeit.basis + days(29));
    ablauf("In31", zeit.basis + days(31));
    ablauf("Voriges Jahr", zeit.basis - days(365));
    std::vector<std::string> bald;
    for (const auto& e : modell->laufenBaldAb()) bald.push_back(e.title());
    // Entries already expired belong to the list, and it is ordered by date. The entry for 31 days
    // is beyond the limit.
    EXPECT_EQ(bald, (std::vector<std::string>{"Voriges Jahr", "In29"}));

    // 25 used entries in each part: the 30 newest.
    for (int i = 0; i < 25; ++i) {
        // A gets the even minutes 0 to 48 and G the odd ones 1 to 49, so the parts alternate in
        // time. The 30 newest are minutes 49 down to 20: G24 is at 2 * 24 + 1 = 49 and A10 at 2 *
        // 10 = 20. A list that merely appended one part to the other would fail.
        VaultEntry{v->addEntry("A" + std::to_string(i), "", "", "", "", v->rootGroup())}.recordUse(zeit.basis + minutes(2 * i));
        VaultEntry{geheim->addEntry("G" + std::to_string(i), "", "", "", "", geheim->rootGroup())}.recordUse(
            zeit.basis + minutes(2 * i + 1));
    }
    const auto zuletzt = modell->zuletztBenutzt();
    ASSERT_EQ(zuletzt.size(), 30u);
    EXPECT_EQ(zuletzt.front().title(), "G24");
    EXPECT_EQ(zuletzt.back().title(), "A10");

    // Deleting also closes the vault. The main file goes first, then the reserve, then the backup
    // folder as one item.
    EXPECT_TRUE(modell->tresorLoeschen());
    EXPECT_FALSE(modell->vault());
    EXPECT_EQ(papierkorb, (std::vector<fs::path>{ordner / "Tresor.tmv", ordner / "Reserve.tmv", ordner / "Sicherungen"}));
}

// fehlertext() is static, so the texts are checked without a model. They are compared in full,
// because they tell the user what to do next.
TEST(PasswoerterModellFehlertext, AlleFaelle) {
    struct Fall {
        VaultError fehler;
        const char* text;
    };
    // Versions 3 and 5 share one text, so newer formats get the same advice as older ones. The
    // memory for Argon2 is given in KiB and shown in MiB: 1048576 / 1024 = 1024.
    const Fall faelle[] = {
        {VaultError::unsupportedVersion(3), "Bitte die Datei zuerst in KeePassXC als KDBX 4 speichern."},
        {VaultError::unsupportedVersion(5), "Bitte die Datei zuerst in KeePassXC als KDBX 4 speichern."},
        {VaultError::unsupportedCipher("Twofish"),
         "Bitte die Datei zuerst in KeePassXC auf ChaCha20 oder AES-256 umstellen."},
        {VaultError::kdfTooLarge(1048576), "Fehler: Argon2 braucht 1024 MiB, zu viel für diese Umgebung"},
        {VaultError::badXML("kaputt"), "Fehler: Inhalt unlesbar: kaputt"},
        {VaultError::damaged(), "Datei beschädigt oder verändert."},
        {VaultError::wrongKey(), "Passwort oder Schlüsseldatei falsch."},
        {VaultError::wrongKeyOrDamaged(), "Passwort falsch – oder die Datei ist beschädigt oder verändert."},
        {VaultError::notAVault(), "Das ist keine Passwort-Datei."},
        {VaultError::unsupportedKdf(), "Fehler: Unbekannte Schlüsselableitung"},
        {VaultError::randomUnavailable(), "Fehler: Zufall nicht verfügbar"},
        {VaultError::badKeyFile(), "Fehler: Schlüsseldatei unlesbar"},
        {VaultError::notDownloaded(),
         "Die Tresor-Datei wird gerade aus iCloud geladen – bitte gleich noch einmal versuchen."},
        {VaultError::changedElsewhere(),
         "Der Tresor wurde inzwischen auf einem anderen Gerät geändert. Diese Änderung ist NICHT gespeichert – bitte "
         "sperren, neu öffnen und noch einmal eingeben."},
        {VaultError::alreadyExists(),
         "Im Tiloma-Ordner liegt schon ein Tresor – bitte ihn entsperren statt einen neuen anzulegen."},
        {VaultError::locked(), "Gesperrt, bevor das Speichern fertig war – die letzte Änderung ist nicht gespeichert."},
        {VaultError::reserveInUse(),
         "Das zweite Master-Passwort lässt sich hier nicht einrichten – nichts wurde verändert."},
        {VaultError::samePassword(), "Das zweite Master-Passwort muss sich vom ersten unterscheiden."},
    };
    // EXPECT lets the loop go on after a mismatch, so one run shows all the wrong texts, each with
    // the expected one beside it.
    for (const Fall& f : faelle) EXPECT_EQ(PasswoerterModell::fehlertext(f.fehler).toStdString(), f.text) << f.text;
    // File errors are put together from three parts: the name, what could not be done, and the
    // reason.
    EXPECT_EQ(PasswoerterModell::fehlertext(DateiFehler(DateiFehlerFall::nichtSchreibbar, "x.tmv", "geschrieben",
                                                        "Keine Berechtigung"))
                  .toStdString(),
              "Fehler: x.tmv konnte nicht geschrieben werden: Keine Berechtigung");
    // Errors caught in background work arrive as an exception_ptr, and this overload must give the
    // same text as the error itself.
    EXPECT_EQ(PasswoerterModell::fehlertext(std::make_exception_ptr(VaultError::damaged())),
              QString("Datei beschädigt oder verändert."));
}
