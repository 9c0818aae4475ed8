/*
 * Lets the user pick one category path for a task, either by typing into a search line or by
 * browsing recent chips and a tree. Both halves share `pfad_`, the chosen path, and
 * `aktualisieren` redraws whichever half is visible from the store. Choices made by click, Return
 * or a new name end in `uebernehmen`, which stores an unknown path, redraws and then reports to
 * the owner. Deletion takes its own route: a question, then the task list, then the tree, and the
 * chosen path moves up if it lay in the deleted branch.
 */
#include "Brovane/aufgaben/KategorieFeld.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/aufgaben/FlowChips.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/aufgaben/KategorieKnoten.h"
#include "core/aufgaben/Kategoriewahl.h"
#include "core/aufgaben/Projekte.h"
#include "core/basis/Unicode.h"

namespace {

// Plain text is forced because some of these labels show category names, and Qt would otherwise
// render a name that looks like markup. The size is relative to the inherited font: 10 pt becomes
// 8.5 pt.
QLabel* nebentext(const QString& text, QWidget* eltern) {
    auto* l = new QLabel(text, eltern);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setForegroundRole(QPalette::PlaceholderText);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    l->setFont(f);
    return l;
}

// Counterpart of `pfadAus`: item data holds a QVariant, which takes a QStringList without
// registering a type, so paths travel through the rows in this form.
QStringList liste(const std::vector<std::string>& pfad) {
    QStringList l;
    for (const auto& p : pfad) l << qt(p);
    return l;
}

// An item without path data gives an empty list and so an empty path, which this field treats as
// no category.
std::vector<std::string> pfadAus(const QVariant& v) {
    std::vector<std::string> p;
    for (const QString& s : v.toStringList()) p.push_back(utf8(s));
    return p;
}

// Used by the suggestion rows and the tree items alike, so both click handlers read the path the
// same way and never have to parse the visible text.
constexpr int pfadRolle = Qt::UserRole + 1;
// Whether choosing the row creates the category.
constexpr int neuRolle = Qt::UserRole + 2;

}  // namespace

