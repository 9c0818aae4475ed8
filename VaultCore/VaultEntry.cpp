/*
 * Reads and edits one entry element directly in the XML tree, so a change is visible to every
 * holder of the same node, and const methods may still alter the tree. Fields are "String"
 * children found by their "Key" text; reads go through a plain lookup, while writes go through one
 * that creates what is missing. Review state rests on a tag and a custom data item, which are
 * weighed against issues computed afresh at each call. Nothing here adds a history version or
 * updates the modification time, so a caller that wants either has to do it around the edit.
 */
#include "VaultCore/VaultEntry.h"

#include <algorithm>
#include <limits>

#include "VaultCore/KDBXTime.h"
#include "VaultCore/PasswordStrength.h"
#include "VaultCore/VaultText.h"

namespace {

// An element without a "Key" matches nothing, not even an empty key.
bool keyIs(const XMLNode& element, std::string_view key) {
    const XMLNodePtr k = element.child("Key");
    return k && k->text == key;
}

}  // namespace

XMLNodePtr VaultEntry::makeNode(std::chrono::system_clock::time_point now) {
    return XMLNode::make("Entry", {}, {},
                         {XMLNode::make("UUID", {}, KDBXUUID::generate()), XMLNode::make("IconID", {}, "0"),
                          XMLNode::make("ForegroundColor"), XMLNode::make("BackgroundColor"),
                          XMLNode::make("OverrideURL"), XMLNode::make("Tags"), Times::makeNode(now)});
}

std::string VaultEntry::uuid() const { return node->childText("UUID"); }

// The search ends at the first matching field: if that one has no "Value", a later duplicate is
// not consulted.
XMLNodePtr VaultEntry::valueNode(std::string_view key) const {
    for (const XMLNodePtr& c : node->children)
        if (c->name == "String" && keyIs(*c, key)) return c->child("Value");
    return nullptr;
}

XMLNodePtr VaultEntry::ensureValueNode(std::string_view rawKey) const {
    // The key is looked up as it is stored, so that a second write finds the first.
    const std::string key = VaultText::xmlCleaned(rawKey);
    for (const XMLNodePtr& c : node->children)
        if (c->name == "String" && keyIs(*c, key)) return c->ensureChild("Value");
    // The handle is kept apart from the field because it is returned after the field has moved
    // into the tree; both refer to the same node.
    auto value = XMLNode::make("Value");
    auto field = XMLNode::make("String", {}, {}, {XMLNode::make("Key", {}, key), value});
    auto& children = node->children;
    // With none of these elements present, the position is the end and the field is appended, as
    // happens on an entry fresh from makeNode.
    const auto at = std::find_if(children.begin(), children.end(), [](const XMLNodePtr& c) {
        return c->name == "AutoType" || c->name == "History" || c->name == "Binary" || c->name == "CustomData";
    });
    children.insert(at, std::move(field));
    return value;
}

std::string VaultEntry::fieldValue(std::string_view key) const {
    const XMLNodePtr value = valueNode(key);
    if (!value) return {};
    // A protected value takes precedence over the element's text, so both setters must clear the
    // form they do not write.
    if (value->protectedValue) return value->protectedValue->string();
    return value->text;
}

std::optional<ProtectedValue> VaultEntry::protectedPassword() const {
    const XMLNodePtr value = valueNode("Password");
    if (!value) return std::nullopt;
    return value->protectedValue;
}

void VaultEntry::setFieldValue(std::string_view key, std::string_view text) const {
    const XMLNodePtr value = ensureValueNode(key);
    // Without this reset, fieldValue would go on returning the old protected value instead of the
    // new text.
    value->protectedValue.reset();
    value->text = VaultText::xmlCleaned(text);
}

void VaultEntry::setProtectedValue(std::string_view key, std::string_view text) const {
    const XMLNodePtr value = ensureValueNode(key);
    // Drops any earlier plain text, which would otherwise stay in the tree beside the protected
    // value.
    value->text.clear();
    value->protectedValue.emplace(text);
}

