/*
 * Turns the copied inputs of a projection into the shown years and keeps them current. A change
 * signal leads to one deferred check, which compares a key of the inputs with the last one. A new
 * key starts a numbered run on a worker thread, and its result comes back to the view's thread,
 * where the newest run alone fills the list and writes the overview file. The two display switches
 * skip this path and only refill the model. The draft and the planning flag share the right
 * column, while the check-off sheet has its own state.
 */
#include "Brovane/vermoegen/ZeitstrahlAnsicht.h"

#include <QAction>
#include <QDialog>
#include <QFutureWatcher>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrent>
#include <chrono>
#include <cmath>
#include <charconv>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "Brovane/vermoegen/KreditAnsicht.h"
#include "Brovane/vermoegen/VermoegenSchalter.h"
#include "Brovane/vermoegen/Zellen.h"
#include "Brovane/vermoegen/ZeitstrahlJahreModell.h"
#include "core/ordner/TilomaOrdner.h"
#include "core/vermoegen/DepotImport.h"
#include "core/vermoegen/ZeitstrahlUebersichtDatei.h"

namespace {

// Order-sensitive hash of the parts of a key.
struct Streuer {
    // Each Streuer starts from the same value, so an empty list hashes to the same key part every
    // time.
    std::size_t h = 1469598103934665603ull;
    // The shifted running value enters each step, so swapping two records changes the result even
    // though the same parts are mixed.
    void mischen(std::size_t w) { h ^= w + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); }
    void text(std::string_view s) { mischen(std::hash<std::string_view>()(s)); }
    void zahl(std::int64_t z) { mischen(std::hash<std::int64_t>()(z)); }
    // An absent value still mixes a fixed marker and so keeps its place: a sum that moves from
    // wert to abfindung changes the sequence from (x, 7) to (7, x).
    void dezimal(const std::optional<Dezimal>& d) { mischen(d ? d->hash() : 7); }
    void tag(const std::optional<Tag>& t) { mischen(t ? std::hash<Tag>()(*t) : 11); }
    void gleitend(double d) { mischen(std::hash<double>()(d)); }
};

// Without a precision, to_chars writes the shortest text that reads back as the same double, so
// two different times give two different texts. It sets no terminator, hence the end taken from
// r.ptr.
std::string zahlText(double d) {
    char b[64];
    auto r = std::to_chars(b, b + sizeof b, d);
    return std::string(b, r.ptr);
}

}  // namespace

