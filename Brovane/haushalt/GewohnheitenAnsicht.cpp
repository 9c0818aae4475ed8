/*
 * Shows a week of habits as a grid, one row per habit with a symbol per day and a streak at the
 * end. A change of the store's tables rebuilds the index from the habit list and the log, and the
 * model then takes the filtered rows and the day keys of the week on display. Moving the week or
 * changing the search skips the index and only refills the model. The model reads through a
 * pointer to the view's own index, so each rebuild has to be followed by a refill. Day cells reach
 * the delegate as a state and a value text, which it paints itself.
 */
#include "Brovane/haushalt/GewohnheitenAnsicht.h"

#include <QAction>
#include <QHeaderView>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/Suchfilter.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/ansicht/Tooltip.h"
#include "Brovane/ansicht/ZahlText.h"
#include "Brovane/haushalt/HaushaltStil.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/basis/Unicode.h"
#include "core/haushalt/Zahltext.h"
#include "core/programm/Seitenleiste.h"

using namespace haushaltStil;

namespace {

// Pixel widths: the name, seven days and the streak add up to 228 + 7 * 60 + 58 = 706.
constexpr int namensBreite = 228;
constexpr int tagesBreite = 60;
constexpr int serienBreite = 58;
// Used for the row headers and again for the table's maximum height, so both stay in step.
constexpr int zeilenHoehe = 42;

// A row may be shorter than its header; a missing cell gives nothing, while an empty cell gives an
// empty text.
std::optional<std::string> zelle(const Zeile& z, std::size_t i) {
    return i < z.size() ? std::optional<std::string>(z[i]) : std::nullopt;
}

// "yes" in any mix of capitals, not trimmed. No other character lower-cases to these
// three letters, so the bytes are compared directly.
bool istJa(std::string_view s) {
    // The length check also guards the three index accesses below; "yes " with a trailing space
    // has four bytes and does not count.
    if (s.size() != 3) return false;
    auto klein = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return klein(s[0]) == 'y' && klein(s[1]) == 'e' && klein(s[2]) == 's';
}

// Draws the day's symbol and value; the grid has no widget per cell.
class GewohnheitenDelegat : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int spalte = index.column();
        // Name and streak are plain text and go through the standard painting, without the focus
        // frame. The day columns return no display text, so they are drawn by hand below.
        if (spalte == 0 || spalte == GewohnheitenModell::serieSpalte) {
            QStyleOptionViewItem o = option;
            initStyleOption(&o, index);
            o.state &= ~QStyle::State_HasFocus;
            QStyledItemDelegate::paint(p, o, index);
            return;
        }
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect;
        const int zustand = index.data(GewohnheitenModell::zustandRolle).toInt();
        const QString wert = index.data(GewohnheitenModell::wertRolle).toString();
        // State 0 means the log has no entry for this day, so there is no value to draw either;
        // the painter has to be restored before this early return too.
        if (zustand == 0) {
            p->setPen(tertiaer());
            p->setFont(option.font);
            p->drawText(r, Qt::AlignCenter, QStringLiteral("·"));
            p->restore();
            return;
        }
        const int d = 18;
        // Without a value the circle is centred: (42 - 18) / 2 = 12 pixels from the top. With one
        // it moves up to 4, which leaves about 20 pixels below it for the text.
        const int oben = r.top() + (wert.isEmpty() ? (r.height() - d) / 2 : 4);
        const QRectF kreis(r.center().x() - d / 2.0, oben, d, d);
        if (zustand == 1) {
            p->setPen(Qt::NoPen);
            p->setBrush(gruen());
            p->drawEllipse(kreis);
            // The corners of the tick are fractions of the diameter, so it scales with d; at 18
            // the first point lies about 4.9 right of and 9.4 below the circle's corner.
            QPainterPath haken;
            haken.moveTo(kreis.left() + d * 0.27, kreis.top() + d * 0.52);
            haken.lineTo(kreis.left() + d * 0.44, kreis.top() + d * 0.69);
            haken.lineTo(kreis.left() + d * 0.74, kreis.top() + d * 0.34);
            p->setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p->setBrush(Qt::NoBrush);
            p->drawPath(haken);
        } else {
            p->setPen(QPen(sekundaer(), 1.4));
            p->setBrush(Qt::NoBrush);
            // The outline is centred on its path, so half of the 1.4 pen lies outside it; the
            // inset of 1 keeps the ring within the same 18 pixels as the filled circle.
            p->drawEllipse(kreis.adjusted(1, 1, -1, -1));
        }
        if (!wert.isEmpty()) {
            p->setPen(sekundaer());
            p->setFont(schrift(Schrift::caption2, option.font));
            p->drawText(QRect(r.left(), static_cast<int>(kreis.bottom()), r.width(), r.bottom() - static_cast<int>(kreis.bottom())),
                        Qt::AlignHCenter | Qt::AlignTop, wert);
        }
        p->restore();
    }
};

}  // namespace

