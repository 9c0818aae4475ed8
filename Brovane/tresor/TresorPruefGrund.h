#pragma once
// Why an entry is listed under "Zu prüfen", in a few German words.
#include <QString>

#include <optional>

#include "VaultCore/VaultEntry.h"

// "kein Passwort, kein Benutzer", "schwaches Passwort", …; "markiert" when
// only the review tag lists it.
// `schwach`: the verdict on the password where it is known already.
QString pruefGrund(const VaultEntry& entry, std::optional<bool> schwach = std::nullopt);