// modell and daten are kept as references, so both must outlive the view. The first fill and the
// first check stand at the end because they need the actions, the model and the list built.
ZeitstrahlAnsicht::ZeitstrahlAnsicht(AppModell& modell, TilomaDaten& daten, Umgebung umgebung, QWidget* eltern)
    : QWidget(eltern), modell_(modell), daten_(daten), umgebung_(std::move(umgebung)) {
    setObjectName(QStringLiteral("ZeitstrahlAnsicht"));
    // A switch passed in stays with its owner; one created here is a child of the view and goes
    // with it. The member is read because the parameter has been moved from.
    schalter_ = umgebung_.schalter ? umgebung_.schalter : new VermoegenSchalter(umgebung_.einstellungen, this);

    auto* aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    // Only a pane narrower than the years' and the form's least widths scrolls sideways,
    // instead of cutting the form off.
    rahmen_ = new QScrollArea(this);
    rahmen_->setObjectName(QStringLiteral("ZeitstrahlRahmen"));
    rahmen_->setFrameShape(QFrame::NoFrame);
    rahmen_->setWidgetResizable(true);
    // The list of years scrolls vertically by itself, so the frame around it only ever scrolls
    // sideways.
    rahmen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    aussen->addWidget(rahmen_);
    teilung_ = new QSplitter(Qt::Horizontal);
    teilung_->setChildrenCollapsible(false);
    rahmen_->setWidget(teilung_);
    // The range changes when the form opens or the pane narrows. Jumping to the new maximum keeps
    // the right column in view. The null check covers a signal that arrives before the column is
    // built below.
    connect(rahmen_->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int hoechstens) {
        if (rechts_ && rechts_->isVisible()) rahmen_->horizontalScrollBar()->setValue(hoechstens);
    });

    auto* links = new QWidget(teilung_);
    // The columns fit themselves to the width (ZeitstrahlDelegat::breitenFuer): beside the
    // form the years keep "Jahr" and "Tagesgeld" in view instead of scrolling them away.
    links->setMinimumWidth(520);
    auto* ll = new QVBoxLayout(links);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(0);
    // The delegate asks offen_ on each call instead of keeping a copy, so a repaint is enough to
    // show a toggled year.
    auto* delegat = new ZeitstrahlDelegat([this](std::int64_t j) { return offen_.count(j) > 0; }, this);
    delegat_ = delegat;
    kopf_ = new ZeitstrahlKopf(delegat, links);
    ll->addWidget(kopf_);
    auto* linie = new QFrame(links);
    linie->setFrameShape(QFrame::HLine);
    linie->setFrameShadow(QFrame::Plain);
    ll->addWidget(linie);
    stapel_ = new QStackedWidget(links);
    ll->addWidget(stapel_, 1);

    fortschritt_ = new QWidget(stapel_);
    fortschritt_->setObjectName(QStringLiteral("ZeitstrahlFortschritt"));
    auto* fl = new QVBoxLayout(fortschritt_);
    fl->addStretch(1);
    auto* balken = new QProgressBar(fortschritt_);
    // A range of 0 to 0 makes the bar a busy indicator; a run reports no steps in between.
    balken->setRange(0, 0);
    balken->setMaximumWidth(160);
    balken->setTextVisible(false);
    fl->addWidget(balken, 0, Qt::AlignHCenter);
    auto* ft = new QLabel(QStringLiteral("Zeitstrahl wird gerechnet …"), fortschritt_);
    ft->setFont(kleineSchrift(ft->font()));
    fl->addWidget(ft, 0, Qt::AlignHCenter);
    fl->addStretch(1);
    stapel_->addWidget(fortschritt_);

    jahresModell_ = new ZeitstrahlJahreModell([this](const ZeitstrahlDetail& d) { return eintragZuDetail(d); }, this);
    liste_ = new QTreeView(stapel_);
    liste_->setObjectName(QStringLiteral("ZeitstrahlJahre"));
    liste_->setModel(jahresModell_);
    liste_->setHeaderHidden(true);
    liste_->setRootIsDecorated(false);
    liste_->setIndentation(0);
    // Users can't expand rows through the tree itself. Expansion follows offen_ alone, which a
    // click reported by the delegate changes; setExpanded still works from code.
    liste_->setItemsExpandable(false);
    liste_->setExpandsOnDoubleClick(false);
    liste_->setUniformRowHeights(false);
    liste_->setSelectionMode(QAbstractItemView::NoSelection);
    liste_->setFocusPolicy(Qt::NoFocus);
    liste_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    liste_->setMouseTracking(true);
    liste_->header()->setStretchLastSection(true);
    liste_->setItemDelegate(delegat);
    // The filter sits on the viewport because its width is what the columns must fit, and that
    // also changes when a scroll bar appears.
    liste_->viewport()->installEventFilter(this);
    connect(delegat, &ZeitstrahlDelegat::jahrGeklickt, this, [this](std::int64_t j) { offenUmschalten(j); });
    // The index is resolved at the moment of the click; a row for which the model returns no
    // detail does nothing.
    connect(delegat, &ZeitstrahlDelegat::hakenGeklickt, this, [this](const QModelIndex& i) {
        if (const ZeitstrahlDetail* d = jahresModell_->detail(i)) abhakenOeffnen(*d);
    });
    connect(delegat, &ZeitstrahlDelegat::stiftGeklickt, this, [this](const QModelIndex& i) {
        if (const ZeitstrahlDetail* d = jahresModell_->detail(i)) bearbeitenOeffnen(*d);
    });
    stapel_->addWidget(liste_);
    // The progress page shows only until the first result is applied. Later runs leave the old
    // years visible while they compute.
    stapel_->setCurrentWidget(fortschritt_);

    rechts_ = new QWidget(teilung_);
    rechts_->setObjectName(QStringLiteral("ZeitstrahlRechts"));
    rechts_->setMinimumWidth(320);
    rechts_->setMaximumWidth(520);
    rechtsLayout_ = new QVBoxLayout(rechts_);
    rechtsLayout_->setContentsMargins(0, 0, 0, 0);
    rechts_->hide();
    // Extra width goes to the years; the right column keeps its size within its limits of 320 to
    // 520.
    teilung_->setStretchFactor(0, 1);
    teilung_->setStretchFactor(1, 0);

    nachSteuerAktion_ = new QAction(Symbole::icon("percent"), QStringLiteral("Nach Steuer"), this);
    nachSteuerAktion_->setCheckable(true);
    preiseHeuteAktion_ = new QAction(Symbole::icon("chart.line.downtrend.xyaxis"), QStringLiteral("Preise von heute"), this);
    preiseHeuteAktion_->setCheckable(true);
    neuAktion_ = new QAction(Symbole::icon("plus"), QStringLiteral("Neuer Eintrag"), this);
    neuAktion_->setToolTip(QStringLiteral("Bonus, Reise oder anderen Eintrag in die Planung aufnehmen"));
    planungAktion_ = new QAction(Symbole::icon("slider.horizontal.3"), QStringLiteral("Planung"), this);
    planungAktion_->setToolTip(QStringLiteral("Zeitraum der Planung und Annahmen für Steuer und Inflation"));
    for (QAction* a : {nachSteuerAktion_, preiseHeuteAktion_, neuAktion_, planungAktion_})
        Leiste::hinzufuegen(this, a, Leiste::Platz::primaer);
    // The action only sets the switch. The display follows from the switch's change signal, so a
    // change made elsewhere on a shared switch takes the same way.
    connect(nachSteuerAktion_, &QAction::toggled, this, [this](bool an) { nachSteuerSetzen(an); });
    connect(preiseHeuteAktion_, &QAction::toggled, this, [this](bool an) { preiseHeuteSetzen(an); });
    connect(neuAktion_, &QAction::triggered, this, [this] { neuerEintrag(); });
    connect(planungAktion_, &QAction::triggered, this, [this] { planungUmschalten(); });

    // After-tax and today's prices are applied when the model is filled and are no input of a run,
    // so a refill suffices. The pension basis is an input and goes through the check.
    connect(schalter_, &VermoegenSchalter::nachSteuerChanged, this, [this] { anzeigeAktualisieren(); });
    connect(schalter_, &VermoegenSchalter::preiseHeuteChanged, this, [this] { anzeigeAktualisieren(); });
    connect(schalter_, &VermoegenSchalter::drvBasisChanged, this, [this] { spaeterPruefen(); });
    for (auto signal : {&AppModell::zuletztGelesenChanged, &AppModell::kontenChanged,
                        &AppModell::kontenEinstellungenChanged, &AppModell::geladen})
        connect(&modell_, signal, this, [this] { spaeterPruefen(); });
    for (auto signal : {&TilomaDaten::vermoegenChanged, &TilomaDaten::urlaubChanged, &TilomaDaten::zeitstrahlChanged,
                        &TilomaDaten::geladen, &TilomaDaten::ordnerURLChanged})
        connect(&daten_, signal, this, [this] { spaeterPruefen(); });
    // The subtitle and the tooltips quote the horizon, tax rate and inflation, so they are renewed
    // at once instead of waiting for the run.
    connect(&daten_, &TilomaDaten::zeitstrahlEinstellungenChanged, this, [this] {
        titelAktualisieren();
        spaeterPruefen();
    });

    anzeigeAktualisieren();
    spaeterPruefen();
}

