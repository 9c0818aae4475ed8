// The accounts model's screenshots: discarding a waiting image and reading one by text
// recognition in the background into a full import of the company-pension account.
#include <QTimer>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Brovane/ansicht/Hintergrund.h"
#include "Brovane/konten/AppModell.h"
#include "core/konten/SapBetriebsrente.h"
#include "core/vermoegen/SapBetriebsrentePlan.h"
#include "plattform/Texterkennung.h"

namespace {

std::string angefuehrt(std::string_view name) { return "\u201E" + std::string(name) + "\u201C"; }

// Carries the outcome from the background task to the GUI thread. Exceptions are caught in the
// task and become fields here. The receiver looks at abgebrochen first, then at fehler, and uses
// lesungen only when neither is set.
struct OcrErgebnis {
    std::vector<OCRLesung> lesungen;
    std::optional<std::string> fehler;
    bool abgebrochen = false;
};

}  // namespace

void AppModell::bildVerwerfen() {
    // Erasing the first element of an empty vector is undefined, so an empty queue must return
    // here.
    if (wartendeBilder_.empty()) return;
    std::vector<WartendesBild> rest = wartendeBilder_;
    rest.erase(rest.begin());
    wartendeBilderSetzen(std::move(rest));
}

void AppModell::ocrAbbrechen() {
    // Only raises the flag. ocrLaeuft_ stays true until the task has returned and its completion
    // handler has run, so no new run can start before that.
    if (ocr_.lauf) ocr_.lauf->stopp = true;
}

void AppModell::ocrSchritteSetzen(int wert) {
    if (ocrSchritte_ == wert) return;
    ocrSchritte_ = wert;
    emit ocrSchritteChanged();
}

void AppModell::bilderLesen(BildFormat format) {
    const auto ordner = kontenOrdner();
    // A second run would replace the first one's plan unseen.
    if (!ordner || wartendeBilder_.empty() || format != BildFormat::sapBetriebsrente || ocrLaeuft_) return;
    std::vector<WartendesBild> rest = wartendeBilder_;
    // The image leaves the queue before it is read, so one that fails or is cancelled does not
    // come up again.
    WartendesBild bild = std::move(rest.front());
    rest.erase(rest.begin());
    wartendeBilderSetzen(std::move(rest));

    // The task, the timer and the completion handler each hold a share, so the flag and the
    // counter stay alive even when the model is destroyed during a run.
    auto lauf = std::make_shared<OcrLauf>();
    ocr_.lauf = lauf;
    ocrSchritteSetzen(0);
    ocrLaeuftSetzen(true);

    // The task reports its steps through the shared state; the GUI thread looks at them.
    auto* uhr = new QTimer(this);
    uhr->setInterval(100);
    // The comparison keeps a late tick of an ended run from overwriting the count that the handler
    // has set back to 0.
    connect(uhr, &QTimer::timeout, this, [this, lauf] {
        if (ocr_.lauf == lauf) ocrSchritteSetzen(lauf->schritte.load());
    });
    uhr->start();

    SapOCR::Optionen optionen;
    optionen.erkenner = umgebung_.erkenner;
    // A raw pointer into the shared state; it stays valid because the task's lambda captures lauf
    // as well.
    optionen.stopp = &lauf->stopp;
    optionen.fortschritt = [lauf](int erledigt, int) { lauf->schritte = erledigt; };

    const std::string name = bild.name;
    hintergrund::ausfuehren(
        this,
        [daten = std::move(bild.daten), optionen, lauf]() {
            OcrErgebnis e;
            try {
                e.lesungen = SapOCR::tabelleLesen(daten, optionen);
            } catch (const TexterkennungFehler& f) {
                if (f.fall() == TexterkennungFehlerFall::abgebrochen)
                    e.abgebrochen = true;
                else
                    e.fehler = f.what();
            } catch (const std::exception& f) {
                e.fehler = f.what();
            }
            // A stop that comes too late to interrupt the recognition still counts: complete
            // readings are then dropped too.
            if (lauf->stopp) e.abgebrochen = true;
            return e;
        },
        [this, lauf, uhr, name, ordner = *ordner](OcrErgebnis e) {
            uhr->deleteLater();
            if (ocr_.lauf == lauf) ocr_.lauf.reset();
            ocrLaeuftSetzen(false);
            ocrSchritteSetzen(0);
            // Looks at the flag once more, because the user can cancel between the end of the task
            // and this call on the GUI thread.
            if (e.abgebrochen || lauf->stopp) return;
            if (e.fehler) {
                fehlermeldungSetzen(angefuehrt(name) + ": " + *e.fehler);
                return;
            }
            try {
                // The plan must be made before the readings are moved into the function below.
                // That function keeps them, so another target can be planned without reading the
                // image again.
                VollPlan plan = SapBetriebsrente::vollPlanFuerKonto(e.lesungen, name, ordner);
                vollPlanSetzen(std::move(plan),
                               [lesungen = std::move(e.lesungen), name](const std::optional<Tabelle>& alt,
                                                                        const std::string& ziel) {
                                   return SapBetriebsrente::vollPlan(lesungen, name, alt, ziel);
                               });
            } catch (const std::exception& f) {
                fehlermeldungSetzen(angefuehrt(name) + ": " + f.what());
            }
        });
}
