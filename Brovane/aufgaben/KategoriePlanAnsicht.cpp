/*
 * Shows open tasks grouped by category, as a formatted list with tick boxes or as editable text.
 * The list is rebuilt from the store on each change signal, while the text is loaded on entering
 * the edit mode, on reset and after an accepted change. Edits pass through `pruefen`, which
 * computes a result and asks, and then `uebernehmen`, which writes the tasks first and the
 * category tree second. Between the two steps the result waits in `ergebnis_`. Drawing and mouse
 * handling share one rectangle function, so the box that is seen is the box that reacts.
 */
#include "Brovane/aufgaben/KategoriePlanAnsicht.h"

#include <QApplication>
#include <QFontDatabase>
#include <QScrollBar>
#include <map>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/SegmentAuswahl.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/aufgaben/Rueckfrage.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/aufgaben/Kalendertage.h"
#include "core/aufgaben/Projekte.h"

namespace {

// Pixel measures shared by drawing and hit testing: indent per level, outer margin and edge of the
// tick box.
constexpr int einzug = 18;
constexpr int aussenRand = 16;
constexpr int kastenBreite = 16;

// Sizes scale with the list's font: at 10 pt, level 1 gets 14.5 pt, level 2 gets 12.5 pt and
// deeper levels 10.5 pt. `sizeHint` and `paint` both use this function, so a heading's row height
// fits its text.
QFont kopfSchrift(const QFont& basis, int ebene) {
    QFont f = basis;
    if (ebene <= 1) {
        f.setPointSizeF(basis.pointSizeF() * 1.45);
        f.setWeight(QFont::Bold);
    } else if (ebene == 2) {
        f.setPointSizeF(basis.pointSizeF() * 1.25);
        f.setWeight(QFont::DemiBold);
    } else {
        f.setPointSizeF(basis.pointSizeF() * 1.05);
        f.setWeight(QFont::Bold);
    }
    return f;
}

// Space above a heading. `sizeHint` adds it to the height and `paint` moves the text down by it,
// so both have to use the same value.
int kopfAbstand(int ebene) { return ebene <= 1 ? 12 : 6; }

// Where a task row's box is drawn, within the row.
QRect kastenRect(const QRect& zeile, int ebene) {
    // Example: in a row starting at x = 0, level 2 puts the box at 16 + 18 * 2 = 52, centred
    // vertically. The event filter calls this with the row's visual rectangle, so a changed layout
    // here moves the clickable area along with the drawing.
    return {zeile.left() + aussenRand + einzug * ebene, zeile.center().y() - kastenBreite / 2, kastenBreite, kastenBreite};
}

// Draws headings and task rows from the model's roles alone and keeps no state. The tick box is
// just painted; clicks on it are handled by the view's event filter.
class PlanDelegat : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Rows are as wide as the viewport, with 200 as the lower bound and as the fallback when no
    // view is given. A task row must hold both text and box: with a font height of 14 the box's 16
    // wins and the row is 20 high.
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        const int ebene = i.data(PlanModell::ebeneRolle).toInt();
        const auto* ansicht = qobject_cast<const QAbstractItemView*>(o.widget);
        const int breite = ansicht ? std::max(200, ansicht->viewport()->width()) : 200;
        if (i.data(PlanModell::kopfRolle).toBool())
            return {breite, QFontMetrics(kopfSchrift(o.font, ebene)).height() + kopfAbstand(ebene) + 2};
        return {breite, std::max(QFontMetrics(o.font).height(), kastenBreite) + 4};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        // The pen and font set below would otherwise carry over into the next row, as the view
        // paints its rows with one painter.
        p->save();
        const int ebene = i.data(PlanModell::ebeneRolle).toInt();
        const QPalette& pal = o.palette;
        p->setPen(pal.color(QPalette::WindowText));
        if (i.data(PlanModell::kopfRolle).toBool()) {
            p->setFont(kopfSchrift(o.font, ebene));
            const auto* ansicht = qobject_cast<const QAbstractItemView*>(o.widget);
            // Headings indent from level 1, so level 1 starts at 16 and level 2 at 34. A task box
            // of level 1 also sits at 34, one step inside its heading, while level 0, used for
            // tasks without a category, lines up with a level 1 heading.
            QRect r = o.rect.adjusted(aussenRand + einzug * (ebene - 1), kopfAbstand(ebene), -aussenRand, 0);
            if (ansicht) r.setRight(ansicht->viewport()->width() - aussenRand);
            p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetrics(p->font()).elidedText(i.data().toString(), Qt::ElideRight, r.width()));
        } else {
            QStyleOptionButton box;
            box.rect = kastenRect(o.rect, ebene);
            // The box is drawn unticked because the plan lists open tasks only; a ticked task
            // drops out of the rows.
            box.state = QStyle::State_Enabled | QStyle::State_Off;
            box.palette = pal;
            const QWidget* w = o.widget;
            (w ? w->style() : QApplication::style())->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p, w);
            int x = box.rect.right() + 8;
            const QString datum = i.data(PlanModell::datumRolle).toString();
            const QString titel = i.data().toString();
            // Rows of varying height get their hinted width; the text may use the whole viewport.
            const auto* ansicht = qobject_cast<const QAbstractItemView*>(o.widget);
            const int rechts = std::max(o.rect.right(), ansicht ? ansicht->viewport()->width() : 0) - aussenRand;
            QFont klein = o.font;
            klein.setPointSizeF(o.font.pointSizeF() * 0.85);
            // The date's width is set aside before the title is shortened, so a long title can't
            // push the date out. With the right edge at 300, x at 50 and a date 40 wide, 48 is
            // reserved and the title gets 202. It ends at 252 at most, and the date starts at 260
            // with its 40 left.
            const int db = datum.isEmpty() ? 0 : QFontMetrics(klein).horizontalAdvance(datum) + 8;
            const QFontMetrics fm(o.font);
            const int platz = std::max(0, rechts - x - db);
            const QString text = fm.elidedText(titel, Qt::ElideRight, platz);
            p->setFont(o.font);
            p->drawText(QRect(x, o.rect.top(), platz, o.rect.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
            // The date follows the title as drawn, after shortening, and is not aligned to the
            // right edge.
            x += fm.horizontalAdvance(text) + 8;
            if (!datum.isEmpty()) {
                p->setFont(klein);
                QColor s = pal.color(QPalette::WindowText);
                s.setAlphaF(0.55f);
                p->setPen(s);
                p->drawText(QRect(x, o.rect.top(), std::max(0, rechts - x), o.rect.height()),
                            Qt::AlignLeft | Qt::AlignVCenter, datum);
            }
        }
        p->restore();
    }
};