// The watchers are children of the view, so no result is delivered after it is gone; a worker
// still running has its own copies of the inputs.
ZeitstrahlAnsicht::~ZeitstrahlAnsicht() = default;

// An injected clock wins over the system's. A date that can't be read or built falls back to 1
// January 2000, so callers always get a valid day.
Tag ZeitstrahlAnsicht::heute() const {
    if (umgebung_.heute) return umgebung_.heute();
    const QDate d = QDate::currentDate();
    return Tag::init(d.isValid() ? d.year() : 2000, d.isValid() ? d.month() : 1, d.isValid() ? d.day() : 1)
        .value_or(Tag::init(2000, 1, 1).value());
}

QString ZeitstrahlAnsicht::drvBasis() const { return schalter_->drvBasis(); }
bool ZeitstrahlAnsicht::nachSteuer() const { return schalter_->nachSteuer(); }
bool ZeitstrahlAnsicht::preiseHeute() const { return schalter_->preiseHeute(); }
void ZeitstrahlAnsicht::nachSteuerSetzen(bool an) { schalter_->nachSteuerSetzen(an); }
void ZeitstrahlAnsicht::preiseHeuteSetzen(bool an) { schalter_->preiseHeuteSetzen(an); }

// --- key and runs -------------------------------------------------------------------------

