/*
 * Tests a pair of vault files in one folder: a general vault and a reserve, which can be replaced
 * by a hidden second vault while a time window is open. A marker in the general vault's metadata
 * records that window. Creating the pair writes both files; setting up the reserve changes the
 * general vault in memory, so the caller has to save it afterwards with the current stamp.
 * Unlocking then yields one part or both, depending on the password. The tests at the end need no
 * folder and work on metadata and on moving entries between vaults.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "VaultCore/Digest.h"
#include "VaultCore/KDBXTime.h"
#include "VaultCore/VaultError.h"
#include "VaultCore/VaultPair.h"
#include "tests/hilfe/TestHilfe.h"
#include "tests/hilfe/VaultFehler.h"

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

// Runs the given call and returns the VaultError it threw, so that an expected failure can be
// compared in one line.
constexpr auto fehler = &testhilfe::vaultFehler;

KDF billig() { return KDF(Argon2Params{Argon2Params::Variant::id, 0x13, Bytes(32, 1), 64, 1, 1, {}, {}}); }

// Gives a time in UTC, independent of the machine's time zone, so that the marker texts expected
// below hold everywhere.
system_clock::time_point zeit(int y, unsigned m, unsigned d, int h = 12, int mi = 0, int s = 0) {
    return sys_days(year(y) / month(m) / day(d)) + hours(h) + minutes(mi) + seconds(s);
}

// The mask removes the file type and keeps the permission bits including setuid, setgid and
// sticky, so comparisons with 0600 or 0700 are exact. The structure starts zeroed, so a failed
// stat yields 0 and not a random mode.
unsigned modus(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

Vault allgemein() {
    Vault v = Vault::create("Passwörter", billig());
    v.addEntry("Bank", "anna", "geheim", "", "", v.rootGroup());
    return v;
}

// The order of the members matters: the paths are built from tmp and the pair from the paths, and
// members are initialised in the order of their declaration.
struct VaultPairTest : ::testing::Test {
    testhilfe::TempOrdner tmp;
    fs::path ordner = tmp / "Passwörter";
    // The device's own backup folder lies outside the vault folder, as reserve backups are meant
    // to end up apart from the shared files.
    fs::path geraet = tmp / "daten" / "Passwörter" / "Sicherungen" / "geraet";
    VaultPair pair{ordner, geraet};
    // Taken once per test, so that offsets such as jetzt + 10s refer to the same moment however
    // long the test runs.
    system_clock::time_point jetzt = system_clock::now();
    CompositeKey erster{"erstes Passwort"};
};

}  // namespace

TEST_F(VaultPairTest, AnlegenSchreibtBeideDateienUndDasFenster) {
    Vault v = allgemein();
    // The 700 milliseconds must vanish from the marker, which holds whole seconds. Fourteen days
    // after 15 February 2025, 09:15:00, is 1 March, 09:15:00, since that February has 28 days.
    const auto t = zeit(2025, 2, 15, 9, 15, 0) + milliseconds(700);
    const VaultPair::Stamps stempel = pair.create(v, erster, t);
    // The returned stamps have to match the files on disk, because the caller passes them to its
    // next save.
    EXPECT_EQ(stempel.general, pair.general.stamp());
    EXPECT_EQ(stempel.reserve, pair.reserve.stamp());
    for (const char* n : {"Tresor.tmv", "Reserve.tmv"}) {
        EXPECT_EQ(testhilfe::dateiLesen(ordner / n).substr(0, 4), "TMV1") << n;
        EXPECT_EQ(modus(ordner / n), 0600u) << n;
    }
    EXPECT_EQ(modus(ordner / "Sicherungen"), 0700u);
    EXPECT_EQ(modus(ordner / "Sicherungen" / "lokal"), 0700u);
    EXPECT_EQ(VaultPair::metaCustomData(v, "Tiloma.Reserve"), "offen bis 2025-03-01T09:15:00Z");
    // The window lasts 1,209,600 seconds. One second less is still inside it, while the end itself
    // is already outside, as the next line shows.
    EXPECT_TRUE(VaultPair::isReserveWindowOpen(v, t + 1209599s));
    EXPECT_FALSE(VaultPair::isReserveWindowOpen(v, zeit(2025, 3, 1, 9, 15, 0)));
    EXPECT_TRUE(VaultPair::isReserveWindowOpen(v, zeit(2025, 3, 1, 9, 14, 59)));

    // The saved general file carries the marker.
    const auto offen = pair.general.open(erster);
    EXPECT_EQ(VaultPair::metaCustomData(offen.vault, "Tiloma.Reserve"), "offen bis 2025-03-01T09:15:00Z");

    Vault nochmal = allgemein();
    EXPECT_EQ(fehler([&] { pair.create(nochmal, erster, t); }), VaultError::alreadyExists());
}

TEST_F(VaultPairTest, AnlegenNebenVorhandenerReserveSchreibtNichts) {
    fs::create_directories(ordner);
    // The content is no valid vault; the mere presence of the file has to be enough for the
    // refusal.
    testhilfe::dateiSchreiben(ordner / "Reserve.tmv", "alt");
    Vault v = allgemein();
    EXPECT_EQ(fehler([&] { pair.create(v, erster, jetzt); }), VaultError::alreadyExists());
    EXPECT_FALSE(fs::exists(ordner / "Tresor.tmv"));
    // The refusal comes before the first write, so not even the backup folder appears.
    EXPECT_FALSE(fs::exists(ordner / "Sicherungen"));
    EXPECT_EQ(testhilfe::dateiLesen(ordner / "Reserve.tmv"), "alt");
}

TEST_F(VaultPairTest, ScheiterndesAllgemeinesSpeichernLaesstKeinReserveZurueck) {
    Vault v = allgemein();
    // Sealed under the old session key, so encoding fails with locked.
    ProtectedValue::SessionKey::renew();
    EXPECT_EQ(fehler([&] { pair.create(v, erster, jetzt); }), VaultError::locked());
    // A reserve left alone would block the next attempt with alreadyExists, as the test above
    // shows, so a failed creation has to leave neither file.
    EXPECT_FALSE(fs::exists(ordner / "Reserve.tmv"));
    EXPECT_FALSE(fs::exists(ordner / "Tresor.tmv"));
}

TEST_F(VaultPairTest, EntsperrenMitErstemZweitemUndFalschemPasswort) {
    Vault v = allgemein();
    pair.create(v, erster, jetzt);
    // One password is entered for unlocking and decides which part opens, so the two parts must
    // not share it.
    EXPECT_EQ(fehler([&] { pair.setUpReserve(v, erster, "erstes Passwort", jetzt); }), VaultError::samePassword());
    const VaultPair::Reserve r = pair.setUpReserve(v, erster, "zweites Passwort", jetzt);
    // Once the second password is set, the window is closed for this vault by removing its marker.
    EXPECT_FALSE(VaultPair::metaCustomData(v, "Tiloma.Reserve"));
    EXPECT_EQ(r.stand, pair.reserve.stamp());
    EXPECT_EQ(r.key, CompositeKey("zweites Passwort"));
    // The hidden vault stores the general vault's key in Base64. This is how the second password
    // alone can open both parts.
    EXPECT_EQ(VaultPair::metaCustomData(r.vault, "Tiloma.Allgemein"), ByteTools::base64(erster.bytes));
    // The general file still has the marker on disk: the caller saves.
    pair.general.save(v, erster, jetzt, pair.general.stamp());

    const VaultPair::Unlocked nurAllgemein = pair.unlock("erstes Passwort");
    EXPECT_EQ(nurAllgemein.general.entries(false).at(0).title(), "Bank");
    EXPECT_EQ(nurAllgemein.generalKey, erster);
    EXPECT_FALSE(nurAllgemein.secret);
    EXPECT_FALSE(nurAllgemein.secretKey);
    // The reserve's stamp is reported although that file was not opened, so the result does not
    // depend on knowing a second password.
    EXPECT_EQ(nurAllgemein.secretStand, pair.reserve.stamp());
    EXPECT_EQ(nurAllgemein.generalStand, pair.general.stamp());

    const VaultPair::Unlocked beide = pair.unlock("zweites Passwort");
    EXPECT_EQ(beide.generalKey, erster);
    // An ASSERT, since the lines below dereference both optionals.
    ASSERT_TRUE(beide.secret && beide.secretKey);
    EXPECT_EQ(*beide.secretKey, CompositeKey("zweites Passwort"));
    EXPECT_EQ(beide.general.entries(false).at(0).title(), "Bank");
    EXPECT_TRUE(beide.secret->envelope);
    EXPECT_EQ(beide.secretStand, pair.reserve.stamp());

    // A wrong password reports the general file's error, even with a damaged hidden file.
    testhilfe::dateiSchreiben(ordner / "Reserve.tmv", "kaputt");
    EXPECT_EQ(fehler([&] { pair.unlock("falsch"); }), VaultError::wrongKeyOrDamaged());
    EXPECT_EQ(pair.unlock("erstes Passwort").generalKey, erster);

    // After the window the second password can no longer be set up.
    EXPECT_EQ(fehler([&] { pair.setUpReserve(v, erster, "drittes", jetzt + 1209601s); }), VaultError::reserveInUse());
}

// The second password opens the hidden file here, but the general key inside is unusable. The
// error therefore has to be damaged and not a wrong password.
TEST_F(VaultPairTest, VersteckterTeilOhneGueltigenAllgemeinSchluessel) {
    Vault v = allgemein();
    pair.create(v, erster, jetzt);
    struct Fall {
        const char* name;
        // Without a value no item is written at all, which is the first case; the others write an
        // item with a bad value.
        std::optional<std::string> wert;
    };
    const std::vector<Fall> faelle = {
        {"fehlt", std::nullopt},
        {"kein Base64", "kein Base64!"},
        {"31 Bytes", ByteTools::base64(Bytes(31, 7))},
    };
    for (const Fall& f : faelle) {
        Vault versteckt = Vault::create("Passwörter", billig());
        if (f.wert)
            versteckt.meta()->ensureChild("CustomData")->children.push_back(XMLNode::make(
                "Item", {}, {}, {XMLNode::make("Key", {}, "Tiloma.Allgemein"), XMLNode::make("Value", {}, *f.wert)}));
        // Passing no expected stamp lets each case replace the reserve that the previous one left
        // behind.
        pair.reserve.save(versteckt, CompositeKey("zweites"), jetzt, std::nullopt);
        EXPECT_EQ(fehler([&] { pair.unlock("zweites"); }), VaultError::damaged()) << f.name;
    }
}

TEST_F(VaultPairTest, FensterAktualisieren) {
    Vault v = allgemein();
    pair.create(v, erster, jetzt);
    // A marker can also be the SHA-256 of the reserve file in hexadecimal, so the expected text is
    // computed from the bytes on disk.
    const std::string reserveHash = ByteTools::hexString(Digest::sha256(pair.reserve.read()));

    struct Fall {
        const char* name;
        std::optional<std::string> marke;
        // The expected return value: whether the vault was changed in memory and thus needs
        // saving.
        bool geaendert;
        std::optional<std::string> danach;
    };
    const auto neuesFenster = VaultPair::markerText(jetzt + VaultPair::reserveWindow);
    // A running window stays, and one that ends exactly now counts as expired. The hash of the
    // present reserve turns into a new window, while a different hash or an unreadable date is
    // removed. Without a marker nothing happens as long as the reserve exists.
    const std::vector<Fall> faelle = {
        {"offen", VaultPair::markerText(jetzt + 10s), false, VaultPair::markerText(jetzt + 10s)},
        {"abgelaufen", VaultPair::markerText(jetzt), true, std::nullopt},
        {"keine Marke", std::nullopt, false, std::nullopt},
        {"passender Hash", reserveHash, true, neuesFenster},
        {"fremder Hash", std::string(64, 'a'), true, std::nullopt},
        {"kein Datum", "offen bis morgen", true, std::nullopt},
    };
    for (const Fall& f : faelle) {
        // The cases share one vault, so the marker of the previous case has to go first.
        VaultPair::removeMetaCustomData(v);
        if (f.marke) VaultPair::setMetaCustomData(v, *f.marke);
        EXPECT_EQ(pair.updateReserveWindow(v, jetzt), f.geaendert) << f.name;
        EXPECT_EQ(VaultPair::metaCustomData(v, "Tiloma.Reserve"), f.danach) << f.name;
    }

    // An unreadable hidden file leaves a hash marker alone.
    fs::remove(ordner / "Reserve.tmv");
    // A folder under the file's name makes reading fail although something exists there, which has
    // to be told apart from a missing file.
    fs::create_directory(ordner / "Reserve.tmv");
    VaultPair::setMetaCustomData(v, reserveHash);
    EXPECT_FALSE(pair.updateReserveWindow(v, jetzt));
    EXPECT_EQ(VaultPair::metaCustomData(v, "Tiloma.Reserve"), reserveHash);

    // A missing hidden file is written anew with a new window.
    fs::remove(ordner / "Reserve.tmv");
    VaultPair::removeMetaCustomData(v);
    EXPECT_TRUE(pair.updateReserveWindow(v, jetzt));
    EXPECT_EQ(VaultPair::metaCustomData(v, "Tiloma.Reserve"), neuesFenster);
    EXPECT_EQ(testhilfe::dateiLesen(ordner / "Reserve.tmv").substr(0, 4), "TMV1");
}

// Whatever the umask, nobody but the owner can read or replace what the vault
// writes: every folder 0700, every file 0600, on the shared side and on the device.
TEST_F(VaultPairTest, JederOrdnerUndJedeDateiNurFuerDenBesitzer) {
    // A mask of 0 takes no bits away, so the modes found below come from the code that writes and
    // not from the environment.
    const mode_t vorher = ::umask(0);
    // The mask belongs to the whole process. The destructor restores it even when an ASSERT leaves
    // the test early.
    struct Zurueck {
        mode_t m;
        ~Zurueck() { ::umask(m); }
    } zurueck{vorher};

    Vault v = allgemein();
    pair.create(v, erster, jetzt);
    pair.setUpReserve(v, erster, "zweites Passwort", jetzt);
    pair.general.save(v, erster, jetzt + 1s, pair.general.stamp());
    pair.general.save(v, erster, jetzt + 2s, pair.general.stamp());
    const std::vector<fs::path> sicherungen = pair.general.backups();
    // Saving over an existing file has to leave a backup; the restore below needs at least one.
    ASSERT_FALSE(sicherungen.empty());
    pair.general.restore(sicherungen.back(), erster, jetzt + 3s);
    pair.unlock("zweites Passwort");
    pair.moveReserveBackups();

    int ordnerZahl = 0, dateiZahl = 0;
    for (const fs::path& wurzel : {ordner, tmp / "daten"}) {
        // The recursive iterator does not report its starting folder, so that one is checked
        // separately. Starting at "daten" also covers the folders created on the way to the
        // device's backup folder.
        EXPECT_EQ(modus(wurzel), 0700u) << wurzel;
        for (const auto& e : fs::recursive_directory_iterator(wurzel)) {
            if (e.is_directory()) {
                ++ordnerZahl;
                EXPECT_EQ(modus(e.path()), 0700u) << e.path();
            } else {
                ++dateiZahl;
                EXPECT_EQ(modus(e.path()), 0600u) << e.path();
            }
        }
    }
    // The vault folder's backups, the device's, and the files of both parts.
    EXPECT_GE(ordnerZahl, 4);
    EXPECT_GE(dateiZahl, 5);

    // A folder an earlier version left open to everyone is closed by the next save.
    fs::permissions(ordner, fs::perms::all);
    pair.general.save(v, erster, jetzt + 4s, pair.general.stamp());
    EXPECT_EQ(modus(ordner), 0700u);
}

TEST_F(VaultPairTest, ReserveSicherungenZiehenAufsGeraet) {
    const fs::path lokal = ordner / "Sicherungen" / "lokal";
    fs::create_directories(lokal);
    fs::create_directories(geraet);
    // Each file contains its own name, so its origin can be told after the move. The last two do
    // not fit the reserve's name and ending and have to stay.
    for (const char* n : {"Reserve-1.tmv", "Reserve-2.tmv", "Reserve-3.tmv", "Tresor-1.tmv", "Reserve-4.txt"})
        testhilfe::dateiSchreiben(lokal / n, n);
    testhilfe::dateiSchreiben(geraet / "Reserve-2.tmv", "schon da");
    testhilfe::dateiSchreiben(geraet / "Reserve-3.tmv", "schon da");
    testhilfe::dateiSchreiben(geraet / "Reserve-3-verschoben.tmv", "auch schon da");

    pair.moveReserveBackups();
    // The three outcomes: a free name is kept, a taken one gets the suffix, and if that is taken
    // too, the file stays where it is. Nothing on the device is overwritten.
    EXPECT_EQ(testhilfe::dateiLesen(geraet / "Reserve-1.tmv"), "Reserve-1.tmv");
    EXPECT_EQ(testhilfe::dateiLesen(geraet / "Reserve-2-verschoben.tmv"), "Reserve-2.tmv");
    EXPECT_EQ(testhilfe::dateiLesen(lokal / "Reserve-3.tmv"), "Reserve-3.tmv");
    EXPECT_FALSE(fs::exists(lokal / "Reserve-1.tmv"));
    EXPECT_FALSE(fs::exists(lokal / "Reserve-2.tmv"));
    EXPECT_TRUE(fs::exists(lokal / "Tresor-1.tmv"));
    EXPECT_TRUE(fs::exists(lokal / "Reserve-4.txt"));

    // With the device folder equal to the vault's own backup folder nothing moves.
    VaultPair gleich(ordner, lokal);
    gleich.moveReserveBackups();
    EXPECT_TRUE(fs::exists(lokal / "Reserve-3.tmv"));
}

TEST(VaultPairMeta, LesenSetzenEntfernen) {
    Vault v = Vault::create("Passwörter", billig());
    EXPECT_FALSE(VaultPair::metaCustomData(v, "Tiloma.Reserve"));
    const XMLNodePtr cd = v.meta()->ensureChild("CustomData");
    // Leaves out key or value on request, to build incomplete items as a foreign file may contain
    // them.
    auto item = [](std::optional<std::string> key, std::optional<std::string> value) {
        XMLNodePtr i = XMLNode::make("Item");
        if (key) i->children.push_back(XMLNode::make("Key", {}, *key));
        if (value) i->children.push_back(XMLNode::make("Value", {}, *value));
        return i;
    };
    cd->children = {item("Tiloma.Reserve", std::nullopt), item("Anderes", "a"), item(std::nullopt, "ohne"),
                    item("Tiloma.Reserve", "zweites")};
    // The first item of the key counts, also without a value.
    EXPECT_FALSE(VaultPair::metaCustomData(v, "Tiloma.Reserve"));
    EXPECT_EQ(VaultPair::metaCustomData(v, "Anderes"), "a");

    VaultPair::setMetaCustomData(v, "offen bis 2025-03-01T09:15:00Z");
    // Setting removes both items of the key and appends one new item at the end: four minus two
    // plus one gives three. The item without a key is left alone.
    ASSERT_EQ(cd->children.size(), 3u);
    EXPECT_EQ(cd->children[0]->childText("Key"), "Anderes");
    EXPECT_EQ(cd->children[2]->childText("Key"), "Tiloma.Reserve");
    EXPECT_EQ(cd->children[2]->children.size(), 2u);
    EXPECT_EQ(VaultPair::metaCustomData(v, "Tiloma.Reserve"), "offen bis 2025-03-01T09:15:00Z");

    VaultPair::removeMetaCustomData(v);
    EXPECT_EQ(cd->children.size(), 2u);
    EXPECT_FALSE(VaultPair::metaCustomData(v, "Tiloma.Reserve"));
}

TEST(VaultPairVerschieben, EintragMitVerlaufUndAnhaengen) {
    Vault quelle = Vault::create("Passwörter", billig());
    Vault ziel = Vault::create("Passwörter", billig());
    // The subgroup is created before the entry, yet the moved entry has to land between the two,
    // because entries precede subgroups.
    const XMLNodePtr untergruppe = VaultGroup::addGroup("Unter", ziel.rootGroup());
    ziel.addEntry("Vorhanden", "", "", "", "", ziel.rootGroup());
    // Index 0 is taken in the target, so attachments that arrive have to be given new numbers from
    // 1 on.
    ziel.binaries = {{false, {9}}};

    // Number 0 belongs to the entry that stays, 1 to the one that moves, and 2 is used just by the
    // latter's former version.
    quelle.binaries = {{false, {1}}, {true, {2, 2}}, {false, {3}}};
    const XMLNodePtr bleibt = quelle.addEntry("Bleibt", "", "", "", "", quelle.rootGroup());
    const XMLNodePtr geht = quelle.addEntry("Geht", "u", "p", "", "", quelle.rootGroup());
    auto anhang = [](const XMLNodePtr& entry, const char* name, const char* ref) {
        entry->children.push_back(XMLNode::make(
            "Binary", {}, {}, {XMLNode::make("Key", {}, name), XMLNode::make("Value", {{"Ref", ref}})}));
    };
    anhang(bleibt, "a.txt", "0");
    anhang(geht, "b.txt", "1");
    // There are three attachments, so number 7 refers to nothing.
    anhang(geht, "weg.txt", "7");
    // Copied before the history exists, so the former version does not contain itself. It inherits
    // the references 1 and 7 and then gets 2 of its own.
    XMLNodePtr alt = geht->deepCopy();
    anhang(alt, "c.txt", "2");
    geht->ensureChild("History")->children.push_back(alt);
    const std::string uuid = VaultEntry{geht}.uuid();
    const auto t = zeit(2025, 6, 30, 12);

    // With a null group the entry goes into the target's root group, as the position check below
    // shows.
    const XMLNodePtr kopie = VaultPair::moveEntryToVault(quelle, geht, ziel, nullptr, t);
    const VaultEntry k{kopie};
    EXPECT_EQ(k.uuid(), uuid);
    EXPECT_EQ(k.history().size(), 1u);
    EXPECT_EQ(k.locationChanged(), floor<seconds>(t));
    // After the existing entries, before the first subgroup.
    const auto& kinder = ziel.rootGroup()->children;
    // Finds the node by pointer, so it has to be the returned object itself in the tree and not an
    // equal copy.
    const auto pos = std::find(kinder.begin(), kinder.end(), kopie);
    ASSERT_NE(pos, kinder.end());
    EXPECT_EQ((*(pos - 1))->name, "Entry");
    EXPECT_EQ(*(pos + 1), untergruppe);

    // Attachments travel along; a reference to nothing is dropped.
    ASSERT_EQ(ziel.binaries.size(), 3u);
    EXPECT_EQ(ziel.binaries[1], (KDBXFile::Binary{true, {2, 2}}));
    EXPECT_EQ(ziel.binaries[2], (KDBXFile::Binary{false, {3}}));
    EXPECT_EQ(kopie->childrenNamed("Binary").size(), 1u);
    EXPECT_EQ(*kopie->child("Binary")->child("Value")->attribute("Ref"), "1");
    // The last Binary of the former version is the one added to it after copying, so this shows
    // that references inside the history are renumbered as well.
    EXPECT_EQ(*k.history()[0].node->childrenNamed("Binary").back()->child("Value")->attribute("Ref"), "2");

    // The source keeps only what it still uses, with a deletion record.
    EXPECT_FALSE(quelle.entryByUUID(uuid));
    // Attachments 1 and 2 have lost their last user and are removed, while number 0 keeps its
    // place and its reference.
    EXPECT_EQ(quelle.binaries, (std::vector<KDBXFile::Binary>{{false, {1}}}));
    EXPECT_EQ(*bleibt->child("Binary")->child("Value")->attribute("Ref"), "0");
    // The deletion record carries the UUID and time of the move, so that a merge with an older
    // copy can tell that the entry was removed here.
    const XMLNodePtr geloescht = quelle.root->child("Root")->child("DeletedObjects")->children.back();
    EXPECT_EQ(geloescht->childText("UUID"), uuid);
    EXPECT_EQ(geloescht->childText("DeletionTime"), KDBXTime::encode(t));

    // Both still encode and read back.
    const CompositeKey key("k");
    EXPECT_NO_THROW(Vault::open(ziel.encodedKDBX(key), key));
    EXPECT_NO_THROW(Vault::open(quelle.encodedKDBX(key), key));
}
