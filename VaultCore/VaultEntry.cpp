#include "VaultCore/VaultEntry.h"

#include <algorithm>

#include "VaultCore/KDBXTime.h"
#include "VaultCore/VaultText.h"

namespace {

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

XMLNodePtr VaultEntry::valueNode(std::string_view key) const {
    for (const XMLNodePtr& c : node->children)
        if (c->name == "String" && keyIs(*c, key)) return c->child("Value");
    return nullptr;
}

XMLNodePtr VaultEntry::ensureValueNode(std::string_view key) const {
    for (const XMLNodePtr& c : node->children)
        if (c->name == "String" && keyIs(*c, key)) return c->ensureChild("Value");
    auto value = XMLNode::make("Value");
    auto field = XMLNode::make("String", {}, {}, {XMLNode::make("Key", {}, VaultText::xmlCleaned(key)), value});
    auto& children = node->children;
    const auto at = std::find_if(children.begin(), children.end(), [](const XMLNodePtr& c) {
        return c->name == "AutoType" || c->name == "History" || c->name == "Binary" || c->name == "CustomData";
    });
    children.insert(at, std::move(field));
    return value;
}

std::string VaultEntry::fieldValue(std::string_view key) const {
    const XMLNodePtr value = valueNode(key);
    if (!value) return {};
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
    value->protectedValue.reset();
    value->text = VaultText::xmlCleaned(text);
}

void VaultEntry::setProtectedValue(std::string_view key, std::string_view text) const {
    const XMLNodePtr value = ensureValueNode(key);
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
        if (!value) return std::nullopt;
        return value->text;
    }
    return std::nullopt;
}

void VaultEntry::setCustomData(std::string_view key, std::optional<std::string_view> value) const {
    const XMLNodePtr data = node->ensureChild("CustomData");
    std::erase_if(data->children, [&](const XMLNodePtr& c) { return keyIs(*c, key); });
    if (value)
        data->children.push_back(XMLNode::make("Item", {}, {},
                                               {XMLNode::make("Key", {}, VaultText::xmlCleaned(key)),
                                                XMLNode::make("Value", {}, VaultText::xmlCleaned(*value))}));
    if (data->children.empty()) std::erase(node->children, data);
}
