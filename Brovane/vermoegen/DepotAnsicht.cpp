/*
 * Shows the executed transactions of one depot file as a page with figures, filters and a table.
 * neuAufbauen runs at construction, on a choice of file and when the model reports changed depots:
 * it picks the file, turns its text cells into typed rows, fills the table model and derives
 * figures, period and kinds. filtern then narrows only the model's list of shown rows, so typing
 * in the search field parses nothing again. Column needs are measured once per rebuild, before the
 * filter, and shared out again at each resize. The flag baut_ keeps the input handlers quiet while
 * the program fills the boxes.
 */
#include "Brovane/vermoegen/DepotAnsicht.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <set>

#include "Brovane/ansicht/Ansichtsstand.h"
#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/ansicht/Tooltip.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/vermoegen/Zellen.h"
#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"

namespace {

// The order carries meaning: the numbers index depotSpaltenTitel and depotBreiten, and the columns
// from steuernSp on are treated as amounts. spaltenAnzahl must stay last, since it is the count.
enum DepotSpalte { datumSp, artSp, mengeSp, kursSp, instrumentSp, steuernSp, gebuehrenSp, erloesSp, spaltenAnzahl };

const char* const depotSpaltenTitel[spaltenAnzahl] = {"Datum", "Art", "Menge", "Kurs", "Instrument", "Steuern", "Gebühren",
                                                 "Nettoerlös"};
// Minimum and ideal widths.
constexpr std::pair<int, int> depotBreiten[spaltenAnzahl] = {{80, 90},  {120, 170}, {60, 80}, {60, 80},
                                                        {140, 220}, {60, 80},  {60, 80}, {80, 100}};
// Used for the row height of the view and in tabellenHoehe, which must agree for the table to end
// at its last row.
constexpr int depotZeilenHoehe = 28;
const QString depotStrich = QStringLiteral("\u2014");

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: it would match at every step and the
// loop would not end.
void alleErsetzen(std::string& s, std::string_view alt, std::string_view neu) {
    for (std::size_t p = s.find(alt); p != std::string::npos; p = s.find(alt, p + neu.size())) s.replace(p, alt.size(), neu);
}

// Plain ASCII text is its own canonical form; most cells of a depot file are.
bool nurAscii(std::string_view s) {
    // Read as unsigned, because with a signed char the bytes of an umlaut are negative and would
    // pass as ASCII.
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

std::string nfcSchnell(std::string_view s) { return nurAscii(s) ? std::string(s) : Unicode::nfc(s); }

// The form in which search texts are compared. Rows and the typed text both go through it, so a
// plain byte search ignores case and does not care whether an umlaut came composed or decomposed.
std::string suchform(std::string_view s) {
    if (!nurAscii(s)) return Unicode::nfc(Unicode::klein(s));
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

Dezimal zelleAlsBetrag(const std::string& text) { return text.empty() ? Dezimal() : Werte::betragOderNull(text); }

// Two places, empty for 0.
QString betragText(const Dezimal& d) { return d.istNull() ? QString() : euroText(d); }

// Fades the colour but keeps its hue, so the dash of an empty tax cell is a pale red.
QColor blass(QColor c) {
    c.setAlphaF(0.35f);
    return c;
}

QColor depotRot() { return negativFarbe(); }

QLabel* depotLabel(const QString& text, QWidget* eltern = nullptr) {
    auto* l = new QLabel(text, eltern);
    l->setTextFormat(Qt::PlainText);
    return l;
}

void alsSekundaer(QLabel* l, double faktor = 0.85) {
    l->setFont(kleineSchrift(l->font(), faktor));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, farben::sekundaer());
    l->setPalette(p);
}

// The instrument over its product; the others as the model says.
class DepotDelegat : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        if (i.column() != instrumentSp) {
            QStyledItemDelegate::paint(p, o, i);
            return;
        }
        QStyleOptionViewItem opt = o;
        initStyleOption(&opt, i);
        // With the text removed, the style draws only the cell's background, including the
        // alternating row colour; the two lines are painted over it below.
        opt.text.clear();
        opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, p, opt.widget);
        const QRect r = o.rect.adjusted(4, 1, -4, -1);
        const QFont oben = o.font;
        const QFont unten = kleineSchrift(o.font, 0.75);
        const QFontMetrics mo(oben), mu(unten);
        const int hoehe = mo.height() + mu.height();
        // Centres both lines as one block. In a cell of 28 the inner height is 26, so fonts of 12
        // and 9 leave 5 and start 2 lower. If the lines need more than the cell has, they start at
        // the top instead of above it.
        const int y = r.top() + std::max(0, (r.height() - hoehe) / 2);
        // The view paints its cells with the same painter, so font and pen must be put back
        // afterwards.
        p->save();
        p->setFont(oben);
        p->setPen(farben::primaer());
        p->drawText(QRect(r.left(), y, r.width(), mo.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    mo.elidedText(i.data(Qt::DisplayRole).toString(), Qt::ElideRight, r.width()));
        p->setFont(unten);
        p->setPen(farben::sekundaer());
        p->drawText(QRect(r.left(), y + mo.height(), r.width(), mu.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    mu.elidedText(i.data(DepotTabellenModell::produktRolle).toString(), Qt::ElideRight, r.width()));
        p->restore();
    }
};

}  // namespace

