/*
 * Evaluates life insurance and pension contracts, or one depot, and shows sums, a contract table
 * and a section for one contract. laden() copies the model's data, computes on a worker thread and
 * hands the result to anwenden(), which drops outdated runs; allesZeigen() then redraws every
 * part. Model signals go through planen(), which merges several into one run, while changed
 * account settings only redraw. The static methods work from their arguments alone, which lets the
 * worker call them. All parts find the shown contract through auswahl(), and waehltGerade_ mutes
 * the table's selection signal during a redraw.
 */
#include "Brovane/vermoegen/LVAuswertungAnsicht.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrent>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Brovane/ansicht/Ansichtsstand.h"
#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/Diagramm.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/SegmentAuswahl.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/ansicht/Zahlfeld.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/konten/ManuelleEintraegeBlock.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "Brovane/vermoegen/Zellen.h"
#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"
#include "core/konten/LVKonto.h"
#include "core/konten/ManuelleZeilen.h"
#include "core/vermoegen/LVAuswertung.h"

namespace {

// Stands in the figures of the contract section where a value is missing. The tables leave such
// cells blank instead.
const QString strich = QStringLiteral("\u2013");

// Depots are told apart by file name alone, ignoring case: "Konto_Bank_Depot_Name.csv" counts,
// "Konto_Depotbank.csv" does not, because the underscores on both sides are part of the test.
bool istDepotName(const std::string& datei) { return Unicode::klein(datei).find("_depot_") != std::string::npos; }

// A missing amount gives an empty text, so the cell stays blank and is not mistaken for an amount
// of zero.
QString euroOder(const std::optional<Dezimal>& d, bool ganz) {
    if (!d) return QString();
    return ganz ? euroGanzText(*d) : euroText(*d);
}

void sekundaer(QLabel* l) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, farben::sekundaer());
    l->setPalette(p);
}

QLabel* notizLabel(const QString& text) {
    auto* l = textLabel(text);
    l->setFont(kleineSchrift(l->font()));
    sekundaer(l);
    l->setWordWrap(true);
    return l;
}

// The figures of a contract that the sums add.
struct Zahlen {
    // Amounts paid in always have a value; the other two are empty when no statement gives them,
    // and the sums then count them as zero.
    Dezimal eingezahlt;
    std::optional<Dezimal> wert;
    std::optional<Dezimal> gewinn;
};

// One source for the sums at the top and for the contract table, so both show the same amounts.
// The overall result comes first: a value of 12,000 against 10,000 paid in gives a gain of 2,000.
// Without it, the payments so far and the gain of the latest statement are used. The value is
// always that of the latest statement.
Zahlen zahlen(const LVSicht& k) {
    Zahlen z;
    const auto l = k.letzterStand();
    z.eingezahlt = k.gesamt ? k.gesamt->einzahlungen : k.eingezahltBisher();
    if (l) z.wert = l->wert;
    if (k.gesamt)
        z.gewinn = k.gesamt->wert - k.gesamt->einzahlungen;
    else if (l)
        z.gewinn = l->gewinn;
    return z;
}

Zelle zahl(const QString& text, const QColor& farbe = {}, bool fett = false) {
    Zelle z;
    z.text = text;
    z.farbe = farbe;
    z.fett = fett;
    return z;
}

const char* riesterText =
    "Riester mit Beitragsgarantie: Bei Rentenbeginn zahlt Zurich mindestens alle Beiträge plus Zulagen (auch "
    "Kinderzulagen) aus. Die Garantie liegt damit um den Zuschuss über dem, was vom Giro abgegangen ist. Der Gewinn "
    "rechnet gegen beides (Eingezahlt plus Zuschuss). Der Wert darf zwischendurch darunter liegen (rot), das Minimum "
    "steht in „Beitragsgarantie“ und „Wert gegen Garantie“.";

}  // namespace

// --- pension-factor field ------------------------------------------------------------

RentenfaktorFeld::RentenfaktorFeld(AppModell& modell, LVSicht k, QWidget* eltern)
    : QWidget(eltern), modell_(modell), k_(std::move(k)) {
    setObjectName("RentenfaktorFeld");
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    auto* titel = textLabel(QStringLiteral("Garantierte Rente je 10.000 €"));
    sekundaer(titel);
    v->addWidget(titel);
    auto* reihe = new QHBoxLayout;
    reihe->setSpacing(4);
    // Euros of pension per 10,000 € of capital: above 0, shown and kept with two
    // decimals; blank removes the factor.
    Zahlregel regel = Zahlregel::fuerBetrag(false);
    regel.bereich = Zahlregel::Bereich::positiv;
    regel.leerErlaubt = true;
    feld_ = new Zahlfeld(nullptr, regel);
    feld_->setObjectName("Rentenfaktor");
    feld_->setPlaceholderText(QStringLiteral("z. B. 30,11"));
    feld_->setFixedWidth(80);
    feld_->setAlignment(Qt::AlignRight);
    feld_->setAccessibleName(QStringLiteral("Garantierte Rente je 10.000 €"));
    // Only the Return key stores the factor. Text that is typed and left without it stays in the
    // field but is not written.
    connect(feld_, &QLineEdit::returnPressed, this, [this] { speichern(); });
    reihe->addWidget(feld_);
    auto* einheit = textLabel(QStringLiteral("€ im Monat"));
    einheit->setFont(kleineSchrift(einheit->font()));
    sekundaer(einheit);
    reihe->addWidget(einheit);
    reihe->addStretch(1);
    v->addLayout(reihe);
    unterschrift_ = textLabel({});
    unterschrift_->setObjectName("RentenfaktorUnterschrift");
    unterschrift_->setFont(kleineSchrift(unterschrift_->font()));
    sekundaer(unterschrift_);
    v->addWidget(unterschrift_);
    // Changed settings refresh the caption only. Reloading the field here would overwrite a text
    // the user is still typing.
    connect(&modell_, &AppModell::kontenEinstellungenChanged, this, [this] { unterschriftAktualisieren(); });
    // Depot contracts have no pension factor: the field shows nothing.
    const bool depot = istDepotName(k_.dateiname);
    // Hides the child widgets and not the field itself, so the owner can place, show and keep it
    // the same way for every kind of contract.
    for (QWidget* w : findChildren<QWidget*>()) w->setVisible(!depot);
    laden();
}

// Gives a kept field the newly evaluated figures. The stored factor is loaded only when the
// contract is another one; for the same contract just the caption is refreshed, so a half-typed
// number survives a redraw.
void RentenfaktorFeld::vertragSetzen(LVSicht k) {
    const bool anders = k.dateiname != k_.dateiname;
    k_ = std::move(k);
    const bool depot = istDepotName(k_.dateiname);
    for (QWidget* w : findChildren<QWidget*>()) w->setVisible(!depot);
    if (anders)
        laden();
    else
        unterschriftAktualisieren();
}

// Fills the field from the stored settings and discards whatever it held. A contract without a
// factor gets an empty field, which shows the placeholder.
void RentenfaktorFeld::laden() {
    const auto f = modell_.kontenEinstellungen().rentenfaktor(k_.dateiname);
    if (!f) {
        feld_->clear();
    } else {
        QString t = qt(Werte::euroText(*f));
        // The formatted amount ends in a euro sign, which has no place in a number field. It is
        // removed with an ordinary space and with a no-break space before it, so either form of
        // the text works.
        t.remove(QStringLiteral(" \u20AC"));
        t.remove(QStringLiteral("\u00A0\u20AC"));
        feld_->setText(t);
    }
    unterschriftAktualisieren();
}

void RentenfaktorFeld::speichern() {
    // A text the field refuses stores nothing: the field is marked and keeps it.
    if (!feld_->gueltig()) return;
    // A blank text removes the factor.
    const std::optional<Dezimal> wert = feld_->wert();
    // Builds the changed settings from the current ones, so other contracts' entries stay, and
    // passes them to the model as a whole.
    modell_.kontenEinstellungenSchreiben(modell_.kontenEinstellungen().rentenfaktorSetzen(k_.dateiname, wert));
    unterschriftAktualisieren();
}

// Works out the monthly pension from the guaranteed capital: 50,000 € at a factor of 30.11 give
// 50,000 / 10,000 × 30.11 = 150.55 € a month. If the factor, the guarantee or its capital is
// missing, a general text stands there instead.
QString RentenfaktorFeld::unterschriftText() const {
    const auto f = modell_.kontenEinstellungen().rentenfaktor(k_.dateiname);
    if (f && k_.garantie && k_.garantie->kapital)
        return QStringLiteral("= ") + euroText(*k_.garantie->kapital / Dezimal(10000) * *f) +
               QStringLiteral(" im Monat aus der garantierten Summe, lebenslang");
    return QStringLiteral("laut Vertrag, lebenslang garantiert");
}

void RentenfaktorFeld::unterschriftAktualisieren() { unterschrift_->setText(unterschriftText()); }

