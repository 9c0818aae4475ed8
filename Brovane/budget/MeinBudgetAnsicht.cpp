/*
 * Reads the budget from Tiloma.json and shows it in two widgets: a scrolling month page and a
 * table that switches between bookings and planning. Each widget owns a MeinBudgetLader, whose
 * laden() reads and parses on a worker thread and whose fertig signal makes the widget's
 * zeichnen() rebuild its view. Until the first load is done the loader reports not loaded, and
 * zeichnen() shows a busy bar instead of the empty notice. The item models copy what they show, so
 * a later load cannot pull data from under a view. Amounts are integer cents until telefonGeld()
 * turns them into text.
 */
#include "Brovane/budget/MeinBudgetAnsicht.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFrame>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLinearGradient>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cstdio>
#include <map>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/BereichAnsicht.h"
#include "Brovane/ansicht/Diagramm.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/SegmentAuswahl.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/ordner/TilomaOrdner.h"

namespace {

// The 2 places the decimal point two digits from the right, so 1234 cents become 12.34 before
// formatting.
QString telefonGeld(std::int64_t cent) { return euroText(Dezimal::ausMantisse(cent, 2)); }
QColor telefonGruen() { return QColor(0x2e, 0x8b, 0x3d); }

// Plain text is forced because names and titles come from the file, and a QLabel would otherwise
// guess rich text from their content. The size is a factor on the label's own font, which is left
// untouched for the default arguments.
QLabel* telefonText(const QString& t, QWidget* eltern, double groesse = 1.0, bool fett = false) {
    auto* l = new QLabel(t, eltern);
    l->setTextFormat(Qt::PlainText);
    if (groesse != 1.0 || fett) {
        QFont f = l->font();
        f.setPointSizeF(f.pointSizeF() * groesse);
        if (fett) f.setWeight(QFont::DemiBold);
        l->setFont(f);
    }
    return l;
}

// Sets the WindowText role, the one a QLabel draws with by default. telefonGrau() switches the
// label to another role, so a colour set here would not show on a label greyed that way.
void telefonFaerben(QLabel* l, const QColor& c) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
}

// Returns the label it was given so calls can be nested. The 0.85 multiplies the present size, so
// a second call on the same label would shrink it again.
QLabel* telefonGrau(QLabel* l, bool klein = true) {
    l->setForegroundRole(QPalette::PlaceholderText);
    if (klein) {
        QFont f = l->font();
        f.setPointSizeF(f.pointSizeF() * 0.85);
        l->setFont(f);
    }
    return l;
}

// A label above its amount.
QWidget* telefonZahl(const QString& titel, std::int64_t cent, std::optional<QColor> farbe, bool betont, QWidget* eltern) {
    auto* w = new QWidget(eltern);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    v->addWidget(telefonGrau(telefonText(titel, w)));
    auto* b = telefonText(telefonGeld(cent), w, betont ? 1.6 : 1.35, betont);
    // The name does more than help a lookup: the wrapping pass at the end of the month page's
    // zeichnen() leaves named labels on one line, so an amount is not broken.
    b->setObjectName("betrag");
    if (farbe) telefonFaerben(b, *farbe);
    v->addWidget(b);
    return w;
}

// Sorts a copy newest first. The dates are compared as text, which gives calendar order only for
// dates written year first with padded numbers. The stable sort keeps bookings of the same day in
// the budget's own order.
std::vector<MeinBudget::Buchung> tabellenReihenfolge(const MeinBudget& b) {
    std::vector<MeinBudget::Buchung> v = b.buchungen;
    std::stable_sort(v.begin(), v.end(), [](const auto& x, const auto& y) { return x.datum > y.datum; });
    return v;
}

