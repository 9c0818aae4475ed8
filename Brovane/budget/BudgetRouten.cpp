/*
 * Registers factories for the two budget pages with the area switcher. Both capture the data and
 * account objects by reference, so these must outlive the routes.
 */
#include "Brovane/budget/BudgetRouten.h"

#include "Brovane/ansicht/BereichAnsicht.h"
#include "Brovane/budget/BudgetWurzel.h"
#include "Brovane/budget/FixeAusgabenZuordnen.h"
#include "Brovane/fenster/DetailSpalte.h"
#include "Brovane/fenster/Hauptfenster.h"

void BudgetRouten::registrieren(Hauptfenster& fenster, TilomaDaten& daten, AppModell& konten, Umgebung u) {
    fenster.bereichRouten().registrieren("BudgetWurzel", [&daten, &konten, u](const BereichAnsicht::Eingaben&) {
        return new BudgetWurzel(daten, konten, u.einstellungen, u.ansicht);
    });
    fenster.bereichRouten().registrieren("FixeAusgabenZuordnen", [&daten, &konten](const BereichAnsicht::Eingaben&) {
        return new FixeAusgabenZuordnen(daten, konten);
    });
    // Runs after both registrations, so the area view can already find the new routes; without
    // such a view it is skipped.
    if (auto* bereich = fenster.detailSpalte()->findChild<BereichAnsicht*>()) bereich->datenGeaendert();
}
