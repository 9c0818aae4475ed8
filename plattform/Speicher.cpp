#include "plattform/Speicher.h"

#include <malloc.h>

#include <cstdlib>

namespace Speicher {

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
