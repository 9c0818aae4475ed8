/*
 * Builds, searches, copies, compares and serialises the element tree. Both xmlData and writeXML
 * start one cipher stream and let write walk the tree with it, the first collecting the whole
 * document, the second passing it on in pieces. Every protected value moves that stream forward,
 * so the order of writing is part of the format. What write drops or changes, matchesWritten has
 * to allow for when it compares a node with its read-back copy, so the two must be changed
 * together.
 */
#include "VaultCore/XMLNode.h"

#include <algorithm>
#include <span>
#include <string>

#include "VaultCore/VaultText.h"

namespace {

// Bytes that need more than copying: markup, line breaks, control
// characters and everything outside ASCII (which may be ill-formed).
bool plainASCII(std::string_view text, bool inAttribute) {
    // A false answer only means the slower route: a tab in element text is refused here, yet
    // escapeClean copies it unchanged.
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 || b < 0x20 || b == '&' || b == '<' || b == '>' || (inAttribute && b == '"')) return false;
    }
    return true;
}

void escapeClean(std::string_view text, bool inAttribute, std::string& out) {
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            // Needed because the sequence "]]>" may not stand in character data.
            case '>': out += "&gt;"; break;
            // Escaped in text too: an XML parser turns a literal carriage return into a line feed,
            // while a reference survives.
            case '\r': out += "&#13;"; break;
            case '"':
                if (inAttribute)
                    out += "&quot;";
                else
                    out += c;
                break;
            // A parser would read a literal line feed in an attribute value as a blank.
            case '\n':
                if (inAttribute)
                    out += "&#10;";
                else
                    out += c;
                break;
            // A literal tab in an attribute value would come back as a blank.
            case '\t':
                if (inAttribute)
                    out += "&#9;";
                else
                    out += c;
                break;
            default:
                out += c;
        }
    }
}

}  // namespace