// Builds both halves once; later calls only show, hide and refill them. The first `aktualisieren`
// comes near the end because it touches widgets from both halves.
KategorieFeld::KategorieFeld(TilomaDaten& daten, Pfad pfad, std::function<void(const Pfad&)> setzen, Melder melder,
                             QWidget* eltern)
    : QWidget(eltern), daten_(daten), pfad_(std::move(pfad)), setzen_(std::move(setzen)), melder_(std::move(melder)) {
    setObjectName("KategorieFeld");
    setFixedSize(360, 420);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(12, 12, 12, 12);
    v->setSpacing(10);

    eingabe_ = new QLineEdit(this);
    eingabe_->setAccessibleName(QStringLiteral("Suchen oder neu anlegen"));
    eingabe_->setPlaceholderText(QStringLiteral("Suchen oder neu: Haus > Keller"));
    eingabe_->setClearButtonEnabled(true);
    v->addWidget(eingabe_);
    connect(eingabe_, &QLineEdit::textChanged, this, &KategorieFeld::aktualisieren);
    connect(eingabe_, &QLineEdit::returnPressed, this, &KategorieFeld::obersterVorschlag);

    suche_ = new QWidget(this);
    auto* sv = new QVBoxLayout(suche_);
    sv->setContentsMargins(0, 0, 0, 0);
    sv->setSpacing(6);
    ebenenHinweis_ = nebentext(QStringLiteral("Höchstens %1 Ebenen.").arg(4), suche_);
    sv->addWidget(ebenenHinweis_);
    vorschlaege_ = new QListWidget(suche_);
    vorschlaege_->setObjectName("Vorschlaege");
    vorschlaege_->setFrameShape(QFrame::NoFrame);
    vorschlaege_->setSelectionMode(QAbstractItemView::NoSelection);
    connect(vorschlaege_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* i) { uebernehmen(pfadAus(i->data(pfadRolle))); });
    sv->addWidget(vorschlaege_, 1);
    sv->addWidget(nebentext(QStringLiteral("Return oder Klick übernimmt den obersten Vorschlag."), suche_));
    v->addWidget(suche_, 1);

    stoebern_ = new QWidget(this);
    auto* bv = new QVBoxLayout(stoebern_);
    bv->setContentsMargins(0, 0, 0, 0);
    bv->setSpacing(6);
    auto* ohneZeile = new QHBoxLayout;
    ohne_ = new QPushButton(QIcon::fromTheme(QStringLiteral("edit-clear")), QStringLiteral("Ohne Kategorie"), stoebern_);
    ohne_->setFlat(true);
    // The empty path stands for no category and goes through the same route as any other choice.
    connect(ohne_, &QPushButton::clicked, this, [this] { uebernehmen({}); });
    ohneZeile->addWidget(ohne_);
    ohneZeile->addStretch(1);
    gewaehlt_ = nebentext(QString(), stoebern_);
    gewaehlt_->setWordWrap(false);
    ohneZeile->addWidget(gewaehlt_);
    bv->addLayout(ohneZeile);
    zuletztKopf_ = nebentext(QStringLiteral("Zuletzt"), stoebern_);
    bv->addWidget(zuletztKopf_);
    zuletztPlatz_ = new QVBoxLayout;
    zuletztPlatz_->setContentsMargins(0, 0, 0, 0);
    bv->addLayout(zuletztPlatz_);
    auto* linie = new QFrame(stoebern_);
    linie->setFrameShape(QFrame::HLine);
    linie->setFrameShadow(QFrame::Sunken);
    bv->addWidget(linie);
    baum_ = new QTreeWidget(stoebern_);
    baum_->setObjectName("Kategoriebaum");
    baum_->setColumnCount(2);
    baum_->setHeaderHidden(true);
    baum_->header()->setStretchLastSection(false);
    baum_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    baum_->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    baum_->header()->resizeSection(1, 24);
    baum_->setFrameShape(QFrame::NoFrame);
    baum_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(baum_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* i) { uebernehmen(pfadAus(i->data(0, pfadRolle))); });
    // The menu opens with `popup`, which returns at once, so the store can change and rebuild the
    // tree while it is open. The actions therefore capture a copy of the path and not the tree
    // item, which `baum_->clear()` would delete.
    connect(baum_, &QWidget::customContextMenuRequested, this, [this](const QPoint& punkt) {
        auto* m = new QMenu(this);
        m->setAttribute(Qt::WA_DeleteOnClose);
        if (QTreeWidgetItem* i = baum_->itemAt(punkt)) {
            const Pfad p = pfadAus(i->data(0, pfadRolle));
            m->addAction(Symbole::icon("checkmark"), QStringLiteral("Wählen"), this, [this, p] { uebernehmen(p); });
            QAction* unter = m->addAction(Symbole::icon("plus"), QStringLiteral("Neue Unterkategorie …"), this,
                                          [this, p] { neuUnterSetzen(p); });
            // A category at the deepest permitted level can't take a child, so the entry is greyed
            // out there.
            unter->setEnabled(p.size() < Projekte::maxEbenen);
            m->addSeparator();
            m->addAction(Symbole::icon("trash"), QStringLiteral("Löschen …"), this, [this, p] { loeschenFragen(p); });
        } else {
            // On empty space the parent is an empty path, meaning a new top-level category. That
            // differs from `std::nullopt`, which means no name is being entered and hides the
            // input row.
            m->addAction(Symbole::icon("plus"), QStringLiteral("Neue Kategorie …"), this,
                         [this] { neuUnterSetzen(Pfad{}); });
        }
        m->popup(baum_->viewport()->mapToGlobal(punkt));
    });
    bv->addWidget(baum_, 1);
    baumHinweis_ = nebentext(QStringLiteral("Rechtsklick auf eine Kategorie: Unterkategorie anlegen oder löschen."),
                             stoebern_);
    bv->addWidget(baumHinweis_);
    neuZeile_ = new QWidget(stoebern_);
    auto* nh = new QHBoxLayout(neuZeile_);
    nh->setContentsMargins(0, 0, 0, 0);
    neuerName_ = new QLineEdit(neuZeile_);
    // A name made of blanks counts as empty, the same test `anlegen` applies.
    connect(neuerName_, &QLineEdit::textChanged, this, [this](const QString& t) {
        anlegen_->setEnabled(!Unicode::trimmen(utf8(t)).empty());
    });
    connect(neuerName_, &QLineEdit::returnPressed, this, &KategorieFeld::anlegen);
    nh->addWidget(neuerName_, 1);
    anlegen_ = new QPushButton(QStringLiteral("Anlegen"), neuZeile_);
    anlegen_->setEnabled(false);
    connect(anlegen_, &QPushButton::clicked, this, &KategorieFeld::anlegen);
    nh->addWidget(anlegen_);
    auto* abbrechen = new QPushButton(QStringLiteral("Abbrechen"), neuZeile_);
    connect(abbrechen, &QPushButton::clicked, this, [this] { neuUnterSetzen(std::nullopt); });
    nh->addWidget(abbrechen);
    bv->addWidget(neuZeile_);
    v->addWidget(stoebern_, 1);

    // Tasks matter as well as the stored tree, because paths used by tasks feed the suggestions,
    // the recent chips and the tree.
    connect(&daten_, &TilomaDaten::aufgabenChanged, this, &KategorieFeld::aktualisieren);
    connect(&daten_, &TilomaDaten::projekteChanged, this, &KategorieFeld::aktualisieren);
    aktualisieren();
    setFocusProxy(eingabe_);
}

