#pragma once
// The section of the entry detail that shows the fields of the entry's kind:
// Wi-Fi, card, key and bank with rows of their own, passkeys, identities and
// device logins through the kind's field list. Secret values stay masked until
// revealed, all at once by the detail view or one by one here.
#include <QGroupBox>
#include <QString>

#include <functional>
#include <set>

#include "VaultCore/VaultEntry.h"

class PasswoerterModell;

class TresorArtAbschnitt : public QGroupBox {
    Q_OBJECT
public:
    // Kept by the detail view, so that a redraw keeps the section's choices.
    struct Zustand {
        bool qr = false;
        std::set<QString> offen;
    };

    // `neuZeichnen` draws the section again after a change of its own state.
    TresorArtAbschnitt(PasswoerterModell& session, const VaultEntry& entry, bool reveal, Zustand& zustand,
                       std::function<void()> neuZeichnen, QWidget* eltern = nullptr);

    static QString titel(EntryKind k);
    // The masked text of a secret value other than card number and IBAN.
    static constexpr const char* maske = "••••";

private:
    bool offen(const QString& label) const;
};
