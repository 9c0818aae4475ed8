#pragma once
// Hints to the kernel about large buffers.
#include <cstddef>

namespace Speicher {

// Asks for transparent huge pages for a large buffer that is about to be filled:
// first touching many small pages costs far more than copying into them on
// some machines. Does nothing for small buffers or when the kernel refuses.
void grosseSeiten(const void* anfang, std::size_t laenge);

}  // namespace Speicher
