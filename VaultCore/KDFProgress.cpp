/*
 * Turns the counters of begun and finished work into fractions, and keeps the thread-local pointer
 * through which a derivation finds its progress.
 */
#include "VaultCore/KDFProgress.h"

#include <algorithm>

namespace {
thread_local KDFProgress* currentProgress = nullptr;
}

double KDFProgress::fraction() const noexcept {
    const std::uint64_t t = total();
    if (t == 0) return 0;
    return std::min(1.0, static_cast<double>(done()) / static_cast<double>(t));
}

double KDFProgress::overall() const noexcept {
    if (committed()) return 1;
    const std::uint64_t t = readTotal_.load(std::memory_order_relaxed);
    if (t == 0) return fraction() * 0.5;
    const auto d = static_cast<double>(readDone_.load(std::memory_order_relaxed));
    // Half read gives 0.5 + 0.5 * 0.45 = 0.725; 0.95 is the most before the commit.
    return 0.5 + std::min(1.0, d / static_cast<double>(t)) * 0.45;
}

KDFProgress::Scope::Scope(KDFProgress* progress) noexcept : previous_(currentProgress) { currentProgress = progress; }
// Restoring the outer progress lets scopes nest.
KDFProgress::Scope::~Scope() { currentProgress = previous_; }

KDFProgress* KDFProgress::current() noexcept { return currentProgress; }
