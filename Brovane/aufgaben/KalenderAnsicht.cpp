/*
 * Shows a year of tasks as twelve month boxes with the tasks of the chosen range listed below, and
 * a side pane with the task editor or the sync settings. kasten_ holds the year, range, entries,
 * marked days and holidays that the boxes draw; auswahl_ holds the selected task ids. After a
 * change tageNeu recomputes the entries and goes on to listeNeu and kopfNeu, while seiteNeu
 * refreshes the side pane. A drop on a day goes through verschieben, which parks the move in
 * offen_ until the mode is settled, and verschiebungAusfuehren then writes it and records the undo
 * step.
 */
#include "Brovane/aufgaben/KalenderAnsicht.h"
#include <algorithm>

#include <QApplication>
#include <QDrag>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QToolTip>
#include <QHelpEvent>
#include <QUndoCommand>
#include <QUndoStack>
#include <QUuid>
#include <QVBoxLayout>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Teilung.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/ansicht/Tooltip.h"
#include "Brovane/aufgaben/Rueckfrage.h"
#include "Brovane/kalender/AppleKalender.h"
#include "Brovane/kalender/AppleKalenderEinstellungen.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/aufgaben/Kalendertage.h"

namespace {

// Used by the delegate for a row and by listeNeu for the height of the whole list; the two have to
// agree or rows are cut off.
constexpr int zeilenHoehe = 26;
constexpr int markeBreite = 24;
// Where the selection mark (15 wide) and the chain mark (12 wide) sit in a row.
constexpr int markeLinks = 8;
// 8 + 15 + 7 = 30: the chain mark starts 7 pixels after the selection mark.
constexpr int ketteLinks = markeLinks + 15 + 7;

QColor mitAlpha(QColor c, double a) {
    c.setAlphaF(static_cast<float>(a));
    return c;
}

// One row of the range list: selection mark, chain mark, title, date text.
class TerminDelegat : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The marks explain themselves; the rest of the row shows its whole title.
    bool helpEvent(QHelpEvent* e, QAbstractItemView* v, const QStyleOptionViewItem& o, const QModelIndex& i) override {
        // markenHilfe gets the row's rectangle and the pointer in the same viewport coordinates.
        // Where it returns nothing, the base class shows the model's ToolTipRole text.
        if (e->type() == QEvent::ToolTip && i.isValid()) {
            const QString hilfe = TermineModell::markenHilfe(o.rect, i.data(TermineModell::ketteRolle).toBool(), e->pos());
            if (!hilfe.isEmpty()) {
                QToolTip::showText(e->globalPos(), hilfe, v->viewport(), o.rect);
                return true;
            }
        }
        return QStyledItemDelegate::helpEvent(e, v, o, i);
    }
    // The width is nominal; with uniform item sizes the list applies one hint to all rows, so the
    // height must not depend on the index.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {200, zeilenHoehe}; }
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QPalette& pal = o.palette;
        // One pixel free above and below keeps the fills of neighbouring selected rows apart.
        const QRect r = o.rect.adjusted(0, 1, 0, -1);
        const bool gewaehlt = i.data(TermineModell::gewaehltRolle).toBool();
        if (gewaehlt) {
            QPainterPath pfad;
            pfad.addRoundedRect(QRectF(r), 6, 6);
            p->fillPath(pfad, mitAlpha(pal.color(QPalette::Highlight), 0.15));
        }
        // The selection mark: an open ring, or a filled disc with a tick.
        const QRectF marke(r.left() + markeLinks + 0.5, r.center().y() - 7.5, 15, 15);
        const QColor akzent = pal.color(QPalette::Highlight);
        if (gewaehlt) {
            p->setPen(Qt::NoPen);
            p->setBrush(akzent);
            p->drawEllipse(marke);
            p->setPen(QPen(pal.color(QPalette::HighlightedText), 1.8));
            const QPointF m = marke.center();
            p->drawPolyline(QPolygonF({m + QPointF(-3.5, 0), m + QPointF(-1, 2.8), m + QPointF(3.8, -2.8)}));
        } else {
            p->setPen(QPen(mitAlpha(pal.color(QPalette::WindowText), 0.45), 1.2));
            p->setBrush(Qt::NoBrush);
            p->drawEllipse(marke);
        }
        int x = r.left() + ketteLinks;
        if (i.data(TermineModell::ketteRolle).toBool()) {
            Symbole::icon("link").paint(p, QRect(x, r.center().y() - 6, 12, 12));
            // 12 pixels of icon and 4 of gap; without a chain the title starts where the icon
            // would be.
            x += 16;
        }
        const QString datum = i.data(TermineModell::datumRolle).toString();
        QFont f = o.font;
        const QFontMetrics fm(f);
        const int db = fm.horizontalAdvance(datum);
        p->setPen(mitAlpha(pal.color(QPalette::WindowText), 0.55));
        p->drawText(QRect(r.right() - 8 - db, r.top(), db, r.height()), Qt::AlignVCenter | Qt::AlignRight, datum);
        p->setPen(pal.color(QPalette::WindowText));
        // The date ends 8 pixels before the right edge and the title 8 before the date. With
        // r.right() 399, a date 60 wide and x 30, the title gets 293 pixels; max keeps a very
        // narrow row from giving a negative width.
        const QRect t(x, r.top(), std::max(0, r.right() - 16 - db - x), r.height());
        p->drawText(t, Qt::AlignVCenter | Qt::AlignLeft, fm.elidedText(i.data(Qt::DisplayRole).toString(), Qt::ElideRight, t.width()));
        p->restore();
    }
};