std::vector<VaultEntry> VaultEntry::history() const {
    std::vector<VaultEntry> out;
    if (const XMLNodePtr h = node->child("History"))
        for (const XMLNodePtr& c : h->children)
            if (c->name == "Entry") out.push_back(VaultEntry{c});
    return out;
}

std::optional<std::string> VaultEntry::customData(std::string_view key) const {
    const XMLNodePtr data = node->child("CustomData");
    if (!data) return std::nullopt;
    for (const XMLNodePtr& item : data->children) {
        if (item->name != "Item" || !keyIs(*item, key)) continue;
        const XMLNodePtr value = item->child("Value");
        // An item without a "Value" reads the same as a missing item.
        if (!value) return std::nullopt;
        return value->text;
    }
    return std::nullopt;
}

void VaultEntry::setCustomData(std::string_view rawKey, std::optional<std::string_view> value) const {
    const std::string key = VaultText::xmlCleaned(rawKey);
    const XMLNodePtr data = node->ensureChild("CustomData");
    // Old items of this key go first, duplicates included, so setting a key again replaces it and
    // moves it to the end.
    std::erase_if(data->children, [&](const XMLNodePtr& c) { return keyIs(*c, key); });
    if (value)
        data->children.push_back(XMLNode::make("Item", {}, {},
                                               {XMLNode::make("Key", {}, key),
                                                XMLNode::make("Value", {}, VaultText::xmlCleaned(*value))}));
    // Also undoes the ensureChild above when a key is removed from an entry that had no custom
    // data, so such a call leaves no empty element behind.
    if (data->children.empty()) std::erase(node->children, data);
}

// ---- Kinds, issues and review marks

EntryKind VaultEntry::kind() const {
    const auto raw = customData(EntryKind::customDataKey);
    if (!raw) return EntryKind::password;
    return EntryKind::fromRawValue(*raw).value_or(EntryKind::password);
}

void VaultEntry::setKind(EntryKind kind) const { setCustomData(EntryKind::customDataKey, kind.rawValue()); }

std::string_view VaultEntry::rawValue(Issue issue) {
    switch (issue) {
        case Issue::noPassword: return "noPassword";
        case Issue::noUser: return "noUser";
        case Issue::weakPassword: return "weakPassword";
    }
    return {};
}

// Compares against rawValue itself, so the names are kept in one place; an unknown name gives
// nullopt.
std::optional<VaultEntry::Issue> VaultEntry::issueFromRawValue(std::string_view raw) {
    for (const Issue i : allIssues)
        if (rawValue(i) == raw) return i;
    return std::nullopt;
}

namespace {

// A user name of blanks alone counts as missing. The result is an owned string because the trimmed
// view points into the temporary returned by userName().
std::string userNameText(const VaultEntry& e) { return std::string(VaultText::trimmedBlanks(e.userName())); }

}  // namespace

// The pointer leads into the tree: it must not be used after the value is replaced or its node is
// gone. A password stored as plain text gives null.
const ProtectedValue* VaultEntry::passwordValue() const {
    const XMLNodePtr value = valueNode("Password");
    return value && value->protectedValue ? &*value->protectedValue : nullptr;
}

bool VaultEntry::hasWeakPassword() const {
    if (!kind().checksStrength()) return false;
    const ProtectedValue* p = passwordValue();
    // A rating that yields no verdict counts as not weak.
    return p && PasswordStrength::isWeak(*p).value_or(false);
}

