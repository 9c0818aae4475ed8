#pragma once
// One watcher over linked folders and their subfolders (inotify): every batch of
// changes, gathered for one second, calls the action once. Hidden folders (".git") and
// folders behind symbolic links are not watched; new subfolders are added as they come.
#include <QObject>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QSocketNotifier;
class QTimer;

class Ordnerbeobachter : public QObject {
    Q_OBJECT
public:
    Ordnerbeobachter(const std::vector<std::filesystem::path>& ordner, std::function<void()> aktion,
                     std::chrono::milliseconds latenz = std::chrono::milliseconds(1000), QObject* eltern = nullptr);
    ~Ordnerbeobachter() override;

    // Whether the event source could be created; without one the action is never called.
    bool aktiv() const { return fd_ >= 0; }
    std::size_t beobachteteOrdner() const { return ordner_.size(); }

private:
    void hinzufuegen(const std::filesystem::path& ordner);
    void lesen();

    int fd_ = -1;
    QSocketNotifier* melder_ = nullptr;
    QTimer* buendel_ = nullptr;
    std::function<void()> aktion_;
    // Watch descriptor to its folder.
    std::map<int, std::filesystem::path> ordner_;
};
