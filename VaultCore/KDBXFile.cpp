#include "VaultCore/KDBXFile.h"

#include <openssl/evp.h>

#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "VaultCore/ChaCha20.h"
#include "VaultCore/Digest.h"
#include "VaultCore/KDFProgress.h"
#include "VaultCore/SecureRandom.h"
#include "VaultCore/VaultError.h"

namespace {

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

}  // namespace

Bytes KDBXFile::aesCBC(Operation operation, ByteView key, ByteView iv, ByteView data) {
    if (key.size() != 32 || iv.size() != 16) throw VaultError::damaged();
    if (data.size() > static_cast<std::size_t>(INT_MAX) - 32) throw VaultError::damaged();
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> ctx(EVP_CIPHER_CTX_new());
    const int encrypt = operation == Operation::encrypt ? 1 : 0;
    Bytes out(data.size() + 16);
    int length = 0;
    int finalLength = 0;
    const bool ok = ctx && EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encrypt) == 1 &&
                    EVP_CipherUpdate(ctx.get(), out.data(), &length, data.data(), static_cast<int>(data.size())) == 1 &&
                    EVP_CipherFinal_ex(ctx.get(), out.data() + length, &finalLength) == 1;
    if (!ok) {
        ByteTools::wipe(out);
        throw VaultError::damaged();
    }
    // Shrinking leaves the tail in the buffer: clear it before cutting.
    const std::size_t total = static_cast<std::size_t>(length + finalLength);
    ByteTools::wipe(std::span(out).subspan(total));
    out.resize(total);
    return out;
}

namespace {

const std::uint64_t headerBlockIndex = 0xFFFFFFFFFFFFFFFFull;

// Clears a buffer of plain payload however the function is left.
struct WipeOnExit {
    Bytes& bytes;
    ~WipeOnExit() { ByteTools::wipe(bytes); }
};

void append(Bytes& out, ByteView data) { out.insert(out.end(), data.begin(), data.end()); }

void appendUInt32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

const Bytes& twofishIdentifier() {
    static const Bytes id = *ByteTools::fromHex("ad68f29f576f4bb9a36ad47af965346c");
    return id;
}

struct Keys {
    SecureBytes master;
    SecureBytes hmacBase;
};

Keys deriveKeys(ByteView masterSeed, ByteView transformed) {
    static const std::uint8_t one = 1;
    return {Digest::hash(Digest::Algorithm::sha256, {masterSeed, transformed}),
            Digest::hash(Digest::Algorithm::sha512, {masterSeed, transformed, ByteView(&one, 1)})};
}

SecureBytes headerHMAC(ByteView header, ByteView baseKey) {
    const SecureBytes key = KDBXFile::hmacBlockKey(headerBlockIndex, baseKey);
    return Digest::hmac(Digest::Algorithm::sha256, key, {header});
}

SecureBytes blockHMAC(std::uint64_t index, ByteView data, ByteView baseKey) {
    const SecureBytes key = KDBXFile::hmacBlockKey(index, baseKey);
    const Bytes number = ByteTools::uint64LE(index);
    const Bytes length = ByteTools::uint32LE(static_cast<std::uint32_t>(data.size()));
    return Digest::hmac(Digest::Algorithm::sha256, key, {number, length, data});
}

// The payload's cipher applied in place, piece after piece. AES-CBC runs
// without padding here: every piece is a whole number of blocks, and the
// caller pads or unpads.
class PayloadCipher {
public:
    PayloadCipher(KDBXFile::Cipher cipher, ByteView key, ByteView iv, KDBXFile::Operation operation) {
        if (cipher == KDBXFile::Cipher::chacha20) {
            chacha_.emplace(key, iv, 0);
            return;
        }
        if (key.size() != 32 || iv.size() != 16) throw VaultError::damaged();
        aes_.reset(EVP_CIPHER_CTX_new());
        const int encrypt = operation == KDBXFile::Operation::encrypt ? 1 : 0;
        if (!aes_ || EVP_CipherInit_ex(aes_.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encrypt) != 1 ||
            EVP_CIPHER_CTX_set_padding(aes_.get(), 0) != 1)
            throw VaultError::damaged();
    }

    void apply(std::span<std::uint8_t> data) {
        if (chacha_) {
            chacha_->applyInPlace(data);
            return;
        }
        if (data.size() % 16 != 0) throw VaultError::damaged();
        for (std::size_t at = 0; at < data.size();) {
            const std::size_t n = std::min<std::size_t>(data.size() - at, std::size_t{1} << 30);
            int length = 0;
            if (EVP_CipherUpdate(aes_.get(), data.data() + at, &length, data.data() + at, static_cast<int>(n)) != 1 ||
                static_cast<std::size_t>(length) != n)
                throw VaultError::damaged();
            at += n;
        }
    }

private:
    std::optional<ChaCha20> chacha_;
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> aes_;
};

}  // namespace

const Bytes& KDBXFile::cipherIdentifier(Cipher cipher) {
    static const Bytes chacha = *ByteTools::fromHex("d6038a2b8b6f4cb5a524339a31dbb59a");
    static const Bytes aes = *ByteTools::fromHex("31c1f2e6bf714350be5805216afc5aff");
    return cipher == Cipher::chacha20 ? chacha : aes;
}

