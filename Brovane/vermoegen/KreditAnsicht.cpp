/*
 * Evaluates loan accounts and shows them as sums, a table and the details of one chosen loan. The
 * constructor builds the lasting widgets once; model signals and a one-minute timer then lead to
 * aktualisieren(), which evaluates again only for stale data or a new day. neuBerechnen() replaces
 * kredite_, the sums and the rows, and hands on to zeigen(), detailZeigen() and planZeigen() in
 * that order. A click in the table enters at zeigen(), the monthly switch at planZeigen(). The
 * choice is kept as a file name, so it outlives a new evaluation. waehltGerade_ mutes the
 * selection signal while code changes the table.
 */
#include "Brovane/vermoegen/KreditAnsicht.h"

#include <QCheckBox>
#include <QDate>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QScrollArea>
#include <QSettings>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <map>

#include "Brovane/ansicht/Ansichtsstand.h"
#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/Diagramm.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/vermoegen/Zellen.h"

namespace {

QString tagText(const Tag& t) { return QString::asprintf("%02d.%02d.%d", static_cast<int>(t.tag), static_cast<int>(t.monat), static_cast<int>(t.jahr)); }

// Plain char literal with umlauts and typographic quotes, so it has to be read with
// QString::fromUtf8, as the constructor does. It describes the calculation in words and has to be
// kept in step with the evaluation by hand.
const char* erklaerung =
    "Restschuld heute: Kapitalstand laut Allianz zum 31.12. (Jahreskontoauszug) und danach die überwiesenen Raten "
    "abzüglich der berechneten Zinsanteile. Der Plan zahlt monatlich nachschüssig: Zins = Restschuld × Sollzins ÷ 12, "
    "der Rest der Rate tilgt, wie in der Excel „Zinsrechner“. Er geht von gleichbleibenden Raten und Zinsen aus, auch "
    "nach dem Ende der Zinsbindung, und berücksichtigt keine Sondertilgungen. Bei den Krediten Haus (Ahornring) und "
    "Lindenzeile ist der Zinssatz aus den Kapitalständen 2024 und 2025 abgeleitet, die Rate aus den Abbuchungen. Die "
    "Sammelabbuchung für Wohnung (701) und KfW 298 (704) ist auf beide Konten aufgeteilt.";

Zelle zahl(const QString& text, bool fett = false) {
    Zelle z;
    z.text = text;
    z.fett = fett;
    return z;
}

// A page column at most 1250 wide, centred.
QWidget* zentriert(QWidget* inhalt) {
    auto* aussen = new QWidget;
    auto* h = new QHBoxLayout(aussen);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch(0);
    inhalt->setMaximumWidth(1250);
    h->addWidget(inhalt, 1);
    h->addStretch(0);
    return aussen;
}

}  // namespace

