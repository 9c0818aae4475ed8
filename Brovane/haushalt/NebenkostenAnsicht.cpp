/*
 * Turns the meter table into cards, either one per visible meter or one per reading, and shows
 * them in a Kartenliste. auswertung builds the evaluation from the table given at construction and
 * the charging table in TilomaDaten; berechnen feeds it to one of the two karte functions and
 * passes the cards to the list's model. This runs once in the constructor and again on
 * zaehlerChanged. If the table gives no evaluation at construction, the view only shows the
 * no-data widget and never recalculates.
 */
#include "Brovane/haushalt/NebenkostenAnsicht.h"

#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <cmath>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/ansicht/ZahlText.h"
#include "Brovane/speicher/TilomaDaten.h"

using namespace haushaltStil;

namespace {

// Covered share from which a month counts as whole; a little below 1 leaves room for rounding in
// the share.
constexpr double vollstaendig = 0.999;
const QChar minus(0x2212);

QString kurz(double v, std::int64_t stellen) { return zahlText(v, NebenkostenPunkt::kurzeStellen(v, stellen)); }

}  // namespace

QDateTime qMoment(Zeitpunkt t) { return QDateTime::fromSecsSinceEpoch(t.time_since_epoch().count()); }

// Truncates and does not round: 90 against 80 is 12.5 more and reads "+12 %", 70 against 80 reads
// "−12 %". A drop of less than one percent truncates to −0, which passes `p >= 0` and reads "+0
// %". The negated test also turns away NaN, and the limit of 9.2e18 keeps the cast to 64 bits
// defined.
std::optional<QString> NebenkostenPunkt::prozentText(double wert, double bezug) {
    if (!(bezug > 0)) return std::nullopt;
    const double p = std::trunc((wert / bezug - 1) * 100);
    if (!std::isfinite(p) || std::fabs(p) >= 9.2e18) return std::nullopt;
    const auto ganz = static_cast<std::int64_t>(std::fabs(p));
    return (p >= 0 ? QStringLiteral("+") : QString(minus)) + QString::number(ganz) + QStringLiteral(" %");
}

// The limit is tested on the unrounded value: 123.4 gets no decimals, 12.34 gets one, and a meter
// kept without decimals stays at none.
int NebenkostenPunkt::kurzeStellen(double wert, std::int64_t stellen) {
    if (std::fabs(wert) >= 100) return 0;
    return static_cast<int>(std::min<std::int64_t>(1, stellen));
}

QString NebenkostenPunkt::vorzeichenText(double d, std::int64_t stellen) {
    return (d >= 0 ? QStringLiteral("+") : QString(minus)) + zahlText(std::fabs(d), static_cast<int>(stellen));
}

// The setting has three states: unset falls through to the meter's own kind, while an explicit
// false also overrides a producing meter.
bool NebenkostenPunkt::umgedreht(const Messpunkt& punkt, const ZaehlerEinstellungen& einstellungen) {
    if (const auto* e = einstellungen.eintrag(punkt.name); e && e->umgedreht) return *e->umgedreht;
    return punkt.istErzeuger();
}