// Undo of a move: the tasks it changed get their days back in the list as it is by then.
class VerschiebenSchritt : public QUndoCommand {
public:
    // Takes the complete task lists from before and after the move; undo works out from them which
    // tasks the move touched.
    VerschiebenSchritt(TilomaDaten& daten, std::vector<Aufgabe> vorher, std::vector<Aufgabe> nachher, QString name)
        : QUndoCommand(std::move(name)), daten_(daten), vorher_(std::move(vorher)), nachher_(std::move(nachher)) {}
    // QUndoStack::push calls redo at once, and by then the move is already written, so there is
    // nothing to do.
    void redo() override {}
    void undo() override {
        daten_.aufgabenSpeichern(Terminkalender::verschiebungZurueck(vorher_, nachher_, daten_.aufgaben()));
        // Undoing leaves no redo step behind.
        setObsolete(true);
    }

private:
    TilomaDaten& daten_;
    std::vector<Aufgabe> vorher_, nachher_;
};

QToolButton* pfeil(const char* symbol, const QString& name, QWidget* eltern) {
    auto* b = new QToolButton(eltern);
    b->setIcon(Symbole::icon(symbol));
    b->setAutoRaise(true);
    b->setAccessibleName(name);
    b->setObjectName(name);
    return b;
}

}  // namespace

// --- model -------------------------------------------------------------------

QString TermineModell::markenHilfe(const QRect& zeile, bool kette, const QPoint& p) {
    // From the row's left edge the selection mark answers at 6 to 25 and the chain mark at 28 to
    // 44, a little more than the 15 and 12 pixels drawn. Between them and further right the result
    // is empty.
    const int x = p.x() - zeile.left();
    if (x >= markeLinks - 2 && x < markeLinks + 15 + 3) return QStringLiteral("Zur Auswahl hinzufügen oder herausnehmen");
    if (kette && x >= ketteLinks - 2 && x < ketteLinks + 12 + 3) return QStringLiteral("Folgt auf eine andere Aufgabe");
    return {};
}

int TermineModell::rowCount(const QModelIndex& p) const { return p.isValid() ? 0 : static_cast<int>(zeilen_.size()); }

QVariant TermineModell::data(const QModelIndex& i, int rolle) const {
    if (!i.isValid() || i.row() >= rowCount()) return {};
    const Zeile& z = zeilen_[static_cast<std::size_t>(i.row())];
    switch (rolle) {
        case Qt::DisplayRole: return z.titel;
        case Qt::ToolTipRole: return tooltipText(z.titel);
        case idRolle: return qt(z.id);
        case datumRolle: return z.datum;
        case ketteRolle: return z.kette;
        case gewaehltRolle: return z.gewaehlt;
        default: return {};
    }
}

void TermineModell::setzen(std::vector<Zeile> zeilen) {
    // A reset invalidates persistent indexes, so druckZeile_ in the view becomes invalid when the
    // rows are replaced between press and release.
    beginResetModel();
    zeilen_ = std::move(zeilen);
    endResetModel();
}

// --- view --------------------------------------------------------------------

