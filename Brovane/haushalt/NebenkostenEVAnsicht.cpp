/*
 * Shows per month what the cars draw and how it relates to house, grid and PV: key figures,
 * assumption fields, two charts and a table of months. berechnen makes one Stand from the tables,
 * the charges and the assumptions, and anzeigen fills the widgets from it. Changed tables, an
 * edited assumption and the charges read from the folder in the background lead to neuBerechnen,
 * which replaces the Stand and refills the widgets; a change of year only refills the month table.
 * Without a usable meter table at construction the view shows the no-data widget and builds
 * nothing else.
 */
#include "Brovane/haushalt/NebenkostenEVAnsicht.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QLocale>
#include <QScrollArea>
#include <QSettings>
#include <QStackedBarSeries>
#include <QTableView>
#include <QValueAxis>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrent>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Diagramm.h"
#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/SegmentAuswahl.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/ansicht/Zahlfeld.h"
#include "Brovane/ansicht/ZahlText.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/basis/Dezimal.h"
#include "core/haushalt/Zahltext.h"
#include "core/ordner/TilomaOrdner.h"

using namespace haushaltStil;

namespace {

// One assumption field. `schluessel` is the settings key and also the object name of the input, by
// which feld() finds it.
struct Feld {
    const char* schluessel;
    const char* titel;
    const char* einheit;
    double standard;
};
// The order is relied on elsewhere: the constructor reads the members by index 0 to 3, and
// anzeigen fills the inputs from an array in the same order.
constexpr std::array<Feld, 4> felder = {{
    {"evBezugCent", "Strompreis Bezug", "ct/kWh", 30},
    {"evEinspeisungCent", "Einspeisevergütung", "ct/kWh", 8},
    {"evI3", "BMW i3 Vollladungen/Monat", "×", 1},
    {"evIoniq", "Ioniq 6 Vollladungen/Monat", "×", 2},
}};

// Whole numbers; a value that is not finite goes to zahlText as it is.
QString kwh(double v) { return zahlText(std::isfinite(v) ? std::round(v) : v, 0); }

QString euroGanz(double v) { return euroGanzText(v); }

QString euro(double v) { return euroText(v); }

// Blocks side by side as many as fit, the rest in further rows, so that a narrow
// pane (the meter settings open beside the view) neither cuts nor scrolls them.
class BlockRaster : public QWidget {
public:
    BlockRaster(const QString& name, int abstand, QWidget* eltern) : QWidget(eltern), raster_(new QGridLayout(this)) {
        setObjectName(name);
        raster_->setContentsMargins(0, 0, 0, 0);
        raster_->setHorizontalSpacing(abstand);
        raster_->setVerticalSpacing(14);
    }
    // Without a width yet, 10000 is assumed, which leaves room for the blocks in one row;
    // resizeEvent arranges them again for the real width.
    void blockAnfuegen(QWidget* block) {
        bloecke_.push_back(block);
        anordnen(spaltenFuer(width() > 0 ? width() : 10000));
    }
    int spalten() const { return spalten_; }
    // Only the widest block counts for the width, so that the pane can shrink until a single
    // column is left. The width of the present columns would hold it open.
    QSize minimumSizeHint() const override {
        int breit = 0;
        for (QWidget* b : bloecke_) breit = std::max(breit, b->sizeHint().width());
        return {breit, raster_->minimumSize().height()};
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        anordnen(spaltenFuer(width()));
    }
    // Figures filled in later change the blocks' widths: the columns follow.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::LayoutRequest && width() > 0) anordnen(spaltenFuer(width()));
        return QWidget::event(e);
    }

private:
    // Tries a single row first, then fewer columns. Block i sits in column i % n, and a column is
    // as wide as its widest block: widths 100, 60, 80 and 50 with a gap of 20 need 350 in four
    // columns, but 100 + 60 + 80 + 40 = 280 in three, so a width of 300 gives three. The answer is
    // 1 even if nothing fits or there are no blocks, so anordnen never divides by 0.
    int spaltenFuer(int breite) const {
        // The most columns whose widest blocks fit side by side; the figures stay in line across rows.
        const int abstand = raster_->horizontalSpacing();
        const int anzahl = static_cast<int>(bloecke_.size());
        for (int n = anzahl; n > 1; --n) {
            int summe = (n - 1) * abstand;
            for (int c = 0; c < n; ++c) {
                int breit = 0;
                for (int i = c; i < anzahl; i += n) breit = std::max(breit, bloecke_[static_cast<std::size_t>(i)]->sizeHint().width());
                summe += breit;
            }
            if (summe <= breite) return n;
        }
        return 1;
    }
    void anordnen(int spalten) {
        // Stops here if nothing changes, since the updateGeometry below can lead to another
        // LayoutRequest and so back into this method. The count is compared as well, because a
        // block just appended is not in the grid yet even if the number of columns stays the same.
        if (spalten == spalten_ && raster_->count() == static_cast<int>(bloecke_.size())) return;
        spalten_ = spalten;
        for (QWidget* b : bloecke_) raster_->removeWidget(b);
        // QGridLayout keeps a column's stretch after its widgets are gone; the old filler column
        // would otherwise still take space in the new arrangement.
        for (int c = 0; c < raster_->columnCount(); ++c) raster_->setColumnStretch(c, 0);
        for (std::size_t i = 0; i < bloecke_.size(); ++i)
            raster_->addWidget(bloecke_[i], static_cast<int>(i) / spalten, static_cast<int>(i) % spalten,
                               Qt::AlignLeft | Qt::AlignTop);
        // An empty column behind the last one takes the spare width and keeps the blocks to the
        // left.
        raster_->setColumnStretch(spalten, 1);
        updateGeometry();
    }