// --- table model ------------------------------------------------------------------------

void DepotTabellenModell::setzen(std::vector<Reihe> reihen) {
    // Shows every row again, as three rows give the list 0, 1, 2. An earlier filter is lost with
    // this, so the caller has to filter anew; neuAufbauen uses the unfiltered state in between to
    // measure the columns.
    beginResetModel();
    reihen_ = std::move(reihen);
    gezeigt_.resize(reihen_.size());
    for (std::size_t i = 0; i < reihen_.size(); ++i) gezeigt_[i] = static_cast<int>(i);
    endResetModel();
}

// Keeps the rows that pass both tests; an empty kind or search text skips its test. The kind must
// match as a whole, the search text anywhere in the row's joined text. If only the rows 1 and 3 of
// reihen_ pass, gezeigt_ holds {1, 3} and rowCount gives 2. The rows themselves stay untouched and
// in their order.
void DepotTabellenModell::filtern(const std::string& art, const QString& suche) {
    const std::string artNfc = nfcSchnell(art);
    const std::string gesucht = suchform(utf8(suche));
    beginResetModel();
    gezeigt_.clear();
    for (std::size_t i = 0; i < reihen_.size(); ++i) {
        const Reihe& r = reihen_[i];
        if (!artNfc.empty() && r.artNfc != artNfc) continue;
        if (!gesucht.empty() && r.suchtext.find(gesucht) == std::string::npos) continue;
        gezeigt_.push_back(static_cast<int>(i));
    }
    endResetModel();
}

// A valid parent would ask for children of a cell, and a table has none.
int DepotTabellenModell::rowCount(const QModelIndex& eltern) const {
    return eltern.isValid() ? 0 : static_cast<int>(gezeigt_.size());
}

int DepotTabellenModell::columnCount(const QModelIndex& eltern) const { return eltern.isValid() ? 0 : spaltenAnzahl; }

QString DepotTabellenModell::text(int zeile, int spalte) const {
    const Reihe& r = reihe(zeile);
    QString t;
    switch (spalte) {
        case datumSp: return r.datum;
        case artSp: return r.art;
        case mengeSp: t = r.menge; break;
        case kursSp: t = r.kurs; break;
        case instrumentSp: return r.instrument;
        case steuernSp: t = r.steuern; break;
        case gebuehrenSp: t = r.gebuehren; break;
        case erloesSp: t = r.erloes; break;
        default: return {};
    }
    // An amount of 0 also ends up as a dash, because betragText has already made it empty. Date
    // and names return earlier: the date brings its own dash from neuAufbauen, and an empty name
    // stays empty.
    return t.isEmpty() ? depotStrich : t;
}