bool gleich(const std::vector<Aufgabe>& a, const std::vector<Aufgabe>& b) { return a == b; }

}  // namespace

// --- model -------------------------------------------------------------------

int PlanModell::rowCount(const QModelIndex& p) const { return p.isValid() ? 0 : static_cast<int>(zeilen_.size()); }

// An invalid index or a row past the end gives an empty value. The id is handed out as a QString
// and turned back into UTF-8 when a box is clicked.
QVariant PlanModell::data(const QModelIndex& i, int rolle) const {
    if (!i.isValid() || i.row() >= rowCount()) return {};
    const Zeile& z = zeilen_[static_cast<std::size_t>(i.row())];
    switch (rolle) {
        case Qt::DisplayRole: return z.text;
        case kopfRolle: return z.kopf;
        case ebeneRolle: return z.ebene;
        case datumRolle: return z.datum;
        case idRolle: return qt(z.id);
        default: return {};
    }
}

// Replaces the rows as a whole. The begin and end calls must enclose the assignment, since indexes
// the view holds from before are no longer valid.
void PlanModell::setzen(std::vector<Zeile> zeilen) {
    beginResetModel();
    zeilen_ = std::move(zeilen);
    endResetModel();
}

// --- view --------------------------------------------------------------------

KategoriePlanAnsicht::KategoriePlanAnsicht(TilomaDaten& daten, Melder melder, QWidget* eltern)
    : QWidget(eltern), daten_(daten), melder_(std::move(melder)) {
    setObjectName("KategoriePlanAnsicht");
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* oben = new QHBoxLayout;
    oben->setContentsMargins(8, 8, 8, 8);
    modus_ = new SegmentAuswahl(QStringLiteral("Darstellung"), this);
    modus_->segmenteSetzen({QStringLiteral("Ansicht"), QStringLiteral("Bearbeiten")}, 0);
    oben->addStretch(1);
    oben->addWidget(modus_);
    oben->addStretch(1);
    v->addLayout(oben);
    auto* linie = new QFrame(this);
    linie->setFrameShape(QFrame::HLine);
    linie->setFrameShadow(QFrame::Sunken);
    v->addWidget(linie);

    stapel_ = new QStackedWidget(this);
    plan_ = new QListView(stapel_);
    plan_->setObjectName("plan");
    modell_ = new PlanModell(plan_);
    plan_->setModel(modell_);
    plan_->setItemDelegate(new PlanDelegat(plan_));
    plan_->setSelectionMode(QAbstractItemView::NoSelection);
    plan_->setFrameShape(QFrame::NoFrame);
    // A permanent scroll bar keeps the viewport width independent of the number of rows, and the
    // row widths are taken from that viewport.
    plan_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    plan_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The list lays itself out again when resized, which asks the delegate for new widths.
    plan_->setResizeMode(QListView::Adjust);
    // Mouse events of an item view arrive at its viewport, so the filter has to sit there and not
    // on the list itself.
    plan_->viewport()->installEventFilter(this);
    stapel_->addWidget(plan_);

    auto* bearbeitung = new QWidget(stapel_);
    auto* bv = new QVBoxLayout(bearbeitung);
    bv->setContentsMargins(0, 0, 0, 0);
    bv->setSpacing(0);
    editor_ = new QPlainTextEdit(bearbeitung);
    editor_->setObjectName("editor");
    editor_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->document()->setDocumentMargin(6);
    bv->addWidget(editor_, 1);
    auto* l2 = new QFrame(bearbeitung);
    l2->setFrameShape(QFrame::HLine);
    l2->setFrameShadow(QFrame::Sunken);
    bv->addWidget(l2);
    auto* leiste = new QHBoxLayout;
    leiste->setContentsMargins(10, 10, 10, 10);
    hinweisText_ = new QLabel(bearbeitung);
    hinweisText_->setObjectName("hinweis");
    hinweisText_->setTextFormat(Qt::PlainText);
    hinweisText_->setWordWrap(true);
    hinweisText_->setForegroundRole(QPalette::PlaceholderText);
    QFont hf = hinweisText_->font();
    hf.setPointSizeF(hf.pointSizeF() * 0.85);
    hinweisText_->setFont(hf);
    // Limits the hint to about two lines, so a long message can't squeeze the editor.
    hinweisText_->setMaximumHeight(QFontMetrics(hf).lineSpacing() * 2 + 2);
    leiste->addWidget(hinweisText_, 1);
    zuruecksetzenKnopf_ = new QPushButton(QStringLiteral("Zurücksetzen"), bearbeitung);
    uebernehmenKnopf_ = new QPushButton(QStringLiteral("Übernehmen …"), bearbeitung);
    uebernehmenKnopf_->setDefault(true);
    leiste->addWidget(zuruecksetzenKnopf_);
    leiste->addWidget(uebernehmenKnopf_);
    bv->addLayout(leiste);
    stapel_->addWidget(bearbeitung);
    v->addWidget(stapel_, 1);

    connect(modus_, &SegmentAuswahl::gewaehltGeaendert, this, [this](int i) { bearbeitenSetzen(i == 1); });
    connect(zuruecksetzenKnopf_, &QPushButton::clicked, this, &KategoriePlanAnsicht::zuruecksetzen);
    connect(uebernehmenKnopf_, &QPushButton::clicked, this, &KategoriePlanAnsicht::pruefen);
    // The formatted plan follows the store; the text never does while the user edits.
    connect(&daten_, &TilomaDaten::aufgabenChanged, this, &KategoriePlanAnsicht::planNeu);
    connect(&daten_, &TilomaDaten::projekteChanged, this, &KategoriePlanAnsicht::planNeu);
    // First fill, after the model, the delegate and the hint label exist. The editor stays empty
    // until the edit mode is entered.
    planNeu();
    hinweisZeigen();
    titelNeu();
}

