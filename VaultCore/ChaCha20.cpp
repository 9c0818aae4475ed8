/*
 * Encrypts and decrypts by XORing data with a ChaCha20 keystream that OpenSSL computes, while the
 * object keeps the counter and the unused rest of the current block. applyInPlace spends that rest
 * first, sends whole blocks directly through xorBlocks, and takes the tail from one fresh block
 * whose remainder waits for the next call. All output functions advance the same position, so the
 * order of calls decides which keystream bytes come out.
 */
#include "VaultCore/ChaCha20.h"

#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "VaultCore/Digest.h"
#include "VaultCore/VaultError.h"

namespace {

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// Least significant byte first, whatever the machine's own order: 0x01020304 is written as 04 03
// 02 01.
void putWord(std::uint8_t* p, std::uint32_t w) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(w >> (8 * i));
}

}  // namespace

ChaCha20::ChaCha20(ByteView key, ByteView nonce, std::uint32_t counter) {
    // The standard's constants complete the state layout; xorBlocks does not pass them on, as
    // OpenSSL's cipher brings its own.
    state[0] = 0x61707865;
    state[1] = 0x3320646E;
    state[2] = 0x79622D32;
    state[3] = 0x6B206574;
    for (int i = 0; i < 8; ++i) state[4 + i] = ByteTools::readUInt32LE(key.data() + 4 * i);
    state[12] = counter;
    for (int i = 0; i < 3; ++i) state[13 + i] = ByteTools::readUInt32LE(nonce.data() + 4 * i);
}

ChaCha20 ChaCha20::kdbxInnerStream(ByteView streamKey) {
    const SecureBytes h = Digest::hash(Digest::Algorithm::sha512, {streamKey});
    return ChaCha20(ByteView(h).first(32), ByteView(h).subspan(32, 12), 0);
}

ChaCha20::~ChaCha20() {
    ByteTools::wipeMemory(state.data(), sizeof state);
    ByteTools::wipeMemory(block.data(), sizeof block);
}

void ChaCha20::xorBlocks(std::uint8_t* data, std::size_t blocks) {
    // OpenSSL's IV is the counter word followed by the nonce words. Its
    // counter carries into the nonce, ours wraps: so never let one call run
    // past the wrap.
    std::uint8_t key[32];
    std::uint8_t iv[16];
    for (int i = 0; i < 8; ++i) putWord(key + 4 * i, state[4 + i]);
    for (int i = 0; i < 3; ++i) putWord(iv + 4 + 4 * i, state[13 + i]);
    CipherContext ctx(EVP_CIPHER_CTX_new());
    bool ok = ctx != nullptr;
    while (ok && blocks > 0) {
        // Needs 64 bits, as 2^32 does not fit in 32. At counter 0xFFFFFFFF one block is left; the
        // counter then wraps to 0 and the next round starts with a new IV.
        const std::uint64_t untilWrap = (std::uint64_t{1} << 32) - state[12];
        // Chunks stay below INT_MAX bytes for the int length of EVP.
        const std::size_t run = static_cast<std::size_t>(
            std::min<std::uint64_t>({blocks, untilWrap, std::uint64_t{INT_MAX / 64}}));
        putWord(iv, state[12]);
        int outLength = 0;
        // Initialised again for each run because the counter is part of the IV. Input and output
        // are the same buffer, which EVP permits for exact overlap.
        ok = EVP_EncryptInit_ex(ctx.get(), EVP_chacha20(), nullptr, key, iv) == 1 &&
             EVP_EncryptUpdate(ctx.get(), data, &outLength, data, static_cast<int>(run * 64)) == 1;
        state[12] += static_cast<std::uint32_t>(run);
        data += run * 64;
        blocks -= run;
    }
    // Done before the throw, so the key copy is cleared on failure too.
    ByteTools::wipeMemory(key, sizeof key);
    // Only an allocation failure inside OpenSSL gets here.
    if (!ok) throw VaultError::damaged();
}

void ChaCha20::nextBlock() {
    // XOR onto zeros leaves the bare keystream in the block.
    block.fill(0);
    xorBlocks(block.data(), 1);
    used = 0;
}

void ChaCha20::applyInPlace(std::span<std::uint8_t> data) {
    std::size_t i = 0;
    const std::size_t n = data.size();
    while (i < n && used < 64) data[i++] ^= block[used++];
    // A whole block can only remain once the old one is used up, so no keystream byte is skipped.
    if (const std::size_t whole = (n - i) / 64) {
        xorBlocks(data.data() + i, whole);
        i += whole * 64;
    }
    if (i < n) {
        // For 100 bytes from a fresh start, 64 go through xorBlocks and 36 come from this block;
        // the next call begins with its other 28.
        nextBlock();
        while (i < n) data[i++] ^= block[used++];
    }
}

Bytes ChaCha20::apply(ByteView data) {
    Bytes out(data.begin(), data.end());
    applyInPlace(out);
    return out;
}

Bytes ChaCha20::keystream(std::size_t count) {
    Bytes out(count, 0);
    applyInPlace(out);
    return out;
}
