/*
 * Derives key bytes from a password with Argon2, on a BLAKE2b of its own. hash() checks the
 * parameters, digests all inputs into H0 and expands that into the first two blocks of every lane.
 * fillSegment() then fills the remaining blocks pass by pass and slice by slice, and the last
 * blocks of the lanes are folded together and hashed to the requested length. The lanes of one
 * slice may run on several threads that share one Instance; they are joined before the next slice
 * starts, because later slices read what other lanes wrote. Cancelling travels through the stop
 * flag in Instance, and Memory wipes the blocks on each way out.
 */
#include "VaultCore/Argon2.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "VaultCore/KDF.h"
#include "VaultCore/KDFProgress.h"
#include "VaultCore/SecureRandom.h"
#include "VaultCore/VaultError.h"

// Argon2 as RFC 9106 gives it, computed here rather than by libargon2: the
// library offers no way to follow a derivation or to stop it, and a file may
// ask for as many passes as it likes. The tests hold it to libargon2's
// results.

std::optional<Argon2Params::Variant> Argon2Params::variantFromRawValue(std::uint32_t raw) {
    // hash() passes its variant through here too, so a number above 2 that was cast into the enum
    // elsewhere is still refused.
    if (raw > 2) return std::nullopt;
    return static_cast<Variant>(raw);
}

// The salt is drawn anew on every call, so the same password gives another key unless these
// parameters are kept. 32768 KiB over 2 lanes makes segments of 32768 / (4 * 2) = 4096 blocks.
Argon2Params Argon2Params::standard(std::uint32_t iterations) {
    Argon2Params p;
    p.variant = Variant::id;
    p.version = 0x13;
    p.salt = SecureRandom::bytes(32);
    p.memoryKiB = 32768;
    // Anything below 4 becomes 3: 0 gives 3, 3 gives 3, 4 gives 4.
    p.iterations = iterations >= 4 ? iterations : 3;
    p.parallelism = 2;
    return p;
}

namespace {

// ---- BLAKE2b (RFC 7693)

constexpr std::array<std::uint64_t, 8> blakeIV{0x6a09e667f3bcc908ull, 0xbb67ae8584caa73bull, 0x3c6ef372fe94f82bull,
                                               0xa54ff53a5f1d36f1ull, 0x510e527fade682d1ull, 0x9b05688c2b3e6c1full,
                                               0x1f83d9abfb41bd6bull, 0x5be0cd19137e2179ull};

// Order in which each round takes the 16 message words. Rows 10 and 11 repeat rows 0 and 1, so the
// 12 rounds can index the table directly without a modulo.
constexpr std::uint8_t sigma[12][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
    {11, 8, 12, 0, 5, 2, 15, 13, 10, 14, 3, 6, 7, 1, 9, 4}, {7, 9, 3, 1, 13, 12, 11, 14, 2, 6, 5, 10, 4, 0, 15, 8},
    {9, 0, 5, 7, 2, 4, 10, 15, 14, 1, 11, 12, 6, 8, 3, 13}, {2, 12, 6, 10, 0, 11, 8, 3, 4, 13, 7, 5, 15, 14, 1, 9},
    {12, 5, 1, 15, 14, 13, 4, 10, 0, 7, 6, 3, 9, 2, 8, 11}, {13, 11, 7, 14, 12, 1, 3, 9, 5, 0, 15, 4, 8, 6, 2, 10},
    {6, 15, 14, 9, 11, 3, 0, 8, 12, 2, 13, 7, 1, 4, 10, 5}, {10, 2, 8, 4, 7, 6, 1, 5, 15, 11, 9, 14, 3, 12, 13, 0},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3}};

// n must lie in 1..63; with 0 the left shift would be by 64, which is undefined.
constexpr std::uint64_t rotr(std::uint64_t x, int n) { return (x >> n) | (x << (64 - n)); }

// Little-endian whatever the byte order of the machine, and p needs no alignment.
std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