// --- index -------------------------------------------------------------------------

GewohnheitenIndex GewohnheitenIndex::aus(const Tabelle* liste, const Tabelle* protokoll) {
    // Either table may be null: without the list there are no rows, without the log every day
    // reads as having no entry.
    GewohnheitenIndex ix;
    if (liste) {
        const auto emojiSpalte = Seitenleiste::spaltenIndex(*liste, "Emoji");
        const auto serieSpalte = Seitenleiste::spaltenIndex(*liste, "Streak");
        std::unordered_map<std::string, std::size_t> erste;
        ix.gewohnheiten.reserve(liste->zeilen.size());
        for (const Zeile& z : liste->zeilen) {
            // The name is taken from the first cell, so a row without cells can't be used.
            if (z.empty()) continue;
            Gewohnheit g;
            g.name = z[0];
            // A name that occurs twice shows the first row's emoji and streak both times.
            const Zeile* quelle = &z;
            // The map remembers the position the habit is about to get, which is the current size
            // before the push. With the names A, B, A the third row finds position 0 and copies
            // from there; both rows of A stay in the list.
            if (auto [it, neu] = erste.emplace(z[0], ix.gewohnheiten.size()); !neu) {
                g.emoji = ix.gewohnheiten[it->second].emoji;
                g.serie = ix.gewohnheiten[it->second].serie;
                ix.gewohnheiten.push_back(std::move(g));
                continue;
            }
            // Both columns are optional. Without a streak cell the streak stays unset and the
            // model shows no flame.
            if (emojiSpalte)
                if (const auto c = zelle(*quelle, *emojiSpalte)) g.emoji = *c;
            if (serieSpalte)
                if (const auto c = zelle(*quelle, *serieSpalte)) g.serie = *c;
            ix.gewohnheiten.push_back(std::move(g));
        }
    }
    if (protokoll) {
        // Columns are looked up by name first; the fixed positions apply only when a header is
        // absent.
        auto spalte = [&](std::string_view name, std::size_t ersatz) {
            return Seitenleiste::spaltenIndex(*protokoll, name).value_or(ersatz);
        };
        const std::size_t datum = spalte("Date", 0);
        const std::size_t gewohnheit = spalte("Habit", 1);
        const std::size_t wert = spalte("Value", 2);
        const std::size_t erledigt = spalte("Completed", 4);
        // A log row must reach the rightmost of the four columns. With the fallback positions that
        // is index 4, so rows with fewer than five cells are skipped and the reads below stay in
        // range.
        const std::size_t laenge = std::max({datum, gewohnheit, wert, erledigt});
        ix.log.reserve(protokoll->zeilen.size());
        for (const Zeile& z : protokoll->zeilen) {
            if (z.size() <= laenge) continue;
            Eintrag e;
            e.erledigt = istJa(z[erledigt]);
            // A plain 1 says no more than the symbol does, so it is dropped, as is text that is
            // not a number; a 3 is kept and shown under the circle.
            if (auto zahl = Zahltext::lesen(Unicode::trimmen(z[wert])); zahl && *zahl != 1.0) e.wert = zahl;
            // Several rows of one habit and day: the last one counts.
            ix.log[z[gewohnheit] + "|" + z[datum]] = std::move(e);
        }
    }
    return ix;
}

// The key must be put together exactly as in aus(): habit, bar, day. The log's date cell goes in
// unchanged, so it only matches when written like schluessel() writes it. The result is null
// without an entry and points into the map, so it must not outlive the index.
const GewohnheitenIndex::Eintrag* GewohnheitenIndex::eintrag(const std::string& name, const std::string& tag) const {
    auto it = log.find(name + "|" + tag);
    return it == log.end() ? nullptr : &it->second;
}

// --- model -------------------------------------------------------------------------

void GewohnheitenModell::setzen(const GewohnheitenIndex* index, const QString& suche, const std::vector<QDate>& tage) {
    // The index is not copied and must live as long as the model uses it. Everything changes
    // between begin and end of the reset, so the table never sees rows of one state with days of
    // another.
    beginResetModel();
    index_ = index;
    tage_ = tage;
    schluessel_.clear();
    // The day keys are made once here, because data() needs one for each role of each day cell.
    for (const QDate& t : tage_) schluessel_.push_back(utf8(GewohnheitenAnsicht::schluessel(t)));
    zeilen_.clear();
    if (index_) {
        const Suchfilter filter(suche);
        // Rows hold positions in the index, not habits: if only the fifth habit matches, row 0
        // holds 4. The search looks at the name, not at the emoji or streak.
        for (std::size_t i = 0; i < index_->gewohnheiten.size(); ++i)
            if (filter.alles() || filter.passt(std::string_view(index_->gewohnheiten[i].name))) zeilen_.push_back(i);
    }
    endResetModel();
}