// --- pure parts ----------------------------------------------------------------------

std::vector<LVSicht> LVAuswertungAnsicht::sichtenBerechnen(const std::vector<Konto>& konten,
                                                           const std::vector<VermoegenStand>& vermoegen,
                                                           const std::optional<std::string>& depotDatei,
                                                           const Tag& heute) {
    // Running and closed contracts are gathered apart, because each group has its own order and
    // the closed ones go to the end.
    std::vector<LVSicht> offen;
    std::vector<LVSicht> zu;
    for (const Konto& k : konten) {
        if (!LVAuswertung::istLVKonto(k)) continue;
        // Accounts whose file name marks them as drv are left out, even if they have the format of
        // a contract account.
        if (manuellerKontoTypAusDateiname(k) == ManuellerKontoTyp::drv) continue;
        // With a depot file given, the list can hold that account only. Without one, every depot
        // is skipped, so depots do not enter the sums of the insurance contracts.
        if (depotDatei) {
            if (k.dateiname != *depotDatei) continue;
        } else if (istDepotName(k.dateiname)) {
            continue;
        }
        // An account that cannot be evaluated gives no result and appears in neither group.
        auto s = LVAuswertung::auswerten(k, vermoegen, heute);
        if (!s) continue;
        (s->geschlossen ? zu : offen).push_back(std::move(*s));
    }
    // A contract without a statement or without a value in it counts as zero for the order, which
    // puts it behind those with a positive value.
    auto wert = [](const LVSicht& s) {
        const auto l = s.letzterStand();
        return l && l->wert ? *l->wert : Dezimal(0);
    };
    std::stable_sort(offen.begin(), offen.end(), [&](const LVSicht& a, const LVSicht& b) { return wert(a) > wert(b); });
    // Code points after canonical normalisation: capitals first, umlauts after plain letters.
    std::stable_sort(zu.begin(), zu.end(), [](const LVSicht& a, const LVSicht& b) {
        // UTF-8 bytes compare unsigned, which is code point order.
        return Unicode::nfc(a.name) < Unicode::nfc(b.name);
    });
    // The running contracts keep their place at the front. tabelleZeigen() takes this order over
    // row by row.
    for (auto& s : zu) offen.push_back(std::move(s));
    return offen;
}

std::map<std::string, std::set<std::int64_t>> LVAuswertungAnsicht::manuelleJahre(const std::vector<Konto>& konten,
                                                                                 const std::vector<LVSicht>& sichten) {
    // Collects, for each evaluated account, the insurance years that hold rows entered by hand. An
    // account without such rows still gets an entry with an empty set; accounts that were not
    // evaluated get none.
    std::map<std::string, std::set<std::int64_t>> r;
    for (const Konto& k : konten) {
        auto it = std::find_if(sichten.begin(), sichten.end(), [&](const LVSicht& s) { return s.dateiname == k.dateiname; });
        if (it == sichten.end()) continue;
        std::set<std::int64_t> jahre;
        for (std::int64_t i : ManuelleZeilen::manuelleZeilen(k)) {
            // Checks the row number against the bookings before it is used as an index. Rows
            // without a date cannot be assigned to a year and are skipped as well.
            if (i < 0 || static_cast<std::size_t>(i) >= k.buchungen.size()) continue;
            const auto& d = k.buchungen[static_cast<std::size_t>(i)].datum;
            if (!d) continue;
            // An insurance year bears the number of the year it ends in. With a key day of 30.06.,
            // a row of 30.06.2023 still belongs to 2023, while one of 01.07.2023 belongs to 2024.
            const bool danach = d->monat > it->stichtagMonat || (d->monat == it->stichtagMonat && d->tag > it->stichtagTag);
            jahre.insert(d->jahr + (danach ? 1 : 0));
        }
        r.emplace(k.dateiname, std::move(jahre));
    }
    return r;
}

// Without a valid choice the first closed contract is preferred, and only then the first in the
// list. The pointer leads into the list passed in and is valid until that list is replaced; an
// empty list gives null.
const LVSicht* LVAuswertungAnsicht::auswahl(const std::vector<LVSicht>& sichten, const std::optional<std::string>& gewaehlt) {
    if (gewaehlt)
        for (const LVSicht& s : sichten)
            if (s.dateiname == *gewaehlt) return &s;
    for (const LVSicht& s : sichten)
        if (s.geschlossen) return &s;
    return sichten.empty() ? nullptr : &sichten.front();
}

// The three texts match the colours red, yellow and green in the order bereichZeigen() uses them.
// With a guaranteed rate of 0.0275 the middle one runs from 0 to 2.75 %; with a rate of 0 it
// shrinks to exactly 0 %.
QStringList LVAuswertungAnsicht::entwicklungLegende(double g) {
    return {QStringLiteral("unter 0\u00A0%"),
            g > 0 ? QStringLiteral("0 bis ") + prozentText(g, 2) : QStringLiteral("genau 0\u00A0%"),
            QStringLiteral("ab ") + prozentText(g, 2) + QStringLiteral(" (Garantiezins pro Jahr)")};
}

// The first entry is the heading, the others are paragraphs. The rate in the text is the one
// passed in, and the paragraph on closed contracts is added only if the contract has a final
// balance.
QStringList LVAuswertungAnsicht::erklaerung(const LVSicht* k, double g) {
    QStringList t;
    t << QStringLiteral("So wird gerechnet");
    t << QStringLiteral(
             "Einzahlung: Beiträge des Versicherungsjahres (Ende am Stichtag der Briefe), Erstattungen abgezogen. Wert: "
             "Stand zum Stichtag laut Brief; welche Größe der Brief nennt (Deckungskapital, Gesamte Leistung bei Rückkauf, "
             "Vertragsguthaben), steht in der Beschreibung der Zeile „Wertanpassung“ im Konto. Entwicklung: Wertzuwachs "
             "des Jahres nach Abzug der Einzahlungen, bezogen auf Wert zum Vorjahr plus zeitlich gewichtete Einzahlungen "
             "(Modified Dietz); fehlt ein Brief, steht der Durchschnitt je Jahr („Ø“). Garantierte Auszahlung und "
             "Monatsrente: aus der Spalte „Garantie gilt zum“. Garantiezins ") +
             prozentText(g, 2) +
             QStringLiteral(
                 " (Annahme je Vertrag: Neue Leben laut Brief 3,25 %, Zurich FondsRente 2,75 %, Riester 0 % mit "
                 "Beitragsgarantie). Bei Riester-Verträgen zählt der Zuschuss (Zulagen vom Staat) zur Einzahlung: Gewinn "
                 "ist der Wert minus Eingezahlt minus Zuschuss, also der volle Verlust oder Zuwachs. Die Beitragsgarantie "
                 "(Eingezahlt plus Zuschuss) ist die Untergrenze bei Rentenbeginn.");
    if (k && k->bilanz)
        t << QStringLiteral(
            "Aufgelöster Vertrag: Es gibt keinen Brief je Jahr. Die Jahre sind aus den Beiträgen gerechnet "
            "(Kalenderjahre), im Jahr der Auszahlung steht der Rückkauf als Wert. Die Entwicklung dort ist der interne "
            "Zinsfuß über die ganze Laufzeit (Ø). Rendite über die Jahre: Gesamtrendite einfach durch die Laufzeit "
            "geteilt, ohne Zinseszins. Aufgelöste Verträge zählen nicht in die Summen oben.");
    return t;
}

QString LVAuswertungAnsicht::tagText(const Tag& t) {
    return QString::asprintf("%02d.%02d.%d", static_cast<int>(t.tag), static_cast<int>(t.monat), static_cast<int>(t.jahr));
}

// Counts days and divides by 365.25: from 01.01.2010 to 01.01.2020 there are 3,652 days, which
// gives 9.999 and is shown as "10,0".
QString LVAuswertungAnsicht::jahreSpanne(const Tag& a, const Tag& b) {
    return jahreText(static_cast<double>(b.tageszahl() - a.tageszahl()) / 365.25);
}