KalenderAnsicht::KalenderAnsicht(TilomaDaten& daten, AppleKalender* apple, AufgabenUmgebung umgebung,
                                 std::optional<AufgabenWerkzeuge::Schalter> kalenderSchalter, QWidget* eltern)
    : QWidget(eltern), daten_(daten), apple_(apple), umgebung_(std::move(umgebung)), schalter_(std::move(kalenderSchalter)) {
    setObjectName("KalenderAnsicht");
    // Set before the month boxes are created below, since they receive kasten_ in their
    // constructor.
    kasten_.jahr = heute().jahr;
    kasten_.ferien = FeiertagKalender::ausSpeicher(daten_.feiertageSpeicher());

    auto* aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    split_ = new QSplitter(Qt::Horizontal, this);
    split_->setChildrenCollapsible(false);
    aussen->addWidget(split_);

    // Left: scrolled year and list, the legend below.
    auto* links = new QWidget(split_);
    links->setMinimumWidth(520);
    auto* lv = new QVBoxLayout(links);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->setSpacing(0);
    rollen_ = new QScrollArea(links);
    rollen_->setWidgetResizable(true);
    rollen_->setFrameShape(QFrame::NoFrame);
    // With the bar permanently there the viewport width does not depend on the height of the
    // content. Otherwise a bar that appears could take away a column, which changes the height
    // again.
    rollen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* inhalt = new QWidget;
    auto* iv = new QVBoxLayout(inhalt);
    iv->setContentsMargins(0, 10, 0, 0);
    iv->setSpacing(0);

    auto* kopf = new QHBoxLayout;
    kopf->setSpacing(16);
    kopf->addStretch(1);
    auto* zurueck = pfeil("chevron.left", QStringLiteral("Vorheriges Jahr"), inhalt);
    connect(zurueck, &QToolButton::clicked, this, &KalenderAnsicht::jahrZurueck);
    jahrKnopf_ = new QPushButton(inhalt);
    jahrKnopf_->setObjectName("jahrKnopf");
    jahrKnopf_->setFlat(true);
    jahrKnopf_->setToolTip(QStringLiteral("Alle Termine des Jahres zeigen"));
    QFont jf = jahrKnopf_->font();
    jf.setPointSizeF(jf.pointSizeF() * 2.0);
    jf.setWeight(QFont::DemiBold);
    jahrKnopf_->setFont(jf);
    connect(jahrKnopf_, &QPushButton::clicked, this, &KalenderAnsicht::jahrZeigen);
    auto* vor = pfeil("chevron.right", QStringLiteral("Nächstes Jahr"), inhalt);
    connect(vor, &QToolButton::clicked, this, &KalenderAnsicht::jahrVor);
    kopf->addWidget(zurueck);
    kopf->addWidget(jahrKnopf_);
    kopf->addWidget(vor);
    kopf->addStretch(1);
    iv->addLayout(kopf);

    auto* raster = new QGridLayout;
    raster->setContentsMargins(12, 12, 12, 12);
    raster->setSpacing(14);
    MonatsKasten::Aktionen ak;
    ak.bereichSetzen = [this](const KalenderBereich& b) { bereichSetzen(b); };
    ak.verschieben = [this](const IdMenge& ids, const Tag& t) { return verschieben(ids, t); };
    for (int m = 1; m <= 12; ++m) kaesten_[static_cast<std::size_t>(m - 1)] = new MonatsKasten(m, kasten_, ak, inhalt);
    raster_ = raster;
    // Width for four boxes at their size hint: 14 is the spacing, 24 both side margins. At 200 per
    // box that is 880. It stands in until the viewport has a real width; its resize events adjust
    // the columns later.
    rasterOrdnen(4 * (kaesten_[0]->sizeHint().width() + 14) + 24);
    iv->addLayout(raster);
    rollen_->viewport()->installEventFilter(this);

    auto* listenTeil = new QVBoxLayout;
    listenTeil->setContentsMargins(12, 0, 12, 12);
    listenTeil->setSpacing(6);
    auto* lk = new QHBoxLayout;
    bereichTitel_ = new QLabel(inhalt);
    bereichTitel_->setObjectName("bereichTitel");
    QFont bf = bereichTitel_->font();
    bf.setBold(true);
    bereichTitel_->setFont(bf);
    anzahl_ = new QLabel(inhalt);
    anzahl_->setObjectName("anzahl");
    anzahl_->setForegroundRole(QPalette::PlaceholderText);
    lk->addWidget(bereichTitel_);
    lk->addWidget(anzahl_);
    lk->addStretch(1);
    gruppe_ = new QWidget(inhalt);
    auto* gh = new QHBoxLayout(gruppe_);
    gh->setContentsMargins(0, 0, 0, 0);
    gewaehlt_ = new QLabel(gruppe_);
    gewaehlt_->setForegroundRole(QPalette::PlaceholderText);
    verbinden_ = new QPushButton(Symbole::icon("link"), QStringLiteral("Verbinden"), gruppe_);
    verbinden_->setToolTip(QStringLiteral("Die gewählten Aufgaben nach Datum zu einer Kette verbinden: verschiebst du "
                                          "eine im Kalender, rücken die folgenden mit"));
    loesen_ = new QPushButton(Symbole::icon("link.badge.plus"), QStringLiteral("Lösen"), gruppe_);
    loesen_->setToolTip(
        QStringLiteral("Die gewählten Aufgaben aus der Kette lösen; der Rest der Kette bleibt verbunden"));
    connect(verbinden_, &QPushButton::clicked, this, [this] { kettenAktion(Sammelaktion::Fall::verbinden); });
    connect(loesen_, &QPushButton::clicked, this, [this] { kettenAktion(Sammelaktion::Fall::kettenLoesen); });
    gh->addWidget(gewaehlt_);
    gh->addWidget(verbinden_);
    gh->addWidget(loesen_);
    lk->addWidget(gruppe_);
    auto* neu = new QPushButton(Symbole::icon("plus"), QStringLiteral("Neue Aufgabe"), inhalt);
    neu->setObjectName("neueAufgabe");
    connect(neu, &QPushButton::clicked, this, &KalenderAnsicht::neueAufgabe);
    lk->addWidget(neu);
    listenTeil->addLayout(lk);
    leer_ = new QLabel(QStringLiteral("Keine Termine in diesem Bereich."), inhalt);
    leer_->setForegroundRole(QPalette::PlaceholderText);
    leer_->setContentsMargins(0, 8, 0, 8);
    listenTeil->addWidget(leer_);
    liste_ = new QListView(inhalt);
    liste_->setObjectName("termine");
    modell_ = new TermineModell(liste_);
    liste_->setModel(modell_);
    liste_->setItemDelegate(new TerminDelegat(liste_));
    liste_->setUniformItemSizes(true);
    // The view's own selection is off; auswahl_ is the selection and reaches the rows through
    // gewaehltRolle.
    liste_->setSelectionMode(QAbstractItemView::NoSelection);
    liste_->setFrameShape(QFrame::NoFrame);
    // listeNeu makes the list as high as its rows, so scrolling is left to rollen_.
    liste_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    liste_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Clicks and drags on the rows are handled in eventFilter before the list sees them.
    liste_->viewport()->installEventFilter(this);
    liste_->viewport()->setAutoFillBackground(false);
    listenTeil->addWidget(liste_);
    iv->addLayout(listenTeil);
    iv->addStretch(1);
    rollen_->setWidget(inhalt);
    lv->addWidget(rollen_, 1);

    // Legend.
    auto* legende = new QWidget(links);
    legende->setObjectName("legende");
    legende->setAutoFillBackground(true);
    legende->setBackgroundRole(QPalette::AlternateBase);
    // The legend's row, and below it the holiday error on lines of its own: beside the legend
    // it was cut mid-word.
    auto* legSpalte = new QVBoxLayout(legende);
    legSpalte->setContentsMargins(12, 6, 12, 6);
    legSpalte->setSpacing(4);
    auto* leg = new QHBoxLayout;
    leg->setContentsMargins(0, 0, 0, 0);
    leg->setSpacing(16);
    legSpalte->addLayout(leg);
    auto eintrag = [&](const QString& zeichen, const QColor& farbe, const QString& text) {
        auto* l = new QLabel(legende);
        l->setTextFormat(Qt::RichText);
        l->setText(QStringLiteral("<span style='color:%1'>%2</span> %3").arg(farbe.name(), zeichen, text));
        QFont f = l->font();
        f.setPointSizeF(f.pointSizeF() * 0.85);
        l->setFont(f);
        leg->addWidget(l);
        return l;
    };
    eintrag(QStringLiteral("●"), QColor(255, 59, 48), QStringLiteral("Feiertag"));
    eintrag(QStringLiteral("■"), QColor(52, 199, 89), QStringLiteral("Schulferien"));
    eintrag(QStringLiteral("●"), QColor(255, 149, 0), QStringLiteral("Aufgabe/Termin"));
    abgleichHinweis_ = new QLabel(QStringLiteral("→ Kalenderabgleich einseitig: Brovane → Kalender"), legende);
    abgleichHinweis_->setObjectName("abgleichHinweis");
    abgleichHinweis_->setForegroundRole(QPalette::PlaceholderText);
    abgleichHinweis_->setToolTip(QStringLiteral("Im Kalender geänderte oder gelöschte Termine ändern keine Aufgabe und "
                                                "werden beim nächsten Abgleich wiederhergestellt."));
    leg->addWidget(abgleichHinweis_);
    leg->addStretch(1);
    fehler_ = new QLabel(legende);
    fehler_->setObjectName("feiertageFehler");
    fehler_->setTextFormat(Qt::PlainText);
    fehler_->setForegroundRole(QPalette::PlaceholderText);
    fehler_->setWordWrap(true);
    fehler_->hide();
    legSpalte->addWidget(fehler_);
    lv->addWidget(legende);

    // Right: details or sync.
    rechts_ = new QStackedWidget(split_);
    rechts_->setMinimumWidth(320);
    rechts_->setMaximumWidth(600);
    seite_ = new AufgabeSeite(daten_, umgebung_,
                              QStringLiteral("Wähle einen Termin in der Liste, um ihn hier zu ändern. Zum Verschieben "
                                             "im Kalender auf einen Tag ziehen."),
                              rechts_);
    rechts_->addWidget(seite_);
    auto* abgleich = new QWidget(rechts_);
    abgleich->setObjectName("abgleichSeite");
    auto* av = new QVBoxLayout(abgleich);
    av->setContentsMargins(0, 0, 0, 0);
    av->setSpacing(0);
    // Without a calendar this page holds just the button; zeigeAbgleichSetzen keeps it from being
    // shown then.
    if (apple_) av->addWidget(new AppleKalenderEinstellungen(daten_, *apple_, umgebung_.melder, abgleich), 1);
    auto* fertigZeile = new QHBoxLayout;
    fertigZeile->setContentsMargins(12, 12, 12, 12);
    fertigZeile->addStretch(1);
    auto* fertig = new QPushButton(QStringLiteral("Fertig"), abgleich);
    fertig->setObjectName("fertig");
    fertig->setDefault(true);
    connect(fertig, &QPushButton::clicked, this, [this] { zeigeAbgleichSetzen(false); });
    fertigZeile->addWidget(fertig);
    av->addLayout(fertigZeile);
    rechts_->addWidget(abgleich);
    split_->addWidget(links);
    split_->addWidget(rechts_);
    // Extra width goes to the calendar; the side pane keeps its size within 320 to 600.
    split_->setStretchFactor(0, 1);
    split_->setStretchFactor(1, 0);
    split_->setSizes({860, 320});
    Teilung::merken(split_, einstellungen(), QStringLiteral("KalenderAnsicht"));

    // Toolbar.
    werkzeuge_ = new AufgabenWerkzeuge(this);
    werkzeugeNeu();
    auto* balken = new QProgressBar;
    balken->setRange(0, 0);
    balken->setMaximumWidth(60);
    balken->setTextVisible(false);
    laedt_ = Leiste::hinzufuegen(this, balken, Leiste::Platz::standard);

    // verschiebungAusfuehren does not refresh the view itself; a changed task list reaches the
    // boxes, the list and the side pane here.
    connect(&daten_, &TilomaDaten::aufgabenChanged, this, [this] {
        tageNeu();
        seiteNeu();
    });
    connect(&daten_, &TilomaDaten::feiertageSpeicherChanged, this, [this] {
        kasten_.ferien = FeiertagKalender::ausSpeicher(daten_.feiertageSpeicher());
        // The holidays do not affect the list or the entries, so a repaint of the boxes is enough.
        for (MonatsKasten* k : kaesten_) k->update();
    });
    connect(&daten_, &TilomaDaten::feiertageLaedtChanged, this, &KalenderAnsicht::kopfNeu);
    connect(&daten_, &TilomaDaten::feiertageFehlerChanged, this, &KalenderAnsicht::kopfNeu);
    connect(&daten_, &TilomaDaten::bundeslandChanged, this, &KalenderAnsicht::kopfNeu);
    if (apple_) connect(apple_.data(), &AppleKalender::anChanged, this, &KalenderAnsicht::kopfNeu);

    // Last, because both touch widgets created throughout the constructor, down to the legend and
    // the toolbar.
    tageNeu();
    seiteNeu();
}

