#pragma once
// Memory that opening a vault may take for what it unpacks and builds.
//
// The unpacked payload may be a fixed base plus a multiple of the file's own
// size (forFile): a real vault packs its XML twenty to forty times, a gzip
// bomb a thousand times.
//
// The XML tree earns its memory as the document is read (forTree): a fixed
// base plus a multiple of each byte of XML taken in. Vaults of every program
// spend a few times their XML on the tree, however many elements they carry
// per entry; a flood of tiny elements spends many times its few bytes of
// markup and runs out of budget while it is still small.
#include <cstddef>

class MemoryBudget {
public:
    static constexpr std::size_t base = std::size_t{96} << 20;
    static constexpr std::size_t perFileByte = 104;
    static constexpr std::size_t perXmlByte = 8;

    explicit MemoryBudget(std::size_t bytes, std::size_t perInputByte = 0)
        : left_(bytes), perInputByte_(perInputByte) {}
    static MemoryBudget forFile(std::size_t fileSize);
    static MemoryBudget forTree() { return MemoryBudget(base, perXmlByte); }

    // VaultError::damaged when fewer bytes are left; then nothing is taken.
    void take(std::size_t bytes);
    // What reading that many bytes of input earns.
    void earn(std::size_t inputBytes);
    std::size_t left() const { return left_; }

private:
    std::size_t left_;
    std::size_t perInputByte_;
};