// One decimal with a German comma. The replacement does nothing if the number is already written
// with one.
QString LVAuswertungAnsicht::jahreText(double jahre) {
    char puffer[64];
    std::snprintf(puffer, sizeof puffer, "%.1f", jahre);
    return QString::fromLatin1(puffer).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Explains the forecast rows in two versions: for Riester contracts the own contribution stays the
// same, for others it rises by the yearly increase, which counts as 0 when it is not known. Both
// name the end of the contract, or ten years if there is none.
QString LVAuswertungAnsicht::prognoseHinweis(const LVSicht& k) {
    const QString ende = k.vertragsende ? QStringLiteral(" am ") + tagText(*k.vertragsende)
                                        : QStringLiteral(" (ohne bekanntes Ende zehn Jahre)");
    if (k.riester)
        return QStringLiteral("Zeilen mit „Prognose“ sind vorausgerechnet: Der Eigenbeitrag läuft unverändert weiter, die "
                              "Zulagen wie im letzten Jahr, bis zum Vertragsende") +
               ende +
               QStringLiteral(". Die Beitragsgarantie zeigt, was bei Rentenbeginn mindestens da ist. Einen Wert gibt es nur "
                              "dort, wo ein Brief vorliegt.");
    return QStringLiteral("Zeilen mit „Prognose“ sind vorausgerechnet: Der Monatsbeitrag steigt jedes Jahr um die Dynamik (") +
           prozentText(k.dynamik.value_or(0), 0) + QStringLiteral("), bis zum Vertragsende") + ende +
           QStringLiteral(
               ". Wert, Gewinn und Garantien gibt es nur dort, wo ein Brief vorliegt; die garantierte Auszahlung und "
               "Monatsrente in den Briefen enthalten künftige Dynamiken nicht, sie wachsen erst, wenn die Anpassung "
               "durchgeführt ist. Die Dynamik ist aus der Beitragsentwicklung der letzten Jahre gelesen (5 oder 10 %), das "
               "Vertragsende steht in der Vermögensübersicht.");
}

// Joins start, end, length and number of contributions, for example "01.03.2005 bis 01.03.2015 ·
// 10,0 Jahre · 120 Beiträge".
QString LVAuswertungAnsicht::laufzeitText(const Rentenbilanz& b) {
    return tagText(b.beginn) + QStringLiteral(" bis ") + tagText(b.ende) + QStringLiteral(" · ") +
           jahreSpanne(b.beginn, b.ende) + QStringLiteral(" Jahre · ") + QString::number(b.beitraege) +
           QStringLiteral(" Beiträge");
}

// Ends in a dot and has no year, so callers can append one: "30.06." and 2024 become "30.06.2024".
QString LVAuswertungAnsicht::stichtagText(const LVSicht& k) {
    return QString::asprintf("%02d.%02d.", static_cast<int>(k.stichtagTag), static_cast<int>(k.stichtagMonat));
}

// A closed contract shows only its term, since key day, guaranteed rate and increase no longer
// apply. For a running one the known parts are joined, and Riester names the contribution
// guarantee in place of a rate.
QString LVAuswertungAnsicht::kopfZeile(const LVSicht& k, const QString& stichtag) {
    if (k.bilanz) return laufzeitText(*k.bilanz);
    QStringList teile;
    teile << QStringLiteral("Versicherungsjahr bis ") + stichtag;
    teile << (k.riester ? QStringLiteral("Beitragsgarantie")
                        : QStringLiteral("Garantieverzinsung ") + prozentText(k.garantiezins, 2) + QStringLiteral(" p. a."));
    if (k.dynamik) teile << QStringLiteral("Dynamik ") + prozentText(*k.dynamik, 0) + QStringLiteral(" p. a.");
    if (k.vertragsende) teile << QStringLiteral("Vertragsende ") + tagText(*k.vertragsende);
    return teile.join(QStringLiteral(" · "));
}

// --- the view ------------------------------------------------------------------------

LVAuswertungAnsicht::LVAuswertungAnsicht(AppModell& modell, TilomaDaten& daten, std::optional<std::string> depotDatei,
                                         Umgebung umgebung, QWidget* eltern)
    : QWidget(eltern), modell_(modell), daten_(daten), depotDatei_(std::move(depotDatei)), umgebung_(std::move(umgebung)) {
    // Builds three stacked pages: progress, empty and the real page. The holders kennHalter_,
    // bereichLayout_ and erklaerHalter_ receive contents that are rebuilt on each redraw, while
    // the contract table stays and gets new rows.
    setObjectName("LVAuswertungAnsicht");
    Leiste::titelSetzen(this, QStringLiteral("Vermögen"), QStringLiteral("Lebensversicherung"));
    stapel_ = new QStackedLayout(this);

    fortschritt_ = new QWidget;
    fortschritt_->setObjectName("LVRechnet");
    auto* fv = new QVBoxLayout(fortschritt_);
    fv->addStretch(1);
    auto* balken = new QProgressBar;
    // A range from 0 to 0 makes Qt show a busy bar without a percentage, as the evaluation reports
    // no progress.
    balken->setRange(0, 0);
    balken->setMaximumWidth(160);
    balken->setTextVisible(false);
    fv->addWidget(balken, 0, Qt::AlignHCenter);
    auto* ft = textLabel(QStringLiteral("Auswertung wird gerechnet …"));
    ft->setFont(kleineSchrift(ft->font()));
    fv->addWidget(ft, 0, Qt::AlignHCenter);
    fv->addStretch(1);
    stapel_->addWidget(fortschritt_);

    leer_ = new KeinInhalt(QStringLiteral("Keine Lebensversicherung"), "heart.text.square",
                           QStringLiteral("Es gibt noch kein Konto im LV-Format (Zeilen „Wertanpassung“, Spalten „Garantierte "
                                          "Auszahlung“). Beispiel: Konto_NeueLeben_LV_Ulvard.csv in Konten."));
    stapel_->addWidget(leer_);

    auto* scroll = new QScrollArea;
    scroll->setObjectName("LVSeite");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll bar keeps its space even for short contents, so the page does not change its
    // width when another contract makes it longer.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    seite_ = scroll;
    auto* inhalt = new QWidget;
    inhalt->setMaximumWidth(1250);
    spalte_ = new QVBoxLayout(inhalt);
    spalte_->setContentsMargins(20, 20, 20, 20);
    spalte_->setSpacing(20);
    auto* kh = new QWidget;
    kennHalter_ = new QVBoxLayout(kh);
    kennHalter_->setContentsMargins(0, 0, 0, 0);
    spalte_->addWidget(kh);
    tabelle_ = new ZellenTabelle(40);
    tabelle_->setObjectName("VertragsTabelle");
    tabelle_->setAccessibleName(QStringLiteral("Verträge"));
    spalte_->addWidget(tabelle_);
    connect(tabelle_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Redrawing the table selects a row in code. Without this guard the handler would call
        // tabelleZeigen() from within itself.
        if (waehltGerade_) return;
        const auto zeilen = tabelle_->selectionModel()->selectedRows();
        const QString id = zeilen.isEmpty() ? QString() : tabelle_->modell()->id(zeilen.first().row());
        // Clearing or the sum row change nothing.
        if (!id.isEmpty() && id != QLatin1String("summe")) gewaehlt_ = utf8(id);
        // The table is redrawn even if the choice did not change, because that selects the row of
        // the shown contract again after the selection was cleared.
        tabelleZeigen();
        bereichZeigen();
        erklaerungZeigen();
    });
    bereich_ = new QWidget;
    bereich_->setObjectName("VertragsBereich");
    bereichLayout_ = new QVBoxLayout(bereich_);
    bereichLayout_->setContentsMargins(0, 0, 0, 0);
    bereichLayout_->setSpacing(14);
    spalte_->addWidget(bereich_);
    auto* eh = new QWidget;
    erklaerHalter_ = new QVBoxLayout(eh);
    erklaerHalter_->setContentsMargins(0, 0, 0, 0);
    spalte_->addWidget(eh);
    spalte_->addStretch(1);
    auto* aussen = new QWidget;
    auto* ah = new QHBoxLayout(aussen);
    ah->setContentsMargins(0, 0, 0, 0);
    ah->addWidget(inhalt, 1);
    scroll->setWidget(aussen);
    stapel_->addWidget(seite_);
    // The progress page is raised only here. Later evaluations run while the previous figures stay
    // on the screen.
    stapel_->setCurrentWidget(fortschritt_);

    // Accounts read again, their number, the asset register (any change of it): evaluate anew.
    connect(&modell_, &AppModell::zuletztGelesenChanged, this, [this] { planen(); });
    connect(&modell_, &AppModell::kontenChanged, this, [this] { planen(); });
    connect(&daten_, &TilomaDaten::vermoegenChanged, this, [this] { planen(); });
    // A payout kind or factor shows at once, without a new evaluation.
    connect(&modell_, &AppModell::kontenEinstellungenChanged, this, [this] {
        // Before the first result there is nothing to redraw, and with no contracts the empty page
        // already stands.
        if (geladen_ && !sichten_.empty()) allesZeigen();
    });
    // Starts the first evaluation. It returns at once, and the page appears when anwenden() gets
    // the result.
    laden();
}

LVAuswertungAnsicht::~LVAuswertungAnsicht() = default;

Tag LVAuswertungAnsicht::heute() const { return umgebung_.heute ? umgebung_.heute() : tagAus(QDate::currentDate()); }

// Several signals in the same pass of the event loop lead to one evaluation: if the accounts and
// the time of reading change together, the second call finds geplant_ set and returns. The flag is
// cleared before laden(), so a change that arrives afterwards schedules a new run.
void LVAuswertungAnsicht::planen() {
    if (geplant_) return;
    geplant_ = true;
    QTimer::singleShot(0, this, [this] {
        geplant_ = false;
        laden();
    });
}

