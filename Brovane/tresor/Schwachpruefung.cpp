#include "Brovane/tresor/Schwachpruefung.h"

#include <QThreadPool>

#include <utility>

#include "VaultCore/PasswordStrength.h"
#include "VaultCore/ProtectedValue.h"

namespace {

// Every box is sealed with a nonce of its own: nonce and length name one sealed value.
std::string schluessel(const ProtectedValue& v) {
    std::string s(reinterpret_cast<const char*>(v.box.data()), std::min<std::size_t>(v.box.size(), 12));
    s += std::to_string(v.box.size());
    return s;
}

}  // namespace

Schwachpruefung::Schwachpruefung(QObject* eltern)
    : QObject(eltern), halt_(std::make_shared<std::atomic<bool>>(false)), pool_(std::make_unique<QThreadPool>()) {
    pool_->setMaxThreadCount(1);
}

Schwachpruefung::~Schwachpruefung() {
    halt_->store(true);
    pool_->waitForDone();
}

std::optional<bool> Schwachpruefung::schwach(std::shared_ptr<const ProtectedValue> passwort) {
    if (!passwort) return false;
    if (passwort->size() < imHintergrundAb) return PasswordStrength::isWeak(*passwort).value_or(false);
    std::string k = schluessel(*passwort);
    if (const auto it = urteile_.find(k); it != urteile_.end()) return it->second;
    if (!laufend_.insert(k).second) return std::nullopt;
    // A sealed value never changes: the rating holds on to it, however the tree changes meanwhile,
    // and opens it over there, where its plain text is wiped once rated.
    pool_->start([this, passwort = std::move(passwort), halt = halt_, k = std::move(k)]() mutable {
        const std::optional<bool> urteil = PasswordStrength::isWeak(*passwort, [halt] { return halt->load(); });
        passwort.reset();
        if (!urteil || halt->load()) return;
        QMetaObject::invokeMethod(
            this,
            [this, halt, k = std::move(k), u = *urteil] {
                if (halt->load()) return;
                laufend_.erase(k);
                urteile_[k] = u;
                emit fertig();
            },
            Qt::QueuedConnection);
    });
    return std::nullopt;
}

std::optional<bool> Schwachpruefung::schwach(const VaultEntry& e) {
    if (!e.kind().checksStrength()) return false;
    const XMLNodePtr wert = e.valueNode("Password");
    return schwach(wert ? wert->protectedValue.shared() : nullptr);
}

bool Schwachpruefung::pruefen(const VaultEntry& e, bool& offen) {
    const std::optional<bool> s = schwach(e);
    offen = !s;
    return e.needsReview(s.value_or(false));
}

void Schwachpruefung::vergessen() {
    halt_->store(true);
    halt_ = std::make_shared<std::atomic<bool>>(false);
    urteile_.clear();
    laufend_.clear();
}
