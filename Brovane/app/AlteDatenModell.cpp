/*
 * Holds the state of the takeover and announces each change by a signal, while showing alerts and
 * choosers is left to whoever listens. pruefen raises the offer flag, waehlen records the answer
 * and raises the chooser flag, and uebernehmen copies on a background task and finishes by setting
 * the message. The setters emit only on a real change, so a flag has to be lowered before raising
 * it can be announced again.
 */
#include "Brovane/app/AlteDatenModell.h"

#include <QPointer>
#include <QSettings>

#include <exception>

#include "Brovane/ansicht/Hintergrund.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/ordner/AlteDaten.h"

AlteDatenModell::AlteDatenModell(QObject* eltern) : AlteDatenModell(Umgebung{}, eltern) {}

AlteDatenModell::AlteDatenModell(Umgebung umgebung, QObject* eltern) : QObject(eltern), umgebung_(std::move(umgebung)) {}

AlteDatenModell::~AlteDatenModell() = default;

QSettings& AlteDatenModell::einstellungen() const {
    if (umgebung_.einstellungen) return *umgebung_.einstellungen;
    // A default QSettings takes its location from the organization and application names, so these
    // must be set before the first read or write here.
    if (!eigeneEinstellungen_) eigeneEinstellungen_ = std::make_unique<QSettings>();
    return *eigeneEinstellungen_;
}

void AlteDatenModell::zeigeAngebotSetzen(bool wert) {
    if (zeigeAngebot_ == wert) return;
    zeigeAngebot_ = wert;
    emit zeigeAngebotChanged();
}

void AlteDatenModell::zeigeWahlSetzen(bool wert) {
    if (zeigeWahl_ == wert) return;
    zeigeWahl_ = wert;
    emit zeigeWahlChanged();
}

void AlteDatenModell::meldungSetzen(std::optional<QString> wert) {
    if (meldung_ == wert) return;
    meldung_ = std::move(wert);
    emit meldungChanged();
}

bool AlteDatenModell::imSandbox() { return qEnvironmentVariableIsSet(sandboxVariable); }

std::optional<std::filesystem::path> AlteDatenModell::alterOrdner() const {
    return TilomaDaten::alterAppOrdner(umgebung_.heim);
}

bool AlteDatenModell::gefragt() const { return einstellungen().value(gefragtSchluessel, false).toBool(); }

void AlteDatenModell::gefragtSetzen() { einstellungen().setValue(gefragtSchluessel, true); }

void AlteDatenModell::pruefen() {
    if (imSandbox() && !gefragt() && alterOrdner()) zeigeAngebotSetzen(true);
}

void AlteDatenModell::waehlen() {
    // Stored before the chooser opens, so cancelling the chooser also counts as an answer and the
    // offer does not come back at the next start.
    gefragtSetzen();
    zeigeWahlSetzen(true);
}

QString AlteDatenModell::ergebnisText(long long anzahl) {
    if (anzahl == 0) return QStringLiteral("Keine neuen Dateien gefunden, alles war schon da.");
    return QString::number(anzahl) + (anzahl == 1 ? QStringLiteral(" Datei") : QStringLiteral(" Dateien")) +
           QStringLiteral(" übernommen (Sicherungen und Feiertage). Der alte Verlauf der Zeitmaschine bleibt im "
                          "alten Ordner.");
}

void AlteDatenModell::uebernehmen(const std::filesystem::path& gewaehlt, TilomaDaten& habit) {
    if (laeuft_) return;
    laeuft_ = true;
    emit laeuftChanged();
    struct Ergebnis {
        std::optional<long long> anzahl;
        QString meldung;
    };
    // The store may be destroyed while the copy runs. The work itself gets only paths by value and
    // touches neither this object nor the store, since it runs off the GUI thread.
    QPointer<TilomaDaten> daten(&habit);
    hintergrund::ausfuehren(
        this,
        [quelle = gewaehlt, ziel = habit.appOrdner()] {
            // anzahl stays empty on failure, and that is how the completion step tells an error
            // text from a count. A count of 0 is still a success.
            Ergebnis e;
            try {
                e.anzahl = AlteDaten::uebernehmen(quelle, ziel);
            } catch (const AlteDatenFehler& f) {
                e.meldung = qt(f.what());
            } catch (const std::exception& f) {
                e.meldung = QStringLiteral("Übernahme fehlgeschlagen: ") + qt(f.what());
            }
            return e;
        },
        [this, daten](Ergebnis e) {
            if (e.anzahl) {
                // A holiday cache of the chosen region that came over is the store's at once.
                if (daten) daten->feiertageCacheLesen();
                e.meldung = ergebnisText(*e.anzahl);
            }
            // Cleared before the message is set, so a listener of meldungChanged already finds
            // laeuft() false and may start another copy.
            laeuft_ = false;
            emit laeuftChanged();
            meldungSetzen(e.meldung);
        });
}
