/*
 * Computes digests and HMACs with OpenSSL's EVP functions, either at once over a list of parts or
 * step by step with Running. The one-shot functions carry a success flag through their calls, so
 * the first failure skips the rest and ends in one throw, with the contexts freed by their owners.
 * Running is used as any number of add calls and then a single finish, because a finalised context
 * takes no more data.
 */
#include "VaultCore/Digest.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>

#include <memory>

#include "VaultCore/VaultError.h"

namespace {

const EVP_MD* digestOf(Digest::Algorithm a) {
    switch (a) {
        case Digest::Algorithm::sha1: return EVP_sha1();
        case Digest::Algorithm::sha256: return EVP_sha256();
        case Digest::Algorithm::sha512: return EVP_sha512();
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // point out a newly added one.
    return EVP_sha256();
}

// Must agree with digestOf: hmac sizes its buffer by that function and selects the algorithm by
// this name.
const char* digestName(Digest::Algorithm a) {
    switch (a) {
        case Digest::Algorithm::sha1: return "SHA1";
        case Digest::Algorithm::sha256: return "SHA256";
        case Digest::Algorithm::sha512: return "SHA512";
    }
    return "SHA256";
}

struct MdContextFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct MacContextFree {
    void operator()(EVP_MAC_CTX* c) const { EVP_MAC_CTX_free(c); }
};

// The static is initialised once even with several threads. A failed fetch stays null for good,
// and hmac then throws on each call.
EVP_MAC* hmacAlgorithm() {
    // Fetched once and kept for the life of the process.
    static EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    return mac;
}

}  // namespace

namespace Digest {

// Every failure here means OpenSSL could not allocate.

SecureBytes sha256(ByteView data) { return hash(Algorithm::sha256, {data}); }

SecureBytes hash(Algorithm algorithm, std::initializer_list<ByteView> parts) {
    const EVP_MD* md = digestOf(algorithm);
    std::unique_ptr<EVP_MD_CTX, MdContextFree> ctx(EVP_MD_CTX_new());
    // 20, 32 or 64 bytes, depending on the algorithm.
    SecureBytes out(static_cast<std::size_t>(EVP_MD_get_size(md)));
    unsigned int length = 0;
    bool ok = ctx && EVP_DigestInit_ex(ctx.get(), md, nullptr) == 1;
    // Part borders leave no trace: "ab", "c" and "a", "bc" give the same digest, so a caller to
    // whom borders matter must add lengths itself.
    for (ByteView p : parts) ok = ok && EVP_DigestUpdate(ctx.get(), p.data(), p.size()) == 1;
    ok = ok && EVP_DigestFinal_ex(ctx.get(), out.data(), &length) == 1 && length == out.size();
    if (!ok) throw VaultError::damaged();
    return out;
}

SecureBytes hmac(Algorithm algorithm, ByteView key, std::initializer_list<ByteView> parts) {
    EVP_MAC* mac = hmacAlgorithm();
    std::unique_ptr<EVP_MAC_CTX, MacContextFree> ctx(mac ? EVP_MAC_CTX_new(mac) : nullptr);
    // "HMAC" names no digest, so it is passed as a parameter. Size 0 lets OpenSSL measure the
    // string, and the cast is needed only because the function takes a char*.
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, const_cast<char*>(digestName(algorithm)), 0),
        OSSL_PARAM_construct_end()};
    SecureBytes out(static_cast<std::size_t>(EVP_MD_get_size(digestOf(algorithm))));
    // OpenSSL refuses a null key pointer even for length 0.
    static const std::uint8_t none = 0;
    // A null context, from a failed fetch or allocation, stops here before use.
    bool ok = ctx && EVP_MAC_init(ctx.get(), key.empty() ? &none : key.data(), key.size(), params) == 1;
    for (ByteView p : parts) ok = ok && EVP_MAC_update(ctx.get(), p.data(), p.size()) == 1;
    std::size_t length = 0;
    ok = ok && EVP_MAC_final(ctx.get(), out.data(), &length, out.size()) == 1 && length == out.size();
    if (!ok) throw VaultError::damaged();
    return out;
}

// Defined here so that the header needs no OpenSSL types.
struct Running::State {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    const EVP_MD* md = nullptr;
    // Freeing a null context is allowed, so a failed allocation needs no special case.
    ~State() { EVP_MD_CTX_free(ctx); }
};

Running::Running(Algorithm algorithm) : state_(std::make_unique<State>()) {
    state_->md = digestOf(algorithm);
    // If this throws, the destructor does not run, but state_ is already built and releases the
    // context.
    if (!state_->ctx || EVP_DigestInit_ex(state_->ctx, state_->md, nullptr) != 1) throw VaultError::damaged();
}

// Has to stand after State is complete, because unique_ptr deletes it here.
Running::~Running() = default;

void Running::add(ByteView part) {
    if (EVP_DigestUpdate(state_->ctx, part.data(), part.size()) != 1) throw VaultError::damaged();
}

SecureBytes Running::finish() {
    SecureBytes out(static_cast<std::size_t>(EVP_MD_get_size(state_->md)));
    unsigned int length = 0;
    // Finalises the context, so neither add nor a second finish may follow.
    if (EVP_DigestFinal_ex(state_->ctx, out.data(), &length) != 1 || length != out.size())
        throw VaultError::damaged();
    return out;
}

}  // namespace Digest
