/*
 * Shows the income table as years, as months or by kind, and lets the user untick rows, add an
 * income and answer open offers. Data runs one way: the table is put through the kind rules, then
 * the unticked rows are dropped, then sums and forecast are computed. User actions change a
 * setting, a choice or a table and then call `neuAufbauen`, which throws the page away and builds
 * a new one. The add sheet keeps its input in the view's `neuMonat`, `neuArt` and `neuBetrag`, so
 * it survives closing the sheet.
 */
#include "Brovane/ausgaben/EinnahmenAnsicht.h"

#include <QChart>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <array>
#include <cmath>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/Benachrichtigungen.h"
#include "Brovane/ansicht/Diagramm.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/SegmentAuswahl.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/ansicht/Zahlfeld.h"
#include "Brovane/ausgaben/AusgabenStil.h"
#include "Brovane/ausgaben/EinnahmenAngebote.h"
#include "Brovane/ausgaben/EinnahmenNachArt.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"
#include "core/budget/EinnahmenArtRegel.h"
#include "core/budget/Einnahmenregel.h"

namespace {

// UTF-8 names for the month box, indexed by month minus one.
const std::array<const char*, 12> langeMonatsNamen = {"Januar", "Februar", "M\u00e4rz",     "April",   "Mai",      "Juni",
                                                "Juli",   "August",  "September", "Oktober", "November", "Dezember"};

// An income typed by hand: 0 adds nothing; a negative one corrects an earlier income.
Zahlregel neuBetragRegel() {
    Zahlregel r = Zahlregel::fuerBetrag(false);
    r.bereich = Zahlregel::Bereich::nichtNull;
    return r;
}

// Uses the same rule as the sheet's amount field, so field and button agree on what is valid.
// Nothing comes back for text the rule rejects.
std::optional<Dezimal> getippt(const QString& text) { return neuBetragRegel().pruefen(text).wert; }

}  // namespace

// --- texts ------------------------------------------------------------------------

QString EinnahmenAnsicht::prognoseText(const Einnahmenprognose& p) {
    // Turns the growth factor into a signed percentage: a factor of 1.05 gives x = 5 and a plus,
    // 0.9 gives -10, shown as a minus sign and the absolute value. The month name is left out when
    // `letzterMonat` is not within 1 to 12, which also keeps the array index valid.
    QString t = QStringLiteral("Prognose ") + QString::number(p.jahr + 10000) + QStringLiteral(": Jan\u2013");
    if (p.letzterMonat >= 1 && p.letzterMonat <= 12)
        t += qt(Einnahmenregel::monatsNamen[static_cast<std::size_t>(p.letzterMonat - 1)]);
    t += QLatin1Char(' ');
    const double x = (p.faktor - 1) * 100;
    t += x >= 0 ? QStringLiteral("+") : QStringLiteral("\u2212");
    const auto d = Dezimal::ausDouble(std::fabs(x));
    t += d ? dezimalText(*d, 1) : QStringLiteral("0");
    return t + QStringLiteral(" % gegen Vorjahr");
}

// Takes a share, not a percentage: 0.125 becomes 12.5 before it is formatted. A value that can't
// be converted shows as a dash.
QString EinnahmenAnsicht::prozentText(double anteil) {
    const auto d = Dezimal::ausDouble(anteil * 100);
    if (!d) return QStringLiteral("\u2013");
    QString z = dezimalText(*d, 1);
    // A tiny negative share can round to "-0"; without this step it would keep its minus, whereas
    // now it reads "+0" like a true zero.
    if (z == QLatin1String("-0")) z = QStringLiteral("0");
    return AusgabenStil::mitVorzeichen(z) + QStringLiteral("\u00a0%");
}

// --- the view ---------------------------------------------------------------------

