/*
 * Watches a folder for changes to entries whose names start with "Konto_" and reports them through
 * a callback. File system events and a timer both only trigger a check, which compares a fresh
 * snapshot with the last one, so a change noticed by both is reported once. The snapshot lives in
 * a Zustand shared with the queued work and is guarded by its mutex.
 */
#include "Brovane/konten/OrdnerBeobachter.h"

#include <QFileSystemWatcher>
#include <QThreadPool>
#include <QTimer>

#include <sys/stat.h>

#include <system_error>

#include "Brovane/ansicht/Text.h"

namespace fs = std::filesystem;

OrdnerBeobachter::OrdnerBeobachter(fs::path ordner, std::function<void()> geaendert,
                                   std::chrono::milliseconds intervall, QObject* eltern)
    : QObject(eltern), ordner_(std::move(ordner)), zustand_(std::make_shared<Zustand>()) {
    zustand_->ordner = ordner_;
    zustand_->geaendert = std::move(geaendert);

    // One thread: the checks and snapshots never overlap and run in the order they were asked for.
    warteschlange_ = new QThreadPool(this);
    warteschlange_->setMaxThreadCount(1);
    warteschlange_->setObjectName(QStringLiteral("de.mervask.beobachter"));

    std::error_code ec;
    if (fs::is_directory(ordner_, ec)) {
        quelle_ = new QFileSystemWatcher(this);
        // If the folder cannot be watched, the timer alone triggers the checks.
        if (quelle_->addPath(qt(ordner_.string())))
            connect(quelle_, &QFileSystemWatcher::directoryChanged, this, &OrdnerBeobachter::aenderungenPruefen);
        else {
            delete quelle_;
            quelle_ = nullptr;
        }
    }

    timer_ = new QTimer(this);
    timer_->setInterval(static_cast<int>(intervall.count()));
    connect(timer_, &QTimer::timeout, this, &OrdnerBeobachter::aenderungenPruefen);
    timer_->start();

    standMerken();
}

OrdnerBeobachter::~OrdnerBeobachter() {
    // A check already past this flag may still call geaendert; the wait below lets it return
    // before the members go.
    zustand_->beendet = true;
    timer_->stop();
    // The queue finishes what it holds; each of those finds the watcher ended and does nothing.
    warteschlange_->waitForDone();
}

// A folder that cannot be opened gives an empty snapshot, the same as one without matching names.
OrdnerBeobachter::Stand OrdnerBeobachter::standLesen(const fs::path& ordner) {
    Stand stand;
    std::error_code ec;
    fs::directory_iterator it(ordner, ec);
    if (ec) return {};
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return {};
        const std::string name = it->path().filename().string();
        if (!name.starts_with("Konto_")) continue;
        Eintrag e;
        struct stat st {};
        // If stat fails, the name is still recorded, with the default values of Eintrag.
        if (::stat(it->path().c_str(), &st) == 0) {
            e.geaendertNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
            e.groesse = static_cast<std::uintmax_t>(st.st_size);
            // The inode tells a replaced file from the old one even when size and time agree.
            e.inode = static_cast<std::uintmax_t>(st.st_ino);
        }
        stand.emplace(name, e);
    }
    return stand;
}

void OrdnerBeobachter::pruefen(Zustand& z) {
    if (z.beendet) return;
    Stand neu = standLesen(z.ordner);
    {
        std::lock_guard<std::mutex> sperre(z.mutex);
        if (neu == z.stand) return;
        z.stand = std::move(neu);
    }
    // Runs on the queue's thread with the lock released, so the callback may call stand(). It must
    // not call warten(), which would wait for itself.
    z.geaendert();
}

// Takes the folder as it is now for the new baseline without reporting any difference.
void OrdnerBeobachter::standMerken() {
    std::shared_ptr<Zustand> z = zustand_;
    warteschlange_->start([z] {
        if (z->beendet) return;
        Stand neu = standLesen(z->ordner);
        std::lock_guard<std::mutex> sperre(z->mutex);
        z->stand = std::move(neu);
    });
}

// Queued as well, so checks requested earlier still compare with the old snapshot.
void OrdnerBeobachter::standSetzen(Stand stand) {
    std::shared_ptr<Zustand> z = zustand_;
    warteschlange_->start([z, stand = std::move(stand)]() mutable {
        std::lock_guard<std::mutex> sperre(z->mutex);
        z->stand = std::move(stand);
    });
}

void OrdnerBeobachter::aenderungenPruefen() {
    std::shared_ptr<Zustand> z = zustand_;
    warteschlange_->start([z] { pruefen(*z); });
}

void OrdnerBeobachter::warten() { warteschlange_->waitForDone(); }

OrdnerBeobachter::Stand OrdnerBeobachter::stand() const {
    std::lock_guard<std::mutex> sperre(zustand_->mutex);
    return zustand_->stand;
}