class BuchungenModell : public QAbstractTableModel {
public:
    BuchungenModell(const MeinBudget& b, QObject* eltern)
        : QAbstractTableModel(eltern), buchungen_(tabellenReihenfolge(b)), aus_(b.ausgabenKategorien), ein_(b.einnahmenKategorien) {}
    // A valid parent means a cell is asked for children; a flat table has to answer 0 there.
    int rowCount(const QModelIndex& e = {}) const override { return e.isValid() ? 0 : static_cast<int>(buchungen_.size()); }
    int columnCount(const QModelIndex& e = {}) const override { return e.isValid() ? 0 : 4; }
    QVariant headerData(int s, Qt::Orientation o, int rolle) const override {
        static const char* k[] = {"Datum", "Titel", "Kategorie", "Betrag"};
        if (o == Qt::Horizontal && rolle == Qt::DisplayRole && s >= 0 && s < 4) return QString(k[s]);
        return {};
    }
    QVariant data(const QModelIndex& i, int rolle) const override {
        if (!i.isValid() || i.row() >= rowCount()) return {};
        const auto& b = buchungen_[static_cast<std::size_t>(i.row())];
        if (rolle == Qt::DisplayRole) {
            switch (i.column()) {
                case 0: return qt(b.datum);
                case 1: return b.titel.empty() ? QStringLiteral("–") : qt(b.titel);
                // Category indexes count within two separate lists, and the sign picks the list:
                // index 0 with +500 is the first income category, with -500 the first spending
                // category. Zero counts as spending, as in the month page's sums.
                case 2: return MeinBudgetAnsicht::kategorieName(b.betrag > 0 ? ein_ : aus_, b.kategorie);
                case 3: return telefonGeld(b.betrag);
            }
        }
        if (rolle == Qt::ForegroundRole && i.column() == 3) return b.betrag < 0 ? negativFarbe() : telefonGruen();
        // Cast to int because the combined alignment flags do not convert to a QVariant by
        // themselves.
        if (rolle == Qt::TextAlignmentRole && i.column() == 3) return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }

private:
    std::vector<MeinBudget::Buchung> buchungen_;
    std::vector<MeinBudget::Kategorie> aus_, ein_;
};

class PlanModell : public QAbstractTableModel {
public:
    // The plan is turned into text rows once, here; data() only picks fields from them.
    PlanModell(const MeinBudget::Plan& p, QObject* eltern) : QAbstractTableModel(eltern), zeilen_(MeinBudgetTabelle::planZeilen(p)) {}
    int rowCount(const QModelIndex& e = {}) const override { return e.isValid() ? 0 : static_cast<int>(zeilen_.size()); }
    int columnCount(const QModelIndex& e = {}) const override { return e.isValid() ? 0 : 7; }
    QVariant headerData(int s, Qt::Orientation o, int rolle) const override {
        static const char* k[] = {"Art", "Name", "Betrag", "Alle (Monate)", "Kategorie", "Start", "Ende"};
        if (o == Qt::Horizontal && rolle == Qt::DisplayRole && s >= 0 && s < 7) return QString(k[s]);
        return {};
    }
    QVariant data(const QModelIndex& i, int rolle) const override {
        if (!i.isValid() || i.row() >= rowCount()) return {};
        const auto& z = zeilen_[static_cast<std::size_t>(i.row())];
        if (rolle == Qt::DisplayRole) {
            // The order must match the headings above. The column indexes this array unchecked, so
            // the 7 in columnCount() has to change together with it.
            const std::string* f[] = {&z.art, &z.name, &z.betrag, &z.alle, &z.kategorie, &z.start, &z.ende};
            return qt(*f[i.column()]);
        }
        if (rolle == Qt::TextAlignmentRole && (i.column() == 2 || i.column() == 3)) return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }

private:
    std::vector<MeinBudgetTabelle::PlanZeile> zeilen_;
};

// The month's bookings on the page: day, title, category, amount.
class MonatsModell : public QAbstractTableModel {
public:
    // The small font and the grey are handed in because a model has no font or palette of its own.
    // They keep the values of the moment the page was drawn.
    MonatsModell(std::vector<MeinBudget::Buchung> b, std::vector<MeinBudget::Kategorie> aus,
                 std::vector<MeinBudget::Kategorie> ein, QFont klein, QColor grau, QObject* eltern)
        : QAbstractTableModel(eltern), b_(std::move(b)), aus_(std::move(aus)), ein_(std::move(ein)), klein_(klein), grau_(grau) {}
    int rowCount(const QModelIndex& e = {}) const override { return e.isValid() ? 0 : static_cast<int>(b_.size()); }
    int columnCount(const QModelIndex& e = {}) const override { return e.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex& i, int rolle) const override {
        if (!i.isValid() || i.row() >= rowCount()) return {};
        const auto& x = b_[static_cast<std::size_t>(i.row())];
        const QString kat = MeinBudgetAnsicht::kategorieName(x.betrag > 0 ? ein_ : aus_, x.kategorie);
        switch (rolle) {
            case Qt::DisplayRole:
                // Every branch of this inner switch returns, so a display request cannot fall
                // through into the colour case below. A new column needs its own return too.
                switch (i.column()) {
                    // Keeps the last two characters, so a date ending in "-07" shows as "07."; a
                    // text shorter than two characters is taken whole, which also keeps substr()
                    // within range.
                    case 0: return qt(x.datum.size() >= 2 ? x.datum.substr(x.datum.size() - 2) : x.datum) + ".";
                    // Without a title the category stands in, so such a row shows the category in
                    // both columns.
                    case 1: return x.titel.empty() ? kat : qt(x.titel);
                    case 2: return kat;
                    default: return telefonGeld(x.betrag);
                }
            case Qt::ForegroundRole:
                if (i.column() == 0 || i.column() == 2) return grau_;
                if (i.column() == 3) return x.betrag < 0 ? negativFarbe() : telefonGruen();
                return {};
            case Qt::FontRole:
                if (i.column() == 2) return klein_;
                return {};
            case Qt::TextAlignmentRole:
                if (i.column() == 0 || i.column() == 3) return int(Qt::AlignRight | Qt::AlignVCenter);
                return {};
        }
        return {};
    }

private:
    std::vector<MeinBudget::Buchung> b_;
    std::vector<MeinBudget::Kategorie> aus_, ein_;
    QFont klein_;
    QColor grau_;
};

}  // namespace

