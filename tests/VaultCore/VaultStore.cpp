/*
 * Exercises the vault file's life on disk: first save, guarded overwriting, backups, restoring and
 * moving to the trash. The fixture gives each test a store in a temporary folder and a fixed time,
 * from which the names of the backups follow. A save is guarded by a stamp taken from the file
 * earlier; each successful write changes it, so a test must fetch the new one before the next
 * guarded call. The thinning tests need no files: they pass paths and a time, and only the names
 * count.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "VaultCore/VaultError.h"
#include "VaultCore/VaultStore.h"
#include "tests/hilfe/TestHilfe.h"
#include "tests/hilfe/VaultFehler.h"
#include "plattform/Dateikoordinator.h"

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

constexpr auto fehler = &testhilfe::vaultFehler;

const CompositeKey schluessel("Grüße 🔑");

KDF billig() { return KDF(Argon2Params{Argon2Params::Variant::id, 0x13, Bytes(32, 1), 64, 1, 1, {}, {}}); }

// Plain KDBX with the cheapest key derivation, so saves cost next to nothing.
Vault tresor(std::string_view titel = "Bank") {
    Vault v = Vault::create("Passwörter", billig());
    v.envelope = false;
    v.addEntry(titel, "anna", "geheim", "https://bank.example", "", v.rootGroup());
    return v;
}

// The mask drops the file type but keeps the special bits along with the permissions, so a
// comparison with 0600 is exact.
unsigned modus(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

// Directory order is unspecified, hence the sorting. A folder that can't be opened gives an empty
// list instead of an exception.
std::vector<std::string> namen(const fs::path& ordner) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(ordner, ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The result is a UTC time whatever the zone of the process, so it matches the stamps ending in Z.
system_clock::time_point zeit(int y, unsigned m, unsigned d, int h = 12, int mi = 0, int s = 0, int ms = 0) {
    return sys_days(year(y) / month(m) / day(d)) + hours(h) + minutes(mi) + seconds(s) + milliseconds(ms);
}

// Sets the zone for the test's calendar and puts the old one back.
class Zeitzone {
public:
    // TZ applies to the whole process, so the object must live as long as the calls that depend on
    // the zone.
    explicit Zeitzone(const char* tz) {
        // The old value is copied at once, since setenv may invalidate the pointer that getenv
        // returned.
        if (const char* alt = std::getenv("TZ")) alt_ = alt;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~Zeitzone() {
        if (alt_)
            ::setenv("TZ", alt_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Empty means TZ was not set at all; the destructor then removes it rather than setting an
    // empty one.
    std::optional<std::string> alt_;
};

// The order of the members matters: the folder path is built from the temporary folder, and the
// store from that path. The folder itself is not created here, so the first save has to do it.
struct VaultStoreTest : ::testing::Test {
    testhilfe::TempOrdner tmp;
    fs::path ordner = tmp / "Passwörter";
    VaultStore store{ordner, "Tresor"};
    system_clock::time_point jetzt = zeit(2025, 3, 14, 9, 30, 15, 123);

    std::string offnenTitel() { return store.open(schluessel).vault.entries(false).at(0).title(); }
};

}  // namespace

TEST_F(VaultStoreTest, ErsteSpeicherungLegtDateiUndOrdnerPrivatAn) {
    EXPECT_FALSE(store.exists());
    store.saveNew(tresor(), schluessel, jetzt);
    EXPECT_TRUE(store.exists());
    EXPECT_EQ(store.fileURL(), ordner / "Tresor.tmv");
    EXPECT_EQ(modus(store.fileURL()), 0600u);
    EXPECT_EQ(modus(ordner / "Sicherungen"), 0700u);
    EXPECT_EQ(modus(ordner / "Sicherungen" / "lokal"), 0700u);
    // No backup of a file that did not exist, and no temporary file left.
    EXPECT_TRUE(store.backups().empty());
    EXPECT_EQ(namen(ordner), (std::vector<std::string>{"Sicherungen", "Tresor.tmv"}));
    EXPECT_EQ(offnenTitel(), "Bank");
    // A first save never replaces a file: with one in place it fails, even under the right key.
    EXPECT_EQ(fehler([&] { store.saveNew(tresor(), schluessel, jetzt); }), VaultError::alreadyExists());
}

TEST_F(VaultStoreTest, LesenGibtDenStempelDerGelesenenDatei) {
    store.saveNew(tresor(), schluessel, jetzt);
    const VaultStore::ReadResult r = store.readWithStamp();
    // The stamp comes with the bytes it belongs to, so a caller can hand it to a later save as the
    // state it has seen.
    EXPECT_EQ(r.stamp, store.stamp());
    EXPECT_EQ(r.stamp.size, static_cast<std::int64_t>(r.bytes.size()));
    const VaultStore::OpenResult o = store.open(schluessel);
    EXPECT_EQ(o.stamp, r.stamp);
    EXPECT_FALSE(o.vault.envelope);
    EXPECT_TRUE(fs::exists(ordner));
    EXPECT_THROW(VaultStore(ordner, "Fehlt").read(), DateiFehler);
}

TEST_F(VaultStoreTest, ZuGrosseDateiUngelesenAbgelehnt) {
    fs::create_directories(ordner);
    {
        const int fd = ::open(store.fileURL().c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        // Sets the length to one byte over the limit without writing any data, so the test stays
        // quick.
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(VaultStore::maxFileSize + 1)), 0);
        ::close(fd);
    }
    EXPECT_EQ(fehler([&] { store.read(); }), VaultError::tooLarge(VaultStore::maxFileSize));
    // The limit also holds for the file a restore reads from, not just for the vault file.
    EXPECT_EQ(fehler([&] { store.restore(store.fileURL(), schluessel, jetzt); }), VaultError::tooLarge(VaultStore::maxFileSize));
}

// The last argument of save has three meanings: a stamp demands exactly that file, an empty
// optional stamp demands that there is no file, and a bare nullopt skips the check.
TEST_F(VaultStoreTest, StempelpruefungBeimSpeichern) {
    store.saveNew(tresor("Alt"), schluessel, jetzt);
    const auto stand = store.stamp();
    ASSERT_TRUE(stand);

    // A file that exists although none was expected.
    EXPECT_EQ(fehler([&] { store.save(tresor("Neu"), schluessel, jetzt, std::optional<VaultStore::Stamp>{}); }),
              VaultError::changedElsewhere());
    // The right stamp saves; the next save needs the new stamp.
    const VaultStore::Saved s = store.save(tresor("Neu"), schluessel, jetzt + 1s, stand);
    EXPECT_EQ(s.stamp, store.stamp());
    // The save before this one replaced the file, so the stamp taken at the start is out of date
    // and must be refused.
    EXPECT_EQ(fehler([&] { store.save(tresor("Neuer"), schluessel, jetzt + 2s, stand); }),
              VaultError::changedElsewhere());
    EXPECT_EQ(offnenTitel(), "Neu");

    // Deleted elsewhere: a present expectation fails, an absent one saves anew.
    fs::remove(store.fileURL());
    EXPECT_EQ(fehler([&] { store.save(tresor("X"), schluessel, jetzt + 3s, s.stamp); }),
              VaultError::changedElsewhere());
    // With the vault file gone there is nothing to back up, so the count must stay the same over
    // the next save.
    const auto vorher = store.backups().size();
    store.save(tresor("Wieder"), schluessel, jetzt + 4s, std::optional<VaultStore::Stamp>{});
    EXPECT_EQ(store.backups().size(), vorher);
    EXPECT_EQ(offnenTitel(), "Wieder");

    // Without a check anything there is overwritten, after a backup.
    store.save(tresor("Ohne"), schluessel, jetzt + 5s, std::nullopt);
    EXPECT_EQ(offnenTitel(), "Ohne");
    EXPECT_EQ(store.backups().size(), vorher + 1);
}

// Size and modification time alone would not reveal this swap, so the stamp comparison has to rest
// on more than these two.
TEST_F(VaultStoreTest, ErsetzteDateiMitGleicherZeitUndGroesseWirdBemerkt) {
    store.saveNew(tresor(), schluessel, jetzt);
    const auto stand = store.stamp();
    ASSERT_TRUE(stand && stand->modified && stand->size);

    // Another device puts a file of the same size and time in its place.
    std::string fremd(static_cast<std::size_t>(*stand->size), 'x');
    const fs::path neu = ordner / "fremd.tmp";
    testhilfe::dateiSchreiben(neu, fremd);
    // utimensat wants whole seconds and the remaining nanoseconds: 1'500'000'000 ns becomes 1 s
    // and 500'000'000 ns. The two array elements are the access time and the modification time.
    const auto ns = duration_cast<nanoseconds>(stand->modified->time_since_epoch()).count();
    const timespec zeiten[2] = {{ns / 1'000'000'000, ns % 1'000'000'000}, {ns / 1'000'000'000, ns % 1'000'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, neu.c_str(), zeiten, 0), 0);
    // Renaming puts a different file under the name, where writing into the old one would have
    // kept its identity.
    fs::rename(neu, store.fileURL());
    // These two checks make sure the swap really is invisible by time and size; otherwise the
    // refusals below would prove nothing.
    ASSERT_EQ(store.stamp()->modified, stand->modified);
    ASSERT_EQ(store.stamp()->size, stand->size);

    EXPECT_EQ(fehler([&] { store.save(tresor("Neu"), schluessel, jetzt + 1s, stand); }),
              VaultError::changedElsewhere());
    EXPECT_EQ(testhilfe::dateiLesen(store.fileURL()), fremd);
    EXPECT_FALSE(store.write(stand));
    EXPECT_EQ(testhilfe::dateiLesen(store.fileURL()), fremd);
}

TEST_F(VaultStoreTest, SicherungDerVorigenDatei) {
    store.saveNew(tresor("Eins"), schluessel, jetzt);
    const std::string eins = testhilfe::dateiLesen(store.fileURL());
    // The backup holds the file being replaced but is named after the time of the save that
    // replaces it. So "Eins" is stored under this save's time.
    store.save(tresor("Zwei"), schluessel, jetzt, store.stamp());
    const std::string zwei = testhilfe::dateiLesen(store.fileURL());
    // A second save in the same millisecond keeps the first one's copy.
    store.save(tresor("Drei"), schluessel, jetzt, store.stamp());

    const fs::path sicherung = ordner / "Sicherungen" / "lokal" / "Tresor-2025-03-14T093015.123Z.tmv";
    EXPECT_EQ(store.backups(), std::vector<fs::path>{sicherung});
    EXPECT_EQ(testhilfe::dateiLesen(sicherung), eins);
    EXPECT_EQ(modus(sicherung), 0600u);

    // One millisecond later the name is free again, and the copy made now holds "Drei". "Zwei" was
    // never backed up, because its name was taken.
    store.save(tresor("Vier"), schluessel, jetzt + 1ms, store.stamp());
    const auto liste = store.backups();
    ASSERT_EQ(liste.size(), 2u);
    // The list starts with the newest backup.
    EXPECT_EQ(liste[0].filename(), "Tresor-2025-03-14T093015.124Z.tmv");
    EXPECT_NE(testhilfe::dateiLesen(liste[0]), zwei);  // the third file, not the second
    EXPECT_EQ(namen(ordner), (std::vector<std::string>{"Sicherungen", "Tresor.tmv"}));
}

TEST_F(VaultStoreTest, SicherungenEinerVorhandenenDateiMitFremdemModusSindPrivat) {
    fs::create_directories(ordner);
    store.saveNew(tresor(), schluessel, jetzt);
    ::chmod(store.fileURL().c_str(), 0644);
    // The file being backed up is readable by others at this point. Neither its copy nor the new
    // file may take over that mode.
    store.save(tresor("Neu"), schluessel, jetzt + 1s, store.stamp());
    EXPECT_EQ(modus(store.fileURL()), 0600u);
    ASSERT_EQ(store.backups().size(), 1u);
    EXPECT_EQ(modus(store.backups()[0]), 0600u);
}

TEST_F(VaultStoreTest, NeuSchreibenOhneInhaltsaenderung) {
    store.saveNew(tresor(), schluessel, jetzt);
    const std::string inhalt = testhilfe::dateiLesen(store.fileURL());
    const auto stand = store.stamp();

    // Unlike in save, nullopt does not skip the check here: without a stamp nothing is written.
    EXPECT_FALSE(store.write(std::nullopt));
    EXPECT_EQ(store.stamp(), stand);

    VaultStore::Stamp falsch = *stand;
    falsch.size = *falsch.size + 1;
    EXPECT_FALSE(store.write(falsch));
    EXPECT_EQ(store.stamp(), stand);

    EXPECT_TRUE(store.write(stand));
    EXPECT_EQ(testhilfe::dateiLesen(store.fileURL()), inhalt);
    // The bytes are the same, yet the file counts as a new one. A caller that keeps using the old
    // stamp would be refused at its next save.
    EXPECT_NE(store.stamp(), stand);
    EXPECT_EQ(modus(store.fileURL()), 0600u);
    EXPECT_EQ(namen(ordner), (std::vector<std::string>{"Sicherungen", "Tresor.tmv"}));
    EXPECT_TRUE(store.backups().empty());
    // A missing file is reported as false, not as an exception.
    EXPECT_FALSE(VaultStore(ordner, "Fehlt").write(stand));
}

// A name counts if it starts with "Tresor-" and ends in ".tmv"; a readable date is not required.
// The expected order is that of descending names: "x" comes after digits, and "." after "-", so
// the plain backup precedes the restore copy of the same time.
TEST_F(VaultStoreTest, SicherungslisteNurDieserDatei) {
    const fs::path s = ordner / "Sicherungen" / "lokal";
    fs::create_directories(s);
    for (const char* n : {"Reserve-2025-03-14T093015.123Z.tmv", "Tresor.tmv", "Tresor-notes.txt", "Tresor-x.tmv",
                          "Tresor-2025-03-14T093015.123Z.tmv", "Tresor-2025-03-14T093015.123Z-vor-Wiederherstellung.tmv",
                          "Tresor-2025-03-15T000000.000Z.tmv"})
        testhilfe::dateiSchreiben(s / n, "x");
    std::vector<std::string> liste;
    for (const auto& p : store.backups()) liste.push_back(p.filename().string());
    EXPECT_EQ(liste, (std::vector<std::string>{"Tresor-x.tmv", "Tresor-2025-03-15T000000.000Z.tmv",
                                               "Tresor-2025-03-14T093015.123Z.tmv",
                                               "Tresor-2025-03-14T093015.123Z-vor-Wiederherstellung.tmv"}));
    // The undated one is never thinned away.
    store.pruneBackups(zeit(2030, 1, 1));
    // By 2030 both dated backups and the restore copy are more than 365 days old, so they are all
    // gone.
    EXPECT_EQ(store.backups(), std::vector<fs::path>{s / "Tresor-x.tmv"});
}

TEST(VaultStoreStempeltext, FormUndLesen) {
    EXPECT_EQ(VaultStore::stampText(zeit(2025, 3, 14, 9, 30, 15, 123)), "2025-03-14T093015.123Z");
    EXPECT_EQ(VaultStore::parseStampText("2025-03-14T093015.123Z"), zeit(2025, 3, 14, 9, 30, 15, 123));
    // In turn: no closing Z, a 30 February, hour 24, a letter among the seconds, a blank in place
    // of the T, and empty text. Each must be rejected rather than rounded to a nearby time.
    for (const char* falsch : {"2025-03-14T093015.123", "2025-02-30T093015.123Z", "2025-03-14T243015.123Z",
                               "2025-03-14T09301a.123Z", "2025-03-14 093015.123Z", ""})
        EXPECT_FALSE(VaultStore::parseStampText(falsch)) << falsch;
}

// Seen from 30 June, all of that day's copies stay, then the newest per day, per week and per
// month. 20 June, 07:00, is kept for its week, so 19 June goes; 15 March is kept for its month, so
// 2 March goes. Copies made before a restore follow their own limit: ten days old stays, sixty
// goes.
TEST(VaultStoreAusduennen, BeispielMitDreizehnSicherungen) {
    const Zeitzone utc("UTC");
    struct Zeile {
        const char* stempel;
        bool geloescht;
    };
    const Zeile zeilen[] = {
        {"2025-06-30T101500.000Z", false},
        {"2025-06-30T084500.000Z", false},
        {"2025-06-29T180000.000Z", false},
        {"2025-06-29T090000.000Z", true},
        {"2025-06-25T120000.000Z", false},
        {"2025-06-20T070000.000Z", false},
        {"2025-06-20T065900.000Z-vor-Wiederherstellung", false},
        {"2025-06-19T200000.000Z", true},
        {"2025-05-01T080000.000Z-vor-Wiederherstellung", true},
        {"2025-03-15T100000.000Z", false},
        {"2025-03-02T100000.000Z", true},
        {"2024-06-30T100000.000Z", false},
        {"2024-05-01T100000.000Z", true},
    };
    // This name carries no stamp, so it must never show up among the deletions.
    std::vector<fs::path> eingabe{"/s/Tresor-alt.tmv"};
    std::vector<fs::path> erwartet;
    for (const Zeile& z : zeilen) {
        eingabe.push_back(fs::path("/s") / (std::string("Tresor-") + z.stempel + ".tmv"));
        // The expected list keeps the order of the input, as the comparison is by position.
        if (z.geloescht) erwartet.push_back(eingabe.back());
    }
    EXPECT_EQ(VaultStore::thinBackups(eingabe, zeit(2025, 6, 30, 12)), erwartet);
    EXPECT_TRUE(VaultStore::thinBackups({}, zeit(2025, 6, 30, 12)).empty());
}

TEST(VaultStoreAusduennen, Grenzen) {
    // Ages are counted in calendar days of the local zone, so the zone is fixed to keep the limits
    // the same on every machine.
    const Zeitzone utc("UTC");
    const auto jetzt = zeit(2025, 6, 30, 12);
    auto datei = [](system_clock::time_point t, std::string_view zusatz = "") {
        return fs::path("/s") / ("Tresor-" + VaultStore::stampText(t) + std::string(zusatz) + ".tmv");
    };
    auto vorTagen = [&](int n) { return jetzt - days(n); };
    struct Fall {
        const char* name;
        std::vector<fs::path> eingabe;
        std::vector<fs::path> geloescht;
    };
    // 84 and 85 days back are 7 and 6 April. Were both counted by month, the older would go. A
    // restore copy takes no day's place, so the ordinary copy an hour older stays. A stamp in the
    // future counts as today instead of giving a negative age.
    const std::vector<Fall> faelle = {
        {"84 Woche, 85 Monat", {datei(vorTagen(84)), datei(vorTagen(85))}, {}},
        {"365 bleibt, 366 nicht", {datei(vorTagen(365)), datei(vorTagen(366))}, {datei(vorTagen(366))}},
        {"Wiederherstellung 30 bleibt, 31 nicht",
         {datei(vorTagen(30), "-vor-Wiederherstellung"), datei(vorTagen(31), "-vor-Wiederherstellung")},
         {datei(vorTagen(31), "-vor-Wiederherstellung")}},
        {"Wiederherstellung belegt keinen Tag",
         {datei(vorTagen(2), "-vor-Wiederherstellung"), datei(vorTagen(2) - 1h)},
         {}},
        {"Zwei am selben Tag", {datei(vorTagen(2)), datei(vorTagen(2) - 1h)}, {datei(vorTagen(2) - 1h)}},
        {"Zukunft zaehlt als heute", {datei(jetzt + days(3)), datei(jetzt)}, {}},
        {"Kein Stempel", {fs::path("/s/Tresor-2025-06.tmv"), fs::path("/s/Tresor.tmv"), fs::path("/s/ohne.tmv")}, {}},
    };
    for (const Fall& f : faelle) EXPECT_EQ(VaultStore::thinBackups(f.eingabe, jetzt), f.geloescht) << f.name;

    // Wednesday 2 July: 7 and 8 days back are Wednesday and Tuesday of one
    // week, kept once as a day and once as a week.
    const auto mittwoch = zeit(2025, 7, 2, 12);
    // Seven days back is still kept as a day and eight as a week, so the two don't compete. In the
    // next check, eight and nine days back are both weekly, and the older one goes.
    EXPECT_TRUE(VaultStore::thinBackups({datei(mittwoch - days(7)), datei(mittwoch - days(8))}, mittwoch).empty());
    EXPECT_EQ(VaultStore::thinBackups({datei(mittwoch - days(8)), datei(mittwoch - days(9))}, mittwoch),
              std::vector<fs::path>{datei(mittwoch - days(9))});

    std::vector<fs::path> heute;
    // The copies run from 12:00 back to 11:09, all on the same day. Today's copies are capped at
    // fifty, so the two oldest go.
    for (int i = 0; i < 52; ++i) heute.push_back(datei(jetzt - minutes(i)));
    EXPECT_EQ(VaultStore::thinBackups(heute, jetzt), (std::vector<fs::path>{heute[50], heute[51]}));
}

TEST(VaultStoreAusduennen, TagInDerZeitzoneDesGeraets) {
    const auto jetzt = zeit(2025, 6, 30, 8);
    const fs::path spaet = fs::path("/s") / ("Tresor-" + VaultStore::stampText(zeit(2025, 6, 29, 23, 30)) + ".tmv");
    const fs::path frueher = fs::path("/s") / ("Tresor-" + VaultStore::stampText(zeit(2025, 6, 29, 22, 30)) + ".tmv");
    {
        // Two hours ahead: 23:30 UTC the day before is 01:30 today, 22:30 UTC is 00:30.
        const Zeitzone ost("Etc/GMT-2");
        // In zone names of this form the sign is reversed: "GMT-2" lies two hours east of UTC.
        // Both copies therefore belong to today, where nothing is thinned.
        EXPECT_TRUE(VaultStore::thinBackups({spaet, frueher}, jetzt).empty());
    }
    {
        const Zeitzone utc("UTC");
        // In UTC both fall on 29 June, one day back, and only the later one stays.
        EXPECT_EQ(VaultStore::thinBackups({spaet, frueher}, jetzt), std::vector<fs::path>{frueher});
    }
}

TEST_F(VaultStoreTest, WiederherstellenMitKopieDerErsetztenDatei) {
    store.saveNew(tresor("Eins"), schluessel, jetzt);
    store.save(tresor("Zwei"), schluessel, jetzt + 1s, store.stamp());
    const fs::path sicherung = store.backups().at(0);
    const std::string aktuell = testhilfe::dateiLesen(store.fileURL());

    const CompositeKey falsch("falsch");
    // The key is tried on the backup before anything is touched, so a wrong one changes neither
    // the vault file nor the list of backups.
    EXPECT_EQ(fehler([&] { store.restore(sicherung, falsch, jetzt + 2s); }), VaultError::wrongKey());
    EXPECT_EQ(testhilfe::dateiLesen(store.fileURL()), aktuell);
    EXPECT_EQ(store.backups().size(), 1u);

    store.restore(sicherung, schluessel, jetzt + 2s);
    // The backup's bytes are put in place unchanged, not encrypted anew.
    EXPECT_EQ(testhilfe::dateiLesen(store.fileURL()), testhilfe::dateiLesen(sicherung));
    EXPECT_EQ(offnenTitel(), "Eins");
    // The replaced file is kept under the time of the restore, 09:30:15.123 plus two seconds, with
    // a suffix that tells it from ordinary backups.
    const fs::path kopie = ordner / "Sicherungen" / "lokal" / "Tresor-2025-03-14T093017.123Z-vor-Wiederherstellung.tmv";
    EXPECT_EQ(testhilfe::dateiLesen(kopie), aktuell);
    EXPECT_EQ(modus(kopie), 0600u);
    EXPECT_EQ(modus(store.fileURL()), 0600u);
    // A second restore in the same millisecond would overwrite that copy: refused.
    EXPECT_THROW(store.restore(sicherung, schluessel, jetzt + 2s), DateiFehler);
}

TEST_F(VaultStoreTest, WiederherstellenOhneDateiUndMitFalschemSchluessel) {
    testhilfe::TempOrdner anderer;
    VaultStore quelle(anderer.pfad(), "Tresor");
    quelle.saveNew(tresor("Alt"), schluessel, jetzt);

    EXPECT_EQ(fehler([&] { store.restore(quelle.fileURL(), CompositeKey("falsch"), jetzt); }), VaultError::wrongKey());
    // A restore that fails on the key does not even create the folder.
    EXPECT_FALSE(fs::exists(ordner));

    fs::create_directories(ordner);
    store.restore(quelle.fileURL(), schluessel, jetzt);
    EXPECT_EQ(offnenTitel(), "Alt");
    // No vault file was there to be replaced, so no copy was made either.
    EXPECT_TRUE(store.backups().empty());
}

TEST_F(VaultStoreTest, InDenPapierkorb) {
    std::vector<fs::path> gefragt;
    // Stands in for the system's trash: it notes each path in the order asked and returns where
    // the item would have gone, without moving anything.
    auto papierkorb = [&](const fs::path& p) {
        gefragt.push_back(p);
        return fs::path("/papierkorb") / p.filename();
    };
    EXPECT_TRUE(store.moveToTrash(papierkorb).empty());
    EXPECT_TRUE(gefragt.empty());

    store.saveNew(tresor(), schluessel, jetzt);
    testhilfe::dateiSchreiben(ordner / "Reserve.tmv", "r");
    const auto ergebnis = store.moveToTrash(papierkorb);
    // The vault file goes first, then the reserve file, and the backups last, as one folder.
    EXPECT_EQ(gefragt, (std::vector<fs::path>{ordner / "Tresor.tmv", ordner / "Reserve.tmv", ordner / "Sicherungen"}));
    EXPECT_EQ(ergebnis.size(), 3u);

    // The first failure ends the moves.
    gefragt.clear();
    EXPECT_THROW(store.moveToTrash([&](const fs::path& p) -> fs::path {
        gefragt.push_back(p);
        throw DateiFehler(DateiFehlerFall::nichtSchreibbar, "Tresor.tmv", "verschoben", "Keine Berechtigung");
    }),
                 DateiFehler);
    // The exception passes through to the caller, and the items after the failed one are not asked
    // for.
    EXPECT_EQ(gefragt.size(), 1u);
}

TEST_F(VaultStoreTest, SpeichernMitHuelle) {
    Vault v = tresor();
    v.envelope = true;
    store.saveNew(v, schluessel, jetzt);
    const std::string inhalt = testhilfe::dateiLesen(store.fileURL());
    // The envelope starts with its own four-byte mark, by which it differs from a plain file.
    EXPECT_EQ(inhalt.substr(0, 4), "TMV1");
    const auto o = store.open(schluessel);
    EXPECT_TRUE(o.vault.envelope);
    EXPECT_EQ(o.vault.entries(false).at(0).title(), "Bank");
    // With the envelope a wrong key can't be told from a damaged file, hence a different error
    // than the one for a plain file.
    EXPECT_EQ(fehler([&] { store.open(CompositeKey("falsch")); }), VaultError::wrongKeyOrDamaged());
}
