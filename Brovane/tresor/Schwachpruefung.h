#pragma once
// Whether entry passwords are weak, for the list's "Zu prüfen". A long password takes seconds to
// rate: it is rated away from the window, one at a time, and the verdict kept until the vault locks.
#include <QObject>

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "VaultCore/VaultEntry.h"

class QThreadPool;
struct ProtectedValue;

class Schwachpruefung : public QObject {
    Q_OBJECT
public:
    // Longer passwords (in bytes) are rated in the background.
    static constexpr std::size_t imHintergrundAb = std::size_t{1} << 16;

    explicit Schwachpruefung(QObject* eltern = nullptr);
    ~Schwachpruefung() override;

    // The verdict at once for a short password; for a long one std::nullopt until its rating,
    // started by this call, has ended and `fertig` was sent.
    std::optional<bool> schwach(std::shared_ptr<const ProtectedValue> passwort);
    // Whether the entry is to be reviewed, its password counted as not weak while its rating runs
    // (`offen` then true).
    bool pruefen(const VaultEntry& e, bool& offen);
    std::optional<bool> schwach(const VaultEntry& e);
    // Drops every verdict and stops the ratings under way: the vault locks.
    void vergessen();
    bool laeuft() const { return !laufend_.empty(); }

signals:
    void fertig();

private:
    std::unordered_map<std::string, bool> urteile_;
    std::unordered_set<std::string> laufend_;
    std::shared_ptr<std::atomic<bool>> halt_;
    std::unique_ptr<QThreadPool> pool_;
};