// Stored paths joined with those of the tasks, so a category used by a task alone also gets its
// heading.
KategoriePlan::Pfade KategoriePlanAnsicht::allePfade() const {
    return Projekte::allePfade(daten_.projekte().pfade, daten_.aufgaben());
}

QString KategoriePlanAnsicht::text() const { return editor_->toPlainText(); }
// `setPlainText` also clears the editor's undo history, so replaced text can't be brought back
// with undo.
void KategoriePlanAnsicht::textSetzen(const QString& text) { editor_->setPlainText(text); }

// Writes the store's current state into the editor and overwrites what was typed there.
void KategoriePlanAnsicht::textBauen() { textSetzen(qt(KategoriePlan::schreiben(daten_.aufgaben(), allePfade(), true))); }

void KategoriePlanAnsicht::titelNeu() {
    Leiste::titelSetzen(this, QStringLiteral("Kategorien"), bearbeiten_ ? QStringLiteral("Bearbeiten") : QStringLiteral("Plan"));
}

// Switches between plan and text. It is called by the segment control and also sets that control,
// so the flag changes first: a signal sent back by `waehlen` then finds the same value and returns
// at once.
void KategoriePlanAnsicht::bearbeitenSetzen(bool an) {
    if (an == bearbeiten_) return;
    bearbeiten_ = an;
    modus_->waehlen(an ? 1 : 0);
    // Entering the text mode starts from the store; earlier edits go.
    if (an) textBauen();
    stapel_->setCurrentIndex(an ? 1 : 0);
    titelNeu();
}

