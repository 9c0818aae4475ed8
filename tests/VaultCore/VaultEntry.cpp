/*
 * Checks VaultEntry and VaultGroup as views over an XML node: the tests build a node through a
 * Vault or from a literal, wrap it, call the wrapper's methods and then inspect the node itself.
 * Expected child names are compared as ordered lists, so both the presence and the position of
 * elements are pinned. Setters are const and write through the node pointer, which is why const
 * wrappers change throughout. Times are passed in explicitly where a result depends on them, and
 * the vault is created anew in each test that needs one.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "VaultCore/KDBXTime.h"
#include "VaultCore/KDF.h"
#include "VaultCore/Vault.h"
#include "VaultCore/VaultEntry.h"
#include "VaultCore/VaultGroup.h"
#include "VaultCore/XMLTreeReader.h"

using namespace std::chrono;

namespace {

// The second argument is the same fixed 64 bytes on every call, so a literal parses alike each
// time.
XMLNodePtr lesen(std::string_view xml) { return XMLTreeReader::parse(ByteTools::view(xml), Bytes(64, 1)); }

// Lists direct children in document order without descending, so comparing the result also catches
// an element inserted at the wrong place.
std::vector<std::string> namen(const XMLNodePtr& n) {
    std::vector<std::string> out;
    for (const auto& c : n->children) out.push_back(c->name);
    return out;
}

std::vector<std::string> schluessel(const XMLNodePtr& entry) {
    std::vector<std::string> out;
    for (const auto& c : entry->childrenNamed("String")) out.push_back(c->childText("Key"));
    return out;
}

// 2024-03-05 08:00 UTC. It is held in whole seconds, so the tests can compare it for equality
// after it has been encoded into the XML and read back.
const sys_seconds moment = sys_days(year(2024) / 3 / 5) + hours(8);

Vault leererTresor() { return Vault::create("T", KDF(KDF::AES{Bytes(32, 0), 1})); }

}  // namespace

TEST(VaultEntry, NeuerEintrag) {
    Vault v = leererTresor();
    const VaultEntry entry{v.addEntry("Titel", "anna", "geheim", "https://x", "Notiz", v.rootGroup(), moment)};
    EXPECT_EQ(namen(entry.node), (std::vector<std::string>{"UUID", "IconID", "ForegroundColor", "BackgroundColor",
                                                           "OverrideURL", "Tags", "Times", "String", "String", "String",
                                                           "String", "String"}));
    // The stored order differs from the argument order of addEntry: the password is the third
    // argument but the last field written.
    EXPECT_EQ(schluessel(entry.node), (std::vector<std::string>{"Title", "UserName", "URL", "Notes", "Password"}));
    EXPECT_EQ(entry.node->childText("IconID"), "0");
    // Base64 turns the 16 bytes of a UUID into 24 characters, padding included.
    EXPECT_EQ(entry.uuid().size(), 24u);
    EXPECT_EQ(entry.title(), "Titel");
    EXPECT_EQ(entry.userName(), "anna");
    EXPECT_EQ(entry.url(), "https://x");
    EXPECT_EQ(entry.notes(), "Notiz");
    EXPECT_EQ(entry.fieldValue("Password"), "geheim");
    ASSERT_TRUE(entry.protectedPassword());
    // The secret is kept in protectedValue and not in text, so code that reads text directly sees
    // an empty string; fieldValue is what resolves it.
    EXPECT_EQ(entry.valueNode("Password")->text, "");
    EXPECT_FALSE(entry.valueNode("Title")->protectedValue);

    const XMLNodePtr times = entry.node->child("Times");
    EXPECT_EQ(namen(times), (std::vector<std::string>{"CreationTime", "LastModificationTime", "LastAccessTime",
                                                      "ExpiryTime", "Expires", "UsageCount", "LocationChanged"}));
    EXPECT_EQ(times->text, "");
    const std::string t = KDBXTime::encode(moment);
    for (const char* n : {"CreationTime", "LastModificationTime", "LastAccessTime", "ExpiryTime", "LocationChanged"})
        EXPECT_EQ(times->childText(n), t) << n;
    EXPECT_EQ(times->childText("Expires"), "False");
    EXPECT_EQ(times->childText("UsageCount"), "0");
    EXPECT_EQ(entry.creationTime(), moment);
    EXPECT_EQ(entry.lastModificationTime(), moment);
    EXPECT_EQ(entry.lastAccessTime(), moment);
    EXPECT_EQ(entry.locationChanged(), moment);
    // ExpiryTime holds a valid date here, yet the result is empty because Expires is "False". The
    // date alone does not make an entry expire.
    EXPECT_EQ(entry.expiryTime(), std::nullopt);

    // A protected value turns plain when set as plain; locked values read empty.
    entry.setFieldValue("Password", "offen");
    EXPECT_FALSE(entry.protectedPassword());
    EXPECT_EQ(entry.fieldValue("Password"), "offen");
    entry.setProtectedValue("PIN", "1234");
    // PIN must be stored before this call: its value belongs to the previous session key, and
    // reading it afterwards gives an empty string instead of an error. Values protected after the
    // renewal are readable, as the field K shows further down.
    ProtectedValue::SessionKey::renew();
    EXPECT_EQ(entry.fieldValue("PIN"), "");
    // Characters XML cannot hold never enter the tree.
    entry.setFieldValue("Title", "a\x02" "b");
    // The literal above is split in two because "\x02b" would be read as one hex escape that
    // swallows the b.
    EXPECT_EQ(entry.title(), "ab");
    // Keys too, and a second write finds the field or item the first made.
    entry.setFieldValue("K\x01", "1");
    entry.setProtectedValue("K\x01", "2");
    // K appears once although it was written twice under the raw name. The setter has to look up
    // the cleaned name; a search for the raw one would miss the stored K and append a duplicate.
    EXPECT_EQ(schluessel(entry.node),
              (std::vector<std::string>{"Title", "UserName", "URL", "Notes", "Password", "PIN", "K"}));
    EXPECT_EQ(entry.fieldValue("K"), "2");
    entry.setCustomData("c\x1f", "a\x01");
    entry.setCustomData("c\x1f", "b");
    // One item after two writes shows that custom data keys are cleaned before the lookup as well.
    EXPECT_EQ(entry.node->child("CustomData")->children.size(), 1u);
    EXPECT_EQ(entry.customData("c"), "b");
}

TEST(VaultEntry, FeldsucheUndAnlegen) {
    // Child indexes used below: 0 is UUID, 1 the String without a Key, 2 and 3 the two Title
    // fields, 4 the one without a Value, 5 History and 6 CustomData.
    const XMLNodePtr e = lesen(
        "<Entry><UUID>u</UUID>"
        "<String><Value>ohne Schlüssel</Value></String>"
        "<String><Key>Title</Key><Value>erster</Value></String>"
        "<String><Key>Title</Key><Value>zweiter</Value></String>"
        "<String><Key>Leer</Key></String>"
        "<History><Entry><UUID>u</UUID></Entry><Entry><UUID>v</UUID></Entry></History>"
        "<CustomData><Item><Key>k</Key><Value>w</Value></Item></CustomData></Entry>");
    const VaultEntry entry{e};
    EXPECT_EQ(entry.title(), "erster");
    // With duplicate keys the first match is both read and written. Index 3 keeps its value, and
    // the String without a Key is passed over untouched.
    entry.setFieldValue("Title", "neu");
    EXPECT_EQ(e->children[2]->childText("Value"), "neu");
    EXPECT_EQ(e->children[3]->childText("Value"), "zweiter");
    EXPECT_EQ(e->children[1]->childText("Value"), "ohne Schlüssel");
    // Keys are compared with case, so "title" does not find "Title"; an absent field reads as an
    // empty string.
    EXPECT_EQ(entry.fieldValue("title"), "");

    // A field that has a Key but no Value reads like an absent one. fieldValue cannot tell the two
    // apart, and valueNode is null.
    EXPECT_EQ(entry.valueNode("Leer"), nullptr);
    EXPECT_EQ(entry.fieldValue("Leer"), "");
    entry.setFieldValue("Leer", "jetzt");
    // The missing Value is added to the existing String, so no second field with the same key
    // appears.
    EXPECT_EQ(namen(e->children[4]), (std::vector<std::string>{"Key", "Value"}));
    EXPECT_EQ(entry.fieldValue("Leer"), "jetzt");

    entry.setFieldValue("Neu", "x");
    // A new field goes behind the last String and ahead of History, which moves from index 5 to 6.
    EXPECT_EQ(namen(e), (std::vector<std::string>{"UUID", "String", "String", "String", "String", "String", "History",
                                                  "CustomData"}));
    EXPECT_EQ(e->children[5]->childText("Key"), "Neu");

    // ASSERT stops the test here if the size is wrong, since the next line indexes into the list.
    ASSERT_EQ(entry.history().size(), 2u);
    EXPECT_EQ(entry.history()[1].uuid(), "v");
    EXPECT_EQ(VaultEntry{lesen("<Entry/>")}.uuid(), "");
    EXPECT_TRUE(VaultEntry{lesen("<Entry/>")}.history().empty());
}

TEST(VaultEntry, EigeneDaten) {
    const XMLNodePtr e = lesen(
        "<Entry><CustomData><Item><Key>a</Key><Value>1</Value></Item><Ohne/>"
        "<Item><Key>b</Key></Item></CustomData></Entry>");
    const VaultEntry entry{e};
    EXPECT_EQ(entry.customData("a"), "1");
    // Unlike fieldValue, customData reports a missing value as nullopt, both for an item without a
    // Value and for an unknown key.
    EXPECT_EQ(entry.customData("b"), std::nullopt);
    EXPECT_EQ(entry.customData("c"), std::nullopt);
    entry.setCustomData("a", "2");
    const XMLNodePtr data = e->child("CustomData");
    // Overwriting "a" removes its old Item and appends a new one, so the order becomes Ohne, b, a.
    // Code must not rely on an item keeping its position.
    EXPECT_EQ(namen(data), (std::vector<std::string>{"Ohne", "Item", "Item"}));
    EXPECT_EQ(data->children.back()->childText("Value"), "2");
    // Passing nullopt deletes the item, even one that has no Value.
    entry.setCustomData("b", std::nullopt);
    entry.setCustomData("a", std::nullopt);
    // CustomData stays because it still holds an element that is not an Item.
    EXPECT_EQ(namen(data), (std::vector<std::string>{"Ohne"}));

    const VaultEntry allein{lesen("<Entry><UUID/></Entry>")};
    allein.setCustomData("x", "1");
    allein.setCustomData("x", "2");
    EXPECT_EQ(allein.node->child("CustomData")->children.size(), 1u);
    EXPECT_EQ(allein.customData("x"), "2");
    allein.setCustomData("x", std::nullopt);
    // Once the last child is gone, the CustomData element is removed too. It had been created on
    // demand by the first write.
    EXPECT_EQ(allein.node->child("CustomData"), nullptr);
}

TEST(VaultEntry, Ablaufzeit) {
    const std::string zeit = KDBXTime::encode(moment);
    // Expires is matched against "true" regardless of case. Other spellings such as "1" or "yes",
    // and a missing element, mean that the entry does not expire.
    for (const auto& [expires, gilt] : std::vector<std::pair<std::string, bool>>{
             {"<Expires>True</Expires>", true},
             {"<Expires>TRUE</Expires>", true},
             {"<Expires>1</Expires>", false},
             {"<Expires>yes</Expires>", false},
             {"", false}}) {
        const VaultEntry e{lesen("<Entry><Times><ExpiryTime>" + zeit + "</ExpiryTime>" + expires + "</Times></Entry>")};
        EXPECT_EQ(e.expiryTime(), gilt ? std::optional(moment) : std::nullopt) << expires;
    }
    // Only the first Times counts.
    const VaultEntry zwei{lesen("<Entry><Times/><Times><CreationTime>" + zeit + "</CreationTime></Times></Entry>")};
    // The first Times is empty and the lookup does not fall through to the second, so there is no
    // creation time.
    EXPECT_EQ(zwei.creationTime(), std::nullopt);
}

TEST(VaultGroup, GruppenUndReihenfolge) {
    Vault v = leererTresor();
    const VaultGroup g{VaultGroup::makeNode("Bank", moment)};
    EXPECT_EQ(namen(g.node), (std::vector<std::string>{"UUID", "Name", "Notes", "IconID", "Times", "IsExpanded"}));
    EXPECT_EQ(g.node->childText("IconID"), "48");
    EXPECT_EQ(g.node->childText("IsExpanded"), "True");
    EXPECT_EQ(g.name(), "Bank");

    const XMLNodePtr parent = lesen("<Group><UUID>p</UUID><Entry><UUID>1</UUID></Entry><Group><UUID>g</UUID></Group>"
                                    "<Entry><UUID>2</UUID></Entry></Group>");
    // The new entry lands at index 2, between entry 1 and the subgroup, and not behind entry 2 at
    // the end. entries() therefore yields 1, the new one, 2.
    const XMLNodePtr neu = v.addEntry("neu", "", "", "", "", parent);
    EXPECT_EQ(namen(parent), (std::vector<std::string>{"UUID", "Entry", "Entry", "Group", "Entry"}));
    EXPECT_EQ(parent->children[2], neu);
    const VaultGroup pg{parent};
    ASSERT_EQ(pg.entries().size(), 3u);
    EXPECT_EQ(pg.entries()[2].uuid(), "2");
    ASSERT_EQ(pg.groups().size(), 1u);
    EXPECT_EQ(pg.groups()[0].uuid(), "g");

    const XMLNodePtr sub = VaultGroup::addGroup("Unter", parent);
    // Subgroups, in contrast to entries, are appended at the very end.
    EXPECT_EQ(parent->children.back(), sub);
    EXPECT_EQ(VaultGroup{sub}.name(), "Unter");

    const VaultGroup ohneZeiten{lesen("<Group/>")};
    EXPECT_EQ(ohneZeiten.uuid(), "");
    EXPECT_EQ(ohneZeiten.name(), "");
    ohneZeiten.setName("Neu", moment);
    EXPECT_EQ(ohneZeiten.name(), "Neu");
    // Renaming a bare group creates what is missing: Name first, then a Times that holds just the
    // modification time. Other timestamps are not invented.
    EXPECT_EQ(namen(ohneZeiten.node), (std::vector<std::string>{"Name", "Times"}));
    EXPECT_EQ(namen(ohneZeiten.node->child("Times")), (std::vector<std::string>{"LastModificationTime"}));
    EXPECT_EQ(ohneZeiten.times().lastModificationTime(), moment);
}

TEST(VaultEntry, TagsUndWeitereFelder) {
    Vault v = leererTresor();
    const VaultEntry e{v.addEntry("T", "u", "p", "", "", v.rootGroup(), moment)};
    struct Fall {
        const char* text;
        std::vector<std::string> tags;
    };
    // Both ";" and "," separate tags. The first case splits into a, b, two empty pieces, c and a
    // last empty piece, leaving three tags. Spaces are trimmed but a newline is kept, and
    // duplicates stay.
    for (const Fall& f : {Fall{" a ; b,;, c ;", {"a", "b", "c"}}, Fall{" ;, ;", {}}, Fall{"a\n;b", {"a\n", "b"}},
                          Fall{"x,x", {"x", "x"}}}) {
        // The text is written straight to the node so that the parser sees raw input that setTags
        // might have normalised.
        e.node->ensureChild("Tags")->text = f.text;
        EXPECT_EQ(e.tags(), f.tags) << f.text;
    }
    // A separator inside a tag is not escaped, so one tag "x;y" comes back as two.
    e.setTags({"x;y"});
    EXPECT_EQ(e.tags(), (std::vector<std::string>{"x", "y"}));
    e.setTags({});
    EXPECT_EQ(e.node->childText("Tags"), "");
    // An empty list clears the text but leaves the element in place; markReviewed, tested further
    // down, removes it instead.
    EXPECT_NE(e.node->child("Tags"), nullptr);

    e.setFieldValue("title", "klein");
    e.setProtectedValue("PIN", "1234");
    e.setFieldValue("otp", "otpauth://totp/x?secret=AAAA");
    e.node->children.push_back(XMLNode::make("String", {}, {}, {XMLNode::make("Key", {}, "ohne Wert")}));
    // Three rules meet here: the standard names are excluded with case, so "title" counts as
    // extra; a String without a Value is skipped; and the flag says whether the value is
    // protected.
    EXPECT_EQ(e.extraFields(), (std::vector<VaultEntry::ExtraField>{
                                   {"title", "klein", false}, {"PIN", "1234", true}, {"otp", "otpauth://totp/x?secret=AAAA", false}}));
    e.setFieldValue("PIN", "zweite");
    e.node->children.push_back(XMLNode::make(
        "String", {}, {}, {XMLNode::make("Key", {}, "PIN"), XMLNode::make("Value", {}, "doppelt")}));
    // At this point two PIN fields exist. Lookup takes the first match, so had just one been
    // removed, valueNode would still return the other.
    e.removeField("PIN");
    EXPECT_EQ(e.valueNode("PIN"), nullptr);
}

TEST(VaultEntry, EinmalcodeEinstellung) {
    Vault v = leererTresor();
    struct Fall {
        std::optional<std::string> otp;
        std::optional<std::string> geheim;
        std::optional<std::string> uri;
    };
    // A non-empty "otp" field wins and is returned verbatim, even if it is all spaces. If it is
    // empty or absent, a URI is built from the secret with its spaces removed, so "ABCD EFGH"
    // becomes ABCDEFGH. An empty secret gives no URI.
    const Fall faelle[] = {
        {"   ", "ABCD", "   "},
        {"", "ABCD EFGH", "otpauth://totp/?secret=ABCDEFGH"},
        {std::nullopt, "ABCD", "otpauth://totp/?secret=ABCD"},
        {"otpauth://totp/a?secret=X", "ABCD", "otpauth://totp/a?secret=X"},
        {std::nullopt, std::nullopt, std::nullopt},
        {std::nullopt, "", std::nullopt},
    };
    for (const Fall& f : faelle) {
        // A new entry per case keeps fields of the previous case from leaking in. An unset
        // optional leaves the field out altogether, which differs from storing an empty string.
        const VaultEntry e{v.addEntry("T", "", "", "", "", v.rootGroup(), moment)};
        if (f.otp) e.setFieldValue("otp", *f.otp);
        if (f.geheim) e.setProtectedValue("TimeOtp-Secret-Base32", *f.geheim);
        EXPECT_EQ(e.otpURI(), f.uri);
    }
}

TEST(VaultEntry, PasswortGeaendert) {
    Vault v = leererTresor();
    auto zeit = [](int tag) { return sys_seconds(sys_days(year(2024) / 1 / tag)); };
    // Versions as (modification day, password); the entry itself comes last.
    auto mit = [&](std::vector<std::pair<std::optional<int>, std::string>> versionen) {
        const VaultEntry e{v.addEntry("T", "", "", "", "", v.rootGroup(), zeit(1))};
        const XMLNodePtr history = e.node->ensureChild("History");
        for (std::size_t i = 0; i < versionen.size(); ++i) {
            const auto& [tag, passwort] = versionen[i];
            // Earlier versions are deep copies so that changing them leaves the entry alone. The
            // entry itself is modified in the last round, so each copy starts from its initial
            // state.
            const VaultEntry ziel = i + 1 == versionen.size() ? e : VaultEntry{e.node->deepCopy()};
            if (i + 1 < versionen.size())
                std::erase_if(ziel.node->children, [](const XMLNodePtr& c) { return c->name == "History"; });
            // The copy taken above includes the History filled so far, which is why it is stripped
            // from older versions before they are added; otherwise histories would nest.
            ziel.setProtectedValue("Password", passwort);
            // Creation is set to day 2, unlike the day 1 given to addEntry and the modification
            // days in the cases, so a result of day 2 can come only from CreationTime.
            ziel.node->child("Times")->child("CreationTime")->text = KDBXTime::encode(zeit(2));
            if (tag)
                ziel.node->child("Times")->child("LastModificationTime")->text = KDBXTime::encode(zeit(*tag));
            else
                std::erase(ziel.node->child("Times")->children, ziel.node->child("Times")->child("LastModificationTime"));
            if (i + 1 < versionen.size()) history->children.push_back(ziel.node);
        }
        return e.passwordChangedTime();
    };
    EXPECT_EQ(mit({{5, "a"}}), zeit(2));
    // The password is the same in all versions, so the creation time is the answer and not day 3,
    // the oldest modification.
    EXPECT_EQ(mit({{3, "a"}, {4, "a"}, {5, "a"}}), zeit(2));
    // What counts is the start of the latest unbroken run of the current password. "a" was also
    // used on days 3 and 4, but "b" came between, so the run begins on day 7.
    EXPECT_EQ(mit({{3, "a"}, {4, "a"}, {5, "b"}, {6, "b"}, {7, "a"}, {8, "a"}}), zeit(7));
    // A version without a modification time sorts first.
    EXPECT_EQ(mit({{4, "b"}, {std::nullopt, "a"}, {5, "b"}}), zeit(4));

    const VaultEntry ohne{VaultEntry::makeNode(moment)};
    EXPECT_EQ(ohne.passwordChangedTime(), moment);
}

TEST(VaultEntry, Benutzung) {
    Vault v = leererTresor();
    const VaultEntry e{v.addEntry("T", "", "", "", "", v.rootGroup(), moment)};
    // A count that is not a number is treated as zero, so the first use makes it 1.
    e.node->child("Times")->child("UsageCount")->text = "x";
    const sys_seconds spaeter = moment + hours(5);
    e.recordUse(spaeter);
    EXPECT_EQ(e.node->child("Times")->childText("UsageCount"), "1");
    EXPECT_EQ(e.lastAccessTime(), spaeter);
    // Using an entry moves the access time but is no modification, so this stamp stays.
    EXPECT_EQ(e.lastModificationTime(), moment);
    e.recordUse(spaeter);
    EXPECT_EQ(e.node->child("Times")->childText("UsageCount"), "2");
    const VaultEntry leer{lesen("<Entry/>")};
    leer.recordUse(spaeter);
    // Even an entry without Times can be used: the element and the counter are created.
    EXPECT_EQ(leer.node->child("Times")->childText("UsageCount"), "1");
}


namespace {

// Without a password the field is removed outright, because addEntry creates it even for an empty
// one. The last parameter chooses between protected and plain storage and has no effect when there
// is no password.
VaultEntry eintragMit(Vault& v, EntryKind kind, std::string_view user, std::optional<std::string_view> passwort,
                      bool geschuetzt = true) {
    const VaultEntry e{v.addEntry("E", user, "", "", "", v.rootGroup(), moment)};
    e.setKind(kind);
    if (!passwort)
        e.removeField("Password");
    else if (geschuetzt)
        e.setProtectedValue("Password", *passwort);
    else
        e.setFieldValue("Password", *passwort);
    return e;
}

using Issue = VaultEntry::Issue;

}  // namespace

TEST(VaultEntry, Art) {
    Vault v = leererTresor();
    const VaultEntry e{v.addEntry("E", "", "", "", "", v.rootGroup(), moment)};
    EXPECT_EQ(e.kind(), EntryKind::password);
    // Unknown values fall back to password, and the match respects case: "Password" is as unknown
    // as an empty string.
    for (const char* falsch : {"Password", "WLAN", ""}) {
        e.setCustomData("Tiloma.Typ", falsch);
        EXPECT_EQ(e.kind(), EntryKind::password) << falsch;
    }
    e.setKind(EntryKind::password);
    EXPECT_EQ(e.customData("Tiloma.Typ"), "password");
    e.setKind(EntryKind::card);
    e.setProtectedValue("Kartennummer", "4111111111111111");
    EXPECT_EQ(e.kind(), EntryKind::card);
    e.setKind(EntryKind::password);
    // Switching the kind leaves the fields of the former kind in place, so switching back loses
    // nothing.
    EXPECT_EQ(e.fieldValue("Kartennummer"), "4111111111111111");
}

TEST(VaultEntry, Probleme) {
    Vault v = leererTresor();
    const std::string stark = "kX9#mQ2$vL7!pR4&";
    struct Fall {
        const char* was;
        EntryKind kind;
        const char* user;
        std::optional<std::string> passwort;
        bool geschuetzt;
        std::vector<Issue> issues;
        bool unvollstaendig;
    };
    // A password stored in plain form counts as missing, and a user name of white space, U+3000
    // included, as absent. A password of spaces does exist but is weak. Issues come in the order
    // noPassword, noUser, weakPassword; wlan needs no user and a card is not checked at all.
    // Weakness alone does not make an entry incomplete.
    const Fall faelle[] = {
        {"alles da", EntryKind::password, "anna", stark, true, {}, false},
        {"Passwort offen gespeichert", EntryKind::password, "anna", stark, false, {Issue::noPassword}, true},
        {"ohne Passwortfeld", EntryKind::password, "anna", std::nullopt, true, {Issue::noPassword}, true},
        {"Benutzer nur Leerraum", EntryKind::password, " \t\u3000", stark, true, {Issue::noUser}, true},
        {"Passwort nur Leerzeichen", EntryKind::password, "anna", "   ", true, {Issue::weakPassword}, false},
        {"schwach", EntryKind::password, "anna", "sommer", true, {Issue::weakPassword}, false},
        {"beides fehlt", EntryKind::device, "", "", true, {Issue::noPassword, Issue::noUser}, true},
        {"Reihenfolge", EntryKind::device, "", "abc", true, {Issue::noUser, Issue::weakPassword}, true},
        {"WLAN ohne Benutzer", EntryKind::wlan, "", stark, true, {}, false},
        {"Karte ohne alles", EntryKind::card, "", std::nullopt, true, {}, false},
        {"Karte schwach", EntryKind::card, "", "1", true, {}, false},
    };
    for (const Fall& f : faelle) {
        const VaultEntry e = eintragMit(v, f.kind, f.user, f.passwort, f.geschuetzt);
        EXPECT_EQ(e.issues(), f.issues) << f.was;
        EXPECT_EQ(e.isIncomplete(), f.unvollstaendig) << f.was;
        // These entries carry neither a review tag nor a review mark, so needsReview depends on
        // the issues alone.
        EXPECT_EQ(e.needsReview(), !f.issues.empty()) << f.was;
    }
    for (const Issue i : VaultEntry::allIssues) EXPECT_EQ(VaultEntry::issueFromRawValue(VaultEntry::rawValue(i)), i);
    EXPECT_EQ(VaultEntry::rawValue(Issue::weakPassword), "weakPassword");
    // Raw names are matched with case, and an unknown one gives nullopt.
    EXPECT_EQ(VaultEntry::issueFromRawValue("NoUser"), std::nullopt);
}

TEST(VaultEntry, PruefenUndGeprueft) {
    Vault v = leererTresor();
    const VaultEntry schwach = eintragMit(v, EntryKind::password, "anna", "sommer");
    schwach.node->ensureChild("Tags")->text = "a, b";
    EXPECT_TRUE(schwach.needsReview());
    schwach.markReviewed(moment);
    // Marking as reviewed also rewrites the tag list with ";" and without spaces.
    EXPECT_EQ(schwach.node->childText("Tags"), "a;b");
    EXPECT_EQ(schwach.customData("Tiloma.Geprüft"), KDBXTime::encode(moment));
    EXPECT_TRUE(schwach.hasReviewMark());
    // The weak password is still there; the stored mark is what silences it.
    EXPECT_FALSE(schwach.needsReview());
    schwach.setMarkedForReview(true);
    EXPECT_EQ(schwach.node->childText("Tags"), "a;b;Prüfen");
    EXPECT_TRUE(schwach.isMarkedForReview());
    // The explicit tag outranks the review mark, which is still set at this point.
    EXPECT_TRUE(schwach.needsReview());
    schwach.clearReviewed();
    schwach.setMarkedForReview(false);
    EXPECT_FALSE(schwach.hasReviewMark());
    // With both the mark and the tag gone, the weak password counts again.
    EXPECT_TRUE(schwach.needsReview());

    // Without issues an old mark goes, and an empty tag list takes "Tags" away.
    const VaultEntry gut = eintragMit(v, EntryKind::password, "anna", "kX9#mQ2$vL7!pR4&");
    gut.setCustomData("Tiloma.Geprüft", "alt");
    gut.node->ensureChild("Tags")->text = "";
    gut.markReviewed(moment);
    EXPECT_FALSE(gut.hasReviewMark());
    EXPECT_EQ(gut.node->child("Tags"), nullptr);

    const VaultEntry klein = eintragMit(v, EntryKind::password, "", "");
    klein.node->ensureChild("Tags")->text = "prüfen";
    // The tag is compared with case, so the lower-case one is an ordinary tag and remains beside
    // the real one below.
    EXPECT_FALSE(klein.isMarkedForReview());
    klein.markIfIncomplete();
    EXPECT_EQ(klein.tags(), (std::vector<std::string>{"prüfen", "Prüfen"}));
    // A repeated call adds no second tag.
    klein.markIfIncomplete();
    EXPECT_EQ(klein.tags().size(), 2u);
}

