/*
 * Keeps a byte count that take lowers and earn raises, with products that stop at the largest
 * size_t instead of wrapping round. earn never lifts granted_ above ceiling_.
 */
#include "VaultCore/MemoryBudget.h"

#include <algorithm>
#include <limits>

#include "VaultCore/VaultError.h"

namespace {

std::size_t baseAndPerByte(std::size_t fileSize, std::size_t perByte) {
    constexpr std::size_t most = std::numeric_limits<std::size_t>::max();
    // Dividing first avoids the overflow that the product itself could cause.
    if (fileSize > (most - MemoryBudget::base) / perByte) return most;
    return MemoryBudget::base + fileSize * perByte;
}

}  // namespace

MemoryBudget MemoryBudget::forFile(std::size_t fileSize) { return MemoryBudget(baseAndPerByte(fileSize, perFileByte)); }

MemoryBudget MemoryBudget::forTree(std::size_t fileSize) {
    return MemoryBudget(base, perXmlByte, baseAndPerByte(fileSize, treePerFileByte));
}

void MemoryBudget::earn(std::size_t inputBytes) {
    constexpr std::size_t most = std::numeric_limits<std::size_t>::max();
    if (perInputByte_ == 0) return;
    const std::size_t wanted = inputBytes > most / perInputByte_ ? most : inputBytes * perInputByte_;
    // ceiling_ is at least granted_ from construction on, so this difference cannot wrap.
    const std::size_t earned = std::min(wanted, ceiling_ - granted_);
    granted_ += earned;
    left_ += earned;
}

void MemoryBudget::take(std::size_t bytes) {
    if (bytes > left_) throw VaultError::tooLarge(granted_);
    left_ -= bytes;
}
