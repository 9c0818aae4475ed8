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

KDFProgress::Scope::Scope(KDFProgress* progress) noexcept : previous_(currentProgress) { currentProgress = progress; }
KDFProgress::Scope::~Scope() { currentProgress = previous_; }

KDFProgress* KDFProgress::current() noexcept { return currentProgress; }
