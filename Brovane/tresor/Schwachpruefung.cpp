#include "Brovane/tresor/Schwachpruefung.h"

#include <QThreadPool>

#include <utility>

#include "VaultCore/Bytes.h"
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

std::optional<bool> Schwachpruefung::schwach(const ProtectedValue& passwort) {
    if (passwort.size() < imHintergrundAb) return PasswordStrength::isWeak(passwort).value_or(false);
    std::string k = schluessel(passwort);
    if (const auto it = urteile_.find(k); it != urteile_.end()) return it->second;
    if (!laufend_.insert(k).second) return std::nullopt;
    // Opened here, where the tree may not change under it; only the plain text goes across,
    // and it is wiped there when rated.
    auto klar = std::make_shared<SecureBytes>(passwort.bytes());
    pool_->start([this, klar, halt = halt_, k = std::move(k)]() mutable {
        const std::optional<bool> urteil =
            PasswordStrength::isWeak(ByteTools::text(*klar), [halt] { return halt->load(); });
        klar.reset();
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
    const ProtectedValue* p = e.passwordValue();
    if (!e.kind().checksStrength() || !p) return false;
    return schwach(*p);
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