// Sets up the page once. Parts that change per evaluation or per loan go into kennzahlenHalter_
// and vertragHalter_ later, while the table, the chart and the schedule stay and only get new
// contents.
KreditAnsicht::KreditAnsicht(AppModell& modell, Umgebung umgebung, QWidget* eltern)
    : QWidget(eltern), modell_(modell), umgebung_(std::move(umgebung)) {
    setObjectName("KreditAnsicht");
    Leiste::titelSetzen(this, QStringLiteral("Vermögen"), QStringLiteral("Kredite"));

    stapel_ = new QStackedLayout(this);
    leer_ = new KeinInhalt(QStringLiteral("Keine Kredite"), "building.columns",
                           QStringLiteral("Es gibt noch kein Konto der Art „Kredit“ (Konten › Konto bearbeiten). Beispiel: "
                                          "Konto_Allianz_Baudarlehen-Orsenfeld-701_Ulvard.csv."));
    stapel_->addWidget(leer_);

    auto* scroll = new QScrollArea;
    scroll->setObjectName("KreditSeite");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    seite_ = scroll;
    auto* inhalt = new QWidget;
    auto* spalte = new QVBoxLayout(inhalt);
    spalte->setContentsMargins(20, 20, 20, 20);
    spalte->setSpacing(20);

    auto* kennHalter = new QWidget;
    kennzahlenHalter_ = new QVBoxLayout(kennHalter);
    kennzahlenHalter_->setContentsMargins(0, 0, 0, 0);
    spalte->addWidget(kennHalter);

    tabelle_ = new ZellenTabelle(40);
    tabelle_->setObjectName("KreditTabelle");
    tabelle_->setAccessibleName(QStringLiteral("Kredite"));
    spalte->addWidget(tabelle_);
    connect(tabelle_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Filling the table and selecting a row in code also raise this signal. Without the guard
        // they would overwrite gewaehlt_ and run zeigen() again from inside itself.
        if (waehltGerade_) return;
        const auto zeilen = tabelle_->selectionModel()->selectedRows();
        // With no row selected the choice is dropped, and zeigen() falls back to the first loan
        // and selects its row.
        if (zeilen.isEmpty())
            gewaehlt_.reset();
        else
            gewaehlt_ = utf8(tabelle_->modell()->id(zeilen.first().row()));
        zeigen();
    });

    detail_ = new QWidget;
    auto* d = new QVBoxLayout(detail_);
    d->setContentsMargins(0, 0, 0, 0);
    d->setSpacing(14);
    auto* vertragHalter = new QWidget;
    vertragHalter_ = new QVBoxLayout(vertragHalter);
    vertragHalter_->setContentsMargins(0, 0, 0, 0);
    d->addWidget(vertragHalter);
    diagramm_ = new Diagramm;
    diagramm_->setObjectName("TilgungsDiagramm");
    diagramm_->setFixedHeight(220);
    diagramm_->xAchseSetzen(Achsenart::jahr);
    diagramm_->wertachseSetzen(Achsenart::zahl);
    d->addWidget(diagramm_);
    // One table serves both the yearly and the monthly schedule; planZeigen() swaps its columns,
    // rows and object name. Its rows cannot be selected, so it needs no selection handler.
    plan_ = new ZellenTabelle(28, 640);
    plan_->setObjectName("TilgungsPlan");
    plan_->setSelectionMode(QAbstractItemView::NoSelection);
    d->addWidget(plan_);
    spalte->addWidget(detail_);

    spalte->addWidget(erklaerBox({QStringLiteral("So wird gerechnet"), QString::fromUtf8(erklaerung)}));
    spalte->addStretch(1);
    scroll->setWidget(zentriert(inhalt));
    stapel_->addWidget(seite_);

    // Marks the result as stale first, because aktualisieren() would otherwise return at once on a
    // day that is already evaluated.
    auto veraltet = [this] {
        veraltet_ = true;
        aktualisieren();
    };
    connect(&modell_, &AppModell::kontenChanged, this, veraltet);
    connect(&modell_, &AppModell::kontenEinstellungenChanged, this, veraltet);
    // A new day moves today's debt and the schedule's start.
    auto* uhr = new QTimer(this);
    // Fires every minute, but aktualisieren() returns early while the day is the same, so a tick
    // normally costs one date comparison. After midnight the next tick evaluates anew.
    uhr->setInterval(60 * 1000);
    connect(uhr, &QTimer::timeout, this, [this] { aktualisieren(); });
    uhr->start();
    // Has to come last: the first evaluation fills the widgets created above.
    aktualisieren();
}

// The day comes from the environment's function when one is set, which lets a caller fix the date;
// otherwise it is the system date.
Tag KreditAnsicht::heute() const {
    if (umgebung_.heute) return umgebung_.heute();
    return tagAus(QDate::currentDate());
}

// Splits the setting at commas and trims each part, so "11, 12" gives "11" and "12". Blank parts
// stay in the list: "11,,12" gives three entries, and the later numbers keep their position, which
// matters because the order assigns the terms.
std::vector<KreditVertrag> KreditAnsicht::bekannteVertraege(QSettings* einstellungen) {
    QSettings standard;
    QSettings& s = einstellungen ? *einstellungen : standard;
    std::vector<std::string> nummern;
    for (const QString& teil : s.value(bekannteKrediteSchluessel).toString().split(QLatin1Char(',')))
        nummern.push_back(utf8(teil.trimmed()));
    return KreditAuswertung::bekannteVertraege(nummern);
}