std::string ZeitstrahlAnsicht::eingabeSchluessel() const {
    // The parts are joined by "|": read time, register, vacations, entries, planning settings,
    // account settings, number of accounts, pension basis. Bookings are not hashed; the read time
    // stands for them. The share quote is left out because its arrival starts a run directly.
    std::string k;
    if (const auto& t = modell_.zuletztGelesen())
        k += zahlText(std::chrono::duration<double>(t->time_since_epoch()).count());
    else
        k += "0";
    // Hashes rather than counts, so that an edited register entry or vacation starts a run too.
    Streuer v;
    // A field that a run comes to use must be mixed here as well, or editing it alone would start
    // no run.
    for (const VermoegenStand& s : daten_.vermoegen()) {
        v.text(s.id); v.text(s.position); v.text(s.art.rawValue()); v.text(s.anbieter); v.text(s.vertrag);
        v.text(s.inhaber); v.tag(s.datum); v.dezimal(s.wert); v.dezimal(s.abfindung); v.dezimal(s.monatsrente);
        v.tag(s.ende); v.dezimal(s.beitrag); v.text(s.sicherheit); v.text(s.kennzahlen);
    }
    k += "|" + std::to_string(v.h);
    Streuer u;
    for (const UrlaubEintrag& e : daten_.urlaub().eintraege) {
        u.tag(e.von); u.tag(e.bis); u.zahl(e.tage); u.zahl(e.jahr); u.text(e.name);
    }
    k += "|" + std::to_string(u.h);
    Streuer z;
    for (const ZeitstrahlEintrag& e : daten_.zeitstrahl()) z.mischen(std::hash<ZeitstrahlEintrag>()(e));
    k += "|" + std::to_string(z.h);
    const ZeitstrahlEinstellungen& ze = daten_.zeitstrahlEinstellungen();
    Streuer s;
    s.gleitend(ze.ownStart); s.gleitend(ze.ownMonatlich); s.zahl(ze.ownUebernommen); s.zahl(ze.ownMonatlichUebernommen);
    s.zahl(ze.horizont); s.zahl(ze.startJahr); s.gleitend(ze.inflation); s.gleitend(ze.steuersatz);
    k += "|" + std::to_string(s.h);
    Streuer ke;
    for (const KontoEinstellung& e : modell_.kontenEinstellungen().eintraege) {
        ke.text(e.datei); ke.zahl(static_cast<int>(e.art)); ke.zahl(e.archiviert);
        // The shift by one keeps "no payout chosen" (0) apart from an enumerator whose value is 0,
        // which is mixed as 1.
        ke.zahl(e.auszahlung ? static_cast<int>(*e.auszahlung) + 1 : 0); ke.dezimal(e.rentenfaktor);
    }
    k += "|" + std::to_string(ke.h);
    k += "|" + std::to_string(modell_.konten().size());
    k += "|" + utf8(drvBasis());
    return k;
}

