/*
 * Turns the header's key derivation parameters into a checked variant and back, and stretches the
 * composite key with them. Reading picks the algorithm by its UUID and refuses values out of range
 * before any derivation runs. Argon2 work is passed on to Argon2::hash, while AES-KDF runs here,
 * either on the processor's AES instructions or through OpenSSL, with the same result. Both AES
 * paths work in steps, and between steps they report to the KDFProgress of the current thread,
 * which can end them by throwing Cancelled. The Argon2 memory limit is shared by the whole
 * process.
 */
#include "VaultCore/KDF.h"

#include <openssl/evp.h>

#include <atomic>
#include <memory>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "VaultCore/Digest.h"
#include "VaultCore/KDFProgress.h"
#include "VaultCore/VaultError.h"

namespace {

// In KiB, so the start value is 1 GiB. Relaxed access is enough, as no other data is published
// through it.
std::atomic<std::uint64_t> memoryLimitKiB{1'048'576};

using Value = VariantDictionary::Value;

// An unsigned count stored as UInt64 or UInt32.
std::optional<std::uint64_t> wideCount(const Value* v) {
    // A missing entry and one of another type both give nothing, so read can pass a lookup
    // straight in.
    if (!v) return std::nullopt;
    if (const auto* u64 = v->get<std::uint64_t>()) return *u64;
    if (const auto* u32 = v->get<std::uint32_t>()) return *u32;
    return std::nullopt;
}

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

#if defined(__x86_64__)
// AES-KDF encrypts the two halves of the key on their own, round after round:
// each round waits for the one before, so the time is the latency of the AES
// steps. Done here with the processor's AES instructions, both halves side by
// side and the key schedule made once, instead of one library call per round,
// which cost about half as much again.
#define AESNI __attribute__((target("aes,sse2")))

// Running XOR over the four 32-bit words: (w0, w1, w2, w3) becomes (w0, w0^w1, w0^w1^w2,
// w0^w1^w2^w3), which is the chaining inside one AES round key.
AESNI inline __m128i keySpread(__m128i a) {
    a = _mm_xor_si128(a, _mm_slli_si128(a, 4));
    a = _mm_xor_si128(a, _mm_slli_si128(a, 4));
    return _mm_xor_si128(a, _mm_slli_si128(a, 4));
}

// Makes round keys i and i + 1 from the two before them, so calls must go upwards from i = 2. The
// constant is a template argument because the instruction takes it only as an immediate.
template <int roundConstant>
AESNI inline void expandKeyPair(__m128i* k, int i) {
    // 0xff spreads the substituted, rotated last word with the round constant; the odd key below
    // uses 0xaa, the same word substituted but not rotated, as AES-256 asks.
    k[i] = _mm_xor_si128(keySpread(k[i - 2]), _mm_shuffle_epi32(_mm_aeskeygenassist_si128(k[i - 1], roundConstant), 0xff));
    // AES-256 has 15 round keys. At i = 14 only the even one is left, and k[15] would lie past the
    // schedule.
    if (i + 1 < 15)
        k[i + 1] = _mm_xor_si128(keySpread(k[i - 1]), _mm_shuffle_epi32(_mm_aeskeygenassist_si128(k[i], 0), 0xaa));
}

// Key schedule and the two 16-byte halves between steps. Calls to run add up: run(65536) and then
// run(34464) equal run(100000).
struct AesRounds {
    __m128i schedule[15];
    __m128i a, b;

    // Reads exactly 32 bytes from each pointer; the caller checks the sizes. The loads accept any
    // alignment.
    AESNI AesRounds(const std::uint8_t* seed, const std::uint8_t* key) {
        schedule[0] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(seed));
        schedule[1] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(seed + 16));
        expandKeyPair<0x01>(schedule, 2);
        expandKeyPair<0x02>(schedule, 4);
        expandKeyPair<0x04>(schedule, 6);
        expandKeyPair<0x08>(schedule, 8);
        expandKeyPair<0x10>(schedule, 10);
        expandKeyPair<0x20>(schedule, 12);
        expandKeyPair<0x40>(schedule, 14);
        a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key));
        b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key + 16));
    }
    AESNI void run(std::uint64_t rounds) {
        __m128i x = a, y = b;
        for (std::uint64_t r = 0; r < rounds; ++r) {
            // One AES-256 encryption per half: whitening with key 0, 13 full rounds, then the last
            // round without MixColumns. Interleaving x and y lets one half use the time the other
            // waits.
            x = _mm_xor_si128(x, schedule[0]);
            y = _mm_xor_si128(y, schedule[0]);
            for (int i = 1; i < 14; ++i) {
                x = _mm_aesenc_si128(x, schedule[i]);
                y = _mm_aesenc_si128(y, schedule[i]);
            }
            x = _mm_aesenclast_si128(x, schedule[14]);
            y = _mm_aesenclast_si128(y, schedule[14]);
        }
        a = x;
        b = y;
    }
    AESNI void store(std::uint8_t* out) const {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), b);
    }
    // Also runs when Cancelled is thrown between steps, so schedule and key halves do not stay on
    // the stack.
    ~AesRounds() { ByteTools::wipeMemory(this, sizeof *this); }
};
#undef AESNI