// QObject would cut the connections in its own destructor, after this class's members are gone; a
// signal in between would run the lambdas on a half-destroyed view.
KalenderAnsicht::~KalenderAnsicht() { disconnect(&daten_, nullptr, this, nullptr); }

Tag KalenderAnsicht::heute() const {
    return umgebung_.heute ? umgebung_.heute() : Tag::aus(std::chrono::system_clock::now());
}

QSettings& KalenderAnsicht::einstellungen() const {
    if (umgebung_.einstellungen) return *umgebung_.einstellungen;
    // Created on first use and kept, so the returned reference stays valid while the view lives.
    if (!eigeneEinstellungen_) eigeneEinstellungen_ = std::make_unique<QSettings>();
    return *eigeneEinstellungen_;
}

QWidget* KalenderAnsicht::rechts() const { return rechts_; }

void KalenderAnsicht::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The holidays are requested on the first show, not in the constructor, so a view that stays
    // hidden requests none.
    if (gezeigt_) return;
    gezeigt_ = true;
    feiertageAnfordern();
}

void KalenderAnsicht::feiertageAnfordern() { daten_.feiertageLaden(kasten_.jahr); }

// --- range and year ------------------------------------------------------------

void KalenderAnsicht::bereichSetzen(const KalenderBereich& b) {
    if (b == kasten_.bereich) return;
    kasten_.bereich = b;
    // The entries are kept per year, so another range needs a repaint and a new list but no
    // tageNeu.
    for (MonatsKasten* k : kaesten_) k->update();
    listeNeu();
    kopfNeu();
}

