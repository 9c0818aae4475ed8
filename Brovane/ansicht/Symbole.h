#pragma once
// Symbol names of the program (the names Funktion and AufgabenBand carry) and
// the freedesktop icon-theme names that stand in for them.
#include <QIcon>
#include <QString>
#include <string_view>
#include <vector>

namespace Symbole {

// Adds "<dir>/icons" of every XDG_DATA_DIRS entry to the theme search path and
// selects the Breeze theme; Qt's offscreen platform looks nowhere by default.
void themaEinrichten();

// The icon-theme name for a symbol name; empty for a symbol without mapping.
QString themenName(std::string_view symbol);

// The themed icon for a symbol name (a null icon when there is none).
QIcon icon(std::string_view symbol);

// Every symbol name the mapping knows, for checks.
const std::vector<std::string_view>& alleSymbole();

}  // namespace Symbole