// Joins the stored paths with the task list, so suggestions and deletion work on the same set of
// categories.
std::vector<KategorieFeld::Pfad> KategorieFeld::alle() const {
    return Projekte::allePfade(daten_.projekte().pfade, daten_.aufgaben());
}

// The raw text decides, untrimmed: a single space already switches to the suggestions. Just the
// visible half is refilled; the other one catches up when the text changes between empty and
// non-empty.
void KategorieFeld::aktualisieren() {
    const bool sucht = !eingabe_->text().isEmpty();
    suche_->setVisible(sucht);
    stoebern_->setVisible(!sucht);
    if (sucht)
        vorschlaegeZeigen();
    else
        baumZeigen();
}

void KategorieFeld::vorschlaegeZeigen() {
    const std::string text = utf8(eingabe_->text());
    // The hint tells the user why Return does nothing, since `obersterVorschlag` refuses a path
    // that is too deep by the same comparison.
    ebenenHinweis_->setVisible(Kategoriewahl::pfadAusText(text).size() > Kategoriewahl::maxEbenen);
    // These arguments must match the ones in `obersterVorschlag`; otherwise Return could take a
    // different path from the one shown in the top row.
    const auto vorschlaege = Kategoriewahl::vorschlaege(text, alle(), Kategoriewahl::zuletztVerwendet(daten_.aufgaben(), 6), 8);
    vorschlaege_->clear();
    for (const auto& v : vorschlaege) {
        auto* i = new QListWidgetItem(qt(Kategoriewahl::text(v.pfad)), vorschlaege_);
        i->setData(pfadRolle, liste(v.pfad));
        i->setData(neuRolle, v.neu);
        // A tick belongs to an existing path that equals the current choice. A row that is neither
        // new nor chosen gets no marker widget and is left to the list's own drawing.
        const bool gewaehlt = !v.neu && Kategoriewahl::gleich(v.pfad, pfad_);
        if (!v.neu && !gewaehlt) continue;
        // The marker at the row's right end, over the path the list draws itself:
        // "Neu anlegen" with a plus in the tint, or a tick in the secondary colour.
        auto* rechts = new QWidget;
        // The marker covers the row, so without this it would swallow the click and `itemClicked`
        // would not fire.
        rechts->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* h = new QHBoxLayout(rechts);
        h->setContentsMargins(0, 0, 6, 0);
        h->setSpacing(4);
        h->addStretch(1);
        const int gross = fontMetrics().height() - 4;
        auto* symbol = new QLabel(rechts);
        symbol->setPixmap(Symbole::icon(v.neu ? "plus" : "checkmark").pixmap(gross, gross));
        h->addWidget(symbol);
        if (v.neu) {
            auto* text = new QLabel(QStringLiteral("Neu anlegen"), rechts);
            text->setObjectName("NeuAnlegen");
            QPalette pal = text->palette();
            pal.setColor(QPalette::WindowText, palette().color(QPalette::Highlight));
            text->setPalette(pal);
            QFont f = text->font();
            f.setPointSizeF(f.pointSizeF() * 0.85);
            text->setFont(f);
            h->addWidget(text);
        }
        vorschlaege_->setItemWidget(i, rechts);
    }
}