void KalenderAnsicht::jahrSetzen(std::int64_t jahr) {
    const bool anders = jahr != kasten_.jahr;
    kasten_.jahr = jahr;
    // Each call goes back to the whole year, even for the year already shown, so the "Heute"
    // action also clears a narrower range.
    kasten_.bereich = KalenderBereich::ganzesJahr();
    if (anders) {
        tageNeu();
        // Before the first show nothing is requested; showEvent then asks for the year set by that
        // time.
        if (gezeigt_) feiertageAnfordern();
    } else {
        for (MonatsKasten* k : kaesten_) k->update();
        listeNeu();
        kopfNeu();
    }
}

void KalenderAnsicht::jahrZurueck() { jahrSetzen(kasten_.jahr - 1); }
void KalenderAnsicht::jahrVor() { jahrSetzen(kasten_.jahr + 1); }
void KalenderAnsicht::jahrZeigen() { bereichSetzen(KalenderBereich::ganzesJahr()); }
void KalenderAnsicht::diesesJahr() { jahrSetzen(heute().jahr); }

// --- derived values --------------------------------------------------------------

void KalenderAnsicht::tageNeu() {
    // Entries depend on the tasks and the year, the marked days on the tasks and the selection, so
    // a change of any of these has to run through here.
    kasten_.eintraege = Terminkalender::eintraegeNachTag(daten_.aufgaben(), kasten_.jahr);
    kasten_.markiert = Terminkalender::markierteTage(daten_.aufgaben(), auswahl_);
    for (MonatsKasten* k : kaesten_) {
        // Makes the grid ask the boxes for their size again, in case the entries change it.
        k->updateGeometry();
        k->update();
    }
    listeNeu();
    kopfNeu();
}