void LVAuswertungAnsicht::laden() {
    // Each run gets its own number, and generation_ holds the newest. anwenden() compares the two
    // to recognise a result that has been overtaken.
    const std::uint64_t gen = ++generation_;
    // The worker gets its own copies of the accounts, the assets and the day, all taken here on
    // the calling thread, so the model may change while it computes.
    std::vector<Konto> konten = modell_.konten();
    std::vector<VermoegenStand> vermoegen = daten_.vermoegen();
    const std::optional<std::string> depot = depotDatei_;
    const Tag tag = heute();
    auto vorher = umgebung_.vorDemRechnen;
    QPointer<LVAuswertungAnsicht> ziel(this);
    // Runs on a pool thread and must not touch the view or its widgets, which is why `this` is not
    // captured. The hook vorDemRechnen is called there too, with the number of the run.
    auto zukunft = QtConcurrent::run([gen, konten = std::move(konten), vermoegen = std::move(vermoegen), depot, tag, vorher]() {
        if (vorher) vorher(gen);
        auto s = sichtenBerechnen(konten, vermoegen, depot, tag);
        // Computed after the contracts because it needs their key days, and returned with them so
        // that both always stem from the same accounts.
        auto c = manuelleJahre(konten, s);
        return std::make_pair(std::move(s), std::move(c));
    });
    // The watcher belongs to the view: if the view goes first, the watcher goes with it and the
    // result is not delivered. It brings the result back to the view's thread.
    auto* beobachter = new QFutureWatcher<std::pair<std::vector<LVSicht>, std::map<std::string, std::set<std::int64_t>>>>(this);
    connect(beobachter, &QFutureWatcherBase::finished, this, [this, beobachter, gen] {
        auto e = beobachter->result();
        beobachter->deleteLater();
        anwenden(gen, std::move(e.first), std::move(e.second));
    });
    // Set only after the connection is made, so that a run that ends very quickly is not missed.
    beobachter->setFuture(zukunft);
}

void LVAuswertungAnsicht::anwenden(std::uint64_t gen, std::vector<LVSicht> sichten,
                                   std::map<std::string, std::set<std::int64_t>> cache) {
    // An older evaluation never replaces a newer one.
    if (gen != generation_) return;
    sichten_ = std::move(sichten);
    cache_ = std::move(cache);
    geladen_ = true;
    // Drawn before the signal, so a receiver of ausgewertet() finds the page up to date.
    allesZeigen();
    emit ausgewertet();
}

// Only the order of the yearly rows depends on this, so the charts and the figures are left as
// they are.
void LVAuswertungAnsicht::neueFirstSetzen(bool n) {
    if (n == neueFirst_) return;
    neueFirst_ = n;
    if (const LVSicht* k = auswahl()) jahreZeigen(*k);
}

// Redraws everything from sichten_ and the current settings without evaluating. Until the first
// result is in, it does nothing and the progress page stays.
void LVAuswertungAnsicht::allesZeigen() {
    if (!geladen_) return;
    if (sichten_.empty()) {
        stapel_->setCurrentWidget(leer_);
        return;
    }
    stapel_->setCurrentWidget(seite_);
    kennzahlenZeigen();
    tabelleZeigen();
    bereichZeigen();
    erklaerungZeigen();
}

// Adds up the running contracts in one pass and builds the row of sums anew. The conditions are
// the same as in tabelleZeigen(), so both totals agree; a change to one has to be made in the
// other.
void LVAuswertungAnsicht::kennzahlenZeigen() {
    const KontenEinstellungen& e = modell_.kontenEinstellungen();
    Dezimal eingezahlt, wert, gewinn, einmalig, rente;
    int n = 0, einmal = 0;
    for (const LVSicht& k : sichten_) {
        if (k.geschlossen) continue;
        ++n;
        const Zahlen z = zahlen(k);
        eingezahlt += z.eingezahlt;
        wert += z.wert.value_or(Dezimal(0));
        gewinn += z.gewinn.value_or(Dezimal(0));
        // The stored payout kind decides where a guarantee counts: a contract adds either its
        // capital or its monthly pension, not both. It is counted under its kind even without a
        // guarantee, so with 5 running contracts and 2 paid out at once the other figure names 3.
        if (e.auszahlung(k.dateiname) == Auszahlungsart::einmalig) {
            ++einmal;
            if (k.garantie && k.garantie->kapital) einmalig += *k.garantie->kapital;
        } else if (k.garantie && k.garantie->rente) {
            rente += *k.garantie->rente;
        }
    }
    if (kennzahlen_) {
        // The old row is deleted only later by the event loop; hiding it at once keeps it from
        // standing above the new one until then.
        kennzahlen_->hide();
        kennzahlen_->deleteLater();
    }
    kennzahlen_ = new QWidget;
    kennzahlen_->setObjectName("LVKennzahlen");
    auto* r = new KennzahlFluss(kennzahlen_, 32, 14);
    r->addWidget(kennzahl(QStringLiteral("Eingezahlt"), euroGanzText(eingezahlt), {},
                          QString::number(n) + QStringLiteral(" laufende Verträge")));
    r->addWidget(kennzahl(QStringLiteral("Wert laut Brief"), euroGanzText(wert), {}, QStringLiteral("letzter Brief je Vertrag")));
    QString quote;
    // Without payments there is no rate to show, and the test avoids a division by zero.
    if (eingezahlt > Dezimal(0))
        quote = vorzeichenProzent((gewinn / eingezahlt).alsDouble(), 1) + QStringLiteral(" der Einzahlung");
    r->addWidget(kennzahl(QStringLiteral("Gewinn über Einzahlung"), euroGanzText(gewinn), betragsFarbe(gewinn), quote));
    r->addWidget(kennzahl(QStringLiteral("Garantierte Auszahlung einmalig"), euroGanzText(einmalig), {},
                          QString::number(einmal) + QStringLiteral(" Verträge mit Auszahlung „Einmalig“")));
    r->addWidget(kennzahl(QStringLiteral("Garantierte Monatsrente"), euroText(rente), {},
                          QString::number(n - einmal) + QStringLiteral(" Verträge mit Auszahlung „Rente“")));
    kennHalter_->addWidget(kennzahlen_);
}