// Redraws the browsing half from scratch: the chosen path, the recent chips, the tree and the
// input row for a new name. It is cheap to call after any change because it keeps no state of its
// own beyond the widgets.
void KategorieFeld::baumZeigen() {
    ohne_->setEnabled(!pfad_.empty());
    gewaehlt_->setText(qt(Kategoriewahl::text(pfad_)));
    const auto zuletzt = Kategoriewahl::zuletztVerwendet(daten_.aufgaben(), 6);
    zuletztKopf_->setVisible(!zuletzt.empty());
    // A chip's click can lead here through `uebernehmen`, so the old chips may still be running
    // their handler. They are hidden at once and deleted from the event loop; a direct delete
    // would destroy the object during its own call.
    if (zuletzt_) {
        zuletzt_->hide();
        zuletzt_->deleteLater();
        zuletzt_ = nullptr;
    }
    if (!zuletzt.empty()) {
        zuletzt_ = new FlowChips(zuletzt, pfad_, [this](const Pfad& p) { uebernehmen(p); }, stoebern_);
        zuletztPlatz_->addWidget(zuletzt_);
    }
    baum_->clear();
    for (const KategorieKnoten& k : Projekte::kategorieKnoten(daten_.projekte().pfade, daten_.aufgaben()))
        knoten(nullptr, k);
    baum_->expandAll();
    // The hint and the input row take turns in the same place, depending on whether a parent is
    // set.
    baumHinweis_->setVisible(!neuUnter_);
    neuZeile_->setVisible(neuUnter_.has_value());
    // The placeholder names the last part of the parent: for Haus > Keller it reads „Keller“, and
    // for an empty parent it asks for a new category.
    if (neuUnter_)
        neuerName_->setPlaceholderText(neuUnter_->empty() ? QStringLiteral("Neue Kategorie")
                                                          : QStringLiteral("Neu unter „%1“").arg(qt(neuUnter_->back())));
}

// Adds the node before its children, so the tree keeps the order of the given nodes. A null parent
// makes a top-level row. The tick goes into the narrow second column, leaving the folder icon in
// the first.
void KategorieFeld::knoten(QTreeWidgetItem* eltern, const KategorieKnoten& k) {
    auto* i = eltern ? new QTreeWidgetItem(eltern) : new QTreeWidgetItem(baum_);
    i->setText(0, qt(k.name()));
    i->setIcon(0, Symbole::icon("folder"));
    i->setData(0, pfadRolle, liste(k.pfad));
    if (Kategoriewahl::gleich(k.pfad, pfad_)) i->setIcon(1, Symbole::icon("checkmark"));
    for (const KategorieKnoten& kind : k.kinder) knoten(i, kind);
}

// Common end of the choices by click, Return, chip and new name. A path the store doesn't know yet
// is added to the tree first, then the field takes it over and tells the owner.
void KategorieFeld::uebernehmen(const Pfad& pfad) {
    const Projekte::Pfade gespeichert = daten_.projekte().pfade;
    if (Kategoriewahl::istNeu(pfad, gespeichert)) {
        // The stored paths are extended and joined with those of the tasks again, so the written
        // tree also takes in categories that so far existed on tasks alone.
        Projekte::Pfade neu = gespeichert;
        neu.push_back(pfad);
        daten_.projekteSchreiben(Projektbaum{Projekte::allePfade(neu, daten_.aufgaben())});
    }
    // The path is set before the text is cleared, because clearing a non-empty line already
    // triggers a redraw through `textChanged`. If the line was empty no signal comes, hence the
    // explicit `aktualisieren` below.
    pfad_ = pfad;
    eingabe_->clear();
    aktualisieren();
    // Last: the editor may close the popup that holds this field.
    if (setzen_) setzen_(pfad);
}

// The suggestions are computed afresh from the text and not read from the list widget. A path that
// is too deep is ignored and the text stays for correction.
void KategorieFeld::obersterVorschlag() {
    const std::string text = utf8(eingabe_->text());
    if (Kategoriewahl::pfadAusText(text).size() > Kategoriewahl::maxEbenen) return;
    const auto v = Kategoriewahl::vorschlaege(text, alle(), Kategoriewahl::zuletztVerwendet(daten_.aufgaben(), 6), 8);
    if (!v.empty()) uebernehmen(v.front().pfad);
}