EinnahmenAnsicht::EinnahmenAnsicht(TilomaDaten& daten, std::optional<Tabelle> tabelle, Umgebung umgebung,
                                   QWidget* eltern)
    : QWidget(eltern), daten_(daten), tabelle_(std::move(tabelle)), umgebung_(std::move(umgebung)) {
    setObjectName("EinnahmenAnsicht");
    const Tag heute = umgebung_.heute ? umgebung_.heute() : Tag::aus(std::chrono::system_clock::now());
    // The sheet starts with today's date, taken from the injected clock when there is one.
    neuMonat = qDatum(heute);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);

    kopf_ = new QWidget;
    auto* kl = new QHBoxLayout(kopf_);
    kl->setContentsMargins(0, 8, 0, 0);
    sichtAuswahl_ = new SegmentAuswahl(QStringLiteral("Sicht"));
    sichtAuswahl_->segmenteSetzen({QStringLiteral("Jahre"), QStringLiteral("Monate"), QStringLiteral("Nach Art")});
    sichtAuswahl_->setFixedWidth(300);
    kl->addStretch(1);
    kl->addWidget(sichtAuswahl_);
    kl->addStretch(1);
    layout_->addWidget(kopf_);
    angebote_ = new QWidget;
    angebote_->setObjectName("EinnahmenAngebote");
    auto* al = new QVBoxLayout(angebote_);
    al->setContentsMargins(12, 8, 12, 0);
    al->setSpacing(0);
    layout_->addWidget(angebote_);
    // Without an accounts object there is no list to listen to; `offeneAngebote` then returns
    // nothing and the strip stays hidden.
    if (umgebung_.konten)
        connect(&EinnahmenAngebote::von(*umgebung_.konten), &EinnahmenAngebote::geaendert, this,
                [this] { angeboteAufbauen(); });
    connect(sichtAuswahl_, &SegmentAuswahl::gewaehltGeaendert, this,
            [this](int i) { sichtSetzen(sichtAuswahl_->segmente().value(i)); });

    connect(&Benachrichtigungen::instanz(), &Benachrichtigungen::MervaskZeigeModus, this, [this](const QVariant& o) {
        // Ignored while there is no usable table, since `gezaehlt_` is only set then. A payload
        // other than one of the three view names is dropped as well, so a foreign value can't end
        // up in `sicht_`.
        if (!gezaehlt_ || o.metaType().id() != QMetaType::QString) return;
        const QString s = o.toString();
        if (s == QLatin1String("Jahre") || s == QLatin1String("Monate") || s == QLatin1String("Nach Art")) sichtSetzen(s);
    });
    // The table has to be read again first, because `neuAufbauen` works on the copy in `tabelle_`.
    // The offers follow separately, as their answers stand in another table than the incomes.
    connect(&daten_, &TilomaDaten::tabellenChanged, this, [this] {
        tabelleNeuLesen();
        neuAufbauen();
        angeboteAufbauen();
    });
    neuAufbauen();
    angeboteAufbauen();
}

// --- the offers -------------------------------------------------------------------

std::vector<EinnahmenAngebot> EinnahmenAnsicht::offeneAngebote() const {
    // Filters the shared list afresh on each call and leaves the list itself untouched. Offers
    // without a kind are skipped, since they would have no button to accept them with.
    std::vector<EinnahmenAngebot> r;
    if (!umgebung_.konten) return r;
    const auto& tabellen = daten_.tabellen();
    const auto arten = tabellen.find("EinnahmenArten");
    const auto regeln =
        EinnahmenArtRegel::ausTabelle(arten == tabellen.end() ? std::nullopt : std::optional<Tabelle>(arten->second));
    // An answer written since the start ran hides its offer at once.
    for (const auto& a : EinnahmenAngebote::von(*umgebung_.konten).liste())
        if (!a.arten.empty() && !a.beantwortet(regeln)) r.push_back(a);
    return r;
}

// Builds the question from its parts: keyword "Bonus", companion "Firma" and the kinds "Gehalt"
// and "Prämie" give „Bonus“ (mit „Firma“) als „Gehalt“ oder „Prämie“ zählen? Without companions
// the bracket is left out.
QString EinnahmenAnsicht::frage(const EinnahmenAngebot& angebot) {
    const auto zitat = [](const std::string& t) { return QStringLiteral("„") + qt(t) + QStringLiteral("“"); };
    QString f = zitat(angebot.stichwort);
    if (!angebot.mit.empty()) {
        QStringList mit;
        for (const auto& m : angebot.mit) mit << zitat(m);
        f += QStringLiteral(" (mit ") + mit.join(QStringLiteral(", ")) + QStringLiteral(")");
    }
    QStringList arten;
    for (const auto& a : angebot.arten) arten << zitat(a);
    return f + QStringLiteral(" als ") + arten.join(QStringLiteral(" oder ")) + QStringLiteral(" zählen?");
}

// Writes the answer into "EinnahmenArten"; an empty `art` is what the "Nein" button sends. Returns
// false, with nothing written, when there is no folder, when the offer is already answered or when
// no new table results, and also when the write fails.
bool EinnahmenAnsicht::beantworten(const EinnahmenAngebot& angebot, const std::string& art) {
    if (!daten_.ordnerURL()) return false;
    const auto& tabellen = daten_.tabellen();
    const auto it = tabellen.find("EinnahmenArten");
    const std::optional<Tabelle> arten = it == tabellen.end() ? std::nullopt : std::optional<Tabelle>(it->second);
    // Checked against the table as it is now, not as it was when the button was built, so a second
    // click or an answer that arrived meanwhile adds no second entry.
    if (angebot.beantwortet(EinnahmenArtRegel::ausTabelle(arten))) return false;
    const auto neu = angebot.mitAntwort(arten, art);
    if (!neu || !daten_.tabelleSchreiben("EinnahmenArten", *neu)) return false;
    angeboteAufbauen();
    return true;
}