// Must cover each feature named in AESNI, or the functions built with it could hit an illegal
// instruction. The answer is kept after the first call.
bool aesInstructions() {
    static const bool da = __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse2");
    return da;
}
#endif

}  // namespace

const Bytes& KDF::aesKdfUUID() {
    static const Bytes id = *ByteTools::fromHex("c9d9f39a628a4460bf740d08c18a4fea");
    return id;
}
const Bytes& KDF::argon2dUUID() {
    static const Bytes id = *ByteTools::fromHex("ef636ddf8c29444b91f7a9a403e30a0c");
    return id;
}
const Bytes& KDF::argon2idUUID() {
    static const Bytes id = *ByteTools::fromHex("9e298b1956db4773b23dfc3ec6f0a1e6");
    return id;
}

std::uint64_t KDF::maxMemoryKiB() { return memoryLimitKiB.load(std::memory_order_relaxed); }
void KDF::setMaxMemoryKiB(std::uint64_t kiB) { memoryLimitKiB.store(kiB, std::memory_order_relaxed); }

KDF::KDF(const VariantDictionary& d) : parameters(read(d)) {}

std::variant<KDF::AES, Argon2Params> KDF::read(const VariantDictionary& d) {
    const Value* uuidValue = d.value("$UUID");
    const Bytes* uuid = uuidValue ? uuidValue->get<Bytes>() : nullptr;
    if (!uuid) throw VaultError::unsupportedKdf();

    // "S" serves both algorithms, as AES seed or Argon2 salt. It is judged only after the UUID, so
    // an unknown algorithm is reported as unsupported and not as damaged.
    const Value* sValue = d.value("S");
    const Bytes* salt = sValue ? sValue->get<Bytes>() : nullptr;

    if (*uuid == aesKdfUUID()) {
        const auto rounds = wideCount(d.value("R"));
        // Zero rounds are accepted; the transform is then just the SHA-256 of the key.
        if (!salt || salt->size() != 32 || !rounds) throw VaultError::damaged();
        return AES{*salt, *rounds};
    }

    Argon2Params p;
    if (*uuid == argon2idUUID())
        p.variant = Argon2Params::Variant::id;
    else if (*uuid == argon2dUUID())
        p.variant = Argon2Params::Variant::d;
    else
        throw VaultError::unsupportedKdf();

    const auto memory = wideCount(d.value("M"));
    const auto iterations = wideCount(d.value("I"));
    const Value* pValue = d.value("P");
    const std::uint32_t* lanes = pValue ? pValue->get<std::uint32_t>() : nullptr;
    if (!salt || !memory || !iterations || !lanes) throw VaultError::damaged();

    // Optional: when "V" is absent or of another type, the default version of Argon2Params stays.
    if (const Value* v = d.value("V")) {
        if (const auto* version = v->get<std::uint32_t>()) {
            if (*version != 0x13 && *version != 0x10) throw VaultError::damaged();
            p.version = *version;
        }
    }
    // The file counts memory in bytes, Argon2Params in KiB: 67108864 becomes 65536, while 9000 is
    // refused as no whole number of KiB.
    if (*memory < 8192 || *memory % 1024 != 0) throw VaultError::damaged();
    if (*iterations < 1 || *iterations > 0xFFFFFFFFu) throw VaultError::damaged();
    if (*lanes < 1 || *lanes > 0xFFFFFF) throw VaultError::damaged();
    if (salt->size() < 8) throw VaultError::damaged();

    const std::uint64_t memoryKiB = *memory / 1024;
    // A separate error carrying the size asked for, since such a file is well formed and would
    // open under a higher limit.
    if (memoryKiB > maxMemoryKiB()) throw VaultError::kdfTooLarge(memoryKiB);

    p.salt = *salt;
    p.memoryKiB = static_cast<std::uint32_t>(memoryKiB);
    p.iterations = static_cast<std::uint32_t>(*iterations);
    p.parallelism = *lanes;
    if (const Value* k = d.value("K"); k && k->get<Bytes>()) p.secret = *k->get<Bytes>();
    if (const Value* a = d.value("A"); a && a->get<Bytes>()) p.associated = *a->get<Bytes>();
    return p;
}