std::vector<KreditSicht> KreditAnsicht::kredite(const std::vector<Konto>& konten, const KontenEinstellungen& einstellungen,
                                                const Tag& heute, const std::vector<KreditVertrag>& bekannte) {
    // A file named twice in the settings: its first entry applies.
    std::map<std::string, KontoEinstellung> nachDatei;
    // emplace leaves an existing key alone, which is what makes the first of two entries for the
    // same file count.
    for (const KontoEinstellung& e : einstellungen.abgleichen(konten)) nachDatei.emplace(e.datei, e);
    std::vector<KreditSicht> r;
    for (const Konto& k : konten) {
        // An account without a settings entry has no known kind and is skipped, as are other kinds
        // and archived or closed accounts.
        auto it = nachDatei.find(k.dateiname);
        if (it == nachDatei.end() || it->second.art != Kontoart::kredit || it->second.archiviert || k.geschlossen)
            continue;
        // An account that yields no evaluation is left out of the list, so the sums and the loan
        // count do not include it.
        if (auto s = KreditAuswertung::auswerten(k, heute, bekannte)) r.push_back(std::move(*s));
    }
    // Loans with equal debt keep the order of the accounts, so rows do not swap places between two
    // evaluations.
    std::stable_sort(r.begin(), r.end(),
                     [](const KreditSicht& a, const KreditSicht& b) { return a.restschuldHeute > b.restschuldHeute; });
    return r;
}

// Returns a pointer into the list passed in, so it is valid only until that list changes. A choice
// whose file is no longer listed falls back to the first loan; an empty list gives null.
const KreditSicht* KreditAnsicht::ausgewaehlt(const std::vector<KreditSicht>& kredite,
                                              const std::optional<std::string>& gewaehlt) {
    if (gewaehlt)
        for (const KreditSicht& k : kredite)
            if (k.dateiname == *gewaehlt) return &k;
    return kredite.empty() ? nullptr : &kredite.front();
}

// Turns the remaining months into years with one decimal and a German comma: 150 months are 150 /
// 12 = 12.5, shown as "12,5 Jahre", with the final year added when it is known. No month count
// means the loan is never paid off.
QString KreditAnsicht::laufzeitText(const KreditSicht& k) {
    if (!k.restMonate) return QStringLiteral("tilgt nicht");
    char puffer[64];
    std::snprintf(puffer, sizeof puffer, "%.1f Jahre", static_cast<double>(*k.restMonate) / 12.0);
    QString text = QString::fromLatin1(puffer).replace(QLatin1Char('.'), QLatin1Char(','));
    if (k.ende) text += QStringLiteral(" (bis ") + QString::number(k.ende->jahr) + QLatin1Char(')');
    return text;
}

// Reached from code and from the check box. monatlich_ is set before setChecked(), because that
// raises toggled and calls this method again; the second call then finds nothing to change and
// returns, so the schedule is filled once.
void KreditAnsicht::monatlichSetzen(bool m) {
    if (m == monatlich_) return;
    monatlich_ = m;
    if (monatlichKnopf_ && monatlichKnopf_->isChecked() != m) monatlichKnopf_->setChecked(m);
    planZeigen();
}

bool KreditAnsicht::leerGezeigt() const { return stapel_->currentWidget() == leer_; }

void KreditAnsicht::aktualisieren() {
    const Tag t = heute();
    // Skips the work only if nothing was marked stale and the last evaluation was for the same
    // day. The first call always passes, since veraltet_ starts as true.
    if (!veraltet_ && berechnetAm_ && *berechnetAm_ == t) return;
    // Set before neuBerechnen(), which reads the day from berechnetAm_ without checking it.
    berechnetAm_ = t;
    veraltet_ = false;
    neuBerechnen();
}

