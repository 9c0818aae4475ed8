#pragma once
// How the heap treats large buffers.
#include <cstddef>

namespace Speicher {

// Called once at the program's start: freed memory stays with the process for the next large
// buffer instead of going back to the kernel at once. Otherwise every large table or list of a
// fresh process is mapped anew and pays a page fault per page each time it is built.
void haldeEinrichten();

}  // namespace Speicher