// Rebuilds all rows, the payout pickers and the selection. Cells, ids and the selectable flags are
// filled side by side, one entry for each row, and the nine cells follow the order of the headings
// below.
void LVAuswertungAnsicht::tabelleZeigen() {
    const KontenEinstellungen& e = modell_.kontenEinstellungen();
    const QString hilfeEingezahlt = QStringLiteral("Bei Riester inklusive Zuschuss");
    std::vector<std::vector<Zelle>> zeilen;
    std::vector<QString> ids;
    std::vector<bool> waehlbar;
    Dezimal sEin, sWert, sGewinn, sEinmalig, sRente;
    for (const LVSicht& k : sichten_) {
        const Zahlen z = zahlen(k);
        const auto l = k.letzterStand();
        const Auszahlungsart art = e.auszahlung(k.dateiname);
        Zelle name;
        name.text = qt(k.name);
        name.links = true;
        name.hilfe = name.text;
        // The line under the name tells how current the value is: closed, no statement at all, the
        // value's own day if it has one, or else the key day with the year of the latest
        // statement, such as "Stand 30.06.2024".
        name.unten = k.geschlossen ? QStringLiteral("aufgelöst")
                     : !l          ? QStringLiteral("ohne Brief")
                     : l->wertTag  ? QStringLiteral("Stand ") + tagText(*l->wertTag)
                                   : QStringLiteral("Stand ") + stichtagText(k) + QString::number(l->jahr);
        Zelle ein = zahl(euroGanzText(z.eingezahlt));
        ein.hilfe = hilfeEingezahlt;
        Zelle rendite = zahl(k.gesamt && k.gesamt->rendite() ? vorzeichenProzent(*k.gesamt->rendite(), 1) : QString(),
                             quotenFarbe(k.gesamt ? k.gesamt->rendite() : std::nullopt));
        Zelle proJahr =
            zahl(k.gesamt && k.gesamt->renditeProJahr() ? vorzeichenProzent(*k.gesamt->renditeProJahr(), 2) : QString(),
                 quotenFarbe(k.gesamt ? k.gesamt->renditeProJahr() : std::nullopt));
        // For a running contract the guarantee that its payout kind leaves out of the sums is
        // drawn faintly, by giving the secondary colour an alpha of 92. Closed contracts are not
        // dimmed, since neither of their amounts is counted.
        const QColor gedimmt = farben::sekundaer();
        Zelle kapital = zahl(k.garantie ? euroOder(k.garantie->kapital, true) : QString(),
                             !k.geschlossen && art == Auszahlungsart::rente ? QColor(gedimmt.red(), gedimmt.green(), gedimmt.blue(), 92) : QColor());
        Zelle monat = zahl(k.garantie ? euroOder(k.garantie->rente, false) : QString(),
                           !k.geschlossen && art == Auszahlungsart::einmalig ? QColor(gedimmt.red(), gedimmt.green(), gedimmt.blue(), 92) : QColor());
        // The second cell holds only a space; for running contracts that are no depots a picker is
        // laid over it further down.
        zeilen.push_back({name, zahl(QStringLiteral(" ")), ein, zahl(l && l->wert ? euroGanzText(*l->wert) : QString()),
                          zahl(z.gewinn ? euroGanzText(*z.gewinn) : QString(), betragsFarbe(z.gewinn)), rendite, proJahr,
                          kapital, monat});
        ids.push_back(qt(k.dateiname));
        waehlbar.push_back(true);
        // Closed contracts have a row of their own but stay out of the sum row.
        if (!k.geschlossen) {
            sEin += z.eingezahlt;
            sWert += z.wert.value_or(Dezimal(0));
            sGewinn += z.gewinn.value_or(Dezimal(0));
            if (art == Auszahlungsart::einmalig) {
                if (k.garantie && k.garantie->kapital) sEinmalig += *k.garantie->kapital;
            } else if (k.garantie && k.garantie->rente) {
                sRente += *k.garantie->rente;
            }
        }
    }
    Zelle summe;
    summe.text = QStringLiteral("Summe laufende Verträge");
    summe.links = true;
    summe.fett = true;
    Zelle sein = zahl(euroGanzText(sEin), {}, true);
    sein.hilfe = hilfeEingezahlt;
    // The rate comes from the totals and is not an average of the contract rates: gains of 1,000
    // on 10,000 and 500 on 20,000 give 1,500 / 30,000 = 5 %, not the mean of 10 % and 2.5 %.
    const std::optional<double> quote =
        sEin > Dezimal(0) ? std::optional<double>((sGewinn / sEin).alsDouble()) : std::nullopt;
    zeilen.push_back({summe, zahl(QStringLiteral(" ")), sein, zahl(euroGanzText(sWert), {}, true),
                      zahl(euroGanzText(sGewinn), betragsFarbe(sGewinn), true),
                      zahl(quote ? vorzeichenProzent(*quote, 1) : QString(), quotenFarbe(quote), true), zahl({}),
                      zahl(euroGanzText(sEinmalig), {}, true), zahl(euroText(sRente), {}, true)});
    // The selection handler knows this id and ignores it. The row is also marked as not
    // selectable.
    ids.push_back(QStringLiteral("summe"));
    waehlbar.push_back(false);

    // Stays set until the row is selected at the end, since both the new rows and selectRow() can
    // raise the selection signal.
    waehltGerade_ = true;
    tabelle_->modell()->setzen({QStringLiteral("Vertrag"), QStringLiteral("Auszahlung"), QStringLiteral("Eingezahlt"),
                                QStringLiteral("Wert"), QStringLiteral("Gewinn"), QStringLiteral("Entwicklung gesamt"),
                                QStringLiteral("Ø pro Jahr"), QStringLiteral("Garantierte Auszahlung"),
                                QStringLiteral("Garantierte Monatsrente")},
                               std::move(zeilen), std::move(ids), std::move(waehlbar));
    tabelle_->breitenSetzen({{190, 240}, {90, 100}, {0, 0}, {0, 0}, {0, 0}, {90, 110}, {80, 90}, {0, 0}, {0, 0}});
    // Payout pickers: running contracts that are no depots.
    for (std::size_t i = 0; i < sichten_.size(); ++i) {
        const LVSicht& k = sichten_[i];
        // Depots and closed contracts get no picker, as there is no payout kind to choose for
        // them.
        if (k.geschlossen || istDepotName(k.dateiname)) continue;
        auto* box = new QComboBox;
        box->setObjectName("AuszahlungsArt");
        box->setAccessibleName(QStringLiteral("Auszahlung"));
        box->setToolTip(QStringLiteral("Wird der Vertrag einmalig ausgezahlt oder als Rente? Das bestimmt, was in den Summen zählt."));
        // The positions have a meaning: auszahlungSchreiben() reads 1 as a single payout and
        // everything else as a pension. The order has to match there and in the segments of
        // zeileZeigen().
        box->addItems({QStringLiteral("Rente"), QStringLiteral("Einmalig")});
        box->setCurrentIndex(e.auszahlung(k.dateiname) == Auszahlungsart::einmalig ? 1 : 0);
        const std::string datei = k.dateiname;
        // activated is raised only by the user's choice and not by setCurrentIndex(), so filling
        // the table writes nothing. The write waits for the event loop because it can lead to a
        // redraw that replaces this very picker. The file name is copied, as a reference into
        // sichten_ might not last that long.
        connect(box, &QComboBox::activated, this, [this, datei](int i) {
            // After the write the stored kind shows, the old one when it failed.
            QTimer::singleShot(0, this, [this, datei, i] { auszahlungSchreiben(datei, i); });
        });
        // The loop index is also the row number: the rows were added in the order of sichten_,
        // with the sum row after them.
        tabelle_->setIndexWidget(tabelle_->modell()->index(static_cast<int>(i), 1), box);
    }
    // Selects the row of the contract that auswahl() returns, so the table also marks the default
    // when the user has not chosen anything.
    if (const LVSicht* k = auswahl()) {
        const int z = tabelle_->modell()->zeileVon(qt(k->dateiname));
        if (z >= 0) tabelle_->selectRow(z);
    }
    waehltGerade_ = false;
}

void LVAuswertungAnsicht::auszahlungSchreiben(const std::string& datei, int art) {
    const Auszahlungsart a = art == 1 ? Auszahlungsart::einmalig : Auszahlungsart::rente;
    // A copy and not a reference, because the comparison after the write needs the state from
    // before it. If the settings did change, the signal handler set up in the constructor redraws
    // the page.
    const KontenEinstellungen vorher = modell_.kontenEinstellungen();
    modell_.kontenEinstellungenSchreiben(vorher.auszahlungSetzen(datei, a));
    // Without a change (a failed write, no folder) the pickers show the stored kind again.
    if (modell_.kontenEinstellungen() == vorher) allesZeigen();
}

