/*
 * Follows a vault from creation through saving, opening and editing to the refusal of damaged,
 * oversized or hostile files. The helpers build either a vault through Vault itself or a file
 * straight from KDBXFile, so that documents Vault would not write can still be opened. Entries and
 * groups are thin wrappers around shared XML nodes: a test may edit a node and see the change
 * through the wrapper and the vault. One key and one cheap KDF serve the whole file, and where
 * times are compared exactly, a fixed moment is passed in.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "VaultCore/Envelope.h"
#include "VaultCore/KDBXTime.h"
#include "VaultCore/KDFProgress.h"
#include "VaultCore/MemoryBudget.h"
#include "VaultCore/Vault.h"
#include "VaultCore/VaultError.h"
#include "tests/hilfe/VaultFehler.h"
#include "VaultCore/XMLTreeReader.h"

namespace {

// Holds letters outside ASCII and a character of four UTF-8 bytes, so saving and opening also
// cover such passwords.
const CompositeKey schluessel("Grüße 🔑");

// Argon2id at the smallest cost, so that the KDBX layer costs next to nothing.
KDF billig() { return KDF(Argon2Params{Argon2Params::Variant::id, 0x13, Bytes(32, 1), 64, 1, 1, {}, {}}); }

// Gives the names of the direct children in document order, so comparing the list checks order as
// well as presence.
std::vector<std::string> namen(const XMLNodePtr& n) {
    std::vector<std::string> out;
    for (const auto& c : n->children) out.push_back(c->name);
    return out;
}

// Runs a callable and hands back the VaultError it throws, so that a test can compare the error as
// a value.
constexpr auto fehler = &testhilfe::vaultFehler;

// One entry with all its fields filled, and two attachments: one with its flag set and three
// bytes, and an empty one.
Vault mitEintraegen() {
    Vault v = Vault::create("Passwörter", billig());
    v.addEntry("Bank", "anna", "geheim", "https://bank.example", "Zeile 1\nZeile 2", v.rootGroup());
    v.binaries = {{true, {1, 2, 3}}, {false, {}}};
    return v;
}

// A KDBX file around any XML text.
Bytes kdbxMit(std::string_view xml) {
    // Goes around Vault and its checks, so the XML may be anything; the container itself is still
    // written properly and opens with the shared key.
    KDBXFile f;
    f.kdf = billig();
    f.innerKey.assign(64, 2);
    f.xml.assign(xml.begin(), xml.end());
    return f.write(schluessel.bytes).file;
}

}  // namespace

TEST(Vault, NeuerTresor) {
    const Vault v = Vault::create("Passwörter", billig());
    EXPECT_EQ(v.cipher, KDBXFile::Cipher::chacha20);
    EXPECT_TRUE(v.envelope);
    EXPECT_TRUE(v.compressed);
    EXPECT_FALSE(v.publicCustomData);
    EXPECT_TRUE(v.binaries.empty());
    EXPECT_EQ(v.kdf, billig());
    EXPECT_EQ(v.root->name, "KeePassFile");
    EXPECT_EQ(namen(v.root), (std::vector<std::string>{"Meta", "Root"}));
    const XMLNodePtr meta = v.meta();
    EXPECT_EQ(namen(meta), (std::vector<std::string>{"Generator", "DatabaseName", "DatabaseNameChanged", "SettingsChanged",
                                                     "MaintenanceHistoryDays", "RecycleBinEnabled", "RecycleBinUUID",
                                                     "RecycleBinChanged", "HistoryMaxItems", "HistoryMaxSize"}));
    EXPECT_EQ(meta->childText("Generator"), "Tiloma");
    EXPECT_EQ(meta->childText("MaintenanceHistoryDays"), "365");
    EXPECT_EQ(meta->childText("RecycleBinEnabled"), "True");
    // A bin UUID of zeros means that no bin exists yet, so recycleBinUUID() gives nothing below
    // although the bin is enabled.
    EXPECT_EQ(meta->childText("RecycleBinUUID"), KDBXUUID::zero());
    EXPECT_EQ(meta->childText("HistoryMaxItems"), "10");
    // This is 6 * 1024 * 1024, six MiB.
    EXPECT_EQ(meta->childText("HistoryMaxSize"), "6291456");
    // The other two times are compared with this one as text, so creation has to take the moment
    // once; separate clock readings could fall into different seconds.
    const std::string t = meta->childText("DatabaseNameChanged");
    EXPECT_TRUE(KDBXTime::decode(t));
    EXPECT_EQ(meta->childText("SettingsChanged"), t);
    EXPECT_EQ(meta->childText("RecycleBinChanged"), t);
    EXPECT_EQ(v.name(), "Passwörter");
    EXPECT_EQ(namen(v.root->child("Root")), (std::vector<std::string>{"Group", "DeletedObjects"}));
    EXPECT_EQ(VaultGroup{v.rootGroup()}.name(), "Passwörter");
    EXPECT_EQ(v.recycleBinUUID(), std::nullopt);
    EXPECT_TRUE(v.entries(true).empty());
}

TEST(Vault, SpeichernUndOeffnen) {
    // The next statement puts a control character between a and b in Tags. Its literal is in two
    // parts because \x01b in one piece would be read as the single escape \x1b. After the round
    // trip the character is gone and Tags reads ab.
    Vault v = mitEintraegen();
    // Text that XML cannot hold, and text beside child elements, are not
    // written; the read-back check knows this and the save goes through.
    VaultEntry{v.entries(false)[0].node}.node->child("Tags")->text = "a\x01" "b";
    v.rootGroup()->child("Times")->text = "Text neben Elementen";
    for (const bool envelope : {true, false}) {
        v.envelope = envelope;
        const Bytes datei = v.encoded(schluessel);
        EXPECT_EQ(Envelope::isEnvelope(datei), envelope);
        const Vault back = Vault::open(datei, schluessel);
        EXPECT_EQ(back.envelope, envelope);
        // matchesWritten, not matches, because the tree in memory still holds the two texts that
        // the file leaves out.
        EXPECT_TRUE(v.root->matchesWritten(*back.root));
        EXPECT_EQ(back.binaries, v.binaries);
        EXPECT_EQ(back.cipher, KDBXFile::Cipher::chacha20);
        EXPECT_EQ(back.kdf.argon2()->memoryKiB, 64u);
        const VaultEntry e = back.entries(false).at(0);
        EXPECT_EQ(e.title(), "Bank");
        EXPECT_EQ(e.fieldValue("Password"), "geheim");
        EXPECT_TRUE(e.protectedPassword());
        EXPECT_EQ(e.notes(), "Zeile 1\nZeile 2");
        EXPECT_EQ(e.node->childText("Tags"), "ab");
        // With the envelope a wrong key cannot be told from damage, so the error names both; a
        // bare KDBX file reports the wrong key by itself.
        EXPECT_EQ(fehler([&] { Vault::open(datei, CompositeKey("falsch")); }),
                  envelope ? VaultError::wrongKeyOrDamaged() : VaultError::wrongKey());
    }
    // A plain file read through fromKDBX alone is saved in the envelope.
    const Bytes plain = v.encodedKDBX(schluessel);
    // fromKDBX leaves the envelope switched on for the next save, while open records the form in
    // which the bytes came.
    EXPECT_TRUE(Vault::fromKDBX(plain, schluessel).envelope);
    EXPECT_FALSE(Vault::open(plain, schluessel).envelope);

    // AES-256 inside the envelope stays AES-256.
    v.envelope = true;
    v.cipher = KDBXFile::Cipher::aes256;
    // The envelope alone decides here: protection() reports both, even though the inner cipher is
    // AES-256 and not the ChaCha20 that setProtection would choose.
    EXPECT_EQ(v.protection(), Vault::Protection::both);
    const Vault aes = Vault::open(v.encodedWithEnvelope(schluessel, 3), schluessel);
    EXPECT_EQ(aes.cipher, KDBXFile::Cipher::aes256);
    EXPECT_TRUE(aes.envelope);

    // Locked: the protected values cannot be written any more.
    ProtectedValue::SessionKey::renew();
    // Renewing the session key makes the protected values already in memory unreadable, so this
    // step has to stay at the end of the test: v can no longer be saved after it.
    EXPECT_EQ(fehler([&] { v.encodedKDBX(schluessel); }), VaultError::locked());
}

// A save's file is read back as written, in its own buffer: a long
// protected value (past the pieces it is written and compared in, and past
// a block of the file) and an attachment come back, and any difference
// between file and vault is found.
TEST(Vault, GeschriebeneDateiWirdGeprueft) {
    Vault v = mitEintraegen();
    // A fixed seed gives the same text in every run.
    std::mt19937 zufall(11);
    std::string lang(3'000'001, ' ');
    // The characters run from 33 to 126, printable and without blanks. Random text hardly repeats
    // itself, so a piece that is lost, doubled or moved shows up in the comparison.
    for (char& c : lang) c = static_cast<char>('!' + zufall() % 94);
    const VaultEntry e{v.addEntry("Lang", "", lang, "", "", v.rootGroup())};
    // A second protected value in the same entry. KDBX runs one inner key stream through the
    // protected values in document order, so a miscount in one value spoils those after it.
    e.setProtectedValue("PIN", "1234");
    v.binaries.push_back({false, Bytes(200'000, 0x07)});
    for (const KDBXFile::Cipher cipher : {KDBXFile::Cipher::chacha20, KDBXFile::Cipher::aes256}) {
        for (const bool huelle : {true, false}) {
            v.cipher = cipher;
            const Vault::Written w = v.written(schluessel, huelle);
            // checkWritten works in the buffer it is given, so it gets a copy; w.file is still
            // needed for opening and for the checks below.
            Bytes kopie = w.file;
            EXPECT_NO_THROW(v.checkWritten(kopie, schluessel, w));
            const Vault zurueck = Vault::open(w.file, schluessel);
            EXPECT_EQ(zurueck.entries(false).at(1).fieldValue("Password"), lang);
            EXPECT_EQ(zurueck.entries(false).at(1).fieldValue("PIN"), "1234");
            EXPECT_EQ(zurueck.binaries, v.binaries);

            // The file as it came, against a vault that differs in one place.
            const auto geprueft = [&](const Vault& modell, Bytes datei) {
                return fehler([&] { modell.checkWritten(datei, schluessel, w); });
            };
            Vault anders = v.snapshot();
            // Differs in the last of the 3,000,001 characters, so a comparison that stops early
            // would miss it.
            VaultEntry{anders.entries(false).at(1).node}.setProtectedValue("Password", lang.substr(0, lang.size() - 1) + "#");
            EXPECT_EQ(geprueft(anders, w.file), VaultError::damaged());
            anders = v.snapshot();
            // One character shorter at the front, which changes the length and shifts everything
            // behind it.
            VaultEntry{anders.entries(false).at(1).node}.setProtectedValue("Password", lang.substr(1));
            EXPECT_EQ(geprueft(anders, w.file), VaultError::damaged());
            anders = v.snapshot();
            // One byte in the middle of the 200,000-byte attachment; the snapshot keeps v itself
            // unchanged.
            anders.binaries.back().data[100'000] = 0x08;
            EXPECT_EQ(geprueft(anders, w.file), VaultError::damaged());
            // A byte of the file changed where it lay.
            Bytes gekippt = w.file;
            gekippt[gekippt.size() / 2] ^= 1;
            EXPECT_NE(geprueft(v, gekippt), VaultError::notAVault());
        }
    }
}

TEST(Vault, Export) {
    Vault v = mitEintraegen();
    v.cipher = KDBXFile::Cipher::aes256;
    v.compressed = false;
    // The vault still has its envelope switched on here, as a new vault does; the export leaves it
    // off and keeps the cipher and the compression setting.
    const Bytes datei = v.exportKDBX(schluessel);
    EXPECT_FALSE(Envelope::isEnvelope(datei));
    // The first eight bytes are the two KDBX signatures; then comes the version in little-endian
    // order, minor 1 and major 4.
    EXPECT_EQ(ByteTools::hexString(ByteView(datei).first(12)), "03d9a29a67fb4bb501000400");
    const Vault back = Vault::fromKDBX(datei, schluessel);
    EXPECT_EQ(back.cipher, KDBXFile::Cipher::aes256);
    EXPECT_FALSE(back.compressed);
    EXPECT_EQ(back.binaries, v.binaries);
    // The strict comparison fits here, since this vault holds nothing that writing would drop.
    EXPECT_TRUE(v.root->matches(*back.root));
}

TEST(Vault, Schutz) {
    struct Fall {
        Vault::Protection schutz;
        const char* roh;
        const char* titel;
        bool envelope;
        KDBXFile::Cipher cipher;
    };
    const Fall faelle[] = {
        {Vault::Protection::both, "both", "Beide: ChaCha20 + AES-256", true, KDBXFile::Cipher::chacha20},
        {Vault::Protection::chacha20, "chacha20", "Nur ChaCha20", false, KDBXFile::Cipher::chacha20},
        {Vault::Protection::aes256, "aes256", "Nur AES-256", false, KDBXFile::Cipher::aes256},
    };
    Vault v = Vault::create("T", billig());
    std::size_t i = 0;
    for (const Fall& f : faelle) {
        // The list has to be in the same order as the table above.
        EXPECT_EQ(Vault::allProtections[i++], f.schutz);
        EXPECT_EQ(Vault::rawValue(f.schutz), f.roh);
        EXPECT_EQ(Vault::title(f.schutz), f.titel);
        EXPECT_EQ(Vault::protectionFromRawValue(f.roh), f.schutz);
        // Reset in each round, so that the first two rows show that setProtection itself switches
        // to ChaCha20 and does not rely on what was set before.
        v.cipher = KDBXFile::Cipher::aes256;
        v.setProtection(f.schutz);
        EXPECT_EQ(v.envelope, f.envelope);
        EXPECT_EQ(v.cipher, f.cipher);
        EXPECT_EQ(v.protection(), f.schutz);
    }
    // Raw values are matched exactly, with no allowance for capitals.
    EXPECT_EQ(Vault::protectionFromRawValue("Both"), std::nullopt);
}

TEST(Vault, PapierkorbUndAlleEintraege) {
    Vault v = Vault::create("T", billig());
    const XMLNodePtr top = v.rootGroup();
    const XMLNodePtr a = VaultGroup::addGroup("A", top);
    const XMLNodePtr korb = VaultGroup::addGroup("Papierkorb", top);
    const XMLNodePtr unterKorb = VaultGroup::addGroup("Alt", korb);
    const XMLNodePtr b = VaultGroup::addGroup("B", top);
    v.addEntry("in A", "", "", "", "", a);
    v.addEntry("im Korb", "", "", "", "", korb);
    v.addEntry("unter Korb", "", "", "", "", unterKorb);
    v.addEntry("in B", "", "", "", "", b);
    v.addEntry("oben", "", "", "", "", top);
    // History versions are not entries of their own.
    const VaultEntry oben = v.entries(true)[0];
    oben.node->ensureChild("History")->children.push_back(VaultEntry::makeNode());

    auto titel = [&](bool mitKorb) {
        std::vector<std::string> out;
        for (const VaultEntry& e : v.entries(mitKorb)) out.push_back(e.title());
        return out;
    };
    const std::vector<std::string> alle{"oben", "in A", "im Korb", "unter Korb", "in B"};
    EXPECT_EQ(titel(true), alle);
    // A group called Papierkorb is an ordinary group as long as Meta does not name its UUID, so
    // leaving out the bin changes nothing yet.
    EXPECT_EQ(titel(false), alle);

    v.meta()->ensureChild("RecycleBinUUID")->text = VaultGroup{korb}.uuid();
    EXPECT_EQ(v.recycleBinUUID(), VaultGroup{korb}.uuid());
    EXPECT_EQ(titel(true), alle);
    // The bin is left out with everything below it, so the entry in its subgroup is missing too.
    EXPECT_EQ(titel(false), (std::vector<std::string>{"oben", "in A", "in B"}));

    // Any spelling of false switches the bin off, and its entries then count as ordinary ones
    // although the UUID is still there.
    for (const char* aus : {"false", "False", "FALSE"}) {
        v.meta()->ensureChild("RecycleBinEnabled")->text = aus;
        EXPECT_EQ(v.recycleBinUUID(), std::nullopt) << aus;
        EXPECT_EQ(titel(false), alle);
    }
    v.meta()->ensureChild("RecycleBinEnabled")->text = "True";
    v.meta()->ensureChild("RecycleBinUUID")->text = "";
    // An empty element gives an empty string, not nothing; nothing is returned for a missing
    // element, a UUID of zeros or a bin that is switched off.
    EXPECT_EQ(v.recycleBinUUID(), "");
    std::erase(v.meta()->children, v.meta()->child("RecycleBinUUID"));
    EXPECT_EQ(v.recycleBinUUID(), std::nullopt);
}

TEST(Vault, NameUndMeta) {
    Vault v = Vault::create("T\x01", billig());
    // The control character was already dropped when the vault was created, in the database name
    // and the group name alike.
    EXPECT_EQ(v.name(), "T");
    EXPECT_EQ(VaultGroup{v.rootGroup()}.name(), "T");
    // The first child is Meta.
    v.root->children.erase(v.root->children.begin());
    EXPECT_EQ(v.name(), "");
    // Asking for the name has made an empty Meta again and appended it, so it now stands after
    // Root. Reading from a vault may therefore change its tree.
    EXPECT_EQ(namen(v.root), (std::vector<std::string>{"Root", "Meta"}));
    v.setName("Neu");
    EXPECT_EQ(v.name(), "Neu");
    // setName adds the name and its time and does not bring back the other defaults of a new
    // vault.
    EXPECT_EQ(namen(v.meta()), (std::vector<std::string>{"DatabaseName", "DatabaseNameChanged"}));
    EXPECT_TRUE(KDBXTime::decode(v.meta()->childText("DatabaseNameChanged")));
}

TEST(Vault, Momentaufnahme) {
    Vault v = mitEintraegen();
    v.envelope = false;
    Vault s = v.snapshot();
    EXPECT_FALSE(s.envelope);
    EXPECT_EQ(s.binaries, v.binaries);
    EXPECT_TRUE(v.root->matches(*s.root));
    // Copy and original are changed in turn, and neither sees the change of the other. The
    // protected password in the copy stays readable.
    s.entries(false)[0].setFieldValue("Title", "nur in der Kopie");
    v.addEntry("nur im Original", "", "", "", "", v.rootGroup());
    EXPECT_EQ(v.entries(false)[0].title(), "Bank");
    EXPECT_EQ(v.entries(false).size(), 2u);
    EXPECT_EQ(s.entries(false).size(), 1u);
    EXPECT_EQ(s.entries(false)[0].fieldValue("Password"), "geheim");
}

TEST(Vault, BaumOhneWurzelgruppe) {
    // The group is missing, then the whole Root, then the outer element has another name; the
    // error is the same for all three.
    for (const char* xml : {"<KeePassFile><Root><DeletedObjects/></Root></KeePassFile>",
                            "<KeePassFile><Meta/></KeePassFile>", "<Andere><Root><Group/></Root></Andere>"}) {
        const VaultError e = fehler([&] { Vault::fromKDBX(kdbxMit(xml), schluessel); });
        EXPECT_EQ(e, VaultError::badXML("KeePassFile/Root/Group fehlt")) << xml;
        EXPECT_STREQ(e.what(), "Inhalt unlesbar: KeePassFile/Root/Group fehlt");
    }
    // A bare group is enough to open: Meta, UUID and name may all be missing.
    EXPECT_EQ(Vault::fromKDBX(kdbxMit("<KeePassFile><Root><Group/></Root></KeePassFile>"), schluessel).root->name,
              "KeePassFile");
    // Without the envelope magic, even short bytes go to the KDBX reader.
    EXPECT_EQ(fehler([&] { Vault::open(Bytes{}, schluessel); }), VaultError::notAVault());
    // Three bytes that begin like an envelope already count as damaged, while empty input is not a
    // vault at all.
    EXPECT_EQ(fehler([&] { Vault::open(Bytes{'T', 'M', 'V'}, schluessel); }), VaultError::damaged());
    EXPECT_EQ(fehler([&] { Vault::open(Bytes{'T', 'M', 'V', '1'}, schluessel); }), VaultError::damaged());
}

namespace {

// A whole hour, so that writing it as KDBX text, in whole seconds, loses nothing and times can be
// compared exactly.
const auto zeitpunkt = std::chrono::sys_days(std::chrono::year(2024) / 6 / 1) + std::chrono::hours(9);

// A small tree with one entry per group: T holds A and B, and A holds A1. Members are initialised
// in the order they are declared, and each initialiser uses earlier ones, so their order must not
// be changed. The nodes are shared with the vault, so they can be used to find things after a
// move.
struct Baum {
    Vault v = Vault::create("T", billig());
    XMLNodePtr top = v.rootGroup();
    XMLNodePtr a = VaultGroup::addGroup("A", top);
    XMLNodePtr a1 = VaultGroup::addGroup("A1", a);
    XMLNodePtr b = VaultGroup::addGroup("B", top);
    XMLNodePtr oben = v.addEntry("oben", "", "", "", "", top);
    XMLNodePtr inA = v.addEntry("in A", "", "", "", "", a);
    XMLNodePtr inA1 = v.addEntry("in A1", "", "", "", "", a1);
    XMLNodePtr inB = v.addEntry("in B", "", "", "", "", b);
};

// Writes each entry as title@group, which checks the order and the group reported with it in one
// comparison.
std::vector<std::string> titel(const std::vector<Vault::EntryWithGroup>& liste) {
    std::vector<std::string> out;
    for (const auto& e : liste) out.push_back(e.entry.title() + "@" + e.group.name());
    return out;
}

}  // namespace

TEST(Vault, SucheNachGruppenUndEintraegen) {
    Baum t;
    EXPECT_EQ(titel(t.v.allEntries(true)),
              (std::vector<std::string>{"oben@T", "in A@A", "in A1@A1", "in B@B"}));
    EXPECT_EQ(t.v.entryByUUID(VaultEntry{t.inA1}.uuid())->node, t.inA1);
    EXPECT_EQ(t.v.entryByUUID("fehlt"), std::nullopt);
    // History versions carry the entry's UUID but are never found.
    const XMLNodePtr version = t.inB->deepCopy();
    VaultEntry{version}.setFieldValue("Title", "alt");
    t.inB->ensureChild("History")->children.push_back(version);
    EXPECT_EQ(t.v.entryByUUID(VaultEntry{t.inB}.uuid())->title(), "in B");

    // The search goes by the node itself and gives the group directly above. The root group has
    // none, nor has a node outside the tree or a history version.
    EXPECT_EQ(t.v.parentGroup(t.inA1)->node, t.a1);
    EXPECT_EQ(t.v.parentGroup(t.a1)->node, t.a);
    EXPECT_EQ(t.v.parentGroup(t.top), std::nullopt);
    EXPECT_EQ(t.v.parentGroup(VaultEntry::makeNode()), std::nullopt);
    EXPECT_EQ(t.v.parentGroup(version), std::nullopt);
    EXPECT_EQ(t.v.groupByUUID(VaultGroup{t.top}.uuid())->node, t.top);
    EXPECT_EQ(t.v.groupByUUID(VaultGroup{t.a1}.uuid())->node, t.a1);
    EXPECT_EQ(t.v.recycleBinGroup(), std::nullopt);
    EXPECT_FALSE(t.v.isInRecycleBin(t.inA));
}

TEST(Vault, Papierkorb) {
    Baum t;
    // No bin exists yet, so this move has to create one, append it to the root group and enter it
    // in Meta with the moment of the move.
    t.v.moveToRecycleBin(t.inA, zeitpunkt);
    const auto bin = t.v.recycleBinGroup();
    ASSERT_TRUE(bin);
    EXPECT_EQ(t.top->children.back(), bin->node);
    EXPECT_EQ(bin->name(), "Papierkorb");
    EXPECT_EQ(bin->node->childText("IconID"), "43");
    EXPECT_EQ(bin->node->childText("EnableAutoType"), "false");
    EXPECT_EQ(bin->node->childText("EnableSearching"), "false");
    const XMLNodePtr meta = t.v.meta();
    EXPECT_EQ(meta->childText("RecycleBinUUID"), bin->uuid());
    EXPECT_EQ(meta->childText("RecycleBinEnabled"), "True");
    EXPECT_EQ(meta->childText("RecycleBinChanged"), KDBXTime::encode(zeitpunkt));
    // The group it came from is noted on the entry itself; restoring relies on this later.
    EXPECT_EQ(t.inA->childText("PreviousParentGroup"), VaultGroup{t.a}.uuid());
    EXPECT_EQ(VaultEntry{t.inA}.locationChanged(), zeitpunkt);
    EXPECT_TRUE(t.v.isInRecycleBin(t.inA));
    // The bin counts as being in the bin.
    EXPECT_TRUE(t.v.isInRecycleBin(bin->node));
    EXPECT_FALSE(t.v.isInRecycleBin(t.oben));

    // The second move reuses the bin; Meta stays as it was.
    const auto spaeter = zeitpunkt + std::chrono::hours(1);
    // Moves A with its subgroup A1. The entry from A is not with it, since it already lies
    // directly in the bin.
    t.v.moveToRecycleBin(t.a, spaeter);
    EXPECT_EQ(meta->childText("RecycleBinChanged"), KDBXTime::encode(zeitpunkt));
    EXPECT_EQ(t.v.recycleBinGroup()->node, bin->node);
    EXPECT_TRUE(t.v.isInRecycleBin(t.inA1));
    EXPECT_EQ(titel(t.v.allEntries(false)), (std::vector<std::string>{"oben@T", "in B@B"}));
    // The bin comes last in the root group. Its own entry is listed first, then the one in A1,
    // which moved along inside A.
    EXPECT_EQ(titel(t.v.allEntries(true)),
              (std::vector<std::string>{"oben@T", "in B@B", "in A@Papierkorb", "in A1@A1"}));
    EXPECT_EQ(t.v.entryByUUID(VaultEntry{t.inA}.uuid())->node, t.inA);

    // The bin itself, or a group holding it, never moves into the bin.
    t.v.moveToRecycleBin(bin->node, spaeter);
    EXPECT_EQ(t.top->children.back(), bin->node);
    // The root group holds the bin, so this move would put a group below itself; it has to leave
    // the tree as it is.
    t.v.moveNode(t.top, bin->node, spaeter);
    EXPECT_EQ(t.v.rootGroup(), t.top);
    EXPECT_EQ(t.v.parentGroup(bin->node)->node, t.top);

    // Restoring: into the former group while it exists outside the bin,
    // else into the root group.
    t.v.restoreFromRecycleBin(t.inA, spaeter);
    EXPECT_EQ(t.v.parentGroup(t.inA)->node, t.top);
    t.v.moveToRecycleBin(t.inB, spaeter);
    t.v.restoreFromRecycleBin(t.inB, spaeter);
    EXPECT_EQ(t.v.parentGroup(t.inB)->node, t.b);
    t.v.moveToRecycleBin(t.inB, spaeter);
    // The entry is in the bin at this point, so deleting B does not take it along, but its way
    // back is gone.
    t.v.deletePermanently(t.b, spaeter);
    t.v.restoreFromRecycleBin(t.inB, spaeter);
    EXPECT_EQ(t.v.parentGroup(t.inB)->node, t.top);

    // When the bin is switched off, a group of that name is an ordinary group.
    meta->ensureChild("RecycleBinEnabled")->text = "False";
    EXPECT_FALSE(t.v.isInRecycleBin(t.inA1));
    // The four entries are all still in the tree; with the bin switched off, the one in A1 is
    // counted again.
    EXPECT_EQ(t.v.allEntries(false).size(), 4u);
    // A new bin is made and switched on by the next move.
    t.v.moveToRecycleBin(t.oben, spaeter);
    EXPECT_EQ(meta->childText("RecycleBinEnabled"), "True");
    // The old bin's UUID still stood in Meta, but a bin that was switched off is not taken up
    // again.
    EXPECT_NE(t.v.recycleBinGroup()->node, bin->node);
}

TEST(Vault, VerschiebenUndLoeschen) {
    Baum t;
    const XMLNodePtr c = VaultGroup::addGroup("C", t.top);
    // The entry is already in this group, so nothing may change: no former group is noted and the
    // time of the move stays.
    t.v.moveNode(t.inA, t.a, zeitpunkt);
    EXPECT_EQ(t.inA->child("PreviousParentGroup"), nullptr);
    EXPECT_NE(VaultEntry{t.inA}.locationChanged(), zeitpunkt);

    // A group goes ahead of the target's subgroups, an entry after its entries.
    t.v.moveNode(c, t.a, zeitpunkt);
    // C arrives after A1 but stands before it.
    EXPECT_EQ(t.a->childrenNamed("Group").front(), c);
    t.v.moveNode(t.oben, t.a, zeitpunkt);
    EXPECT_EQ(t.a->childrenNamed("Entry").back(), t.oben);
    const auto at = std::find(t.a->children.begin(), t.a->children.end(), t.oben);
    // The entry goes in before the first subgroup, so the node right behind it is a group.
    EXPECT_EQ((*(at + 1))->name, "Group");
    // Moving is not editing, so the modification time stays. The entry in B was made together with
    // this one and not moved, and serves for comparison.
    EXPECT_EQ(VaultEntry{t.oben}.lastModificationTime(), VaultEntry{t.inB}.lastModificationTime());

    // Into itself or below itself: refused, nothing detached.
    t.v.moveNode(t.a, t.a1, zeitpunkt);
    t.v.moveNode(t.a, t.a, zeitpunkt);
    EXPECT_EQ(t.v.parentGroup(t.a)->node, t.top);
    EXPECT_EQ(t.a->child("PreviousParentGroup"), nullptr);

    // Deleting: one record for a group with everything in it.
    t.v.root->child("Root")->children.pop_back();
    t.v.deletePermanently(t.a, zeitpunkt);
    const XMLNodePtr deleted = t.v.root->child("Root")->child("DeletedObjects");
    ASSERT_TRUE(deleted);
    // A held two subgroups and three entries by now, yet the list gets one record, that of A.
    ASSERT_EQ(deleted->children.size(), 1u);
    EXPECT_EQ(namen(deleted->children[0]), (std::vector<std::string>{"UUID", "DeletionTime"}));
    EXPECT_EQ(deleted->children[0]->childText("UUID"), VaultGroup{t.a}.uuid());
    EXPECT_EQ(deleted->children[0]->childText("DeletionTime"), KDBXTime::encode(zeitpunkt));
    EXPECT_EQ(t.v.entryByUUID(VaultEntry{t.inA1}.uuid()), std::nullopt);
    t.v.deletePermanently(t.top, zeitpunkt);
    t.v.deletePermanently(VaultEntry::makeNode(), zeitpunkt);
    // The root group cannot be deleted, and a node outside the tree is ignored; neither leaves a
    // record.
    EXPECT_EQ(deleted->children.size(), 1u);
    EXPECT_EQ(t.v.rootGroup(), t.top);
}

TEST(Vault, Verlaufslaenge) {
    Vault v = Vault::create("T", billig());
    struct Fall {
        std::optional<std::string> text;
        std::int64_t laenge;
    };
    // The whole text has to be a number that fits 64 bits: a leading sign is allowed, a blank or a
    // trailing letter is not. Whatever fails falls back to 10, as does a missing element. -1 is a
    // valid number and comes back as it is.
    for (const Fall& f : {Fall{"+5", 5}, Fall{" 5", 10}, Fall{"5a", 10}, Fall{"", 10}, Fall{std::nullopt, 10},
                          Fall{"-1", -1}, Fall{"99999999999999999999", 10}}) {
        // Removed first in each round, so that the row without text really tests a missing
        // element.
        std::erase(v.meta()->children, v.meta()->child("HistoryMaxItems"));
        if (f.text) v.meta()->ensureChild("HistoryMaxItems")->text = *f.text;
        EXPECT_EQ(v.historyMaxItems(), f.laenge) << f.text.value_or("fehlt");
    }
    std::erase(v.root->children, v.meta());
    EXPECT_EQ(v.historyMaxItems(), 10);
    // The reading made a new Meta and put it at the end.
    EXPECT_EQ(v.root->children.back()->name, "Meta");
}

TEST(Vault, BearbeitenMitVerlauf) {
    Vault v = Vault::create("T", billig());
    const auto t0 = zeitpunkt;
    const VaultEntry e{v.addEntry("Bank", "anna", "eins", "", "", v.rootGroup(), t0)};
    auto passwort = [&](std::string pw, std::chrono::sys_seconds wann) {
        // The old state is put into History first and the change is then applied to the live
        // entry, so a history version shows what was there before the edit.
        v.addHistorySnapshot(e, [&](const VaultEntry& x) { x.setProtectedValue("Password", pw); }, wann);
    };
    const auto t1 = t0 + std::chrono::hours(1);
    const auto t2 = t0 + std::chrono::hours(2);
    passwort("zwei", t1);
    ASSERT_EQ(e.history().size(), 1u);
    EXPECT_EQ(e.history()[0].fieldValue("Password"), "eins");
    EXPECT_EQ(e.history()[0].lastModificationTime(), t0);
    // A version carries no History of its own; otherwise every edit would copy all earlier
    // versions again.
    EXPECT_EQ(e.history()[0].node->child("History"), nullptr);
    EXPECT_EQ(e.lastModificationTime(), t1);
    EXPECT_EQ(e.node->children.back()->name, "History");
    EXPECT_EQ(e.passwordChangedTime(), t1);

    v.meta()->ensureChild("HistoryMaxItems")->text = "2";
    passwort("drei", t2);
    // After the third password the history is eins, zwei. This edit adds drei and drops eins, the
    // oldest, to get back to two.
    passwort("vier", t2);
    ASSERT_EQ(e.history().size(), 2u);
    EXPECT_EQ(e.history()[0].fieldValue("Password"), "zwei");
    EXPECT_EQ(e.history()[1].fieldValue("Password"), "drei");
    v.meta()->ensureChild("HistoryMaxItems")->text = "0";
    passwort("fünf", t2);
    // A limit of 0 empties the history but leaves the element in place.
    ASSERT_NE(e.node->child("History"), nullptr);
    EXPECT_TRUE(e.history().empty());
    // Other programs write -1 for no limit.
    v.meta()->ensureChild("HistoryMaxItems")->text = "-1";
    // Twelve edits are more than the default of 10, so a limit of -1 that fell back to the default
    // would show.
    for (int i = 0; i < 12; ++i) passwort("p" + std::to_string(i), t2);
    EXPECT_EQ(e.history().size(), 12u);
}

TEST(Vault, VersionWiederherstellen) {
    Vault v = Vault::create("T", billig());
    const VaultEntry e{v.addEntry("Alt", "anna", "eins", "", "", v.rootGroup(), zeitpunkt)};
    // The version saved next has no Tags, so restoring has to remove the element that the edit
    // adds, not just overwrite values.
    std::erase(e.node->children, e.node->child("Tags"));
    e.setCustomData("eigen", "bleibt");
    v.addHistorySnapshot(e, [](const VaultEntry& x) {
        x.setFieldValue("Title", "Neu");
        x.setTags({"a"});
        x.setFieldValue("Zusatz", "z");
    });
    const VaultEntry version = e.history()[0];
    // Restoring is an edit too: the current state goes into History first, which makes two
    // versions, and the one titled Neu can be brought back in turn.
    v.restoreHistoryVersion(e, version, zeitpunkt + std::chrono::hours(3));
    EXPECT_EQ(e.title(), "Alt");
    EXPECT_EQ(e.node->child("Tags"), nullptr);
    EXPECT_EQ(e.valueNode("Zusatz"), nullptr);
    EXPECT_EQ(e.fieldValue("Password"), "eins");
    EXPECT_EQ(e.customData("eigen"), "bleibt");
    ASSERT_EQ(e.history().size(), 2u);
    EXPECT_EQ(e.history()[1].title(), "Neu");
    EXPECT_EQ(e.lastModificationTime(), zeitpunkt + std::chrono::hours(3));
    // The restored fields stand before History.
    const auto& c = e.node->children;
    const auto history = std::find_if(c.begin(), c.end(), [](const XMLNodePtr& n) { return n->name == "History"; });
    const auto letztesFeld = std::find_if(c.rbegin(), c.rend(), [](const XMLNodePtr& n) { return n->name == "String"; });
    // base() stands one past the last String, which is why 1 is added on the other side. With that
    // String at 7 and History at 9 the check reads 8 < 10.
    EXPECT_LT(letztesFeld.base() - c.begin(), history - c.begin() + 1);
}

TEST(Vault, ZuletztBenutztUndAblaufend) {
    Baum t;
    using std::chrono::hours;
    auto nutzung = [](const XMLNodePtr& e, const char* zahl, std::chrono::sys_seconds zugriff) {
        e->child("Times")->child("UsageCount")->text = zahl;
        e->child("Times")->child("LastAccessTime")->text = KDBXTime::encode(zugriff);
    };
    // The counts and times are set against each other: the highest count has the oldest access,
    // and the two latest accesses have counts of 0 and -2.
    nutzung(t.oben, "3", zeitpunkt);
    nutzung(t.inA, "1", zeitpunkt + hours(2));
    nutzung(t.inA1, "0", zeitpunkt + hours(5));
    nutzung(t.inB, "-2", zeitpunkt + hours(5));
    const XMLNodePtr ohneZeit = t.v.addEntry("ohne Zeit", "", "", "", "", t.top);
    ohneZeit->child("Times")->child("UsageCount")->text = "1";
    std::erase(ohneZeit->child("Times")->children, ohneZeit->child("Times")->child("LastAccessTime"));
    auto titelVon = [](const std::vector<VaultEntry>& l) {
        std::vector<std::string> out;
        for (const VaultEntry& e : l) out.push_back(e.title());
        return out;
    };
    // Only entries with a count above zero are listed, the latest access first. The count does not
    // decide the order: 1 stands before 3. An entry without an access time comes last.
    EXPECT_EQ(titelVon(t.v.frequentlyUsedEntries(10)), (std::vector<std::string>{"in A", "oben", "ohne Zeit"}));
    EXPECT_EQ(titelVon(t.v.frequentlyUsedEntries(1)), (std::vector<std::string>{"in A"}));
    EXPECT_TRUE(t.v.frequentlyUsedEntries(0).empty());
    t.v.moveToRecycleBin(t.inA, zeitpunkt);
    EXPECT_EQ(titelVon(t.v.frequentlyUsedEntries(10)), (std::vector<std::string>{"oben", "ohne Zeit"}));

    auto ablauf = [](const XMLNodePtr& e, const char* an, std::chrono::sys_seconds wann) {
        e->child("Times")->child("Expires")->text = an;
        e->child("Times")->child("ExpiryTime")->text = KDBXTime::encode(wann);
    };
    const auto tag = std::chrono::seconds(86400);
    // Exactly 30 days ahead is still inside the limit, while the entry in B lies one second beyond
    // it. The entry in A1 has already expired and is listed as well, and the one marked False is
    // not.
    ablauf(t.oben, "True", zeitpunkt + 30 * tag);
    ablauf(t.inA1, "true", zeitpunkt - tag);
    ablauf(t.inB, "TRUE", zeitpunkt + 30 * tag + std::chrono::seconds(1));
    ablauf(ohneZeit, "False", zeitpunkt);
    EXPECT_EQ(titelVon(t.v.expiringEntries(zeitpunkt, 30)), (std::vector<std::string>{"in A1", "oben"}));

    // Times beyond what the clock's nanoseconds hold (after 2262) are far
    // away, not soon; the first day of the calendar is long past.
    using namespace std::chrono;
    const XMLNodePtr spaet = t.v.addEntry("2300", "", "", "", "", t.top);
    const XMLNodePtr ende = t.v.addEntry("9999", "", "", "", "", t.top);
    const XMLNodePtr anfang = t.v.addEntry("0001", "", "", "", "", t.top);
    ablauf(spaet, "True", sys_days{year{2300} / 1 / 1});
    ablauf(ende, "True", sys_days{year{9999} / 12 / 31});
    ablauf(anfang, "True", sys_days{year{1} / 1 / 1});
    EXPECT_EQ(titelVon(t.v.expiringEntries(zeitpunkt, 30)), (std::vector<std::string>{"0001", "in A1", "oben"}));
    // 300 * 365 is 109,500 days, a little under 300 calendar years: enough to reach 2300, far
    // short of 9999. The entry in B now shows that TRUE in capitals is accepted.
    EXPECT_EQ(titelVon(t.v.expiringEntries(zeitpunkt, 300 * 365)),
              (std::vector<std::string>{"0001", "in A1", "oben", "in B", "2300"}));
}

TEST(Vault, LeererEintrag) {
    Baum t;
    t.v.addEntry("zwei", "", "", "", "", t.a);
    const VaultEntry neu = t.v.addBlankEntry(t.a, "Neu");
    EXPECT_EQ(t.a->childrenNamed("Entry").size(), 3u);
    EXPECT_EQ(t.a->childrenNamed("Entry")[2], neu.node);
    // The new entry goes behind the two that are there and before subgroup A1, so the next node is
    // a group.
    const auto nach = std::find(t.a->children.begin(), t.a->children.end(), neu.node) + 1;
    EXPECT_EQ((*nach)->name, "Group");
    EXPECT_EQ(neu.title(), "Neu");
    std::vector<std::string> keys;
    for (const XMLNodePtr& s : neu.node->childrenNamed("String")) keys.push_back(s->childText("Key"));
    EXPECT_EQ(keys, (std::vector<std::string>{"Title", "UserName", "URL", "Notes", "Password"}));
    // The password field is protected from the start, even while it is empty.
    ASSERT_TRUE(neu.protectedPassword());
    EXPECT_EQ(neu.fieldValue("Password"), "");
    // Without a group the entry goes into the root group.
    EXPECT_EQ(t.v.parentGroup(t.v.addBlankEntry(nullptr, "oben").node)->node, t.top);
}

TEST(Vault, AufraeumenNachImport) {
    Vault v = Vault::create("T", billig());
    const XMLNodePtr top = v.rootGroup();
    const VaultEntry e{v.addEntry("Bank", "anna", "kX9#mQ2$vL7!pR4&", "", "", top)};
    e.setFieldValue("hitems.1", "a");
    e.setFieldValue("hitems.2", "b");
    // Differs from the prefix only in its capitals and has to survive, since the prefix is
    // compared exactly.
    e.setFieldValue("HITEMS.3", "bleibt");
    // The fields were set before this, so the history version holds copies of them.
    v.addHistorySnapshot(e, [](const VaultEntry& x) { x.setFieldValue("Title", "Bank 2"); });
    const VaultEntry leer{v.addEntry("Leer", "", "", "", "", top)};
    const XMLNodePtr korb = VaultGroup::addGroup("Papierkorb", top);
    v.meta()->ensureChild("RecycleBinUUID")->text = VaultGroup{korb}.uuid();
    const VaultEntry imKorb{v.addEntry("Korb", "", "", "", "", korb)};
    imKorb.setFieldValue("hitems.9", "x");

    const Vault::Cleanup ohne = v.cleanupImport({"hitems."}, false, zeitpunkt);
    // The 4 counts fields: two in the entry and the same two in its history version. The 1 is the
    // entry they belong to. The entry in the bin is not touched, so it does not count.
    EXPECT_EQ(ohne, (Vault::Cleanup{4, 1, 0, 0}));
    EXPECT_EQ(e.valueNode("hitems.1"), nullptr);
    EXPECT_EQ(e.history()[0].valueNode("hitems.2"), nullptr);
    EXPECT_EQ(e.fieldValue("HITEMS.3"), "bleibt");
    EXPECT_EQ(imKorb.fieldValue("hitems.9"), "x");
    EXPECT_FALSE(leer.isMarkedForReview());

    const Vault::Cleanup mit = v.cleanupImport({}, true, zeitpunkt);
    // One entry is marked, the one without user name and password. The empty one in the bin is
    // left out.
    EXPECT_EQ(mit, (Vault::Cleanup{0, 0, 1, 0}));
    EXPECT_TRUE(leer.isMarkedForReview());
    EXPECT_FALSE(imKorb.isMarkedForReview());
    // A second run finds the entry already marked and counts nothing.
    EXPECT_EQ(v.cleanupImport({}, true, zeitpunkt), Vault::Cleanup{});
}

TEST(Vault, PlatzhaltergruppenAufloesen) {
    Vault v = Vault::create("T", billig());
    const XMLNodePtr top = v.rootGroup();
    const XMLNodePtr vorne = VaultGroup::addGroup("Vorne", top);
    // The blank at the end belongs to the test: the name still has to be taken for a placeholder.
    const XMLNodePtr platz = VaultGroup::addGroup("Null ", top);
    const XMLNodePtr hinten = VaultGroup::addGroup("Hinten", top);
    const XMLNodePtr e1 = v.addEntry("eins", "", "", "", "", platz);
    const XMLNodePtr e2 = v.addEntry("zwei", "", "", "", "", platz);
    const XMLNodePtr unter = VaultGroup::addGroup("Unter", platz);
    const XMLNodePtr innen = VaultGroup::addGroup("(null)", unter);
    const XMLNodePtr e3 = v.addEntry("drei", "", "", "", "", innen);
    // Has a placeholder name too, but becomes the recycle bin below and must therefore stay.
    const XMLNodePtr korb = VaultGroup::addGroup("nil", top);
    const XMLNodePtr imKorb = v.addEntry("Korb", "", "", "", "", korb);
    v.meta()->ensureChild("RecycleBinUUID")->text = VaultGroup{korb}.uuid();

    EXPECT_EQ(v.dissolvePlaceholderGroups(zeitpunkt), 2);
    std::vector<XMLNodePtr> kinder;
    for (const XMLNodePtr& c : top->children)
        if (c->name == "Entry" || c->name == "Group") kinder.push_back(c);
    // The freed entries go before the groups of the root group, while the freed subgroup goes to
    // the end, unlike a group moved with moveNode.
    EXPECT_EQ(kinder, (std::vector<XMLNodePtr>{e1, e2, vorne, hinten, korb, unter}));
    EXPECT_EQ(unter->childrenNamed("Entry"), (std::vector<XMLNodePtr>{e3}));
    EXPECT_EQ(korb->childrenNamed("Entry"), (std::vector<XMLNodePtr>{imKorb}));
    const std::vector<XMLNodePtr> geloescht = v.root->child("Root")->child("DeletedObjects")->children;
    ASSERT_EQ(geloescht.size(), 2u);
    // The inner group is dissolved before the outer one, and the records stand in that order.
    EXPECT_EQ(geloescht[0]->childText("UUID"), VaultGroup{innen}.uuid());
    EXPECT_EQ(geloescht[1]->childText("UUID"), VaultGroup{platz}.uuid());
    EXPECT_EQ(geloescht[1]->childText("DeletionTime"), KDBXTime::encode(zeitpunkt));
}

namespace {

// Hostile documents as a generator makes them: a root group holding what is
// given, around the usual frame.
std::string feindlich(std::string_view inhalt) {
    // The frame gives opening the root group it insists on, so a refusal comes from the content
    // and not from a missing group. The content is inserted as it is and must be markup.
    return "<KeePassFile><Meta/><Root><Group><UUID>AAECAwQFBgcICQoLDA0ODw==</UUID><Name>x</Name>" +
           std::string(inhalt) + "</Group></Root></KeePassFile>";
}

std::string eintragMitAttributen(std::size_t anzahl, std::size_t wertLaenge = 1) {
    std::string x = "<Entry";
    // The index makes each name unique. With one letter as value, 140,000 attributes come to about
    // 1.57 MB in a single tag.
    for (std::size_t i = 0; i < anzahl; ++i) x += " a" + std::to_string(i) + "=\"" + std::string(wertLaenge, 'v') + "\"";
    return x + "><UUID>AAECAwQFBgcICQoLDA0ODx==</UUID></Entry>";
}

std::string eintragMitNotiz(std::string_view notiz) {
    // The text is not escaped, so it must not contain markup characters.
    return "<Entry><UUID>AAECAwQFBgcICQoLDA0ODx==</UUID><String><Key>Notes</Key><Value>" + std::string(notiz) +
           "</Value></String></Entry>";
}

// Text that packs about a hundredfold, as a long real note might.
std::string notizText(std::size_t laenge) {
    std::string t;
    t.reserve(laenge);
    // A simple generator with a fixed start; its 32-bit overflow is intended and well defined for
    // unsigned numbers. The first step gives 87,628,868: the top byte is 5, so 205 letters a, then
    // n, twelve places after b.
    std::uint32_t z = 12345;
    while (t.size() < laenge) {
        z = z * 1664525u + 1013904223u;
        // Runs are 200 to 455 letters long and are cut so that the text ends at exactly the length
        // asked for.
        t.append(std::min<std::size_t>(200 + (z >> 24), laenge - t.size()), 'a');
        if (t.size() < laenge) t += static_cast<char>('b' + (z >> 8) % 24);
    }
    return t;
}

}  // namespace

// Files made to be slow or large to open are opened or refused whole, and
// the reading stays linear in their size (the times and peaks are in the
// process benchmark): tags with tens of thousands of attributes, markup
// tokens of many megabytes, and values that unpack to hundreds of megabytes
// from a small file.
TEST(Vault, FeindlicheDokumente) {
    struct Fall {
        std::string name;
        // A function and not a string, so that each of the huge texts exists only while its own
        // case runs.
        std::function<std::string()> inhalt;
        bool oeffnet;
    };
    const std::size_t mb = 1'000'000;
    const Fall faelle[] = {
        {"ein Eintrag mit 50.000 Attributen", [] { return eintragMitAttributen(50'000); }, true},
        {"zehn Einträge mit je 20.000 Attributen",
         [] {
             std::string x;
             for (int i = 0; i < 10; ++i) x += eintragMitAttributen(20'000);
             return x;
         },
         true},
        {"ein Eintrag mit 140.000 Attributen (über 1 MiB)", [] { return eintragMitAttributen(140'000); }, true},
        {"ein Attributwert von 2 MB", [&] { return eintragMitAttributen(1, 2 * mb); }, true},
        {"ein Attributwert von 90 MB", [&] { return eintragMitAttributen(1, 90 * mb); }, false},
        {"ein Kommentar von 2 MB", [&] { return "<!--" + std::string(2 * mb, 'k') + "-->"; }, true},
        {"ein Kommentar von 90 MB", [&] { return "<!--" + std::string(90 * mb, 'k') + "-->"; }, false},
        {"eine Verarbeitungsanweisung von 90 MB", [&] { return "<?pi " + std::string(90 * mb, 'p') + "?>"; }, false},
    };
    for (const Fall& f : faelle) {
        const Bytes datei = kdbxMit(feindlich(f.inhalt()));
        if (f.oeffnet) {
            EXPECT_NO_THROW(Vault::open(datei, schluessel)) << f.name;
        } else {
            // Only the kind of error is compared, because the limit it carries depends on the
            // file's size.
            EXPECT_EQ(fehler([&] { Vault::open(datei, schluessel); }).fall(), VaultError::Fall::tooLarge) << f.name;
        }
    }
    // The attributes of a tag are all kept, each once.
    const Vault v = Vault::open(kdbxMit(feindlich(eintragMitAttributen(140'000))), schluessel);
    const XMLNodePtr eintrag = v.root->child("Root")->child("Group")->child("Entry");
    ASSERT_TRUE(eintrag);
    EXPECT_EQ(eintrag->attributes.size(), 140'000u);
    // The same name twice is refused, however many attributes stand between.
    std::string doppelt = eintragMitAttributen(30'000);
    // The last name of the tag goes in again right behind the element name, so the two stand at
    // opposite ends with 29,999 others between them.
    doppelt.insert(doppelt.find(' '), " a29999=\"w\"");
    EXPECT_EQ(fehler([&] { Vault::open(kdbxMit(feindlich(doppelt)), schluessel); }).fall(), VaultError::Fall::badXML);
}

// What the payload budget admits is opened, whatever a value's size; what it
// does not is refused. A 200 MB note in a file of about 1.7 MB, and a
// protected value of 50 MB.
TEST(Vault, GrosseWerteImBudget) {
    const std::string notiz = notizText(200'000'000);
    const Bytes datei = kdbxMit(feindlich(eintragMitNotiz(notiz)));
    // Checks the premise first: if the budget for this file changed, the test would say so here.
    // The extra 1000 bytes stand for the document around the note.
    ASSERT_GT(MemoryBudget::forFile(datei.size()).left(), notiz.size() + 1000);
    {
        // The block releases the opened vault before the next large document is built.
        const Vault v = Vault::open(datei, schluessel);
        const XMLNodePtr wert = v.root->child("Root")->child("Group")->child("Entry")->child("String")->child("Value");
        // Compared as a truth value, so that a failure does not print 200 MB of text.
        EXPECT_TRUE(wert->text == notiz);
    }
    // The same note packed a thousandfold is more than its file may unpack to.
    const Bytes bombe = kdbxMit(feindlich(eintragMitNotiz(std::string(200'000'000, 'a'))));
    // The opposite premise: one letter repeated packs into so small a file that its budget lies
    // below the note's size.
    ASSERT_LT(MemoryBudget::forFile(bombe.size()).left(), std::size_t{200'000'000});
    EXPECT_EQ(fehler([&] { Vault::open(bombe, schluessel); }),
              VaultError::tooLarge(MemoryBudget::forFile(bombe.size()).left()));

    Vault gross = Vault::create("Passwörter", billig());
    gross.envelope = false;
    std::string geheim(50'000'000, 's');
    // Marks the start of every 4096 bytes with a changing letter, a at 0 and o at 4096, so that
    // pieces put back in the wrong order do not compare equal.
    for (std::size_t i = 0; i < geheim.size(); i += 4096) geheim[i] = static_cast<char>('a' + i % 26);
    const VaultEntry e{gross.addEntry("Groß", "", geheim, "", "", gross.rootGroup())};
    const Vault wieder = Vault::open(gross.encoded(schluessel), schluessel);
    EXPECT_TRUE(wieder.entries(true).at(0).fieldValue("Password") == geheim);
}

namespace {

// A KDBX file with attachments around a small document.
Bytes kdbxMitAnhaengen(std::vector<KDBXFile::Binary> anhaenge) {
    KDBXFile f;
    f.kdf = billig();
    f.innerKey.assign(64, 2);
    // No entry refers to the attachments; they have to come back all the same.
    f.binaries = std::move(anhaenge);
    const std::string xml = feindlich("");
    f.xml.assign(xml.begin(), xml.end());
    return f.write(schluessel.bytes).file;
}

std::string zuGross(std::size_t grenze) {
    // The limit is cut to whole millions, so 56,999,999 would read 56 MB.
    return "Der Tresor ist größer, als dieses Programm öffnet: mehr als " + std::to_string(grenze / 1'000'000) +
           " MB Inhalt.";
}

}  // namespace

// An attachment of zeros packs a thousandfold. Each byte of it is charged
// once, so what the payload budget admits opens, and the opened vault holds
// it; what it does not admit is refused with the size text naming the
// limit. Damage stays damage.
TEST(Vault, AnhangAusNullen) {
    const Bytes passt = kdbxMitAnhaengen({{false, Bytes(56'000'000, 0)}, {true, Bytes(3, 7)}});
    // The file has to be tiny for the test to mean anything, since its size sets the budget.
    ASSERT_LT(passt.size(), std::size_t{256} << 10);
    {
        const Vault v = Vault::open(passt, schluessel);
        ASSERT_EQ(v.binaries.size(), 2u);
        EXPECT_EQ(v.binaries[0].data.size(), 56'000'000u);
        EXPECT_TRUE(std::ranges::all_of(v.binaries[0].data, [](std::uint8_t b) { return b == 0; }));
        EXPECT_EQ(v.binaries[1], (KDBXFile::Binary{true, Bytes(3, 7)}));
    }
    // About twice the size that just opened, and over the budget of a file this small.
    const Bytes zuViel = kdbxMitAnhaengen({{false, Bytes(120'000'000, 0)}});
    const VaultError e = fehler([&] { Vault::open(zuViel, schluessel); });
    EXPECT_EQ(e.fall(), VaultError::Fall::tooLarge);
    EXPECT_EQ(e.description(), zuGross(MemoryBudget::forFile(zuViel.size()).left()));

    Bytes kaputt = passt;
    // One bit changed near the end: the error has to be damage and must not turn into a complaint
    // about size.
    kaputt[kaputt.size() - 100] ^= 1;
    EXPECT_EQ(fehler([&] { Vault::open(kaputt, schluessel); }), VaultError::damaged());
}

// A small file that unpacks to a flood of namespaced elements: the tree may
// take no more than the file's size allows as well, so it is refused with
// the size text while it is still small, never as damage. (The same bound
// for entities, attributes and defaults is in the tree reader's tests.)
TEST(Vault, KleineFeindlicheDatei) {
    std::string flut;
    // Each element is 22 characters long and declares its namespace anew, which makes 22 MB of XML
    // from a file below 256 KiB.
    for (int i = 0; i < 1'000'000; ++i) flut += "<q:e xmlns:q='urn:q'/>";
    const Bytes datei = kdbxMit(feindlich(flut));
    ASSERT_LT(datei.size(), std::size_t{256} << 10);
    const VaultError e = fehler([&] { Vault::open(datei, schluessel); });
    EXPECT_EQ(e.fall(), VaultError::Fall::tooLarge) << e.what();
}

// "Abbrechen" at a random moment of an open: the cancel takes, and no vault
// comes of it, or the open had passed its end (the commit) first. Whatever
// the moment, nothing but the cancel is reported.
TEST(Vault, AbbrechenZuZufaelligemZeitpunkt) {
    Vault gross = Vault::create("Passwörter", billig());
    // Many entries, one long value and an attachment make the opening take a while, so a cancel
    // can hit it at different stages.
    for (int i = 0; i < 1500; ++i) gross.addEntry("Konto " + std::to_string(i), "u", "p" + std::to_string(i), "", "", gross.rootGroup());
    gross.addEntry("Lang", "", std::string(1'000'000, 'g'), "", "", gross.rootGroup());
    gross.binaries = {{false, Bytes(500'000, 5)}};
    const Bytes datei = gross.encoded(schluessel);
    // The seed differs from run to run and is printed with a failure, so that the chosen moments
    // can be drawn again.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 zufall(seed);

    const auto start = std::chrono::steady_clock::now();
    (void)Vault::open(datei, schluessel);
    // One undisturbed opening gives the range for the random waits below.
    const auto dauer = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    for (int runde = 0; runde < 8; ++runde) {
        KDFProgress fortschritt;
        // An exception that left the thread's function would end the program, so it is kept here
        // and checked after the join.
        std::exception_ptr fehlerImLauf;
        bool geoeffnet = false;
        std::thread lauf([&] {
            try {
                const KDFProgress::Scope scope(&fortschritt);
                Vault v = Vault::open(datei, schluessel);
                // Opening alone does not settle it: commit() returns true only if no cancel came
                // before it.
                geoeffnet = fortschritt.commit();
            } catch (const KDFProgress::Cancelled&) {
            } catch (...) {
                fehlerImLauf = std::current_exception();
            }
        });
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<std::int64_t>(0, dauer.count())(zufall)));
        const bool genommen = fortschritt.cancel();
        // The thread writes the two variables without a lock, so they may be read only after this.
        lauf.join();
        EXPECT_FALSE(fehlerImLauf);
        // Exactly one side wins. Both true would mean a vault despite the cancel, both false a
        // vault lost without one.
        EXPECT_NE(genommen, geoeffnet) << runde;
    }
}