    QGridLayout* raster_;
    std::vector<QWidget*> bloecke_;
    int spalten_ = 0;
};

// An invalid colour leaves the label's palette alone. The plain text format keeps markup in a
// string from being interpreted.
QLabel* text(const QString& s, QWidget* eltern, Schrift art = Schrift::body, QColor farbe = {}) {
    auto* l = new QLabel(s, eltern);
    l->setTextFormat(Qt::PlainText);
    l->setFont(schrift(art, l->font()));
    if (farbe.isValid()) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, farbe);
        l->setPalette(p);
    }
    return l;
}

// Takes only the family of the fixed-width font; size, weight and slant stay those of `f`.
QFont ziffern(QFont f) {
    f.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    return f;
}

bool kursiv(const EVMonat& m) { return !m.vollstaendig() || m.geschaetzt; }

Diagramm* diagrammAnsicht(QWidget* eltern, Achsenart x) {
    auto* v = new Diagramm(eltern);
    v->wertachseSetzen(Achsenart::zahl);
    v->xAchseSetzen(x);
    v->setMinimumHeight(200);
    v->setMaximumHeight(200);
    return v;
}

// Short month labels, so that two years of months fit under 200 points of chart.
QStringList monatsKategorien(const std::vector<EVMonat>& monate) {
    QStringList k;
    // Month and two-digit year: March 2025 becomes "03/25". The added 100 keeps the remainder from
    // being negative for a year below 0.
    for (const EVMonat& m : monate) k << QString::asprintf("%02d/%02d", static_cast<int>(m.monat), static_cast<int>(((m.jahr % 100) + 100) % 100));
    return k;
}

// The value axis' label is longer than the chart is high: it stands above the chart.
void achsenTitel(QChart* chart, const QString& text) {
    QFont f = chart->titleFont();
    // A font set in pixels reports −1 as its point size; the lower bound then applies.
    f.setPointSizeF(std::max(7.0, QFont().pointSizeF() * 0.85));
    f.setBold(false);
    chart->setTitleFont(f);
    chart->setTitle(text);
}

void monatsAchse(QBarCategoryAxis* x) {
    x->setLabelsAngle(-90);
    QFont f = x->labelsFont();
    f.setPointSizeF(std::max(6.5, QFont().pointSizeF() * 0.75));
    x->setLabelsFont(f);
}

}  // namespace

// --- monthly table -----------------------------------------------------------------

void EVMonateModell::setzen(std::vector<EVMonat> monate, EVPreise preise) {
    // Months and prices are swapped within one reset, because the saving in the last column is
    // worked out from both whenever it is read.
    beginResetModel();
    monate_ = std::move(monate);
    preise_ = preise;
    endResetModel();
}

// Alignment and font are answered for all columns first. Column 8 then answers for itself, as it
// alone has a colour of its own; for the others only the text is left.
QVariant EVMonateModell::data(const QModelIndex& i, int rolle) const {
    if (!i.isValid() || i.row() >= static_cast<int>(monate_.size())) return {};
    const EVMonat& m = monate_[static_cast<std::size_t>(i.row())];
    const int s = i.column();
    if (rolle == Qt::TextAlignmentRole)
        return s == 0 ? QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter) : QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (rolle == Qt::FontRole) {
        QFont f = s == 0 ? QFont() : ziffern(QFont());
        f.setItalic(s != 8 && kursiv(m));
        return f;
    }
    if (s == 8) {
        // Without energy that could be moved to the surplus there is nothing to save, so the cell
        // shows a muted dash and no amount.
        const bool etwas = m.verschiebbar() > 0;
        if (rolle == Qt::ForegroundRole) return etwas ? gruen() : sekundaer();
        if (rolle == Qt::DisplayRole) return etwas ? euro(m.ersparnis(preise_)) : QStringLiteral("–");
        return {};
    }
    if (rolle != Qt::DisplayRole) return {};
    switch (s) {
        case 0: return NebenkostenEVAnsicht::monatsLabel(m.jahr, m.monat);
        case 1: return kwh(m.gesamt);
        case 2: return kwh(m.ev);
        case 3: return kwh(m.haus());
        case 4: return kwh(m.netz);
        case 5: return kwh(m.pv);
        case 6: return kwh(m.ueberschuss());
        case 7: return kwh(m.evNetz());
        default: return {};
    }
}