// Builds the lines from top to bottom: name and latest reading, change since the reading before,
// running month, last year, the cars' share, footer. What follows the heading depends on which
// figures exist, so cards differ in height.
Karte NebenkostenPunkt::karte(const Messpunkt& punkt, const NebenkostenAuswertung& a,
                              const ZaehlerEinstellungen& einstellungen, const std::string& emoji) {
    Karte k;
    k.kennung = QString::number(punkt.spalte);
    const QString einheit = qt(punkt.einheit);
    const auto reihe = a.reihe(punkt);

    KartenZeile kopf;
    kopf.links = qt(emoji) + QLatin1Char(' ') + qt(punkt.name);
    kopf.schrift = Schrift::headline;
    if (!reihe.empty()) kopf.rechts = zahlText(reihe.back().wert, static_cast<int>(punkt.stellen)) + QLatin1Char(' ') + einheit;
    k.zeilen.push_back(kopf);

    if (reihe.empty()) {
        KartenZeile z;
        z.links = QStringLiteral("Noch nicht abgelesen");
        z.schrift = Schrift::subheadline;
        z.farbe = sekundaer();
        k.zeilen.push_back(z);
    } else if (reihe.size() >= 2) {
        // The change as the months count it: across a replaced meter, the new meter's reading.
        const auto durchgehend = a.verbrauchsReihe(punkt.spalte);
        const Reihenpunkt& letzter = durchgehend.back();
        const Reihenpunkt& davor = durchgehend[durchgehend.size() - 2];
        const double d = letzter.wert - davor.wert;
        // Counts at least one hour, so that two readings at the same moment do not divide by zero.
        // A change of 2 within 30 minutes gives 2 / (1/24) = 48 per day, not 96.
        const double tage = std::max((letzter.zeitpunkt - davor.zeitpunkt).count() / 86400.0, 1.0 / 24.0);
        const double proTag = d / tage;
        KartenZeile z;
        z.links = vorzeichenText(d, punkt.stellen) + QLatin1Char(' ') + einheit + QStringLiteral(" seit ") +
                  QLocale().toString(qMoment(davor.zeitpunkt).date(), QStringLiteral("d.M.")) + QStringLiteral(" · ") +
                  kurz(proTag, punkt.stellen) + QStringLiteral(" pro Tag");
        z.schrift = Schrift::subheadline;
        z.farbe = davor.wert > letzter.wert ? rot() : sekundaer();
        k.zeilen.push_back(z);
    }

    const MonatsVergleich v = a.monatsVergleich(punkt);
    if (v.aktuell.abgedeckt > 0) {
        // Scales the part covered so far up to the whole month: 60 at a covered share of 0.25
        // gives 240. The test above keeps the divisor from being 0.
        const double hoch = v.aktuell.wert / v.aktuell.abgedeckt;
        const auto jm = a.kalender.jahrMonat(a.jetzt);
        KartenZeile z;
        z.links = QLocale().standaloneMonthName(static_cast<int>(jm.monat), QLocale::LongFormat) +
                  QStringLiteral(" bisher: ") + kurz(v.aktuell.wert, punkt.stellen);
        if (v.aktuell.abgedeckt < vollstaendig) z.teile.push_back(QStringLiteral("· hochgerechnet ") + kurz(hoch, punkt.stellen));
        z.abstand = 4;
        z.schrift = Schrift::subheadline;
        k.zeilen.push_back(z);
        // Last year's month has to be complete, and it is compared with the projection, because
        // the partial sum of a running month would look like a saving.
        if (v.vorjahr.abgedeckt >= vollstaendig) {
            if (auto prozent = prozentText(hoch, v.vorjahr.wert)) {
                KartenZeile vj;
                vj.links = QStringLiteral("Gleicher Monat im Vorjahr ") + kurz(v.vorjahr.wert, punkt.stellen) +
                           QStringLiteral(" (") + *prozent + QLatin1Char(')');
                vj.schrift = Schrift::subheadline;
                // More than last year is red and less is green; for a meter where more is good,
                // `!=` swaps the two.
                vj.farbe = (hoch > v.vorjahr.wert) != umgedreht(punkt, einstellungen) ? rot() : gruen();
                k.zeilen.push_back(vj);
            }
        }
    }

    if (auto strom = a.strompunkt(); strom && *strom == punkt && !a.ev.istLeer()) {
        const auto jm = a.kalender.jahrMonat(a.jetzt);
        const MonatsAufteilung m = a.stromAufteilung(jm.jahr, jm.monat);
        if (m.anteil > 0 && m.aufteilung.ev > 0) {
            // Both figures are brought to a whole month with the same factor: a share of 0.5 with
            // 200 in total and 40 for the cars shows 80 for the cars and 320 for the house.
            const double f = 1 / m.anteil;
            KartenZeile z;
            z.links = QStringLiteral("davon EV: ") + kurz(m.aufteilung.ev * f, punkt.stellen) + QLatin1Char(' ') + einheit +
                      QStringLiteral(" · Haushalt (bereinigt): ") +
                      kurz((m.aufteilung.gesamt - m.aufteilung.ev) * f, punkt.stellen) + QLatin1Char(' ') + einheit;
            z.schrift = Schrift::subheadline;
            k.zeilen.push_back(z);
        }
        if (auto schnitt = a.evMonatsDurchschnitt(); schnitt && schnitt->ev > 0) {
            KartenZeile z;
            z.links = QStringLiteral("⌀ pro Monat: davon EV ") + kurz(schnitt->ev, punkt.stellen) + QLatin1Char(' ') + einheit +
                      QStringLiteral(" · Haushalt (bereinigt) ") + kurz(schnitt->haus, punkt.stellen) + QLatin1Char(' ') +
                      einheit;
            z.schrift = Schrift::caption;
            z.farbe = sekundaer();
            k.zeilen.push_back(z);
        }
    }

    KartenZeile fuss;
    fuss.schrift = Schrift::caption;
    fuss.farbe = sekundaer();
    std::vector<QString> teile;
    // Last month is scaled up in the same way, but only if more than half is covered: 90 at 0.75
    // shows 120, while a share of 0.5 is left out.
    if (v.vormonat.abgedeckt > 0.5) {
        const double wert = v.vormonat.wert / v.vormonat.abgedeckt;
        teile.push_back(QStringLiteral("Vormonat ") + kurz(wert, punkt.stellen));
    }
    if (auto schnitt = a.monatsDurchschnitt(punkt))
        teile.push_back(QStringLiteral("⌀ ") + kurz(*schnitt, punkt.stellen) + QStringLiteral(" pro Monat"));
    if (!teile.empty()) {
        // The first part goes into `links` because the delegate draws that before `teile`; without
        // any part the footer is left out.
        fuss.links = teile.front();
        fuss.teile.assign(teile.begin() + 1, teile.end());
        k.zeilen.push_back(fuss);
    }
    return k;
}

