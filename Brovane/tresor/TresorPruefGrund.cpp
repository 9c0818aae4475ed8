/*
 * Turns the issues an entry reports into one comma-joined phrase, in the order entry.issues
 * returns them.
 */
#include "Brovane/tresor/TresorPruefGrund.h"

#include <QStringList>

QString pruefGrund(const VaultEntry& entry, std::optional<bool> schwach) {
    QStringList teile;
    for (VaultEntry::Issue i : entry.issues(schwach)) {
        switch (i) {
            case VaultEntry::Issue::noPassword: teile << QStringLiteral("kein Passwort"); break;
            case VaultEntry::Issue::noUser: teile << QStringLiteral("kein Benutzer"); break;
            case VaultEntry::Issue::weakPassword: teile << QStringLiteral("schwaches Passwort"); break;
        }
    }
    // Without any issue the fixed word stands in, so the result is never blank.
    return teile.isEmpty() ? QStringLiteral("markiert") : teile.join(QStringLiteral(", "));
}