QVariant EVMonateModell::headerData(int abschnitt, Qt::Orientation o, int rolle) const {
    // Units and the last word on a second line: nine columns of one-line titles do not fit the
    // pane beside the sidebar ("EV aus Netz kWh" was cut).
    static const std::array<const char*, 9> titel = {"Monat",          "Gesamt\nkWh",      "EV\nkWh",
                                                     "Haus\nkWh",      "Netz\nkWh",        "PV\nkWh",
                                                     "Überschuss\nkWh", "EV aus Netz\nkWh", "Mit PV-Wallbox\nspart"};
    if (o != Qt::Horizontal || abschnitt < 0 || abschnitt >= 9) return {};
    if (rolle == Qt::DisplayRole) return QString::fromUtf8(titel[static_cast<std::size_t>(abschnitt)]);
    if (rolle == Qt::TextAlignmentRole)
        return abschnitt == 0 ? QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter) : QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

// --- view --------------------------------------------------------------------------

QString NebenkostenEVAnsicht::monatsLabel(std::int64_t jahr, std::int64_t monat) {
    static const std::array<const char*, 12> kurz = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun",
                                                     "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
    // A month outside 1 to 12 would read past the array; only the year is shown then.
    // tabelleAnzeigen recognises a month by this text, so it must stay different for different
    // months.
    if (monat < 1 || monat > 12) return QString::number(jahr);
    return QString::fromUtf8(kurz[static_cast<std::size_t>(monat - 1)]) + QLatin1Char(' ') + QString::number(jahr);
}

// 28 is the row height set in the constructor. With a header of 40, 12 rows give 336 + 40 + 8 =
// 384; 21 rows would need 636 and are held at 620, from where the table scrolls.
int NebenkostenEVAnsicht::tabellenHoehe(int zeilen, int kopf) { return std::min(zeilen * 28 + kopf + 8, 620); }

// Static and without widgets: the figures come from the arguments, not from the view's state.
// Nothing comes back if the meter table is missing or cannot be evaluated; a missing charging
// table does not stop it.
std::optional<NebenkostenEVAnsicht::Stand> NebenkostenEVAnsicht::berechnen(const TilomaDaten& daten,
                                                                          const EVLadungen& jsonLadungen,
                                                                          const EVAnnahme& annahme, const EVPreise& preise,
                                                                          Zeitpunkt jetzt) {
    auto it = daten.tabellen().find("Nebenkosten");
    if (it == daten.tabellen().end()) return std::nullopt;
    auto a = NebenkostenAuswertung::ausTabelle(it->second, Kalender{}, jetzt);
    if (!a) return std::nullopt;
    std::optional<Tabelle> ladetabelle;
    if (auto l = daten.tabellen().find("EVLadungen"); l != daten.tabellen().end()) ladetabelle = l->second;
    EVLadungen ausTabelle = EVLadungen::ausTabelle(ladetabelle, a->kalender);
    Stand s;
    // The table wins as soon as it holds charges or cars. `jsonLadungen` is used only if it has
    // neither; the two are never merged.
    s.ausTabelle = !(ausTabelle.istLeer() && ausTabelle.autos.empty());
    a->ev = s.ausTabelle ? std::move(ausTabelle) : jsonLadungen;
    s.monate = EVAuswertung::berechnen(*a, annahme).monate;
    // Key figures and saving cover this window, while charts, years and month table use all
    // months.
    s.fenster = EVAuswertung::letzteZwoelfMonate(s.monate);
    s.summe = EVAuswertung::summe(s.fenster);
    for (const EVMonat& m : s.fenster) s.ersparnis += m.ersparnis(preise);
    // The set sorts the years and drops repeats; the picker's segments follow this order.
    std::set<std::int64_t> jahre;
    for (const EVMonat& m : s.monate) jahre.insert(m.jahr);
    s.jahre.assign(jahre.begin(), jahre.end());
    return s;
}