// Replaces the whole strip of questions when the open offers differ from those on show. Repeated
// calls are cheap, so each place that might have changed the answers can simply call it.
void EinnahmenAnsicht::angeboteAufbauen() {
    const auto offen = offeneAngebote();
    // A reload that leaves the questions as they are keeps their buttons.
    if (angeboteInhalt_ && offen == gezeigteAngebote_) return;
    gezeigteAngebote_ = offen;
    // Called from a button's click too: the old buttons go once their signal has returned.
    if (angeboteInhalt_) {
        // Hidden right away, because deletion waits for the event loop and the old questions would
        // otherwise stand beside the new ones until then.
        angeboteInhalt_->hide();
        angeboteInhalt_->deleteLater();
        angeboteInhalt_ = nullptr;
    }
    angebote_->setVisible(!offen.empty());
    if (offen.empty()) return;
    auto* inhalt = new QWidget;
    auto* l = new QVBoxLayout(inhalt);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);
    for (const auto& a : offen) {
        auto* zeile = new QFrame;
        zeile->setObjectName("EinnahmenAngebot");
        zeile->setFrameShape(QFrame::StyledPanel);
        auto* zl = new QHBoxLayout(zeile);
        zl->setContentsMargins(10, 6, 10, 6);
        auto* text = AusgabenStil::text(frage(a));
        text->setWordWrap(true);
        text->setToolTip(QStringLiteral("Die Bank bucht diese Einnahme unter einem anderen Namen als das Telefon. "
                                        "Die Antwort steht danach in „EinnahmenArten“."));
        zl->addWidget(text, 1);
        // One choice per kept kind that fits; "Ja" when there is one.
        for (const auto& art : a.arten) {
            auto* ja = new QPushButton(a.arten.size() == 1 ? QStringLiteral("Ja")
                                                             : QStringLiteral("Als „") + qt(art) + QStringLiteral("“"));
            ja->setObjectName("AngebotJa");
            ja->setProperty("art", qt(art));
            // Offer and kind are captured by value: `offen` is local and gone by the time of the
            // click, and answering replaces `gezeigteAngebote_`.
            connect(ja, &QPushButton::clicked, this, [this, a, art] { beantworten(a, art); });
            zl->addWidget(ja);
        }
        auto* nein = new QPushButton(QStringLiteral("Nein"));
        nein->setObjectName("AngebotNein");
        connect(nein, &QPushButton::clicked, this, [this, a] { beantworten(a, {}); });
        zl->addWidget(nein);
        l->addWidget(zeile);
    }
    angebote_->layout()->addWidget(inhalt);
    // Shown at once, not only when the layout's queued show comes round.
    if (angebote_->isVisible()) inhalt->show();
    angeboteInhalt_ = inhalt;
}

QSettings& EinnahmenAnsicht::einstellungen() const {
    // One fallback object for all instances of the view, created on the first call and used only
    // when the environment brings no settings of its own.
    static QSettings standard;
    return umgebung_.einstellungen ? *umgebung_.einstellungen : standard;
}

// A table that has disappeared leaves `tabelle_` empty, which makes the next rebuild show the
// "Keine Daten" page.
void EinnahmenAnsicht::tabelleNeuLesen() {
    const auto& t = daten_.tabellen();
    const auto it = t.find("Einnahmen");
    tabelle_ = it == t.end() ? std::nullopt : std::optional<Tabelle>(it->second);
}

void EinnahmenAnsicht::sichtSetzen(const QString& sicht) {
    // Also ends the round trip with the switcher: `neuAufbauen` selects the matching segment, and
    // a change reported from there arrives here with the name that is already set.
    if (sicht == sicht_) return;
    sicht_ = sicht;
    neuAufbauen();
}

std::string EinnahmenAnsicht::ausgeschlossenRoh() const {
    return utf8(einstellungen().value(EinnahmenRechnung::ausgeschlossenSchluessel).toString());
}

