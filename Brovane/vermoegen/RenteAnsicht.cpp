/*
 * Builds the pension page, on which one of three contracts is picked by a segment control and
 * shown from its account. The constructor sets up the fixed frame, the segment control above a
 * scroll area, and aufbauen replaces the whole content of that area. A new selection, a reload of
 * the accounts and a change of the pension basis all end in aufbauen, which finds the account by
 * its file name and hands over to gesetzlichBauen, sapBauen or an empty notice. The static
 * functions turn postings into rows, sums and payback times without touching any widget. Only the
 * block of hand-entered rows can outlive a rebuild; the other content widgets are made anew, so
 * pointers to them hold only until the next aufbauen.
 */
#include "Brovane/vermoegen/RenteAnsicht.h"

#include <QFontMetrics>
#include <QDateTime>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QVBoxLayout>
#include <QHBoxLayout>
#include <QtCharts/QChart>
#include <cmath>
#include <cstdio>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Ansichtsstand.h"
#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/Diagramm.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/SegmentAuswahl.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/konten/ManuelleEintraegeBlock.h"
#include "Brovane/vermoegen/VermoegenSchalter.h"
#include "Brovane/vermoegen/Zellen.h"
#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"
#include "core/konten/ManuelleZeilen.h"
#include "core/vermoegen/GesetzlicheRente.h"

namespace {

// Shown by monatText in place of a date that is not known.
const QString strich = QStringLiteral("\u2013");

// Muted text for subtitles and notes. Word wrap is on because callers pass whole sentences, which
// would otherwise force the column to their full width.
QLabel* sekundaerLabel(const QString& text, bool klein = false) {
    auto* l = textLabel(text);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, farben::sekundaer());
    l->setPalette(p);
    l->setWordWrap(true);
    if (klein) l->setFont(kleineSchrift(l->font()));
    return l;
}

QLabel* titelLabel(const QString& text) {
    auto* l = textLabel(text);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 1.35);
    f.setWeight(QFont::DemiBold);
    l->setFont(f);
    return l;
}

// Month names come from the German locale whatever the system uses, to match the fixed German
// texts around them.
QString monatText(const std::optional<Tag>& t) {
    if (!t) return strich;
    return QLocale(QStringLiteral("de_DE")).toString(qDatum(*t), QStringLiteral("MMM yyyy"));
}

// Brings a date cell into the form "01.03.2005". A row too short for the column gives an empty
// text, and a cell that is not a readable date is passed on as its first ten characters, so the
// user still sees what is stored. The summen function reads this text back through lesen, so the
// format has to stay one that Werte::datumLesen understands.
QString datumsZelle(const Zellen& z, std::size_t i) {
    if (i >= z.size()) return {};
    if (auto t = Werte::datumLesen(z[i])) {
        char b[32];
        std::snprintf(b, sizeof b, "%02d.%02d.%04d", static_cast<int>(t->tag), static_cast<int>(t->monat),
                      static_cast<int>(t->jahr));
        return QString::fromLatin1(b);
    }
    return qt(z[i]).left(10);
}

// Rows may end before the column asked for. A missing amount then counts as zero, which lets
// summen add every row without a check.
Dezimal betragZelle(const Zellen& z, std::size_t i) { return i < z.size() ? Werte::betragOderNull(z[i]) : Dezimal(); }
QString textZelle(const Zellen& z, std::size_t i) { return i < z.size() ? qt(z[i]) : QString(); }

// The way back from the text of datumsZelle to a day; without a value the period cannot take part
// in date comparisons.
std::optional<Tag> lesen(const QString& t) { return Werte::datumLesen(utf8(t)); }

// Puts the parts side by side, aligned at the top. The trailing stretch takes the spare width, so
// they stay together on the left, and the layout makes the new widget their parent.
QWidget* zeilenWidget(std::vector<QWidget*> teile, int abstand) {
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(abstand);
    for (QWidget* t : teile) h->addWidget(t, 0, Qt::AlignTop);
    h->addStretch(1);
    return w;
}

}  // namespace