NebenkostenEVAnsicht::NebenkostenEVAnsicht(TilomaDaten& daten, QSettings* eigeneEinstellungen, HaushaltUhr uhr, QWidget* eltern)
    : QWidget(eltern), daten_(daten), einstellungen_(eigeneEinstellungen), uhr_(std::move(uhr)),
      generation_(std::make_shared<std::uint64_t>(0)) {
    setObjectName("NebenkostenEVAnsicht");
    if (!uhr_) uhr_ = [] { return std::chrono::system_clock::now(); };
    // Falls back to the field's default if the stored value is not a number or not finite.
    auto lesen = [this](const Feld& f) {
        bool ok = false;
        const double w = einstellungen().value(QString::fromUtf8(f.schluessel), f.standard).toDouble(&ok);
        return ok && std::isfinite(w) ? w : f.standard;
    };
    bezugCent_ = lesen(felder[0]);
    einspeisungCent_ = lesen(felder[1]);
    i3_ = lesen(felder[2]);
    ioniq_ = lesen(felder[3]);

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // Calculated before any widget is built, to decide between the two forms of the view. The
    // charges from the folder are not read yet and arrive later through jsonLaden.
    stand_ = berechnen(daten_, jsonLadungen_, {{{"i3", i3_}, {"ioniq", ioniq_}}, abJahr, abMonat}, preise(),
                       Kalender::sekunden(uhr_()));
    // On this path the content widgets and the connections are not made; the methods below test
    // stand_, inhalt_ or tabelle_ for that reason.
    if (!stand_) {
        keineDaten_ = KeinInhalt::keineDaten(this);
        l->addWidget(keineDaten_);
        return;
    }

    auto* rollen = new QScrollArea(this);
    rollen->setObjectName("EVRollen");
    rollen->setWidgetResizable(true);
    rollen->setFrameShape(QFrame::NoFrame);
    l->addWidget(rollen);
    inhalt_ = new QWidget;
    auto* spalte = new QVBoxLayout(inhalt_);
    spalte->setContentsMargins(20, 20, 20, 20);
    spalte->setSpacing(22);

    hinweis_ = text(QStringLiteral("Es gibt noch keine zwölf vollständigen Monate; die Kennzahlen unten gelten für die vorhandenen."),
                    inhalt_, Schrift::body, sekundaer());
    hinweis_->setObjectName("HinweisZwoelf");
    hinweis_->setWordWrap(true);
    spalte->addWidget(hinweis_);

    // The blocks start without figures; anzeigen writes them into kennWerte_ and kennZeilen_ by
    // index, so the titles here and the entries in kennzahlen() must keep the same order. The last
    // one, the saving, is set larger and in green.
    auto* kennRaster = new BlockRaster(QStringLiteral("Kennzahlen"), 28, inhalt_);
    const std::array<const char*, 5> kennTitel = {"EV je Monat", "EV-Anteil", "PV-Überschuss", "EV aus dem Netz",
                                                  "Wallbox mit PV spart"};
    for (std::size_t k = 0; k < kennTitel.size(); ++k) {
        auto* blockWidget = new QWidget(kennRaster);
        auto* block = new QVBoxLayout(blockWidget);
        block->setContentsMargins(0, 0, 0, 0);
        block->setSpacing(2);
        block->addWidget(text(QString::fromUtf8(kennTitel[k]), blockWidget, Schrift::caption, sekundaer()));
        auto* wert = text({}, blockWidget, k == 4 ? Schrift::title2 : Schrift::title3, k == 4 ? gruen() : QColor());
        wert->setObjectName(QStringLiteral("Kennzahl %1").arg(k));
        QFont wf = ziffern(wert->font());
        if (k == 4) wf.setWeight(QFont::DemiBold);
        wert->setFont(wf);
        auto* unten = text({}, blockWidget, Schrift::caption2, sekundaer());
        block->addWidget(wert);
        block->addWidget(unten);
        kennWerte_.push_back(wert);
        kennZeilen_.push_back(unten);
        kennRaster->blockAnfuegen(blockWidget);
    }
    spalte->addWidget(kennRaster);

    auto* annahmen = new QGroupBox(QStringLiteral("Annahmen"), inhalt_);
    annahmen->setObjectName("Annahmen");
    auto* al = new QVBoxLayout(annahmen);
    auto* feldRaster = new BlockRaster(QStringLiteral("Annahmefelder"), 24, annahmen);
    for (const Feld& f : felder) {
        auto* blockWidget = new QWidget(feldRaster);
        auto* block = new QVBoxLayout(blockWidget);
        block->setContentsMargins(0, 0, 0, 0);
        block->setSpacing(2);
        block->addWidget(text(QString::fromUtf8(f.titel), annahmen, Schrift::caption, sekundaer()));
        auto* zeile = new QHBoxLayout;
        // Prices and monthly charges: 0 and above, as precise as typed.
        Zahlregel regel;
        regel.bereich = Zahlregel::Bereich::nichtNegativ;
        regel.hoechstens = Dezimal(100000);
        auto* eingabe = new Zahlfeld(annahmen, regel);
        const QString schluessel = QString::fromUtf8(f.schluessel);
        eingabe->setObjectName(schluessel);
        eingabe->setAccessibleName(QString::fromUtf8(f.titel));
        eingabe->setAlignment(Qt::AlignRight);
        eingabe->setFixedWidth(60);
        // Reacts when editing ends and not while typing, because an accepted value is stored and
        // recalculates the whole view.
        connect(eingabe, &QLineEdit::editingFinished, this, [this, eingabe, schluessel] {
            // A text the field refuses stays marked and changes nothing.
            if (const auto w = eingabe->wert()) einstellungSetzen(schluessel, w->alsDouble());
        });
        felder_.push_back(eingabe);
        zeile->addWidget(eingabe);
        zeile->addWidget(text(QString::fromUtf8(f.einheit), annahmen, Schrift::body, sekundaer()));
        block->addLayout(zeile);
        feldRaster->blockAnfuegen(blockWidget);
    }
    al->addWidget(feldRaster);
    auto* annahmeText = text(QStringLiteral("Die Vollladungen gelten bis Oktober 2026, ab November 2026 zählen die Ladungen aus der "
                                            "Tabelle (EVLadungen)."),
                             annahmen, Schrift::caption, sekundaer());
    annahmeText->setWordWrap(true);
    al->addWidget(annahmeText);
    spalte->addWidget(annahmen);

    verbrauch_ = diagrammAnsicht(inhalt_, Achsenart::zahl);
    verbrauch_->setObjectName("Verbrauchsdiagramm");
    netz_ = diagrammAnsicht(inhalt_, Achsenart::tag);
    netz_->setObjectName("NetzPVDiagramm");
    spalte->addWidget(verbrauch_);
    spalte->addWidget(netz_);

    auto* jahrReihe = new QHBoxLayout;
    jahrAuswahl_ = new SegmentAuswahl(QStringLiteral("Jahr"), inhalt_);
    jahrAuswahl_->setObjectName("Jahr");
    jahrAuswahl_->setMaximumWidth(420);
    // Segment 0 is "Alle" and stands for year 0; segment i is jahre[i - 1]. With 2024 and 2025,
    // segment 2 selects 2025. An index out of range also selects all years.
    connect(jahrAuswahl_, &SegmentAuswahl::gewaehltGeaendert, this, [this](int i) {
        if (!stand_) return;
        jahrSetzen(i <= 0 || i > static_cast<int>(stand_->jahre.size()) ? 0 : stand_->jahre[static_cast<std::size_t>(i - 1)]);
    });
    jahrReihe->addWidget(jahrAuswahl_);
    jahrReihe->addStretch(1);
    spalte->addLayout(jahrReihe);

    modell_ = new EVMonateModell(this);
    tabelle_ = new QTableView(inhalt_);
    tabelle_->setObjectName("EVMonate");
    tabelle_->setModel(modell_);
    tabelle_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabelle_->setSelectionMode(QAbstractItemView::SingleSelection);
    tabelle_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelle_->verticalHeader()->hide();
    tabelle_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tabelle_->verticalHeader()->setDefaultSectionSize(28);
    {
        // Two lines of title; no column narrower than its longest title line.
        QHeaderView* kopf = tabelle_->horizontalHeader();
        const QFontMetrics m(kopf->font());
        int breiteste = 0;
        for (int c = 0; c < modell_->columnCount(); ++c)
            for (const QString& z : modell_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().split(u'\n'))
                breiteste = std::max(breiteste, m.horizontalAdvance(z));
        kopf->setFixedHeight(2 * m.height() + 8);
        // The titles are measured in the plain font: a selected month does not turn them bold.
        kopf->setHighlightSections(false);
        kopf->setSectionResizeMode(QHeaderView::Stretch);
        // Has to follow the call for all columns, which would set the month column back to
        // Stretch.
        kopf->setSectionResizeMode(0, QHeaderView::Interactive);
        kopf->setMinimumSectionSize(std::max(70, breiteste + 8));
    }
    tabelle_->setColumnWidth(0, 80);
    tabelle_->setShowGrid(false);
    tabelle_->setAlternatingRowColors(true);
    spalte->addWidget(tabelle_);

    auto* erklaerung = text(
        QStringLiteral("So wird gerechnet: Aus der PV gedeckt = Gesamt − Netz, Überschuss = PV − aus der PV gedeckt (wird "
                       "eingespeist). Die Autos laden im Schnitt wie das Haus; ihr Netzanteil = EV × Netz ÷ Gesamt. Eine "
                       "Wallbox, die nur aus dem Überschuss lädt, nähme dem Netz davon so viel ab, wie der Überschuss des "
                       "Monats hergibt, und spart dafür (Bezug − Einspeisevergütung) je kWh. Das sind Monatswerte: Der "
                       "Überschuss fällt mittags an, die Autos müssten dann am Haus hängen, darum ist die Zahl eine obere "
                       "Grenze. Kursive Monate sind noch nicht vollständig oder geschätzt (Annahme)."),
        inhalt_, Schrift::caption, sekundaer());
    erklaerung->setWordWrap(true);
    spalte->addWidget(erklaerung);
    spalte->addStretch(1);
    rollen->setWidget(inhalt_);

    Leiste::titelSetzen(this, QStringLiteral("Nebenkosten"), QStringLiteral("EV und PV"));
    // Connected once the widgets are complete, since neuBerechnen fills them. The first figures
    // are shown at once; the charges from the folder follow when the background read ends.
    connect(&daten_, &TilomaDaten::tabellenChanged, this, &NebenkostenEVAnsicht::neuBerechnen);
    anzeigen();
    jsonLaden();
}

