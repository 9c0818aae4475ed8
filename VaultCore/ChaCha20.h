#pragma once
// ChaCha20 stream cipher (RFC 8439 layout: 32-bit block counter, 96-bit nonce)
// with a keystream position that carries over from call to call, so the data
// may come in pieces of any size. Copying the value copies the position.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "VaultCore/Bytes.h"

class ChaCha20 {
public:
    // State, block and position all zero/used up; filled by its user.
    ChaCha20() = default;
    // The key must be 32 bytes and the nonce 12 (the caller's guarantee).
    ChaCha20(ByteView key, ByteView nonce, std::uint32_t counter);
    ChaCha20(const ChaCha20&) = default;
    ChaCha20& operator=(const ChaCha20&) = default;
    ~ChaCha20();

    // The inner random stream of a KDBX 4 file: SHA-512 of the stream key
    // gives the key (bytes 0-31) and the nonce (bytes 32-43); counter 0.
    static ChaCha20 kdbxInnerStream(ByteView streamKey);

    // The data XORed with the next keystream bytes; encrypting and
    // decrypting are the same.
    Bytes apply(ByteView data);
    void applyInPlace(std::span<std::uint8_t> data);
    // The next count keystream bytes.
    Bytes keystream(std::size_t count);
    // Fills the block from the current counter, advances the counter (wrapping
    // at 2^32 without carry into the nonce) and marks the block unused.
    void nextBlock();

    // Words 0-3 constants, 4-11 key, 12 counter, 13-15 nonce.
    std::array<std::uint32_t, 16> state{};
    std::array<std::uint8_t, 64> block{};
    // Bytes of block already consumed; 64 means used up.
    std::size_t used = 64;

private:
    // XORs whole blocks' worth of keystream from the current counter into data
    // and advances the counter by that many blocks.
    void xorBlocks(std::uint8_t* data, std::size_t blocks);
};
