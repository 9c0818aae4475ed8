#pragma once
// Why an entry is listed under "Zu prüfen", in a few German words.
#include <QString>

#include "VaultCore/VaultEntry.h"

// "kein Passwort, kein Benutzer", "schwaches Passwort", …; "markiert" when
// only the review tag lists it.
QString pruefGrund(const VaultEntry& entry);
