#pragma once
#include <atomic>
#include <cstddef>
#include <exception>

// Shared between a long read or import on a worker and the window showing
// it: how far the work got (bytes read, rows imported) and the user's
// "Abbrechen".
struct ImportProgress {
    std::atomic<std::size_t> done{0};
    std::atomic<bool> cancelled{false};

    struct Cancelled : std::exception {
        const char* what() const noexcept override { return "Import abgebrochen"; }
    };
    // Throws Cancelled once the user asked for it.
    void step(std::size_t reached) {
        done.store(reached, std::memory_order_relaxed);
        if (cancelled.load(std::memory_order_relaxed)) throw Cancelled();
    }
};