NebenkostenEVAnsicht::~NebenkostenEVAnsicht() = default;

// Settings passed to the constructor win; otherwise an own object is created at the first use and
// kept. The constructor already comes here through `lesen`.
QSettings& NebenkostenEVAnsicht::einstellungen() const {
    if (einstellungen_) return *einstellungen_;
    if (!eigene_) eigene_ = std::make_unique<QSettings>();
    return *eigene_;
}

// Null for an unknown key, and if the view was built without inputs.
QLineEdit* NebenkostenEVAnsicht::feld(const QString& schluessel) const {
    for (QLineEdit* f : felder_)
        if (f->objectName() == schluessel) return f;
    return nullptr;
}

// Updates the member, stores the value, then recalculates. An unknown key returns before anything
// is stored. anzeigen refills the inputs from the members, so a value set from outside also
// appears in its field.
void NebenkostenEVAnsicht::einstellungSetzen(const QString& schluessel, double wert) {
    if (!std::isfinite(wert)) return;
    if (schluessel == QLatin1String("evBezugCent")) bezugCent_ = wert;
    else if (schluessel == QLatin1String("evEinspeisungCent")) einspeisungCent_ = wert;
    else if (schluessel == QLatin1String("evI3")) i3_ = wert;
    else if (schluessel == QLatin1String("evIoniq")) ioniq_ = wert;
    else return;
    einstellungen().setValue(schluessel, wert);
    neuBerechnen();
}

