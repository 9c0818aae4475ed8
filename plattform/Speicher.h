#pragma once
// Hints to the kernel about large buffers.
#include <cstddef>

namespace Speicher {

// Asks for transparent huge pages for a large buffer that is about to be filled:
// first touching many small pages costs far more than copying into them on
// some machines. Does nothing for small buffers or when the kernel refuses.
void grosseSeiten(const void* anfang, std::size_t laenge);

// Called once at the program's start: freed memory stays with the process for the next large
// buffer instead of going back to the kernel at once. Otherwise every large table or list of a
// fresh process is mapped anew and pays a page fault per page each time it is built.
void haldeEinrichten();

}  // namespace Speicher
