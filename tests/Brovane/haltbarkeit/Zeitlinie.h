#pragma once
// A clock of the test's own for the settled read of shared files: each wait of the writer moves it
// on and lets the phone and sync services write at their moments, with the file times set to the
// clock. Timelines of seconds run in no time and the same in every run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/ordner/Ruhelesung.h"

namespace haltbarkeit {

struct Zeitlinie {
    using Zeitpunkt = Ruhelesung::Zeitpunkt;
    using ms = std::chrono::milliseconds;

    // Ahead of the real clock, so that the program's own writes (real file times) are never "in the future".
    Zeitpunkt jetzt = std::chrono::system_clock::now() + std::chrono::hours(1);
    std::multimap<Zeitpunkt, std::function<void()>> ereignisse;

    void bei(Zeitpunkt t, std::function<void()> was) { ereignisse.emplace(t, std::move(was)); }
    void nach(ms dauer, std::function<void()> was) { bei(jetzt + dauer, std::move(was)); }

    // Runs every event up to `t` at its own moment, in order, then stands at `t`.
    void bis(Zeitpunkt t) {
        while (!ereignisse.empty() && ereignisse.begin()->first <= t) {
            auto it = ereignisse.begin();
            jetzt = std::max(jetzt, it->first);
            auto was = std::move(it->second);
            ereignisse.erase(it);
            was();
        }
        jetzt = std::max(jetzt, t);
    }
    void allesAbspielen() {
        while (!ereignisse.empty()) bis(ereignisse.begin()->first);
    }

    Ruhelesung::Uhr uhr() {
        return {[this] { return jetzt; },
                [this](ms dauer) {
                    bis(jetzt + dauer);
                    return true;
                }};
    }

    static void zeitSetzen(const std::filesystem::path& datei, Zeitpunkt t) {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
        const timespec z[2] = {{ns / 1000000000, ns % 1000000000}, {ns / 1000000000, ns % 1000000000}};
        ASSERT_EQ(::utimensat(AT_FDCWD, datei.c_str(), z, 0), 0) << datei;
    }

    // A file laid down whole at this moment.
    void schreiben(const std::filesystem::path& datei, const std::string& bytes) {
        const int fd = ::open(datei.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << datei;
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
        zeitSetzen(datei, jetzt);
    }

    // The phone's way: a new file renamed over the old one.
    void ersetzen(const std::filesystem::path& datei, const std::string& bytes) {
        const std::filesystem::path neu = datei.parent_path() / ("." + datei.filename().string() + ".telefon");
        schreiben(neu, bytes);
        std::filesystem::rename(neu, datei);
    }

    // A sync service's way: the file opened once and truncated, then `bytes` written in place in
    // pieces; piece i ends at `stuecke[i].first` and is followed by a pause of `stuecke[i].second`.
    // A pause of less than zero stops the service there for good. Starts at this moment. With
    // `zurueck`, each piece dates the file that far back (a writer that keeps the old time).
    void inPlatz(const std::filesystem::path& datei, const std::string& bytes, std::vector<std::pair<std::size_t, ms>> stuecke,
                 ms zurueck = ms(0)) {
        auto l = std::make_shared<Lieferung>();
        l->zurueck = zurueck;
        l->fd = ::open(datei.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(l->fd, 0) << datei;
        l->bytes = bytes;
        if (stuecke.empty() || stuecke.back().first < bytes.size()) stuecke.emplace_back(bytes.size(), ms(0));
        l->stuecke = std::move(stuecke);
        stueck(l);
    }

private:
    struct Lieferung {
        int fd = -1;
        std::string bytes;
        std::vector<std::pair<std::size_t, ms>> stuecke;
        std::size_t i = 0, ab = 0;
        ms zurueck{0};
        ~Lieferung() {
            if (fd >= 0) ::close(fd);
        }
    };

    void stueck(const std::shared_ptr<Lieferung>& l) {
        const std::size_t bis = std::min(l->stuecke[l->i].first, l->bytes.size());
        if (bis > l->ab) {
            ASSERT_EQ(::write(l->fd, l->bytes.data() + l->ab, bis - l->ab), static_cast<ssize_t>(bis - l->ab));
        }
        // The time of the inode the descriptor writes to, which a rename may have taken out of the folder.
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>((jetzt - l->zurueck).time_since_epoch()).count();
        const timespec z[2] = {{ns / 1000000000, ns % 1000000000}, {ns / 1000000000, ns % 1000000000}};
        ::futimens(l->fd, z);
        const ms pause = l->stuecke[l->i].second;
        if (l->i + 1 >= l->stuecke.size() || pause < ms(0)) {
            ::close(std::exchange(l->fd, -1));
            return;
        }
        ++l->i;
        l->ab = bis;
        nach(pause, [this, l] { stueck(l); });
    }
};

}  // namespace haltbarkeit