// --- loading ------------------------------------------------------------------------------------

MeinBudgetLader::MeinBudgetLader(TilomaDaten& daten, QObject* eltern) : QObject(eltern), daten_(daten) {
    // Reloads whenever the store reports a new read time. The first load is not started here but
    // by the widget that owns the loader.
    connect(&daten_, &TilomaDaten::zuletztGelesenChanged, this, &MeinBudgetLader::laden);
}

void MeinBudgetLader::laden() {
    const auto& ordner = daten_.ordnerURL();
    // Without a folder nothing starts and fertig is not emitted, so the widgets keep showing what
    // they had, at first the busy bar.
    if (!ordner) return;
    // Only the newest load may apply. If load 1 is still reading when load 2 starts, nummer_ is 2
    // and the result of load 1 is dropped when it arrives, even if it arrives last.
    const std::uint64_t nummer = ++nummer_;
    auto* w = new QFutureWatcher<std::optional<MeinBudget>>(this);
    // Connected before setFuture(), so the end of a very quick read cannot be missed. With this
    // object as context the handler runs on its thread, so nummer_ and budget_ need no lock.
    connect(w, &QFutureWatcher<std::optional<MeinBudget>>::finished, this, [this, w, nummer] {
        // Stands before the number check so that the watchers of outdated loads are freed too. The
        // deletion waits for the event loop, so result() can still be read below.
        w->deleteLater();
        if (nummer != nummer_) return;
        // An empty result replaces an earlier budget as well: after a failed read the widgets
        // change to the empty notice and do not keep old figures.
        budget_ = w->result();
        geladen_ = true;
        emit fertig();
    });
    // The worker gets its own copy of the folder and no pointer to this object, so the loader may
    // be destroyed while a read is still running.
    w->setFuture(QtConcurrent::run([wurzel = *ordner]() -> std::optional<MeinBudget> {
        auto bytes = TilomaOrdner(wurzel).tilomaJsonLesen();
        if (!bytes) return std::nullopt;
        return MeinBudget::ausJSON(*bytes);
    }));
}

// --- the month page ------------------------------------------------------------------------------

QString MeinBudgetAnsicht::kategorieName(const std::vector<MeinBudget::Kategorie>& liste, std::int64_t index) {
    // The index comes from the file and may be negative or past the end, for instance 5 in a list
    // of five; both give the fallback text.
    if (index < 0 || index >= static_cast<std::int64_t>(liste.size())) return QStringLiteral("ohne Kategorie");
    const auto& k = liste[static_cast<std::size_t>(index)];
    return qt(k.emoji) + " " + qt(k.name);
}

QString MeinBudgetAnsicht::planKategorieName(const std::string& id) {
    static const std::map<std::string, QString> namen = {
        {"housing", "Wohnen"},   {"insurance", "Versicherung"}, {"transport", "Transport"},
        {"subscriptions", "Abos"}, {"other", "Sonstiges"},      {"savings", "Sparen"},
        {"household", "Haushaltsgeld"}, {"fun", "Spaß"},        {"vacation", "Urlaub"}};
    auto it = namen.find(id);
    // An id missing from the table is shown as it stands, so a new category stays visible without
    // a change here.
    return it == namen.end() ? qt(id) : it->second;
}

QString MeinBudgetAnsicht::restText(const MeinBudget::Rest& r) {
    return "Noch " + QString::number(r.resttage) + " Tage, " + QString::number(r.restwochen) + " Wochen";
}