// The counterpart of read: what it writes uses the same keys and value types that read looks for.
VariantDictionary KDF::dictionary() const {
    VariantDictionary d;
    if (const AES* a = aes()) {
        d.set("$UUID", Value::bytes(aesKdfUUID()));
        d.set("R", Value::u64(a->rounds));
        d.set("S", Value::bytes(a->seed));
        return d;
    }
    const Argon2Params& p = *argon2();
    d.set("$UUID", Value::bytes(p.variant == Argon2Params::Variant::id ? argon2idUUID() : argon2dUUID()));
    d.set("S", Value::bytes(p.salt));
    d.set("P", Value::u32(p.parallelism));
    // Widened before multiplying: 4194304 KiB is 2^32 bytes and would wrap to 0 in 32 bits.
    d.set("M", Value::u64(std::uint64_t{p.memoryKiB} * 1024));
    d.set("I", Value::u64(p.iterations));
    d.set("V", Value::u32(p.version));
    if (!p.secret.empty()) d.set("K", Value::bytes(p.secret));
    if (!p.associated.empty()) d.set("A", Value::bytes(p.associated));
    return d;
}

SecureBytes KDF::transform(ByteView compositeKey) const {
    if (const AES* a = aes()) return aesTransform(compositeKey, a->seed, a->rounds);
    return Argon2::hash(compositeKey, *argon2(), 32);
}

KDF KDF::standard(std::uint32_t iterations) { return KDF(Argon2Params::standard(iterations)); }

SecureBytes KDF::aesTransform(ByteView key, ByteView seed, std::uint64_t rounds) {
    // Both paths below read 32 bytes through bare pointers, so the sizes have to be settled first.
    if (key.size() != 32 || seed.size() != 32) throw VaultError::damaged();
    KDFProgress* progress = KDFProgress::current();
    if (progress) {
        // Asked before begin, so that work already cancelled adds nothing to the total.
        progress->check();
        progress->begin(rounds);
    }
    // Rounds in steps, between which the progress is told and asked.
    constexpr std::uint64_t step = 1 << 16;
#if defined(__x86_64__)
    if (aesInstructions()) {
        AesRounds state(seed.data(), key.data());
        for (std::uint64_t i = 0; i < rounds;) {
            // Compares what is left instead of i + step, which could wrap for counts near 2^64.
            // 100000 rounds run as 65536 and 34464.
            const std::uint64_t n = rounds - i > step ? step : rounds - i;
            state.run(n);
            i += n;
            if (progress) {
                progress->advance(n);
                progress->check();
            }
        }
        SecureBytes out(32);
        state.store(out.data());
        return Digest::sha256(out);
    }
#endif
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> ctx(EVP_CIPHER_CTX_new());
    // ECB encrypts the two 16-byte blocks independently, matching the halves above. Without
    // padding, 32 bytes in give exactly 32 out, and the context can go on from round to round.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr, seed.data(), nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1)
        throw VaultError::damaged();
    SecureBytes a(key.begin(), key.end());
    SecureBytes b(32);
    for (std::uint64_t i = 0; i < rounds;) {
        const std::uint64_t from = i;
        const std::uint64_t end = rounds - i > step ? i + step : rounds;
        for (; i < end; ++i) {
            int length = 0;
            if (EVP_EncryptUpdate(ctx.get(), b.data(), &length, a.data(), 32) != 1 || length != 32)
                throw VaultError::damaged();
            // The output becomes the next input without copying. After the loop the newest state
            // is in a, with zero rounds the key itself.
            a.swap(b);
        }
        if (progress) {
            progress->advance(end - from);
            progress->check();
        }
    }
    return Digest::sha256(a);
}