std::vector<VaultEntry::Issue> VaultEntry::issues(std::optional<bool> weak) const {
    std::vector<Issue> out;
    const EntryKind k = kind();
    // A password only counts when it is stored protected. Its length is read from the sealed
    // box; it is opened only to be rated, once: it may be hundreds of megabytes.
    const ProtectedValue* p = passwordValue();
    const bool empty = !p || p->size() == 0;
    if (k.hasPassword() && empty) out.push_back(Issue::noPassword);
    if (k.hasUserName() && userNameText(*this).empty()) out.push_back(Issue::noUser);
    // The order of the tests matters: a non-empty password guarantees that p is not null, and a
    // verdict passed in spares opening the password.
    if (k.checksStrength() && !empty && (weak ? *weak : PasswordStrength::isWeak(*p).value_or(false)))
        out.push_back(Issue::weakPassword);
    return out;
}

// Repeats the first two tests of issues without the strength rating, so the password is never
// opened here.
bool VaultEntry::isIncomplete() const {
    const EntryKind k = kind();
    const ProtectedValue* p = passwordValue();
    return (k.hasPassword() && (!p || p->size() == 0)) || (k.hasUserName() && userNameText(*this).empty());
}

bool VaultEntry::isMarkedForReview() const {
    const std::vector<std::string> t = tags();
    return std::find(t.begin(), t.end(), reviewTag) != t.end();
}

bool VaultEntry::hasReviewMark() const { return customData(reviewedKey).has_value(); }

bool VaultEntry::needsReview(std::optional<bool> weak) const {
    // The tag outranks a stored review mark: a tagged entry needs review even if it has no issues
    // or was reviewed before.
    if (isMarkedForReview()) return true;
    if (issues(weak).empty()) return false;
    return !hasReviewMark();
}

// All copies of the tag are removed before one is added, so marking twice leaves a single tag.
// Tags of "a, b" become "a;b" with the review tag behind them; when no tag remains, the element
// itself is removed.
void VaultEntry::setMarkedForReview(bool marked) const {
    std::vector<std::string> t = tags();
    std::erase(t, std::string(reviewTag));
    if (marked) t.emplace_back(reviewTag);
    if (t.empty()) {
        std::erase_if(node->children, [](const XMLNodePtr& c) { return c->name == "Tags"; });
        return;
    }
    setTags(t);
}

void VaultEntry::markIfIncomplete() const {
    if (isIncomplete() && !isMarkedForReview()) setMarkedForReview(true);
}

void VaultEntry::markReviewed(std::chrono::system_clock::time_point time, std::optional<bool> weak) const {
    // The tag has to go first, since needsReview would report the entry again regardless of the
    // mark stored below.
    setMarkedForReview(false);
    if (!issues(weak).empty())
        setCustomData(reviewedKey, KDBXTime::encode(time));
    else
        setCustomData(reviewedKey, std::nullopt);
}

void VaultEntry::clearReviewed() const { setCustomData(reviewedKey, std::nullopt); }

// ---- Tags, further fields, one-time codes, uses

std::vector<std::string> VaultEntry::tags() const {
    std::vector<std::string> out;
    const XMLNodePtr t = node->child("Tags");
    if (!t) return out;
    const std::string& text = t->text;
    std::size_t start = 0;
    // Runs one step past the last character so that the final piece is taken too. "a; b,,c" is cut
    // at 1, 4, 5 and the end 7, giving "a", "b" and "c"; the empty piece between the commas is
    // dropped.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != ';' && text[i] != ',') continue;
        const std::string_view piece = VaultText::trimmedBlanks(std::string_view(text).substr(start, i - start));
        if (!piece.empty()) out.emplace_back(piece);
        start = i + 1;
    }
    return out;
}

// A tag that itself contains ";" or "," comes back from tags() as several.
void VaultEntry::setTags(const std::vector<std::string>& tags) const {
    std::string joined;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (i) joined += ';';
        joined += tags[i];
    }
    node->ensureChild("Tags")->text = VaultText::xmlCleaned(joined);
}

bool VaultEntry::isStandardKey(std::string_view key) {
    return key == "Title" || key == "UserName" || key == "Password" || key == "URL" || key == "Notes";
}