MeinBudgetAnsicht::MeinBudgetAnsicht(TilomaDaten& daten, Umgebung umgebung, QWidget* eltern)
    : QWidget(eltern), daten_(daten), umgebung_(std::move(umgebung)) {
    setObjectName("MeinBudgetAnsicht");
    lader_ = new MeinBudgetLader(daten_, this);
    connect(lader_, &MeinBudgetLader::fertig, this, &MeinBudgetAnsicht::zeichnen);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);

    voriger_ = new QAction(Symbole::icon("chevron.left"), "Voriger Monat", this);
    laufender_ = new QAction("Laufender Monat", this);
    naechster_ = new QAction(Symbole::icon("chevron.right"), "Nächster Monat", this);
    for (QAction* a : {voriger_, laufender_, naechster_}) Leiste::hinzufuegen(this, a, Leiste::Platz::primaer);
    connect(voriger_, &QAction::triggered, this, [this] { monatVerschieben(-1); });
    connect(laufender_, &QAction::triggered, this, &MeinBudgetAnsicht::laufenderMonat);
    connect(naechster_, &QAction::triggered, this, [this] { monatVerschieben(1); });

    // The running month follows the calendar.
    auto* uhr = new QTimer(this);
    uhr->setInterval(60 * 1000);
    connect(uhr, &QTimer::timeout, this, [this] {
        // An empty monat_ means the page follows the calendar. The day is compared, not just the
        // month, because "Heute noch" changes daily. Skipping the other ticks matters, since a
        // redraw replaces the whole page and with it the scroll position.
        if (monat_.isEmpty() && heute() != gezeichnetAm_) zeichnen();
    });
    uhr->start();
    // The first draw uses the loader, the layout and the three actions, so it has to come after
    // all of them. It shows the busy bar; the load started next leads to the second draw through
    // fertig.
    zeichnen();
    laden();
}

Tag MeinBudgetAnsicht::heute() const {
    return umgebung_.heute ? umgebung_.heute() : Tag::aus(std::chrono::system_clock::now());
}

void MeinBudgetAnsicht::laden() { lader_->laden(); }

QString MeinBudgetAnsicht::aktuellerMonat() const {
    const Tag t = heute();
    // The padding with zeros matters: months are compared as text, and "2024-03" sorts before
    // "2024-10" where "2024-3" would not. The casts match the %lld in the format.
    return QString::asprintf("%04lld-%02lld", static_cast<long long>(t.jahr), static_cast<long long>(t.monat));
}

QString MeinBudgetAnsicht::monat() const { return monat_.isEmpty() ? aktuellerMonat() : monat_; }

// Counts from the month on show and stores a fixed month, so the page stops following the calendar
// until laufenderMonat() clears it.
void MeinBudgetAnsicht::monatVerschieben(int n) {
    monat_ = qt(MeinBudget::monatVerschoben(monat().toStdString(), n));
    zeichnen();
}

void MeinBudgetAnsicht::laufenderMonat() {
    monat_.clear();
    zeichnen();
}

