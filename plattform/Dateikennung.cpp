/*
 * Turns what stat, lstat or fstat reports into a comparable value, with each time folded into one
 * nanosecond count. A failed call yields no value at all instead of a half-filled one.
 */
#include "plattform/Dateikennung.h"

#include <sys/stat.h>

#include <chrono>

namespace {

std::int64_t ns(const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

Dateikennung aus(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_size), ns(st.st_mtim), ns(st.st_ctim)};
}

// Larger than the coarsest time stamps of the file systems a shared folder lives on.
constexpr std::int64_t unschaerfeNs = 3'000'000'000;

}  // namespace

std::optional<Dateikennung> Dateikennung::von(const std::filesystem::path& pfad, bool folgen) {
    struct stat st {};
    if ((folgen ? ::stat(pfad.c_str(), &st) : ::lstat(pfad.c_str(), &st)) != 0) return std::nullopt;
    return aus(st);
}

std::optional<Dateikennung> Dateikennung::vonOffener(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return aus(st);
}

std::int64_t Dateikennung::jetztNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool Dateikennung::verlaesslichNach(std::int64_t gelesenNs) const {
    // Both times must lie more than three seconds before the read. With a read at 10 s, a change
    // at 6 s qualifies (9 < 10), while one at 7 s does not (10 < 10 is false).
    return geaendertNs + unschaerfeNs < gelesenNs && statusNs + unschaerfeNs < gelesenNs;
}