// The same year stops here, which also ends the circle if the picker reports back a choice made
// through wahlSetzen. Without a table the year is only remembered.
void NebenkostenEVAnsicht::jahrSetzen(std::int64_t jahr) {
    if (jahr == jahr_) return;
    jahr_ = jahr;
    if (tabelle_) tabelleAnzeigen();
}

// A value that does not convert becomes 0, which stands for all years. The year is set before the
// picker moves, so that a signal from it finds nothing left to do.
void NebenkostenEVAnsicht::wahlSetzen(const QVariant& wahl) {
    jahrSetzen(wahl.toLongLong());
    // Before the first figures the picker takes the year when they arrive.
    if (!stand_) return;
    for (std::size_t i = 0; i < stand_->jahre.size(); ++i)
        if (stand_->jahre[i] == jahr_) jahrAuswahl_->waehlen(static_cast<int>(i) + 1);
}

// Goes backwards through the months, so the table runs opposite to the charts; year 0 lets all of
// them through.
std::vector<EVMonat> NebenkostenEVAnsicht::gezeigteMonate() const {
    std::vector<EVMonat> v;
    if (!stand_) return v;
    for (auto it = stand_->monate.rbegin(); it != stand_->monate.rend(); ++it)
        if (jahr_ == 0 || it->jahr == jahr_) v.push_back(*it);
    return v;
}