Karte NebenkostenAblesung::karte(const Ablesung& ablesung, const NebenkostenAuswertung& a) {
    Karte k;
    k.kennung = QString::number(ablesung.id);
    const QDateTime m = qMoment(ablesung.zeitpunkt);
    const QLocale l;
    KartenZeile kopf;
    kopf.links = l.toString(m.date(), QStringLiteral("dddd, d. MMMM yyyy")) + QStringLiteral(", ") +
                 l.toString(m.time(), QLocale::ShortFormat);
    kopf.schrift = Schrift::subheadline;
    kopf.fett = true;
    k.zeilen.push_back(kopf);
    for (const Messpunkt& p : a.punkte) {
        auto it = ablesung.werte.find(p.spalte);
        // The lines follow the order of the evaluation's meters, not of the reading; a meter
        // without a value in this reading gets no line.
        if (it == ablesung.werte.end()) continue;
        KartenZeile z;
        z.links = qt(p.emoji()) + QLatin1Char(' ') + qt(p.name);
        z.farbe = sekundaer();
        z.schrift = Schrift::footnote;
        z.rechts = zahlText(it->second, static_cast<int>(p.stellen));
        if (auto d = a.differenz(ablesung, p)) {
            z.rahmen = NebenkostenPunkt::vorzeichenText(*d, p.stellen);
            // A fall is red here whatever `umgedreht` says for the meter.
            z.farbeRahmen = *d < 0 ? rot() : sekundaer();
        }
        // A replaced meter: its first reading counts from zero.
        if (a.zaehlerwechsel(ablesung, p.spalte)) z.links += QStringLiteral(" \u00b7 Z\u00e4hlerwechsel");
        k.zeilen.push_back(z);
    }
    return k;
}