std::vector<XMLNode::Attribute> XMLNode::writtenAttributes(const XMLNode& node) {
    std::vector<XMLNode::Attribute> out;
    out.reserve(node.attributes.size());
    for (const auto& [name, value] : node.attributes) {
        // Only the marker of a sealed value is left out. On a node without one, Protected is an
        // ordinary attribute and is written like the others.
        if (node.protectedValue && name == "Protected") continue;
        out.emplace_back(name, VaultText::xmlCleaned(value));
    }
    // Stable, so attributes of equal name keep their order, and by the same comparison as the
    // reader's sort; otherwise equal lists could compare as different.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

XMLNodePtr XMLNode::make(XMLName name, std::vector<Attribute> attributes, std::string text,
                         std::vector<XMLNodePtr> children) {
    auto node = std::make_shared<XMLNode>();
    node->name = std::move(name);
    node->attributes = std::move(attributes);
    node->text = std::move(text);
    node->children = std::move(children);
    return node;
}

XMLNodePtr XMLNode::ensureChild(std::string_view childName) {
    if (XMLNodePtr found = child(childName)) return found;
    children.push_back(make(std::string(childName)));
    return children.back();
}

// Returns the node itself, not a copy, so changes made through it show in the tree; null when no
// child has the name.
XMLNodePtr XMLNode::child(std::string_view childName) const {
    for (const XMLNodePtr& c : children)
        if (c->name == childName) return c;
    return nullptr;
}

std::vector<XMLNodePtr> XMLNode::childrenNamed(std::string_view childName) const {
    std::vector<XMLNodePtr> out;
    for (const XMLNodePtr& c : children)
        if (c->name == childName) out.push_back(c);
    return out;
}

// An empty result does not tell a missing child from an empty one, nor from a protected one, whose
// text is kept empty.
std::string XMLNode::childText(std::string_view childName) const {
    for (const XMLNodePtr& c : children)
        if (c->name == childName) return c->text;
    return {};
}

// Null means absent, while an empty value gives a pointer to an empty string. The pointer leads
// into the attribute list and must not be used after attributes are added or removed.
const std::string* XMLNode::attribute(std::string_view attributeName) const {
    for (const auto& [n, v] : attributes)
        if (n == attributeName) return &v;
    return nullptr;
}

void XMLNode::setAttribute(std::string_view attributeName, std::optional<std::string> value) {
    for (auto it = attributes.begin(); it != attributes.end(); ++it) {
        if (it->first != attributeName) continue;
        if (value)
            it->second = std::move(*value);
        else
            attributes.erase(it);
        // Leaving at once matters after an erase, which invalidates the iterator. Later attributes
        // of the same name stay as they are.
        return;
    }
    if (value) attributes.emplace_back(std::string(attributeName), std::move(*value));
}

XMLNodePtr XMLNode::deepCopy() const {
    auto copy = make(name, {}, text);
    copy->attributes = attributes;
    // Copies only the pointer. The sealed value is immutable, so both nodes can share it, and
    // giving one of them a new value leaves the other alone.
    copy->protectedValue = protectedValue;
    copy->children.reserve(children.size());
    for (const XMLNodePtr& c : children) copy->children.push_back(c->deepCopy());
    return copy;
}

bool XMLNode::matches(const XMLNode& other) const {
    if (name != other.name || text != other.text) return false;
    // Both sides must agree on having a value before the next line dereferences the other's.
    if (protectedValue.has_value() != other.protectedValue.has_value()) return false;
    if (protectedValue && !protectedValue->sameBytes(*other.protectedValue)) return false;
    if (attributes != other.attributes || children.size() != other.children.size()) return false;
    for (std::size_t i = 0; i < children.size(); ++i)
        if (!children[i]->matches(*other.children[i])) return false;
    return true;
}

bool XMLNode::matchesWritten(const XMLNode& readBack) const {
    if (name != readBack.name) return false;
    if (protectedValue.has_value() != readBack.protectedValue.has_value()) return false;
    if (protectedValue) {
        // The reader moves a protected value out of the text, so any text left beside it is a
        // difference.
        if (!readBack.text.empty() || !protectedValue->sameBytes(*readBack.protectedValue)) return false;
    } else if (children.empty() ? VaultText::xmlCleaned(text) != readBack.text : !readBack.text.empty()) {
        return false;
    }
    // Skips building and sorting a list for the common node that has no attributes on either side.
    if (protectedValue || !attributes.empty() || !readBack.attributes.empty()) {
        if (writtenAttributes(*this) != readBack.attributes) return false;
    }
    // Children always: only the value of a protected element is written, so
    // one that has children too must fail here rather than lose them.
    if (children.size() != readBack.children.size()) return false;
    for (std::size_t i = 0; i < children.size(); ++i)
        if (!children[i]->matchesWritten(*readBack.children[i])) return false;
    return true;
}

// Appends to the output without clearing it. "R&D" fails the plain test because of its '&' and
// comes out as "R&amp;D". A cleaned copy is made only for text holding something XML cannot carry.
void XMLNode::escape(std::string_view text, bool inAttribute, std::string& out) {
    if (plainASCII(text, inAttribute)) {
        out += text;
    } else if (VaultText::isXMLClean(text)) {
        escapeClean(text, inAttribute, out);
    } else {
        escapeClean(VaultText::xmlCleaned(text), inAttribute, out);
    }
}

namespace {

// Hands a full piece to the sink and empties it.
void handOn(std::string& out, const XMLNode::Sink* sink) {
    // The size is tested between steps, so a piece can exceed pieceSize: a plain text of one
    // mebibyte is appended whole before the next test.
    if (!sink || out.size() < XMLNode::pieceSize) return;
    (*sink)(ByteTools::view(out));
    // Clearing alone would leave the bytes in the buffer. The sink's view ends here too, so a sink
    // that needs the data later must copy it.
    ByteTools::wipeMemory(out.data(), out.size());
    out.clear();
}

}  // namespace

// One stream must pass through the whole tree in document order, as each protected value uses up
// the next stretch of its key stream. A protected value takes precedence over children, and
// children over text; whatever ranks lower is not written.
void XMLNode::write(int depth, std::string& out, ChaCha20& stream, const Sink* sink) const {
    out.append(static_cast<std::size_t>(depth), '\t');
    out += '<';
    out += name;
    for (const auto& [n, v] : attributes) {
        // The marker of a protected value is written once, below.
        if (protectedValue && n == "Protected") continue;
        out += ' ';
        out += n;
        out += "=\"";
        escape(v, true, out);
        out += '"';
    }
    if (protectedValue) {
        out += " Protected=\"True\">";
        // Opened, streamed and encoded a piece at a time (a multiple of three
        // bytes, so the pieces' Base64 joins to the whole's): a long value is
        // never held open whole, nor its text.
        protectedValue->requireInPieces(3 * 16384, [&](std::span<std::uint8_t> plain) {
            // Encrypts the opened bytes where they lie, before they are encoded. A full piece of
            // 49152 bytes becomes 65536 characters, so the output reaches pieceSize after at most
            // four.
            stream.applyInPlace(plain);
            ByteTools::appendBase64(out, plain);
            handOn(out, sink);
        });
        out += "</";
        out += name;
        out += '>';
    } else if (!children.empty()) {
        // Line breaks and tabs are added only around child elements; beside a leaf's text they
        // would become part of its value.
        out += ">\n";
        for (const XMLNodePtr& c : children) {
            c->write(depth + 1, out, stream, sink);
            handOn(out, sink);
        }
        out.append(static_cast<std::size_t>(depth), '\t');
        out += "</";
        out += name;
        out += '>';
    } else if (!text.empty()) {
        out += '>';
        escape(text, false, out);
        out += "</";
        out += name;
        out += '>';
    } else {
        out += " />";
    }
    out += '\n';
}

Bytes XMLNode::xmlData(ByteView innerStreamKey) const {
    ChaCha20 stream = ChaCha20::kdbxInnerStream(innerStreamKey);
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n";
    // Wipes the text on every way out, also when write throws because a value cannot be opened.
    struct Wipe {
        std::string& s;
        ~Wipe() { ByteTools::wipeMemory(s.data(), s.size()); }
    } wipe{out};
    write(0, out, stream);
    const ByteView bytes = ByteTools::view(out);
    // The result is copied before the guard's destructor runs, so wiping the string does not touch
    // it.
    return Bytes(bytes.begin(), bytes.end());
}

void XMLNode::writeXML(ByteView innerStreamKey, const Sink& sink) const {
    ChaCha20 stream = ChaCha20::kdbxInnerStream(innerStreamKey);
    std::string out;
    // Room for a piece and the element that pushes it over, without regrowing.
    out.reserve(pieceSize + pieceSize / 4);
    // Declared after the buffer and so destroyed before it. It also covers a sink that throws,
    // when handOn does not get to its own wipe.
    struct Wipe {
        std::string& s;
        ~Wipe() { ByteTools::wipeMemory(s.data(), s.size()); }
    } wipe{out};
    out = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n";
    write(0, out, stream, &sink);
    // Hands over what has gathered since the last full piece, at least the end of the document
    // element; the guard then wipes it.
    if (!out.empty()) sink(ByteTools::view(out));
}
