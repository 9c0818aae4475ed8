#include "VaultCore/MemoryBudget.h"

#include <limits>

#include "VaultCore/VaultError.h"

MemoryBudget MemoryBudget::forFile(std::size_t fileSize) {
    constexpr std::size_t most = std::numeric_limits<std::size_t>::max();
    if (fileSize > (most - base) / perFileByte) return MemoryBudget(most);
    return MemoryBudget(base + fileSize * perFileByte);
}

void MemoryBudget::earn(std::size_t inputBytes) {
    constexpr std::size_t most = std::numeric_limits<std::size_t>::max();
    if (perInputByte_ == 0) return;
    const std::size_t earned = inputBytes > most / perInputByte_ ? most : inputBytes * perInputByte_;
    left_ = earned > most - left_ ? most : left_ + earned;
}

void MemoryBudget::take(std::size_t bytes) {
    if (bytes > left_) throw VaultError::damaged();
    left_ -= bytes;
}