void KalenderAnsicht::listeNeu() {
    const auto [von, bis] = kasten_.bereich.spanne(kasten_.jahr);
    std::vector<TermineModell::Zeile> zeilen;
    for (const Aufgabe* a : Terminkalender::termineImBereich(daten_.aufgaben(), von, bis)) {
        TermineModell::Zeile z;
        z.id = a->id;
        z.titel = a->titel.empty() ? QStringLiteral("(ohne Titel)") : qt(a->titel);
        z.datum = qt(Terminkalender::datumText(*a));
        // A predecessor sets the chain mark; the first task of a chain has none and shows no mark.
        z.kette = a->vorgaenger.has_value();
        z.gewaehlt = auswahl_.contains(a->id);
        zeilen.push_back(std::move(z));
    }
    const std::size_t n = zeilen.size();
    // Read before the rows and the list height change and put back at the end, so that a click
    // does not make the page jump.
    const int oben = rollen_->verticalScrollBar()->value();
    modell_->setzen(std::move(zeilen));
    // The list grows with its rows; the scroll area around it scrolls.
    liste_->setFixedHeight(static_cast<int>(std::min<std::size_t>(n, 100000)) * zeilenHoehe + 2);
    liste_->setVisible(n > 0);
    leer_->setVisible(n == 0);
    bereichTitel_->setText(qt(kasten_.bereich.titel(kasten_.jahr)));
    anzahl_->setText(QString::number(n) + QStringLiteral(" Termine"));
    rollen_->verticalScrollBar()->setValue(oben);
}

void KalenderAnsicht::kopfNeu() {
    jahrKnopf_->setText(QString::number(kasten_.jahr));
    const bool ganz = kasten_.bereich == KalenderBereich::ganzesJahr();
    QColor a = palette().color(QPalette::Highlight);
    a.setAlphaF(0.2f);
    // HexArgb keeps the alpha of 0.2; the plain name would drop it and give a solid background.
    jahrKnopf_->setStyleSheet(ganz ? QStringLiteral("QPushButton{background:%1;border-radius:8px;padding:0 12px;}")
                                         .arg(a.name(QColor::HexArgb))
                                   : QStringLiteral("QPushButton{padding:0 12px;}"));
    // Connecting needs two tasks; with one selected the group stays away.
    gruppe_->setVisible(auswahl_.size() >= 2);
    gewaehlt_->setText(QString::number(auswahl_.size()) + QStringLiteral(" gewählt"));
    abgleichHinweis_->setVisible(apple_ && apple_->an());
    const auto& f = daten_.feiertageFehler();
    fehler_->setText(f ? qt(*f) : QString());
    fehler_->setVisible(f.has_value());
    if (laedt_) laedt_->setVisible(daten_.feiertageLaedt());
    // Stays empty when the list of states has no entry for the set code.
    QString region;
    for (const auto& [code, name] : TilomaDaten::bundeslaender())
        if (code == daten_.bundesland()) region = qt(name);
    Leiste::titelSetzen(this, QStringLiteral("Kalender ") + QString::number(kasten_.jahr), region);
    Leiste::geaendert(this);
}

void KalenderAnsicht::seiteNeu() {
    const bool zeigen = zeigeDetails() || zeigeAbgleich_;
    rechts_->setVisible(zeigen);
    // Page 1 is the sync page, page 0 the task editor, in the order they were added in the
    // constructor. The sync page wins when both are wanted.
    rechts_->setCurrentIndex(zeigeAbgleich_ ? 1 : 0);
    // The editor gets the selection just when it is in front; switching back from the sync page
    // comes through here and hands it over then.
    if (zeigen && !zeigeAbgleich_) seite_->auswahlSetzen(auswahl_);
}

// --- selection -------------------------------------------------------------------

void KalenderAnsicht::nurDieseWaehlen(const std::string& id) {
    // A plain click means editing this task: the sync page gives way and the details are switched
    // on in the settings, so the choice outlasts the view.
    auswahl_ = {id};
    zeigeAbgleich_ = false;
    einstellungen().setValue("aufgabenDetails", true);
    tageNeu();
    seiteNeu();
    werkzeugeNeu();
}

void KalenderAnsicht::auswahlUmschalten(const std::string& id) {
    // erase returns the number removed, so 0 means the id was not selected and it is added.
    if (!auswahl_.erase(id)) auswahl_.insert(id);
    tageNeu();
    seiteNeu();
}

// Read from the settings each time; without an entry the details are shown.
bool KalenderAnsicht::zeigeDetails() const { return einstellungen().value("aufgabenDetails", true).toBool(); }

