#pragma once
// Watches the account files of the accounts folder: an event source on the folder (entries
// created, removed, renamed) and a repeating timer lead to one check, which compares a snapshot of
// the "Konto_" entries with the last one and reports a difference. Checks run one at a time on a
// queue of their own, off the GUI thread; the change handler is called there.
#include <QObject>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class QFileSystemWatcher;
class QThreadPool;
class QTimer;

class OrdnerBeobachter : public QObject {
    Q_OBJECT
public:
    // What tells a change of one entry: content time to the nanosecond, size and inode, so that a
    // rewrite of equal size and a file renamed over another are both seen.
    struct Eintrag {
        std::int64_t geaendertNs = INT64_MIN;  // unreadable: the distant past
        std::uintmax_t groesse = 0;
        std::uintmax_t inode = 0;
        bool operator==(const Eintrag&) const = default;
    };
    using Stand = std::map<std::string, Eintrag>;

    static constexpr std::chrono::milliseconds standardIntervall{5000};

    // Starts watching at once; a folder that cannot be watched leaves only the timer.
    OrdnerBeobachter(std::filesystem::path ordner, std::function<void()> geaendert,
                     std::chrono::milliseconds intervall = standardIntervall, QObject* eltern = nullptr);
    // Stops both sources; checks still queued do nothing.
    ~OrdnerBeobachter() override;

    const std::filesystem::path& ordner() const { return ordner_; }
    bool hatQuelle() const { return quelle_ != nullptr; }

    // The entries of the folder whose names begin with "Konto_"; empty when it cannot be listed. Any thread.
    static Stand standLesen(const std::filesystem::path& ordner);

    // Queues a fresh snapshot as the reference, without reporting.
    void standMerken();
    // Queues a snapshot taken elsewhere (by a load, before it read) as the reference.
    void standSetzen(Stand stand);
    // Queues one check.
    void aenderungenPruefen();
    // Waits until the queued work has run (tests).
    void warten();
    // The reference snapshot now (tests).
    Stand stand() const;

private:
    struct Zustand {
        std::filesystem::path ordner;
        std::function<void()> geaendert;
        mutable std::mutex mutex;
        Stand stand;
        std::atomic<bool> beendet{false};
    };
    static void pruefen(Zustand& z);

    std::filesystem::path ordner_;
    std::shared_ptr<Zustand> zustand_;
    QThreadPool* warteschlange_ = nullptr;
    QFileSystemWatcher* quelle_ = nullptr;
    QTimer* timer_ = nullptr;
};
