/*
 * Builds the time block for a new node and reads single times back out of it through KDBXTime; a
 * missing owner, block or element gives nothing instead of an error.
 */
#include "VaultCore/Times.h"

#include "VaultCore/KDBXTime.h"

XMLNodePtr Times::makeNode(std::chrono::system_clock::time_point now) {
    const std::string t = KDBXTime::encode(now);
    return XMLNode::make("Times", {}, {},
                         {XMLNode::make("CreationTime", {}, t), XMLNode::make("LastModificationTime", {}, t),
                          XMLNode::make("LastAccessTime", {}, t), XMLNode::make("ExpiryTime", {}, t),
                          XMLNode::make("Expires", {}, "False"), XMLNode::make("UsageCount", {}, "0"),
                          XMLNode::make("LocationChanged", {}, t)});
}

std::optional<std::chrono::sys_seconds> Times::time(std::string_view name) const {
    if (!owner) return std::nullopt;
    const XMLNodePtr times = owner->child("Times");
    if (!times) return std::nullopt;
    const XMLNodePtr element = times->child(name);
    if (!element) return std::nullopt;
    return KDBXTime::decode(element->text);
}

// The stored date alone says nothing: ExpiryTime is filled even while Expires is "False", as
// makeNode does, so the switch is read first.
std::optional<std::chrono::sys_seconds> Times::expiryTime() const {
    if (!owner) return std::nullopt;
    const XMLNodePtr times = owner->child("Times");
    const XMLNodePtr expires = times ? times->child("Expires") : nullptr;
    if (!expires) return std::nullopt;
    const std::string& v = expires->text;
    // The size test comes first and keeps the four indexes in range. Setting bit 0x20 folds ASCII
    // case, so 'T' (0x54) becomes 't' (0x74).
    const bool on = v.size() == 4 && (v[0] | 0x20) == 't' && (v[1] | 0x20) == 'r' && (v[2] | 0x20) == 'u' &&
                    (v[3] | 0x20) == 'e';
    return on ? time("ExpiryTime") : std::nullopt;
}
