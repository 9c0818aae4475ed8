#pragma once
// An entry of the vault: a view over its "Entry" element that reads and
// changes the element's children in place.
#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VaultCore/EntryKind.h"
#include "VaultCore/Times.h"
#include "VaultCore/XMLNode.h"

struct VaultEntry {
    XMLNodePtr node;

    // A new, unattached entry element: UUID, icon 0, empty colours, URL
    // override and tags, a time block of the moment given.
    static XMLNodePtr makeNode(std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

    std::string uuid() const;

    // The "Value" of the first "String" whose first "Key" has that text.
    XMLNodePtr valueNode(std::string_view key) const;
    // The same, created when missing: a new "String" stands before the first
    // "AutoType", "History", "Binary" or "CustomData".
    XMLNodePtr ensureValueNode(std::string_view key) const;
    // The value, unsealed when protected; empty when missing or locked.
    std::string fieldValue(std::string_view key) const;
    std::string title() const { return fieldValue("Title"); }
    std::string userName() const { return fieldValue("UserName"); }
    std::string url() const { return fieldValue("URL"); }
    std::string notes() const { return fieldValue("Notes"); }
    std::optional<ProtectedValue> protectedPassword() const;
    // Characters that XML cannot hold are dropped from the text.
    void setFieldValue(std::string_view key, std::string_view text) const;
    void setProtectedValue(std::string_view key, std::string_view text) const;

    // The "Entry" children of the first "History", in document order.
    std::vector<VaultEntry> history() const;

    std::optional<std::string> customData(std::string_view key) const;
    // A key is held once, at the end; removing the last item removes "CustomData".
    void setCustomData(std::string_view key, std::optional<std::string_view> value) const;

    // Kind (custom data "Tiloma.Typ"; password when missing or unknown).
    EntryKind kind() const;
    // Writes the item for every kind, password included.
    void setKind(EntryKind kind) const;

    // Problems an entry can have, in this order.
    enum class Issue { noPassword, noUser, weakPassword };
    static constexpr std::array<Issue, 3> allIssues{Issue::noPassword, Issue::noUser, Issue::weakPassword};
    static std::string_view rawValue(Issue issue);
    static std::optional<Issue> issueFromRawValue(std::string_view raw);
    static constexpr std::string_view reviewTag = "Prüfen";
    static constexpr std::string_view reviewedKey = "Tiloma.Geprüft";

    // `weak`, where given, is the verdict on the password already reached elsewhere (a long
    // password is rated away from the window); else the password is rated here.
    std::vector<Issue> issues(std::optional<bool> weak = std::nullopt) const;
    // No password or no user name where the kind expects one.
    bool isIncomplete() const;
    bool hasWeakPassword() const;
    bool isMarkedForReview() const;
    bool hasReviewMark() const;
    // Tagged for review, or with issues and without a review mark.
    bool needsReview(std::optional<bool> weak = std::nullopt) const;
    // The protected password as it lies in the tree; null when there is none.
    const ProtectedValue* passwordValue() const;
    // Rewrites the tags joined with ";", the review tag last when set.
    void setMarkedForReview(bool marked) const;
    void markIfIncomplete() const;
    // Removes the tag; stores the review time while the entry still has issues.
    void markReviewed(std::chrono::system_clock::time_point time, std::optional<bool> weak = std::nullopt) const;
    void clearReviewed() const;

    // Tags split at ";" and ",", trimmed of blanks, empty ones dropped.
    std::vector<std::string> tags() const;
    // Joined with ";"; no history version, no time stamp.
    void setTags(const std::vector<std::string>& tags) const;

    struct ExtraField {
        std::string key;
        std::string value;
        bool isProtected = false;
        bool operator==(const ExtraField&) const = default;
    };
    static bool isStandardKey(std::string_view key);
    // The fields beside Title, UserName, Password, URL and Notes.
    std::vector<ExtraField> extraFields() const;
    // Every field of that key.
    void removeField(std::string_view key) const;
    // The "otp" field, else a URI around "TimeOtp-Secret-Base32".
    std::optional<std::string> otpURI() const;
    // When the current password was set, from the history versions.
    std::optional<std::chrono::sys_seconds> passwordChangedTime() const;
    // Last access time and one more use; nothing else changes.
    void recordUse(std::chrono::system_clock::time_point time) const;

    Times times() const { return Times{node}; }
    std::optional<std::chrono::sys_seconds> creationTime() const { return times().creationTime(); }
    std::optional<std::chrono::sys_seconds> lastModificationTime() const { return times().lastModificationTime(); }
    std::optional<std::chrono::sys_seconds> lastAccessTime() const { return times().lastAccessTime(); }
    std::optional<std::chrono::sys_seconds> locationChanged() const { return times().locationChanged(); }
    std::optional<std::chrono::sys_seconds> expiryTime() const { return times().expiryTime(); }
};
