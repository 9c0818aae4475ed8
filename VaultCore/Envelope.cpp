/*
 * Puts an authenticated, key-derived layer around a payload and takes it off again. seal and open
 * derive the key from the composite key, while sealWithKey and openWithKey take one already
 * derived; both pairs end in sealInPlace and openInPlace, which run the cipher. Opening depends on
 * the parameters stored in the file, so Header::read checks them before Argon2 runs. The header is
 * authenticated along with the ciphertext, so a changed salt, nonce or cost makes opening fail
 * like a changed payload.
 */
#include "VaultCore/Envelope.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <span>

#include "VaultCore/ByteReader.h"
#include "VaultCore/KDF.h"
#include "VaultCore/SecureRandom.h"
#include "VaultCore/VaultError.h"

namespace {

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
struct KdfFree {
    void operator()(EVP_KDF* k) const { EVP_KDF_free(k); }
};
struct KdfContextFree {
    void operator()(EVP_KDF_CTX* c) const { EVP_KDF_CTX_free(c); }
};

// Shifting gives the low byte first on every host: 8192 (0x2000) becomes 00 20 00 00.
void appendUInt32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// AES-GCM takes its data in pieces below INT_MAX bytes.
bool update(EVP_CIPHER_CTX* ctx, bool encrypt, std::uint8_t* out, const std::uint8_t* in, std::size_t n) {
    for (std::size_t at = 0; at < n;) {
        const int chunk = static_cast<int>(std::min<std::size_t>(n - at, INT_MAX / 2));
        int length = 0;
        // A null out marks the input as associated data, which is authenticated but yields no
        // output. It must stay null for later pieces instead of becoming null plus an offset.
        const int ok = encrypt ? EVP_EncryptUpdate(ctx, out ? out + at : nullptr, &length, in + at, chunk)
                               : EVP_DecryptUpdate(ctx, out ? out + at : nullptr, &length, in + at, chunk);
        if (ok != 1) return false;
        // GCM puts out as many bytes as it takes in, so one offset serves both buffers.
        at += static_cast<std::size_t>(chunk);
    }
    return true;
}

}  // namespace

namespace Envelope {

bool isEnvelope(ByteView bytes) {
    return bytes.size() >= 4 && ByteTools::text(bytes.first(4)) == magic;
}

Header Header::read(ByteView file) {
    if (!isEnvelope(file)) throw VaultError::notAVault();
    // 80 bytes are a header and a tag around an empty payload. openInPlace relies on this test:
    // its subtraction of both sizes would otherwise wrap below zero.
    if (file.size() < headerSize + tagSize) throw VaultError::damaged();
    ByteReader r(file);
    r.readView(4);
    const ByteView version = r.readView(2);
    if (version[0] != 1 || version[1] != 0) throw VaultError::damaged();
    if (r.readView(1)[0] != 2) throw VaultError::damaged();
    Header h;
    h.params.variant = Argon2Params::Variant::id;
    // The Argon2 version is not stored in the envelope, so it is fixed here; another value would
    // derive another key from the same input.
    h.params.version = 0x13;
    h.params.memoryKiB = r.readUInt32();
    h.params.iterations = r.readUInt32();
    h.params.parallelism = r.readUInt32();
    // The fixed header size leaves room for exactly this salt: 4 + 2 + 1 + 3 * 4 + 1 + 32 + 12 =
    // 64.
    if (r.readView(1)[0] != 32) throw VaultError::damaged();
    h.params.salt = r.read(32);
    h.nonce = r.read(nonceSize);
    const auto& p = h.params;
    // These numbers are used before the tag can be checked, because checking it needs the key they
    // lead to. The limits keep a damaged header from demanding unbounded memory or time.
    if (p.memoryKiB < 8192 || p.memoryKiB > KDF::maxMemoryKiB() || p.iterations < 1 || p.iterations > 100 ||
        p.parallelism < 1 || p.parallelism > 16)
        throw VaultError::damaged();
    return h;
}

// The field order must mirror Header::read. Sealing authenticates exactly these bytes and opening
// authenticates the first 64 bytes of the file, so both must be identical.
Bytes Header::encoded() const {
    Bytes out(magic.begin(), magic.end());
    out.reserve(headerSize);
    out.insert(out.end(), {0x01, 0x00, static_cast<std::uint8_t>(params.variant)});
    appendUInt32(out, params.memoryKiB);
    appendUInt32(out, params.iterations);
    appendUInt32(out, params.parallelism);
    out.push_back(static_cast<std::uint8_t>(params.salt.size()));
    out.insert(out.end(), params.salt.begin(), params.salt.end());
    out.insert(out.end(), nonce.begin(), nonce.end());
    return out;
}

SecureBytes hkdf(ByteView keyMaterial, std::string_view info, std::size_t length) {
    std::unique_ptr<EVP_KDF, KdfFree> kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr));
    std::unique_ptr<EVP_KDF_CTX, KdfContextFree> ctx(kdf ? EVP_KDF_CTX_new(kdf.get()) : nullptr);
    // Stands in for empty key material, whose data() may be null; the length passed with it is
    // still 0.
    static const std::uint8_t none = 0;
    // No salt parameter: HKDF then uses a string of zeros of the hash length.
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, const_cast<char*>("SHA256"), 0),
        OSSL_PARAM_construct_octet_string(
            OSSL_KDF_PARAM_KEY, const_cast<std::uint8_t*>(keyMaterial.empty() ? &none : keyMaterial.data()),
            keyMaterial.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<char*>(info.data()), info.size()),
        OSSL_PARAM_construct_end()};
    SecureBytes out(length);
    // A failed fetch or allocation leaves ctx null and ends here too, so no unfilled key is
    // returned.
    if (!ctx || EVP_KDF_derive(ctx.get(), out.data(), out.size(), params) != 1) throw VaultError::damaged();
    return out;
}