std::vector<NebenkostenEVAnsicht::Kennzahl> NebenkostenEVAnsicht::kennzahlen() const {
    if (!stand_) return {};
    const auto& s = stand_->summe;
    // At least 1, so that an empty window gives 0 and not a division by zero. With 2400 kWh for
    // the cars over 12 months the first figure is 200 kWh; of 6000 kWh in total that is a share of
    // 40 %.
    const double n = static_cast<double>(std::max<std::int64_t>(s.monate, 1));
    const double anteil = s.gesamt > 0 ? s.ev / s.gesamt * 100 : 0;
    return {
        {QStringLiteral("EV je Monat"), kwh(s.ev / n) + QStringLiteral(" kWh"), QStringLiteral("Haus ") + kwh(s.haus / n) + QStringLiteral(" kWh")},
        {QStringLiteral("EV-Anteil"), zahlText(std::round(anteil), 0) + QStringLiteral("\u00A0%"), QStringLiteral("vom Gesamtverbrauch")},
        {QStringLiteral("PV-Überschuss"), kwh(s.ueberschuss) + QStringLiteral(" kWh"),
         QStringLiteral("in ") + QString::number(s.monate) + QStringLiteral(" Monaten eingespeist")},
        {QStringLiteral("EV aus dem Netz"), kwh(s.evNetz) + QStringLiteral(" kWh"),
         QStringLiteral("davon ") + kwh(s.verschiebbar) + QStringLiteral(" kWh aus dem Überschuss möglich")},
        {QStringLiteral("Wallbox mit PV spart"), euroGanz(stand_->ersparnis) + QStringLiteral(" im Jahr"),
         QStringLiteral("bei ") + zahlText(bezugCent_, 1) + QStringLiteral(" ct Bezug, ") + zahlText(einspeisungCent_, 1) +
             QStringLiteral(" ct Einspeisung")},
    };
}

// If the evaluation fails, an empty Stand is kept and not an empty optional: anzeigen returns at
// once without a Stand and would leave the old figures standing. The signal comes last, so that
// listeners find the new figures.
void NebenkostenEVAnsicht::neuBerechnen() {
    auto neu = berechnen(daten_, jsonLadungen_, {{{"i3", i3_}, {"ioniq", ioniq_}}, abJahr, abMonat}, preise(),
                         Kalender::sekunden(uhr_()));
    // The content stays while the view lives; a table that went away shows no months.
    stand_ = neu ? std::move(neu) : std::optional<Stand>(Stand{});
    if (inhalt_) anzeigen();
    emit neuBerechnet();
}

void NebenkostenEVAnsicht::anzeigen() {
    if (!stand_ || !inhalt_) return;
    hinweis_->setVisible(stand_->fenster.size() < 12);
    const auto k = kennzahlen();
    for (std::size_t i = 0; i < k.size() && i < kennWerte_.size(); ++i) {
        kennWerte_[i]->setText(k[i].wert);
        kennZeilen_[i]->setText(k[i].darunter);
    }
    const std::array<double, 4> werte = {bezugCent_, einspeisungCent_, i3_, ioniq_};
    // As many decimals as stored: "12,345" stays 12,345, "0,004" is not shown as 0.
    for (std::size_t i = 0; i < felder_.size(); ++i)
        if (auto* feld = qobject_cast<Zahlfeld*>(felder_[i])) feld->wertSetzen(std::isfinite(werte[i]) ? Dezimal::lesen(Zahltext::kurz(werte[i])) : std::nullopt);

    // Consumption: house and cars stacked per month.
    std::vector<double> haus, ev, netz, pv, ueberschuss, tage;
    // One pass fills all series, so index i means the same month in each of them and in
    // monatsKategorien. `tage` holds the day number of the first of the month as the x position of
    // the lines.
    for (const EVMonat& m : stand_->monate) {
        haus.push_back(m.haus());
        ev.push_back(m.ev);
        netz.push_back(m.netz);
        pv.push_back(m.pv);
        ueberschuss.push_back(m.ueberschuss());
        tage.push_back(static_cast<double>(Tag::tageszahl(m.jahr, m.monat, 1)));
    }
    const QString verbrauchTitel = QStringLiteral("kWh je Monat, Verbrauch: Haus und EV");
    verbrauch_->titelSetzen(verbrauchTitel);
    verbrauch_->setzen(Diagramm::Art::gestapelt,
                       {{QStringLiteral("Haus"), haus, {}, grau()}, {QStringLiteral("EV"), ev, {}, blau()}},
                       monatsKategorien(stand_->monate));
    achsenTitel(verbrauch_->chart(), verbrauchTitel);
    for (QAbstractAxis* x : verbrauch_->chart()->axes(Qt::Horizontal))
        if (auto* k = qobject_cast<QBarCategoryAxis*>(x)) monatsAchse(k);
    // Grid, PV and surplus as lines over the same months.
    const QString netzTitel = QStringLiteral("kWh je Monat: Netz, PV, PV-Überschuss");
    netz_->titelSetzen(netzTitel);
    netz_->setzen(Diagramm::Art::linie,
                  {{QStringLiteral("Netz"), netz, tage, rot()},
                   {QStringLiteral("PV"), pv, tage, orange()},
                   {QStringLiteral("Überschuss"), ueberschuss, tage, gruen()}});
    achsenTitel(netz_->chart(), netzTitel);
    // The date axis labelled like the bars' months, every third month.
    for (QAbstractAxis* a : netz_->chart()->axes(Qt::Horizontal)) {
        auto* k = qobject_cast<QCategoryAxis*>(a);
        if (!k || tage.empty()) continue;
        // The labels already on the axis are dropped first; then months 0, 3, 6 and so on get
        // theirs at the day number of their first. QCategoryAxis takes a label only once and only
        // at rising values, so this needs the old labels gone and the months in ascending order.
        for (const QString& alt : k->categoriesLabels()) k->remove(alt);
        const QStringList namen = monatsKategorien(stand_->monate);
        for (std::size_t i = 0; i < tage.size(); i += 3) k->append(namen[static_cast<int>(i)], tage[i]);
        k->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        // With a single month both ends would coincide; the range is then held one day wide.
        k->setRange(tage.front(), std::max(tage.back(), tage.front() + 1));
        k->setStartValue(tage.front());
    }
    for (QChart* c : {verbrauch_->chart(), netz_->chart()}) {
        c->legend()->setAlignment(Qt::AlignRight);
        c->legend()->setVisible(true);
    }
    // Qt Charts lays the legend out only on the next change of the chart's size.
    for (Diagramm* d : {verbrauch_, netz_}) d->chart()->resize(d->chart()->size() + QSizeF(0, 1));

    QStringList jahre{QStringLiteral("Alle")};
    int gewaehlt = 0;
    for (std::size_t i = 0; i < stand_->jahre.size(); ++i) {
        jahre << QString::number(stand_->jahre[i]);
        if (stand_->jahre[i] == jahr_) gewaehlt = static_cast<int>(i) + 1;
    }
    // A chosen year that is gone keeps the table empty, as chosen; the picker shows "Alle" then.
    jahrAuswahl_->segmenteSetzen(jahre, gewaehlt);
    tabelleAnzeigen();
}