void MeinBudgetAnsicht::zeichnen() {
    // Noted before any early return, so the timer compares with the day of the latest draw
    // whichever page that draw produced.
    gezeichnetAm_ = heute();
    const QString m = monat();
    const std::string ms = m.toStdString();
    // A reference into the loader, not a copy. It holds for the whole draw because a new result is
    // only stored from the event loop of this same thread.
    const auto& b = lader_->budget();
    const bool hatBudget = b.has_value();
    Leiste::titelSetzen(this, "Mein Budget", BereichAnsicht::monatsTitel(m));
    for (QAction* a : {voriger_, laufender_, naechster_}) a->setVisible(hatBudget);
    if (hatBudget) {
        const auto erster = b->ersterMonat();
        // Going back is allowed only while the budget has an earlier month: with "2024-01" as the
        // first, the button works in "2024-02" and is off in "2024-01". Going forward has no such
        // limit.
        voriger_->setEnabled(!b->buchungen.empty() && erster && *erster < ms);
        laufender_->setEnabled(m != aktuellerMonat());
    }
    if (seite_) {
        // Hidden and taken out of the layout at once, so the old and the new page never share the
        // space; the object itself is deleted later from the event loop.
        seite_->hide();
        layout_->removeWidget(seite_);
        seite_->deleteLater();
    }
    if (!hatBudget) {
        // No budget has two meanings: after a finished load there is none to show, before that it
        // is simply not known yet.
        if (lader_->geladen())
            seite_ = new KeinInhalt("Kein Budget gefunden", "eurosign.circle",
                                    "In Tiloma.json steht noch kein „Mein Budget“. Lege es in der iPhone-App an.", this);
        else {
            seite_ = new QWidget(this);
            auto* v = new QVBoxLayout(seite_);
            auto* p = new QProgressBar(seite_);
            // A range from 0 to 0 turns the bar into a busy indicator without a percentage.
            p->setRange(0, 0);
            p->setMaximumWidth(200);
            v->addWidget(p, 0, Qt::AlignCenter);
        }
        layout_->addWidget(seite_);
        Leiste::geaendert(this);
        emit gezeichnet();
        return;
    }

    auto* rollen = new QScrollArea(this);
    rollen->setWidgetResizable(true);
    rollen->setFrameShape(QFrame::NoFrame);
    rollen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inhalt = new QWidget(rollen);
    inhalt->setObjectName("meinBudgetSeite");
    auto* v = new QVBoxLayout(inhalt);
    v->setContentsMargins(20, 20, 20, 20);
    v->setSpacing(18);
    const QColor rot = negativFarbe();

    // 1. Totals.
    const MeinBudget::Monat s = b->monatsSummen(ms);
    auto* summen = new QHBoxLayout;
    summen->setSpacing(28);
    // Spending is held as a positive sum, so it is subtracted here and negated for display: 10000
    // carried over, 200000 in and 150000 out leave 60000 cents.
    const std::int64_t rest = s.uebertrag + s.einnahmen - s.ausgaben;
    summen->addWidget(telefonZahl("Übertrag", s.uebertrag, std::nullopt, false, inhalt));
    summen->addWidget(telefonZahl("Einnahmen", s.einnahmen, telefonGruen(), false, inhalt));
    summen->addWidget(telefonZahl("Ausgaben", -s.ausgaben, rot, false, inhalt));
    summen->addWidget(telefonZahl("Rest", rest, rest < 0 ? std::optional<QColor>(rot) : std::nullopt, true, inhalt));
    summen->addStretch();
    v->addLayout(summen);

    // 2. What is left today and this week, in the running month only.
    if (m == aktuellerMonat()) {
        const Tag t = heute();
        const MeinBudget::Rest r = b->restImMonat(t.jahr, t.monat, t.tag);
        auto* zeile = new QHBoxLayout;
        zeile->setSpacing(28);
        zeile->addWidget(telefonZahl("Heute noch", r.proTag, r.proTag < 0 ? std::optional<QColor>(rot) : std::nullopt, true, inhalt));
        zeile->addWidget(
            telefonZahl("Diese Woche noch", r.proWoche, r.proWoche < 0 ? std::optional<QColor>(rot) : std::nullopt, true, inhalt));
        // The false keeps the normal text size, and the object name below exempts the label from
        // the wrapping pass.
        auto* rt = telefonGrau(telefonText(restText(r), inhalt), false);
        rt->setObjectName("restText");
        zeile->addWidget(rt, 0, Qt::AlignBottom);
        zeile->addStretch();
        v->addLayout(zeile);
    }

    // 3. Spending by category.
    const std::vector<MeinBudget::Buchung> imMonat = b->buchungenImMonat(ms);
    // Category index to cents spent. Subtracting the negative amounts makes the sums positive:
    // -1250 and -750 in category 2 add up to 2000.
    std::map<std::int64_t, std::int64_t> jeKategorie;
    for (const auto& x : imMonat)
        if (x.betrag <= 0) jeKategorie[x.kategorie] -= x.betrag;
    if (!jeKategorie.empty()) {
        std::vector<std::pair<std::int64_t, std::int64_t>> gruppen(jeKategorie.begin(), jeKategorie.end());
        // Largest first. Equal sums keep the order of the map, which is by ascending category
        // index, so the bars do not swap places between draws.
        std::stable_sort(gruppen.begin(), gruppen.end(), [](const auto& x, const auto& y) { return x.second > y.second; });
        auto* serie = new QHorizontalBarSeries;
        auto* satz = new QBarSet("€");
        QLinearGradient verlauf(0, 0, 1, 0);
        // Coordinates from 0 to 1 then refer to the bar being painted, so the gradient spans its
        // length whatever its size.
        verlauf.setCoordinateMode(QGradient::ObjectBoundingMode);
        verlauf.setColorAt(0, QColor(0xe5, 0x73, 0x73));
        verlauf.setColorAt(1, QColor(0xc6, 0x28, 0x28));
        satz->setBrush(verlauf);
        satz->setPen(Qt::NoPen);
        QStringList namen;
        double hoechster = 0;
        // The largest on top: a horizontal bar chart draws its first category at the bottom.
        for (auto it = gruppen.rbegin(); it != gruppen.rend(); ++it) {
            const double wert = static_cast<double>(it->second) / 100.0;
            *satz << wert;
            hoechster = std::max(hoechster, wert);
            // All indexes outside the list give the same fallback name, so equal labels can occur
            // even when the names in the file differ.
            QString name = kategorieName(b->ausgabenKategorien, it->first);
            // Equal labels would merge into one category of the axis.
            while (namen.contains(name)) name += QChar(0x200B);
            // The added zero-width space changes the text but not its look. Three categories of
            // the same name end up with none, one and two of them.
            namen << name;
        }
        serie->append(satz);
        serie->setBarWidth(0.7);
        auto* chart = new QChart;
        chart->addSeries(serie);
        chart->legend()->hide();
        // Room on the right for the last axis label.
        chart->setMargins(QMargins(0, 0, 24, 0));
        chart->setBackgroundVisible(false);
        auto* y = new QBarCategoryAxis;
        y->append(namen);
        y->setTruncateLabels(false);
        chart->addAxis(y, Qt::AlignLeft);
        // An axis can only be attached once both it and the series belong to the chart, hence the
        // order of addSeries(), addAxis() and attachAxis().
        serie->attachAxis(y);
        auto* x = new QCategoryAxis;
        // Puts each label at its tick's value; by default a category axis centres it between two
        // limits.
        x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        // The lower bound of 1.0 keeps the axis from collapsing to zero length when the month's
        // only spending entries are bookings of 0.
        const std::vector<double> ticks = achsenTicks(0, std::max(hoechster, 1.0), 4);
        for (double t : ticks) x->append(achsenText(t, Achsenart::euro), t);
        x->setRange(0, ticks.empty() ? 1 : ticks.back());
        chart->addAxis(x, Qt::AlignBottom);
        serie->attachAxis(x);
        auto* ansicht = new QChartView(chart, inhalt);
        ansicht->setObjectName("meinBudgetDiagramm");
        ansicht->setRenderHint(QPainter::Antialiasing);
        // Grows with the number of bars but not below a minimum: two categories give max(56, 80) +
        // 40 = 120 pixels, five give 140 + 40 = 180.
        ansicht->setFixedHeight(std::max(28 * static_cast<int>(gruppen.size()), 80) + 40);
        QStringList vorlesen;
        // A screen reader cannot read the painted bars, so the same figures go into the accessible
        // name, largest first and without the invisible padding of the axis labels.
        for (const auto& [k, c] : gruppen) vorlesen << kategorieName(b->ausgabenKategorien, k) + ": " + telefonGeld(c);
        ansicht->setAccessibleName("Ausgaben nach Kategorie. " + vorlesen.join("; "));
        v->addWidget(ansicht);
    }

    // 4. The phone's planning.
    if (!b->plan.istLeer()) {
        auto* box = new QFrame(inhalt);
        box->setObjectName("planungBox");
        box->setAutoFillBackground(true);
        box->setBackgroundRole(QPalette::AlternateBase);
        box->setFrameShape(QFrame::StyledPanel);
        auto* bv = new QVBoxLayout(box);
        bv->setContentsMargins(12, 12, 12, 12);
        bv->setSpacing(8);
        bv->addWidget(telefonText("Planung (iPhone)", box, 1.05, true));
        const std::int64_t e = b->plan.einnahmenProMonat(), a = b->plan.ausgabenProMonat();
        auto* zeile = new QHBoxLayout;
        zeile->setSpacing(28);
        zeile->addWidget(telefonZahl("Einnahmen je Monat", e, telefonGruen(), false, box));
        zeile->addWidget(telefonZahl("Ausgaben je Monat", -a, rot, false, box));
        zeile->addWidget(telefonZahl("Bleibt je Monat", e - a, std::nullopt, true, box));
        zeile->addStretch();
        bv->addLayout(zeile);
        // Adds one row to the box. Planned amounts carry no sign of their own here; the flag
        // decides sign and colour, and only expenses show a category and an interval. The captures
        // are references, so it must not outlive this block.
        auto posten = [&](const MeinBudget::PlanPosten& p, bool einnahme) {
            auto* h = new QHBoxLayout;
            h->addWidget(telefonText(qt(p.name), box));
            if (!einnahme) {
                h->addWidget(telefonGrau(telefonText(planKategorieName(p.kategorie), box)));
                // An interval of 1 is plain monthly and gets no note; 3 shows "alle 3 Monate".
                if (p.alle >= 2) h->addWidget(telefonGrau(telefonText("alle " + QString::number(p.alle) + " Monate", box)));
            }
            h->addStretch();
            auto* betrag = telefonText(telefonGeld(einnahme ? p.betrag : -p.betrag), box);
            telefonFaerben(betrag, einnahme ? telefonGruen() : rot);
            h->addWidget(betrag);
            bv->addLayout(h);
        };
        for (const auto& p : b->plan.ausgaben) posten(p, false);
        for (const auto& p : b->plan.einnahmen) posten(p, true);
        v->addWidget(box);
    }

    // 5. The month's bookings.
    if (imMonat.empty()) {
        v->addWidget(telefonGrau(telefonText("Keine Buchungen in diesem Monat.", inhalt), false));
    } else {
        // A month may hold hundreds of bookings: one item view, all rows shown, no scrolling of its own.
        auto* liste = new QTreeView(inhalt);
        liste->setObjectName("meinBudgetBuchungen");
        QFont klein = font();
        klein.setPointSizeF(klein.pointSizeF() * 0.85);
        // The list is the model's parent, so the model goes away with the page at the next draw.
        liste->setModel(new MonatsModell(imMonat, b->ausgabenKategorien, b->einnahmenKategorien, klein,
                                         palette().color(QPalette::PlaceholderText), liste));
        liste->setHeaderHidden(true);
        liste->setRootIsDecorated(false);
        // Lets the view measure a single row and use that for all, which the fixed height computed
        // below also relies on.
        liste->setUniformRowHeights(true);
        liste->setSelectionMode(QAbstractItemView::NoSelection);
        liste->setFocusPolicy(Qt::NoFocus);
        liste->setFrameShape(QFrame::NoFrame);
        liste->setAlternatingRowColors(true);
        // Has to be set before the row is measured below, because the padding is part of the row
        // height.
        liste->setStyleSheet(QStringLiteral("QTreeView::item { padding-top: 4px; padding-bottom: 4px; }"));
        liste->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        liste->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QHeaderView* k = liste->header();
        k->setStretchLastSection(false);
        k->setSectionResizeMode(0, QHeaderView::Fixed);
        k->resizeSection(0, 36);
        k->setSectionResizeMode(1, QHeaderView::ResizeToContents);
        k->setSectionResizeMode(2, QHeaderView::Stretch);
        k->setSectionResizeMode(3, QHeaderView::ResizeToContents);
        const int zeile = liste->sizeHintForRow(0) > 0 ? liste->sizeHintForRow(0) : liste->fontMetrics().height() + 8;
        // With scroll bars off, rows beyond this height would be cut off. At 24 pixels a row, 30
        // bookings need 24 * 30 + 2 = 722.
        liste->setFixedHeight(zeile * static_cast<int>(imMonat.size()) + 2);
        v->addWidget(liste);
    }

    v->addWidget(telefonGrau(telefonText("Nur Anzeige: „Mein Budget“ pflegst du in Tiloma auf dem iPhone. Brovane liest Tiloma.json und "
                           "schreibt sie nie.",
                           inhalt)));
    v->addStretch();
    // Runs once over the finished content, so it reaches the labels in the planning box as well.
    // Only unnamed texts longer than 60 characters wrap; the short ones stay on one line.
    for (QLabel* l : inhalt->findChildren<QLabel*>()) l->setWordWrap(l->objectName().isEmpty() && l->text().size() > 60);
    // The content is handed over only after its layout is complete, as QScrollArea expects; from
    // here on the scroll area owns it.
    rollen->setWidget(inhalt);
    seite_ = rollen;
    layout_->addWidget(seite_);
    if (isVisible()) seite_->show();
    Leiste::geaendert(this);
    emit gezeichnet();
}

