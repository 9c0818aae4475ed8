#include "plattform/Speicher.h"

#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace Speicher {

namespace {

constexpr std::uintptr_t seite = 4096;

void alsGrosseSeiten(std::uintptr_t von, std::uintptr_t bis) {
    von = (von + seite - 1) & ~(seite - 1);
    bis &= ~(seite - 1);
    if (bis <= von) return;
    // Only a hint: a refusal leaves the memory as it was.
    (void)madvise(reinterpret_cast<void*>(von), bis - von, MADV_HUGEPAGE);
}

}  // namespace

void grosseSeiten(const void* anfang, std::size_t laenge) {
    constexpr std::size_t mindestens = std::size_t{4} << 20;
    if (laenge < mindestens) return;
    const auto a = reinterpret_cast<std::uintptr_t>(anfang);
    alsGrosseSeiten(a, a + laenge);
}

void haldeEinrichten() {
    // Blocks up to 32 MiB come from the heap, which keeps up to 1 GiB of freed memory.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);

    // The heap grows in 64 MiB steps, as address space only: memory is still taken only where
    // it is used. It stays in small pages: on virtual machines that hand freed memory back to
    // their host, a fresh process's huge pages cost several times what small ones do, since
    // small pages come first from memory freed a moment ago.
    mallopt(M_TOP_PAD, 64 << 20);
}

}  // namespace Speicher