// Rebuilds the section of the chosen contract from top to bottom: figures, hand-entered rows,
// legend, charts, yearly table and notes. Only the pension-factor field and the block of
// hand-entered rows are carried over, and only while the contract stays the same, so a redraw does
// not lose what is being typed there.
void LVAuswertungAnsicht::bereichZeigen() {
    const LVSicht* k = auswahl();
    // The field and the block stay while the same contract is shown.
    const bool gleich = k && k->dateiname == bereichDatei_;
    QPointer<RentenfaktorFeld> feld = gleich ? feld_ : nullptr;
    QPointer<ManuelleEintraegeBlock> block = gleich ? block_ : nullptr;
    // Both are moved to the view before the section is emptied. The field sits inside zeile_ and
    // would be deleted with it, and the block would be taken out of the layout and deleted by the
    // loop.
    if (feld) feld->setParent(this);
    if (block) block->setParent(this);
    if (feld) feld->hide();
    if (block) block->hide();
    if (!gleich) {
        // For another contract neither is kept; new ones are created below.
        if (feld_) feld_->deleteLater();
        if (block_) block_->deleteLater();
    }
    // Empty the section.
    while (QLayoutItem* item = bereichLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Hidden first, because deleteLater() leaves the widget in place until the event loop
            // runs again and it would overlap the new contents.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // These widgets are now waiting to be deleted. Clearing the pointers matters most for jahre_,
    // which jahreZeigen() tests before use, and for the parts that not every contract gets.
    zeile_ = nullptr;
    wertDiagramm_ = nullptr;
    bilanzDiagramm_ = nullptr;
    jahre_ = nullptr;
    prognose_ = nullptr;
    riester_ = nullptr;
    legende_ = nullptr;
    wahl_ = nullptr;
    // Remembered only now, since the test at the top compares with the contract shown before.
    bereichDatei_ = k ? k->dateiname : std::string();
    if (!k) {
        feld_ = nullptr;
        block_ = nullptr;
        return;
    }
    // Has to exist before zeileZeigen(), which places it among the figures or hides it for a
    // closed contract. It is created without a parent and gets one there.
    feld_ = feld ? feld.data() : new RentenfaktorFeld(modell_, *k);
    // A kept field still holds the figures of the previous evaluation, so it is given the new ones
    // here.
    feld_->vertragSetzen(*k);

    zeileZeigen(*k);

    // Hand-entered rows of the contract's account.
    const auto konto = std::find_if(modell_.konten().begin(), modell_.konten().end(),
                                    [&](const Konto& x) { return x.dateiname == k->dateiname; });
    // The account is looked up in the current model, which may have changed since the evaluation.
    // If it is no longer there, the block is dropped and the section goes on without it.
    if (konto != modell_.konten().end()) {
        if (!block)
            block = new ManuelleEintraegeBlock(modell_, umgebung_.undo, *konto, umgebung_.nachfrage, umgebung_.heute);
        else
            block->kontoSetzen(*konto);
        bereichLayout_->addWidget(block);
        // A kept block was hidden above and needs to be shown again explicitly.
        block->show();
        block_ = block;
    } else {
        if (block) block->deleteLater();
        block_ = nullptr;
    }

    // Legend.
    legende_ = new QWidget;
    legende_->setObjectName("EntwicklungLegende");
    auto* lr = new QHBoxLayout(legende_);
    lr->setContentsMargins(0, 0, 0, 0);
    lr->setSpacing(14);
    auto* lt = textLabel(QStringLiteral("Entwicklung pro Jahr:"));
    lt->setFont(kleineSchrift(lt->font()));
    sekundaer(lt);
    lr->addWidget(lt);
    // The legend uses the contract's own guaranteed rate, the same limit by which jahreZeigen()
    // colours the yearly rates.
    const QStringList chips = entwicklungLegende(k->garantiezins);
    lr->addWidget(bandChip(chips[0], LVFarbe::rot, false));
    lr->addWidget(bandChip(chips[1], LVFarbe::gelb, false));
    lr->addWidget(bandChip(chips[2], LVFarbe::gruen, false));
    lr->addStretch(1);
    neueFirstKnopf_ = new QCheckBox(QStringLiteral("Neueste zuerst"));
    neueFirstKnopf_->setObjectName("NeuesteZuerst");
    neueFirstKnopf_->setFont(kleineSchrift(neueFirstKnopf_->font()));
    // Set before the connection is made, so restoring the state does not fill the yearly table an
    // extra time.
    neueFirstKnopf_->setChecked(neueFirst_);
    Ansichtsstand::wahlBehalten(neueFirstKnopf_);
    connect(neueFirstKnopf_, &QCheckBox::toggled, this, [this](bool an) { neueFirstSetzen(an); });
    lr->addWidget(neueFirstKnopf_);
    bereichLayout_->addWidget(legende_);

    // Charts.
    diagramme_ = new QWidget;
    auto* dr = new QHBoxLayout(diagramme_);
    dr->setContentsMargins(0, 0, 0, 0);
    dr->setSpacing(28);
    // Only a closed contract has a final balance, and only it gets the ring beside the line chart.
    if (k->bilanz) {
        bilanzDiagramm_ = new Diagramm;
        bilanzDiagramm_->setObjectName("BilanzDiagramm");
        bilanzDiagramm_->setFixedSize(260, 220);
        bilanzDiagramm_->wertachseSetzen(Achsenart::euro);
        const double ein = k->bilanz->einzahlungen.alsDouble();
        // A ring cannot show a negative part, so a loss counts as a gain of zero: 10,000 paid in
        // and 9,000 paid out leave the whole ring to the payments.
        const double gew = std::max(0.0, (k->bilanz->auszahlung - k->bilanz->einzahlungen).alsDouble());
        bilanzDiagramm_->titelSetzen(QStringLiteral("Bilanz"));
        bilanzDiagramm_->setzen(Diagramm::Art::ring, {{QStringLiteral("Betrag"), {ein, gew}, {}, std::nullopt}},
                                {QStringLiteral("Einzahlung"), QStringLiteral("Gewinn")});
        // The lower limit of 1 avoids a division by zero when both parts are zero. With 8,000 paid
        // in and 2,000 gain the shares are 80 % and 20 %.
        const double summe = std::max(ein + gew, 1.0);
        for (QAbstractSeries* s : bilanzDiagramm_->chart()->series())
            if (auto* pie = qobject_cast<QPieSeries*>(s)) {
                pie->setHoleSize(0.55);
                for (QPieSlice* teil : pie->slices()) {
                    // The slice is to show its share while the legend keeps the name. The legend
                    // entry takes over the slice's label, so the name is saved first and written
                    // back to the entry that now bears the percentage.
                    const QString name = teil->label();
                    teil->setLabel(prozentText(teil->value() / summe, 1));
                    teil->setLabelVisible(true);
                    teil->setLabelPosition(QPieSlice::LabelInsideHorizontal);
                    teil->setLabelColor(Qt::white);
                    QFont f = kleineSchrift(font());
                    f.setWeight(QFont::DemiBold);
                    teil->setLabelFont(f);
                    for (QLegendMarker* m : bilanzDiagramm_->chart()->legend()->markers(pie))
                        if (m->label() == teil->label()) m->setLabel(name);
                }
            }
        dr->addWidget(bilanzDiagramm_);
    }
    wertDiagramm_ = new Diagramm;
    wertDiagramm_->setObjectName("WertDiagramm");
    wertDiagramm_->setFixedHeight(240);
    wertDiagramm_->xAchseSetzen(Achsenart::jahr);
    wertDiagramm_->wertachseSetzen(Achsenart::zahl);
    DiagrammReihe eingezahlt{QStringLiteral("Eingezahlt"), {}, {}, std::nullopt};
    DiagrammReihe dynamik{QStringLiteral("Eingezahlt mit Dynamik"), {}, {}, std::nullopt};
    DiagrammReihe wert{QStringLiteral("Wert laut Brief"), {}, {}, std::nullopt};
    DiagrammReihe garantie{QStringLiteral("Garantierte Auszahlung"), {}, {}, std::nullopt};
    // Spreads the years over four lines. Each line gets only the years that have a value for it,
    // with its own x values, so missing statements leave no zeros in the chart.
    for (std::size_t i = 0; i < k->jahre.size(); ++i) {
        const LVJahr& j = k->jahre[i];
        const double x = static_cast<double>(j.jahr);
        if (!j.prognose) {
            eingezahlt.x.push_back(x);
            // A depot's value dated within the year stands against what was paid in up to it.
            eingezahlt.werte.push_back(j.eingezahltZumWert.value_or(j.einzahlungGesamt).alsDouble());
        }
        // The last year before the forecast goes into both payment lines so that they join: with
        // real years up to 2024 and a forecast from 2025, one line ends in 2024 and the other
        // starts there.
        const bool vorPrognose = i + 1 < k->jahre.size() && k->jahre[i + 1].prognose;
        if (j.prognose || vorPrognose) {
            dynamik.x.push_back(x);
            dynamik.werte.push_back(j.einzahlungGesamt.alsDouble());
        }
        if (j.wert) {
            wert.x.push_back(x);
            wert.werte.push_back(j.wert->alsDouble());
        }
        if (j.garantie) {
            garantie.x.push_back(x);
            garantie.werte.push_back(j.garantie->alsDouble());
        }
    }
    wertDiagramm_->titelSetzen(QStringLiteral("Entwicklung ") + qt(k->name));
    wertDiagramm_->setzen(Diagramm::Art::linie, {eingezahlt, dynamik, wert, garantie});
    {
        const auto serien = wertDiagramm_->chart()->series();
        // The styles go by position, in the order in which the lines were passed to setzen(): 1 is
        // the forecast of payments, 3 the guarantee, 2 the value. A new or moved line needs these
        // numbers changed.
        for (int i = 0; i < serien.size(); ++i) {
            auto* s = qobject_cast<QLineSeries*>(serien[i]);
            if (!s) continue;
            QPen p = s->pen();
            if (i == 1 || i == 3) {
                p.setWidthF(2);
                // Qt measures the pattern in pen widths: at a width of 2, the values 1 and 1.5
                // give dots of 2 with gaps of 3, and 2.5 and 1.5 give dashes of 5 with gaps of 3.
                p.setDashPattern(i == 1 ? QList<qreal>{1, 1.5} : QList<qreal>{2.5, 1.5});
            }
            s->setPen(p);
            // The value line marks its single points, because values exist only for years with a
            // statement and the line between them is just a connection.
            if (i == 2) s->setPointsVisible(true);
        }
        wertDiagramm_->chart()->legend()->setVisible(true);
    }
    dr->addWidget(wertDiagramm_, 1);
    bereichLayout_->addWidget(diagramme_);

    jahre_ = new ZellenTabelle(28);
    jahre_->setObjectName("LVJahresTabelle");
    jahre_->setSelectionMode(QAbstractItemView::NoSelection);
    bereichLayout_->addWidget(jahre_);
    // Called once the table is in place, as it fills jahre_ and returns without effect when that
    // is null.
    jahreZeigen(*k);

    // The note on forecasts appears only if at least one year is a forecast.
    if (std::any_of(k->jahre.begin(), k->jahre.end(), [](const LVJahr& j) { return j.prognose; })) {
        prognose_ = notizLabel(prognoseHinweis(*k));
        prognose_->setObjectName("PrognoseHinweis");
        bereichLayout_->addWidget(prognose_);
    }
    if (k->riester) {
        riester_ = textLabel(QStringLiteral("\U0001F6E1 ") + QString::fromUtf8(riesterText));
        riester_->setObjectName("RiesterHinweis");
        riester_->setWordWrap(true);
        sekundaer(riester_);
        riester_->setStyleSheet(QStringLiteral("QLabel { background: rgba(128,128,128,0.12); border-radius: 8px; padding: 10px; }"));
        bereichLayout_->addWidget(riester_);
    }
}

// Builds the heading and the figures of one contract. A closed contract shows its final balance; a
// running one shows its latest statement, the returns, the guarantees and the controls for pension
// factor and payout. Figures without data are left out or show a dash.
void LVAuswertungAnsicht::zeileZeigen(const LVSicht& k) {
    zeile_ = new QWidget;
    zeile_->setObjectName("KennzahlenZeile");
    // The header stands above the figures: beside them it would leave the figures too little room.
    auto* r = new QVBoxLayout(zeile_);
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(14);
    const QString stichtag = stichtagText(k);
    const auto l = k.letzterStand();
    const QString jahr = l ? QString::number(l->jahr) : QString();

    auto* kopf = new QWidget;
    auto* kv = new QVBoxLayout(kopf);
    kv->setContentsMargins(0, 0, 0, 0);
    auto* titel = textLabel(qt(k.name));
    titel->setObjectName("VertragsTitel");
    QFont f = titel->font();
    f.setPointSizeF(f.pointSizeF() * 1.5);
    f.setWeight(QFont::DemiBold);
    titel->setFont(f);
    kv->addWidget(titel);
    auto* detail = notizLabel(kopfZeile(k, stichtag));
    detail->setObjectName("VertragsDetail");
    detail->setWordWrap(false);
    kv->addWidget(detail);
    r->addWidget(kopf);

    // Figures wrap into rows of at most five so that the page keeps its width.
    auto* figuren = new QWidget;
    auto* raster = new KennzahlFluss(figuren, 28, 14);
    auto dazu = [&](QWidget* w) { raster->addWidget(w); };
    if (k.bilanz) {
        const Rentenbilanz& b = *k.bilanz;
        // The gain of a closed contract is what was paid out less what was paid in, so a loss is
        // negative and gets the colour for it.
        const Dezimal d = b.auszahlung - b.einzahlungen;
        dazu(kennzahl(QStringLiteral("Einzahlungen gesamt"), euroText(b.einzahlungen), {}, QStringLiteral("Beiträge abzüglich Erstattungen")));
        dazu(kennzahl(QStringLiteral("Auszahlung gesamt"), euroText(b.auszahlung), {}, QStringLiteral("Rückkauf des Vertrags")));
        dazu(kennzahl(QStringLiteral("Rendite gesamt"), euroText(d), betragsFarbe(d),
                      b.rendite() ? vorzeichenProzent(*b.rendite(), 1) + QStringLiteral(" der Einzahlung") : QString()));
        // Both yearly returns are shown because they differ: this one spreads the total return
        // evenly over the years, while the internal rate below takes into account when each
        // contribution was paid.
        dazu(kennzahl(QStringLiteral("Rendite über die Jahre"),
                      b.renditeProJahr() ? vorzeichenProzent(*b.renditeProJahr(), 2) + QStringLiteral(" pro Jahr") : strich,
                      quotenFarbe(b.renditeProJahr()),
                      QStringLiteral("Gesamtrendite geteilt durch ") + jahreSpanne(b.beginn, b.ende) + QStringLiteral(" Jahre")));
        dazu(kennzahl(QStringLiteral("Interner Zinsfuß"),
                      b.zinsfuss ? vorzeichenProzent(*b.zinsfuss, 2) + QStringLiteral(" pro Jahr") : strich,
                      quotenFarbe(b.zinsfuss), QStringLiteral("berücksichtigt, wann jeder Beitrag floss")));
    } else {
        // A depot's value dated before its key day is measured at that day.
        const QString stand = l && l->wertTag ? tagText(*l->wertTag) : stichtag + jahr;
        dazu(kennzahl(QStringLiteral("Eingezahlt"),
                      l ? euroGanzText(l->eingezahltZumWert.value_or(l->einzahlungGesamt)) : strich, {},
                      k.riester ? QStringLiteral("eigene Beiträge, was vom Giro abgeht") : QStringLiteral("bis ") + stand));
        if (k.riester && k.zulagenGesamt)
            dazu(kennzahl(QStringLiteral("Zuschuss"), euroText(*k.zulagenGesamt), {}, QStringLiteral("Grund- und Kinderzulage vom Staat")));
        dazu(kennzahl(QStringLiteral("Wert laut Brief"), l && l->wert ? euroGanzText(*l->wert) : strich, {},
                      QStringLiteral("Stand ") + stand));
        // Without an overall result the gain of the latest statement takes its place, but only if
        // both the amount and the percentage are known.
        if (!k.gesamt) {
            if (l && l->gewinn && l->gewinnProzent)
                dazu(kennzahl(QStringLiteral("Gewinn über Einzahlung"), euroGanzText(*l->gewinn), betragsFarbe(l->gewinn),
                              vorzeichenProzent(*l->gewinnProzent, 1) + QStringLiteral(" der Einzahlung")));
        } else {
            const LVGesamt& g = *k.gesamt;
            const Dezimal d = g.wert - g.einzahlungen;
            // Riester contracts get other words for the same calculation, because their rate
            // refers to own contributions and state allowances together.
            dazu(kennzahl(k.riester ? QStringLiteral("Gewinn") : QStringLiteral("Entwicklung insgesamt"), euroText(d),
                          betragsFarbe(d),
                          g.rendite() ? vorzeichenProzent(*g.rendite(), 1) +
                                            (k.riester ? QStringLiteral(" von Eingezahlt plus Zuschuss") : QStringLiteral(" der Einzahlung"))
                                      : QString()));
            dazu(kennzahl(QStringLiteral("Rendite über die Jahre"),
                          g.renditeProJahr() ? vorzeichenProzent(*g.renditeProJahr(), 2) + QStringLiteral(" pro Jahr") : strich,
                          quotenFarbe(g.renditeProJahr()),
                          QStringLiteral("Gesamtrendite geteilt durch ") + jahreSpanne(g.beginn, g.stand) + QStringLiteral(" Jahre")));
            dazu(kennzahl(QStringLiteral("Interner Zinsfuß"),
                          g.zinsfuss ? vorzeichenProzent(*g.zinsfuss, 2) + QStringLiteral(" pro Jahr") : strich,
                          quotenFarbe(g.zinsfuss), QStringLiteral("berücksichtigt, wann jeder Beitrag floss")));
        }
        if (k.garantie) {
            QString notiz;
            if (k.garantie->rente) notiz = QStringLiteral("und ") + euroText(*k.garantie->rente) + QStringLiteral(" im Monat ab Rentenbeginn");
            notiz += QStringLiteral(" · ohne künftige Dynamik");
            dazu(kennzahl(QStringLiteral("Garantierte Auszahlung"), k.garantie->kapital ? euroGanzText(*k.garantie->kapital) : strich,
                          {}, notiz));
        }
        if (k.riesterGarantie) {
            const RiesterGarantie& rg = *k.riesterGarantie;
            // The part of the guarantee that goes beyond the own contributions: 8,100 guaranteed
            // against 6,000 paid in gives 2,100. The market value of the fund plays no part in it.
            const Dezimal d = rg.garantie - rg.eigenbeitraege;
            QString notiz = rg.rendite() ? vorzeichenProzent(*rg.rendite(), 1) + QStringLiteral(" der Eigenbeiträge") : QString();
            notiz += QStringLiteral(" · ") + euroText(rg.eigenbeitraege) + QStringLiteral(" eingezahlt, Garantie ") +
                     euroText(rg.garantie) + QStringLiteral(" zum ") + tagText(rg.stand);
            // A plus sign is put before amounts that are not negative, zero included; a negative
            // amount brings its own sign.
            dazu(kennzahl(QStringLiteral("Gewinn durch bisherige Zuschüsse"),
                          (d.istNegativ() ? QString() : QStringLiteral("+")) + euroText(d), betragsFarbe(d), notiz));
            dazu(kennzahl(QStringLiteral("Rendite der Garantie"),
                          rg.zinsfuss ? vorzeichenProzent(*rg.zinsfuss, 2) + QStringLiteral(" pro Jahr") : strich,
                          quotenFarbe(rg.zinsfuss),
                          QStringLiteral("über ") + jahreSpanne(rg.beginn, rg.stand) +
                              QStringLiteral(" Jahre, nur die Zulagen, ohne Wertentwicklung des Fonds")));
        }
        // Placing the field among the figures also gives it a new parent, and show() undoes the
        // hide() from bereichZeigen(). For a depot it takes its place here but its contents stay
        // hidden.
        dazu(feld_);
        feld_->show();
        // Riester contracts have the contribution guarantee instead of a rate, and depots show
        // none.
        if (!k.riester && !istDepotName(k.dateiname))
            dazu(kennzahl(QStringLiteral("Garantieverzinsung"), prozentText(k.garantiezins, 2) + QStringLiteral(" pro Jahr"), {},
                          QStringLiteral("Rechnungszins des Vertrags, jährlich, nicht insgesamt")));
        if (!istDepotName(k.dateiname)) {
            auto* w = new QWidget;
            w->setObjectName("AuszahlungWahl");
            auto* v = new QVBoxLayout(w);
            v->setContentsMargins(0, 0, 0, 0);
            v->setSpacing(2);
            auto* t = textLabel(QStringLiteral("Auszahlung"));
            sekundaer(t);
            v->addWidget(t);
            // Second way to set the payout kind besides the picker in the table. Both read the
            // stored setting and write through auszahlungSchreiben(), so they agree after each
            // redraw.
            wahl_ = new SegmentAuswahl(QStringLiteral("Auszahlung"));
            wahl_->segmenteSetzen({QStringLiteral("Rente"), QStringLiteral("Einmalig")},
                                  modell_.kontenEinstellungen().auszahlung(k.dateiname) == Auszahlungsart::einmalig ? 1 : 0);
            wahl_->setFixedWidth(170);
            const std::string datei = k.dateiname;
            connect(wahl_, &SegmentAuswahl::gewaehltGeaendert, this, [this, datei](int i) {
                // Put off until the event loop runs again, since the write can rebuild this
                // section while the control is still handling its signal.
                QTimer::singleShot(0, this, [this, datei, i] { auszahlungSchreiben(datei, i); });
            });
            v->addWidget(wahl_);
            v->addWidget(notizLabel(QStringLiteral("zählt in der Summe oben")));
            dazu(w);
        }
    }
    r->addWidget(figuren);
    if (k.bilanz) {
        // A closed contract shows no pension factor; the field waits hidden.
        feld_->setParent(zeile_);
        feld_->hide();
    }
    r->addStretch(0);
    bereichLayout_->addWidget(zeile_);
}

// Fills the yearly table from the given contract, for a new section as well as for a changed
// order. Riester contracts use the same ten columns with partly different contents and headings,
// so the tests on R in the cells and in the headings belong together.
void LVAuswertungAnsicht::jahreZeigen(const LVSicht& k) {
    if (!jahre_) return;
    const bool R = k.riester;
    const double g = k.garantiezins;
    const auto faktor = modell_.kontenEinstellungen().rentenfaktor(k.dateiname);
    const auto manuell = cache_.find(k.dateiname);
    std::vector<LVJahr> reihe = k.jahre;
    // Turns round a copy; the contract's own years stay in ascending order, on which the charts
    // and the search for the first forecast year depend.
    if (neueFirst_) std::reverse(reihe.begin(), reihe.end());
    // Builds a rate cell with its colour band. A rate that covers several years is an average and
    // gets a note: with statements for 2020 and 2023, n is 3 and the note reads "Ø 3 Jahre". If
    // the exact span between two values is known, it is named instead.
    auto rate = [&](const std::optional<double>& r, std::int64_t n, std::optional<double> genau = std::nullopt) {
        Zelle z;
        // A missing rate, or one that is infinite or not a number, leaves the cell empty and
        // without a colour.
        if (!r || !std::isfinite(*r)) return z;
        z.text = prozentText(*r, 1);
        z.band = LVAuswertung::farbe(*r, g);
        if (genau) z.notiz = QStringLiteral("Ø ") + jahreText(*genau) + QStringLiteral(" Jahre");
        else if (n >= 2) z.notiz = QStringLiteral("Ø ") + QString::number(n) + QStringLiteral(" Jahre");
        return z;
    };
    std::vector<std::vector<Zelle>> zeilen;
    std::vector<QString> ids;
    for (const LVJahr& j : reihe) {
        const QColor zahlung = j.prognose ? farben::sekundaer() : QColor();
        Zelle jahr;
        jahr.text = QString::number(j.jahr);
        jahr.kursiv = j.prognose;
        jahr.farbe = zahlung;
        jahr.links = true;
        if (j.prognose) jahr.kapsel = QStringLiteral("Prognose");
        // Uses the insurance years from manuelleJahre(), so a row entered after the key day marks
        // the following year.
        if (manuell != cache_.end() && manuell->second.count(j.jahr)) {
            jahr.hand = true;
            jahr.hilfe = QStringLiteral("Enthält von Hand eingetragene Zeilen");
        }
        Zelle garantie = zahl(j.garantie ? euroGanzText(*j.garantie) : QString());
        // Riester contracts with a stored factor also show the pension that follows from the
        // guarantee: 24,000 € at a factor of 30 give 24,000 / 10,000 × 30 = 72 € a month.
        if (R && j.garantie && faktor) {
            garantie.notiz = QStringLiteral("→ ") + euroText(*j.garantie / Dezimal(10000) * *faktor) + QStringLiteral(" mtl.");
            garantie.hilfe = QStringLiteral("Beitragsgarantie ÷ 10.000 € × Rentenfaktor ") + euroText(*faktor) +
                             QStringLiteral(" je 10.000 €, lebenslang");
        }
        if (R && j.abstandGarantie)
            garantie.unten = QStringLiteral("Wert ") + euroGanzText(*j.abstandGarantie) + QStringLiteral(" gegen Garantie");
        Zelle monat = zahl(j.garantieRente ? euroText(*j.garantieRente) : QString());
        if (j.renteWachstum && std::isfinite(*j.renteWachstum)) {
            monat.unten = prozentText(*j.renteWachstum, 1);
            // The growth of the pension is coloured by the same limit as the other rates, and it
            // gets the average note when the previous pension figure is two or more years back.
            monat.untenBand = LVAuswertung::farbe(*j.renteWachstum, g);
            if (j.jahreSeitLetzterRente >= 2)
                monat.untenNotiz = QStringLiteral("Ø ") + QString::number(j.jahreSeitLetzterRente) + QStringLiteral(" Jahre");
        }
        // A depot's value has its own day: paid in up to that day, so that value less paid in is the gain.
        Zelle gesamt = zahl(euroGanzText(j.eingezahltZumWert.value_or(j.einzahlungGesamt)), zahlung);
        if (j.eingezahltZumWert && j.wertTag) gesamt.unten = QStringLiteral("bis ") + tagText(*j.wertTag);
        zeilen.push_back({jahr, zahl(euroGanzText(j.einzahlung), zahlung), gesamt,
                          zahl(R ? euroOder(j.zulagen, false) : euroOder(j.monatsbeitrag, false), zahlung),
                          zahl(euroOder(j.wert, false)),
                          zahl(euroOder(j.gewinn, true), betragsFarbe(j.gewinn)),
                          rate(j.rendite, j.jahreSeitLetztemStand, j.jahreZwischenWerten),
                          garantie, rate(j.garantieWachstum, j.jahreSeitLetzterGarantie), monat});
        // A forecast row gets a "p" after the year, so 2025 and 2025p stay different ids if a year
        // appears both as a real and as a forecast row.
        ids.push_back(QString::number(j.jahr) + (j.prognose ? QStringLiteral("p") : QString()));
    }
    // Ten headings for the ten cells of each row above; the widths below follow the same order.
    jahre_->modell()->setzen({QStringLiteral("Jahr bis ") + stichtagText(k), QStringLiteral("Einzahlung"),
                              QStringLiteral("Eingezahlt gesamt"), R ? QStringLiteral("Zuschuss") : QStringLiteral("Monatsbeitrag"),
                              QStringLiteral("Wert laut Brief"), R ? QStringLiteral("Gewinn (voll)") : QStringLiteral("Gewinn"),
                              QStringLiteral("Entwicklung Wert"),
                              R ? QStringLiteral("Beitragsgarantie (Minimum)") : QStringLiteral("Garantierte Auszahlung"),
                              QStringLiteral("Entwicklung Auszahlung"), QStringLiteral("Garantierte Monatsrente")},
                             std::move(zeilen), std::move(ids));
    jahre_->breitenSetzen({{70, 90}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {90, 110}, {0, 0}, {90, 110}, {0, 0}});
}

// Replaced on each redraw and each new choice, because the text names the guaranteed rate of the
// shown contract and has an extra paragraph for closed ones.
void LVAuswertungAnsicht::erklaerungZeigen() {
    if (erklaerung_) {
        erklaerung_->hide();
        erklaerung_->deleteLater();
    }
    const LVSicht* k = auswahl();
    // Without a contract the text is built with a rate of 3.25 %.
    erklaerung_ = erklaerBox(erklaerung(k, k ? k->garantiezins : 0.0325));
    erklaerHalter_->addWidget(erklaerung_);
}