std::optional<NebenkostenAuswertung> NebenkostenAnsicht::auswertung(const std::optional<Tabelle>& tabelle,
                                                                   const TilomaDaten& daten, Zeitpunkt jetzt) {
    if (!tabelle) return std::nullopt;
    auto a = NebenkostenAuswertung::ausTabelle(*tabelle, Kalender{}, jetzt);
    if (!a) return std::nullopt;
    std::optional<Tabelle> ladungen;
    // A missing charging table is passed on as an empty optional, so that only a missing or
    // unusable meter table leaves the caller with nothing.
    if (auto it = daten.tabellen().find("EVLadungen"); it != daten.tabellen().end()) ladungen = it->second;
    a->ev = EVLadungen::ausTabelle(ladungen, a->kalender);
    return a;
}

NebenkostenAnsicht::NebenkostenAnsicht(TilomaDaten& daten, std::optional<Tabelle> tabelle, bool ablesungen, HaushaltUhr uhr,
                                       QWidget* eltern)
    : QWidget(eltern), daten_(daten), tabelle_(std::move(tabelle)), ablesungen_(ablesungen), uhr_(std::move(uhr)) {
    setObjectName("NebenkostenAnsicht");
    if (!uhr_) uhr_ = [] { return std::chrono::system_clock::now(); };
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    // Only tests whether the table can be evaluated; berechnen makes its own result. Returning
    // here leaves liste_ and leer_ null and zaehlerChanged unconnected, which is why berechnen may
    // use both without a test.
    if (!auswertung(tabelle_, daten_, Kalender::sekunden(uhr_()))) {
        keineDaten_ = KeinInhalt::keineDaten(this);
        l->addWidget(keineDaten_);
        return;
    }
    leer_ = new QLabel(QStringLiteral("Noch keine Ablesungen."), this);
    leer_->setObjectName("NochKeineAblesungen");
    leer_->setTextFormat(Qt::PlainText);
    leer_->setContentsMargins(16, 12, 16, 12);
    QPalette pal = leer_->palette();
    pal.setColor(QPalette::WindowText, sekundaer());
    leer_->setPalette(pal);
    leer_->hide();
    l->addWidget(leer_);
    liste_ = new Kartenliste(this);
    liste_->setObjectName(ablesungen_ ? "Ablesungen" : "Zaehlerkarten");
    l->addWidget(liste_, 1);
    connect(&daten_, &TilomaDaten::zaehlerChanged, this, &NebenkostenAnsicht::berechnen);
    berechnen();
}

void NebenkostenAnsicht::berechnen() {
    const auto a = auswertung(tabelle_, daten_, Kalender::sekunden(uhr_()));
    if (!a) return;
    std::vector<Karte> karten;
    if (ablesungen_) {
        for (auto it = a->ablesungen.rbegin(); it != a->ablesungen.rend(); ++it) karten.push_back(NebenkostenAblesung::karte(*it, *a));
        // Only this mode shows the hint; with meter cards it stays hidden as the constructor left
        // it.
        leer_->setVisible(a->ablesungen.empty());
    } else {
        const ZaehlerEinstellungen& e = daten_.zaehler();
        for (const Messpunkt& p : a->punkte) {
            // A meter without an entry, or whose entry leaves `ausgeblendet` unset, is shown.
            const auto* eintrag = e.eintrag(p.name);
            if (eintrag && eintrag->ausgeblendet.value_or(false)) continue;
            karten.push_back(NebenkostenPunkt::karte(p, *a, e, daten_.zaehlerEmoji(p)));
        }
    }
    liste_->modell()->setzen(std::move(karten));
    Leiste::titelSetzen(this, QStringLiteral("Nebenkosten"), QString::number(a->ablesungen.size()) + QStringLiteral(" Ablesungen"));
    Leiste::geaendert(this);
}
