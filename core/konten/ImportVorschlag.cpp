/*
 * Gathers the candidates' file names first, because the choice of target falls back on how many
 * there are, then settles the target.
 */
#include "core/konten/ImportVorschlag.h"

#include "core/konten/Import.h"

ImportVorschlag ImportVorschlag::machen(const Export& exportDatei, const std::vector<Konto>& offene,
                                        const Importhinweise& hinweise) {
    ImportVorschlag v;
    for (const Konto* k : Import::zielKandidaten(exportDatei, offene)) v.kandidaten.push_back(k->dateiname);
    // A hint wins even when its account is not among the candidates.
    if (const Konto* k = hinweise.ziel(exportDatei, offene))
        v.ziel = k->dateiname;
    else if (v.kandidaten.size() == 1)
        v.ziel = v.kandidaten.front();
    else if (const Konto* k = Import::zielNachIban(exportDatei, offene))
        v.ziel = k->dateiname;
    return v;
}
