#include "Brovane/app/ListenRouten.h"

#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

#include "Brovane/dokumente/CsvBetrachter.h"
#include "Brovane/dokumente/DokumenteModell.h"
#include "Brovane/dokumente/NotizListeAnsicht.h"
#include "Brovane/dokumente/TabellenAnsicht.h"
#include "Brovane/fenster/DetailSpalte.h"
#include "Brovane/fenster/Hauptfenster.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/basis/Unicode.h"

namespace {

enum class Art { markdown, text, csv, andere };

Art artVon(const std::filesystem::path& datei) {
    const std::string endung = Unicode::klein(datei.extension().string());
    if (endung == ".md" || endung == ".markdown") return Art::markdown;
    if (endung == ".csv" || endung == ".tsv") return Art::csv;
    if (endung == ".txt") return DokumenteModell::zuGross(datei) ? Art::andere : Art::text;
    return Art::andere;
}

// The pane of a list or document: one viewer for the file's kind, swapped when the
// route names another file. The list view in it follows a new file itself, so its
// unsaved text goes to the file it belongs to first.
class DokumentFlaeche : public QWidget, public RoutenAnsicht {
public:
    DokumentFlaeche(TilomaDaten& daten, NotizListeAnsicht::Umgebung umgebung, const DetailRoute& route)
        : daten_(daten), umgebung_(umgebung) {
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        routeSetzen(route);
    }

    void routeSetzen(const DetailRoute& route) override {
        const std::filesystem::path datei(route.ort);
        const Art art = artVon(datei);
        auto* notiz = dynamic_cast<NotizListeAnsicht*>(inhalt_);
        if (notiz && (art == Art::markdown || art == Art::text)) {
            notiz->urlSetzen(datei, art == Art::markdown);
            return;
        }
        delete inhalt_;
        switch (art) {
            case Art::markdown:
            case Art::text: inhalt_ = new NotizListeAnsicht(daten_, datei, art == Art::markdown, umgebung_, this); break;
            case Art::csv: inhalt_ = new CsvBetrachter(datei, this); break;
            case Art::andere: inhalt_ = new Platzhalter(route, this); break;
        }
        setObjectName(inhalt_->objectName());
        layout()->addWidget(inhalt_);
    }

private:
    TilomaDaten& daten_;
    NotizListeAnsicht::Umgebung umgebung_;
    QWidget* inhalt_ = nullptr;
};

}  // namespace

void ListenRouten::registrieren(Hauptfenster& fenster, TilomaDaten& daten, Umgebung umgebung) {
    NotizListeAnsicht::Umgebung n;
    n.einstellungen = umgebung.einstellungen;
    n.uhr = umgebung.uhr;
    fenster.detailSpalte()->fabrikSetzen(DetailRoute::Ansicht::dokument, [&daten, n](const DetailRoute& r) -> QWidget* {
        return new DokumentFlaeche(daten, n, r);
    });
    QUndoStack* undo = fenster.undoStapel();
    fenster.bereichRouten().registrieren("TabellenAnsicht", [&daten, undo](const BereichAnsicht::Eingaben& e) -> QWidget* {
        return new TabellenAnsicht(daten, e.titel, e.tabellenName, e.suche, undo);
    });
    // An area already shown was built before its view was known.
    if (auto* bereich = fenster.detailSpalte()->findChild<BereichAnsicht*>())
        if (bereich->aktuelleRoute().ansicht == QLatin1String("TabellenAnsicht")) bereich->datenGeaendert();
    // A list already shown was built before its view was known.
    if (fenster.detailSpalte()->route().ansicht == DetailRoute::Ansicht::dokument) {
        const DetailRoute r = fenster.detailSpalte()->route();
        fenster.detailSpalte()->routeSetzen(DetailRoute{});
        fenster.detailSpalte()->routeSetzen(r);
    }
}
