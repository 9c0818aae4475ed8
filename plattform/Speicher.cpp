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

    // The heap's first 256 MiB are set aside now, as address space only, and marked for huge
    // pages: a fresh process that builds a large table (an import of 50,000 rows touches some
    // 60 MiB in small blocks) then takes one page fault per 2 MiB instead of one per 4 KiB.
    // Memory is still taken only where it is used. Later growth comes in 64 MiB steps.
    constexpr std::size_t vorrat = std::size_t{256} << 20;
    const auto vorher = reinterpret_cast<std::uintptr_t>(sbrk(0));
    mallopt(M_TOP_PAD, static_cast<int>(vorrat));
    // A block larger than the heap's free end makes it grow by the pad at once.
    if (void* p = std::malloc(mallinfo2().keepcost + 64)) std::free(p);
    mallopt(M_TOP_PAD, 64 << 20);
    const auto nachher = reinterpret_cast<std::uintptr_t>(sbrk(0));
    // Nothing to mark when the heap could not grow in place (it then lies elsewhere).
    if (vorher != static_cast<std::uintptr_t>(-1) && nachher > vorher) alsGrosseSeiten(vorher, nachher);
}

}  // namespace Speicher