void KalenderAnsicht::zeigeDetailsSetzen(bool an) {
    einstellungen().setValue("aufgabenDetails", an);
    seiteNeu();
    werkzeugeNeu();
}

void KalenderAnsicht::zeigeAbgleichSetzen(bool an) {
    if (!apple_) an = false;
    zeigeAbgleich_ = an;
    seiteNeu();
    werkzeugeNeu();
}

void KalenderAnsicht::werkzeugeNeu() {
    AufgabenWerkzeuge::Eingaben we;
    we.neu = [this] { neueAufgabe(); };
    we.kalender = schalter_;
    we.heute = [this] { diesesJahr(); };
    // Without a calendar abgleich stays empty and the toolbar disables the toggle.
    if (apple_)
        we.abgleich = AufgabenWerkzeuge::Schalter{[this] { return zeigeAbgleich_; },
                                                  [this](bool an) { zeigeAbgleichSetzen(an); }};
    we.details = {[this] { return zeigeDetails(); }, [this](bool an) { zeigeDetailsSetzen(an); }};
    werkzeuge_->setzen(std::move(we));
}

QString KalenderAnsicht::ziehdaten(const std::string& id) const {
    std::vector<std::string> ids;
    // Dragging a selected row takes the whole selection along. With rows A, B, C shown and C, A
    // and X selected, the order is A, C, X; dragging an unselected row moves that one alone.
    if (auswahl_.contains(id)) {
        // The selected rows in list order, then the selected tasks outside the range.
        for (const auto& z : modell_->zeilen())
            if (auswahl_.contains(z.id)) ids.push_back(z.id);
        for (const std::string& a : auswahl_)
            if (std::find(ids.begin(), ids.end(), a) == ids.end()) ids.push_back(a);
    } else {
        ids.push_back(id);
    }
    return qt(Terminkalender::ziehdaten(ids));
}

void KalenderAnsicht::zeileGeklickt(const QModelIndex& i, const QPoint& p, Qt::KeyboardModifiers mod) {
    // Id and position are read first, because both actions below rebuild the model and leave i
    // stale.
    const std::string id = utf8(i.data(TermineModell::idRolle).toString());
    if (id.empty()) return;
    // The first 32 pixels of a row toggle, a wider target than the mark drawn from 8 to 23.
    const bool aufMarke = p.x() < liste_->visualRect(i).left() + 8 + markeBreite;
    if (aufMarke || (mod & (Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier)))
        auswahlUmschalten(id);
    else
        nurDieseWaehlen(id);
}

void KalenderAnsicht::rasterOrdnen(int breite) {
    // Counts how many boxes at minimum width fit. n boxes have n - 1 gaps, so one spacing is added
    // to the space and one to each box: 652 pixels with boxes of 200 give (652 - 24 + 14) / 214 =
    // 3.
    const int kasten = kaesten_[0]->minimumSizeHint().width() + raster_->horizontalSpacing();
    const int platz = breite - raster_->contentsMargins().left() - raster_->contentsMargins().right() +
                      raster_->horizontalSpacing();
    // At least one column even when nothing fits, at most four; max guards the division.
    int spalten = std::clamp(platz / std::max(1, kasten), 1, 4);
    if (spalten == spalten_) return;
    spalten_ = spalten;
    // removeWidget takes the box out of the grid but does not delete it.
    for (MonatsKasten* k : kaesten_) raster_->removeWidget(k);
    for (int m = 0; m < 12; ++m) raster_->addWidget(kaesten_[static_cast<std::size_t>(m)], m / spalten, m % spalten, Qt::AlignTop);
    // All four columns are set, since a column used before would keep its stretch after the grid
    // gets narrower.
    for (int c = 0; c < 4; ++c) raster_->setColumnStretch(c, c < spalten ? 1 : 0);
}

bool KalenderAnsicht::eventFilter(QObject* o, QEvent* e) {
    if (o == rollen_->viewport() && e->type() == QEvent::Resize) {
        rasterOrdnen(static_cast<QResizeEvent*>(e)->size().width());
        return false;
    }
    if (o != liste_->viewport()) return QWidget::eventFilter(o, e);
    switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() != Qt::LeftButton) return false;
            druckPunkt_ = m->position().toPoint();
            druckZeile_ = liste_->indexAt(druckPunkt_);
            // true keeps the press from the list; the row is just remembered, as it is not yet
            // known whether a click or a drag follows.
            return true;
        }
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(e);
            if (!(m->buttons() & Qt::LeftButton) || !druckZeile_.isValid()) return false;
            // Small movements of the hand still count as a click.
            if ((m->position().toPoint() - druckPunkt_).manhattanLength() < QApplication::startDragDistance()) return true;
            const std::string id = utf8(druckZeile_.data(TermineModell::idRolle).toString());
            // Cleared before the drag: exec runs its own event loop, and a drop can rebuild the
            // model in the meantime. Later moves and the release then find no pressed row.
            druckZeile_ = QPersistentModelIndex();
            auto* drag = new QDrag(liste_);
            auto* mime = new QMimeData;
            mime->setText(ziehdaten(id));
            drag->setMimeData(mime);
            drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() != Qt::LeftButton) return false;
            const QModelIndex i = liste_->indexAt(m->position().toPoint());
            // A click counts when press and release hit the same row.
            if (druckZeile_.isValid() && i == QModelIndex(druckZeile_)) zeileGeklickt(i, m->position().toPoint(), m->modifiers());
            druckZeile_ = QPersistentModelIndex();
            return true;
        }
        // A double click arrives as press, release, this event and another release. The press is
        // not recorded here, so the second release does nothing and a mark is toggled once.
        case QEvent::MouseButtonDblClick: return true;
        default: return false;
    }
}

