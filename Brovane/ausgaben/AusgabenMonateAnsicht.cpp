/*
 * Turns an expense table into monthly sums of income and spending, grouped by year, and shows them
 * under a grand total. The constructor reads the table once into prepared rows of month key,
 * amount and folded cells. The evaluation filters and sums those rows for a search text, and the
 * display step fills the model from its result. A changed search repeats just these last two
 * steps. Cells and search text go through the same folding, since matching is a plain substring
 * test.
 */
#include "Brovane/ausgaben/AusgabenMonateAnsicht.h"

#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <array>
#include <map>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/ausgaben/AusgabenStil.h"
#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"

namespace {

// The limit n counts steps of Unicode::naechster, not bytes. A shorter text comes back entire, and
// the result is a view into the given text.
std::string_view ersteZeichen(std::string_view text, std::size_t n) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < n && pos < text.size(); ++i) Unicode::naechster(text, pos);
    return text.substr(0, pos);
}

std::string_view ohneLeer(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Year and month from "2024-03-15", "2024-3-5" or "2024-01": exactly two whole numbers.
std::optional<std::int64_t> monatsSchluessel(std::string_view datum) {
    std::vector<std::int64_t> zahlen;
    // Seven characters cover year and month: "2024-03-15" is cut to "2024-03" and "2024-3-5" to
    // "2024-3-", whose empty last piece is dropped. Both leave 2024 and 3.
    for (std::string_view stueck : Unicode::teilen(ersteZeichen(datum, 7), '-')) {
        // Words that are no whole number are dropped, not fatal.
        if (auto z = Werte::ganzzahl(stueck)) zahlen.push_back(*z);
    }
    // One number or three give no key: "24-1-15" leaves 24, 1 and 15 and is refused.
    if (zahlen.size() != 2) return std::nullopt;
    // Far-off years are no dates; they would overflow the key.
    if (zahlen[0] < -1'000'000 || zahlen[0] > 1'000'000 || zahlen[1] < -1000 || zahlen[1] > 1000) return std::nullopt;
    // 2024 and 3 become 202403. A month outside 1 to 12 is kept: 2024 and 13 become 202413.
    return zahlen[0] * 100 + zahlen[1];
}

// Case and accent folding as the search does it; plain ASCII needs only lower case.
std::string gefaltet(std::string_view text) {
    // A single byte of 0 or from 0x80 up sends the entire text to the full folding, so the loop
    // below sees plain ASCII.
    for (unsigned char c : text)
        if (c == 0 || c >= 0x80) return Unicode::falten(text);
    std::string r(text);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

}  // namespace

// Rows dropped here are missing from every later search: those too short, without a readable month
// or without a readable amount. A missing table or column gives an empty result.
AusgabenMonateAnsicht::Vorbereitet AusgabenMonateAnsicht::vorbereiten(const std::optional<Tabelle>& tabelle) {
    Vorbereitet v;
    if (!tabelle) return v;
    const auto datum = tabelle->spaltenIndex("Date");
    const auto betrag = tabelle->spaltenIndex("Amount");
    if (!datum || !betrag) return v;
    // With the date in column 0 and the amount in column 3, a row needs four cells; shorter ones
    // are skipped before they are indexed.
    const std::size_t mindest = std::max(*datum, *betrag) + 1;
    for (const auto& z : tabelle->zeilen) {
        if (z.size() < mindest) continue;
        const auto schluessel = monatsSchluessel(z[*datum]);
        if (!schluessel) continue;
        const auto norm = Werte::betragNormalisieren(ohneLeer(z[*betrag]));
        const auto wert = norm ? Werte::dezimal(*norm) : std::nullopt;
        if (!wert) continue;
        Vorbereitet::Zeile r{*schluessel, *wert, {}};
        r.gefaltet.reserve(z.size());
        // All cells are folded, not just date and amount, so the search can hit any column.
        for (const auto& zelle : z) r.gefaltet.push_back(gefaltet(zelle));
        v.zeilen.push_back(std::move(r));
    }
    return v;
}

// A row counts when at least one cell contains the search text. A search of blanks alone is empty
// after trimming and keeps all rows.
AusgabenMonateAnsicht::Auswertung AusgabenMonateAnsicht::auswerten(const Vorbereitet& v, const QString& suche) {
    const std::string s = gefaltet(ohneLeer(utf8(suche)));
    std::map<std::int64_t, Summe> monate;
    for (const auto& z : v.zeilen) {
        if (!s.empty()) {
            bool passt = false;
            for (const auto& c : z.gefaltet)
                if (c.find(s) != std::string::npos) {
                    passt = true;
                    break;
                }
            if (!passt) continue;
        }
        // A new month starts with zero sums. Amounts keep their sign, so `aus` is negative or
        // zero, and an amount of exactly 0 goes to `ein`.
        Summe& m = monate[z.schluessel];
        (z.betrag < Dezimal() ? m.aus : m.ein) += z.betrag;
    }
    Auswertung a;
    // The map is ordered by key, so walking it backwards gives the newest month first and keeps
    // the months of a year together. Comparing with the last block is therefore enough to start a
    // new one.
    for (auto it = monate.rbegin(); it != monate.rend(); ++it) {
        // Integer division and remainder as the key was formed, also for odd keys.
        const std::int64_t jahr = it->first / 100;
        const int monat = static_cast<int>(it->first % 100);
        if (a.jahre.empty() || a.jahre.back().id != jahr) a.jahre.push_back({jahr, {}, {}});
        Jahr& j = a.jahre.back();
        j.monate.push_back({monat, it->second});
        j.summe.ein += it->second.ein;
        j.summe.aus += it->second.aus;
        a.gesamt.ein += it->second.ein;
        a.gesamt.aus += it->second.aus;
    }
    return a;
}

QString AusgabenMonateAnsicht::monatsName(std::int64_t, int monat) {
    static const std::array<const char*, 12> namen = {"Januar", "Februar", "M\u00e4rz",    "April",
                                                      "Mai",    "Juni",    "Juli",         "August",
                                                      "September", "Oktober", "November", "Dezember"};
    // Odd month numbers from the key appear as digits, and the check keeps the array index in
    // range.
    if (monat < 1 || monat > 12) return QString::number(monat);
    return QString::fromUtf8(namen[static_cast<std::size_t>(monat - 1)]);
}

AusgabenMonateAnsicht::AusgabenMonateAnsicht(std::optional<Tabelle> tabelle, const QString& suche, QWidget* eltern)
    : QWidget(eltern), vorbereitet_(vorbereiten(tabelle)), suche_(suche) {
    setObjectName("AusgabenMonateAnsicht");
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    modell_ = new QStandardItemModel(this);
    modell_->setHorizontalHeaderLabels({"Jahr", "Monat", "Einnahmen", "Ausgaben", "Summe"});
    modell_->horizontalHeaderItem(0)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    modell_->horizontalHeaderItem(1)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int s = 2; s < 5; ++s) modell_->horizontalHeaderItem(s)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    raster_ = AusgabenStil::tabelle(modell_);
    raster_->setObjectName("AusgabenMonateRaster");
    auto* rahmen = new QWidget;
    auto* rl = new QVBoxLayout(rahmen);
    rl->setContentsMargins(20, 20, 20, 20);
    rl->addWidget(raster_);
    inhalt_ = rahmen;
    l->addWidget(inhalt_);
    // Needs the model and the content frame, so it comes after both are created.
    zeigen();
}

