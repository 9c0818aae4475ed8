#pragma once
// Work on a long list split into parts, one thread each: for the few passes over a large
// table that a user waits on.
#include <cstddef>
#include <exception>
#include <functional>
#include <vector>

namespace Teilarbeit {

// Cores this process may run on, at most eight.
std::size_t kerne();

// Calls `f(teil, von, bis)` for `teile` even parts of [0, anzahl), part 0 on this thread, and
// waits for all. Gives what each part threw (nothing when it threw nothing). Without a thread
// to spare, a part is done on this thread.
std::vector<std::exception_ptr> inTeilen(std::size_t anzahl, std::size_t teile,
                                         const std::function<void(std::size_t teil, std::size_t von, std::size_t bis)>& f);

}  // namespace Teilarbeit