// --- new task and chains -------------------------------------------------------------

void KalenderAnsicht::neueAufgabe() {
    Aufgabe a;
    a.id = utf8(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    a.titel = "Neue Aufgabe";
    a.datum = Terminkalender::neuerTag(kasten_.bereich, kasten_.jahr, heute());
    a = Aufgabe::init(std::move(a), std::nullopt);
    const std::string id = a.id;
    daten_.aufgabeSpeichern(a);
    // Comes after saving, so that the task is in the store when the lists and the editor look for
    // the new id.
    nurDieseWaehlen(id);
}

void KalenderAnsicht::kettenAktion(Sammelaktion::Fall fall) {
    if (auswahl_.empty()) return;
    daten_.sammelaktionAusfuehren(Sammelaktion::ohneWert(fall), auswahl_, umgebung_.undo);
}

// --- moves ---------------------------------------------------------------------------

bool KalenderAnsicht::verschieben(const IdMenge& ids, const Tag& ziel) {
    // While the question about a move is open, another drop is refused, since offen_ has room for
    // one move.
    if (offen_) return false;
    auto v = Terminkalender::ablegen(ids, ziel, auswahl_, daten_.aufgaben());
    if (!v) return false;
    if (!v->frage) {
        // verschiebungAusfuehren takes the move from offen_, so it is stored there even when
        // nothing has to be asked.
        offen_ = std::move(v);
        verschiebungAusfuehren(Kette::Modus::nurDiesen);
        return true;
    }
    offen_ = std::move(v);
    Meldung m;
    m.text = QStringLiteral("Auf diese Termine folgen weitere Aufgaben. Mitverschieben?");
    m.informativ = QStringLiteral("„Nur wenn nötig“ schiebt die Folgenden nur, wenn sie sonst vor dem Ende ihres "
                                  "Vorgängers lägen.");
    m.knoepfe = {QStringLiteral("Alle gleich weit"), QStringLiteral("Nur wenn nötig"), QStringLiteral("Nur diese"),
                 QStringLiteral("Abbrechen")};
    // The view may be closed while the question is open; the guarded pointer turns the answer into
    // a no-op then.
    QPointer<KalenderAnsicht> selbst(this);
    Rueckfrage::stellen(window(), umgebung_.melder, m, [selbst](int knopf) {
        if (!selbst) return;
        switch (knopf) {
            case 0: selbst->verschiebungAusfuehren(Kette::Modus::alleGleichWeit); break;
            case 1: selbst->verschiebungAusfuehren(Kette::Modus::nurWennNoetig); break;
            case 2: selbst->verschiebungAusfuehren(Kette::Modus::nurDiesen); break;
            // Button 3 and any other number drop the move; offen_ must be emptied on each path or
            // later drops would be refused.
            default: selbst->verschiebungVerwerfen(); break;
        }
    });
    // The drop counts as taken even if the answer is still to come.
    return true;
}

void KalenderAnsicht::verschiebungAusfuehren(Kette::Modus modus) {
    const std::optional<Terminkalender::Verschiebung> v = std::move(offen_);
    // A moved-from optional still holds a value, so without reset the next drop would be refused.
    offen_.reset();
    // A move by zero days writes nothing and leaves no undo step.
    if (!v || v->tage == 0) return;
    // A full copy from before the write, which the undo step needs.
    std::vector<Aufgabe> vorher = daten_.aufgaben();
    std::vector<Aufgabe> nachher = Kette::verschiebenMitNachfolgern(v->ids, v->tage, modus, vorher);
    // The store names a failed write in its error text; there is nothing to undo then.
    QPointer<QUndoStack> stapel(umgebung_.undo);
    // The callback captures the store and not this, because the view may be gone when the write
    // reports back; the undo stack is guarded for the same reason.
    TilomaDaten* daten = &daten_;
    const QString name = v->ids.size() == 1 ? QStringLiteral("Termin verschieben") : QStringLiteral("Termine verschieben");
    daten_.aufgabenSchreiben(nachher, [stapel, daten, vorher = std::move(vorher), nachher, name](bool geschrieben) {
        if (geschrieben && stapel) stapel->push(new VerschiebenSchritt(*daten, vorher, nachher, name));
    });
}

void KalenderAnsicht::verschiebungVerwerfen() { offen_.reset(); }
