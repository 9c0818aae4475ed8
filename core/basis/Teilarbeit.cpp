/*
 * Splits a range of indices into contiguous parts, runs them on threads and hands back what each
 * threw, leaving it to the caller to rethrow.
 */
#include "core/basis/Teilarbeit.h"

#include <sched.h>

#include <algorithm>
#include <system_error>
#include <thread>

namespace Teilarbeit {

std::size_t kerne() {
    cpu_set_t menge;
    CPU_ZERO(&menge);
    const int n = sched_getaffinity(0, sizeof menge, &menge) == 0 ? CPU_COUNT(&menge)
                                                                  : static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may report 0, which becomes 1 here.
    return static_cast<std::size_t>(std::clamp(n, 1, 8));
}

std::vector<std::exception_ptr> inTeilen(std::size_t anzahl, std::size_t teile,
                                         const std::function<void(std::size_t, std::size_t, std::size_t)>& f) {
    teile = std::max<std::size_t>(teile, 1);
    // Sized before any thread starts; each part writes its own slot, so no lock is needed.
    std::vector<std::exception_ptr> fehler(teile);
    auto teil = [&](std::size_t nr) {
        // An exception leaving a thread's function would end the program.
        try {
            // Ten items in three parts give 0-3, 3-6 and 6-10. With more parts than items some
            // ranges are empty.
            f(nr, anzahl * nr / teile, anzahl * (nr + 1) / teile);
        } catch (...) {
            fehler[nr] = std::current_exception();
        }
    };
    std::vector<std::thread> faeden;
    for (std::size_t nr = 1; nr < teile; ++nr) {
        try {
            faeden.emplace_back(teil, nr);
        } catch (const std::system_error&) {
            teil(nr);
        }
    }
    teil(0);
    for (auto& faden : faeden) faden.join();
    return fehler;
}

}  // namespace Teilarbeit
