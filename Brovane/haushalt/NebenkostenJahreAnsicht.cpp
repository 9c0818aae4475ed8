/*
 * Evaluates the meter table once, when the view is built, and shows the result for one meter at a
 * time as a grid of months and years with a sum row and an average column. index_ picks a position
 * among the visible meters; berechnen() then fills the title, the arrows and JahreModell, and the
 * delegate paints the colour the model returns for ampelRolle. Arrows, a restored choice and
 * changed meter settings all lead to berechnen(). Without an evaluation the constructor stops at a
 * placeholder, and the later methods work on an empty meter list.
 */
#include "Brovane/haushalt/NebenkostenJahreAnsicht.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/ansicht/ZahlText.h"
#include "Brovane/speicher/TilomaDaten.h"

using namespace haushaltStil;

namespace {

// A value outside the three cases yields an invalid QColor.
QColor ampelFarbe(Ampel a) {
    switch (a) {
        case Ampel::rot: return rot();
        case Ampel::gelb: return gelb();
        case Ampel::gruen: return gruen();
    }
    return {};
}

// The value on a rounded field of its traffic-light colour.
class JahreDelegat : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The colour field is painted first and the base class then draws the text over it. Cells
    // without a valid ampelRolle value, such as month names, sums and averages, get text only.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& i) const override {
        const QVariant farbe = i.data(JahreModell::ampelRolle);
        if (farbe.isValid()) {
            QColor c = farbe.value<QColor>();
            c.setAlphaF(0.28);
            // Pen, brush and antialiasing must not carry over into the text below or into other
            // cells, which share this painter.
            p->save();
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(Qt::NoPen);
            p->setBrush(c);
            // Three pixels stay free on each side: a cell of 90 by 38 gets a field of 84 by 32.
            p->drawRoundedRect(QRectF(option.rect).adjusted(3, 3, -3, -3), 5, 5);
            p->restore();
        }
        QStyleOptionViewItem o = option;
        initStyleOption(&o, i);
        o.backgroundBrush = Qt::NoBrush;
        // Without these states the style draws no focus or selection mark over the coloured field.
        o.state &= ~(QStyle::State_HasFocus | QStyle::State_Selected);
        // Ends the text area eight pixels earlier, so right-aligned numbers keep off the edge of
        // the field.
        o.rect = option.rect.adjusted(0, 0, -8, 0);
        QStyledItemDelegate::paint(p, o, i);
    }
};

}  // namespace

// Expects the calendar month from 1 to 12, as monat - 1 is the index. Model rows count from 0, so
// data() passes the row plus one.
QString NebenkostenJahreAnsicht::monatsName(int monat) {
    static const std::array<const char*, 12> namen = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                                      "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
    return QString::fromUtf8(namen[static_cast<std::size_t>(monat - 1)]);
}

// --- model -------------------------------------------------------------------------

void JahreModell::setzen(const Jahresuebersicht& j, const Messpunkt& punkt, std::int64_t schwelle, bool umgedreht) {
    // The number of years decides the column count, so the model is reset as a whole. Changing the
    // fields between begin and end keeps an attached view from mixing old columns with new data.
    beginResetModel();
    j_ = j;
    punkt_ = punkt;
    schwelle_ = schwelle;
    umgedreht_ = umgedreht;
    endResetModel();
}

// Both arguments count from 0, so jahr is the grid column minus one. A missing value or a missing
// average ends the method early, as there is nothing to compare.
std::optional<Ampel> JahreModell::ampel(int monat, int jahr) const {
    if (monat < 0 || monat >= 12 || static_cast<std::size_t>(monat) >= j_.werte.size()) return std::nullopt;
    const auto& zeile = j_.werte[static_cast<std::size_t>(monat)];
    if (jahr < 0 || static_cast<std::size_t>(jahr) >= zeile.size() || !zeile[static_cast<std::size_t>(jahr)]) return std::nullopt;
    const auto& schnitt = j_.durchschnitt[static_cast<std::size_t>(monat)];
    if (!schnitt) return std::nullopt;
    return ampelBewertung(zeile[static_cast<std::size_t>(jahr)]->wert, *schnitt, schwelle_, umgedreht_);
}