// Loading can emit several signals in a row. The first queues a check for the next pass of the
// event loop and the others find the flag set, so five signals lead to one check.
void ZeitstrahlAnsicht::spaeterPruefen() {
    if (pruefenGeplant_) return;
    pruefenGeplant_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the check, so that a signal raised during it can queue another.
        pruefenGeplant_ = false;
        pruefen();
    });
}

void ZeitstrahlAnsicht::pruefen() {
    // Before the accounts were read and the store has loaded, the inputs are empty: a run
    // would put day money 0 and no loans into the shared folder. Without a shared folder
    // the store never loads; the timeline is still shown, and nothing is written.
    if (!modell_.zuletztGelesen() || (daten_.ordnerURL() && !daten_.zuletztGelesen())) return;
    std::string k = eingabeSchluessel();
    // The stored key is empty at first and equals no text, so the first check that gets this far
    // always starts a run.
    if (letzterSchluessel_ == k) return;
    // Stored at the start of the run, not at its end, so that a further signal with unchanged
    // inputs doesn't start a second one meanwhile.
    letzterSchluessel_ = std::move(k);
    starten();
}

// Runs on the view's thread and copies by value, so the worker never reads the model, the store or
// the settings while they change.
ZeitstrahlAnsicht::Eingaben ZeitstrahlAnsicht::eingabenSammeln() const {
    Eingaben e;
    e.heute = heute();
    e.konten = modell_.konten();
    e.kontenEinstellungen = modell_.kontenEinstellungen().eintraege;
    e.vermoegen = daten_.vermoegen();
    e.eintraege = daten_.zeitstrahl();
    e.einstellungen = daten_.zeitstrahlEinstellungen();
    e.urlaub = daten_.urlaub().eintraege;
    e.drvBasis = utf8(drvBasis());
    e.bekannteKredite = KreditAnsicht::bekannteVertraege(umgebung_.einstellungen);
    e.sapKurs = sapKurs_;
    return e;
}

void ZeitstrahlAnsicht::starten() {
    // Raising the counter makes every earlier run outdated at once, even though its worker still
    // computes to the end.
    const std::uint64_t nummer = ++laeufe_;
    Eingaben e = eingabenSammeln();
    // Taken before e is moved into the worker. The overview is later written with the day the run
    // was computed for, even if midnight passes in between.
    const Tag tag = e.heute;
    // The quote never holds up a run: it projects with the price it has, and the quote's
    // arrival starts one more.
    if (!sapKurs_ && depotKonto(e.konten)) kursHolen();
    auto berechnen = umgebung_.berechnen ? umgebung_.berechnen : std::function<Ergebnis(const Eingaben&)>(&rechnen);
    auto* w = new QFutureWatcher<Ergebnis>(this);
    // Connected before the future is set, so a run that ends at once is not missed. The slot runs
    // on the view's thread.
    connect(w, &QFutureWatcher<Ergebnis>::finished, this, [this, w, nummer, tag] {
        // Deletion is deferred because the watcher is still emitting, and its result is read on
        // the next line.
        w->deleteLater();
        anwenden(nummer, w->result(), tag);
    });
    w->setFuture(QtConcurrent::run([berechnen, e = std::move(e)] { return berechnen(e); }));
}

void ZeitstrahlAnsicht::anwenden(std::uint64_t nummer, Ergebnis ergebnis, Tag tag) {
    // Only the newest run shows and writes: an older one finishing later is dropped.
    if (nummer != laeufe_) return;
    // Years, shares and depot state are replaced together, so that the display never mixes two
    // runs.
    jahre_ = std::move(ergebnis.jahre);
    aktien_ = std::move(ergebnis.aktien);
    depotStand_ = std::move(ergebnis.depotStand);
    geladen_ = true;
    stapel_->setCurrentWidget(liste_);
    anzeigeAktualisieren();
    // A hidden list has no final size to scroll in; showEvent catches up once the view appears.
    if (isVisible()) zumHeutigenJahr();
    if (const auto& ordner = daten_.ordnerURL()) {
        try {
            ZeitstrahlUebersichtDatei::schreiben(jahre_, tag, aktien_, depotStand_, TilomaOrdner(*ordner));
        } catch (...) {
            // A failed overview write changes nothing else.
        }
    }
    // Emitted after the file was attempted, so a listener finds the new state and any written
    // overview.
    emit berechnet();
}

