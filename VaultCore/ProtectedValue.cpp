#include "VaultCore/ProtectedValue.h"

#include <openssl/evp.h>

#include <pthread.h>

#include <array>
#include <atomic>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

#include "VaultCore/SecureRandom.h"
#include "VaultCore/VaultError.h"
#include "VaultCore/VaultText.h"

namespace {

constexpr std::size_t nonceSize = 12;
constexpr std::size_t tagSize = 16;

using Key = std::shared_ptr<const SecureBytes>;

std::mutex keyMutex;
Key currentKey;

Key freshKey() {
    auto key = std::make_shared<SecureBytes>(32);
    SecureRandom::fill(*key);
    return key;
}

// Readers take a reference to the whole key under the lock, so they see the
// old or the new key, never a mix.
Key sessionKey() {
    std::lock_guard lock(keyMutex);
    if (!currentKey) currentKey = freshKey();
    return currentKey;
}

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// One context per thread, reset for every use: trees hold thousands of values.
EVP_CIPHER_CTX* context() {
    thread_local std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) throw VaultError::damaged();
    EVP_CIPHER_CTX_reset(ctx.get());
    return ctx.get();
}

// The cipher's implementation, fetched once: looking it up again for every value costs more
// than sealing a short one. Kept for the process's lifetime.
const EVP_CIPHER* chacha() {
    static const EVP_CIPHER* const geholt = EVP_CIPHER_fetch(nullptr, "ChaCha20-Poly1305", nullptr);
    return geholt ? geholt : EVP_chacha20_poly1305();
}

// Nonces come from the generator a few hundred at a time instead of one call
// per value (a vault opens with thousands). A forked child takes a new batch,
// so that parent and child never seal with the same nonce.
std::atomic<unsigned> forkGeneration{0};

void freshNonce(std::span<std::uint8_t> out) {
    static std::once_flag registered;
    std::call_once(registered, [] {
        pthread_atfork(nullptr, nullptr, [] { forkGeneration.fetch_add(1, std::memory_order_relaxed); });
    });
    struct Batch {
        std::array<std::uint8_t, nonceSize * 256> bytes{};
        std::size_t used = sizeof bytes;
        unsigned generation = 0;
    };
    thread_local Batch batch;
    const unsigned generation = forkGeneration.load(std::memory_order_relaxed);
    if (batch.used + out.size() > batch.bytes.size() || batch.generation != generation) {
        SecureRandom::fill(batch.bytes);
        batch.used = 0;
        batch.generation = generation;
    }
    std::memcpy(out.data(), batch.bytes.data() + batch.used, out.size());
    ByteTools::wipeMemory(batch.bytes.data() + batch.used, out.size());
    batch.used += out.size();
}

// The sealing context of this thread with the key set once: each value then
// sets only its nonce, far cheaper than setting up the cipher anew.
struct SealingContext {
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> ctx{EVP_CIPHER_CTX_new()};
    std::weak_ptr<const SecureBytes> key;

    EVP_CIPHER_CTX* with(const Key& current) {
        if (!ctx) throw VaultError::damaged();
        if (key.owner_before(current) || current.owner_before(key) || key.expired()) {
            forget();
            if (EVP_EncryptInit_ex(ctx.get(), chacha(), nullptr, current->data(), nullptr) != 1)
                throw VaultError::damaged();
            key = current;
        }
        return ctx.get();
    }
    void forget() {
        EVP_CIPHER_CTX_reset(ctx.get());
        key.reset();
    }
};
thread_local SealingContext sealing;

Bytes seal(ByteView plain) {
    if (plain.size() > static_cast<std::size_t>(INT_MAX)) throw VaultError::damaged();
    const Key key = sessionKey();
    Bytes box(nonceSize + plain.size() + tagSize);
    freshNonce(std::span(box).first(nonceSize));
    EVP_CIPHER_CTX* ctx = sealing.with(key);
    int length = 0;
    const bool ok =
        EVP_EncryptInit_ex(ctx, nullptr, nullptr, nullptr, box.data()) == 1 &&
        EVP_EncryptUpdate(ctx, box.data() + nonceSize, &length, plain.data(), static_cast<int>(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(ctx, box.data() + nonceSize + length, &length) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_GET_TAG, tagSize, box.data() + nonceSize + plain.size()) == 1;
    // Only an allocation failure inside OpenSSL gets here.
    if (!ok) {
        sealing.forget();
        throw VaultError::damaged();
    }
    return box;
}

std::optional<SecureBytes> open(const Bytes& box) {
    if (box.size() < nonceSize + tagSize) return std::nullopt;
    const std::size_t n = box.size() - nonceSize - tagSize;
    if (n > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    const Key key = sessionKey();
    SecureBytes plain(n);
    EVP_CIPHER_CTX* ctx = context();
    int length = 0;
    const bool ok =
        EVP_DecryptInit_ex(ctx, chacha(), nullptr, key->data(), box.data()) == 1 &&
        EVP_DecryptUpdate(ctx, plain.data(), &length, box.data() + nonceSize, static_cast<int>(n)) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_SET_TAG, tagSize, const_cast<std::uint8_t*>(box.data() + nonceSize + n)) == 1 &&
        EVP_DecryptFinal_ex(ctx, plain.data() + length, &length) == 1;
    if (!ok) return std::nullopt;
    return plain;
}

}  // namespace

ProtectedValue::ProtectedValue(std::string_view text) : box(seal(ByteTools::view(text))) {}
ProtectedValue::ProtectedValue(ByteView bytes) : box(seal(bytes)) {}

SecureBytes ProtectedValue::bytes() const {
    auto plain = open(box);
    return plain ? std::move(*plain) : SecureBytes{};
}

SecureBytes ProtectedValue::requireBytes() const {
    auto plain = open(box);
    if (!plain) throw VaultError::locked();
    return std::move(*plain);
}

void ProtectedValue::requireInPieces(std::size_t pieceSize,
                                     const std::function<void(std::span<std::uint8_t>)>& take) const {
    if (box.size() < nonceSize + tagSize || pieceSize == 0) throw VaultError::locked();
    const std::size_t n = box.size() - nonceSize - tagSize;
    const Key key = sessionKey();
    // A context of its own: `take` may open other values meanwhile.
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), chacha(), nullptr, key->data(), box.data()) != 1)
        throw VaultError::locked();
    SecureBytes piece(std::min(pieceSize, std::max<std::size_t>(n, 1)));
    int length = 0;
    for (std::size_t at = 0; at < n;) {
        const std::size_t m = std::min(piece.size(), n - at);
        if (EVP_DecryptUpdate(ctx.get(), piece.data(), &length, box.data() + nonceSize + at, static_cast<int>(m)) != 1 ||
            static_cast<std::size_t>(length) != m)
            throw VaultError::locked();
        take(std::span(piece).first(m));
        ByteTools::wipe(piece);
        at += m;
    }
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_SET_TAG, tagSize,
                            const_cast<std::uint8_t*>(box.data() + nonceSize + n)) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), piece.data(), &length) != 1)
        throw VaultError::locked();
}

std::string ProtectedValue::string() const {
    const SecureBytes plain = bytes();
    return VaultText::repaired(ByteTools::text(plain));
}

bool ProtectedValue::sameBytes(const ProtectedValue& other) const {
    const SecureBytes a = bytes();
    const SecureBytes b = other.bytes();
    return ByteTools::constantTimeEquals(a, b);
}

void ProtectedValue::SessionKey::renew() {
    Key key = freshKey();
    std::lock_guard lock(keyMutex);
    currentKey = std::move(key);
}
