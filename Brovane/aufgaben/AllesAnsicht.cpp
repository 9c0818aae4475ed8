/*
 * Two widgets that keep the user's choice in the settings and replace the view below when it
 * changes. In AufgabenReiter a picked segment is written to the settings, and listeBauen() reads
 * it back to build a fresh list. AllesAnsicht swaps task list and calendar in the same way through
 * bauen(). The search text lives in the outer widget, so a rebuilt list starts with it. A replaced
 * view is hidden at once and deleted later by the event loop.
 */
#include "Brovane/aufgaben/AllesAnsicht.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QSettings>
#include <QVBoxLayout>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/SegmentAuswahl.h"
#include "Brovane/aufgaben/AufgabenWerkzeuge.h"
#include "Brovane/aufgaben/KalenderAnsicht.h"

namespace {

// These texts are segment labels, stored values and, by position, the filters in listeBauen().
// Renaming one makes a choice stored under the old text fall back to the first.
const QStringList teile = {QStringLiteral("Alle"), QStringLiteral("Kategorien"), QStringLiteral("Ohne Kategorie")};

}  // namespace

AufgabenReiter::AufgabenReiter(TilomaDaten& daten, const QString& suche, const AufgabenSicht& sicht,
                               AufgabenAnsicht::Umgebung umgebung, QWidget* eltern)
    : QWidget(eltern), daten_(daten), suche_(suche), sicht_(sicht), umgebung_(std::move(umgebung)) {
    setObjectName("AufgabenReiter");
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(12, 8, 12, 8);
    status_ = new SegmentAuswahl(QStringLiteral("Status"), bar);
    status_->segmenteSetzen({QStringLiteral("Offen"), QStringLiteral("Archiv")}, archiv() ? 1 : 0);
    teil_ = new SegmentAuswahl(QStringLiteral("Ansicht"), bar);
    teil_->segmenteSetzen(teile, static_cast<int>(teile.indexOf(teil())));
    // teil() returns an entry of teile, so the index cannot be -1.
    h->addWidget(status_, 0);
    h->addWidget(teil_, 1);
    v->addWidget(bar);
    auto* linie = new QFrame(this);
    linie->setFrameShape(QFrame::HLine);
    linie->setFrameShadow(QFrame::Sunken);
    v->addWidget(linie);

    // Connected after the segments are set, so the starting selection builds no list.
    connect(status_, &SegmentAuswahl::gewaehltGeaendert, this, [this](int i) {
        einstellungen().setValue("aufgabenArchiv", i == 1);
        listeBauen();
    });
    connect(teil_, &SegmentAuswahl::gewaehltGeaendert, this, [this](int i) {
        if (i < 0 || i >= teile.size()) return;
        einstellungen().setValue("aufgabenAllesReiter", teile[i]);
        listeBauen();
    });
    listeBauen();
}

QSettings& AufgabenReiter::einstellungen() const {
    if (umgebung_.einstellungen) return *umgebung_.einstellungen;
    // Created on first need; the member is mutable so that the const getters can do this.
    if (!eigeneEinstellungen_) eigeneEinstellungen_ = std::make_unique<QSettings>();
    return *eigeneEinstellungen_;
}

bool AufgabenReiter::archiv() const { return einstellungen().value("aufgabenArchiv", false).toBool(); }

QString AufgabenReiter::teil() const {
    const QString roh = einstellungen().value("aufgabenAllesReiter", teile[0]).toString();
    // Any other stored text counts as "Alle" and stays stored until a segment is chosen.
    return teile.contains(roh) ? roh : teile[0];
}

