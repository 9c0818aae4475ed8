#include "Brovane/tresor/TresorPruefGrund.h"

#include <QStringList>

QString pruefGrund(const VaultEntry& entry) {
    QStringList teile;
    for (VaultEntry::Issue i : entry.issues()) {
        switch (i) {
            case VaultEntry::Issue::noPassword: teile << QStringLiteral("kein Passwort"); break;
            case VaultEntry::Issue::noUser: teile << QStringLiteral("kein Benutzer"); break;
            case VaultEntry::Issue::weakPassword: teile << QStringLiteral("schwaches Passwort"); break;
        }
    }
    return teile.isEmpty() ? QStringLiteral("markiert") : teile.join(QStringLiteral(", "));
}