// Three cases: `std::nullopt` closes the input row, an empty path starts a top-level category, and
// a filled path starts a child of it. Focus is set after the redraw, once the row has been shown.
void KategorieFeld::neuUnterSetzen(std::optional<Pfad> eltern) {
    neuUnter_ = std::move(eltern);
    neuerName_->clear();
    aktualisieren();
    if (neuUnter_) neuerName_->setFocus();
}

// Reached by the button and by Return. Return works even while the button is disabled, so the
// blank name is tested here again.
void KategorieFeld::anlegen() {
    if (!neuUnter_) return;
    const std::string name(Unicode::trimmen(utf8(neuerName_->text())));
    if (name.empty()) return;
    Pfad pfad = *neuUnter_;
    pfad.push_back(name);
    // Keeps the path within the depth limit even if the caller passed a parent the menu would have
    // refused.
    if (pfad.size() > Projekte::maxEbenen) pfad.resize(Projekte::maxEbenen);
    // The input state is dropped before `uebernehmen`, whose redraw then hides the row and brings
    // the hint back.
    neuUnter_.reset();
    neuerName_->clear();
    uebernehmen(pfad);
}

// Asks before deleting. `fragt_` blocks a second question while one is open and is released by
// either answer.
void KategorieFeld::loeschenFragen(const Pfad& pfad) {
    if (fragt_) return;
    fragt_ = true;
    Meldung m;
    m.text = QStringLiteral("Kategorie „") + (pfad.empty() ? QString() : qt(pfad.back())) + QStringLiteral("“ löschen?");
    m.informativ = QStringLiteral("Die Aufgaben darin und darunter rutschen eine Ebene nach oben.");
    m.knoepfe = {QStringLiteral("Löschen"), QStringLiteral("Abbrechen")};
    // Without a reporter from the owner, the standard one for this widget asks the question.
    const Melder melder = melder_ ? melder_ : standardMelder(this);
    QPointer<KategorieFeld> selbst(this);
    // The answer may come after the field is gone, for instance when its popup was closed, so the
    // guarded pointer is tested first. The path is captured by value for the same reason. Button 0
    // is the first entry in `m.knoepfe`, the deletion.
    melder(m, [selbst, pfad](int knopf) {
        if (!selbst) return;
        selbst->fragt_ = false;
        if (knopf == 0) selbst->kategorieLoeschen(pfad);
    });
}

// Works out the new tree and the new task list together, then writes them one after the other. If
// no task changes, the tree is written directly.
void KategorieFeld::kategorieLoeschen(const Pfad& pfad) {
    auto [pfade, aufgaben] = Projekte::entfernen(pfad, alle(), daten_.aufgaben());
    // The tree only after the tasks are written, so a failed write leaves no task in a
    // category the tree no longer knows.
    if (aufgaben == daten_.aufgaben()) {
        baumSchreiben(pfad, std::move(pfade));
        return;
    }
    QPointer<KategorieFeld> selbst(this);
    // The remaining paths move into the callback, which is `mutable` so that it can move them on
    // to `baumSchreiben`. If the write fails or the field is gone, the tree stays as it was.
    daten_.aufgabenSchreiben(std::move(aufgaben), [selbst, pfad, pfade = std::move(pfade)](bool geschrieben) mutable {
        if (selbst && geschrieben) selbst->baumSchreiben(pfad, std::move(pfade));
    });
}

// Last step of a deletion. If the chosen path is the deleted category or lies below it, the choice
// moves to the parent of the deleted one: deleting Haus > Keller while Haus > Keller > Regal is
// chosen leaves Haus. Deleting a top-level category leaves no category.
void KategorieFeld::baumSchreiben(const Pfad& pfad, std::vector<Pfad> pfade) {
    daten_.projekteSchreiben(Projektbaum{std::move(pfade)});
    // The empty check also protects `pfad.end() - 1` below, which needs at least one part.
    if (!pfad.empty() && KategorieKnoten::beginntMit(pfad_, pfad)) {
        Pfad oben(pfad.begin(), pfad.end() - 1);
        pfad_ = oben;
        aktualisieren();
        if (setzen_) setzen_(oben);
        return;
    }
    aktualisieren();
}