// Argon2 makes each guess at the composite key expensive; HKDF then ties the result to infoLabel,
// so the same stretched secret under another label gives an unrelated key.
SecureBytes deriveKey(ByteView compositeKey, const Argon2Params& params) {
    const SecureBytes stretched = Argon2::hash(compositeKey, params, 32);
    return hkdf(stretched, infoLabel, 32);
}

Bytes sealWithKey(ByteView payload, ByteView envelopeKey, const Header& header) {
    Bytes out;
    // Reserves the final size at once, so the buffer does not move when sealInPlace appends the
    // tag.
    out.reserve(headerSize + payload.size() + tagSize);
    out.resize(headerSize);
    out.insert(out.end(), payload.begin(), payload.end());
    sealInPlace(out, envelopeKey, header);
    return out;
}

// A nonce must not be used twice with the same key, or GCM loses both secrecy and authenticity. If
// this throws during encryption, the header and part of the payload may already be overwritten.
void sealInPlace(Bytes& file, ByteView envelopeKey, const Header& header) {
    const Bytes head = header.encoded();
    if (file.size() < head.size()) throw VaultError::damaged();
    std::copy(head.begin(), head.end(), file.begin());
    const std::size_t n = file.size() - head.size();
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> ctx(EVP_CIPHER_CTX_new());
    std::array<std::uint8_t, tagSize> tag{};
    int length = 0;
    // The lengths are tested first because OpenSSL gets bare pointers for key and nonce.
    // Associated data must go in before the payload, and the tag exists only after the final call.
    const bool ok = ctx && envelopeKey.size() == 32 && header.nonce.size() == nonceSize &&
                    EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, envelopeKey.data(), header.nonce.data()) == 1 &&
                    update(ctx.get(), true, nullptr, head.data(), head.size()) &&
                    update(ctx.get(), true, file.data() + head.size(), file.data() + head.size(), n) &&
                    EVP_EncryptFinal_ex(ctx.get(), tag.data(), &length) == 1 &&
                    EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tagSize, tag.data()) == 1;
    if (!ok) throw VaultError::damaged();
    file.insert(file.end(), tag.begin(), tag.end());
}

Bytes seal(ByteView payload, ByteView compositeKey, std::uint32_t iterations) {
    Header header;
    header.params = Argon2Params::standard(iterations);
    const SecureBytes key = deriveKey(compositeKey, header.params);
    header.nonce = SecureRandom::bytes(nonceSize);
    return sealWithKey(payload, key, header);
}

// A malformed header is refused before the slow derivation starts.
Bytes open(ByteView file, ByteView compositeKey) {
    const Header header = Header::read(file);
    const SecureBytes key = deriveKey(compositeKey, header.params);
    return openWithKey(file, key);
}

Bytes openWithKey(ByteView file, ByteView envelopeKey) {
    // Checked before anything is copied.
    Header::read(file);
    Bytes copy(file.begin(), file.end());
    const std::span<std::uint8_t> payload = openInPlace(copy, envelopeKey);
    // The ranges may overlap, hence memmove. With a 180-byte file, the 100 payload bytes move from
    // offset 64 to 0, and the wipe clears 100 to 179, where the end of the plaintext still stands.
    // It must come before resize, which would leave those bytes in the buffer.
    std::memmove(copy.data(), payload.data(), payload.size());
    ByteTools::wipe(std::span(copy).subspan(payload.size()));
    copy.resize(payload.size());
    return copy;
}

// The returned span points into the caller's buffer and is valid only as long as that is.
std::span<std::uint8_t> openInPlace(std::span<std::uint8_t> file, ByteView envelopeKey) {
    const Header header = Header::read(file);
    const std::span<std::uint8_t> ciphertext = file.subspan(headerSize, file.size() - headerSize - tagSize);
    std::array<std::uint8_t, tagSize> tag{};
    std::copy(file.end() - tagSize, file.end(), tag.begin());
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> ctx(EVP_CIPHER_CTX_new());
    int length = 0;
    const bool ok = ctx && envelopeKey.size() == 32 &&
                    EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, envelopeKey.data(), header.nonce.data()) == 1 &&
                    update(ctx.get(), false, nullptr, file.data(), headerSize) &&
                    update(ctx.get(), false, ciphertext.data(), ciphertext.data(), ciphertext.size()) &&
                    EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tagSize, tag.data()) == 1 &&
                    EVP_DecryptFinal_ex(ctx.get(), tag.data(), &length) == 1;
    // Decryption writes plaintext before the final call has judged the tag, so unverified output
    // is wiped here. A wrong key and altered data fail alike, hence the shared error.
    if (!ok) {
        ByteTools::wipe(ciphertext);
        throw VaultError::wrongKeyOrDamaged();
    }
    return ciphertext;
}

}  // namespace Envelope