// The order here is the order of the segments, and the segment index is used directly as an index
// into this list. Each pattern must be in lower case, because vertragKonto searches for it in a
// lowered file name.
const std::vector<RenteAnsicht::Vertrag>& RenteAnsicht::vertraege() {
    static const std::vector<Vertrag> v{{"drv-ulvard", "DRV Ulvard", "drv_rente_ulvard"},
                                        {"drv-ostrelle", "DRV Ostrelle", "drv_rente_ostrelle"},
                                        {"sap", "SAP Betriebsrente", "sap_betriebsrente"}};
    return v;
}

// Returns a copy of the first account whose file name contains the pattern of the chosen key,
// ignoring case: "SAP_Betriebsrente.csv" is found by "sap_betriebsrente". If several files match,
// the order of konten decides. An unknown key or no matching file gives no value, which leads to
// the empty notice in aufbauen.
std::optional<Konto> RenteAnsicht::vertragKonto(const std::vector<Konto>& konten, const std::string& auswahl) {
    for (const Vertrag& v : vertraege()) {
        if (auswahl != v.schluessel) continue;
        for (const Konto& k : konten)
            if (Unicode::klein(k.dateiname).find(v.muster) != std::string::npos) return k;
    }
    return std::nullopt;
}

// Months of pension until the contributions are paid back, rounded to the nearest whole month. The
// monthly pension must not be zero; gesetzlichBauen checks this before calling. 50,000 € at 1,000
// € a month gives 50.
std::int64_t RenteAnsicht::rueckzahlMonate(const Dezimal& beitraege, const Dezimal& monatsrente) {
    const double m = (beitraege / monatsrente).alsDouble();
    return static_cast<std::int64_t>(std::llround(m));
}

// The same quotient in years with one decimal, taken from the unrounded months: 50,000 € at 1,000
// € a month is 50 / 12 = 4.1666…, shown as "4.2". The precondition of rueckzahlMonate applies here
// too.
QString RenteAnsicht::rueckzahlJahre(const Dezimal& beitraege, const Dezimal& monatsrente) {
    const double m = (beitraege / monatsrente).alsDouble();
    char b[64];
    // The C locale's point, whatever locale Qt set for the process.
    std::snprintf(b, sizeof b, "%.1f", m / 12.0);
    QString t = QString::fromLatin1(b);
    // The decimal sign of snprintf follows the process's numeric locale and may be a comma, so it
    // is replaced afterwards.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t;
}

// Maps the fixed columns of one posting to a row. The number i must be the posting's position in
// konto.buchungen, since it becomes the row's id and is also what the check for hand-entered rows
// looks up. The account's table is dereferenced, so it has to be present.
RenteAnsicht::Zeile RenteAnsicht::Zeile::ausBuchung(const Buchung& b, std::int64_t i, const Konto& konto) {
    Zeile z;
    z.id = i;
    z.manuell = ManuelleZeilen::istManuell(*konto.tabelle, i);
    const Zellen& c = b.zellen;
    z.bis = datumsZelle(c, 1);
    z.von = c.size() <= 2 ? QString() : datumsZelle(c, 2);
    z.bezuege = betragZelle(c, 9);
    z.gesamt = betragZelle(c, 10);
    z.bu = betragZelle(c, 13);
    z.hb = betragZelle(c, 16);
    // The old-age share is the amount booked by the posting itself; it is not worked out from the
    // total and the two other shares.
    z.alter = b.betrag;
    z.buStufe = textZelle(c, 12);
    z.hbStufe = textZelle(c, 15);
    return z;
}

// Lists the last posting first. The ids are given before the order is turned, so they still name
// positions in konto.buchungen: three postings yield rows with the ids 2, 1, 0.
std::vector<RenteAnsicht::Zeile> RenteAnsicht::sapZeilen(const Konto& konto) {
    std::vector<Zeile> r;
    for (std::size_t i = 0; i < konto.buchungen.size(); ++i)
        r.push_back(Zeile::ausBuchung(konto.buchungen[i], static_cast<std::int64_t>(i), konto));
    std::reverse(r.begin(), r.end());
    return r;
}