QVariant DepotTabellenModell::data(const QModelIndex& i, int rolle) const {
    if (!i.isValid() || i.row() >= rowCount() || i.column() >= spaltenAnzahl) return {};
    const Reihe& r = reihe(i.row());
    const int s = i.column();
    const bool betrag = s == mengeSp || s == kursSp || s >= steuernSp;
    switch (rolle) {
        case Qt::DisplayRole: return text(i.row(), s);
        case Qt::AccessibleTextRole:
            // The product is painted by the delegate and is not part of the display text, so a
            // screen reader learns of it only here.
            return s == instrumentSp ? r.instrument + QStringLiteral(", ") + r.produkt : text(i.row(), s);
        // Asked for by DepotDelegat to paint the second line.
        case produktRolle: return r.produkt;
        case Qt::ToolTipRole:
            // Names may be cut in a narrow column; the tooltip holds them whole, as plain text.
            if (s == artSp && !r.art.isEmpty()) return tooltipText(r.art);
            if (s == instrumentSp && !r.instrument.isEmpty())
                return tooltipText(r.produkt.isEmpty() ? r.instrument : r.instrument + QLatin1Char('\n') + r.produkt);
            return {};
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment((betrag ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
        // Picks the colour by column, then fades it if the cell shows a dash. Emptiness is tested
        // on the stored text, as text() would already return the dash. The date is the exception,
        // since its dash is stored in the row.
        case Qt::ForegroundRole: {
            QColor c = farben::primaer();
            bool leer = false;
            if (s == mengeSp) leer = r.menge.isEmpty();
            if (s == kursSp) leer = r.kurs.isEmpty();
            if (s == steuernSp || s == gebuehrenSp) {
                c = depotRot();
                leer = (s == steuernSp ? r.steuern : r.gebuehren).isEmpty();
            }
            if (s == erloesSp) {
                // The sign is kept as a flag of its own, because the row holds the proceeds only
                // as formatted text.
                c = r.erloesNegativ ? depotRot() : gruenFarbe();
                leer = r.erloes.isEmpty();
            }
            if (s == datumSp && r.datum == depotStrich) leer = true;
            return leer ? blass(c) : c;
        }
        case Qt::FontRole:
            if (s == erloesSp) {
                // Only the weight is set; the delegate takes everything else from the view's font.
                // spaltenBedarf measures this column in the same weight, so a change here has to
                // be made there too.
                QFont f;
                f.setWeight(QFont::DemiBold);
                return f;
            }
            return {};
        default: return {};
    }
}

QVariant DepotTabellenModell::headerData(int abschnitt, Qt::Orientation o, int rolle) const {
    if (o != Qt::Horizontal || abschnitt < 0 || abschnitt >= spaltenAnzahl) return {};
    if (rolle == Qt::DisplayRole) return QString::fromUtf8(depotSpaltenTitel[abschnitt]);
    if (rolle == Qt::TextAlignmentRole) {
        // The same split as in data(), so that each title stands on the side of its figures.
        const bool rechts = abschnitt == mengeSp || abschnitt == kursSp || abschnitt >= steuernSp;
        return QVariant::fromValue(Qt::Alignment((rechts ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    return {};
}

// --- pure parts ---------------------------------------------------------------------------

QString DepotAnsicht::anzeigeName(std::string_view dateiname) {
    std::string s(dateiname);
    // The prefix has to go before underscores turn into blanks, or it would no longer be found.
    // "Depot_Muster-Plan_2025.csv" becomes "Muster Plan 2025". Each replacement works on the whole
    // name, not just its start or end.
    alleErsetzen(s, "Depot_", "");
    alleErsetzen(s, ".csv", "");
    alleErsetzen(s, "_", " ");
    alleErsetzen(s, "-", " ");
    return qt(s);
}

// Looks a cell up by its column title. An unknown title and a row shorter than the header both
// give an empty text; of two equal titles the first counts.
std::string DepotAnsicht::zelle(const Tabelle& t, const ::Zeile& reihe, std::string_view name) {
    for (std::size_t i = 0; i < t.kopf.size(); ++i)
        if (t.kopf[i] == name) return i < reihe.size() ? reihe[i] : std::string();
    return {};
}

// Turns the text table into typed rows, one for each row of the file and in its order, whatever
// the status. Titles are compared byte for byte, and a missing column leaves its field empty in
// every row instead of failing.
std::vector<DepotAnsicht::Zeile> DepotAnsicht::zeilen(const Tabelle& t) {
    // The positions of the headers once, not per row.
    auto index = [&](std::string_view name) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < t.kopf.size(); ++i)
            if (t.kopf[i] == name) return i;
        return std::nullopt;
    };
    const auto nummer = index("Auftragsnummer"), datum = index("Datum"), art = index("Auftragsart"),
               status = index("Status"), instrument = index("Instrument"), produkt = index("Produktart"),
               steuern = index("Steuern"), gebuehren = index("Gebühren"), erloes = index("Nettoerlös"),
               menge = index("Menge"), preis = index("Ausführungspreis");
    std::vector<Zeile> aus;
    aus.reserve(t.zeilen.size());
    for (std::size_t n = 0; n < t.zeilen.size(); ++n) {
        const ::Zeile& r = t.zeilen[n];
        auto z = [&](const std::optional<std::size_t>& i) { return i && *i < r.size() ? r[*i] : std::string(); };
        Zeile e;
        // The position in the file, counted from 0 over all rows, also those that are not
        // executed.
        e.id = static_cast<std::int64_t>(n);
        e.nummer = z(nummer);
        const std::string d = z(datum);
        e.datum = Werte::datumLesen(d);
        // The second reader is tried only if the first finds no date. If both fail, the date stays
        // empty: the table then shows a dash and zeitraum passes over the row.
        if (!e.datum) e.datum = Werte::datumErkennen(d);
        e.art = z(art);
        e.status = z(status);
        e.instrument = z(instrument);
        e.produkt = z(produkt);
        e.steuern = zelleAlsBetrag(z(steuern));
        e.gebuehren = zelleAlsBetrag(z(gebuehren));
        e.erloes = zelleAlsBetrag(z(erloes));
        e.mengeText = z(menge);
        e.preisText = z(preis);
        aus.push_back(std::move(e));
    }
    return aus;
}

const DepotDatei* DepotAnsicht::datei(const std::vector<DepotDatei>& depots, const std::optional<std::string>& gewaehlt,
                                      const std::optional<std::string>& dateiname) {
    if (depots.empty()) return nullptr;
    // The user's choice goes before the name given at construction. If the chosen file is gone,
    // that name is not tried; the first file is taken.
    const std::optional<std::string>& gesucht = gewaehlt ? gewaehlt : dateiname;
    if (gesucht)
        for (const DepotDatei& d : depots)
            if (Unicode::gleich(d.dateiname, *gesucht)) return &d;
    // A list with entries therefore always yields a file, and null means that there are no depots
    // at all. The pointer leads into the given list and is valid only as long as that is.
    return &depots.front();
}

// An empty status counts as executed, so a file without a status column shows all its rows. The
// plain comparison comes first and saves the Unicode one for most matches.
bool DepotAnsicht::ausgefuehrt(const Zeile& z) {
    static const std::string ausgefuehrtText = "Ausgef\u00fchrt";
    return z.status.empty() || z.status == ausgefuehrtText || Unicode::gleich(z.status, ausgefuehrtText);
}

std::vector<std::string> DepotAnsicht::arten(const std::vector<Zeile>& zeilen) {
    // Composed UTF-8 in byte order is the order of the code points.
    std::set<std::string> arten;
    for (const Zeile& z : zeilen)
        if (ausgefuehrt(z)) arten.insert(nfcSchnell(z.art));
    return {arten.begin(), arten.end()};
}

// Sums over the executed rows. Proceeds go to a sum by kind, while taxes and fees are added for
// every kind. A sale of 100 with 20 tax and a dividend of 5 with 1 tax give 100 for sales, 5 for
// dividends and 21 for taxes. Kinds that match none of the tests add only their taxes and fees.
DepotAnsicht::Zahlen DepotAnsicht::zahlen(const std::vector<Zeile>& zeilen) {
    Zahlen s;
    for (const Zeile& z : zeilen) {
        if (!ausgefuehrt(z)) continue;
        const std::string art = nfcSchnell(z.art);
        // English exports name the same kinds in English.
        if (art.starts_with("Verkauf") || art == "Sell" || art == "Sell to Cover") s.verkauf = s.verkauf + z.erloes;
        if (art == "Barauszahlung") s.bar = s.bar + z.erloes;
        if (art == "Dividende" || art == "Dividend") s.dividenden = s.dividenden + z.erloes;
        s.steuern = s.steuern + z.steuern;
        s.gebuehren = s.gebuehren + z.gebuehren;
    }
    return s;
}

// The first and last day among the executed rows that have a date; the file need not be sorted.
// The first such row sets both ends, so a single date gives a period of one day, and no date at
// all gives nothing.
std::optional<std::pair<Tag, Tag>> DepotAnsicht::zeitraum(const std::vector<Zeile>& zeilen) {
    std::optional<std::pair<Tag, Tag>> r;
    auto frueher = [](const Tag& a, const Tag& b) {
        // Year first, then month, then day: 31.12.2024 comes before 01.01.2025 although its day
        // and month are larger.
        return std::tie(a.jahr, a.monat, a.tag) < std::tie(b.jahr, b.monat, b.tag);
    };
    for (const Zeile& z : zeilen) {
        if (!ausgefuehrt(z) || !z.datum) continue;
        if (!r) {
            r = std::pair{*z.datum, *z.datum};
            continue;
        }
        if (frueher(*z.datum, r->first)) r->first = *z.datum;
        if (frueher(r->second, *z.datum)) r->second = *z.datum;
    }
    return r;
}

QString DepotAnsicht::tagText(const Tag& t) {
    // Large enough for any values: three numbers of up to 20 characters, two dots and the closing
    // zero make 63.
    char puffer[64];
    std::snprintf(puffer, sizeof puffer, "%02lld.%02lld.%lld", static_cast<long long>(t.tag),
                  static_cast<long long>(t.monat), static_cast<long long>(t.jahr));
    return QString::fromLatin1(puffer);
}

// The 40 is the fixed height of the header. Ten rows give 28 * 10 + 40 = 320. From 31 rows on
// (908) the limit of 900 holds and the table scrolls by itself.
int DepotAnsicht::tabellenHoehe(int zeilen) { return std::min(depotZeilenHoehe * zeilen + 40, 900); }

// --- view ---------------------------------------------------------------------------------

DepotAnsicht::DepotAnsicht(AppModell& modell, std::optional<std::string> dateiname, QWidget* eltern)
    : QWidget(eltern), modell_(modell), dateiname_(std::move(dateiname)) {
    setObjectName("DepotAnsicht");
    Leiste::titelSetzen(this, QStringLiteral("Verm\u00f6gen"), QStringLiteral("Depots"));

    depotWahl_ = new QComboBox;
    depotWahl_->setObjectName("DepotWahl");
    depotWahl_->setAccessibleName(QStringLiteral("Depot"));
    depotWahl_->setToolTip(QStringLiteral("Depot"));
    depotWahl_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    depotWahlAktion_ = Leiste::hinzufuegen(this, depotWahl_, Leiste::Platz::standard);
    // activated reports choices made by the user, not an index set by the program.
    connect(depotWahl_, &QComboBox::activated, this, [this](int i) {
        if (baut_) return;
        dateiWaehlen(utf8(depotWahl_->itemData(i).toString()));
    });

    stapel_ = new QStackedLayout(this);
    leer_ = new KeinInhalt(QStringLiteral("Noch kein Depot"), "chart.line.uptrend.xyaxis",
                           QStringLiteral("Importiere den EquatePlus-Export \u201eAbgeschlossene Transaktionen\u201c "
                                          "(CompletedTransactions_\u2026.xlsx): Men\u00fc \u22ef neben \u201eKonten\u201c "
                                          "\u203a Importieren \u2026"));
    stapel_->addWidget(leer_);

    auto* scroll = new QScrollArea;
    scroll->setObjectName("DepotSeite");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Always shown, so the page keeps its width when a filter makes the table shorter and the bar
    // would otherwise vanish.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    seite_ = scroll;
    auto* inhalt = new QWidget;
    inhalt->setMaximumWidth(1250);
    auto* spalte = new QVBoxLayout(inhalt);
    spalte->setContentsMargins(16, 20, 16, 20);
    spalte->setSpacing(20);

    // 1. Name, count and range, then the figures.
    auto* kopf = new QHBoxLayout;
    kopf->setSpacing(32);
    auto* namenSpalte = new QVBoxLayout;
    namenSpalte->setSpacing(2);
    name_ = depotLabel({});
    name_->setObjectName("DepotName");
    QFont nf = name_->font();
    nf.setPointSizeF(nf.pointSizeF() * 1.5);
    nf.setWeight(QFont::DemiBold);
    name_->setFont(nf);
    unterzeile_ = depotLabel({});
    alsSekundaer(unterzeile_);
    namenSpalte->addWidget(name_);
    namenSpalte->addWidget(unterzeile_);
    namenSpalte->addStretch(1);
    kopf->addLayout(namenSpalte);
    kennzahlenReihe_ = new QWidget;
    // In a narrow pane the figures wrap instead of running past the edge.
    auto* kr = new KennzahlFluss(kennzahlenReihe_, 32, 8);
    kr->setContentsMargins(0, 0, 0, 0);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag the outer layout would not ask for the height at a given width, and
    // wrapped figures would get too little room.
    sp.setHeightForWidth(true);
    kennzahlenReihe_->setSizePolicy(sp);
    kopf->addWidget(kennzahlenReihe_, 1, Qt::AlignTop);
    spalte->addLayout(kopf);

    // 2. Filters.
    auto* filter = new QHBoxLayout;
    artWahl_ = new QComboBox;
    artWahl_->setObjectName("ArtWahl");
    artWahl_->setAccessibleName(QStringLiteral("Art"));
    artWahl_->setToolTip(QStringLiteral("Art"));
    artWahl_->setMaximumWidth(260);
    artWahl_->setMinimumWidth(160);
    Ansichtsstand::wahlBehalten(artWahl_);
    connect(artWahl_, &QComboBox::activated, this, [this](int i) {
        if (baut_) return;
        artSetzen(artWahl_->itemData(i).toString());
    });
    filter->addWidget(artWahl_);
    suchFeld_ = new QLineEdit;
    suchFeld_->setObjectName("DepotSuche");
    suchFeld_->setPlaceholderText(QStringLiteral("Suchen"));
    suchFeld_->setClearButtonEnabled(true);
    suchFeld_->setMaximumWidth(220);
    // Unlike the boxes' activated, textChanged also fires for text set by the program; sucheSetzen
    // relies on that.
    connect(suchFeld_, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (baut_) return;
        suche_ = t;
        filtern();
    });
    filter->addWidget(suchFeld_);
    filter->addStretch(1);
    anzahl_ = depotLabel({});
    anzahl_->setObjectName("DepotZeilen");
    alsSekundaer(anzahl_);
    filter->addWidget(anzahl_);
    spalte->addLayout(filter);

    // 3. Table.
    tabModell_ = new DepotTabellenModell(this);
    tabelle_ = new QTableView;
    tabelle_->setObjectName("DepotTabelle");
    tabelle_->setAccessibleName(QStringLiteral("Transaktionen"));
    tabelle_->setModel(tabModell_);
    tabelle_->setItemDelegate(new DepotDelegat(tabelle_));
    tabelle_->setSelectionMode(QAbstractItemView::NoSelection);
    tabelle_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The order is the one neuAufbauen puts the rows in.
    tabelle_->setSortingEnabled(false);
    tabelle_->setShowGrid(false);
    tabelle_->setAlternatingRowColors(true);
    tabelle_->setWordWrap(false);
    tabelle_->setFrameShape(QFrame::NoFrame);
    tabelle_->verticalHeader()->hide();
    // With one fixed height no row has to be measured, and tabellenHoehe can compute the height
    // from the row count alone.
    tabelle_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tabelle_->verticalHeader()->setDefaultSectionSize(depotZeilenHoehe);
    tabelle_->horizontalHeader()->setFixedHeight(40);
    tabelle_->horizontalHeader()->setHighlightSections(false);
    tabelle_->horizontalHeader()->setMinimumSectionSize(40);
    for (int c = 0; c < spaltenAnzahl; ++c) tabelle_->setColumnWidth(c, depotBreiten[c].second);
    tabelle_->horizontalHeader()->setSectionResizeMode(instrumentSp, QHeaderView::Stretch);
    // The columns depend on the viewport's width, which also changes when the table's own scroll
    // bar comes or goes.
    tabelle_->viewport()->installEventFilter(this);
    tabelle_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Columns that do not fit would be out of reach without this bar, so spaltenVerteilen sets a
    // minimum width for the table.
    tabelle_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabelle_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    spalte->addWidget(tabelle_);

    // 4. Note.
    hinweis_ = depotLabel({});
    hinweis_->setObjectName("DepotHinweis");
    hinweis_->setWordWrap(true);
    alsSekundaer(hinweis_);
    spalte->addWidget(hinweis_);
    spalte->addStretch(1);

    auto* aussen = new QWidget;
    auto* h = new QHBoxLayout(aussen);
    h->setContentsMargins(0, 0, 0, 0);
    // The content grows up to its maximum of 1250; what a wider window has left goes to the two
    // spacers and centres it.
    h->addStretch(0);
    h->addWidget(inhalt, 1);
    h->addStretch(0);
    scroll->setWidget(aussen);
    stapel_->addWidget(seite_);

    connect(&modell_, &AppModell::depotsChanged, this, &DepotAnsicht::neuAufbauen);
    // The signal tells only of later changes, so the first build is started by hand.
    neuAufbauen();
}

void DepotAnsicht::ohneEigeneWahl() {
    // Remembered as well as applied, because neuAufbauen sets the visibility again at every
    // rebuild.
    ohneWahl_ = true;
    depotWahlAktion_->setVisible(false);
}

void DepotAnsicht::dateiWaehlen(const std::string& dateiname) {
    // The choice outlasts rebuilds. If the file disappears, the first one is shown, and the chosen
    // one returns as soon as it is listed again.
    gewaehlt_ = dateiname;
    neuAufbauen();
}

void DepotAnsicht::artSetzen(const QString& art) {
    // An empty text stands for all kinds, since the model then skips that test.
    art_ = art;
    baut_ = true;
    const int i = artWahl_->findData(art_);
    if (i >= 0) artWahl_->setCurrentIndex(i);
    baut_ = false;
    filtern();
}

void DepotAnsicht::sucheSetzen(const QString& suche) {
    suchFeld_->setText(suche);  // filters through textChanged
}

void DepotAnsicht::neuAufbauen() {
    const std::vector<DepotDatei>& depots = modell_.depots();
    // The pointer leads into the list of depots and is used only during this call; gezeigt_ keeps
    // a copy of the name instead.
    const DepotDatei* d = datei(depots, gewaehlt_, dateiname_);

    baut_ = true;
    depotWahl_->clear();
    for (const DepotDatei& e : depots) depotWahl_->addItem(anzeigeName(e.dateiname), qt(e.dateiname));
    depotWahlAktion_->setVisible(!ohneWahl_ && depots.size() >= 2);
    // The entries were added in the order of the list, so the distance from its start is the
    // entry's index.
    if (d) depotWahl_->setCurrentIndex(static_cast<int>(d - depots.data()));
    baut_ = false;
    Leiste::geaendert(this);

    if (!d) {
        // Without a file the table and the figures are emptied too, so nothing of the last file
        // stays behind the empty page. Kind and search text are kept for the next file.
        gezeigt_.reset();
        stapel_->setCurrentWidget(leer_);
        tabModell_->setzen({});
        kennzahlen_.clear();
        return;
    }
    gezeigt_ = d->dateiname;
    stapel_->setCurrentWidget(seite_);

    const std::vector<Zeile> alle = zeilen(d->tabelle);
    std::vector<DepotTabellenModell::Reihe> reihen;
    std::size_t ausgefuehrte = 0;
    // Goes from the last row to the first, so the table shows the file's order reversed.
    for (auto it = alle.rbegin(); it != alle.rend(); ++it) {
        const Zeile& z = *it;
        if (!ausgefuehrt(z)) continue;
        ++ausgefuehrte;
        DepotTabellenModell::Reihe r;
        r.datum = z.datum ? tagText(*z.datum) : depotStrich;
        r.art = qt(z.art);
        r.menge = qt(z.mengeText);
        r.kurs = qt(z.preisText);
        r.instrument = qt(z.instrument);
        r.produkt = qt(z.produkt);
        r.steuern = betragText(z.steuern);
        r.gebuehren = betragText(z.gebuehren);
        r.erloes = betragText(z.erloes);
        r.erloesNegativ = z.erloes.istNegativ();
        r.artNfc = nfcSchnell(z.art);
        // The order number can be searched although no column shows it. The blanks keep the end of
        // one field from running into the start of the next.
        r.suchtext = suchform(z.art + " " + z.instrument + " " + z.nummer + " " + z.produkt);
        reihen.push_back(std::move(r));
    }
    tabModell_->setzen(std::move(reihen));
    // Measured over the whole file, so that a filter never moves the columns.
    bedarf_ = spaltenBedarf();
    // New rows bring no resize event, so the new needs are applied here.
    spaltenVerteilen();

    name_->setText(anzeigeName(d->dateiname));
    QString unter = QString::number(ausgefuehrte) + QStringLiteral(" Transaktionen");
    // The period is left out if no executed row has a date.
    if (const auto r = zeitraum(alle))
        unter += QStringLiteral(" \u00b7 ") + tagText(r->first) + QStringLiteral(" bis ") + tagText(r->second);
    unterzeile_->setText(unter);

    const Zahlen s = zahlen(alle);
    // Sums of zero or below get an invalid colour instead of green or red.
    auto farbe = [](const Dezimal& w, const QColor& c) { return w.istNull() || w.istNegativ() ? QColor() : c; };
    kennzahlen_ = {
        {QStringLiteral("Verkaufserl\u00f6se"), euroGanzText(s.verkauf), farbe(s.verkauf, gruenFarbe())},
        {QStringLiteral("Barauszahlungen"), euroGanzText(s.bar), farbe(s.bar, gruenFarbe())},
        {QStringLiteral("Dividenden"), euroGanzText(s.dividenden), farbe(s.dividenden, gruenFarbe())},
        {QStringLiteral("Steuern"), euroGanzText(s.steuern), farbe(s.steuern, depotRot())},
        {QStringLiteral("Geb\u00fchren"), euroGanzText(s.gebuehren), farbe(s.gebuehren, depotRot())},
    };
    // Matched to kennzahlen_ by position: a figure added or moved there needs its note here, or
    // the loop below pairs them wrongly or reads past the end.
    const QString notizen[] = {QStringLiteral("Verkauf und Verkauf zur Deckung, netto"),
                               QStringLiteral("RSU in bar ausgezahlt"), QStringLiteral("netto"),
                               QStringLiteral("einbehalten"), QString()};
    auto* kr = kennzahlenReihe_->layout();
    // takeAt only detaches the entry; the widget and its layout item both have to be deleted by
    // hand.
    while (QLayoutItem* it = kr->takeAt(0)) {
        delete it->widget();
        delete it;
    }
    for (std::size_t i = 0; i < kennzahlen_.size(); ++i) {
        QWidget* k = kennzahl(kennzahlen_[i].titel, kennzahlen_[i].wert, kennzahlen_[i].farbe, notizen[i]);
        // An empty caption keeps its line, so the boxes stand level.
        if (notizen[i].isEmpty())
            if (auto* n = k->findChild<QLabel*>("KennzahlNotiz")) n->setText(QStringLiteral(" "));
        kr->addWidget(k);
    }

    baut_ = true;
    artWahl_->clear();
    artWahl_->addItem(QStringLiteral("Alle Arten"), QString());
    for (const std::string& a : arten(alle)) artWahl_->addItem(qt(a), qt(a));
    // A kind the file lacks stays chosen (and shows nothing) until "Alle Arten".
    int i = artWahl_->findData(art_);
    if (i < 0 && !art_.isEmpty()) {
        artWahl_->addItem(art_, art_);
        i = artWahl_->count() - 1;
    }
    // An index of -1 falls back to the first entry, "Alle Arten".
    artWahl_->setCurrentIndex(std::max(i, 0));
    baut_ = false;

    hinweis_->setText(QStringLiteral("Voll-Import: jeder Export von EquatePlus enth\u00e4lt die ganze Historie und ersetzt "
                                     "die Datei (Depots/") +
                      qt(d->dateiname) +
                      QStringLiteral("); die Vorschau zeigt vorher, was neu ist, was sich ge\u00e4ndert hat und was "
                                     "wegf\u00e4llt. Verteilungen, \u00dcbertragungen und Zustellungen von Aktien sind "
                                     "ohne Erl\u00f6s. Gr\u00fcn sind Erl\u00f6se, rot Steuern und Geb\u00fchren. Einen "
                                     "Gewinn oder Verlust je Verkauf zeigt die App erst, wenn der Export den "
                                     "Einstandspreis enth\u00e4lt; in diesem Export steht er nicht. Betr\u00e4ge in Euro, "
                                     "auch wo EquatePlus eine Fremdw\u00e4hrung nennt (siehe Spalten in der Datei)."));
    // Has to come after setzen, which dropped the filter. It also sets the row count and the
    // table's height.
    filtern();
}

void DepotAnsicht::filtern() {
    tabModell_->filtern(utf8(art_), suche_);
    const int n = tabModell_->rowCount();
    anzahl_->setText(QString::number(n) + QStringLiteral(" Zeilen"));
    tabelle_->setFixedHeight(tabellenHoehe(n));
}

bool DepotAnsicht::eventFilter(QObject* o, QEvent* e) {
    if (o == tabelle_->viewport() && e->type() == QEvent::Resize) spaltenVerteilen();
    // The event is only watched, not consumed, so the table still handles its own resize.
    return QWidget::eventFilter(o, e);
}

// The width each column needs for its title and its figures, with 8 to spare. Kind and instrument
// count only with their titles, as their texts may be cut. It reads the rows the model shows at
// the moment, so it must run before a filter is applied.
std::vector<int> DepotAnsicht::spaltenBedarf() const {
    std::vector<int> b(spaltenAnzahl, 0);
    const QFontMetrics kopf(tabelle_->horizontalHeader()->font());
    QFont fett = tabelle_->font();
    fett.setWeight(QFont::DemiBold);
    const QFontMetrics normal(tabelle_->font()), dick(fett);
    const int n = tabModell_->rowCount();
    for (int c = 0; c < spaltenAnzahl; ++c) {
        auto& w = b[static_cast<std::size_t>(c)];
        w = kopf.horizontalAdvance(QString::fromUtf8(depotSpaltenTitel[c])) + 8;
        if (c == artSp || c == instrumentSp) continue;
        // Ten thousand rows are not measured one by one: a figure's width follows its length,
        // so only the longest texts of the column are.
        qsizetype laengste = 0;
        for (int r = 0; r < n; ++r) laengste = std::max(laengste, tabModell_->text(r, c).size());
        int gemessen = 0;
        for (int r = 0; r < n && gemessen < 40; ++r) {
            const QString t = tabModell_->text(r, c);
            // Texts up to one character shorter than the longest are measured too, since digits
            // and dots differ in width: with a longest of 9, those of 8 and 9 count and those of 7
            // do not. After 40 measured texts the column is done.
            if (t.size() + 1 < laengste) continue;
            ++gemessen;
            w = std::max(w, (c == erloesSp ? dick : normal).horizontalAdvance(t) + 8);
        }
    }
    return b;
}

void DepotAnsicht::spaltenVerteilen() {
    // Figures keep what they need; the names (kind, instrument) give up width first and end in "…".
    const std::vector<int>& bedarf = bedarf_;
    // A resize can arrive before the first file has been measured; there is nothing to share out
    // then.
    if (bedarf.size() != spaltenAnzahl) return;
    std::vector<int> eng(spaltenAnzahl), ideal(spaltenAnzahl);
    for (int c = 0; c < spaltenAnzahl; ++c) {
        const auto i = static_cast<std::size_t>(c);
        const bool name = c == artSp || c == instrumentSp;
        // The names can shrink to 44, the figures not below their measured need.
        eng[i] = name ? 44 : bedarf[i];
        ideal[i] = std::max(depotBreiten[c].second, bedarf[i]);
    }
    int summeEng = 0, summeIdeal = 0;
    for (int c = 0; c < spaltenAnzahl; ++c) {
        summeEng += eng[static_cast<std::size_t>(c)];
        summeIdeal += ideal[static_cast<std::size_t>(c)];
    }
    // If even the narrow widths do not fit, the table stays this wide and the page around it
    // scrolls sideways.
    tabelle_->setMinimumWidth(summeEng + 2 * tabelle_->frameWidth());
    const int platz = tabelle_->viewport()->width();
    QHeaderView* kopf = tabelle_->horizontalHeader();
    for (int c = 0; c < spaltenAnzahl; ++c) {
        if (c == instrumentSp) continue;  // stretches over what is left
        const auto i = static_cast<std::size_t>(c);
        int w = ideal[i];
        // Between the two sums each column gets the same share of its leeway. With sums of 500 and
        // 800 and room for 650, half the leeway is there, so a column of 60 to 80 gets 60 + 20 *
        // 150 / 300 = 70. Fractions are cut off, and the stretching instrument column takes up the
        // rest.
        if (summeIdeal > platz)
            w = platz <= summeEng ? eng[i]
                                  : eng[i] + static_cast<int>(static_cast<long long>(ideal[i] - eng[i]) * (platz - summeEng) /
                                                             std::max(1, summeIdeal - summeEng));
        // Sections that already have the right width are left alone, which spares the view
        // needless layout work during a resize.
        if (kopf->sectionSize(c) != w) kopf->resizeSection(c, w);
    }
}

QString DepotAnsicht::kopfText() const { return name_->text(); }
QString DepotAnsicht::unterzeileText() const { return unterzeile_->text(); }
QString DepotAnsicht::zeilenText() const { return anzahl_->text(); }
QString DepotAnsicht::hinweisText() const { return hinweis_->text(); }
