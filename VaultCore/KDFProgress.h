#pragma once
// Watches and stops one piece of work (opening a vault): its key
// derivations, which may run on several threads, and the reading of what
// they open. A derivation or a reader asks for the progress of its thread
// (Scope), tells it how much work it has begun and done, and stops with
// Cancelled once the work is cancelled. Files may ask for any number of
// rounds or passes, or hold documents that take long to read; this is how
// a long one is ended.
#include <atomic>
#include <cstdint>
#include <exception>

class KDFProgress {
public:
    struct Cancelled : std::exception {
        const char* what() const noexcept override { return "Abgebrochen"; }
    };

    // Whether the cancel took: once the work has passed its point of no
    // return (commit), it runs to its end and the cancel is refused.
    bool cancel() noexcept {
        int expected = running;
        return state_.compare_exchange_strong(expected, cancelledState) || expected == cancelledState;
    }
    bool cancelled() const noexcept { return state_.load(std::memory_order_acquire) == cancelledState; }
    // The point of no return (the vault shown, the file renamed into
    // place): false when the work was cancelled before it.
    bool commit() noexcept {
        int expected = running;
        return state_.compare_exchange_strong(expected, committedState) || expected == committedState;
    }
    bool committed() const noexcept { return state_.load(std::memory_order_acquire) == committedState; }
    // Cancelled when the work was cancelled.
    void check() const {
        if (cancelled()) throw Cancelled();
    }

    // Work of the derivations begun so far and the part of it done, in each
    // derivation's own steps (AES rounds, Argon2 blocks).
    void begin(std::uint64_t steps) noexcept { total_.fetch_add(steps, std::memory_order_relaxed); }
    void advance(std::uint64_t steps) noexcept { done_.fetch_add(steps, std::memory_order_relaxed); }
    std::uint64_t total() const noexcept { return total_.load(std::memory_order_relaxed); }
    std::uint64_t done() const noexcept { return done_.load(std::memory_order_relaxed); }
    // From 0 to 1.
    double fraction() const noexcept;

    // The reading after the derivations, in bytes of the payload.
    void beginReading(std::uint64_t bytes) noexcept { readTotal_.fetch_add(bytes, std::memory_order_relaxed); }
    void advanceReading(std::uint64_t bytes) noexcept { readDone_.fetch_add(bytes, std::memory_order_relaxed); }
    // The whole work from 0 to 1: the derivations are its first half, the
    // reading its second. Until the commit it stays below 1: the tree is
    // finished and the vault handed over after the last byte is read.
    double overall() const noexcept;

    // While a scope lives, the derivations of its thread report to the
    // progress given (none: to nobody).
    class Scope {
    public:
        explicit Scope(KDFProgress* progress) noexcept;
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        KDFProgress* previous_;
    };
    static KDFProgress* current() noexcept;

private:
    static constexpr int running = 0;
    static constexpr int cancelledState = 1;
    static constexpr int committedState = 2;
    std::atomic<int> state_{running};
    std::atomic<std::uint64_t> total_{0};
    std::atomic<std::uint64_t> done_{0};
    std::atomic<std::uint64_t> readTotal_{0};
    std::atomic<std::uint64_t> readDone_{0};
};