// Adds up the rows as of the given day. With today at 15.06.2024, a row for 2023 with 1,000 € and
// one for 2024 with 1,200 € give bisher 1,000, gesamt 2,200 and the 2024 row as laufend. A row
// with an unreadable end date counts in gesamt and finanzierung but not in bisher.
RenteAnsicht::Summen RenteAnsicht::summen(const std::vector<Zeile>& zeilen, const Tag& heute) {
    Summen s;
    for (const Zeile& z : zeilen) {
        const auto bis = lesen(z.bis);
        if (bis && *bis <= heute) s.bisher = s.bisher + z.alter;
        s.gesamt = s.gesamt + z.alter;
        s.finanzierung = s.finanzierung + z.gesamt;
        const auto von = lesen(z.von);
        // Both ends belong to the period. The first match is kept, so with overlapping periods the
        // order of the rows decides, which in sapZeilen means the later posting.
        if (!s.laufend && von && bis && *von <= heute && heute <= *bis) s.laufend = z;
    }
    return s;
}

RenteAnsicht::RenteAnsicht(AppModell& modell, Umgebung umgebung, QWidget* eltern)
    : QWidget(eltern), modell_(modell), umgebung_(std::move(umgebung)) {
    setObjectName(QStringLiteral("RenteAnsicht"));
    // A switch handed in by the caller is used as it is; otherwise the page creates its own as a
    // child. Either way it holds the pension basis, of which this class keeps no copy.
    schalter_ = umgebung_.schalter ? umgebung_.schalter : new VermoegenSchalter(umgebung_.einstellungen, this);
    Leiste::titelSetzen(this, QStringLiteral("Vermögen"), QStringLiteral("Rente"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    vertragsWahl_ = new SegmentAuswahl(QStringLiteral("Vertrag"), this);
    QStringList titel;
    for (const Vertrag& v : vertraege()) titel << QString::fromUtf8(v.titel);
    vertragsWahl_->segmenteSetzen(titel, 0);
    Ansichtsstand::wahlBehalten(vertragsWahl_);
    auto* kopf = new QWidget(this);
    auto* kl = new QHBoxLayout(kopf);
    kl->setContentsMargins(20, 20, 20, 0);
    kl->addWidget(vertragsWahl_, 0, Qt::AlignHCenter);
    l->addWidget(kopf);
    // The scroll area has to exist before the selection is connected below, because a selection
    // leads to aufbauen, which dereferences it.
    flaeche_ = new QScrollArea(this);
    flaeche_->setWidgetResizable(true);
    flaeche_->setFrameShape(QFrame::NoFrame);
    l->addWidget(flaeche_, 1);
    // An index outside the list, such as -1 for no segment, is ignored and the current contract
    // stays.
    connect(vertragsWahl_, &SegmentAuswahl::gewaehltGeaendert, this, [this](int i) {
        if (i >= 0 && i < static_cast<int>(vertraege().size())) auswahlSetzen(vertraege()[static_cast<std::size_t>(i)].schluessel);
    });
    // Evaluated once per reload of the accounts.
    connect(&modell_, &AppModell::kontenChanged, this, [this] { aufbauen(); });
    // The only path from a changed basis to the display: basisSetzen merely writes to the switch,
    // and this signal then rebuilds the page.
    connect(schalter_, &VermoegenSchalter::drvBasisChanged, this, [this] { aufbauen(); });
    aufbauen();
}

// A supplied clock takes precedence, which allows the sums to be computed for a fixed day.
Tag RenteAnsicht::heute() const {
    if (umgebung_.heute) return umgebung_.heute();
    return tagAus(QDate::currentDate());
}

QString RenteAnsicht::basis() const { return schalter_->drvBasis(); }
void RenteAnsicht::basisSetzen(const QString& b) { schalter_->drvBasisSetzen(b); }

// Can be called from code as well as from the segment control, so it also moves the control to the
// matching segment. A key already selected returns at once, without a rebuild.
void RenteAnsicht::auswahlSetzen(const std::string& schluessel) {
    if (schluessel == auswahl_) return;
    // Stored before the control is moved: if waehlen reports the change, the handler comes back
    // here with the same key and stops at the comparison above, so the page is built once and not
    // in a loop.
    auswahl_ = schluessel;
    for (std::size_t i = 0; i < vertraege().size(); ++i)
        if (auswahl_ == vertraege()[i].schluessel && vertragsWahl_->gewaehlt() != static_cast<int>(i))
            vertragsWahl_->waehlen(static_cast<int>(i));
    aufbauen();
}

// Rebuilds everything below the contract selection. It saves what should survive, the scroll
// position and possibly the block of hand-entered rows, fills a new column for the account found,
// and puts it into the scroll area as the last step.
void RenteAnsicht::aufbauen() {
    const int scroll = flaeche_->widget() ? flaeche_->verticalScrollBar()->value() : 0;
    // These widgets belong to the old content, which setWidget deletes below. Clearing the
    // pointers first means that parts the new page does not have are null instead of dangling.
    basisWahl_ = nullptr;
    leer_ = nullptr;
    diagramm_ = nullptr;
    tabelle_ = nullptr;
    std::optional<std::string> blockDatei;
    // The file name was left on the block as a property by the build functions; it tells which
    // account the block was made for.
    if (block_) blockDatei = block_->property("datei").toString().toStdString();
    ManuelleEintraegeBlock* alterBlock = block_;
    block_ = nullptr;

    inhalt_ = new QWidget;
    auto* aussen = new QHBoxLayout(inhalt_);
    aussen->setContentsMargins(0, 0, 0, 0);
    auto* spalte = new QWidget;
    auto* l = new QVBoxLayout(spalte);
    l->setContentsMargins(20, 20, 20, 20);
    l->setSpacing(22);
    // The column has a hundred times the stretch of each side, so it takes nearly the whole width
    // until its maximum is reached, and the rest is split evenly. At 1,300 pixels and a maximum of
    // 900, about 200 remain on each side.
    aussen->addStretch(1);
    aussen->addWidget(spalte, 100);
    aussen->addStretch(1);

    const auto konto = vertragKonto(modell_.konten(), auswahl_);
    // The block keeps its open form while the same account is shown.
    if (alterBlock && konto && blockDatei == konto->dateiname) {
        block_ = alterBlock;
        // Takes the block out of the old content before setWidget deletes that content with all
        // its children. The build function later puts it into the new column.
        block_->setParent(nullptr);
        block_->kontoSetzen(*konto);
    } else if (alterBlock) {
        alterBlock->deleteLater();
    }
    std::optional<GesetzlicheRente> rente;
    // An account that cannot be evaluated leaves this empty and gets the same notice as a missing
    // account.
    if (konto && auswahl_ != "sap") rente = GesetzlicheRente::auswerten(*konto);
    if (konto && auswahl_ == "sap") {
        spalte->setMaximumWidth(1100);
        sapBauen(l, *konto);
    } else if (konto && rente) {
        spalte->setMaximumWidth(900);
        gesetzlichBauen(l, *konto);
    } else {
        leer_ = auswahl_ != "sap"
                    ? new KeinInhalt(QStringLiteral("Kein abgeschlossener Rentenvertrag"), "banknote",
                                     QStringLiteral("Zu diesem Vertrag gibt es kein passendes Konto mit Beiträgen."))
                    : new KeinInhalt(QStringLiteral("Noch keine SAP Betriebsrente"), "banknote",
                                     QStringLiteral("Importiere das Bild der Wahlentscheidung im SAP-Versorgungssystem "
                                                    "(SAP.PNG): Menü ⋯ neben „Konten“ › Importieren …"));
        l->addWidget(leer_, 1);
    }
    // Collects spare height below the content so that the parts are not pulled apart. The empty
    // notice was added with a stretch of its own and fills the height itself.
    if (!leer_) l->addStretch(1);
    // The scroll area takes ownership of the new content and deletes the previous one.
    flaeche_->setWidget(inhalt_);
    // Only possible once the new content is in place. The scroll bar limits the value to its
    // range, so a shorter page cannot be scrolled past its end.
    flaeche_->verticalScrollBar()->setValue(scroll);
}

// Fills the page of a statutory pension: header, hand-entered rows, choice of basis, key figures,
// payback time, chart and note. The flag hoch, set near the top, decides which of the two pension
// figures leads in all the later parts.
void RenteAnsicht::gesetzlichBauen(QVBoxLayout* l, const Konto& k) {
    // Dereferenced without a check, because aufbauen calls this only after the same evaluation
    // returned a value for this account.
    const GesetzlicheRente r = *GesetzlicheRente::auswerten(k);
    const auto info = r.letzteInformation();
    // The projection is used only if it is chosen and the latest information contains one;
    // otherwise the page works with the pension reached so far.
    const bool hoch = basis() == QLatin1String("hochrechnung") && info && info->hochrechnung;
    std::optional<Dezimal> monatsrente;
    if (info) monatsrente = hoch ? *info->hochrechnung : info->erreicht;

    auto* kopf = new QWidget;
    auto* kv = new QVBoxLayout(kopf);
    kv->setContentsMargins(0, 0, 0, 0);
    kv->setSpacing(2);
    kv->addWidget(titelLabel(qt(k.name())));
    QString zeile = QStringLiteral("Beiträge von ") + monatText(r.beginn) + QStringLiteral(" bis ") + monatText(r.ende) +
                    QStringLiteral(" · ") + QString::number(r.anzahl) + QStringLiteral(" Beiträge");
    if (r.rentenbeginn) zeile += QStringLiteral(" · Regelaltersrente ab ") + qt(*r.rentenbeginn);
    kv->addWidget(sekundaerLabel(zeile));
    l->addWidget(kopf);

    // A block kept by aufbauen is reused here, and a new one is made only if there is none.
    if (!block_) block_ = new ManuelleEintraegeBlock(modell_, umgebung_.undo, k, {}, umgebung_.heute);
    // The next aufbauen compares this with the account then shown to decide whether the block may
    // stay.
    block_->setProperty("datei", QString::fromStdString(k.dateiname));
    l->addWidget(block_);

    basisWahl_ = new SegmentAuswahl(QStringLiteral("Rente"));
    basisWahl_->segmenteSetzen({QStringLiteral("Bisher erreicht"), QStringLiteral("Hochrechnung")},
                               basis() == QLatin1String("hochrechnung") ? 1 : 0);
    basisWahl_->setFixedWidth(280);
    connect(basisWahl_, &SegmentAuswahl::gewaehltGeaendert, this, [this](int i) {
        basisSetzen(i == 1 ? QStringLiteral("hochrechnung") : QStringLiteral("erreicht"));
    });
    l->addWidget(zeilenWidget({basisWahl_, sekundaerLabel(hoch ? QStringLiteral("Rente bei weiteren Beiträgen bis zur Regelaltersgrenze")
                                                                 : QStringLiteral("Rente, die aus den bisherigen Beiträgen schon erreicht ist"))},
                              12));

    std::vector<QWidget*> zahlen;
    zahlen.push_back(kennzahl(QStringLiteral("Beiträge gesamt"), euroText(r.beitraege), {},
                              QStringLiteral("Arbeitnehmer und Arbeitgeber")));
    // Without any pension information only the contributions are shown. Otherwise monatsrente is
    // set as well, so it can be dereferenced here, and the figure that was not chosen follows for
    // comparison if there is one.
    if (info) {
        zahlen.push_back(kennzahl(hoch ? QStringLiteral("Hochrechnung") : QStringLiteral("Bislang erreichte Rente"),
                                  euroText(*monatsrente), gruenFarbe(),
                                  QStringLiteral("pro Monat, Stand Renteninformation ") + datumText(info->datum)));
        if (hoch)
            zahlen.push_back(kennzahl(QStringLiteral("Bislang erreicht"), euroText(info->erreicht), {}, QStringLiteral("pro Monat")));
        else if (info->hochrechnung)
            zahlen.push_back(kennzahl(QStringLiteral("Hochrechnung"), euroText(*info->hochrechnung), {},
                                      QStringLiteral("pro Monat bei weiteren Beiträgen")));
    }
    l->addWidget(zeilenWidget(zahlen, 36));

    // Guards the division in the payback functions: no information or a pension of zero leaves
    // this figure out. 50,000 € at 1,000 € reads "4.2 Jahren Rente" with "(50 Monate)" beneath.
    if (monatsrente && *monatsrente > Dezimal()) {
        l->addWidget(kennzahl(QStringLiteral("Beiträge zurückgezahlt nach"),
                              rueckzahlJahre(r.beitraege, *monatsrente) + QStringLiteral(" Jahren Rente"), {},
                              QStringLiteral("gerechnet mit der ") +
                                  (hoch ? QStringLiteral("Hochrechnung") : QStringLiteral("bislang erreichten Rente")) +
                                  QStringLiteral(" (") + QString::number(rueckzahlMonate(r.beitraege, *monatsrente)) +
                                  QStringLiteral(" Monate)")));
    }

    DiagrammReihe reihe;
    reihe.name = hoch ? QStringLiteral("Hochrechnung") : QStringLiteral("Erreichte Rente");
    for (const auto& i : r.informationen) {
        // Skipped before either list grows, so x and werte keep the same length and each date
        // stays with its value.
        if (hoch && !i.hochrechnung) continue;
        // The time axis counts in milliseconds since the epoch. Noon leaves room on both sides, so
        // a shift of an hour does not move the point to another day.
        reihe.x.push_back(static_cast<double>(QDateTime(qDatum(i.datum), QTime(12, 0)).toMSecsSinceEpoch()));
        reihe.werte.push_back((hoch ? *i.hochrechnung : i.erreicht).alsDouble());
    }
    // A line needs two points. With fewer, diagramm_ stays null and the page has no chart.
    if (reihe.werte.size() >= 2) {
        diagramm_ = new Diagramm;
        diagramm_->titelSetzen(QStringLiteral("Renteninformation"));
        diagramm_->xAchseSetzen(Achsenart::zeit);
        diagramm_->wertachseSetzen(Achsenart::euro);
        diagramm_->setzen(Diagramm::Art::linie, {reihe});
        // The series exist only after setzen, so the dots marking the single values are switched
        // on here.
        for (QAbstractSeries* s : diagramm_->chart()->series())
            if (auto* ls = qobject_cast<QLineSeries*>(s)) ls->setPointsVisible(true);
        // The minimum height. A title 100 pixels long needs 100 + 90 = 190 and leaves it at 220,
        // while one of 180 pixels raises it to 270.
        int hoehe = 220;
        if (auto* achse = diagramm_->chart()->axes(Qt::Vertical).value(0)) {
            QFont f = achse->titleFont();
            f.setPointSizeF(f.pointSizeF() * 0.8);
            achse->setTitleFont(f);
            achse->setTitleText(hoch ? QStringLiteral("Hochrechnung der Monatsrente in €")
                                     : QStringLiteral("erreichte Monatsrente in €"));
            // The title runs along the plot's height: the chart is tall enough to hold it whole.
            hoehe = std::max(hoehe, QFontMetrics(f).horizontalAdvance(achse->titleText()) + 90);
        }
        diagramm_->setFixedHeight(hoehe);
        l->addWidget(diagramm_);
    }
    l->addWidget(sekundaerLabel(
        QStringLiteral("Die Beiträge stehen als Summe aus Arbeitnehmer- und Arbeitgeberanteil in den Buchungen. Die "
                       "erreichte Rente und die Hochrechnung stammen aus den Renteninformationen der Deutschen "
                       "Rentenversicherung (Buchungen „Nachtrag“). Es ist keine Auszahlung gebucht, deshalb gibt es hier "
                       "keine Rendite."),
        true));
}

// Fills the page of the company pension from its rows: header, hand-entered rows, key figures,
// table of periods and note. Figures and table use the same list, so the sums match the rows
// shown.
void RenteAnsicht::sapBauen(QVBoxLayout* l, const Konto& k) {
    const std::vector<Zeile> zeilen = sapZeilen(k);
    const Summen s = summen(zeilen, heute());
    auto* kopf = new QWidget;
    auto* kv = new QVBoxLayout(kopf);
    kv->setContentsMargins(0, 0, 0, 0);
    kv->setSpacing(2);
    kv->addWidget(titelLabel(qt(k.name())));
    kv->addWidget(sekundaerLabel(QString::number(zeilen.size()) +
                                 QStringLiteral(" Absicherungszeiträume · Unternehmensfinanzierte Altersversorgung im "
                                                "SAP-Versorgungssystem")));
    l->addWidget(kopf);
    if (!block_) block_ = new ManuelleEintraegeBlock(modell_, umgebung_.undo, k, {}, umgebung_.heute);
    block_->setProperty("datei", QString::fromStdString(k.dateiname));
    l->addWidget(block_);

    std::vector<QWidget*> zahlen{
        kennzahl(QStringLiteral("Beiträge Altersversorgung bisher"), euroGanzText(s.bisher), {},
                 QStringLiteral("abgeschlossene Zeiträume")),
        kennzahl(QStringLiteral("Beiträge Altersversorgung gesamt"), euroGanzText(s.gesamt), {},
                 QStringLiteral("mit dem laufenden und geplanten Zeitraum")),
        kennzahl(QStringLiteral("Finanzierungsbeiträge gesamt"), euroGanzText(s.finanzierung), {},
                 QStringLiteral("inklusive Berufsunfähigkeit und Hinterbliebene"))};
    // Without a period covering today the fourth figure is left out.
    if (s.laufend)
        zahlen.push_back(kennzahl(QStringLiteral("Laufender Zeitraum"), euroGanzText(s.laufend->alter), {},
                                  s.laufend->von + QStringLiteral(" bis ") + s.laufend->bis));
    l->addWidget(zeilenWidget(zahlen, 36));

    tabelle_ = new ZellenTabelle(28);
    tabelle_->setObjectName(QStringLiteral("SapZeitraeume"));
    std::vector<std::vector<Zelle>> zellen;
    std::vector<QString> ids;
    for (const Zeile& z : zeilen) {
        Zelle zeitraum;
        zeitraum.text = z.von + QStringLiteral(" \u2013 ") + z.bis;
        zeitraum.links = true;
        // Hand-entered periods are set in bold and flagged, so they stand out from the imported
        // ones.
        zeitraum.fett = z.manuell;
        zeitraum.hand = z.manuell;
        Zelle alter;
        alter.text = euroText(z.alter);
        alter.fett = true;
        auto zelle = [](QString text) {
            Zelle c;
            c.text = std::move(text);
            return c;
        };
        // The order of these six cells must match the headings and the widths set below; a new
        // column has to be added in all three places.
        zellen.push_back({zeitraum, zelle(euroGanzText(z.bezuege)), zelle(euroText(z.gesamt)),
                          zelle(euroText(z.bu) + QStringLiteral(" · ") + z.buStufe),
                          zelle(euroText(z.hb) + QStringLiteral(" · ") + z.hbStufe), alter});
        // The id is the posting's position in the account, not the table row, because the rows run
        // in reverse. Ids and cells are filled in step, one of each per row.
        ids.push_back(QString::number(z.id));
    }
    tabelle_->modell()->setzen({QStringLiteral("Absicherungszeitraum"), QStringLiteral("Anrechenbare Bezüge"),
                                QStringLiteral("Beitrag gesamt"), QStringLiteral("Berufsunfähigkeit"),
                                QStringLiteral("Hinterbliebene"), QStringLiteral("Altersversorgung")},
                               std::move(zellen), std::move(ids));
    tabelle_->breitenSetzen({{170, 190}, {150, 165}, {110, 130}, {140, 170}, {140, 170}, {120, 140}});
    // Makes the table tall enough for all rows, so that the page scrolls as a whole: ten periods
    // give 10 * 28 + 40 = 320. The 28 is the number passed to the table's constructor, and both
    // must be changed together.
    tabelle_->festeHoeheSetzen(static_cast<int>(zeilen.size()) * 28 + 40);
    l->addWidget(tabelle_);
    l->addWidget(sekundaerLabel(
        QStringLiteral("Aus dem Bild „Meine persönliche Wahlentscheidung im SAP-Versorgungssystem“ per Texterkennung "
                       "importiert (Voll-Import: jedes Bild ersetzt die Datei). Der Beitrag zur Altersversorgung ist der "
                       "Finanzierungsbeitrag abzüglich der Teile für Berufsunfähigkeits- und Hinterbliebenenversorgung. "
                       "Die ersten Beschäftigungsjahre vor dem ältesten Zeitraum fehlen in der Tabelle. Die Schreiben "
                       "mit dem Stand des Versorgungskontos selbst liegen im Dokumentenordner „Rente“."),
        true));
}
