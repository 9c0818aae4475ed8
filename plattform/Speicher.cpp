#include "plattform/Speicher.h"

#include <malloc.h>

#include <cstdint>
#include <sys/mman.h>

namespace Speicher {

void grosseSeiten(const void* anfang, std::size_t laenge) {
    constexpr std::size_t mindestens = std::size_t{4} << 20;
    if (laenge < mindestens) return;
    constexpr std::uintptr_t seite = 4096;
    const auto a = reinterpret_cast<std::uintptr_t>(anfang);
    const std::uintptr_t von = (a + seite - 1) & ~(seite - 1);
    const std::uintptr_t bis = (a + laenge) & ~(seite - 1);
    if (bis <= von) return;
    // Only a hint: a refusal leaves the buffer as it was.
    (void)madvise(reinterpret_cast<void*>(von), bis - von, MADV_HUGEPAGE);
}

void haldeEinrichten() {
    // Blocks up to 32 MiB come from the heap, which keeps up to 1 GiB of freed memory.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

}  // namespace Speicher