// Flips one row between counted and not counted. The unticked rows live in the settings as a
// single text, which is read, changed for this row's key and written back whole; the income table
// is not touched. Rows with fewer than three cells are ignored.
void EinnahmenAnsicht::ausschliessenUmschalten(const Zeile& zeile) {
    if (zeile.size() < 3) return;
    einstellungen().setValue(EinnahmenRechnung::ausgeschlossenSchluessel,
                             qt(EinnahmenRechnung::umschalten(ausgeschlossenRoh(), zeile)));
    neuAufbauen();
}

std::optional<EinnahmenMonatEintrag> EinnahmenAnsicht::aktuellerMonat() const {
    return EinnahmenRechnung::aktueller(eintraege_, monat_);
}

// The year box doesn't store a year: the choice is turned into a month key, and `monat_` alone
// holds the selection. If the key stays the same, the page is kept.
void EinnahmenAnsicht::jahrWaehlen(std::int64_t jahr) {
    const std::string neu = EinnahmenRechnung::jahrWaehlen(eintraege_, monat_, jahr);
    if (neu == monat_) return;
    monat_ = neu;
    neuAufbauen();
}

void EinnahmenAnsicht::monatWaehlen(const std::string& key) {
    if (key == monat_) return;
    monat_ = key;
    neuAufbauen();
}

// Reads `geregelt_` and not `gezaehlt_`, so unticked rows stay in the list and can be ticked
// again. The size check comes before the cells are accessed, as `summeGewaehlt` and `monateBauen`
// rely on three cells in each row returned.
std::vector<Zeile> EinnahmenAnsicht::monatsZeilen() const {
    std::vector<Zeile> r;
    const auto jetzt = aktuellerMonat();
    if (!jetzt || !geregelt_) return r;
    for (const auto& z : geregelt_->zeilen)
        if (z.size() >= 3 && z[0] == jetzt->key) r.push_back(z);
    return r;
}

// Sums the shown month without its unticked rows: with 2000 ticked and 300 unticked the result is
// 2000. A month without rows gives zero.
Dezimal EinnahmenAnsicht::summeGewaehlt() const {
    const auto aus = EinnahmenRechnung::ausgeschlossene(ausgeschlossenRoh());
    Dezimal s;
    for (const auto& z : monatsZeilen())
        if (!aus.contains(EinnahmenRechnung::zeilenSchluessel(z))) s += Werte::betragOderNull(z[2]);
    return s;
}

// --- preparation ------------------------------------------------------------------

void EinnahmenAnsicht::neuAufbauen() {
    // This may run from a signal of a widget on the old page, so the page is hidden now and
    // deleted later from the event loop.
    if (inhalt_) {
        inhalt_->hide();
        inhalt_->deleteLater();
    }
    // These point into the page that is about to go. They are cleared before the branches below,
    // as each view sets only the ones it builds.
    diagramm_ = nullptr;
    jahrModell_ = monatModell_ = nullptr;
    monatTabelle_ = nullptr;
    jahrAuswahl_ = monatAuswahl_ = nullptr;
    summe_ = nullptr;
    hinzuKnopf_ = nullptr;
    nachArt_ = nullptr;

    // Month, kind and amount are needed, so a header with fewer than three columns is treated like
    // no table. The derived values are cleared too, so that sums, forecast or entries of an
    // earlier table can't linger behind the empty page.
    if (!tabelle_ || tabelle_->kopf.size() < 3) {
        geregelt_.reset();
        gezaehlt_.reset();
        prognose_.reset();
        jahrZeilen_.clear();
        eintraege_.clear();
        untertitel_.clear();
        kopf_->hide();
        // Created once and kept in the layout; later rebuilds only show or hide it.
        if (!leer_) {
            leer_ = new KeinInhalt(QStringLiteral("Keine Daten"), "tray");
            layout_->addWidget(leer_, 1);
        }
        leer_->show();
        Leiste::titelSetzen(this, {});
        Leiste::geaendert(this);
        emit neuGezeigt();
        return;
    }
    if (leer_) leer_->hide();
    kopf_->show();

    const auto& tabellen = daten_.tabellen();
    const auto arten = tabellen.find("EinnahmenArten");
    const auto regeln =
        EinnahmenArtRegel::ausTabelle(arten == tabellen.end() ? std::nullopt : std::optional<Tabelle>(arten->second));
    // The order matters. The rules come first, because the keys of unticked rows are built from
    // rows that have been through them, both here and when a tick is changed. Sums and forecast
    // then use `gezaehlt_`, while the month entries use `geregelt_`, so a month whose rows are all
    // unticked can still be chosen.
    geregelt_ = EinnahmenArtRegel::anwenden(*tabelle_, regeln);
    gezaehlt_ = EinnahmenRechnung::ohneAusgeschlossene(*geregelt_, EinnahmenRechnung::ausgeschlossene(ausgeschlossenRoh()));
    prognose_ = Einnahmenprognose::berechnen(*gezaehlt_);
    jahrZeilen_ = EinnahmenRechnung::jahrZeilen(EinnahmenRechnung::jahresSummen(*gezaehlt_), prognose_);
    eintraege_ = EinnahmenRechnung::monatsEintraege(*geregelt_);
    untertitel_ = prognose_ ? prognoseText(*prognose_) : QString();

    // A view name the switcher doesn't know selects the first segment, in step with the branch
    // below that falls back to the years.
    const int i = static_cast<int>(sichtAuswahl_->segmente().indexOf(sicht_));
    sichtAuswahl_->waehlen(i < 0 ? 0 : i);
    QWidget* neu = nullptr;
    if (sicht_ == QLatin1String("Monate"))
        neu = monateBauen();
    else if (sicht_ == QLatin1String("Nach Art"))
        neu = nachArt_ = new EinnahmenNachArt(*gezaehlt_);
    else
        neu = jahreBauen();
    inhalt_ = neu;
    layout_->addWidget(neu, 1);
    Leiste::titelSetzen(this, QStringLiteral("Einnahmen"), untertitel_);
    Leiste::geaendert(this);
    // An open sheet has to follow, since its add button depends on the table that may just have
    // changed.
    if (blatt_) blatt_->aktualisieren();
    emit neuGezeigt();
}