// Without a message of its own the bar shows the standing instructions, so clearing `hinweis_` is
// enough to bring them back.
void KategoriePlanAnsicht::hinweisZeigen() {
    hinweisText_->setText(hinweis_.value_or(QStringLiteral(
        "# Kategorie, ## Unterkategorie, - [ ] Aufgabe. Das ^… am Zeilenende bitte stehen lassen: so erkennt Brovane "
        "die Aufgabe wieder.")));
}

void KategoriePlanAnsicht::zuruecksetzen() {
    textBauen();
    hinweis_.reset();
    hinweisZeigen();
}

// A trial run: the text is applied to the store's current tasks and paths, and the outcome is kept
// without writing. Text that changes nothing ends here with a short message and no question.
void KategoriePlanAnsicht::pruefen() {
    KategoriePlan::Ergebnis e = KategoriePlan::anwenden(daten_.aufgaben(), allePfade(), utf8(text()));
    if (e.aenderungen.istLeer()) {
        hinweis_ = QStringLiteral("Keine Änderungen.");
        hinweisZeigen();
        return;
    }
    hinweis_.reset();
    hinweisZeigen();
    // Read before `e` is moved into `ergebnis_`, because the moved-from result must not be asked
    // any more.
    const bool entfernt = e.aenderungen.entferntEtwas();
    // Has to be stored before the question is built: `zusammenfassung` reads it for the message
    // text, and `uebernehmen` picks it up on a yes.
    ergebnis_ = std::move(e);
    Meldung m;
    m.text = QStringLiteral("Änderungen am Plan übernehmen?");
    m.informativ = zusammenfassung();
    m.knoepfe = {QStringLiteral("Änderungen übernehmen"), QStringLiteral("Nicht umsetzen")};
    // The answer can arrive after the view has been closed, so the callback checks this pointer
    // before touching the view.
    QPointer<KategoriePlanAnsicht> selbst(this);
    Rueckfrage::stellen(
        window(), melder_, m,
        [selbst](int knopf) {
            if (!selbst) return;
            if (knopf == 0)
                selbst->uebernehmen();
            else
                selbst->verwerfen();
        },
        entfernt ? 0 : -1);
}

QString KategoriePlanAnsicht::zusammenfassung() const {
    return ergebnis_ ? qt(KategoriePlan::zusammenfassung(ergebnis_->aenderungen)) : QString();
}

// Writes the confirmed result. It is moved out and the member cleared first, so a second call
// finds nothing and returns.
void KategoriePlanAnsicht::uebernehmen() {
    if (!ergebnis_) return;
    const KategoriePlan::Ergebnis e = std::move(*ergebnis_);
    ergebnis_.reset();
    // The tree follows only a written task list; after a failure the edited text stays
    // and the bar names the store's message.
    const auto gescheitert = [this] {
        hinweis_ = daten_.fehler() ? qt(*daten_.fehler()) : QStringLiteral("Aufgaben.csv konnte nicht geschrieben werden.");
        hinweisZeigen();
    };
    // If just the categories differ, for example after adding a heading without tasks, no task
    // write is needed and the tree is written directly.
    if (gleich(e.aufgaben, daten_.aufgaben())) {
        baumUebernehmen(e);
        return;
    }
    QPointer<KategoriePlanAnsicht> selbst(this);
    // The callback keeps its own copy of the result because it may run after this function has
    // returned. `gescheitert` holds a plain `this` and is called there only once the guarded
    // pointer has been tested.
    const bool angenommen = daten_.aufgabenSchreiben(e.aufgaben, [selbst, e, gescheitert](bool geschrieben) {
        if (!selbst) return;
        if (geschrieben)
            selbst->baumUebernehmen(e);
        else
            gescheitert();
    });
    // A write that was not accepted is reported from the return value, without relying on the
    // callback.
    if (!angenommen) gescheitert();
}