void KDBXFile::appendHeaderField(Bytes& out, std::uint8_t id, ByteView data) {
    if (data.size() > 0xFFFFFFFFu) throw VaultError::damaged();
    out.push_back(id);
    appendUInt32(out, static_cast<std::uint32_t>(data.size()));
    append(out, data);
}

SecureBytes KDBXFile::hmacBlockKey(std::uint64_t index, ByteView baseKey) {
    const Bytes number = ByteTools::uint64LE(index);
    return Digest::hash(Digest::Algorithm::sha512, {number, baseKey});
}

namespace {

// Verifies the HMAC blocks from the reader's position on and moves their
// data down over the block heads, in the very buffer the reader reads.
// Gives the end of the joined data, which starts where the reader stood.
std::size_t joinBlocks(std::span<std::uint8_t> bytes, ByteReader& r, ByteView baseKey) {
    auto end = static_cast<std::size_t>(r.position());
    for (std::uint64_t index = 0;; ++index) {
        const ByteView stored = r.readView(32);
        const std::uint32_t length = r.readUInt32();
        if (length & 0x80000000u) throw VaultError::damaged();
        const ByteView data = r.readView(length);
        if (!ByteTools::constantTimeEquals(blockHMAC(index, data, baseKey), stored)) throw VaultError::damaged();
        if (length == 0) return end;
        std::memmove(bytes.data() + end, data.data(), length);
        end += length;
    }
}

// Appends the head of a block of n bytes, its HMAC left to sealBlock;
// gives where the block starts.
std::size_t beginBlock(Bytes& out, std::size_t n) {
    const std::size_t at = out.size();
    out.resize(at + 32);
    appendUInt32(out, static_cast<std::uint32_t>(n));
    return at;
}

// Fills in the HMAC of the block at `at`, once its data stands behind it.
void sealBlock(Bytes& out, std::size_t at, std::uint64_t index, ByteView baseKey) {
    const std::size_t n = ByteTools::readUInt32LE(out.data() + at + 32);
    const SecureBytes mac = blockHMAC(index, ByteView(out).subspan(at + 36, n), baseKey);
    std::copy(mac.begin(), mac.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

Bytes KDBXFile::readHMACBlocks(ByteReader& reader, ByteView baseKey) {
    const ByteView rest = reader.bytes().subspan(static_cast<std::size_t>(reader.position()));
    Bytes out(rest.begin(), rest.end());
    ByteReader own(out);
    out.resize(joinBlocks(out, own, baseKey));
    // The caller's reader stands after the last block, as if it had read them.
    reader.readView(own.position());
    return out;
}

Bytes KDBXFile::writeHMACBlocks(ByteView data, ByteView baseKey) {
    Bytes out;
    out.reserve(data.size() + (data.size() / blockSize + 2) * 36);
    std::uint64_t index = 0;
    for (std::size_t at = 0; at < data.size(); at += blockSize, ++index) {
        const ByteView block = data.subspan(at, std::min(blockSize, data.size() - at));
        const std::size_t head = beginBlock(out, block.size());
        append(out, block);
        sealBlock(out, head, index, baseKey);
    }
    sealBlock(out, beginBlock(out, 0), index, baseKey);
    return out;
}

std::uint32_t KDBXFile::crc32(ByteView data) {
    // zlib's table-driven CRC is the gzip CRC (reflected 0xEDB88320).
    uLong crc = ::crc32(0L, Z_NULL, 0);
    for (std::size_t at = 0; at < data.size();) {
        const std::size_t n = std::min<std::size_t>(data.size() - at, 1u << 30);
        crc = ::crc32(crc, data.data() + at, static_cast<uInt>(n));
        at += n;
    }
    return static_cast<std::uint32_t>(crc);
}

Bytes KDBXFile::gzip(ByteView data) { return gzip({data}); }

struct KDBXFile::GzipWriter::Zustand {
    z_stream z{};
};

namespace {

// Each piece of output twice the size of the one before, up to 64 MiB: a
// small vault takes small pieces, and a large one takes pieces that the
// allocator maps and gives back on their own, not heap that stays resident
// after they are let go.
std::size_t nextChunkSize(std::size_t previous) {
    return std::min<std::size_t>(std::max<std::size_t>(2 * previous, 65536), std::size_t{64} << 20);
}

// Room for `more` bytes at the end of `chunk` within its capacity, touched
// a mebibyte at a time as it fills. False when the capacity is used up.
bool growWithin(Bytes& chunk, std::size_t used) {
    if (used < chunk.size()) return true;
    if (chunk.size() == chunk.capacity()) return false;
    chunk.resize(std::min(chunk.capacity(), chunk.size() + (std::size_t{1} << 20)));
    return true;
}

}  // namespace

KDBXFile::GzipWriter::GzipWriter(std::size_t expectedInput) : z_(std::make_unique<Zustand>()) {
    if (deflateInit2(&z_->z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        z_.reset();
        throw VaultError::damaged();
    }
    crc_ = static_cast<std::uint32_t>(::crc32(0L, Z_NULL, 0));
    // XML packs many times over: the output starts at a fraction of the
    // input and goes on in pieces, never copied while it grows.
    Bytes first;
    first.reserve(10 + std::min<std::size_t>({deflateBound(&z_->z, static_cast<uLong>(expectedInput)),
                                              expectedInput / 8 + 65536, std::size_t{64} << 20}));
    first.assign({0x1F, 0x8B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF});
    chunks_.push_back(std::move(first));
    used_ = 10;
}

KDBXFile::GzipWriter::~GzipWriter() {
    if (z_) deflateEnd(&z_->z);
    if (!done_)
        for (Bytes& c : chunks_) ByteTools::wipe(c);
}

void KDBXFile::GzipWriter::run(int flush) {
    z_stream& z = z_->z;
    int status = Z_OK;
    do {
        if (!growWithin(chunks_.back(), used_)) {
            const std::size_t size = nextChunkSize(chunks_.back().capacity());
            chunks_.emplace_back();
            chunks_.back().reserve(size);
            used_ = 0;
            growWithin(chunks_.back(), used_);
        }
        Bytes& out = chunks_.back();
        z.next_out = out.data() + used_;
        z.avail_out = static_cast<uInt>(out.size() - used_);
        status = deflate(&z, flush);
        used_ = static_cast<std::size_t>(z.next_out - out.data());
    } while (status == Z_OK && (z.avail_in > 0 || flush == Z_FINISH || z.avail_out == 0));
    if (flush == Z_FINISH ? status != Z_STREAM_END : (status != Z_OK && status != Z_BUF_ERROR))
        throw VaultError::damaged();
}

void KDBXFile::GzipWriter::add(ByteView piece) {
    if (done_) throw VaultError::damaged();
    std::size_t at = 0;
    while (at < piece.size()) {
        const auto in = static_cast<uInt>(std::min<std::size_t>(piece.size() - at, 1u << 30));
        z_->z.next_in = const_cast<Bytef*>(piece.data() + at);
        z_->z.avail_in = in;
        crc_ = static_cast<std::uint32_t>(::crc32(crc_, piece.data() + at, in));
        at += in;
        total_ += in;
        run(Z_NO_FLUSH);
    }
}

std::vector<Bytes> KDBXFile::GzipWriter::finishInPieces() {
    if (done_) throw VaultError::damaged();
    z_->z.next_in = nullptr;
    z_->z.avail_in = 0;
    run(Z_FINISH);
    done_ = true;
    Bytes& last = chunks_.back();
    ByteTools::wipe(std::span(last).subspan(used_));
    last.resize(used_);
    appendUInt32(last, crc_);
    appendUInt32(last, static_cast<std::uint32_t>(total_));
    return std::move(chunks_);
}

Bytes KDBXFile::GzipWriter::finish() {
    std::vector<Bytes> pieces = finishInPieces();
    if (pieces.size() == 1) return std::move(pieces.front());
    std::size_t total = 0;
    for (const Bytes& p : pieces) total += p.size();
    Bytes out;
    out.reserve(total);
    for (Bytes& p : pieces) {
        append(out, p);
        ByteTools::wipe(p);
        Bytes().swap(p);
    }
    return out;
}

Bytes KDBXFile::gzip(std::initializer_list<ByteView> pieces) {
    std::size_t total = 0;
    for (const ByteView piece : pieces) total += piece.size();
    GzipWriter g(total);
    for (const ByteView piece : pieces) g.add(piece);
    return g.finish();
}

void KDBXFile::gunzipInPieces(ByteView data, std::size_t limit, const std::function<void(std::span<std::uint8_t>)>& take) {
    ByteReader r(data);
    const Bytes head = r.read(3);
    if (head[0] != 0x1F || head[1] != 0x8B || head[2] != 8) throw VaultError::damaged();
    const std::uint8_t flags = r.read(1)[0];
    r.readView(6);
    if (flags & 0x04) {
        const ByteView n = r.readView(2);
        r.readView(n[0] | n[1] << 8);
    }
    for (const std::uint8_t bit : {0x08, 0x10}) {
        if (!(flags & bit)) continue;
        while (r.readView(1)[0] != 0) {
        }
    }
    if (flags & 0x02) r.readView(2);
    if (r.remaining() < 8) throw VaultError::damaged();
    const ByteView rest = r.readView(r.remaining());
    // A member that claims more than the limit is refused before anything
    // is unpacked. It may claim less than it holds, so every piece is
    // checked against it as well.
    const std::uint32_t storedLength = ByteTools::readUInt32LE(rest.data() + rest.size() - 4);
    if (storedLength > limit) throw VaultError::tooLarge(limit);

    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) throw VaultError::damaged();
    std::array<std::uint8_t, 65536> piece;
    struct Cleanup {
        z_stream& z;
        std::array<std::uint8_t, 65536>& piece;
        ~Cleanup() {
            inflateEnd(&z);
            ByteTools::wipe(piece);
        }
    } cleanup{z, piece};
    std::size_t used = 0, total = 0;
    uLong crc = ::crc32(0L, Z_NULL, 0);
    for (;;) {
        const auto in = static_cast<uInt>(std::min<std::size_t>(rest.size() - used, 1u << 30));
        z.next_in = const_cast<Bytef*>(rest.data() + used);
        z.avail_in = in;
        z.next_out = piece.data();
        z.avail_out = static_cast<uInt>(piece.size());
        const int status = inflate(&z, Z_NO_FLUSH);
        used += in - z.avail_in;
        const std::size_t produced = piece.size() - z.avail_out;
        if (status != Z_OK && status != Z_STREAM_END) throw VaultError::damaged();
        if (produced > storedLength - total) throw VaultError::damaged();
        total += produced;
        crc = ::crc32(crc, piece.data(), static_cast<uInt>(produced));
        if (produced > 0) {
            take(std::span(piece).first(produced));
            ByteTools::wipeMemory(piece.data(), produced);
        }
        if (status == Z_STREAM_END) break;
    }
    // Exactly the trailer must follow the stream: a second member or data
    // after the first is not part of this payload.
    if (rest.size() - used != 8) throw VaultError::damaged();
    const std::uint32_t storedCRC = ByteTools::readUInt32LE(rest.data() + used);
    if (static_cast<std::uint32_t>(crc) != storedCRC || total != storedLength) throw VaultError::damaged();
}

Bytes KDBXFile::gunzip(ByteView data, std::size_t limit) {
    Bytes out;
    bool done = false;
    struct Cleanup {
        Bytes& out;
        bool& done;
        ~Cleanup() {
            if (!done) ByteTools::wipe(out);
        }
    } cleanup{out, done};
    gunzipInPieces(data, limit, [&](std::span<std::uint8_t> piece) {
        // The stored length sizes the output once: nothing is copied while it grows.
        if (out.capacity() == 0) out.reserve(ByteTools::readUInt32LE(data.data() + data.size() - 4));
        out.insert(out.end(), piece.begin(), piece.end());
    });
    done = true;
    return out;
}

namespace {

// The outer header, the key check and the decryption: the record's outer
// fields are set, `payload` (the caller wipes it) holds what was stored,
// packed or not.
// The outer header up to its HMAC: the record's outer fields are set, the
// reader stands at the first block and `iv` is the stored IV.
Keys openHeader(ByteView file, ByteView compositeKey, std::optional<ByteView> transformedKey, KDBXFile& result,
                ByteReader& r, ByteView& ivOut) {
    if (file.empty()) throw VaultError::notAVault();
    if (file.size() < 12) throw VaultError::damaged();
    const std::uint32_t s1 = r.readUInt32();
    const std::uint32_t s2 = r.readUInt32();
    if (s1 != KDBXFile::signature1 || s2 != KDBXFile::signature2) throw VaultError::notAVault();
    const ByteView version = r.readView(4);
    result.minorVersion = static_cast<std::uint16_t>(version[0] | version[1] << 8);
    const auto major = static_cast<std::uint16_t>(version[2] | version[3] << 8);
    if (major != 4) throw VaultError::unsupportedVersion(major);

    // Outer header.
    if (r.remaining() == 0) throw VaultError::damaged();
    std::optional<ByteView> cipherField, masterSeed, iv;
    std::optional<std::uint32_t> compression;
    std::optional<VariantDictionary> kdfDictionary;
    for (;;) {
        const std::uint8_t id = r.readView(1)[0];
        if (r.remaining() < 4) throw VaultError::damaged();
        const std::uint32_t length = r.readUInt32();
        if (length > r.remaining()) throw VaultError::damaged();
        const ByteView data = r.readView(length);
        if (id == 0) break;
        switch (id) {
            case 2: cipherField = data; break;
            case 3:
                if (data.size() != 4) throw VaultError::damaged();
                compression = ByteTools::readUInt32LE(data.data());
                break;
            case 4: masterSeed = data; break;
            case 7: iv = data; break;
            case 11: kdfDictionary = VariantDictionary::parse(data); break;
            case 12: result.publicCustomData = VariantDictionary::parse(data); break;
            default: throw VaultError::damaged();
        }
        if (r.remaining() == 0) throw VaultError::damaged();
    }
    const ByteView header = file.first(static_cast<std::size_t>(r.position()));
    const ByteView storedHash = r.readView(32);
    if (!ByteTools::constantTimeEquals(Digest::sha256(header), storedHash)) throw VaultError::damaged();

    if (!cipherField) throw VaultError::damaged();
    if (std::ranges::equal(*cipherField, KDBXFile::cipherIdentifier(KDBXFile::Cipher::chacha20)))
        result.cipher = KDBXFile::Cipher::chacha20;
    else if (std::ranges::equal(*cipherField, KDBXFile::cipherIdentifier(KDBXFile::Cipher::aes256)))
        result.cipher = KDBXFile::Cipher::aes256;
    else if (std::ranges::equal(*cipherField, twofishIdentifier()))
        throw VaultError::unsupportedCipher("Twofish");
    else
        throw VaultError::unsupportedCipher(ByteTools::hexString(*cipherField));

    const std::size_t ivLength = result.cipher == KDBXFile::Cipher::chacha20 ? 12 : 16;
    if (!masterSeed || masterSeed->size() != 32 || !iv || iv->size() != ivLength || compression.value_or(0) > 1 ||
        !kdfDictionary)
        throw VaultError::damaged();
    result.compressed = compression.value_or(0) == 1;
    result.kdf = KDF(*kdfDictionary);

    SecureBytes ownTransformed;
    if (!transformedKey) ownTransformed = result.kdf.transform(compositeKey);
    const ByteView transformed = transformedKey ? *transformedKey : ByteView(ownTransformed);
    const Keys keys = deriveKeys(*masterSeed, transformed);

    const ByteView storedHMAC = r.readView(32);
    if (!ByteTools::constantTimeEquals(headerHMAC(header, keys.hmacBase), storedHMAC)) throw VaultError::wrongKey();
    ivOut = *iv;
    return keys;
}

// The payload in the file's own buffer: the blocks move down over their
// HMACs, are decrypted where they stand, and the padding is cut off.
std::span<std::uint8_t> openPayloadInPlace(std::span<std::uint8_t> file, ByteView compositeKey,
                                           std::optional<ByteView> transformedKey, KDBXFile& result) {
    ByteReader r(file);
    ByteView iv;
    const Keys keys = openHeader(file, compositeKey, transformedKey, result, r, iv);
    const auto start = static_cast<std::size_t>(r.position());
    const std::size_t end = joinBlocks(file, r, keys.hmacBase);
    std::span<std::uint8_t> payload = file.subspan(start, end - start);
    PayloadCipher(result.cipher, keys.master, iv, KDBXFile::Operation::decrypt).apply(payload);
    if (result.cipher == KDBXFile::Cipher::aes256) {
        const std::size_t pad = payload.empty() ? 0 : payload.back();
        if (pad == 0 || pad > 16 || pad > payload.size() ||
            !std::all_of(payload.end() - static_cast<std::ptrdiff_t>(pad), payload.end(),
                         [&](std::uint8_t b) { return b == pad; }))
            throw VaultError::damaged();
        payload = payload.first(payload.size() - pad);
    }
    return payload;
}

// The end of the inner header: the inner stream must be ChaCha20 with a key.
void checkInnerStream(const std::optional<std::uint32_t>& streamId, bool hasKey) {
    if (!streamId) throw VaultError::damaged();
    if (*streamId == 2) throw VaultError::unsupportedCipher("Salsa20");
    if (*streamId != 3 || !hasKey) throw VaultError::damaged();
}

// The inner header's fields up to and with its end field.
void readInnerHeader(ByteReader& inner, KDBXFile& result) {
    std::optional<std::uint32_t> streamId;
    std::optional<ByteView> streamKey;
    for (;;) {
        if (inner.remaining() == 0) throw VaultError::damaged();
        const std::uint8_t id = inner.readView(1)[0];
        const std::uint32_t length = inner.readUInt32();
        const ByteView data = inner.readView(length);
        if (id == 0) break;
        switch (id) {
            case 1:
                if (data.size() != 4) throw VaultError::damaged();
                streamId = ByteTools::readUInt32LE(data.data());
                break;
            case 2: streamKey = data; break;
            case 3:
                if (data.empty()) throw VaultError::damaged();
                result.binaries.push_back({(data[0] & 1) != 0, Bytes(data.begin() + 1, data.end())});
                break;
            default: throw VaultError::damaged();
        }
    }
    checkInnerStream(streamId, streamKey && !streamKey->empty());
    result.innerKey.assign(streamKey->begin(), streamKey->end());
}

// The inner header read as the unpacked pieces arrive: each attachment goes
// straight from the pieces into its own buffer, so that it is held once and
// never in a header buffer beside it.
class InnerHeaderStream {
public:
    // `total`: how many unpacked bytes there are at most (0: not known).
    // With `expected`, attachments are compared with these instead of kept.
    InnerHeaderStream(KDBXFile& result, std::size_t total, const std::vector<KDBXFile::Binary>* expected = nullptr)
        : result_(result), total_(total), expected_(expected) {}
    ~InnerHeaderStream() { ByteTools::wipe(small_); }
    InnerHeaderStream(const InnerHeaderStream&) = delete;
    InnerHeaderStream& operator=(const InnerHeaderStream&) = delete;

    bool done() const { return done_; }
    // In comparing: whether the attachments were exactly the expected ones.
    bool sameBinaries() const { return same_ && done_ && expected_ && count_ == expected_->size(); }

    // How many bytes of the piece belong to the header.
    std::size_t feed(std::span<const std::uint8_t> piece) {
        std::size_t at = 0;
        while (at < piece.size() && !done_) {
            if (!inField_) {
                const std::size_t n = std::min(fieldHead_.size() - headHave_, piece.size() - at);
                std::copy_n(piece.data() + at, n, fieldHead_.data() + headHave_);
                headHave_ += n;
                at += n;
                if (headHave_ < fieldHead_.size()) break;
                headHave_ = 0;
                beginField(fieldHead_[0], ByteTools::readUInt32LE(fieldHead_.data() + 1));
                if (left_ == 0) endField();
                continue;
            }
            std::size_t n = std::min<std::size_t>(left_, piece.size() - at);
            if (id_ == 3) {
                if (flagPending_) {
                    const bool flag = (piece[at] & 1) != 0;
                    if (!expected_)
                        result_.binaries.back().isProtected = flag;
                    else if (same_ && (*expected_)[count_ - 1].isProtected != flag)
                        same_ = false;
                    flagPending_ = false;
                    ++at;
                    --left_;
                    --n;
                }
                if (expected_)
                    compare(piece.subspan(at, n));
                else
                    result_.binaries.back().data.insert(result_.binaries.back().data.end(), piece.data() + at,
                                                        piece.data() + at + n);
            } else if (id_ != 0) {
                small_.insert(small_.end(), piece.data() + at, piece.data() + at + n);
            }
            at += n;
            left_ -= static_cast<std::uint32_t>(n);
            if (left_ == 0) endField();
        }
        seen_ += at;
        return at;
    }

private:
    void compare(std::span<const std::uint8_t> data) {
        if (!same_) return;
        const KDBXFile::Binary& b = (*expected_)[count_ - 1];
        if (!std::equal(data.begin(), data.end(), b.data.begin() + static_cast<std::ptrdiff_t>(compared_))) same_ = false;
        compared_ += data.size();
    }

    void beginField(std::uint8_t id, std::uint32_t length) {
        id_ = id;
        left_ = length;
        inField_ = true;
        ByteTools::wipe(small_);
        small_.clear();
        switch (id) {
            case 0: case 1: case 2: break;
            case 3: {
                if (length == 0) throw VaultError::damaged();
                flagPending_ = true;
                if (expected_) {
                    // One past the last to compare: the first piece checks the flag.
                    same_ = same_ && count_ < expected_->size() && (*expected_)[count_].data.size() == length - 1;
                    compared_ = 0;
                    ++count_;
                    break;
                }
                result_.binaries.emplace_back();
                // Sized once, never beyond what the payload can still hold.
                const std::size_t room = total_ > seen_ ? total_ - seen_ : 0;
                result_.binaries.back().data.reserve(std::min<std::size_t>(length - 1, room));
                break;
            }
            default: throw VaultError::damaged();
        }
    }

    void endField() {
        inField_ = false;
        switch (id_) {
            case 0:
                checkInnerStream(streamId_, hasKey_);
                done_ = true;
                break;
            case 1:
                if (small_.size() != 4) throw VaultError::damaged();
                streamId_ = ByteTools::readUInt32LE(small_.data());
                break;
            case 2:
                hasKey_ = !small_.empty();
                result_.innerKey.assign(small_.begin(), small_.end());
                break;
            default: break;
        }
        ByteTools::wipe(small_);
        small_.clear();
    }

    KDBXFile& result_;
    std::size_t total_;
    const std::vector<KDBXFile::Binary>* expected_;
    std::size_t count_ = 0;
    std::size_t compared_ = 0;
    bool same_ = true;
    std::size_t seen_ = 0;
    std::array<std::uint8_t, 5> fieldHead_{};
    std::size_t headHave_ = 0;
    std::uint8_t id_ = 0;
    std::uint32_t left_ = 0;
    bool inField_ = false;
    bool flagPending_ = false;
    bool done_ = false;
    bool hasKey_ = false;
    std::optional<std::uint32_t> streamId_;
    Bytes small_;
};

}  // namespace

KDBXFile KDBXFile::read(ByteView file, ByteView compositeKey, std::optional<ByteView> transformedKey,
                        MemoryBudget* budget) {
    KDBXFile result;
    Bytes payload(file.begin(), file.end());
    WipeOnExit wipePayload{payload};
    const std::span<std::uint8_t> stored = openPayloadInPlace(payload, compositeKey, transformedKey, result);
    MemoryBudget ownBudget = MemoryBudget::forFile(file.size());
    MemoryBudget& spend = budget ? *budget : ownBudget;
    if (result.compressed) {
        Bytes unpacked = gunzip(stored, std::min(spend.left(), maxPayload));
        ByteTools::wipe(payload);
        payload.swap(unpacked);
    } else {
        // The stored payload takes over the front of the buffer.
        std::memmove(payload.data(), stored.data(), stored.size());
        ByteTools::wipe(std::span(payload).subspan(stored.size()));
        payload.resize(stored.size());
    }
    if (payload.size() > maxPayload) throw VaultError::tooLarge(maxPayload);
    spend.take(payload.size());

    // Inner header.
    if (payload.empty()) throw VaultError::damaged();
    ByteReader inner(payload);
    readInnerHeader(inner, result);
    // The XML moves down to the front of the payload buffer and takes it
    // over, instead of being copied beside it; the bytes behind it are wiped.
    const auto start = static_cast<std::size_t>(inner.position());
    const std::size_t length = payload.size() - start;
    std::memmove(payload.data(), payload.data() + start, length);
    ByteTools::wipe(std::span(payload).subspan(length));
    payload.resize(length);
    result.xml.swap(payload);
    return result;
}

namespace {

// Hands the stored payload on: the inner header as it comes (compared with
// `expected` when given), then the XML in pieces. Every byte of the payload
// is spent afterwards.
void payloadInPieces(KDBXFile& result, std::span<std::uint8_t> payload, MemoryBudget* budget,
                     const std::vector<KDBXFile::Binary>* expected, bool* sameBinaries,
                     const std::function<void(const KDBXFile&)>& headRead,
                     const std::function<void(std::span<std::uint8_t>)>& xmlPiece) {
    // Reading a hostile document can take long: it shows how far it is and
    // stops between two pieces once the work is cancelled.
    KDFProgress* const progress = KDFProgress::current();
    if (progress) progress->check();
    const bool sized = !result.compressed || payload.size() >= 4;
    const std::size_t total = !sized             ? 0
                              : result.compressed ? ByteTools::readUInt32LE(payload.data() + payload.size() - 4)
                                                  : payload.size();
    if (progress) progress->beginReading(total);
    // The inner header as it comes, then the XML.
    InnerHeaderStream head(result, total, expected);
    const auto take = [&](std::span<std::uint8_t> piece) {
        if (progress) progress->check();
        std::span<std::uint8_t> xml = piece;
        if (!head.done()) {
            xml = piece.subspan(head.feed(piece));
            if (head.done()) headRead(result);
        }
        if (!xml.empty()) xmlPiece(xml);
        if (progress) progress->advanceReading(piece.size());
    };
    if (result.compressed) {
        // As read takes it: the whole payload, from a budget that bounds how
        // far a small file may unpack.
        const std::size_t limit = budget ? std::min(budget->left(), KDBXFile::maxPayload) : KDBXFile::maxPayload;
        KDBXFile::gunzipInPieces(payload, limit, [&](std::span<std::uint8_t> piece) {
            if (budget) budget->take(piece.size());
            take(piece);
        });
    } else {
        if (payload.size() > KDBXFile::maxPayload) throw VaultError::tooLarge(KDBXFile::maxPayload);
        if (budget) budget->take(payload.size());
        // A mebibyte at a time, each wiped once handed on and its whole pages
        // given back, so that document and tree never stand side by side.
        const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        std::uintptr_t released = reinterpret_cast<std::uintptr_t>(payload.data());
        for (std::size_t at = 0; at < payload.size();) {
            const std::size_t n = std::min<std::size_t>(payload.size() - at, std::size_t{1} << 20);
            take(payload.subspan(at, n));
            ByteTools::wipeMemory(payload.data() + at, n);
            at += n;
            const std::uintptr_t from = (released + pageSize - 1) / pageSize * pageSize;
            const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(payload.data()) + at) / pageSize * pageSize;
            if (to > from) {
                madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
                released = to;
            }
        }
    }
    if (!head.done()) throw VaultError::damaged();
    if (sameBinaries) *sameBinaries = head.sameBinaries();
    if (progress) progress->check();
}

}  // namespace

namespace {

// Verified, decrypted and handed on in the file's own buffer, whose
// payload is spent afterwards.
KDBXFile readInPlace(std::span<std::uint8_t> file, ByteView compositeKey, std::optional<ByteView> transformedKey,
                     MemoryBudget* budget, const std::vector<KDBXFile::Binary>* expected, bool* sameBinaries,
                     const std::function<void(const KDBXFile&)>& headRead,
                     const std::function<void(std::span<std::uint8_t>)>& xmlPiece) {
    KDBXFile result;
    std::span<std::uint8_t> payload;
    bool wiped = false;
    struct Wipe {
        std::span<std::uint8_t>& bytes;
        bool& wiped;
        ~Wipe() {
            if (!wiped) ByteTools::wipe(bytes);
        }
    } wipe{payload, wiped};
    payload = openPayloadInPlace(file, compositeKey, transformedKey, result);
    payloadInPieces(result, payload, budget, expected, sameBinaries, headRead, xmlPiece);
    // Not packed, every byte was wiped as it was handed on and its pages
    // given back: wiping again would only bring them back.
    wiped = !result.compressed;
    return result;
}

}  // namespace

KDBXFile KDBXFile::readInPieces(ByteView file, ByteView compositeKey, std::optional<ByteView> transformedKey,
                                const std::function<void(const KDBXFile&)>& headRead,
                                const std::function<void(std::span<std::uint8_t>)>& xmlPiece, MemoryBudget* budget) {
    Bytes copy(file.begin(), file.end());
    return readInPlace(copy, compositeKey, transformedKey, budget, nullptr, nullptr, headRead, xmlPiece);
}

KDBXFile KDBXFile::readInPiecesInPlace(std::span<std::uint8_t> file, ByteView compositeKey,
                                       const std::function<void(const KDBXFile&)>& headRead,
                                       const std::function<void(std::span<std::uint8_t>)>& xmlPiece,
                                       MemoryBudget* budget) {
    return readInPlace(file, compositeKey, std::nullopt, budget, nullptr, nullptr, headRead, xmlPiece);
}

bool KDBXFile::checkInPlace(std::span<std::uint8_t> file, ByteView compositeKey, ByteView transformedKey,
                            const std::vector<Binary>& binaries, const std::function<void(const KDBXFile&)>& headRead,
                            const std::function<void(std::span<std::uint8_t>)>& xmlPiece) {
    bool same = false;
    readInPlace(file, compositeKey, transformedKey, nullptr, &binaries, &same, headRead, xmlPiece);
    return same;
}

namespace {

// The stored payload as it is produced: packed, or as it comes, in pieces.
class PayloadPieces {
public:
    explicit PayloadPieces(bool pack, std::size_t expected) {
        if (pack) packer_.emplace(expected);
    }
    ~PayloadPieces() {
        for (Bytes& c : chunks_) ByteTools::wipe(c);
    }
    PayloadPieces(const PayloadPieces&) = delete;
    PayloadPieces& operator=(const PayloadPieces&) = delete;

    void add(ByteView piece) {
        if (packer_) {
            packer_->add(piece);
            return;
        }
        for (std::size_t at = 0; at < piece.size();) {
            if (chunks_.empty() || chunks_.back().size() == chunks_.back().capacity()) {
                const std::size_t size = nextChunkSize(chunks_.empty() ? 0 : chunks_.back().capacity());
                chunks_.emplace_back();
                chunks_.back().reserve(size);
            }
            const std::size_t n = std::min(chunks_.back().capacity() - chunks_.back().size(), piece.size() - at);
            append(chunks_.back(), piece.subspan(at, n));
            at += n;
        }
    }
    std::vector<Bytes>& finish() {
        if (packer_) chunks_ = packer_->finishInPieces();
        return chunks_;
    }

private:
    std::optional<KDBXFile::GzipWriter> packer_;
    std::vector<Bytes> chunks_;
};

}  // namespace

KDBXFile::Encoded KDBXFile::serialize(ByteView compositeKey, const KDF& useKDF, ByteView masterSeed, ByteView iv,
                                      std::size_t roomBefore, std::size_t roomAfter) const {
    Bytes header;
    appendUInt32(header, signature1);
    appendUInt32(header, signature2);
    header.insert(header.end(), {0x01, 0x00, 0x04, 0x00});
    appendHeaderField(header, 2, cipherIdentifier(cipher));
    appendHeaderField(header, 3, ByteTools::uint32LE(compressed ? 1 : 0));
    appendHeaderField(header, 4, masterSeed);
    appendHeaderField(header, 7, iv);
    appendHeaderField(header, 11, useKDF.dictionary().encoded());
    if (publicCustomData) appendHeaderField(header, 12, publicCustomData->encoded());
    appendHeaderField(header, 0, Bytes{0x0D, 0x0A, 0x0D, 0x0A});

    Encoded result;
    result.transformedKey = useKDF.transform(compositeKey);
    const Keys keys = deriveKeys(masterSeed, result.transformedKey);

    // The inner header and the document go into the packer as they stand or
    // come: attachments and document are never copied beside it.
    const std::vector<Binary>& attachments = binariesToWrite ? *binariesToWrite : binaries;
    std::size_t expected = xmlPieces ? 0 : xml.size();
    for (const Binary& b : attachments) expected += 6 + b.data.size();
    PayloadPieces payload(compressed, expected);
    {
        Bytes head;
        WipeOnExit wipeHead{head};
        appendHeaderField(head, 1, ByteTools::uint32LE(3));
        appendHeaderField(head, 2, innerKey);
        payload.add(head);
        for (const Binary& b : attachments) {
            if (b.data.size() >= 0xFFFFFFFFu) throw VaultError::damaged();
            Bytes fieldHead{3};
            appendUInt32(fieldHead, static_cast<std::uint32_t>(b.data.size() + 1));
            fieldHead.push_back(b.isProtected ? 1 : 0);
            payload.add(fieldHead);
            payload.add(b.data);
        }
        Bytes end;
        appendHeaderField(end, 0, {});
        payload.add(end);
    }
    if (xmlPieces) {
        // Packing a large vault takes a while: cancellable work stops here too.
        KDFProgress* const progress = KDFProgress::current();
        std::size_t sinceCheck = 0;
        xmlPieces(innerKey, [&](ByteView piece) {
            sinceCheck += piece.size();
            if (progress && sinceCheck >= (std::size_t{1} << 20)) {
                sinceCheck = 0;
                progress->check();
            }
            payload.add(piece);
        });
    } else {
        payload.add(xml);
    }
    std::vector<Bytes>& pieces = payload.finish();

    // The file is laid out once at its final size: each block is moved out
    // of the pieces, encrypted where it stands and its HMAC filled in, and
    // each piece is let go once moved.
    std::size_t plainSize = 0;
    for (const Bytes& p : pieces) plainSize += p.size();
    const std::size_t padding = cipher == Cipher::aes256 ? 16 - plainSize % 16 : 0;
    const std::size_t stored = plainSize + padding;
    const std::size_t blocks = (stored + blockSize - 1) / blockSize;
    Bytes& out = result.file;
    out.reserve(roomBefore + header.size() + 64 + stored + (blocks + 1) * 36 + roomAfter);
    out.resize(roomBefore);
    append(out, header);
    append(out, Digest::sha256(header));
    append(out, headerHMAC(header, keys.hmacBase));
    PayloadCipher encrypt(cipher, keys.master, iv, Operation::encrypt);
    std::size_t piece = 0, inPiece = 0, done = 0;
    std::uint64_t index = 0;
    for (; done < stored; ++index) {
        const std::size_t n = std::min(blockSize, stored - done);
        const std::size_t at = beginBlock(out, n);
        for (std::size_t filled = 0; filled < n;) {
            if (piece == pieces.size()) {
                // Only the padding is left.
                out.insert(out.end(), n - filled, static_cast<std::uint8_t>(padding));
                break;
            }
            Bytes& p = pieces[piece];
            const std::size_t m = std::min(p.size() - inPiece, n - filled);
            append(out, ByteView(p).subspan(inPiece, m));
            inPiece += m;
            filled += m;
            if (inPiece == p.size()) {
                ByteTools::wipe(p);
                Bytes().swap(p);
                ++piece;
                inPiece = 0;
            }
        }
        encrypt.apply(std::span(out).subspan(at + 36, n));
        sealBlock(out, at, index, keys.hmacBase);
        done += n;
    }
    sealBlock(out, beginBlock(out, 0), index, keys.hmacBase);
    return result;
}

KDBXFile::Encoded KDBXFile::write(ByteView compositeKey, std::size_t roomBefore, std::size_t roomAfter) const {
    KDF fresh = kdf;
    if (fresh.argon2())
        std::get<Argon2Params>(fresh.parameters).salt = SecureRandom::bytes(32);
    else
        std::get<KDF::AES>(fresh.parameters).seed = SecureRandom::bytes(32);
    const Bytes masterSeed = SecureRandom::bytes(32);
    const Bytes iv = SecureRandom::bytes(cipher == Cipher::aes256 ? 16 : 12);
    return serialize(compositeKey, fresh, masterSeed, iv, roomBefore, roomAfter);
}

Bytes KDBXFile::encodeForExport(ByteView compositeKey) const { return write(compositeKey).file; }
