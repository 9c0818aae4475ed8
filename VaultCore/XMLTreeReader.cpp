#include "VaultCore/XMLTreeReader.h"

// The library is built with DTD support; its header shows the entity
// expansion limits only when told so.
#ifndef XML_DTD
#define XML_DTD
#endif
#include <expat.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "VaultCore/VaultError.h"
#include "VaultCore/VaultText.h"

namespace {

struct ParserFree {
    void operator()(XML_ParserStruct* p) const { XML_ParserFree(p); }
};

void XMLCALL onStart(void* user, const XML_Char* name, const XML_Char** attributes) {
    static_cast<XMLTreeReader*>(user)->guarded([&](XMLTreeReader& r) { r.startElement(name, attributes); });
}
void XMLCALL onEnd(void* user, const XML_Char*) {
    static_cast<XMLTreeReader*>(user)->guarded([](XMLTreeReader& r) { r.endElement(); });
}
void XMLCALL onCharacters(void* user, const XML_Char* data, int length) {
    static_cast<XMLTreeReader*>(user)->guarded([&](XMLTreeReader& r) { r.characters(data, length); });
}

bool onlyWhitespace(std::string_view text) {
    // Fast path for the usual indentation; anything else goes the Unicode way.
    if (std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }))
        return true;
    return VaultText::trimmed(text).empty();
}

bool isTrue(std::string_view value) {
    return value.size() == 4 && (value[0] | 0x20) == 't' && (value[1] | 0x20) == 'r' && (value[2] | 0x20) == 'u' &&
           (value[3] | 0x20) == 'e';
}

}  // namespace

void XMLTreeReader::stop() { XML_StopParser(static_cast<XML_Parser>(parser), XML_FALSE); }

void XMLTreeReader::startElement(const char* name, const char** atts) {
    if (stack.size() >= maxDepth || elementsLeft == 0) {
        overLimit = true;
        stop();
        return;
    }
    --elementsLeft;
    auto node = std::make_shared<XMLNode>();
    node->name = name;
    if (atts && atts[0]) {
        for (const char** a = atts; *a; a += 2) node->attributes.emplace_back(a[0], a[1]);
        std::stable_sort(node->attributes.begin(), node->attributes.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
    }
    if (!stack.empty()) stack.back()->children.push_back(node);
    stack.push_back(std::move(node));
}

void XMLTreeReader::characters(const char* data, int length) {
    if (!stack.empty()) stack.back()->text.append(data, static_cast<std::size_t>(length));
}

void XMLTreeReader::endElement() {
    if (stack.empty()) return;
    XMLNodePtr node = std::move(stack.back());
    stack.pop_back();
    if (!node->children.empty() && onlyWhitespace(node->text)) node->text.clear();

    auto marker = std::find_if(node->attributes.begin(), node->attributes.end(),
                               [](const XMLNode::Attribute& a) { return a.first == "Protected"; });
    if (marker != node->attributes.end() && isTrue(marker->second)) {
        std::optional<Bytes> decoded = ByteTools::fromBase64(VaultText::trimmed(node->text));
        if (!decoded) {
            failure = "geschützter Wert";
            stop();
            return;
        }
        stream.applyInPlace(*decoded);
        node->protectedValue.emplace(ByteView(*decoded));
        ByteTools::wipe(*decoded);
        ByteTools::wipeMemory(node->text.data(), node->text.size());
        node->text.clear();
        node->attributes.erase(marker);
    }
    if (stack.empty()) root = std::move(node);
}

XMLNodePtr XMLTreeReader::parse(ByteView xml, ByteView innerStreamKey, std::size_t maxElements) {
    XMLTreeReader reader(innerStreamKey);
    reader.elementsLeft = maxElements;
    std::unique_ptr<XML_ParserStruct, ParserFree> p(XML_ParserCreate(nullptr));
    if (!p) throw VaultError::damaged();
    reader.parser = p.get();
    XML_SetUserData(p.get(), &reader);
    XML_SetElementHandler(p.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(p.get(), onCharacters);
    // No handler for external entities and no parameter entities: nothing
    // outside the document is ever read. Internal entities may expand to at
    // most a small multiple of the document.
    XML_SetParamEntityParsing(p.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(p.get(), 20.0f);
    XML_SetBillionLaughsAttackProtectionActivationThreshold(p.get(), 1024 * 1024);

    XML_Status status = XML_STATUS_OK;
    std::size_t done = 0;
    do {
        const std::size_t chunk = std::min<std::size_t>(xml.size() - done, INT_MAX / 2);
        const bool last = done + chunk == xml.size();
        status = XML_Parse(p.get(), reinterpret_cast<const char*>(xml.data() + done), static_cast<int>(chunk),
                           last ? XML_TRUE : XML_FALSE);
        done += chunk;
    } while (status == XML_STATUS_OK && done < xml.size());

    if (reader.exception) std::rethrow_exception(reader.exception);
    if (reader.failure) throw VaultError::badXML(*reader.failure);
    if (reader.overLimit) throw VaultError::damaged();
    if (status == XML_STATUS_OK && reader.root) return reader.root;
    const XML_Error code = XML_GetErrorCode(p.get());
    if (code == XML_ERROR_AMPLIFICATION_LIMIT_BREACH) throw VaultError::damaged();
    if (code == XML_ERROR_NONE) throw VaultError::badXML("?");
    const XML_LChar* message = XML_ErrorString(code);
    std::string detail = message ? message : "?";
    detail += " (Zeile " + std::to_string(XML_GetCurrentLineNumber(p.get())) + ")";
    throw VaultError::badXML(detail);
}