// Column 0 holds the names, then come the years, then the average: three years make five columns,
// with the average in column 4. Special rows and columns are dealt with first, so the last part
// can index month and year directly.
QVariant JahreModell::data(const QModelIndex& i, int rolle) const {
    if (!i.isValid()) return {};
    const int zeile = i.row();
    const int spalte = i.column();
    const int jahre = static_cast<int>(j_.jahre.size());
    const bool ersteSpalte = spalte == 0;
    const bool schnittSpalte = spalte == jahre + 1;
    // Answered before the row is looked at, because it holds for the sum row too.
    if (rolle == Qt::TextAlignmentRole)
        return ersteSpalte ? QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter) : QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    // Row 12 comes after the months in rows 0 to 11 and must be finished before the lookups by
    // month below. It answers no ampelRolle, so sums stay uncoloured.
    if (zeile == 12) {
        if (rolle == Qt::FontRole) {
            QFont f = schrift(Schrift::headline);
            if (!ersteSpalte) f.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
            return f;
        }
        if (rolle != Qt::DisplayRole) return {};
        if (ersteSpalte) return QStringLiteral("Summe");
        if (schnittSpalte) return QString();
        const auto n = static_cast<std::size_t>(spalte - 1);
        return n < j_.summe.size() ? zahlText(j_.summe[n], 1) : QString();
    }
    if (ersteSpalte) return rolle == Qt::DisplayRole ? NebenkostenJahreAnsicht::monatsName(zeile + 1) : QVariant();
    if (schnittSpalte) {
        if (rolle == Qt::ForegroundRole) return sekundaer();
        if (rolle == Qt::FontRole) return QFontDatabase::systemFont(QFontDatabase::FixedFont);
        if (rolle != Qt::DisplayRole) return {};
        const auto& s = j_.durchschnitt[static_cast<std::size_t>(zeile)];
        return s ? zahlText(*s, 1) : QString();
    }
    // Column 1 is the first year, hence the minus one. An empty cell has no text, colour or
    // tooltip.
    const auto& zelle = j_.werte[static_cast<std::size_t>(zeile)][static_cast<std::size_t>(spalte - 1)];
    if (!zelle) return {};
    switch (rolle) {
        // A meter without decimal places passes 0 here, while sums and averages always pass 1.
        case Qt::DisplayRole: return zahlText(zelle->wert, punkt_.stellen > 0 ? 1 : 0);
        case Qt::FontRole: {
            QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            // Italics mark an incomplete month; the tooltip below says why.
            f.setItalic(!zelle->vollstaendig);
            return f;
        }
        case Qt::ToolTipRole: return zelle->vollstaendig ? QVariant() : QVariant(QStringLiteral("Laufender Monat, hochgerechnet"));
        // An invalid QVariant makes the delegate leave out the field.
        case ampelRolle: {
            auto a = ampel(zeile, spalte - 1);
            return a ? QVariant(ampelFarbe(*a)) : QVariant();
        }
        default: return {};
    }
}

