/*
 * Turns changes in a set of folder trees into calls of one action, through a single inotify
 * descriptor. The constructor opens the descriptor, sets up the timer and the notifier and then
 * adds the watches; hinzufuegen walks a tree and records which watch stands for which folder. When
 * the descriptor becomes readable, lesen empties it, uses that record to add new subfolders and
 * starts the timer, whose end calls the action.
 */
#include "Brovane/dokumente/Ordnerbeobachter.h"

#include <QSocketNotifier>
#include <QTimer>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t maske = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO |
                                IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;
// A tree larger than this is watched in its upper part only.
constexpr std::size_t maxOrdner = 20000;

}  // namespace

Ordnerbeobachter::Ordnerbeobachter(const std::vector<fs::path>& ordner, std::function<void()> aktion,
                                   std::chrono::milliseconds latenz, QObject* eltern)
    : QObject(eltern), aktion_(std::move(aktion)) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Without a descriptor the timer and the notifier stay null; lesen is reached only through the
    // notifier, so it does not run then.
    if (fd_ < 0) return;
    buendel_ = new QTimer(this);
    buendel_->setSingleShot(true);
    buendel_->setInterval(latenz);
    connect(buendel_, &QTimer::timeout, this, [this] {
        if (aktion_) aktion_();
    });
    melder_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(melder_, &QSocketNotifier::activated, this, [this] { lesen(); });
    for (const auto& o : ordner) {
        std::error_code ec;
        // The linked folder itself may be reached through a link; below it nothing is.
        const fs::path echt = fs::canonical(o, ec);
        if (!ec) hinzufuegen(echt);
    }
}

Ordnerbeobachter::~Ordnerbeobachter() {
    // The notifier is a child object and outlives this body, so it is switched off before its
    // descriptor is closed.
    if (melder_) melder_->setEnabled(false);
    if (fd_ >= 0) ::close(fd_);
}

void Ordnerbeobachter::hinzufuegen(const fs::path& start) {
    std::vector<fs::path> offen{start};
    while (!offen.empty() && ordner_.size() < maxOrdner) {
        const fs::path o = std::move(offen.back());
        offen.pop_back();
        // The watch is set before the folder is listed: a subfolder made in between shows up in
        // the listing, as an event, or both. Adding it twice does no harm, since inotify gives the
        // same descriptor for the same folder and the map entry is just set again.
        const int wd = ::inotify_add_watch(fd_, o.c_str(), maske);
        if (wd < 0) continue;
        ordner_[wd] = o;
        std::error_code ec;
        for (fs::directory_iterator it(o, ec), ende; !ec && it != ende; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.starts_with(".")) continue;
            std::error_code sec;
            if (it->symlink_status(sec).type() == fs::file_type::directory && !sec) offen.push_back(it->path());
        }
    }
}

void Ordnerbeobachter::lesen() {
    alignas(inotify_event) char puffer[16384];
    bool geaendert = false;
    for (;;) {
        // The descriptor does not block: once the waiting events are read, read fails and the loop
        // ends.
        const ssize_t n = ::read(fd_, puffer, sizeof puffer);
        if (n <= 0) break;
        for (ssize_t p = 0; p < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(puffer + p);
            p += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            if (e->mask & IN_Q_OVERFLOW) {
                // The kernel dropped events here, so what changed is unknown; it counts as a
                // change.
                geaendert = true;
                continue;
            }
            if (e->mask & IN_IGNORED) {
                ordner_.erase(e->wd);
                continue;
            }
            const std::string name = e->len ? std::string(e->name) : std::string();
            // Hidden entries (".git", temporary files of writers) are no change of the listing.
            if (!name.empty() && name.front() == '.') continue;
            geaendert = true;
            if ((e->mask & IN_ISDIR) && (e->mask & (IN_CREATE | IN_MOVED_TO))) {
                const auto it = ordner_.find(e->wd);
                if (it != ordner_.end()) hinzufuegen(it->second / name);
            }
        }
    }
    // The first event of a batch starts the clock; the batch ends one latency later.
    if (geaendert && !buendel_->isActive()) buendel_->start();
}