void store64(std::uint8_t* p, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void store32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Unkeyed BLAKE2b for a digest of 1 to 64 bytes. An object serves one message: any number of
// update() calls, then final() once, since final() leaves the state finished. Copying is barred so
// that the state is not duplicated.
class Blake2b {
public:
    explicit Blake2b(std::size_t outlen) : outlen_(outlen) {
        h_ = blakeIV;
        // The digest length is mixed into the start state, so a 32-byte digest is not the first
        // half of the 64-byte digest of the same input.
        h_[0] ^= 0x01010000ull ^ outlen;
    }
    ~Blake2b() {
        ByteTools::wipeMemory(buffer_.data(), buffer_.size());
        ByteTools::wipeMemory(h_.data(), sizeof h_);
    }
    Blake2b(const Blake2b&) = delete;
    Blake2b& operator=(const Blake2b&) = delete;

    void update(const std::uint8_t* in, std::size_t n) {
        while (n > 0) {
            // The last block is kept back: it is compressed with the final flag.
            if (filled_ == 128) {
                // The counter must already include this block when it is compressed. 128 bytes fed
                // in stay in the buffer; only a 129th byte brings control here.
                counter_ += 128;
                compress(buffer_.data(), false);
                filled_ = 0;
            }
            const std::size_t take = std::min(n, 128 - filled_);
            std::memcpy(buffer_.data() + filled_, in, take);
            filled_ += take;
            in += take;
            n -= take;
        }
    }
    void update(ByteView b) { update(b.data(), b.size()); }
    void update32(std::uint32_t v) {
        std::uint8_t b[4];
        store32(b, v);
        update(b, 4);
    }
    void final(std::uint8_t* out) {
        // Only real bytes count, not the padding: after 200 bytes, update() has counted 128 and 72
        // are left, which makes 200. An empty message still compresses one block of zeros with
        // counter 0.
        counter_ += filled_;
        // The tail of the buffer may still hold bytes of the block before, which would change the
        // digest.
        std::fill(buffer_.begin() + static_cast<std::ptrdiff_t>(filled_), buffer_.end(), 0);
        compress(buffer_.data(), true);
        std::uint8_t all[64];
        for (int i = 0; i < 8; ++i) store64(all + 8 * i, h_[static_cast<std::size_t>(i)]);
        std::memcpy(out, all, outlen_);
        ByteTools::wipeMemory(all, sizeof all);
    }

private:
    void compress(const std::uint8_t* block, bool last) {
        std::uint64_t m[16], v[16];
        for (int i = 0; i < 16; ++i) m[i] = load64(block + 8 * i);
        for (int i = 0; i < 8; ++i) {
            v[i] = h_[static_cast<std::size_t>(i)];
            v[i + 8] = blakeIV[static_cast<std::size_t>(i)];
        }
        // Only the low word of the 128-bit byte counter is kept; the high word, which would go
        // into v[13], is zero below 2^64 bytes.
        v[12] ^= counter_;
        if (last) v[14] = ~v[14];
        // Mixes four state words with two message words. Calls 0 to 3 of each round work on the
        // columns of the 4x4 state, calls 4 to 7 on its diagonals.
        const auto g = [&](int r, int i, int a, int b, int c, int d) {
            v[a] = v[a] + v[b] + m[sigma[r][2 * i]];
            v[d] = rotr(v[d] ^ v[a], 32);
            v[c] = v[c] + v[d];
            v[b] = rotr(v[b] ^ v[c], 24);
            v[a] = v[a] + v[b] + m[sigma[r][2 * i + 1]];
            v[d] = rotr(v[d] ^ v[a], 16);
            v[c] = v[c] + v[d];
            v[b] = rotr(v[b] ^ v[c], 63);
        };
        for (int r = 0; r < 12; ++r) {
            g(r, 0, 0, 4, 8, 12);
            g(r, 1, 1, 5, 9, 13);
            g(r, 2, 2, 6, 10, 14);
            g(r, 3, 3, 7, 11, 15);
            g(r, 4, 0, 5, 10, 15);
            g(r, 5, 1, 6, 11, 12);
            g(r, 6, 2, 7, 8, 13);
            g(r, 7, 3, 4, 9, 14);
        }
        for (int i = 0; i < 8; ++i) h_[static_cast<std::size_t>(i)] ^= v[i] ^ v[i + 8];
        ByteTools::wipeMemory(m, sizeof m);
        ByteTools::wipeMemory(v, sizeof v);
    }

    std::array<std::uint64_t, 8> h_;
    std::array<std::uint8_t, 128> buffer_{};
    std::size_t filled_ = 0;
    std::uint64_t counter_ = 0;
    std::size_t outlen_;
};

// H' of RFC 9106, 3.3: output of any length from BLAKE2b.
void blake2bLong(std::uint8_t* out, std::size_t outlen, ByteView in) {
    // Up to 64 bytes one digest of exactly that length is enough. The wanted length is hashed in
    // front of the input on both paths.
    if (outlen <= 64) {
        Blake2b b(outlen);
        b.update32(static_cast<std::uint32_t>(outlen));
        b.update(in);
        b.final(out);
        return;
    }
    std::uint8_t v[64];
    {
        Blake2b b(64);
        b.update32(static_cast<std::uint32_t>(outlen));
        b.update(in);
        b.final(v);
    }
    std::memcpy(out, v, 32);
    out += 32;
    std::size_t left = outlen - 32;
    // Each 64-byte digest gives its first 32 bytes and is the input of the next; the last one is
    // used whole. For 100 bytes: 32 first, 68 left, one turn gives 32, and the final digest has
    // 36. For 1024 bytes: 32, then 29 turns of 32, then 64.
    while (left > 64) {
        Blake2b b(64);
        b.update(v, 64);
        // Writing over v is fine here, as update() has copied it into the buffer of b.
        b.final(v);
        std::memcpy(out, v, 32);
        out += 32;
        left -= 32;
    }
    Blake2b b(left);
    b.update(v, 64);
    b.final(out);
    ByteTools::wipeMemory(v, sizeof v);
}

// ---- The memory blocks

constexpr std::size_t blockWords = 128;
// Slices per pass. At the end of each one all lanes wait for each other.
constexpr std::uint32_t syncPoints = 4;

// 128 words of 8 bytes are 1 KiB, which is why memoryKiB can be used as a number of blocks.
struct Block {
    std::uint64_t v[blockWords];
};

// Addition with the doubled product of the low halves on top, modulo 2^64: 3 and 5 give 3 + 5 + 2
// * 15 = 38.
constexpr std::uint64_t blaMka(std::uint64_t x, std::uint64_t y) {
    return x + y + 2 * (x & 0xFFFFFFFFull) * (y & 0xFFFFFFFFull);
}

// The BLAKE2b mixing step with the same rotations, but with blaMka in place of the plain sum and
// without message words.
inline void gb(std::uint64_t& a, std::uint64_t& b, std::uint64_t& c, std::uint64_t& d) {
    a = blaMka(a, b);
    d = rotr(d ^ a, 32);
    c = blaMka(c, d);
    b = rotr(b ^ c, 24);
    a = blaMka(a, b);
    d = rotr(d ^ a, 16);
    c = blaMka(c, d);
    b = rotr(b ^ c, 63);
}

// Mixes sixteen words of v in place, columns first and then diagonals. The indices let fillBlock()
// use it on rows and on columns of the block.
inline void round(std::uint64_t* v, int i0, int i1, int i2, int i3, int i4, int i5, int i6, int i7, int i8, int i9,
                  int i10, int i11, int i12, int i13, int i14, int i15) {
    gb(v[i0], v[i4], v[i8], v[i12]);
    gb(v[i1], v[i5], v[i9], v[i13]);
    gb(v[i2], v[i6], v[i10], v[i14]);
    gb(v[i3], v[i7], v[i11], v[i15]);
    gb(v[i0], v[i5], v[i10], v[i15]);
    gb(v[i1], v[i6], v[i11], v[i12]);
    gb(v[i2], v[i7], v[i8], v[i13]);
    gb(v[i3], v[i4], v[i9], v[i14]);
}

// The compression G of RFC 9106, 3.5; with `withXor` the new block is laid
// over what `next` held (passes after the first, version 1.3).
void fillBlock(const Block& prev, const Block& ref, Block& next, bool withXor) {
    Block r, tmp;
    for (std::size_t i = 0; i < blockWords; ++i) r.v[i] = ref.v[i] ^ prev.v[i];
    // tmp keeps the input for the closing XOR. As next is written only in the last loop, it may be
    // the same block as ref, which the address generation in fillSegment() relies on.
    tmp = r;
    if (withXor)
        for (std::size_t i = 0; i < blockWords; ++i) tmp.v[i] ^= next.v[i];
    for (int i = 0; i < 8; ++i) {
        const int b = 16 * i;
        round(r.v, b, b + 1, b + 2, b + 3, b + 4, b + 5, b + 6, b + 7, b + 8, b + 9, b + 10, b + 11, b + 12, b + 13,
              b + 14, b + 15);
    }
    // The block seen as 8 rows of 16 words: after the rows come columns two words wide. For i = 1
    // these are words 2, 3, 18, 19 and so on up to 114, 115.
    for (int i = 0; i < 8; ++i) {
        const int b = 2 * i;
        round(r.v, b, b + 1, b + 16, b + 17, b + 32, b + 33, b + 48, b + 49, b + 64, b + 65, b + 80, b + 81, b + 96,
              b + 97, b + 112, b + 113);
    }
    for (std::size_t i = 0; i < blockWords; ++i) next.v[i] = tmp.v[i] ^ r.v[i];
}

void blockFromBytes(Block& b, const std::uint8_t* bytes) {
    for (std::size_t i = 0; i < blockWords; ++i) b.v[i] = load64(bytes + 8 * i);
}

// What the threads share. Lengths are in blocks, and laneLength is four times segmentLength. The
// sizes are set before the first thread starts and then only read.
struct Instance {
    Block* memory = nullptr;
    std::uint32_t passes = 0;
    std::uint32_t lanes = 0;
    std::uint32_t laneLength = 0;
    std::uint32_t segmentLength = 0;
    std::uint32_t memoryBlocks = 0;
    std::uint32_t version = 0x13;
    Argon2Params::Variant variant = Argon2Params::Variant::id;
    KDFProgress* progress = nullptr;
    // Set by whichever thread first notices the cancelling; the others see it at their next check.
    std::atomic<bool> stop{false};
};

// Picks the position inside the reference lane. area is the number of blocks that may be chosen:
// finished slices, plus the blocks of the current segment if it is the own lane, without the block
// just before the current one. In pass 0, slice 2, with segments of 4096 and index 10, that is
// 8192 + 9 = 8201 in the own lane and 8192 in another. In the very first slice index must be at
// least 2, or area would be 0 or wrap.
std::uint32_t referenceIndex(const Instance& in, std::uint32_t pass, std::uint32_t slice, std::uint32_t index,
                             std::uint32_t pseudoRandom, bool sameLane) {
    std::uint32_t area;
    if (pass == 0) {
        if (slice == 0)
            area = index - 1;
        else if (sameLane)
            area = slice * in.segmentLength + index - 1;
        else
            area = slice * in.segmentLength - (index == 0 ? 1 : 0);
    } else {
        if (sameLane)
            area = in.laneLength - in.segmentLength + index - 1;
        else
            area = in.laneLength - in.segmentLength - (index == 0 ? 1 : 0);
    }
    std::uint64_t relative = pseudoRandom;
    // Squaring favours recent blocks. 0 leads to area - 1, the newest; 2^31 squares to 2^30 after
    // the shift, a quarter of the way back, so an area of 8192 gives 8191 - 2048 = 6143.
    relative = (relative * relative) >> 32;
    relative = area - 1 - ((area * relative) >> 32);
    // After the first pass the oldest usable block is the start of the next slice, and the count
    // wraps round the lane. With lanes of 16384, slice 1 starts at 8192; a relative 12287 gives
    // 20479 % 16384 = 4095, the last block of slice 0.
    const std::uint32_t start = pass != 0 && slice != syncPoints - 1 ? (slice + 1) * in.segmentLength : 0;
    return static_cast<std::uint32_t>((start + relative) % in.laneLength);
}

// Fills one lane's share of one slice. Different lanes may run at once, since a reference into
// another lane reaches only slices that are finished. When cancelled it returns with the segment
// partly filled.
void fillSegment(Instance& in, std::uint32_t pass, std::uint32_t lane, std::uint32_t slice) {
    // True where the references come from a counter instead of memory contents. For id that is
    // slices 0 and 1 of the first pass; from slice 2 on they depend on the data.
    const bool independent = in.variant == Argon2Params::Variant::i ||
                             (in.variant == Argon2Params::Variant::id && pass == 0 && slice < syncPoints / 2);
    Block zero{}, input{}, addresses{};
    const auto nextAddresses = [&] {
        // The counter goes up before use, so the first address block has counter 1. Each block
        // serves 128 references.
        ++input.v[6];
        fillBlock(zero, input, addresses, false);
        fillBlock(zero, addresses, addresses, false);
    };
    if (independent) {
        input.v[0] = pass;
        input.v[1] = lane;
        input.v[2] = slice;
        input.v[3] = in.memoryBlocks;
        input.v[4] = in.passes;
        input.v[5] = static_cast<std::uint64_t>(in.variant);
    }
    std::uint32_t startIndex = 0;
    if (pass == 0 && slice == 0) {
        // hash() has already filled blocks 0 and 1. Starting at 2 also skips the refill at i % 128
        // == 0, so the first addresses must be made here.
        startIndex = 2;
        if (independent) nextAddresses();
    }
    std::uint32_t current = lane * in.laneLength + slice * in.segmentLength + startIndex;
    // The first block of a lane follows the lane's last one: with lanes of 16384, current 16384
    // gets previous 32767.
    std::uint32_t previous = current % in.laneLength == 0 ? current + in.laneLength - 1 : current - 1;
    std::uint32_t reported = startIndex;
    for (std::uint32_t i = startIndex; i < in.segmentLength; ++i, ++current, ++previous) {
        // Every 64 blocks is often enough to react to cancelling without a check for each block.
        if ((i & 63) == 0) {
            if (in.stop.load(std::memory_order_relaxed) || (in.progress && in.progress->cancelled())) {
                in.stop.store(true, std::memory_order_relaxed);
                return;
            }
            if (in.progress && i > reported) {
                in.progress->advance(i - reported);
                reported = i;
            }
        }
        // After the wrap above, ++previous has run past the end of the lane. In lane 0 of 16384
        // blocks it would be 16384 when current is 1; this brings it back to 0.
        if (current % in.laneLength == 1) previous = current - 1;
        std::uint64_t pseudoRandom;
        if (independent) {
            if (i % blockWords == 0) nextAddresses();
            pseudoRandom = addresses.v[i % blockWords];
        } else {
            pseudoRandom = in.memory[previous].v[0];
        }
        std::uint32_t refLane = static_cast<std::uint32_t>((pseudoRandom >> 32) % in.lanes);
        // In the first slice the other lanes have nothing finished to refer to.
        if (pass == 0 && slice == 0) refLane = lane;
        const std::uint32_t refIndex = referenceIndex(in, pass, slice, i, static_cast<std::uint32_t>(pseudoRandom),
                                                      refLane == lane);
        const Block& ref = in.memory[static_cast<std::size_t>(in.laneLength) * refLane + refIndex];
        // Version 0x10 overwrites the old block in later passes, while 0x13 XORs the new one into
        // it.
        fillBlock(in.memory[previous], ref, in.memory[current], in.version != 0x10 && pass != 0);
    }
    // Reports the blocks since the last check. With the two seed blocks per lane that hash()
    // reports, a full run adds up to memoryBlocks * passes.
    if (in.progress) in.progress->advance(in.segmentLength - reported);
}

// The block memory: what was filled is wiped before it goes back, in every
// case. Pages never filled are left alone: touching them only to clear them
// would take as long as the first pass.
struct Memory {
    std::unique_ptr<Block[]> blocks;
    // The destructor reads the sizes through this, so it must be set once blocks is, and the
    // Instance must be declared before the Memory to outlive it.
    const Instance* in = nullptr;
    // Up to which slice of the first pass the lanes were filled; all of them
    // once a later pass began.
    std::uint32_t slicesBegun = 0;
    ~Memory() {
        if (!blocks) return;
        if (slicesBegun >= syncPoints) {
            ByteTools::wipeMemory(blocks.get(), std::size_t{in->memoryBlocks} * sizeof(Block));
            return;
        }
        // At least 2, because the seed blocks are written before any slice begins. With 2 slices
        // begun and segments of 4096, the first 8192 blocks of each lane are wiped.
        const std::size_t filled = std::max<std::size_t>(2, std::size_t{slicesBegun} * in->segmentLength);
        for (std::uint32_t lane = 0; lane < in->lanes; ++lane)
            ByteTools::wipeMemory(blocks.get() + std::size_t{lane} * in->laneLength,
                                  std::min<std::size_t>(filled, in->laneLength) * sizeof(Block));
    }
};

}  // namespace