// --- the tables ------------------------------------------------------------------------------------

std::vector<MeinBudgetTabelle::PlanZeile> MeinBudgetTabelle::planZeilen(const MeinBudget::Plan& plan) {
    // The prefixes "e" and "a" keep the ids distinct when an income and an expense share one: id 7
    // becomes "e7" and "a7". Expenses are negated for display, and the category stays the raw id,
    // not the name shown on the month page.
    std::vector<PlanZeile> z;
    for (const auto& p : plan.einnahmen)
        z.push_back({"e" + p.id, "Einnahme", p.name, telefonGeld(p.betrag).toStdString(), std::to_string(p.alle), p.kategorie,
                     p.start, p.ende});
    for (const auto& p : plan.ausgaben)
        z.push_back({"a" + p.id, "Ausgabe", p.name, telefonGeld(-p.betrag).toStdString(), std::to_string(p.alle), p.kategorie,
                     p.start, p.ende});
    return z;
}

// The caller gets a new model on each call; the parent it passes owns it.
QAbstractItemModel* MeinBudgetTabelle::buchungsModell(const MeinBudget& budget, QObject* eltern) {
    return new BuchungenModell(budget, eltern);
}

QAbstractItemModel* MeinBudgetTabelle::planModell(const MeinBudget::Plan& plan, QObject* eltern) {
    return new PlanModell(plan, eltern);
}