// Builds the year page: a stacked chart on top and the table below, both from `jahrZeilen_`, which
// `neuAufbauen` must have filled.
QWidget* EinnahmenAnsicht::jahreBauen() {
    using namespace AusgabenStil;
    QVBoxLayout* l = nullptr;
    QWidget* seiteW = seite(l, 12, 8);

    DiagrammReihe ist{QStringLiteral("Ist"), {}, {}, diagrammFarbe(0)};
    DiagrammReihe prognose{QStringLiteral("Prognose"), {}, {}, orange()};
    QStringList jahre;
    for (const auto& z : jahrZeilen_) {
        jahre << qt(z.jahr);
        ist.werte.push_back(z.summe.alsDouble());
        // A zero for each year keeps the forecast series as long as the list of categories; only
        // the last entry is replaced afterwards.
        prognose.werte.push_back(0);
    }
    const bool mitPrognose = prognose_ && !jahrZeilen_.empty();
    // Only the part still expected goes on top of the bar: with 30,000 received and 12,000 open,
    // the last bar reaches 42,000. The check for an empty list above is what makes `back()` valid.
    if (mitPrognose) prognose.werte.back() = prognose_->erwartungOffen.alsDouble();
    diagramm_ = new Diagramm;
    diagramm_->setObjectName("EinnahmenDiagramm");
    diagramm_->titelSetzen(QStringLiteral("Einnahmen je Jahr"));
    diagramm_->wertachseSetzen(Achsenart::euro);
    std::vector<DiagrammReihe> reihen{ist};
    if (mitPrognose) reihen.push_back(prognose);
    diagramm_->setzen(Diagramm::Art::gestapelt, reihen, jahre);
    diagramm_->chart()->legend()->setVisible(mitPrognose);
    diagramm_->setFixedHeight(220);
    l->addWidget(diagramm_);

    // Owned by the chart, so the model disappears together with the page at the next rebuild.
    jahrModell_ = new QStandardItemModel(diagramm_);
    jahrModell_->setHorizontalHeaderLabels({QStringLiteral("Jahr"), QStringLiteral("Einnahmen"), QStringLiteral("Prognose"),
                                            QStringLiteral("Ver\u00e4nderung"), QStringLiteral("%")});
    jahrModell_->horizontalHeaderItem(0)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int s = 1; s < 5; ++s) jahrModell_->horizontalHeaderItem(s)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Dezimal gesamt;
    // Runs backwards, so the chart's last year becomes the first row of the table. The total is
    // gathered on the way and contains received income only, no forecast.
    for (auto it = jahrZeilen_.rbegin(); it != jahrZeilen_.rend(); ++it) {
        gesamt += it->summe;
        QList<QStandardItem*> reihe{zelle(qt(it->jahr), true), zelle(euroText(it->summe))};
        QStandardItem* p = zelle(it->prognose ? euroText(*it->prognose) : QString(), false, orange());
        if (it->prognose)
            p->setToolTip(QStringLiteral("Bisherige Einnahmen plus die offenen Monate des Vorjahres, erh\u00f6ht um das "
                                         "Wachstum der bisherigen Monate"));
        reihe << p;
        // No change at all counts as growth here: zero gets a plus and green. A year without a
        // comparison value gets an empty cell.
        reihe << (it->aenderung ? zelle(mitVorzeichen(euroText(*it->aenderung)), false,
                                        *it->aenderung < Dezimal() ? rot() : gruen())
                                : zelle({}));
        reihe << (it->prozent ? zelle(prozentText(*it->prozent), false, *it->prozent >= 0 ? gruen() : rot()) : zelle({}));
        jahrModell_->appendRow(reihe);
    }
    jahrModell_->appendRow({zelle(QStringLiteral("Summe"), true, {}, true), zelle(euroText(gesamt), false, {}, true),
                            zelle({}), zelle({}), zelle({})});
    auto* t = tabelle(jahrModell_);
    t->setObjectName("EinnahmenJahreTabelle");
    // Measured only now, after the total row is in; the page scrolls, not the table.
    hoeheAnpassen(t);
    l->addWidget(t);
    l->addStretch(1);
    return seiteW;
}

