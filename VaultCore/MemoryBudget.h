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
// markup and runs out of budget while it is still small. What it earns is
// bounded by the file's size as well (a ceiling), so that a small file that
// unpacks to much markup cannot earn its way past it.
#include <cstddef>
#include <limits>

class MemoryBudget {
public:
    static constexpr std::size_t base = std::size_t{96} << 20;
    static constexpr std::size_t perFileByte = 104;
    static constexpr std::size_t perXmlByte = 8;
    // The tree's ceiling per byte of the file: a real vault packs its XML
    // at most forty times and its tree takes a few times its XML.
    static constexpr std::size_t treePerFileByte = 256;
    static constexpr std::size_t unbounded = std::numeric_limits<std::size_t>::max();

    explicit MemoryBudget(std::size_t bytes, std::size_t perInputByte = 0, std::size_t ceiling = unbounded)
        : left_(bytes), granted_(bytes), ceiling_(ceiling < bytes ? bytes : ceiling), perInputByte_(perInputByte) {}
    static MemoryBudget forFile(std::size_t fileSize);
    static MemoryBudget forTree() { return MemoryBudget(base, perXmlByte); }
    static MemoryBudget forTree(std::size_t fileSize);

    // VaultError::tooLarge (with what was granted so far) when fewer bytes
    // are left; then nothing is taken.
    void take(std::size_t bytes);
    // What reading that many bytes of input earns, up to the ceiling.
    void earn(std::size_t inputBytes);
    std::size_t left() const { return left_; }
    // All this budget has granted: its start and what it earned.
    std::size_t granted() const { return granted_; }

private:
    std::size_t left_;
    std::size_t granted_;
    std::size_t ceiling_;
    std::size_t perInputByte_;
};