// One fetch at a time. A failed one leaves sapKurs_ empty, so the next run tries again; a quote
// once received stays for the life of the view.
void ZeitstrahlAnsicht::kursHolen() {
    if (kursLaeuft_) return;
    kursLaeuft_ = true;
    auto laden = umgebung_.kursLaden;
    if (!laden) laden = [] { return SAPKurs::laden(std::chrono::system_clock::now()); };
    auto* w = new QFutureWatcher<std::optional<SAPKurs::Kurs>>(this);
    connect(w, &QFutureWatcher<std::optional<SAPKurs::Kurs>>::finished, this, [this, w] {
        w->deleteLater();
        kursLaeuft_ = false;
        const auto kurs = w->result();
        if (!kurs || sapKurs_) return;
        // Set before starten, which copies it into the inputs and then sees no need for another
        // fetch. pruefen would not do here, since the key is unchanged.
        sapKurs_ = kurs->preis;
        starten();
    });
    w->setFuture(QtConcurrent::run(laden));
}

// --- state changes -------------------------------------------------------------------------

void ZeitstrahlAnsicht::offenUmschalten(std::int64_t jahr) {
    // erase returns 1 for an open year, which closes it, and 0 for a closed one, which is then
    // inserted.
    if (!offen_.erase(jahr)) offen_.insert(jahr);
    const int z = jahresModell_->zeileVon(jahr);
    // A year without a row keeps its new state in offen_; the next refill applies it if the year
    // has appeared.
    if (z < 0) return;
    const QModelIndex i = jahresModell_->index(z, 0);
    liste_->setExpanded(i, offen_.count(jahr) > 0);
    liste_->viewport()->update();
}

void ZeitstrahlAnsicht::entwurfSetzen(std::optional<ZeitstrahlEntwurf> e) {
    entwurf_ = std::move(e);
    rechtsZeigen();
}

void ZeitstrahlAnsicht::planungOffenSetzen(bool offen) {
    planungOffen_ = offen;
    rechtsZeigen();
}

void ZeitstrahlAnsicht::abhakenSetzen(std::optional<ZeitstrahlAbhaken> ziel) {
    // Compared before the move below. The same id only refreshes the stored target and leaves the
    // open sheet alone.
    const bool gleich = abhaken_ && ziel && abhaken_->id() == ziel->id();
    abhaken_ = std::move(ziel);
    if (gleich) return;
    if (blatt_) {
        QDialog* alt = blatt_;
        // The cleared pointer and the dropped connection both keep the old sheet's finished signal
        // from resetting abhaken_, which already holds the new target.
        blatt_ = nullptr;
        alt->disconnect(this);
        alt->close();
        alt->deleteLater();
    }
    if (!abhaken_) return;
    QDialog* d = abhakenBlattBauen(*abhaken_);
    if (!d) return;
    blatt_ = d;
    d->setWindowModality(Qt::WindowModal);
    // When the user closes the sheet, the target is cleared here, so the same occurrence can be
    // opened again.
    connect(d, &QDialog::finished, this, [this, d] {
        if (blatt_ != d) return;
        blatt_ = nullptr;
        abhaken_.reset();
        d->deleteLater();
    });
    d->open();
}

std::optional<ZeitstrahlEintrag> ZeitstrahlAnsicht::eintragZuDetail(const ZeitstrahlDetail& d) const {
    if (!d.eintragID) return std::nullopt;
    for (const ZeitstrahlEintrag& e : daten_.zeitstrahl())
        if (e.id == *d.eintragID) return e;
    // The entry may have been deleted since the run that produced the line; the two actions then
    // do nothing.
    return std::nullopt;
}

void ZeitstrahlAnsicht::abhakenOeffnen(const ZeitstrahlDetail& d) {
    auto e = eintragZuDetail(d);
    if (!e) return;
    // Date and amount come from the clicked line and not from the entry, so the sheet concerns
    // that one occurrence.
    abhakenSetzen(ZeitstrahlAbhaken{*e, d.datum, d.betrag.value_or(Dezimal())});
}