// Builds the month page: the choice of year and month with the sum of the ticked rows, then the
// rows themselves with a tick each. Without a current month the year box shows no selection, and
// the month box and table stay empty.
QWidget* EinnahmenAnsicht::monateBauen() {
    using namespace AusgabenStil;
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);

    const auto jetzt = aktuellerMonat();
    auto* reihe = new QHBoxLayout;
    reihe->setContentsMargins(12, 12, 12, 12);
    reihe->addWidget(AusgabenStil::text(QStringLiteral("Jahr")));
    jahrAuswahl_ = new QComboBox;
    jahrAuswahl_->setObjectName("Jahr");
    jahrAuswahl_->setFixedWidth(120);
    // The year is stored as `qlonglong` and looked up as the same type below, so that `findData`
    // matches it.
    for (std::int64_t j : EinnahmenRechnung::jahre(eintraege_)) jahrAuswahl_->addItem(QString::number(j), QVariant::fromValue<qlonglong>(j));
    jahrAuswahl_->setCurrentIndex(jetzt ? jahrAuswahl_->findData(QVariant::fromValue<qlonglong>(jetzt->jahr)) : -1);
    reihe->addWidget(jahrAuswahl_);
    reihe->addSpacing(12);
    reihe->addWidget(AusgabenStil::text(QStringLiteral("Monat")));
    monatAuswahl_ = new QComboBox;
    monatAuswahl_->setObjectName("Monat");
    monatAuswahl_->setFixedWidth(190);
    if (jetzt)
        for (const auto& e : EinnahmenRechnung::monateDesJahres(eintraege_, jetzt->jahr)) {
            // Expects a month from 1 to 12: March is 3 and reads index 2. The key goes along as
            // item data, because the name alone doesn't tell the year.
            monatAuswahl_->addItem(QString::fromUtf8(langeMonatsNamen[static_cast<std::size_t>(e.monat - 1)]), qt(e.key));
            if (e.key == jetzt->key) monatAuswahl_->setCurrentIndex(monatAuswahl_->count() - 1);
        }
    reihe->addWidget(monatAuswahl_);
    reihe->addStretch(1);
    auto* summeText = AusgabenStil::text(QStringLiteral("Summe der gew\u00e4hlten: "));
    QPalette pal = summeText->palette();
    pal.setColor(QPalette::WindowText, sekundaer());
    summeText->setPalette(pal);
    reihe->addWidget(summeText);
    summe_ = AusgabenStil::text(euroText(summeGewaehlt()));
    summe_->setObjectName("SummeGewaehlt");
    QFont f = summe_->font();
    f.setWeight(QFont::DemiBold);
    summe_->setFont(f);
    reihe->addWidget(summe_);
    reihe->addSpacing(12);
    hinzuKnopf_ = new QPushButton(Symbole::icon("plus"), QStringLiteral("Einnahme hinzuf\u00fcgen \u2026"));
    reihe->addWidget(hinzuKnopf_);
    l->addLayout(reihe);
    // `activated` fires for a choice by the user, not when the code above fills the box or sets
    // its index, so building the page doesn't start another rebuild. The value is read at once and
    // the rebuild put off until the signal has returned, because it disposes of this very box.
    connect(jahrAuswahl_, &QComboBox::activated, this, [this](int i) {
        const qlonglong j = jahrAuswahl_->itemData(i).toLongLong();
        QTimer::singleShot(0, this, [this, j] { jahrWaehlen(j); });
    });
    connect(monatAuswahl_, &QComboBox::activated, this, [this](int i) {
        const std::string k = utf8(monatAuswahl_->itemData(i).toString());
        QTimer::singleShot(0, this, [this, k] { monatWaehlen(k); });
    });
    connect(hinzuKnopf_, &QPushButton::clicked, this, &EinnahmenAnsicht::blattOeffnen);

    const auto aus = EinnahmenRechnung::ausgeschlossene(ausgeschlossenRoh());
    monatModell_ = new QStandardItemModel(w);
    monatModell_->setHorizontalHeaderLabels({QStringLiteral("Z\u00e4hlt"), QStringLiteral("Art"), QStringLiteral("Betrag")});
    monatModell_->horizontalHeaderItem(1)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    monatModell_->horizontalHeaderItem(2)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const auto zeilen = monatsZeilen();
    for (const auto& z : zeilen) {
        const bool zaehlt = !aus.contains(EinnahmenRechnung::zeilenSchluessel(z));
        auto* haken = new QStandardItem;
        haken->setEditable(false);
        // The tick box can be clicked although the cell is not editable and the view has no edit
        // triggers; these concern text editing only.
        haken->setCheckable(true);
        haken->setCheckState(zaehlt ? Qt::Checked : Qt::Unchecked);
        haken->setAccessibleText(QStringLiteral("Z\u00e4hlt"));
        auto* art = zelle(qt(z[1]), true, zaehlt ? QColor() : sekundaer());
        auto* betrag = zelle(euroText(Werte::betragOderNull(z[2])), false, zaehlt ? QColor() : sekundaer());
        // Unticked rows stay readable but grey, with the amount struck through, to show that they
        // are missing from the sum above.
        if (!zaehlt) {
            QFont df = betrag->font();
            df.setStrikeOut(true);
            betrag->setFont(df);
        }
        monatModell_->appendRow({haken, art, betrag});
    }
    // The rows are captured as a copy in model order, so row 2 of the model is `zeilen[2]` even if
    // the view's data has changed since. The tick's new state isn't read: any change in column 0
    // toggles the stored key, and the rebuild draws the tick from the settings.
    connect(monatModell_, &QStandardItemModel::itemChanged, this, [this, zeilen](QStandardItem* i) {
        if (i->column() != 0 || i->row() < 0 || i->row() >= static_cast<int>(zeilen.size())) return;
        const Zeile z = zeilen[static_cast<std::size_t>(i->row())];
        // The model goes with the rebuild: leave its signal first.
        QTimer::singleShot(0, this, [this, z] { ausschliessenUmschalten(z); });
    });
    monatTabelle_ = tabelle(monatModell_);
    monatTabelle_->setObjectName("EinnahmenMonatTabelle");
    // These override the fitting to contents that `tabelle` sets: a narrow fixed tick column, with
    // the other two sharing the remaining width.
    monatTabelle_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    monatTabelle_->setColumnWidth(0, 50);
    monatTabelle_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    monatTabelle_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    l->addWidget(monatTabelle_, 1);
    auto* erkl = AusgabenStil::text(QStringLiteral("Haken weg: die Einnahme z\u00e4hlt in keiner Jahressumme, Prognose und Auswertung "
                                         "mehr mit (die Zeile bleibt in der Datei)."));
    erkl->setWordWrap(true);
    erkl->setContentsMargins(8, 8, 8, 8);
    QFont ef = erkl->font();
    ef.setPointSizeF(ef.pointSizeF() * 0.85);
    erkl->setFont(ef);
    erkl->setPalette(pal);
    l->addWidget(erkl);
    return w;
}