void NebenkostenEVAnsicht::tabelleAnzeigen() {
    const auto monate = gezeigteMonate();
    const int n = static_cast<int>(monate.size());
    // New figures (the phone's data, a setting) keep the chosen month where it is still shown.
    const QModelIndex vorher = tabelle_->selectionModel() ? tabelle_->selectionModel()->currentIndex() : QModelIndex();
    // Read before setzen, because the model reset clears the selection and invalidates the index.
    // The month is kept as its label, since its row may change with the year or with new months.
    const QString gewaehlt = tabelle_->selectionModel() && tabelle_->selectionModel()->hasSelection() && vorher.isValid()
                                 ? vorher.siblingAtColumn(0).data().toString()
                                 : QString();
    modell_->setzen(monate, preise());
    tabelle_->setFixedHeight(tabellenHoehe(n, tabelle_->horizontalHeader()->height()));
    if (gewaehlt.isEmpty()) return;
    // If the month is no longer shown, no row matches and nothing is selected.
    for (int r = 0; r < modell_->rowCount(); ++r)
        if (modell_->index(r, 0).data().toString() == gewaehlt) {
            tabelle_->selectionModel()->setCurrentIndex(modell_->index(r, 0),
                                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            break;
        }
}

// Reads the charges on a worker thread and brings them back through the watcher, whose `finished`
// is handled in the view's thread. Without a folder nothing is read and jsonLadungen_ stays as it
// is.
void NebenkostenEVAnsicht::jsonLaden() {
    const auto& ordner = daten_.ordnerURL();
    if (!ordner) return;
    // The number of this read. If a second one starts before the first ends, generation_ is 2 when
    // result 1 arrives, and that result is dropped.
    const std::uint64_t nummer = ++*generation_;
    const std::filesystem::path wurzel = *ordner;
    // A child of the view, which is also the context of the connection: if the view goes first,
    // the lambda holding `this` is not called.
    auto* beobachter = new QFutureWatcher<EVLadungen>(this);
    connect(beobachter, &QFutureWatcher<EVLadungen>::finished, this, [this, beobachter, nummer] {
        beobachter->deleteLater();
        // Only the newest read counts.
        if (nummer != *generation_) return;
        jsonLadungen_ = beobachter->result();
        jsonGeladen_ = true;
        neuBerechnen();
    });
    // Started after the connect, so that `finished` cannot be missed. The worker captures a copy
    // of the path and no member, so it may outlast the view. If no bytes come back, the result is
    // an empty set of charges.
    beobachter->setFuture(QtConcurrent::run([wurzel] {
        const auto bytes = TilomaOrdner(wurzel).tilomaJsonLesen();
        return bytes ? EVLadungen::ausJSON(*bytes, Kalender{}) : EVLadungen{};
    }));
}