QVariant GewohnheitenModell::data(const QModelIndex& i, int rolle) const {
    if (!i.isValid() || !index_ || i.row() >= static_cast<int>(zeilen_.size())) return {};
    const auto& g = index_->gewohnheiten[zeilen_[static_cast<std::size_t>(i.row())]];
    const int spalte = i.column();
    if (spalte == 0) {
        if (rolle == Qt::DisplayRole) return qt(g.emoji) + QLatin1Char(' ') + qt(g.name);
        if (rolle == Qt::ToolTipRole) return tooltipText(qt(g.emoji) + QLatin1Char(' ') + qt(g.name));
        if (rolle == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        return {};
    }
    if (spalte == serieSpalte) {
        if (rolle == Qt::DisplayRole) return g.serie ? QStringLiteral("🔥 ") + qt(*g.serie) : QString();
        if (rolle == Qt::TextAlignmentRole) return Qt::AlignCenter;
        if (rolle == Qt::FontRole) return haushaltStil::schrift(haushaltStil::Schrift::caption);
        return {};
    }
    // Day columns start at 1, so column 1 is the first day. The check covers a week that has fewer
    // than seven valid days.
    const auto tag = static_cast<std::size_t>(spalte - 1);
    if (tag >= schluessel_.size()) return {};
    const auto* e = index_->eintrag(g.name, schluessel_[tag]);
    // 0 is no entry, 1 done, 2 logged but not done; the delegate relies on these numbers.
    if (rolle == zustandRolle) return e ? (e->erledigt ? 1 : 2) : 0;
    if (rolle == wertRolle) return e && e->wert ? zahlText(*e->wert, 3) : QString();
    if (rolle == Qt::AccessibleTextRole) return e ? (e->erledigt ? QStringLiteral("erledigt") : QStringLiteral("offen")) : QString();
    return {};
}

QVariant GewohnheitenModell::headerData(int abschnitt, Qt::Orientation o, int rolle) const {
    if (o != Qt::Horizontal) return {};
    if (rolle == Qt::FontRole) return haushaltStil::schrift(haushaltStil::Schrift::caption);
    if (rolle == Qt::TextAlignmentRole) return abschnitt == 0 ? QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
    if (rolle != Qt::DisplayRole) return {};
    if (abschnitt == 0) return QString();
    if (abschnitt == serieSpalte) return QStringLiteral("Serie");
    const auto tag = static_cast<std::size_t>(abschnitt - 1);
    if (tag >= tage_.size()) return {};
    // The weekday names are German like the other texts, whatever the system language is.
    const QLocale de(QLocale::German, QLocale::Germany);
    return de.toString(tage_[tag], QStringLiteral("ddd d."));
}

// --- view --------------------------------------------------------------------------

GewohnheitenAnsicht::GewohnheitenAnsicht(TilomaDaten& daten, const QString& suche, Uhr uhr, QWidget* eltern)
    : QWidget(eltern), daten_(daten), suche_(suche), uhr_(std::move(uhr)) {
    setObjectName("GewohnheitenAnsicht");
    // A caller may pass its own clock; the fallback must be in place before the next line calls
    // it.
    if (!uhr_) uhr_ = [] { return QDateTime::currentDateTime(); };
    woche_ = startWoche(uhr_());

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(16, 16, 16, 16);
    l->setSpacing(0);
    modell_ = new GewohnheitenModell(this);
    tabelle_ = new QTableView(this);
    tabelle_->setObjectName("GewohnheitenRaster");
    tabelle_->setModel(modell_);
    // The table does not take ownership of a delegate, so the parent passed here is what deletes
    // it.
    tabelle_->setItemDelegate(new GewohnheitenDelegat(tabelle_));
    tabelle_->setShowGrid(false);
    tabelle_->setSelectionMode(QAbstractItemView::NoSelection);
    tabelle_->setFocusPolicy(Qt::NoFocus);
    tabelle_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelle_->verticalHeader()->hide();
    tabelle_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tabelle_->verticalHeader()->setDefaultSectionSize(zeilenHoehe);
    tabelle_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tabelle_->horizontalHeader()->setHighlightSections(false);
    tabelle_->setFrameShape(QFrame::NoFrame);
    tabelle_->setColumnWidth(0, namensBreite);
    for (int s = 1; s <= 7; ++s) tabelle_->setColumnWidth(s, tagesBreite);
    tabelle_->setColumnWidth(GewohnheitenModell::serieSpalte, serienBreite);
    tabelle_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    tabelle_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    l->addWidget(tabelle_, 0, Qt::AlignLeft);
    // The grid keeps to the top of the pane.
    l->addStretch(1);

    auto* vorige = new QAction(Symbole::icon("chevron.left"), QStringLiteral("Vorige Woche"), this);
    vorige->setObjectName("Vorige Woche");
    auto* diese = new QAction(QStringLiteral("Diese Woche"), this);
    diese->setObjectName("Diese Woche");
    auto* naechste = new QAction(Symbole::icon("chevron.right"), QStringLiteral("Nächste Woche"), this);
    naechste->setObjectName("Nächste Woche");
    connect(vorige, &QAction::triggered, this, [this] { wocheVerschieben(-7); });
    connect(diese, &QAction::triggered, this, [this] { dieseWoche(); });
    connect(naechste, &QAction::triggered, this, [this] { wocheVerschieben(7); });
    Leiste::hinzufuegen(this, vorige, Leiste::Platz::primaer);
    Leiste::hinzufuegen(this, diese, Leiste::Platz::primaer);
    Leiste::hinzufuegen(this, naechste, Leiste::Platz::primaer);

    // The signal only reports later changes, so the first fill is called directly. It needs the
    // model, the table and the week set above.
    connect(&daten_, &TilomaDaten::tabellenChanged, this, &GewohnheitenAnsicht::datenGeaendert);
    datenGeaendert();
}

QDate GewohnheitenAnsicht::startWoche(const QDateTime& jetzt) {
    const QDate heute = jetzt.date();
    // Qt numbers the days from Monday 1 to Sunday 7. On a Wednesday with weeks starting on Sunday
    // this is (3 - 7 + 7) % 7 = 3 days back; adding 7 keeps the remainder from going negative.
    const int erster = static_cast<int>(QLocale().firstDayOfWeek());
    const int abstand = (heute.dayOfWeek() - erster + 7) % 7;
    return heute.addDays(-abstand);
}

// Zero-padded, so month 3 becomes 03; these texts are compared with the log's date cells as they
// stand.
QString GewohnheitenAnsicht::schluessel(const QDate& tag) {
    return QString::asprintf("%04d-%02d-%02d", tag.year(), tag.month(), tag.day());
}

// Days past the end of the calendar's range are left out, so the result can be shorter than seven;
// the model leaves those columns blank.
std::vector<QDate> GewohnheitenAnsicht::tage() const {
    std::vector<QDate> t;
    for (int i = 0; i < 7; ++i)
        if (QDate d = woche_.addDays(i); d.isValid()) t.push_back(d);
    return t;
}

void GewohnheitenAnsicht::dieseWoche() {
    const QDate heute = uhr_().date();
    // Counts back to Monday independently of the locale: Wednesday (3) goes back 2 days, Sunday
    // (7) goes back 6.
    const QDate montag = heute.addDays(1 - heute.dayOfWeek());
    if (!montag.isValid()) return;
    woche_ = montag;
    anzeigen();
}

void GewohnheitenAnsicht::wocheVerschieben(int tage) {
    const QDate neu = woche_.addDays(tage);
    // At the edge of the valid dates the shown week simply stays. Steps of 7 keep the weekday the
    // grid starts on.
    if (!neu.isValid()) return;
    woche_ = neu;
    anzeigen();
}

void GewohnheitenAnsicht::sucheSetzen(const QString& suche) {
    // An unchanged search would otherwise reset the model for nothing.
    if (suche == suche_) return;
    suche_ = suche;
    anzeigen();
}

void GewohnheitenAnsicht::datenGeaendert() {
    const auto& t = daten_.tabellen();
    // A table the store doesn't have becomes null, which aus() accepts.
    auto finde = [&t](const char* name) -> const Tabelle* {
        auto it = t.find(name);
        return it == t.end() ? nullptr : &it->second;
    };
    // The model still holds row positions of the previous index here, so anzeigen() has to follow
    // directly.
    index_ = GewohnheitenIndex::aus(finde("GewohnheitenListe"), finde("Gewohnheiten"));
    anzeigen();
}

void GewohnheitenAnsicht::anzeigen() {
    // The model is filled first because the height below counts its rows after filtering: ten
    // habits need 420 pixels plus header and frame.
    modell_->setzen(&index_, suche_, tage());
    // As high as its rows, scrolling only when the pane is shorter.
    tabelle_->setMaximumHeight(tabelle_->horizontalHeader()->sizeHint().height() + modell_->rowCount() * zeilenHoehe +
                               2 * tabelle_->frameWidth() + 2);
    Leiste::titelSetzen(this, QStringLiteral("Gewohnheiten"), QStringLiteral("Woche ab ") + datumText(woche_));
    Leiste::geaendert(this);
}