// --- adding an income -------------------------------------------------------------

void EinnahmenAnsicht::blattOeffnen() {
    // The sheet is created on first use and then reused. `open` returns at once, so the result
    // comes through the sheet's buttons and not from this call.
    if (!blatt_) blatt_ = new EinnahmeBlatt(*this);
    blatt_->aktualisieren();
    blatt_->open();
}

void EinnahmenAnsicht::blattSchliessen() {
    // Only hides: what was typed stays in the view and is there again when the sheet is next
    // opened.
    if (blatt_) blatt_->hide();
}

// The one condition for both the add button and the adding itself: a folder to write to, a loaded
// table, a kind that is more than spaces and an amount the rule accepts. A kind of "  " or an
// amount of "0" fails.
bool EinnahmenAnsicht::hinzufuegenMoeglich() const {
    if (!daten_.ordnerURL() || !tabelle_) return false;
    return !Unicode::trimmen(utf8(neuArt)).empty() && getippt(neuBetrag);
}

// Adds the typed income to the table, writes it and shows its month. Of the date only year and
// month are used: 17 March 2025 is passed on as 2025 and 3.
bool EinnahmenAnsicht::einnahmeHinzufuegen() {
    if (!hinzufuegenMoeglich()) return false;
    const std::string art(Unicode::trimmen(utf8(neuArt)));
    // May be dereferenced without a check, because `hinzufuegenMoeglich` has just tested the same
    // text.
    const Dezimal betrag = *getippt(neuBetrag);
    const int jahr = neuMonat.isValid() ? neuMonat.year() : 2026;
    const int monat = neuMonat.isValid() ? neuMonat.month() : 1;
    const Zeile z{Einnahmenregel::monatsText(jahr, monat), art, Einnahmenregel::betragText(betrag)};
    const Tabelle neu = Einnahmenregel::eintragen(*tabelle_, {z});
    // A failed write keeps the sheet open with what was typed.
    if (!daten_.tabelleSchreiben("Einnahmen", neu)) return false;
    // Taken over only after the write succeeded, so the view never shows an income that isn't
    // stored. Setting `monat_` to the new row's month makes the month view go to the entry.
    tabelle_ = neu;
    monat_ = z[0];
    // Cleared before the rebuild, which refreshes the sheet's fields from these two values. The
    // date is kept for the next entry.
    neuArt.clear();
    neuBetrag.clear();
    blattSchliessen();
    neuAufbauen();
    return true;
}

