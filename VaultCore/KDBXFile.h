#pragma once
// One KDBX 4 file: the outer header with cipher and key derivation, the
// header hash and HMAC, the HMAC block stream, and the decrypted payload's
// inner header (inner stream key, attachments) followed by the XML.
#include <initializer_list>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "VaultCore/ByteReader.h"
#include "VaultCore/Bytes.h"
#include "VaultCore/KDF.h"
#include "VaultCore/MemoryBudget.h"
#include "VaultCore/VariantDictionary.h"

struct KDBXFile {
    enum class Operation { encrypt, decrypt };
    enum class Cipher { chacha20, aes256 };

    struct Binary {
        bool isProtected = false;
        Bytes data;
        bool operator==(const Binary&) const = default;
    };

    // The file and the transformed key the writer derived for it.
    struct Encoded {
        Bytes file;
        SecureBytes transformedKey;
    };

    // Any minor version is read; 1 is always written.
    std::uint16_t minorVersion = 1;
    Cipher cipher = Cipher::chacha20;
    bool compressed = true;
    KDF kdf{KDF::AES{}};
    std::optional<VariantDictionary> publicCustomData;
    std::vector<Binary> binaries;
    // When set, written instead of `binaries`: attachments the caller holds,
    // not copied for writing.
    const std::vector<Binary>* binariesToWrite = nullptr;
    // Key of the inner random stream (ChaCha20).
    SecureBytes innerKey;
    Bytes xml;
    // When set, the writer takes the XML from here in pieces (with the inner
    // stream key) instead of from `xml`, and packs each as it comes.
    std::function<void(ByteView innerKey, const std::function<void(ByteView)>& sink)> xmlPieces;

    static constexpr std::uint32_t signature1 = 0x9AA2D903;
    static constexpr std::uint32_t signature2 = 0xB54BFB67;
    static constexpr std::size_t blockSize = 1'048'576;
    // A payload that unpacks to more than this is refused as damage.
    static constexpr std::size_t maxPayload = std::size_t{1} << 30;

    // Verifies and decrypts a whole file. With a transformed key no key
    // derivation runs (reading back what write returned). The unpacked
    // payload and copied attachments are taken from the budget (one made for
    // the file's size when none is given); beyond it the file is damaged.
    static KDBXFile read(ByteView file, ByteView compositeKey, std::optional<ByteView> transformedKey = std::nullopt,
                         MemoryBudget* budget = nullptr);
    // The same, handing the XML on in pieces as it is unpacked instead of
    // keeping it: headRead once the inner header is read, then xmlPiece per
    // piece (the piece is wiped afterwards). Damage found after the last
    // piece (a wrong checksum) still throws. With a budget the payload is
    // taken from it as read takes it; without, it may unpack to maxPayload.
    static KDBXFile readInPieces(ByteView file, ByteView compositeKey, std::optional<ByteView> transformedKey,
                                 const std::function<void(const KDBXFile&)>& headRead,
                                 const std::function<void(std::span<std::uint8_t>)>& xmlPiece,
                                 MemoryBudget* budget = nullptr);
    // The same in the file's own buffer: verified and decrypted where it
    // stands, so that the file is not held twice. Its bytes are spent.
    static KDBXFile readInPiecesInPlace(std::span<std::uint8_t> file, ByteView compositeKey,
                                        const std::function<void(const KDBXFile&)>& headRead,
                                        const std::function<void(std::span<std::uint8_t>)>& xmlPiece,
                                        MemoryBudget* budget);
    // Reads back a file just written, in its own buffer (its bytes are spent):
    // verified, decrypted where it stands and unpacked in pieces as
    // readInPieces does, with the transformed key the writer derived. The
    // attachments are compared with `binaries` instead of kept; the result
    // says whether they are the same.
    static bool checkInPlace(std::span<std::uint8_t> file, ByteView compositeKey, ByteView transformedKey,
                             const std::vector<Binary>& binaries, const std::function<void(const KDBXFile&)>& headRead,
                             const std::function<void(std::span<std::uint8_t>)>& xmlPiece);
    // Fresh KDF salt or seed, master seed and IV from the secure random source.
    // The file starts after `roomBefore` zero bytes and has capacity for
    // `roomAfter` more, for a wrapper sealed around it in place.
    Encoded write(ByteView compositeKey, std::size_t roomBefore = 0, std::size_t roomAfter = 0) const;
    Bytes encodeForExport(ByteView compositeKey) const;
    // Exactly these values; the record's own kdf is not used.
    Encoded serialize(ByteView compositeKey, const KDF& kdf, ByteView masterSeed, ByteView iv,
                      std::size_t roomBefore = 0, std::size_t roomAfter = 0) const;

    static SecureBytes hmacBlockKey(std::uint64_t index, ByteView baseKey);
    static Bytes readHMACBlocks(ByteReader& reader, ByteView baseKey);
    static Bytes writeHMACBlocks(ByteView data, ByteView baseKey);

    // One gzip member around a raw DEFLATE stream. Unpacking refuses as
    // damaged a member that holds more than the limit, and anything after
    // the member's trailer (a second member included).
    static Bytes gzip(ByteView data);
    // The pieces one after another in one member, without joining them first.
    static Bytes gzip(std::initializer_list<ByteView> pieces);
    static Bytes gunzip(ByteView data, std::size_t limit = maxPayload);
    // The same, handing each unpacked piece to `take` (wiped afterwards).
    static void gunzipInPieces(ByteView data, std::size_t limit, const std::function<void(std::span<std::uint8_t>)>& take);
    // One gzip member packed piece by piece as the pieces arrive.
    class GzipWriter {
    public:
        // `expectedInput`: a hint for the first size of the output.
        explicit GzipWriter(std::size_t expectedInput = 0);
        ~GzipWriter();
        GzipWriter(const GzipWriter&) = delete;
        GzipWriter& operator=(const GzipWriter&) = delete;
        void add(ByteView piece);
        Bytes finish();
        // The member in the pieces it was packed into, never joined: a large
        // one is not held twice while it is copied.
        std::vector<Bytes> finishInPieces();

    private:
        void run(int flush);
        struct Zustand;
        std::unique_ptr<Zustand> z_;
        // Pieces of at most chunkSize; the last one is filled up to used_.
        std::vector<Bytes> chunks_;
        std::size_t used_ = 0;
        std::uint32_t crc_ = 0;
        std::uint64_t total_ = 0;
        bool done_ = false;
    };
    static std::uint32_t crc32(ByteView data);

    // Id byte, UInt32 length, data.
    static void appendHeaderField(Bytes& out, std::uint8_t id, ByteView data);
    static const Bytes& cipherIdentifier(Cipher cipher);

    // AES-256-CBC with PKCS#7 padding: key 32 bytes, IV 16 bytes. Any
    // failure, a bad padding after decryption included, is VaultError::damaged.
    static Bytes aesCBC(Operation operation, ByteView key, ByteView iv, ByteView data);
};
