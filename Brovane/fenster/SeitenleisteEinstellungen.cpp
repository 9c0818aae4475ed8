/*
 * Builds a page with four reorderable lists and keeps each in step with an order stored as text.
 * An arrow or a drag only writes the new order to the store. The store's signal then schedules one
 * rebuild, which reads all four orders again and refills the lists, so a change made elsewhere in
 * the same store arrives by the same path. The table of sections, the titles and the list widgets
 * are tied together by index alone, so their order must stay the same everywhere.
 */
#include "Brovane/fenster/SeitenleisteEinstellungen.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Brovane/ansicht/Abschnitt.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/fenster/GespeicherteListen.h"
#include "Brovane/fenster/ReihenfolgeListe.h"
#include "core/programm/Gruppe.h"
#include "core/programm/Reihenfolge.h"
#include "core/programm/Seitenleiste.h"

using abschnitt::fuss;
using abschnitt::kopf;

namespace {

// One section's storage key, with a function that supplies its default order. The stored text is
// always read against that default by Reihenfolge::ordnen.
struct Abschnitt {
    const char* schluessel;
    const std::vector<std::string>& (*standard)();
};

// Plain functions sharing the one signature the table's pointer needs. The default list is fetched
// when a handler runs, not when the table is set up.
const std::vector<std::string>& gruppenStandard() { return Seitenleiste::gruppenStandard(); }
const std::vector<std::string>& tilomaStandard() { return Seitenleiste::tilomaStandard(); }
const std::vector<std::string>& auswertungenStandard() { return Seitenleiste::auswertungenStandard(); }
const std::vector<std::string>& einstellungenStandard() { return Seitenleiste::einstellungenStandard(); }

// The position is the section's identity: 0 groups, 1 applications, 2 evaluations, 3 settings. The
// four list getters, the titles in the constructor and listen_ use the same numbers, so a row
// moved or inserted here must be moved there too.
const Abschnitt abschnitte[] = {
    {Seitenleiste::gruppenReihenfolgeSchluessel, gruppenStandard},
    {Seitenleiste::reihenfolgeTilomaSchluessel, tilomaStandard},
    {Seitenleiste::reihenfolgeAuswertungenSchluessel, auswertungenStandard},
    {Seitenleiste::reihenfolgeEinstellungenSchluessel, einstellungenStandard},
};

}  // namespace

SeitenleisteEinstellungen::SeitenleisteEinstellungen(GespeicherteListen& listen, QWidget* eltern)
    : QWidget(eltern), gespeichert_(listen) {
    setObjectName("SeitenleisteEinstellungen");
    auto* aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    auto* rollen = new QScrollArea(this);
    rollen->setWidgetResizable(true);
    rollen->setFrameShape(QFrame::NoFrame);
    auto* inhalt = new QWidget(rollen);
    auto* lay = new QVBoxLayout(inhalt);
    lay->setContentsMargins(20, 16, 20, 16);
    const QString titel[] = {QStringLiteral("Gruppen"), QStringLiteral("Applikationen"), QStringLiteral("Auswertungen"),
                             QStringLiteral("Einstellungen")};
    for (int i = 0; i < 4; ++i) {
        lay->addWidget(kopf(titel[i], inhalt));
        auto* l = new ReihenfolgeListe(true, false, inhalt);
        l->setObjectName(titel[i]);
        const char* schluessel = abschnitte[i].schluessel;
        // Both values are captured by copy below, because these locals end with each pass of the
        // loop while the handlers run much later.
        const auto standard = abschnitte[i].standard;
        connect(l, &ReihenfolgeListe::pfeil, this, [this, schluessel, standard](const std::string& s, int versatz) {
            // The arrow reports only a key and an offset, so the current order is read afresh from
            // the store and shifted there. The widget's own rows are not consulted.
            const auto liste = Reihenfolge::ordnen(utf8(gespeichert_.lesen(schluessel)), standard());
            gespeichert_.schreiben(schluessel, qt(Reihenfolge::text(Reihenfolge::verschieben(s, versatz, liste))));
        });
        // A drag delivers the complete new order, so it is stored as it is, with no need to read
        // the old one.
        connect(l, &ReihenfolgeListe::gezogen, this, [this, schluessel](const std::vector<std::string>& neu) {
            gespeichert_.schreiben(schluessel, qt(Reihenfolge::text(neu)));
        });
        lay->addWidget(l);
        if (i == 0)
            lay->addWidget(fuss(QStringLiteral("Die Gruppen der Seitenleiste von oben nach unten. Die Reihenfolge lässt "
                                               "sich auch per Ziehen der Überschriften ändern."),
                                inhalt));
        lay->addSpacing(12);
        // Appended in loop order, so listen_[i] belongs to abschnitte[i].
        listen_.push_back(l);
    }
    auto* zurueck = new QPushButton(QStringLiteral("Alles auf Standard zurücksetzen"), inhalt);
    zurueck->setObjectName("Zuruecksetzen");
    connect(zurueck, &QPushButton::clicked, this, &SeitenleisteEinstellungen::zuruecksetzen);
    lay->addWidget(zurueck, 0, Qt::AlignLeft);
    lay->addWidget(fuss(QStringLiteral("Die Dokumente sortierst du in der Seitenleiste per Ziehen, die Kategorien "
                                       "(Projekte) unter Aufgaben und in Einstellungen › Aufgaben: Projekte."),
                        inhalt));
    lay->addStretch(1);
    rollen->setWidget(inhalt);
    aussen->addWidget(rollen);
    // Later: a button that wrote must not lose its row while its click runs.
    connect(&gespeichert_, &GespeicherteListen::geschrieben, this, &SeitenleisteEinstellungen::spaeterAufbauen);
    // Must come after the loop, since it accesses listen_[0] to listen_[3] directly.
    aufbauen();
}