// Runs once the tasks are in the store, or needed no change. A false return without an error
// message goes on to the success path below.
void KategoriePlanAnsicht::baumUebernehmen(const KategoriePlan::Ergebnis& e) {
    if (!daten_.projekteSchreiben(Projektbaum{Projekte::allePfade(e.pfade, e.aufgaben)})) {
        if (daten_.fehler()) {
            hinweis_ = qt(*daten_.fehler());
            hinweisZeigen();
            // The tasks may already be written at this point, so the text is rebuilt from the
            // store even though the tree failed; the error stays in the bar.
            textBauen();
            return;
        }
    }
    textBauen();
    hinweis_ = QStringLiteral("Übernommen.");
    hinweisZeigen();
}

// Drops the pending result and leaves the editor alone, so the user can go on editing the same
// text.
void KategoriePlanAnsicht::verwerfen() { ergebnis_.reset(); }

// Turns the store into a flat row list: tasks without a category first, then a heading for each
// path with its open tasks below. The pointers refer to the store's own list and are used only
// within this call; the rows hold copies.
std::vector<PlanModell::Zeile> KategoriePlanAnsicht::planZeilen() const {
    const auto& aufgaben = daten_.aufgaben();
    std::vector<const Aufgabe*> offen;
    for (const Aufgabe& a : aufgaben)
        if (!a.erledigt) offen.push_back(&a);
    auto zeile = [](const Aufgabe* a, int ebene) {
        PlanModell::Zeile z;
        z.ebene = ebene;
        z.text = qt(a->titel);
        z.id = a->id;
        // Without a date the field stays empty, and the delegate then reserves no space for it.
        if (a->datum) z.datum = qt(Kalendertage::tagMonatKurz(*a->datum));
        return z;
    };
    std::vector<PlanModell::Zeile> r;
    // Tasks grouped by their exact path in one pass.
    std::map<std::vector<std::string>, std::vector<const Aufgabe*>> nachPfad;
    for (const Aufgabe* a : offen) nachPfad[a->kategorien].push_back(a);
    // The empty path is the key for tasks without a category. Their heading appears only if there
    // are such open tasks, and they get level 0.
    if (auto it = nachPfad.find({}); it != nachPfad.end()) {
        r.push_back({true, 1, qt(KategoriePlan::ohneKategorie), {}, {}});
        for (const Aufgabe* a : KategoriePlan::sortieren(it->second)) r.push_back(zeile(a, 0));
    }
    for (const auto& pfad : allePfade()) {
        if (pfad.empty()) continue;
        // Depth equals the number of parts: Haus > Keller gives the heading „Keller“ at level 2,
        // and its tasks carry level 2 as well. A category without open tasks still gets its
        // heading.
        const int ebene = static_cast<int>(pfad.size());
        r.push_back({true, ebene, qt(pfad.back()), {}, {}});
        if (auto it = nachPfad.find(pfad); it != nachPfad.end())
            for (const Aufgabe* a : KategoriePlan::sortieren(it->second)) r.push_back(zeile(a, ebene));
    }
    return r;
}

// The scroll position is read before the model reset and set again afterwards, so ticking a task
// doesn't lose the reader's place. The scroll bar clamps a value beyond its range.
void KategoriePlanAnsicht::planNeu() {
    const int oben = plan_->verticalScrollBar() ? plan_->verticalScrollBar()->value() : 0;
    modell_->setzen(planZeilen());
    plan_->verticalScrollBar()->setValue(oben);
}

void KategoriePlanAnsicht::erledigen(const std::string& id) {
    for (const Aufgabe& a : daten_.aufgaben())
        if (a.id == id) {
            // The call changes the very list this loop walks over, so it gets a copy, and the
            // function returns right after it without touching the iterator again. An id that is
            // no longer in the list does nothing.
            const Aufgabe kopie = a;
            daten_.erledigen(kopie, true);
            return;
        }
}

// Marks a task as done when the mouse is released over its box. The box is widened by 3 pixels on
// each side, so the 16 pixel square reacts over 22. Headings are left out because they have no
// box.
bool KategoriePlanAnsicht::eventFilter(QObject* o, QEvent* e) {
    if (o == plan_->viewport() && e->type() == QEvent::MouseButtonRelease) {
        auto* m = static_cast<QMouseEvent*>(e);
        const QModelIndex i = plan_->indexAt(m->position().toPoint());
        if (i.isValid() && !i.data(PlanModell::kopfRolle).toBool() &&
            kastenRect(plan_->visualRect(i), i.data(PlanModell::ebeneRolle).toInt()).adjusted(-3, -3, 3, 3)
                .contains(m->position().toPoint())) {
            // The id and not the row number identifies the task, as rows are sorted and grouped
            // differently from the store. Returning true ends the handling of this release; other
            // events go on to the base class.
            erledigen(utf8(i.data(PlanModell::idRolle).toString()));
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}
