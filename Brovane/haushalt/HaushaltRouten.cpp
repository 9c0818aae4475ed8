/*
 * Registers a factory under each view's name, and the area switcher calls it with the current
 * inputs to build that view. The factories run later than this function, so they hold daten by
 * reference, which must outlive them, and carry their own copies of the clock and the settings
 * pointer.
 */
#include "Brovane/haushalt/HaushaltRouten.h"

#include "Brovane/ansicht/BereichAnsicht.h"
#include "Brovane/fenster/DetailSpalte.h"
#include "Brovane/fenster/Hauptfenster.h"
#include "Brovane/haushalt/GewohnheitenAnsicht.h"
#include "Brovane/haushalt/GewohnheitenEntwicklung.h"
#include "Brovane/haushalt/JournalAnsicht.h"
#include "Brovane/haushalt/NebenkostenEVAnsicht.h"
#include "Brovane/haushalt/NebenkostenEinstellungen.h"
#include "Brovane/haushalt/NebenkostenJahreAnsicht.h"
#include "Brovane/speicher/TilomaDaten.h"

void HaushaltRouten::registrieren(Hauptfenster& fenster, TilomaDaten& daten, Umgebung u) {
    auto& r = fenster.bereichRouten();
    const HaushaltUhr uhr = u.uhr;
    QSettings* einstellungen = u.einstellungen;
    r.registrieren("GewohnheitenAnsicht", [&daten, uhr](const BereichAnsicht::Eingaben& e) {
        GewohnheitenAnsicht::Uhr qUhr;
        // The habits view wants a QDateTime clock, so the time point is converted through
        // milliseconds: 1.5 s after the epoch becomes 1500. An empty clock stays empty, which
        // keeps the view on the system clock.
        if (uhr) qUhr = [uhr] { return QDateTime::fromMSecsSinceEpoch(std::chrono::duration_cast<std::chrono::milliseconds>(uhr().time_since_epoch()).count()); };
        return new GewohnheitenAnsicht(daten, e.suche, qUhr);
    });
    r.registrieren("GewohnheitenEntwicklung",
                   [&daten](const BereichAnsicht::Eingaben&) { return new GewohnheitenEntwicklung(daten); });
    r.registrieren("JournalAnsicht", [](const BereichAnsicht::Eingaben& e) { return new JournalAnsicht(e.tabelle, e.suche); });
    r.registrieren("NebenkostenAnsicht", [&daten, uhr](const BereichAnsicht::Eingaben& e) {
        return new NebenkostenAnsicht(daten, e.tabelle, e.ablesungen, uhr);
    });
    r.registrieren("NebenkostenJahreAnsicht", [&daten, uhr](const BereichAnsicht::Eingaben& e) {
        return new NebenkostenJahreAnsicht(daten, e.tabelle, uhr);
    });
    r.registrieren("NebenkostenEVAnsicht", [&daten, uhr, einstellungen](const BereichAnsicht::Eingaben&) {
        return new NebenkostenEVAnsicht(daten, einstellungen, uhr);
    });
    r.registrieren("NebenkostenEinstellungen",
                   [&daten](const BereichAnsicht::Eingaben&) { return new NebenkostenEinstellungen(daten); });
    // Must come after the registrations, so that a pane already open finds its view when it
    // rebuilds. Without such a pane findChild returns null and nothing happens.
    if (auto* bereich = fenster.detailSpalte()->findChild<BereichAnsicht*>()) bereich->datenGeaendert();
}