// Replaces kredite_, which ends the life of every pointer ausgewaehlt() returned before. The new
// list goes to the sums and the table, then zeigen() updates the detail part from it.
void KreditAnsicht::neuBerechnen() {
    kredite_ = kredite(modell_.konten(), modell_.kontenEinstellungen(), *berechnetAm_,
                       bekannteVertraege(umgebung_.einstellungen));
    // Without loans only the empty page is raised. gewaehlt_ stays, so the same loan is chosen
    // again if it comes back.
    if (kredite_.empty()) {
        stapel_->setCurrentWidget(leer_);
        return;
    }
    stapel_->setCurrentWidget(seite_);

    // Summary.
    Dezimal schuld, raten, r5, r10, zinsen;
    for (const KreditSicht& k : kredite_) {
        schuld += k.restschuldHeute;
        raten += k.vertrag.rate;
        r5 += k.rest5;
        r10 += k.rest10;
        zinsen += k.zinsenBisEnde;
    }
    // deleteLater() runs only when control returns to the event loop, so the old sums are hidden
    // at once and do not stand beside the new ones.
    if (kennzahlen_) {
        kennzahlen_->hide();
        kennzahlen_->deleteLater();
    }
    kennzahlen_ = new QWidget;
    kennzahlen_->setObjectName("KreditKennzahlen");
    auto* reihe = new KennzahlFluss(kennzahlen_, 32, 14);
    reihe->addWidget(kennzahl(QStringLiteral("Restschuld heute"), euroGanzText(schuld), {},
                              QString::number(kredite_.size()) + QStringLiteral(" Kredite")));
    reihe->addWidget(kennzahl(QStringLiteral("Monatliche Raten"), euroText(raten), {}, QStringLiteral("Zins und Tilgung zusammen")));
    reihe->addWidget(kennzahl(QStringLiteral("Restschuld in 5 Jahren"), euroGanzText(r5), {}, QStringLiteral("bei gleichbleibenden Raten")));
    reihe->addWidget(kennzahl(QStringLiteral("Restschuld in 10 Jahren"), euroGanzText(r10), {}, QStringLiteral("bei gleichbleibenden Raten")));
    reihe->addWidget(kennzahl(QStringLiteral("Zinsen bis zum Ende"), euroGanzText(zinsen), {}, QStringLiteral("alle Kredite zusammen")));
    kennzahlenHalter_->addWidget(kennzahlen_);

    // Loans table.
    std::vector<std::vector<Zelle>> zeilen;
    std::vector<QString> ids;
    for (const KreditSicht& k : kredite_) {
        Zelle name;
        name.text = qt(k.vertrag.bezeichnung);
        name.links = true;
        // The second line of the name cell shows the contract number, or says that the interest
        // rate is derived when the terms do not come from a contract.
        name.unten = k.vertrag.ausVertrag ? qt(k.vertrag.nummer) : QStringLiteral("Zinssatz abgeleitet");
        name.hilfe = name.text;
        zeilen.push_back({name, zahl(euroGanzText(k.kreditsumme)), zahl(prozentText(k.vertrag.sollzins, 2)),
                          zahl(euroText(k.vertrag.rate)), zahl(euroGanzText(k.restschuldHeute), true),
                          zahl(euroGanzText(k.rest5)), zahl(euroGanzText(k.rest7)), zahl(euroGanzText(k.rest10)),
                          zahl(euroGanzText(k.zinsenBisEnde)), zahl(laufzeitText(k))});
        // The file name is the row's id. The selection handler and zeigen() both use it to get
        // from a row to a loan and back.
        ids.push_back(qt(k.dateiname));
    }
    // Replacing the rows can change the selection. The guard keeps that from being taken for a
    // user's choice and clearing gewaehlt_.
    waehltGerade_ = true;
    tabelle_->modell()->setzen({QStringLiteral("Kredit"), QStringLiteral("Kreditsumme"), QStringLiteral("Zins"),
                                QStringLiteral("Rate"), QStringLiteral("Restschuld heute"), QStringLiteral("nach 5 Jahren"),
                                QStringLiteral("nach 7 Jahren"), QStringLiteral("nach 10 Jahren"),
                                QStringLiteral("Zinsen bis Ende"), QStringLiteral("Laufzeit")},
                               std::move(zeilen), std::move(ids));
    tabelle_->breitenSetzen({{190, 250}, {0, 0}, {55, 65}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {90, 110}});
    waehltGerade_ = false;
    zeigen();
}

void KreditAnsicht::zeigen() {
    const KreditSicht* k = ausgewaehlt();
    // The shown loan is always the selected row, the fallback too.
    waehltGerade_ = true;
    const int zeile = k ? tabelle_->modell()->zeileVon(qt(k->dateiname)) : -1;
    const auto gewaehlteZeilen = tabelle_->selectionModel()->selectedRows();
    // Selects only when another row, or none, is selected. A click that already chose the right
    // row is left as it is.
    if (zeile >= 0 && (gewaehlteZeilen.isEmpty() || gewaehlteZeilen.first().row() != zeile))
        tabelle_->selectRow(zeile);
    waehltGerade_ = false;
    detail_->setVisible(k != nullptr);
    // detailZeigen() dereferences the chosen loan without a check, so it may be called only when
    // there is one.
    if (k) detailZeigen();
}