namespace Argon2 {

SecureBytes hash(ByteView password, const Argon2Params& params, std::size_t outputLength) {
    // The lengths enter H0 as 32-bit numbers, so none may exceed this.
    constexpr std::size_t limit = 0xFFFFFFFFu;
    if (params.memoryKiB > KDF::maxMemoryKiB()) throw VaultError::kdfTooLarge(params.memoryKiB);
    if (outputLength < 4 || outputLength > limit || password.size() > limit || params.salt.size() < 8 ||
        params.salt.size() > limit || params.secret.size() > limit || params.associated.size() > limit ||
        params.iterations < 1 || params.parallelism < 1 || params.parallelism > 0xFFFFFF ||
        params.memoryKiB < 8ull * params.parallelism || (params.version != 0x10 && params.version != 0x13) ||
        !Argon2Params::variantFromRawValue(static_cast<std::uint32_t>(params.variant)))
        throw VaultError::damaged();

    Instance in;
    in.passes = params.iterations;
    in.lanes = params.parallelism;
    // Rounds down to whole segments: 100 KiB with 3 lanes gives 100 / 12 = 8 blocks per segment,
    // 32 per lane and 96 in all. H0 still takes the 100 as requested. The minimum of 8 KiB per
    // lane checked above ensures segments of at least 2 blocks, room for the seeds.
    in.segmentLength = params.memoryKiB / (syncPoints * in.lanes);
    in.laneLength = in.segmentLength * syncPoints;
    in.memoryBlocks = in.laneLength * in.lanes;
    in.version = params.version;
    in.variant = params.variant;
    in.progress = KDFProgress::current();
    if (in.progress) {
        in.progress->check();
        in.progress->begin(std::uint64_t{in.memoryBlocks} * in.passes);
    }

    Memory memory;
    // The blocks are left uninitialised, so pages are not touched before they are filled. A failed
    // allocation comes back as null and is reported like too large a request.
    memory.blocks.reset(new (std::nothrow) Block[in.memoryBlocks]);
    if (!memory.blocks) throw VaultError::kdfTooLarge(params.memoryKiB);
    memory.in = &in;
    in.memory = memory.blocks.get();

    // H0 and the first two blocks of each lane (RFC 9106, 3.2).
    std::uint8_t h0[72];
    {
        // The order of these fields is fixed by the algorithm; changing it changes every key. The
        // length in front of each input keeps "ab" with "c" apart from "a" with "bc".
        Blake2b b(64);
        b.update32(in.lanes);
        b.update32(static_cast<std::uint32_t>(outputLength));
        b.update32(params.memoryKiB);
        b.update32(params.iterations);
        b.update32(params.version);
        b.update32(static_cast<std::uint32_t>(params.variant));
        b.update32(static_cast<std::uint32_t>(password.size()));
        b.update(password);
        b.update32(static_cast<std::uint32_t>(params.salt.size()));
        b.update(params.salt);
        b.update32(static_cast<std::uint32_t>(params.secret.size()));
        b.update(params.secret);
        b.update32(static_cast<std::uint32_t>(params.associated.size()));
        b.update(params.associated);
        b.final(h0);
    }
    std::uint8_t blockBytes[1024];
    for (std::uint32_t lane = 0; lane < in.lanes; ++lane)
        for (std::uint32_t k = 0; k < 2; ++k) {
            // The 64 bytes of the digest are followed by the block number and the lane, which
            // makes each seed block different.
            store32(h0 + 64, k);
            store32(h0 + 68, lane);
            blake2bLong(blockBytes, sizeof blockBytes, ByteView(h0, sizeof h0));
            blockFromBytes(in.memory[static_cast<std::size_t>(lane) * in.laneLength + k], blockBytes);
        }
    ByteTools::wipeMemory(h0, sizeof h0);
    if (in.progress) in.progress->advance(2ull * in.lanes);

    // Lanes side by side within a slice; the slices one after another.
    const unsigned threads =
        std::max(1u, std::min({in.lanes, std::thread::hardware_concurrency(), 16u}));
    // The number of threads does not affect the result, as lanes within a slice never read each
    // other's unfinished blocks.
    for (std::uint32_t pass = 0; pass < in.passes && !in.stop; ++pass)
        for (std::uint32_t slice = 0; slice < syncPoints && !in.stop; ++slice) {
            // Noted before the filling starts, so that a slice broken off halfway is wiped too.
            // Pass 0, slice 1 gives 2; pass 1, slice 0 gives 5, which means all memory.
            memory.slicesBegun = std::max(memory.slicesBegun, pass * syncPoints + slice + 1);
            if (threads == 1) {
                for (std::uint32_t lane = 0; lane < in.lanes && !in.stop; ++lane) fillSegment(in, pass, lane, slice);
                continue;
            }
            // Hands out each lane once; a thread that finishes early takes the next one.
            std::atomic<std::uint32_t> nextLane{0};
            const auto work = [&] {
                for (std::uint32_t lane; (lane = nextLane.fetch_add(1)) < in.lanes && !in.stop;)
                    fillSegment(in, pass, lane, slice);
            };
            std::vector<std::thread> helpers;
            for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work);
            // The calling thread works as well, which is why one helper fewer than threads is
            // started.
            work();
            for (std::thread& t : helpers) t.join();
        }
    // Checked only after all helpers are joined, so no thread still uses the memory when the
    // exception releases it.
    if (in.stop) {
        ByteTools::wipeMemory(blockBytes, sizeof blockBytes);
        throw KDFProgress::Cancelled();
    }

    // The last blocks of all lanes, XORed, give the tag.
    Block last = in.memory[in.laneLength - 1];
    // Lane 0 is already in last. With 2 lanes of 16384 blocks, blocks 16383 and 32767 are
    // combined.
    for (std::uint32_t lane = 1; lane < in.lanes; ++lane) {
        const Block& b = in.memory[static_cast<std::size_t>(lane) * in.laneLength + in.laneLength - 1];
        for (std::size_t i = 0; i < blockWords; ++i) last.v[i] ^= b.v[i];
    }
    for (std::size_t i = 0; i < blockWords; ++i) store64(blockBytes + 8 * i, last.v[i]);
    ByteTools::wipeMemory(&last, sizeof last);
    SecureBytes out(outputLength, 0);
    // The output length goes into this hash as well as into H0, so a shorter key is not the
    // beginning of a longer one.
    blake2bLong(out.data(), outputLength, ByteView(blockBytes, sizeof blockBytes));
    ByteTools::wipeMemory(blockBytes, sizeof blockBytes);
    return out;
}

}  // namespace Argon2
