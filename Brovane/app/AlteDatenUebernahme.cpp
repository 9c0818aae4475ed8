/*
 * Turns the flags of the model into dialogs and the user's answers back into calls on the model.
 * Each of the three show methods runs on its change signal, does nothing while the flag is down or
 * its own dialog is open, and returns at once, because the answer arrives later in a callback.
 * That callback first frees the open marker, then resets the model's state, then takes the next
 * step: offer, chooser, copy, result.
 */
#include "Brovane/app/AlteDatenUebernahme.h"

#include <QDir>
#include <QPointer>
#include <QWidget>

#include "Brovane/ansicht/OrdnerDialog.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/app/AlteDatenModell.h"
#include "Brovane/speicher/TilomaDaten.h"

namespace {

AlteDatenUebernahme::Ordnerwaehler standardWaehler() {
    return [](QWidget* eltern, const QString& start, std::function<void(std::optional<QString>)> fertig) {
        OrdnerDialog::oeffnen(eltern, QStringLiteral("Alte Daten übernehmen"), start, QStringLiteral("Öffnen"),
                              std::move(fertig));
    };
}

}  // namespace

AlteDatenUebernahme::AlteDatenUebernahme(QWidget* inhalt, AlteDatenModell& modell, TilomaDaten& habit,
                                         Umgebung umgebung)
    : QObject(inhalt), inhalt_(inhalt), modell_(modell), habit_(habit), umgebung_(std::move(umgebung)) {
    if (!umgebung_.melder) umgebung_.melder = standardMelder(inhalt);
    if (!umgebung_.ordnerwaehler) umgebung_.ordnerwaehler = standardWaehler();
    connect(&modell_, &AlteDatenModell::zeigeAngebotChanged, this, &AlteDatenUebernahme::angebotZeigen);
    connect(&modell_, &AlteDatenModell::zeigeWahlChanged, this, &AlteDatenUebernahme::wahlZeigen);
    connect(&modell_, &AlteDatenModell::meldungChanged, this, &AlteDatenUebernahme::meldungZeigen);
    // The model may have raised a flag before the connections existed. Those signals are lost, so
    // the present state is shown once by hand.
    angebotZeigen();
    wahlZeigen();
    meldungZeigen();
}

QString AlteDatenUebernahme::startOrdner() const {
    if (auto alt = modell_.alterOrdner()) return qt(alt->string());
    return QDir::homePath();
}

void AlteDatenUebernahme::angebotZeigen() {
    if (!modell_.zeigeAngebot() || angebotOffen_) return;
    angebotOffen_ = true;
    Meldung m;
    m.text = QString::fromUtf8(angebotTitel);
    m.informativ = QString::fromUtf8(angebotText);
    m.knoepfe = {QStringLiteral("Übernehmen …"), QStringLiteral("Nicht übernehmen")};
    // The answer can come after this object is gone with its window, so the callback holds a
    // guarded pointer and then does nothing.
    QPointer<AlteDatenUebernahme> selbst(this);
    umgebung_.melder(m, [selbst](int knopf) {
        if (!selbst) return;
        selbst->angebotOffen_ = false;
        // This emits zeigeAngebotChanged and re-enters angebotZeigen, which returns because the
        // flag is already down.
        selbst->modell_.zeigeAngebotSetzen(false);
        if (knopf == 0)
            selbst->modell_.waehlen();
        else
            selbst->modell_.gefragtSetzen();  // "Nicht übernehmen", also by Escape
    });
}

void AlteDatenUebernahme::wahlZeigen() {
    if (!modell_.zeigeWahl() || wahlOffen_) return;
    wahlOffen_ = true;
    QPointer<AlteDatenUebernahme> selbst(this);
    umgebung_.ordnerwaehler(inhalt_, startOrdner(), [selbst](std::optional<QString> gewaehlt) {
        if (!selbst) return;
        selbst->wahlOffen_ = false;
        // Lowered on cancel as well. If it stayed true, the next waehlen() would set true over
        // true, emit nothing, and the chooser would not open again.
        selbst->modell_.zeigeWahlSetzen(false);
        if (gewaehlt && !gewaehlt->isEmpty())
            selbst->modell_.uebernehmen(std::filesystem::path(utf8(*gewaehlt)), selbst->habit_);
    });
}

void AlteDatenUebernahme::meldungZeigen() {
    if (!modell_.meldung() || meldungOffen_) return;
    meldungOffen_ = true;
    Meldung m;
    m.titel = QStringLiteral("Brovane");
    m.text = QStringLiteral("Brovane");
    m.informativ = *modell_.meldung();
    m.knoepfe = {QStringLiteral("OK")};
    QPointer<AlteDatenUebernahme> selbst(this);
    umgebung_.melder(m, [selbst](int) {
        if (!selbst) return;
        selbst->meldungOffen_ = false;
        // With the message emptied, a later takeover that ends in the same text is a change again
        // and gets its own alert.
        selbst->modell_.meldungSetzen(std::nullopt);
    });
}