// Rebuilds the contract figures for the chosen loan and refills the chart and the schedule.
// Optional terms are left out or lose their note when the contract does not name them.
void KreditAnsicht::detailZeigen() {
    const KreditSicht& k = *ausgewaehlt();
    const KreditVertrag& v = k.vertrag;
    if (vertrag_) {
        vertrag_->hide();
        vertrag_->deleteLater();
    }
    vertrag_ = new QWidget;
    vertrag_->setObjectName("VertragsDaten");
    auto* reihe = new QHBoxLayout(vertrag_);
    reihe->setContentsMargins(0, 0, 0, 0);
    reihe->setSpacing(28);
    auto* kopf = new QWidget;
    auto* kv = new QVBoxLayout(kopf);
    kv->setContentsMargins(0, 0, 0, 0);
    kv->setSpacing(2);
    auto* titel = textLabel(qt(v.bezeichnung));
    titel->setObjectName("KreditTitel");
    QFont f = titel->font();
    f.setPointSizeF(f.pointSizeF() * 1.5);
    f.setWeight(QFont::DemiBold);
    titel->setFont(f);
    auto* quelle = textLabel(v.ausVertrag ? QStringLiteral("Vertragsdaten laut Darlehensvertrag")
                                          : QStringLiteral("Zinssatz und Rate aus den Buchungen abgeleitet"));
    quelle->setObjectName("KreditQuelle");
    quelle->setFont(kleineSchrift(quelle->font()));
    QPalette sek = quelle->palette();
    sek.setColor(QPalette::WindowText, farben::sekundaer());
    quelle->setPalette(sek);
    kv->addWidget(titel);
    kv->addWidget(quelle);
    reihe->addWidget(kopf);
    reihe->addWidget(kennzahl(QStringLiteral("Sollzins"), prozentText(v.sollzins, 2), {},
                              v.tilgung ? QStringLiteral("Tilgung anfangs ") + prozentText(*v.tilgung, 2) + QStringLiteral(" p. a.")
                                        : QString()));
    reihe->addWidget(kennzahl(QStringLiteral("Monatsrate"), euroText(v.rate), {},
                              v.tilgungsbeginn ? QStringLiteral("Tilgung ab ") + tagText(*v.tilgungsbeginn) : QString()));
    if (v.zinsbindungBis)
        reihe->addWidget(kennzahl(QStringLiteral("Zinsbindung bis"), tagText(*v.zinsbindungBis), {},
                                  k.restBeiZinsbindungsende
                                      ? QStringLiteral("dann noch ") + euroGanzText(*k.restBeiZinsbindungsende) + QStringLiteral(" offen")
                                      : QString()));
    reihe->addWidget(kennzahl(QStringLiteral("Bisher überwiesen"), euroText(k.bisherGezahlt), {}, QStringLiteral("laut Konto")));
    reihe->addStretch(1);
    // The check box belongs to vertrag_ and is replaced together with it, so the pointer is set
    // anew on each pass.
    monatlichKnopf_ = new QCheckBox(QStringLiteral("Monatlich"));
    monatlichKnopf_->setObjectName("Monatlich");
    monatlichKnopf_->setFont(kleineSchrift(monatlichKnopf_->font()));
    // Taken from monatlich_ before the signal is connected, so restoring the state does not call
    // monatlichSetzen().
    monatlichKnopf_->setChecked(monatlich_);
    Ansichtsstand::wahlBehalten(monatlichKnopf_);
    connect(monatlichKnopf_, &QCheckBox::toggled, this, [this](bool an) { monatlichSetzen(an); });
    reihe->addWidget(monatlichKnopf_, 0, Qt::AlignTop);
    vertragHalter_->addWidget(vertrag_);

    // Chart: principal and interest stacked per year, the debt as a gray line.
    std::vector<double> tilgung, zinsen, rest;
    QStringList jahre;
    // The three value lists and the year labels are filled in the same loop and match by position.
    // Interest of 3,000 and repayment of 9,000 give one bar of 12,000, the payments of that year.
    for (const KreditJahr& j : k.jahre) {
        tilgung.push_back(j.tilgung.alsDouble());
        zinsen.push_back(j.zinsen.alsDouble());
        rest.push_back(j.restschuld.alsDouble());
        jahre << QString::number(j.jahr);
    }
    diagramm_->titelSetzen(QStringLiteral("Tilgungsplan ") + qt(v.bezeichnung));
    diagramm_->setzen(Diagramm::Art::gestapelt,
                      {{QStringLiteral("Tilgung"), tilgung, {}, std::nullopt}, {QStringLiteral("Zinsen"), zinsen, {}, std::nullopt}},
                      jahre);
    if (!rest.empty()) diagramm_->linieDazu({QStringLiteral("Restschuld"), rest, {}, QColor(Qt::gray)}, false);
    planZeigen();
}

