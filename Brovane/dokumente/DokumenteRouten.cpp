/*
 * Connects the document viewer, the list note view, the CSV viewer, the details panel and the
 * table view to the window's factories. A shared viewer environment carries two hooks: one makes
 * the widget for a note or CSV file, the other hands a new file to the widget already in place.
 * The factories are lambdas that run later, whenever a view is needed, and several hold a
 * reference to the data store, which must therefore outlive them.
 */
#include "Brovane/dokumente/DokumenteRouten.h"

#include "Brovane/ansicht/BereichAnsicht.h"
#include "Brovane/dokumente/CsvBetrachter.h"
#include "Brovane/dokumente/Dateiaktionen.h"
#include "Brovane/dokumente/DokumentAnsicht.h"
#include "Brovane/dokumente/DokumentDetails.h"
#include "Brovane/dokumente/NotizListeAnsicht.h"
#include "Brovane/dokumente/TabellenAnsicht.h"
#include "Brovane/ansicht/Routenziel.h"
#include "Brovane/speicher/TilomaDaten.h"

namespace {

// A list route keeps its view and hands it the next list's file.
class DokumentRoute : public DokumentAnsicht, public RoutenAnsicht {
public:
    DokumentRoute(const DetailRoute& r, DokumentAnsicht::Umgebung u) : DokumentAnsicht(r.ort, std::move(u)) {}
    void routeSetzen(const DetailRoute& r) override { urlSetzen(r.ort); }
};

}  // namespace

void DokumenteRouten::registrieren(Routenziel& fenster, TilomaDaten& daten, Umgebung umgebung) {
    NotizListeAnsicht::Umgebung n;
    n.einstellungen = umgebung.einstellungen;
    n.uhr = umgebung.uhr;
    n.zeiten = umgebung.zeiten;
    DokumentAnsicht::Umgebung u;
    // The settings bundle is copied into the lambda because it is a local of registrieren and is
    // gone when the hook runs.
    u.fremde = [&daten, n](const std::filesystem::path& url, DokumentAnsicht::Betrachter art) -> QWidget* {
        using B = DokumentAnsicht::Betrachter;
        if (art == B::notizMarkdown || art == B::notizText) return new NotizListeAnsicht(daten, url, art == B::notizMarkdown, n);
        if (art == B::csv) {
            auto* csv = new CsvBetrachter(url);
            Dateiaktionen::hinzufuegen(csv, url);
            return csv;
        }
        return nullptr;
    };
    // The list note view follows another list itself, so that its unsaved text reaches its own file first.
    u.weiter = [](QWidget* inhalt, const std::filesystem::path& url, DokumentAnsicht::Betrachter art) {
        using B = DokumentAnsicht::Betrachter;
        auto* notiz = qobject_cast<NotizListeAnsicht*>(inhalt);
        // The cast gives null for a null widget or another kind such as the CSV viewer; false then
        // leaves that widget untouched.
        if (!notiz || (art != B::notizMarkdown && art != B::notizText)) return false;
        notiz->urlSetzen(url, art == B::notizMarkdown);
        return true;
    };
    fenster.fabrikSetzen(DetailRoute::Ansicht::dokument, [u](const DetailRoute& r) -> QWidget* {
        return new DokumentRoute(r, u);
    });
    fenster.bereichRouten().registrieren("DokumentDetails", [](const BereichAnsicht::Eingaben& e) {
        return new DokumentDetails(e.datei);
    });
    QUndoStack* undo = fenster.undoStapel();
    fenster.bereichRouten().registrieren("TabellenAnsicht", [&daten, undo](const BereichAnsicht::Eingaben& e) -> QWidget* {
        return new TabellenAnsicht(daten, e.titel, e.tabellenName, e.suche, undo);
    });
    // An area or document already shown was built before its view was known.
    fenster.bereichNeuLaden({QStringLiteral("DokumentDetails"), QStringLiteral("TabellenAnsicht")});
    // Both rebuild requests come after the registrations, since rebuilding earlier would not find
    // the new factories.
    fenster.detailNeuBauen(DetailRoute::Ansicht::dokument);
}