// Archive with the last part gives "true|Ohne Kategorie".
QString AufgabenReiter::kennung() const {
    return (archiv() ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char('|') + teil();
}

void AufgabenReiter::listeBauen() {
    // The old list leaves the pane at once, so the toolbar reads only the new one.
    if (liste_) {
        liste_->hide();
        liste_->deleteLater();
    }
    AufgabenAnsicht::Eingaben e;
    e.suche = suche_;
    e.sicht = sicht_;
    e.archiv = archiv();
    const QString t = teil();
    // For "Alle" neither line applies and mitKategorie keeps its default.
    if (t == teile[1]) e.mitKategorie = true;
    if (t == teile[2]) e.mitKategorie = false;
    liste_ = new AufgabenAnsicht(daten_, e, umgebung_, this);
    // The cast is needed because the stretch argument belongs to the box layout and not to
    // QLayout.
    static_cast<QVBoxLayout*>(layout())->addWidget(liste_, 1);
    liste_->show();
    Leiste::geaendert(this);
}

// A route without a view keeps the current one. suche_ is set before the comparison, so a rebuilt
// list starts with the new text, while an unchanged view keeps its list and gets just the search.
void AufgabenReiter::routeSetzen(const DetailRoute& route) {
    const AufgabenSicht neu = route.sicht.value_or(sicht_);
    suche_ = route.suche;
    if (neu != sicht_) {
        sicht_ = neu;
        listeBauen();
    } else if (liste_) {
        liste_->sucheSetzen(suche_);
    }
}

void AufgabenReiter::sucheSetzen(const QString& suche) {
    suche_ = suche;
    if (liste_) liste_->sucheSetzen(suche);
}

AllesAnsicht::AllesAnsicht(TilomaDaten& daten, const QString& suche, AufgabenAnsicht::Umgebung umgebung,
                           AppleKalender* apple, QWidget* eltern)
    : QWidget(eltern), daten_(daten), suche_(suche), umgebung_(std::move(umgebung)), apple_(apple) {
    setObjectName("AllesAnsicht");
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    bauen();
}

QSettings& AllesAnsicht::einstellungen() const {
    if (umgebung_.einstellungen) return *umgebung_.einstellungen;
    if (!eigeneEinstellungen_) eigeneEinstellungen_ = std::make_unique<QSettings>();
    return *eigeneEinstellungen_;
}

bool AllesAnsicht::kalenderGezeigt() const {
    // Without the calendar sync a stored choice is ignored but not erased.
    return apple_ && einstellungen().value("aufgabenAllesKalender", false).toBool();
}

KalenderAnsicht* AllesAnsicht::kalender() const { return qobject_cast<KalenderAnsicht*>(inhalt_.data()); }

void AllesAnsicht::kalenderSetzen(bool an) {
    // Setting the state already in force would throw away the view and its scroll position for
    // nothing.
    if (an == kalenderGezeigt()) return;
    einstellungen().setValue("aufgabenAllesKalender", an);
    bauen();
}

void AllesAnsicht::bauen() {
    // The switch that flips the view sits in the view it replaces: that one goes later.
    if (inhalt_) {
        inhalt_->hide();
        inhalt_->deleteLater();
    }
    // The first function reads the setting when called, so the switch shows the state in force and
    // not the one at building time.
    AufgabenWerkzeuge::Schalter schalter{[this] { return kalenderGezeigt(); }, [this](bool an) { kalenderSetzen(an); }};
    if (kalenderGezeigt()) {
        inhalt_ = new KalenderAnsicht(daten_, apple_, umgebung_, schalter, this);
    } else {
        AufgabenAnsicht::Eingaben e;
        e.suche = suche_;
        e.sicht = AufgabenSicht{AufgabenSicht::Art::alle, std::nullopt, {}};
        if (apple_) e.jahrKalender = schalter;
        inhalt_ = new AufgabenAnsicht(daten_, e, umgebung_, this);
    }
    layout()->addWidget(inhalt_);
    inhalt_->show();
    Leiste::geaendert(this);
}

void AllesAnsicht::sucheSetzen(const QString& suche) {
    suche_ = suche;
    // liste() is null while the calendar shows; the text then waits in suche_ for the next list.
    if (auto* l = liste()) l->sucheSetzen(suche);
}