std::vector<std::string> SeitenleisteEinstellungen::gruppenListe() const {
    return Reihenfolge::ordnen(utf8(gespeichert_.lesen(abschnitte[0].schluessel)), Seitenleiste::gruppenStandard());
}
std::vector<std::string> SeitenleisteEinstellungen::applikationenListe() const {
    return Reihenfolge::ordnen(utf8(gespeichert_.lesen(abschnitte[1].schluessel)), Seitenleiste::tilomaStandard());
}
std::vector<std::string> SeitenleisteEinstellungen::auswertungenListe() const {
    return Reihenfolge::ordnen(utf8(gespeichert_.lesen(abschnitte[2].schluessel)), Seitenleiste::auswertungenStandard());
}
std::vector<std::string> SeitenleisteEinstellungen::einstellungenListe() const {
    return Reihenfolge::ordnen(utf8(gespeichert_.lesen(abschnitte[3].schluessel)), Seitenleiste::einstellungenStandard());
}

// Four separate writes, one per section. The geplant_ flag folds the signals they cause into a
// single rebuild.
void SeitenleisteEinstellungen::zuruecksetzen() {
    for (const Abschnitt& a : abschnitte) gespeichert_.schreiben(a.schluessel, QString());
}

void SeitenleisteEinstellungen::spaeterAufbauen() {
    if (geplant_) return;
    // Stays set until aufbauen runs, so further writes before then queue nothing more.
    geplant_ = true;
    QMetaObject::invokeMethod(this, [this] { aufbauen(); }, Qt::QueuedConnection);
}

void SeitenleisteEinstellungen::aufbauen() {
    // Cleared first, so that a write arriving from here on can schedule a new rebuild.
    geplant_ = false;
    std::vector<ReihenfolgeListe::Zeile> gruppen;
    // A key that Gruppe::init does not know gets no row.
    for (const std::string& s : gruppenListe())
        if (const auto g = Gruppe::init(s)) gruppen.push_back({s, qt(g->titel()), {}, false});
    listen_[0]->setzen(gruppen);
    std::vector<ReihenfolgeListe::Zeile> apps;
    for (const std::string& s : applikationenListe())
        apps.push_back({s, qt(Seitenleiste::applikationTitel(s)), Seitenleiste::applikationSymbol(s), false});
    listen_[1]->setzen(apps);
    // These two sections take titles and symbols from the same functions, so they share a loop.
    // Index 0 fills listen_[2] and index 1 fills listen_[3].
    const std::vector<std::string> rest[] = {auswertungenListe(), einstellungenListe()};
    for (int i = 0; i < 2; ++i) {
        std::vector<ReihenfolgeListe::Zeile> z;
        for (const std::string& s : rest[i])
            z.push_back({s, qt(Seitenleiste::funktionTitel(s)), Seitenleiste::funktionSymbol(s), false});
        listen_[static_cast<std::size_t>(i + 2)]->setzen(z);
    }
}
