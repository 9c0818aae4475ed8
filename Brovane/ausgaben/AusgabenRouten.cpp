/*
 * Builds the spending, income, fixed-cost and plan views on demand: each is registered under its
 * name as a factory that gets the area's inputs and returns a new widget. Some factories pass on
 * the table or search from those inputs, others hand over the data and accounts objects.
 */
#include "Brovane/ausgaben/AusgabenRouten.h"

#include "Brovane/ansicht/BereichAnsicht.h"
#include "Brovane/ausgaben/AusgabenJahreAnsicht.h"
#include "Brovane/ausgaben/AusgabenMonateAnsicht.h"
#include "Brovane/ausgaben/AusgabenPlanAnsicht.h"
#include "Brovane/ausgaben/EinnahmenAnsicht.h"
#include "Brovane/ausgaben/FixeAusgabenAnsicht.h"
#include "Brovane/ausgaben/FixeAusgabenJahre.h"
#include "Brovane/fenster/DetailSpalte.h"
#include "Brovane/fenster/Hauptfenster.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/speicher/TilomaDaten.h"

// The factories hold `daten` and `konten` by reference, so both must outlive the routes; `u` is
// copied into them, its settings pointer included.
void AusgabenRouten::registrieren(Hauptfenster& fenster, TilomaDaten& daten, AppModell& konten, Umgebung u) {
    auto& r = fenster.bereichRouten();
    r.registrieren("AusgabenMonateAnsicht",
                   [](const BereichAnsicht::Eingaben& e) { return new AusgabenMonateAnsicht(e.tabelle, e.suche); });
    r.registrieren("AusgabenJahreAnsicht",
                   [](const BereichAnsicht::Eingaben& e) { return new AusgabenJahreAnsicht(e.tabelle); });
    r.registrieren("EinnahmenAnsicht", [&daten, &konten, u](const BereichAnsicht::Eingaben& e) {
        return new EinnahmenAnsicht(daten, e.tabelle, {u.einstellungen, u.heute, &konten});
    });
    r.registrieren("FixeAusgabenAnsicht", [&daten, &konten, u](const BereichAnsicht::Eingaben&) {
        return new FixeAusgabenAnsicht(konten, daten, u.heute);
    });
    r.registrieren("FixeAusgabenJahre",
                   [&konten](const BereichAnsicht::Eingaben&) { return new FixeAusgabenJahre(konten); });
    r.registrieren("AusgabenPlanAnsicht", [&daten, &konten, u](const BereichAnsicht::Eingaben&) {
        return new AusgabenPlanAnsicht(konten, daten, u.heute);
    });
    // Last on purpose: a pane that is already there can only find its view once the names are
    // known.
    if (auto* bereich = fenster.detailSpalte()->findChild<BereichAnsicht*>()) bereich->datenGeaendert();
}