// Protected values are returned unsealed as ordinary strings, with the flag telling how they were
// stored. Fields lacking a key or value are skipped, and duplicate keys each get their own item.
std::vector<VaultEntry::ExtraField> VaultEntry::extraFields() const {
    std::vector<ExtraField> out;
    for (const XMLNodePtr& c : node->children) {
        if (c->name != "String") continue;
        const XMLNodePtr k = c->child("Key");
        const XMLNodePtr v = c->child("Value");
        if (!k || !v || isStandardKey(k->text)) continue;
        if (v->protectedValue)
            out.push_back({k->text, v->protectedValue->string(), true});
        else
            out.push_back({k->text, v->text, false});
    }
    return out;
}

// Removing just the first match would let a later duplicate surface in valueNode.
void VaultEntry::removeField(std::string_view key) const {
    std::erase_if(node->children, [&](const XMLNodePtr& c) { return c->name == "String" && keyIs(*c, key); });
}

std::optional<std::string> VaultEntry::otpURI() const {
    if (std::string otp = fieldValue("otp"); !otp.empty()) return otp;
    std::string secret = fieldValue("TimeOtp-Secret-Base32");
    if (secret.empty()) return std::nullopt;
    // Secrets may be stored in groups: "AB CD" goes into the URI as "ABCD".
    std::erase(secret, ' ');
    return "otpauth://totp/?secret=" + secret;
}

namespace {

// Only the first password field counts, and one held as plain text is treated like none, so a
// change from plain to protected registers as a password change.
const ProtectedValue* storedPassword(const VaultEntry& e) {
    for (const XMLNodePtr& c : e.node->children) {
        if (c->name != "String" || !keyIs(*c, "Password")) continue;
        const XMLNodePtr v = c->child("Value");
        return v && v->protectedValue ? &*v->protectedValue : nullptr;
    }
    return nullptr;
}

}  // namespace

// Orders all versions by modification time and compares neighbours; the last difference wins. With
// passwords A, A, B changed at times 1, 2, 3 the answer is 3, and with A, B, B it is 2. If no
// version differs, the oldest version's creation time is used, or this entry's own when that is
// absent.
std::optional<std::chrono::sys_seconds> VaultEntry::passwordChangedTime() const {
    std::vector<VaultEntry> versions = history();
    versions.push_back(*this);
    // The sort is stable so that versions with equal times keep document order and the current
    // entry, appended last, stays behind them.
    std::stable_sort(versions.begin(), versions.end(), [](const VaultEntry& a, const VaultEntry& b) {
        // A version without a time counts as the distant past.
        return a.lastModificationTime() < b.lastModificationTime();
    });
    std::optional<std::chrono::sys_seconds> result = versions.front().creationTime();
    if (!result) result = creationTime();
    for (std::size_t i = 1; i < versions.size(); ++i) {
        const ProtectedValue* before = storedPassword(versions[i - 1]);
        const ProtectedValue* after = storedPassword(versions[i]);
        const bool changed = (before == nullptr) != (after == nullptr) || (before && after && !before->sameBytes(*after));
        if (changed) result = versions[i].lastModificationTime();
    }
    return result;
}

void VaultEntry::recordUse(std::chrono::system_clock::time_point time) const {
    const XMLNodePtr times = node->ensureChild("Times");
    times->ensureChild("LastAccessTime")->text = KDBXTime::encode(time);
    const XMLNodePtr usage = times->child("UsageCount");
    // A missing or unreadable count starts at 0, so this use makes it 1.
    std::int64_t count = usage ? VaultText::integer(usage->text).value_or(0) : 0;
    // At the largest value the count stays put, because one more would overflow a signed integer,
    // which is undefined behaviour.
    if (count < std::numeric_limits<std::int64_t>::max()) ++count;
    times->ensureChild("UsageCount")->text = std::to_string(count);
}