void AusgabenMonateAnsicht::sucheSetzen(const QString& suche) {
    if (suche == suche_) return;
    suche_ = suche;
    zeigen();
}

void AusgabenMonateAnsicht::zeigen() {
    // The prepared rows stay untouched, so a wider search brings back rows that a narrower one
    // left out.
    ergebnis_ = auswerten(vorbereitet_, suche_);
    modell_->removeRows(0, modell_->rowCount());
    using namespace AusgabenStil;
    const QColor band = [] {
        QColor c = sekundaer();
        c.setAlphaF(0.12);
        return c;
    }();
    auto geld = [&](const QString& jahr, const QString& monat, const Summe& s) {
        // Spending is already negative, so the balance is an addition: 1000 and -300 give 700.
        const Dezimal saldo = s.ein + s.aus;
        return QList<QStandardItem*>{zelle(jahr, true), zelle(monat, true), zelle(euroText(s.ein), false, gruen()),
                                     zelle(euroText(s.aus), false, rot()),
                                     zelle(euroText(saldo), false, saldo < Dezimal() ? rot() : QColor())};
    };
    modell_->appendRow(geld("Gesamt", QStringLiteral("\u00fcber alles"), ergebnis_.gesamt));
    zeileHervorheben(modell_, 0, true, band);
    for (const Jahr& j : ergebnis_.jahre) {
        const QString jahr = QString::number(j.id);
        modell_->appendRow(geld(jahr, QStringLiteral("Summe ") + jahr, j.summe));
        zeileHervorheben(modell_, modell_->rowCount() - 1, true, band);
        for (const Monat& m : j.monate) modell_->appendRow(geld(jahr, monatsName(j.id, m.monat), m.summe));
    }
    const bool leer = ergebnis_.jahre.empty();
    inhalt_->setVisible(!leer);
    // The grid is only hidden while nothing matches, but the placeholder is created and deleted as
    // needed. Clearing the pointer keeps platzhalter() null while rows are shown.
    if (leer && !platzhalter_) {
        platzhalter_ = new KeinInhalt(QStringLiteral("Keine Buchungen"), "tray");
        layout()->addWidget(platzhalter_);
    } else if (!leer && platzhalter_) {
        delete platzhalter_;
        platzhalter_ = nullptr;
    }
    if (leer)
        Leiste::titelSetzen(this, {});
    else
        Leiste::titelSetzen(this, QStringLiteral("Ausgaben"), QStringLiteral("Monat"));
    Leiste::geaendert(this);
}