void ZeitstrahlAnsicht::bearbeitenOeffnen(const ZeitstrahlDetail& d) {
    auto e = eintragZuDetail(d);
    if (!e) return;
    // Otherwise closing the form would bring the planning panel back into the column.
    planungOffen_ = false;
    entwurfSetzen(ZeitstrahlEntwurf::ausEintrag(*e, d.datum));
}

void ZeitstrahlAnsicht::neuerEintrag() {
    planungOffen_ = false;
    entwurfSetzen(ZeitstrahlEntwurf::neu(heute()));
}

void ZeitstrahlAnsicht::planungUmschalten() {
    // Drops an open draft directly, since entwurfSetzen would rebuild the column once more on the
    // way. With a form open and the flag off, the panel takes the form's place.
    entwurf_.reset();
    planungOffenSetzen(!planungOffen_);
}

void ZeitstrahlAnsicht::rechtsZeigen() {
    std::optional<std::string> fuer;
    // A draft wins over the panel when both are set. The prefix keeps a draft whose id is
    // "planung" apart from the panel's own key.
    if (entwurf_) fuer = "entwurf:" + entwurf_->id;
    else if (planungOffen_) fuer = "planung";
    // The same key keeps the existing widget, so updating a draft under its id doesn't rebuild the
    // form. The pointer check rebuilds content that was deleted elsewhere.
    if (fuer == rechtsFuer_ && (rechterInhalt_ || !fuer)) return;
    rechtsFuer_ = fuer;
    if (rechterInhalt_) {
        // deleteLater acts only in the event loop; hiding first keeps the old content from showing
        // beside the new.
        rechterInhalt_->hide();
        rechterInhalt_->deleteLater();
        rechterInhalt_ = nullptr;
    }
    if (!fuer) {
        rechts_->hide();
        return;
    }
    rechterInhalt_ = entwurf_ ? formularBauen(*entwurf_) : planungBauen();
    if (rechterInhalt_) {
        rechterInhalt_->setParent(rechts_);
        rechtsLayout_->addWidget(rechterInhalt_, 0, Qt::AlignTop);
        // setParent hides a widget, so it has to be shown explicitly.
        rechterInhalt_->show();
    }
    rechts_->show();
    const int gesamt = teilung_->width();
    // Above 1200 the right column gets 380 and the years the rest: 1300 gives 920 and 380. At 1200
    // or less the splitter divides the width itself.
    if (gesamt > 380 + 820) teilung_->setSizes({gesamt - 380, 380});
    // The form is what the user just asked for: bring it into view once the layout has its width.
    QTimer::singleShot(0, this, [this] {
        if (rechts_->isVisible()) rahmen_->horizontalScrollBar()->setValue(rahmen_->horizontalScrollBar()->maximum());
    });
}

// --- display ---------------------------------------------------------------------------------

QString ZeitstrahlAnsicht::euroGerundet(const std::optional<Dezimal>& betrag) {
    return betrag ? euroGanzText(*betrag) : QStringLiteral("\u2013");
}

QString ZeitstrahlAnsicht::prozentText(double anteil) {
    // Rounds to one decimal of a percent: 0.025 gives 25, then 2.5 and "2,5"; 0.25 gives 25.0,
    // which loses its ".0".
    const double p = std::round(anteil * 1000.0) / 10.0;
    QString t = QString::number(p, 'f', 1);
    if (t.endsWith(QLatin1String(".0"))) t.chop(2);
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    // A tiny negative share such as -0.0001 rounds to minus zero and would otherwise show its
    // sign.
    if (t == QLatin1String("-0")) t = QStringLiteral("0");
    return t + QStringLiteral("\u00a0%");
}

