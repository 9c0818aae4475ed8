/*
 * Condenses a password and a key file into one key by joining the parts, password first, and
 * hashing the result. The kind of key file is told from its content: XML, then 64 hexadecimal
 * digits, then 32 raw bytes, and otherwise the file is hashed. XML is read by plain text search
 * for its version and data elements; once a file is taken for XML, an error in it throws and does
 * not fall back to the hash.
 */
#include "VaultCore/CompositeKey.h"

#include <algorithm>

#include "VaultCore/Digest.h"
#include "VaultCore/VaultError.h"
#include "VaultCore/VaultText.h"

namespace {

void append(SecureBytes& to, ByteView part) { to.insert(to.end(), part.begin(), part.end()); }

bool isHexDigit(std::uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Bytes decoded from text, copied into a wiping buffer and the original cleared.
SecureBytes secured(Bytes&& bytes) {
    // The copy must be complete before the source is wiped, and the caller's buffer is useless
    // afterwards.
    SecureBytes out(bytes.begin(), bytes.end());
    ByteTools::wipe(bytes);
    return out;
}

}  // namespace

CompositeKey::CompositeKey(std::optional<std::string_view> password, std::optional<ByteView> keyFile) {
    SecureBytes joined;
    // No password and an empty one differ: the empty one still adds the 32 bytes of its digest, a
    // missing one adds nothing.
    if (password) append(joined, Digest::sha256(ByteTools::view(*password)));
    if (keyFile) append(joined, keyFileKey(*keyFile));
    bytes = Digest::sha256(joined);
}

bool CompositeKey::operator==(const CompositeKey& other) const {
    // Takes the same time wherever the first difference lies, so timing does not tell how much of
    // a key matches.
    return ByteTools::constantTimeEquals(bytes, other.bytes);
}

SecureBytes CompositeKey::keyFileKey(ByteView file) {
    const std::string_view text = ByteTools::text(file);
    if (text.find("<KeyFile") != std::string_view::npos && VaultText::isValidUTF8(text)) return xmlKeyFileKey(text);
    // The digit test is why the decoded value is used without a check. The size must match
    // exactly: with a trailing line end the file has 65 bytes and is hashed below.
    if (file.size() == 64 && std::all_of(file.begin(), file.end(), isHexDigit))
        return secured(*ByteTools::fromHex(text));
    if (file.size() == 32) return SecureBytes(file.begin(), file.end());
    return Digest::sha256(file);
}

std::optional<std::pair<std::string, std::string>> CompositeKey::xmlElement(std::string_view name,
                                                                            std::string_view text) {
    // Built forward: GCC 12 warns falsely about "<" + std::string in release builds.
    std::string open = "<";
    open += name;
    const std::size_t start = text.find(open);
    if (start == std::string_view::npos) return std::nullopt;
    const std::size_t nameEnd = start + open.size();
    const std::size_t close = text.find('>', nameEnd);
    if (close == std::string_view::npos) return std::nullopt;
    std::string closing = "</";
    closing += name;
    closing += '>';
    const std::size_t end = text.find(closing, close + 1);
    if (end == std::string_view::npos) return std::nullopt;
    // For <Data Hash="AB">12</Data> the pair is the text Hash="AB" with its leading space, and 12.
    return std::pair{std::string(text.substr(nameEnd, close - nameEnd)),
                     std::string(text.substr(close + 1, end - close - 1))};
}

SecureBytes CompositeKey::xmlKeyFileKey(std::string_view text) {
    const auto version = xmlElement("Version", text);
    // A missing version becomes an empty text and leads to the Base64 branch. The view points into
    // version, which has to outlive it.
    const std::string_view versionText = version ? VaultText::trimmed(version->second) : std::string_view();
    auto data = xmlElement("Data", text);
    if (!data) throw VaultError::badKeyFile();
    auto& [attributes, content] = *data;
    // The content is a key; clear the copies once decoded.
    struct Clear {
        std::string& s;
        // Runs on return and on each throw below. The guard is declared after data and so
        // destroyed before it, while the string still exists.
        ~Clear() { ByteTools::wipeMemory(s.data(), s.size()); }
    } clear{content};

    if (versionText.starts_with("2.")) {
        auto key = ByteTools::fromHex(content);
        // Hexadecimal content must give exactly 32 bytes.
        if (!key || key->size() != 32) throw VaultError::badKeyFile();
        SecureBytes result = secured(std::move(*key));
        const std::size_t hashAt = attributes.find("Hash=\"");
        // The hash is optional; without the attribute the key is accepted unchecked.
        if (hashAt != std::string::npos) {
            const std::size_t from = hashAt + 6;
            // 6 is the length of Hash=" and without a closing quote the rest of the attributes is
            // taken.
            const std::size_t to = std::min(attributes.find('"', from), attributes.size());
            const auto hash = ByteTools::fromHex(std::string_view(attributes).substr(from, to - from));
            if (!hash) throw VaultError::badKeyFile();
            const SecureBytes digest = Digest::sha256(result);
            // The attribute carries the first four bytes of the key's SHA-256, so a mistyped digit
            // ends in an error and not in a wrong key.
            if (!ByteTools::constantTimeEquals(*hash, ByteView(digest).first(4))) throw VaultError::badKeyFile();
        }
        return result;
    }
    // Trimmed first, since the element's text may stand on a line of its own.
    auto key = ByteTools::fromBase64(VaultText::trimmed(content));
    if (!key) throw VaultError::badKeyFile();
    return secured(std::move(*key));
}
