/*
 * Folds the search text once and each field when it is tested, then looks for the one inside the
 * other.
 */
#include "Brovane/ansicht/Suchfilter.h"

#include "Brovane/ansicht/Text.h"
#include "core/basis/Unicode.h"

Suchfilter::Suchfilter(const QString& suche) : gefaltet_(Unicode::falten(utf8(suche.trimmed()))) {}

bool Suchfilter::passt(std::string_view feld) const {
    return alles() || Unicode::falten(feld).find(gefaltet_) != std::string::npos;
}

bool Suchfilter::passt(const QString& feld) const { return passt(utf8(feld)); }