QString ZeitstrahlAnsicht::untertitel() const {
    QString t = QStringLiteral("Zeitstrahl bis ") + QString::number(daten_.zeitstrahlEinstellungen().horizont);
    // The horizon comes from the current settings, the quote from the last applied run, so after a
    // change the two can differ until the run ends.
    if (depotStand_) {
        t += QStringLiteral(" · SAP ") + qt(DepotImport::kursText(depotStand_->kurs)) + QStringLiteral("\u00a0€");
        if (!depotStand_->kursLive) t += QStringLiteral(" (Export)");
    }
    return t;
}

void ZeitstrahlAnsicht::titelAktualisieren() {
    Leiste::titelSetzen(this, QStringLiteral("Vermögen"), untertitel());
    const ZeitstrahlEinstellungen& e = daten_.zeitstrahlEinstellungen();
    nachSteuerAktion_->setToolTip(QStringLiteral("Zieht die Steuer auf steuerpflichtige Leistungen ab (Riester, ") +
                                  prozentText(e.steuersatz) +
                                  QStringLiteral(" Annahme). Neue Leben und Zurich FondsRente sind steuerfrei. Für "
                                                 "Depots, SAP und gesetzliche Rente ist keine Steuer gerechnet."));
    preiseHeuteAktion_->setToolTip(QStringLiteral("Rechnet alle künftigen Beträge mit ") + prozentText(e.inflation) +
                                   QStringLiteral(" Inflation pro Jahr auf die Kaufkraft von heute um"));
    Leiste::geaendert(this);
}

void ZeitstrahlAnsicht::anzeigeAktualisieren() {
    {
        // Blocks toggled while the switch's state is copied into the actions, so it isn't sent
        // back to the switch.
        const QSignalBlocker b1(nachSteuerAktion_), b2(preiseHeuteAktion_);
        nachSteuerAktion_->setChecked(nachSteuer());
        preiseHeuteAktion_->setChecked(preiseHeute());
    }
    ZeitAnzeige a{nachSteuer(), preiseHeute(), heute().jahr};
    jahresModell_->setzen(jahre_, aktien_, depotStand_, a);
    spaltenAnpassen();
    // Open years are kept by number, not by index, so they survive a refill in which rows shift.
    // Years without a row stay in the set.
    for (std::int64_t j : offen_) {
        const int z = jahresModell_->zeileVon(j);
        if (z >= 0) liste_->setExpanded(jahresModell_->index(z, 0), true);
    }
    titelAktualisieren();
}

void ZeitstrahlAnsicht::spaltenAnpassen() {
    const auto b = ZeitstrahlDelegat::breitenFuer(liste_->viewport()->width(),
                                                  ZeitstrahlDelegat::bedarf(*jahresModell_, liste_->font()));
    // The width is compared too, because lines can wrap differently even when the columns stay
    // equal. It starts at -1, so the first call always lays out.
    const bool anders = b != delegat_->aktuelleBreiten() || liste_->viewport()->width() != gemesseneBreite_;
    // Stored before the layout below, which can toggle a scroll bar and re-enter through
    // eventFilter; that call then stops if nothing changed.
    gemesseneBreite_ = liste_->viewport()->width();
    if (!anders) return;
    delegat_->breitenSetzen(b);
    kopf_->update();
    // Row heights depend on the widths (wrapped lines and chips).
    liste_->doItemsLayout();
}

bool ZeitstrahlAnsicht::eventFilter(QObject* o, QEvent* e) {
    if (o == liste_->viewport() && e->type() == QEvent::Resize) spaltenAnpassen();
    return QWidget::eventFilter(o, e);
}

void ZeitstrahlAnsicht::zumHeutigenJahr() {
    if (gescrollt_ || !geladen_) return;
    const int z = jahresModell_->zeileVon(heute().jahr);
    // Set even if this year has no row: the jump happens once, and later runs leave the user's
    // scroll position alone.
    gescrollt_ = true;
    if (z < 0) return;
    liste_->scrollTo(jahresModell_->index(z, 0), QAbstractItemView::PositionAtTop);
}

void ZeitstrahlAnsicht::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Deferred until the layout has given the list its size. If no result is there yet, the jump
    // stays open and anwenden makes it.
    QTimer::singleShot(0, this, [this] { zumHeutigenJahr(); });
}