MeinBudgetTabelle::MeinBudgetTabelle(TilomaDaten& daten, QWidget* eltern) : QWidget(eltern) {
    setObjectName("MeinBudgetTabelle");
    lader_ = new MeinBudgetLader(daten, this);
    connect(lader_, &MeinBudgetLader::fertig, this, &MeinBudgetTabelle::zeichnen);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* kopf = new QHBoxLayout;
    kopf->setContentsMargins(8, 8, 8, 8);
    auswahl_ = new SegmentAuswahl("Tabelle", this);
    auswahl_->segmenteSetzen({"Buchungen", "Planung"});
    kopf->addWidget(auswahl_);
    kopf->addStretch();
    v->addLayout(kopf);
    auto* linie = new QFrame(this);
    linie->setFrameShape(QFrame::HLine);
    linie->setFrameShadow(QFrame::Sunken);
    v->addWidget(linie);
    stapel_ = new QStackedLayout;
    laedt_ = new QWidget(this);
    auto* lv = new QVBoxLayout(laedt_);
    auto* p = new QProgressBar(laedt_);
    p->setRange(0, 0);
    p->setMaximumWidth(200);
    lv->addWidget(p, 0, Qt::AlignCenter);
    leer_ = new KeinInhalt("Kein Budget gefunden", "eurosign.circle", "In Tiloma.json steht noch kein Budget.", this);
    tabelle_ = new QTableView(this);
    tabelle_->setObjectName("meinBudgetTabelle");
    tabelle_->setSelectionMode(QAbstractItemView::NoSelection);
    tabelle_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelle_->verticalHeader()->hide();
    tabelle_->setWordWrap(false);
    tabelle_->setAlternatingRowColors(true);
    stapel_->addWidget(laedt_);
    stapel_->addWidget(leer_);
    stapel_->addWidget(tabelle_);
    v->addLayout(stapel_, 1);
    connect(auswahl_, &SegmentAuswahl::gewaehltGeaendert, this, &MeinBudgetTabelle::teilSetzen);
    // Draws once with nothing loaded, which picks the busy page; the load started next brings the
    // tables through fertig.
    zeichnen();
    laden();
}