// The cells follow the column order of the yearly headings in planZeigen(). The payment is not
// stored but added up: 3,000 interest and 9,000 repayment show 12,000.
std::vector<std::vector<Zelle>> KreditAnsicht::jahresZeilen(const KreditSicht& k) {
    std::vector<std::vector<Zelle>> zeilen;
    for (const KreditJahr& j : k.jahre)
        zeilen.push_back({zahl(QString::number(j.jahr)), zahl(euroGanzText(j.zinsen)), zahl(euroGanzText(j.tilgung)),
                          zahl(euroGanzText(j.zinsen + j.tilgung)), zahl(euroGanzText(j.restschuld), true)});
    return zeilen;
}

// Same rule for the monthly headings, with no payment column. The month is padded to two digits,
// as in "03/2027".
std::vector<std::vector<Zelle>> KreditAnsicht::monatsZeilen(const KreditSicht& k) {
    std::vector<std::vector<Zelle>> zeilen;
    for (const KreditMonat& m : k.monate)
        zeilen.push_back({zahl(QString::asprintf("%02d/%d", static_cast<int>(m.monat), static_cast<int>(m.jahr))),
                          zahl(euroText(m.zinsen)), zahl(euroText(m.tilgung)), zahl(euroText(m.restschuld), true)});
    return zeilen;
}

// Ten years give 10 × 28 + 40 = 320. From 22 years on the limit applies, since 22 × 28 + 40 = 656
// is above 640.
int KreditAnsicht::jahresHoehe(std::size_t jahre) { return std::min<int>(static_cast<int>(jahre) * 28 + 40, 640); }

// Fills the one schedule table for the current mode. Headings, cells, ids and widths have to
// change together, because the yearly form has five columns and the monthly form four.
void KreditAnsicht::planZeigen() {
    const KreditSicht* k = ausgewaehlt();
    if (!k) return;
    std::vector<QString> ids;
    if (!monatlich_) {
        for (const KreditJahr& j : k->jahre) ids.push_back(QString::number(j.jahr));
        // Needed on the way back from the monthly form, which gives the same table a height of
        // 520.
        plan_->festeHoeheSetzen(0);
        plan_->modell()->setzen({QStringLiteral("Jahr"), QStringLiteral("Zinsen"), QStringLiteral("Tilgung"),
                                 QStringLiteral("Zahlung"), QStringLiteral("Restschuld Jahresende")},
                                jahresZeilen(*k), std::move(ids));
        plan_->breitenSetzen({{60, 70}, {0, 0}, {0, 0}, {0, 0}, {0, 0}});
    } else {
        for (const KreditMonat& m : k->monate) ids.push_back(QString::number(m.id()));
        plan_->festeHoeheSetzen(520);
        plan_->modell()->setzen({QStringLiteral("Monat"), QStringLiteral("Zinsen"), QStringLiteral("Tilgung"),
                                 QStringLiteral("Restschuld")},
                                monatsZeilen(*k), std::move(ids));
        plan_->breitenSetzen({{70, 80}, {0, 0}, {0, 0}, {0, 0}});
    }
    // The object name follows the mode and replaces the one given in the constructor, so a lookup
    // by name finds the table only under its current form.
    plan_->setObjectName(monatlich_ ? "MonatsTabelle" : "JahresTabelle");
}
