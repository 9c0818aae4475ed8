/*
 * Checks which entries a search text finds and how text is folded before it is compared. The
 * fixture builds a new vault for each test, with entries in the root, in a group and in a group
 * inside that one. The tests search it and compare the titles as ordered lists, so both the hits
 * and their order count: root entries first, then those of the groups, going downwards. The last
 * argument of the search decides whether entries in the recycle bin are found too.
 */
#include <gtest/gtest.h>

#include "VaultCore/VaultSearch.h"

using namespace std::chrono;

namespace {

KDF billig() { return KDF(Argon2Params{Argon2Params::Variant::id, 0x13, Bytes(32, 1), 64, 1, 1, {}, {}}); }

std::vector<std::string> titel(const std::vector<VaultEntry>& eintraege) {
    std::vector<std::string> out;
    for (const VaultEntry& e : eintraege) out.push_back(e.title());
    return out;
}

struct VaultSearchTest : ::testing::Test {
    // Members are initialised in the order they are declared, so the vault must come before its
    // groups, and a parent group before its child.
    Vault v = Vault::create("Passwörter", billig());
    XMLNodePtr bank = VaultGroup::addGroup("Bank", v.rootGroup());
    XMLNodePtr unter = VaultGroup::addGroup("Unter", bank);

    void SetUp() override {
        v.addEntry("Müller", "", "", "", "", bank);
        v.addEntry("Straße", "ab", "", "", "", v.rootGroup());
        v.addEntry("Café", "", "nurImPasswort", "https://cafe.example", "Notiz mit ＸＹＺ", v.rootGroup());
        const XMLNodePtr tief = v.addEntry("Tief", "", "", "", "", unter);
        // The temporary only wraps the node, so tags and fields set through it land in the vault
        // itself, as the search for "unter wichtig" shows.
        VaultEntry{tief}.setTags({"privat", "wichtig"});
        VaultEntry{tief}.setFieldValue("Extra", "nurImFeld");
        v.addEntry("ab", "cd", "", "", "", v.rootGroup());
    }
};

}  // namespace

TEST_F(VaultSearchTest, Treffer) {
    struct Fall {
        const char* suche;
        std::vector<std::string> erwartet;
    };
    // Every word must match somewhere, in any order: in "bank mueller" one word hits the group and
    // the other the title. Text without words, such as blanks and a line break, matches every
    // entry.
    const std::vector<Fall> faelle = {
        {"Müller", {"Müller"}},
        {"mueller", {"Müller"}},
        {"MUELLER", {"Müller"}},
        {"Mu\xCC\x88ller", {"Müller"}},  // decomposed ü
        {"strasse", {"Straße"}},
        {"STRASSE", {"Straße"}},
        {"cafe", {"Café"}},
        {"xyz", {"Café"}},
        {"ｘｙｚ", {"Café"}},
        {"bank mueller", {"Müller"}},
        {"mueller bank", {"Müller"}},
        {"bank tief", {}},  // only the group that holds the entry counts
        {"unter wichtig", {"Tief"}},
        {"bc", {}},  // title ab, user cd: no match across the border
        {"nurImPasswort", {}},
        {"nurimfeld", {}},
        {"example", {"Café"}},
        {" \n ", {"Straße", "Café", "ab", "Müller", "Tief"}},
    };
    for (const Fall& f : faelle) EXPECT_EQ(titel(VaultSearch::search(f.suche, v, false)), f.erwartet) << f.suche;

    v.addEntry("Straße", "", "", "", "", v.rootGroup());
    EXPECT_EQ(titel(VaultSearch::search("Straße", v, false)), (std::vector<std::string>{"Straße", "Straße"}));
    EXPECT_EQ(VaultSearch::normalized("STRASSE"), VaultSearch::normalized("Straße"));
    EXPECT_EQ(VaultSearch::normalized("ＡＢＣ"), "abc");
    // The same folding whether a text needs the Unicode tables or not.
    for (const auto& [text, erwartet] : std::vector<std::pair<std::string, std::string>>{
             {"ÄÖÜ äöü ß", "aeoeue aeoeue ss"},
             {"ÄÖÜ äöü ß é", "aeoeue aeoeue ss e"},
             {"\xE1\xBA\x9E", "ss"},  // capital sharp s
             {"A\xCC\x88", "ae"},     // decomposed Ä
             {"Ä\xCC\x81", "ae"}})     // a combining accent after Ä
        EXPECT_EQ(VaultSearch::normalized(text), erwartet) << text;
}

TEST_F(VaultSearchTest, PapierkorbNurMitSchalter) {
    const auto t = system_clock::now();
    // Both entries are fetched before anything moves, because the positions in the list shift once
    // entries go to the bin.
    const VaultEntry tief = *v.entryByUUID(v.entries(false).back().uuid());
    ASSERT_EQ(tief.title(), "Tief");
    const VaultEntry cafe = v.entries(false).at(1);
    // Only the group is moved; its entry Tief goes along with it.
    v.moveToRecycleBin(unter, t);
    v.moveToRecycleBin(cafe.node, t);
    EXPECT_TRUE(VaultSearch::search("tief", v, false).empty());
    EXPECT_EQ(titel(VaultSearch::search("tief", v, true)), std::vector<std::string>{"Tief"});
    EXPECT_EQ(titel(VaultSearch::search("", v, false)), (std::vector<std::string>{"Straße", "ab", "Müller"}));
    EXPECT_EQ(VaultSearch::search("", v, true).size(), 5u);
}

TEST_F(VaultSearchTest, UnlesbarerGeschuetzterWertZaehltAlsLeer) {
    const VaultEntry e = v.entries(false).front();
    e.setProtectedValue("Notes", "versiegelt");
    EXPECT_EQ(titel(VaultSearch::search("versiegelt", v, false)), std::vector<std::string>{"Straße"});
    // The note was sealed under the previous session key and can't be read after this. The search
    // must then neither throw nor drop the entry, which its title still finds.
    ProtectedValue::SessionKey::renew();
    EXPECT_TRUE(VaultSearch::search("versiegelt", v, false).empty());
    EXPECT_EQ(titel(VaultSearch::search("strasse", v, false)), std::vector<std::string>{"Straße"});
}