void MeinBudgetTabelle::laden() { lader_->laden(); }

void MeinBudgetTabelle::teilSetzen(int teil) {
    teil_ = teil;
    // Keeps the control in step when this is called from code and not by a click. Any value but 0
    // means planning, here as in zeichnen().
    auswahl_->waehlen(teil == 0 ? 0 : 1);
    zeichnen();
}

void MeinBudgetTabelle::zeichnen() {
    const auto& b = lader_->budget();
    if (!b) {
        stapel_->setCurrentWidget(lader_->geladen() ? leer_ : laedt_);
        return;
    }
    // Fetched before setModel(), after which the view no longer knows it. The view does not delete
    // a replaced model, and as a child of the table each one would otherwise stay until the table
    // is destroyed.
    QAbstractItemModel* alt = tabelle_->model();
    tabelle_->setModel(teil_ == 0 ? buchungsModell(*b, tabelle_) : planModell(b->plan, tabelle_));
    if (alt) alt->deleteLater();
    QHeaderView* k = tabelle_->horizontalHeader();
    if (teil_ == 0) {
        // Widths in pixels, with -1 for a column that shares the remaining space. The entries
        // follow the model's columns, and the header has those sections only once setModel() has
        // run.
        const int breiten[] = {90, -1, -1, 100};
        for (int c = 0; c < 4; ++c) {
            k->setSectionResizeMode(c, breiten[c] < 0 ? QHeaderView::Stretch : QHeaderView::Fixed);
            if (breiten[c] > 0) k->resizeSection(c, breiten[c]);
        }
    } else {
        // Seven entries for the planning columns. The modes are set anew on each draw because the
        // same header serves both tables, and column 2 stretches in one and is fixed in the other.
        const int breiten[] = {80, -1, 100, 90, -1, 90, 90};
        for (int c = 0; c < 7; ++c) {
            k->setSectionResizeMode(c, breiten[c] < 0 ? QHeaderView::Stretch : QHeaderView::Fixed);
            if (breiten[c] > 0) k->resizeSection(c, breiten[c]);
        }
    }
    stapel_->setCurrentWidget(tabelle_);
}