// --- the sheet --------------------------------------------------------------------

EinnahmeBlatt::EinnahmeBlatt(EinnahmenAnsicht& ansicht) : QDialog(&ansicht), ansicht_(ansicht) {
    setObjectName("EinnahmeBlatt");
    setWindowTitle(QStringLiteral("Einnahme hinzuf\u00fcgen"));
    setFixedWidth(380);
    auto* l = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    monat_ = new QDateEdit;
    monat_->setObjectName("Monat");
    monat_->setCalendarPopup(true);
    monat_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    form->addRow(QStringLiteral("Monat"), monat_);
    art_ = new QLineEdit;
    art_->setObjectName("Art");
    art_->setPlaceholderText(QStringLiteral("zum Beispiel Steuererstattung"));
    form->addRow(QStringLiteral("Art"), art_);
    betrag_ = new Zahlfeld(nullptr, neuBetragRegel());
    betrag_->setObjectName("Betrag");
    betrag_->setPlaceholderText(QStringLiteral("1.234,56"));
    form->addRow(QStringLiteral("Betrag"), betrag_);
    l->addLayout(form);
    auto* knoepfe = new QHBoxLayout;
    knoepfe->addStretch(1);
    abbrechen_ = new QPushButton(QStringLiteral("Abbrechen"));
    hinzufuegen_ = new QPushButton(QStringLiteral("Hinzuf\u00fcgen"));
    // Pressing Enter in the sheet adds the income, as long as the button is enabled.
    hinzufuegen_->setDefault(true);
    knoepfe->addWidget(abbrechen_);
    knoepfe->addWidget(hinzufuegen_);
    l->addLayout(knoepfe);

    // No update of the button here, since the date plays no part in `hinzufuegenMoeglich`.
    connect(monat_, &QDateEdit::dateChanged, this, [this](const QDate& d) { ansicht_.neuMonat = d; });
    connect(art_, &QLineEdit::textChanged, this, [this](const QString& t) {
        ansicht_.neuArt = t;
        hinzufuegen_->setEnabled(ansicht_.hinzufuegenMoeglich());
    });
    connect(betrag_, &QLineEdit::textChanged, this, [this](const QString& t) {
        ansicht_.neuBetrag = t;
        hinzufuegen_->setEnabled(ansicht_.hinzufuegenMoeglich());
    });
    connect(abbrechen_, &QPushButton::clicked, this, [this] { ansicht_.blattSchliessen(); });
    connect(hinzufuegen_, &QPushButton::clicked, this, [this] { ansicht_.einnahmeHinzufuegen(); });
    aktualisieren();
}

// Copies the view's values into the fields; called when the sheet is built, before it opens and
// after a rebuild.
void EinnahmeBlatt::aktualisieren() {
    // The blockers keep these assignments from coming back through the change handlers and
    // overwriting the view's values.
    const QSignalBlocker a(monat_), b(art_), c(betrag_);
    monat_->setDate(ansicht_.neuMonat);
    // Text that is already equal is left alone, because setting it again would move the cursor
    // while someone is typing.
    if (art_->text() != ansicht_.neuArt) art_->setText(ansicht_.neuArt);
    if (betrag_->text() != ansicht_.neuBetrag) betrag_->setText(ansicht_.neuBetrag);
    // Has to be done by hand here, as the blocked signals don't reach the handlers that normally
    // do it.
    hinzufuegen_->setEnabled(ansicht_.hinzufuegenMoeglich());
}
