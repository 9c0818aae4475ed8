#pragma once
// Memory that opening a vault may take for what it unpacks and builds. The
// unpacked payload and the XML tree read from it draw on one budget: a fixed
// base plus a multiple of the file's own size. A packed vault of 50,000
// entries needs about a hundred times its size, so it opens; a small crafted
// file (a gzip bomb, a flood of tiny elements) is refused long before the
// process takes gigabytes: 256 MiB for a file of 1.5 MiB.
#include <cstddef>

class MemoryBudget {
public:
    static constexpr std::size_t base = std::size_t{96} << 20;
    static constexpr std::size_t perFileByte = 104;

    explicit MemoryBudget(std::size_t bytes) : left_(bytes) {}
    static MemoryBudget forFile(std::size_t fileSize);

    // VaultError::damaged when fewer bytes are left; then nothing is taken.
    void take(std::size_t bytes);
    std::size_t left() const { return left_; }

private:
    std::size_t left_;
};