// Follows the column layout of data(): section 0 is blank, the section after the years is the
// average, and section 1 shows jahre[0].
QVariant JahreModell::headerData(int abschnitt, Qt::Orientation o, int rolle) const {
    if (o != Qt::Horizontal) return {};
    const int jahre = static_cast<int>(j_.jahre.size());
    if (rolle == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (rolle == Qt::FontRole) return schrift(Schrift::headline);
    if (rolle == Qt::ForegroundRole && abschnitt == jahre + 1) return sekundaer();
    if (rolle != Qt::DisplayRole) return {};
    if (abschnitt == 0) return QString();
    if (abschnitt == jahre + 1) return QStringLiteral("Ø");
    return QString::number(j_.jahre[static_cast<std::size_t>(abschnitt - 1)]);
}

// --- view --------------------------------------------------------------------------

NebenkostenJahreAnsicht::NebenkostenJahreAnsicht(TilomaDaten& daten, std::optional<Tabelle> tabelle, HaushaltUhr uhr,
                                                 QWidget* eltern)
    : QWidget(eltern), daten_(daten), tabelle_(std::move(tabelle)), uhr_(std::move(uhr)) {
    setObjectName("NebenkostenJahreAnsicht");
    // An empty clock must be replaced before ausTabelle() asks for the time.
    if (!uhr_) uhr_ = [] { return std::chrono::system_clock::now(); };
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    // Later settings changes only select and colour from this result, so a new table needs a new
    // view.
    if (tabelle_) auswertung_ = NebenkostenAuswertung::ausTabelle(*tabelle_, Kalender{}, uhr_());
    // Returning here leaves title, arrows, model and grid null and connects no signal.
    if (!auswertung_) {
        platzhalter_ = KeinInhalt::keineDaten(this);
        l->addWidget(platzhalter_);
        return;
    }
    // Shares the layout with inhalt_; berechnen() shows exactly one of the two.
    platzhalter_ = new KeinInhalt(QStringLiteral("Keine Zähler"), "gauge",
                                  QStringLiteral("Im Zahnrad lassen sich Zähler einblenden oder anlegen."), this);
    l->addWidget(platzhalter_);

    inhalt_ = new QWidget(this);
    auto* il = new QVBoxLayout(inhalt_);
    il->setContentsMargins(0, 0, 0, 0);
    il->setSpacing(0);
    auto* leiste = new QHBoxLayout;
    leiste->setContentsMargins(0, 10, 0, 10);
    leiste->setSpacing(16);
    auto knopf = [this](const char* symbol, const QString& text) {
        auto* k = new QToolButton(inhalt_);
        k->setObjectName(text);
        k->setIcon(Symbole::icon(symbol));
        k->setIconSize(QSize(22, 22));
        k->setToolTip(text);
        k->setAccessibleName(text);
        k->setAutoRaise(true);
        k->setToolButtonStyle(Qt::ToolButtonIconOnly);
        return k;
    };
    voriger_ = knopf("chevron.left", QStringLiteral("Voriger Zähler"));
    naechster_ = knopf("chevron.right", QStringLiteral("Nächster Zähler"));
    titel_ = new QLabel(inhalt_);
    titel_->setObjectName("ZaehlerTitel");
    // The meter's name must appear as it is, not be read as rich text.
    titel_->setTextFormat(Qt::PlainText);
    QFont tf = schrift(Schrift::title2, titel_->font());
    tf.setWeight(QFont::DemiBold);
    titel_->setFont(tf);
    leiste->addStretch(1);
    leiste->addWidget(voriger_);
    leiste->addWidget(titel_);
    leiste->addWidget(naechster_);
    leiste->addStretch(1);
    il->addLayout(leiste);
    auto* linie = new QFrame(inhalt_);
    linie->setFrameShape(QFrame::HLine);
    linie->setFrameShadow(QFrame::Sunken);
    il->addWidget(linie);

    modell_ = new JahreModell(this);
    raster_ = new QTableView(inhalt_);
    raster_->setObjectName("JahreRaster");
    raster_->setModel(modell_);
    // A view does not take ownership of its delegate, so the grid is also its parent.
    raster_->setItemDelegate(new JahreDelegat(raster_));
    raster_->setShowGrid(false);
    raster_->setSelectionMode(QAbstractItemView::NoSelection);
    raster_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    raster_->setFocusPolicy(Qt::NoFocus);
    raster_->verticalHeader()->hide();
    raster_->verticalHeader()->setDefaultSectionSize(38);
    raster_->horizontalHeader()->setMinimumSectionSize(80);
    raster_->horizontalHeader()->setDefaultSectionSize(90);
    raster_->horizontalHeader()->setHighlightSections(false);
    raster_->setFrameShape(QFrame::NoFrame);
    auto* rand = new QHBoxLayout;
    rand->setContentsMargins(24, 24, 24, 24);
    rand->addWidget(raster_, 1);
    il->addLayout(rand, 1);
    l->addWidget(inhalt_, 1);

    connect(voriger_, &QToolButton::clicked, this, &NebenkostenJahreAnsicht::voriger);
    connect(naechster_, &QToolButton::clicked, this, &NebenkostenJahreAnsicht::naechster);
    // The settings decide visibility, symbol, threshold and direction, so a change redoes the
    // whole display.
    connect(&daten_, &TilomaDaten::zaehlerChanged, this, &NebenkostenJahreAnsicht::berechnen);
    berechnen();
}

// A meter is left out only if its entry says so; no entry, or one with ausgeblendet unset, keeps
// it. The list is built anew on each call, so a position in it holds only until the settings
// change.
std::vector<Messpunkt> NebenkostenJahreAnsicht::sichtbar() const {
    std::vector<Messpunkt> v;
    if (!auswertung_) return v;
    for (const Messpunkt& p : auswertung_->punkte) {
        const auto* e = daten_.zaehler().eintrag(p.name);
        if (!(e && e->ausgeblendet.value_or(false))) v.push_back(p);
    }
    return v;
}

std::optional<Messpunkt> NebenkostenJahreAnsicht::gezeigt() const {
    const auto v = sichtbar();
    if (v.empty()) return std::nullopt;
    // index_ can lie past the end once meters are hidden: 4 with three visible meters shows the
    // one at 2. index_ itself stays as it is.
    return v[static_cast<std::size_t>(std::min<int>(index_, static_cast<int>(v.size()) - 1))];
}

// Hands out the name, since a position shifts when columns or visibility change.
QVariant NebenkostenJahreAnsicht::wahl() const {
    const auto p = gezeigt();
    return p ? QVariant(qt(p->name)) : QVariant();
}

// A name that is not among the visible meters leaves index_ and the display untouched.
void NebenkostenJahreAnsicht::wahlSetzen(const QVariant& wahl) {
    const auto v = sichtbar();
    for (std::size_t i = 0; i < v.size(); ++i)
        if (qt(v[i].name) == wahl.toString()) {
            index_ = static_cast<int>(i);
            berechnen();
            return;
        }
}

void NebenkostenJahreAnsicht::voriger() {
    const int n = static_cast<int>(sichtbar().size());
    if (n < 2) return;
    // Starts from the meter on screen, clamped as in gezeigt().
    const int i = std::min(index_, n - 1);
    // Adding n keeps the value from going negative: from 0 with three meters, (0 + 3 - 1) % 3
    // gives 2.
    index_ = (i + n - 1) % n;
    berechnen();
}

void NebenkostenJahreAnsicht::naechster() {
    const int n = static_cast<int>(sichtbar().size());
    if (n < 2) return;
    const int i = std::min(index_, n - 1);
    // The last meter wraps to the first: from 2 with three meters, (2 + 1) % 3 gives 0.
    index_ = (i + 1) % n;
    berechnen();
}

void NebenkostenJahreAnsicht::berechnen() {
    if (!auswertung_) return;
    const auto v = sichtbar();
    const auto punkt = gezeigt();
    platzhalter_->setVisible(!punkt);
    inhalt_->setVisible(punkt.has_value());
    // With no visible meter the view's title is cleared and the grid keeps its old content,
    // hidden.
    if (!punkt) {
        Leiste::titelSetzen(this, {});
        Leiste::geaendert(this);
        return;
    }
    QString titel = qt(daten_.zaehlerEmoji(*punkt)) + QLatin1Char(' ') + qt(punkt->name);
    if (!punkt->einheit.empty()) titel += QStringLiteral(" (") + qt(punkt->einheit) + QLatin1Char(')');
    titel_->setText(titel);
    voriger_->setEnabled(v.size() >= 2);
    naechster_->setEnabled(v.size() >= 2);
    modell_->setzen(auswertung_->jahresuebersicht(*punkt), *punkt, daten_.zaehler().schwelle,
                    NebenkostenPunkt::umgedreht(*punkt, daten_.zaehler()));
    // Stretch applies to all sections, so it has to come before the exception for column 0. In the
    // other order the names would lose their fixed width of 118.
    raster_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    raster_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    raster_->setColumnWidth(0, 118);
    Leiste::titelSetzen(this, QStringLiteral("Nebenkosten"), QStringLiteral("Über die Jahre"));
    Leiste::geaendert(this);
}
