/*
 * Shows and edits a monthly budget plan as a tree of incomes, fixed and variable expenses, with
 * sums and a side form. The items are parsed anew from the plan table, or from the phone's plan
 * while that table is missing; categories come from a separate file. Edits follow one path: copy
 * the table, change the copy, write it, then redraw from the stored data. The phone's plan, the
 * categories and the keywords load on a worker thread and are taken over on the page's own thread,
 * where counters drop outdated results. A second background run compares the plan with bank
 * bookings and writes or offers new amounts.
 */
#include "Brovane/budget/ManuellesBudgetAnsicht.h"

#include <QFutureWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <utility>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/Rollstand.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/ansicht/Tooltip.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/basis/Json.h"
#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"
#include "core/budget/BudgetPlanDatei.h"
#include "core/budget/PlanGiro.h"
#include "core/ordner/TilomaOrdner.h"
#include "plattform/Uuid.h"

namespace {

// The index is the block number that the tree rows carry in blockRolle. The titles are also part
// of the key under which a collapsed block is remembered, so a changed title forgets that block's
// stored state.
constexpr const char* blockTitel[] = {"Einnahmen", "Ausgaben (fix)", "Ausgaben (variabel)"};

// The cents are the mantissa of a decimal with two places: 1250 becomes 12.50 before it is
// formatted as euros.
QString planGeld(std::int64_t cent) { return euroText(Dezimal::ausMantisse(cent, 2)); }

QColor planGruen() { return QColor(0x2e, 0x8b, 0x3d); }

QFont planFett(QFont f, QFont::Weight w = QFont::DemiBold) {
    f.setWeight(w);
    return f;
}

// Key of the section for items without a category. It is stored in the settings beside the
// category ids, so it has to stay the same between runs.
QString ohneSchluesselVon(bool variabel) { return variabel ? "ohne-true" : "ohne-false"; }

// Shared by the notice above the tree and by the message that planSchreibbar shows when a write is
// refused.
QString telefonplanUnlesbarText() {
    return "Der Plan der iPhone-App in Tiloma.json lässt sich gerade nicht lesen (vielleicht wird die Datei noch "
           "synchronisiert). Bis er wieder lesbar ist, speichert diese Seite nichts, damit seine Posten nicht verloren "
           "gehen.";
}

// The phone's plan; nothing while "Tiloma.json" is there but does not read. A file
// without any budget is a phone that keeps none: its plan is empty.
std::optional<MeinBudget::Plan> telefonplan(const std::optional<std::string>& bytes, bool vorhanden) {
    // No bytes has two meanings. An absent file gives an empty plan, while a file that exists but
    // could not be read gives nothing, which keeps the page from writing over a plan it has not
    // seen.
    if (!bytes) return vorhanden ? std::nullopt : std::optional<MeinBudget::Plan>(MeinBudget::Plan{});
    if (auto b = MeinBudget::ausJSON(*bytes)) return b->plan;
    const auto j = Json::lesen(*bytes, TilomaOrdner::maxTilomaJsonBytes);
    // Reached when the budget did not decode. If the file is no JSON object, or holds "budget" or
    // "budgetPlan" all the same, there may be a plan that was not understood, so the answer is
    // nothing. Only an object without both fields counts as an empty plan.
    if (!j || !j->is_object() || Json::feld(*j, "budget") || Json::feld(*j, "budgetPlan")) return std::nullopt;
    return MeinBudget::Plan{};
}

}  // namespace

// --- the tree model -----------------------------------------------------------------------

QStringList PlanBaumModell::mimeTypes() const { return {QStringLiteral("text/plain")}; }

// A dragged row arrives as one index per column, so each index is led back to column 0, where the
// roles are kept. The first item row found supplies the whole payload, its id. With no item among
// them there is no drag.
QMimeData* PlanBaumModell::mimeData(const QModelIndexList& indexes) const {
    for (const QModelIndex& i : indexes) {
        const QModelIndex erste = i.siblingAtColumn(0);
        if (erste.data(artRolle).toInt() != posten) continue;
        auto* m = new QMimeData;
        // An income carries the empty text: it belongs to no category.
        m->setText(erste.data(blockRolle).toInt() == einnahmen ? QString() : erste.data(idRolle).toString());
        return m;
    }
    return nullptr;
}

// The limit is checked on the raw bytes before they are decoded and again on the decoded text.
// Splitting keeps empty parts, so the empty text of an income yields a list with one empty string,
// not an empty list.
std::optional<QStringList> PlanBaumModell::texte(const QMimeData* daten) {
    if (!daten || !daten->hasText()) return std::nullopt;
    const QByteArray roh = daten->data(QStringLiteral("text/plain"));
    if (roh.size() > maxAblage) return std::nullopt;
    const QString text = daten->text();
    if (text.size() > maxAblage) return std::nullopt;
    return text.split('\n');
}

// The parts of one category all accept a drop because the search climbs from the target to its
// section. The section without a category has an empty id and refuses; a row under the incomes
// finds no section on its way up and refuses too.
bool PlanBaumModell::canDropMimeData(const QMimeData* daten, Qt::DropAction, int, int, const QModelIndex& eltern) const {
    if (!eltern.isValid() || !texte(daten)) return false;
    const QModelIndex erste = eltern.siblingAtColumn(0);
    const int art = erste.data(artRolle).toInt();
    if (art == block) return erste.data(blockRolle).toInt() != einnahmen;
    // A category takes drops on its header, its items and its hint.
    for (QModelIndex i = erste; i.isValid(); i = i.parent())
        if (i.data(artRolle).toInt() == abschnitt) return !i.data(idRolle).toString().isEmpty();
    return false;
}

bool PlanBaumModell::dropMimeData(const QMimeData* daten, Qt::DropAction aktion, int zeile, int spalte,
                                  const QModelIndex& eltern) {
    // The check is repeated because the text is dereferenced below: a passed check guarantees that
    // texte returns a value. Without a callback set the drop is refused.
    if (!canDropMimeData(daten, aktion, zeile, spalte, eltern) || !ablage_) return false;
    return ablage_(*texte(daten), eltern.siblingAtColumn(0));
}

// --- the page -----------------------------------------------------------------------------

struct ManuellesBudgetAnsicht::Ladung {
    // Everything one background load brings back. It is filled on the worker thread and read only
    // after the watcher has reported the end.
    MeinBudget::Plan plan;
    // Kept apart from an empty plan: an empty plan may be written over, an unreadable one locks
    // writing as long as no plan table exists.
    bool planUnlesbar = false;
    // Nothing when the category file gave no result; the page then keeps the categories it already
    // has.
    std::optional<PlanGruppen> gruppen;
    std::map<std::string, std::string> giro;
};

// Starts with the standard categories so that the first drawing has something to sort by; the
// stored ones replace them once the first load has finished.
ManuellesBudgetAnsicht::ManuellesBudgetAnsicht(TilomaDaten& daten, AppModell& konten, Umgebung umgebung, QWidget* eltern)
    : QWidget(eltern), daten_(daten), konten_(konten), umgebung_(std::move(umgebung)), gruppen_(PlanGruppen::standard()) {
    setObjectName("ManuellesBudgetAnsicht");
    Leiste::titelSetzen(this, "Budget", "Manuell");
    if (!umgebung_.melder) umgebung_.melder = standardMelder(this);

    auto* aussen = new QHBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    teilung_ = new QSplitter(Qt::Horizontal, this);
    teilung_->setChildrenCollapsible(false);
    aussen->addWidget(teilung_);

    auto* links = new QWidget(teilung_);
    links->setObjectName("planSeite");
    links->setMinimumWidth(520);
    auto* l = new QVBoxLayout(links);
    l->setContentsMargins(20, 16, 20, 12);
    l->setSpacing(14);

    // Tiles: the block sums and what is left each month.
    auto* reihe = new QHBoxLayout;
    reihe->setSpacing(28);
    const char* kachelTitel[] = {"Einnahmen", "Ausgaben fix", "Ausgaben variabel", "Bleibt je Monat"};
    for (int i = 0; i < 4; ++i) {
        auto* k = new QVBoxLayout;
        k->setSpacing(2);
        auto* titel = new QLabel(kachelTitel[i], links);
        titel->setTextFormat(Qt::PlainText);
        titel->setForegroundRole(QPalette::PlaceholderText);
        kacheln_[i] = new QLabel(links);
        kacheln_[i]->setTextFormat(Qt::PlainText);
        kacheln_[i]->setObjectName(QString("planKachel%1").arg(i));
        QFont f = kacheln_[i]->font();
        f.setPointSizeF(f.pointSizeF() * (i == 3 ? 1.6 : 1.35));
        if (i == 3) f.setWeight(QFont::DemiBold);
        kacheln_[i]->setFont(f);
        k->addWidget(titel);
        k->addWidget(kacheln_[i]);
        reihe->addLayout(k);
    }
    reihe->addStretch();
    l->addLayout(reihe);

    telefonplanHinweis_ = new QLabel("⚠ " + telefonplanUnlesbarText(), links);
    telefonplanHinweis_->setObjectName("telefonplanUnlesbar");
    telefonplanHinweis_->setTextFormat(Qt::PlainText);
    telefonplanHinweis_->setWordWrap(true);
    {
        QPalette p = telefonplanHinweis_->palette();
        p.setColor(QPalette::WindowText, QColor(0xE0, 0x7B, 0x00));
        telefonplanHinweis_->setPalette(p);
    }
    telefonplanHinweis_->hide();
    l->addWidget(telefonplanHinweis_);

    modell_ = new PlanBaumModell(this);
    // The model only checks a drop and passes it on. The change itself goes through the plan
    // table, after which the tree is built again, so the model never moves its own rows.
    modell_->ablageSetzen([this](const QStringList& t, const QModelIndex& z) { return ablegen(t, z); });
    baum_ = new QTreeView(links);
    baum_->setObjectName("planBaum");
    baum_->setModel(modell_);
    baum_->setHeaderHidden(true);
    baum_->setUniformRowHeights(true);
    baum_->setSelectionMode(QAbstractItemView::SingleSelection);
    baum_->setDragEnabled(true);
    baum_->setAcceptDrops(true);
    baum_->setDropIndicatorShown(false);
    baum_->setDragDropMode(QAbstractItemView::DragDrop);
    // Copy, not move: after a move the view would remove the dragged row from the model itself,
    // although the page rebuilds the rows from the table.
    baum_->setDefaultDropAction(Qt::CopyAction);
    baum_->setContextMenuPolicy(Qt::CustomContextMenu);
    baum_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    baum_->setMouseTracking(true);
    l->addWidget(baum_, 1);
    connect(baum_, &QTreeView::clicked, this, &ManuellesBudgetAnsicht::baumGeklickt);
    connect(baum_, &QTreeView::customContextMenuRequested, this,
            [this](QPoint p) { menueZeigen(baum_->indexAt(p), baum_->viewport()->mapToGlobal(p)); });
    // One handler serves both expanding and collapsing, because umklappen flips the stored state.
    // While the tree is being rebuilt, setExpanded sends the same signals; without the baut_ check
    // each rebuild would flip the states it has just applied.
    auto umklappenBeiSignal = [this](const QModelIndex& i) {
        if (baut_) return;
        const QString s = i.siblingAtColumn(0).data(PlanBaumModell::schluesselRolle).toString();
        if (!s.isEmpty()) umklappen(s.toStdString());
    };
    connect(baum_, &QTreeView::expanded, this, umklappenBeiSignal);
    connect(baum_, &QTreeView::collapsed, this, umklappenBeiSignal);

    // The table of sums.
    auto* summen = new QGridLayout;
    summen->setVerticalSpacing(4);
    auto* summenTitel = new QLabel("Summe je Monat", links);
    summenTitel->setFont(planFett(summenTitel->font()));
    summen->addWidget(summenTitel, 0, 0, 1, 2);
    const char* summenNamen[] = {"Einnahmen", "Ausgaben fix", "Ausgaben variabel", "Bleibt"};
    for (int i = 0; i < 4; ++i) {
        auto* n = new QLabel(summenNamen[i], links);
        summenWerte_[i] = new QLabel(links);
        summenWerte_[i]->setTextFormat(Qt::PlainText);
        summenWerte_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (i == 3) {
            n->setFont(planFett(n->font()));
            summenWerte_[i]->setFont(planFett(summenWerte_[i]->font()));
        }
        summen->addWidget(n, i + 1, 0);
        summen->addWidget(summenWerte_[i], i + 1, 1);
    }
    summen->setColumnStretch(0, 1);
    l->addLayout(summen);

    auto* notiz = new QLabel(
        "Die Planung liegt in Ausgaben/BudgetPlan.csv. Die iPhone-App gleicht sie in beide Richtungen ab. Beträge gelten "
        "je Zahlung; „alle 3 Monate“ oder „jährlich“ zählt anteilig je Monat. Posten lassen sich per Ziehen in eine "
        "andere Kategorie legen. Eigene Kategorien kennt nur die Desktop-App (Auswertungen/PlanGruppen.json); die "
        "iPhone-App sieht den Posten dann in der nächstpassenden ihrer Kategorien (eigene feste: Nebenkosten, eigene "
        "variable: Haushalt).",
        links);
    notiz->setTextFormat(Qt::PlainText);
    notiz->setWordWrap(true);
    notiz->setForegroundRole(QPalette::PlaceholderText);
    QFont nf = notiz->font();
    nf.setPointSizeF(nf.pointSizeF() * 0.85);
    notiz->setFont(nf);
    l->addWidget(notiz);
    teilung_->addWidget(links);

    rechts_ = new QWidget(teilung_);
    rechts_->setObjectName("planFormularSpalte");
    rechts_->setMinimumWidth(300);
    rechts_->setMaximumWidth(460);
    rechtsLayout_ = new QVBoxLayout(rechts_);
    rechtsLayout_->setContentsMargins(0, 0, 0, 0);
    teilung_->addWidget(rechts_);
    teilung_->setStretchFactor(0, 1);
    teilung_->setStretchFactor(1, 0);
    rechts_->hide();

    // New tables need only a redraw, since the items are parsed from them each time. A fresh
    // reading of the folder starts a load of the files the store does not hand over, and changed
    // accounts may call for another comparison with the bookings.
    connect(&daten_, &TilomaDaten::tabellenChanged, this, &ManuellesBudgetAnsicht::neuZeichnen);
    connect(&daten_, &TilomaDaten::zuletztGelesenChanged, this, &ManuellesBudgetAnsicht::laden);
    connect(&konten_, &AppModell::kontenChanged, this, &ManuellesBudgetAnsicht::giroPruefen);
    // Draws at once from the tables already held. The load that follows is asynchronous and draws
    // again when its result arrives.
    neuZeichnen();
    laden();
}

ManuellesBudgetAnsicht::~ManuellesBudgetAnsicht() = default;

// The environment may supply its own day; otherwise the system clock decides.
Tag ManuellesBudgetAnsicht::heute() const {
    return umgebung_.heute ? umgebung_.heute() : Tag::aus(std::chrono::system_clock::now());
}

// The supplied settings win. The fallback is created on first use and kept for the thread, so the
// returned reference stays valid after the call.
QSettings& ManuellesBudgetAnsicht::einstellungen() const {
    if (umgebung_.einstellungen) return *umgebung_.einstellungen;
    static thread_local QSettings s;
    return s;
}

// Share of one month, rounded to whole cents: 10000 cents every 3 months give 3333. A rhythm below
// 1 counts as 1, which also rules out a division by zero.
std::int64_t ManuellesBudgetAnsicht::monatsCent(const PlanEintrag& e) {
    const double wert = std::round(static_cast<double>(e.cent) / static_cast<double>(std::max<std::int64_t>(e.alle, 1)));
    // The constant becomes 2 to the power of 63 as a double, one more than the largest 64-bit
    // value. Anything from there on would be undefined in the cast below, so it is clamped first;
    // the next line does the same at the lower end.
    if (!(wert < 9223372036854775807.0)) return std::numeric_limits<std::int64_t>::max();
    if (!(wert > -9223372036854775808.0)) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(wert);
}

// One key per line. Empty lines are skipped, so a missing setting gives an empty set and
// everything starts expanded.
std::set<std::string> ManuellesBudgetAnsicht::eingeklapptLesen(const QString& text) {
    std::set<std::string> s;
    for (const QString& teil : text.split('\n', Qt::SkipEmptyParts)) s.insert(teil.toStdString());
    return s;
}

QString ManuellesBudgetAnsicht::eingeklapptText(const std::set<std::string>& schluessel) {
    // std::set of std::string sorts by plain byte comparison.
    QStringList teile;
    for (const auto& s : schluessel) teile << qt(s);
    return teile.join('\n');
}

std::set<std::string> ManuellesBudgetAnsicht::eingeklappt() const {
    return eingeklapptLesen(einstellungen().value(eingeklapptSchluessel).toString());
}

// Flips one key: erase returns 0 when the key was not there, and then it is added. The set is read
// from the settings each time, so no copy in memory can fall behind.
void ManuellesBudgetAnsicht::umklappen(const std::string& schluessel) {
    std::set<std::string> s = eingeklappt();
    if (!s.erase(schluessel)) s.insert(schluessel);
    einstellungen().setValue(eingeklapptSchluessel, eingeklapptText(s));
}

bool ManuellesBudgetAnsicht::planGesperrt() const {
    // Only the phone's plan stands in for a missing "BudgetPlan.csv": a first write made
    // before it was read would leave the shared plan with nothing else.
    if (daten_.tabellen().count(std::string(BudgetPlanDatei::name))) return false;
    // Without a folder nothing is locked. With one, writing waits until the first load has
    // finished and its plan was readable. As soon as the plan table exists, the state of the
    // phone's plan no longer matters here.
    return daten_.ordnerURL() && (!telefonplanGelesen_ || telefonplanUnlesbar_);
}

// The gate in front of the plan writes started by the user. It tells the user why nothing is
// saved, so callers simply return on false.
bool ManuellesBudgetAnsicht::planSchreibbar() {
    if (!planGesperrt()) return true;
    Meldung m;
    m.text = "Der Plan der iPhone-App lässt sich nicht lesen.";
    m.informativ = telefonplanUnlesbarText();
    umgebung_.melder(m, [](int) {});
    return false;
}

// Returns a copy: callers change it freely, and nothing counts until tabelleSchreiben takes it.
// While the table is missing, the copy is built from the phone's plan, so the first edit writes
// those items along with the changed one.
Tabelle ManuellesBudgetAnsicht::planTabelle() const {
    const auto& t = daten_.tabellen();
    if (auto it = t.find(BudgetPlanDatei::name); it != t.end()) return it->second;
    return BudgetPlanDatei::ausMeinBudgetPlan(jsonPlan_);
}

std::vector<PlanEintrag> ManuellesBudgetAnsicht::eintraege() const { return BudgetPlanDatei::eintraege(planTabelle()); }

// A missing check table is passed on as nothing rather than as an empty table.
std::set<std::string> ManuellesBudgetAnsicht::pruefenIds() const {
    const auto& t = daten_.tabellen();
    auto it = t.find(BudgetPlanDatei::pruefenName);
    return BudgetPlanDatei::pruefenIds(it == t.end() ? std::nullopt : std::optional<Tabelle>(it->second));
}

// The category decides on the block, and the item's own mark counts only when no category is
// found. Sums, order and tree all ask here, so an item cannot be counted in one block and drawn in
// another.
bool ManuellesBudgetAnsicht::istVariabel(const PlanEintrag& e) const {
    if (auto g = gruppen_.gruppeFuer(e)) return g->variabel;
    return e.kategorie.istVariabel();
}

// Each item is rounded to its monthly share before it is added, so the sums match the rows on
// screen. Two items of 100 cents every 3 months give 33 + 33 = 66, not 67.
ManuellesBudgetAnsicht::Summen ManuellesBudgetAnsicht::summen() const {
    Summen s;
    for (const auto& e : eintraege()) {
        const std::int64_t m = monatsCent(e);
        if (e.einnahme)
            s.einnahmen += m;
        else if (istVariabel(e))
            s.variabel += m;
        else
            s.fix += m;
    }
    return s;
}

// Lists the items in the order in which the tree shows them: incomes, then fixed and then variable
// expenses, in each case first those without a category. The form's step to the next item relies
// on this, so a change to the tree's order belongs here as well.
std::vector<PlanEintrag> ManuellesBudgetAnsicht::reihenfolge() const {
    const std::vector<PlanEintrag> alle = eintraege();
    std::vector<PlanEintrag> r;
    for (const auto& e : alle)
        if (e.einnahme) r.push_back(e);
    for (bool variabel : {false, true}) {
        std::map<std::string, std::vector<PlanEintrag>> jeGruppe;
        for (const auto& e : alle) {
            if (e.einnahme || istVariabel(e) != variabel) continue;
            if (auto g = gruppen_.gruppeFuer(e))
                jeGruppe[g->id].push_back(e);
            else
                r.push_back(e);
        }
        // Walks the category list and not the map, because the map is sorted by id while the tree
        // follows the order of the list.
        for (const auto& g : gruppen_.gruppen)
            if (g.variabel == variabel)
                for (const auto& e : jeGruppe[g.id]) r.push_back(e);
    }
    return r;
}

// Nothing for the last item and for an id that is not in the plan; there is no wrap to the start.
std::optional<PlanEintrag> ManuellesBudgetAnsicht::naechsterPosten(const std::string& id) const {
    const auto r = reihenfolge();
    for (std::size_t i = 0; i < r.size(); ++i)
        if (r[i].id == id) return i + 1 < r.size() ? std::optional<PlanEintrag>(r[i + 1]) : std::nullopt;
    return std::nullopt;
}

// --- drawing ---------------------------------------------------------------------------------

void ManuellesBudgetAnsicht::neuZeichnen() {
    // Held until the end of the rebuild so that the expand and collapse signals in between are not
    // taken for clicks by the user.
    baut_ = true;
    // A load that is still running also locks writing, but it shows no notice; only a plan that
    // was read and found unreadable does.
    telefonplanHinweis_->setVisible(planGesperrt() && telefonplanUnlesbar_);
    const std::vector<PlanEintrag> alle = eintraege();
    const std::set<std::string> pruefen = pruefenIds();
    const std::set<std::string> zu = eingeklappt();
    const Summen s = summen();

    const QColor rot = negativFarbe();
    auto farbig = [](QLabel* l, const QColor& c) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, c);
        l->setPalette(p);
    };
    const QColor primaer = palette().color(QPalette::WindowText);
    // Expenses are summed as positive amounts and negated only for display. The order must match
    // the titles of the tiles and of the table of sums, which share these values.
    const std::int64_t werte[] = {s.einnahmen, -s.fix, -s.variabel, s.rest()};
    const QColor farben[] = {planGruen(), rot, rot, s.rest() < 0 ? rot : primaer};
    for (int i = 0; i < 4; ++i) {
        kacheln_[i]->setText(planGeld(werte[i]));
        farbig(kacheln_[i], farben[i]);
        summenWerte_[i]->setText(planGeld(werte[i]));
        farbig(summenWerte_[i], farben[i]);
    }

    // The rows are built anew; the tree stays where it was scrolled.
    const int rollstand = Rollstand::lesen(baum_);
    modell_->clear();
    // Clearing the model also drops its columns, so their number is set again before rows are
    // added.
    modell_->setColumnCount(PlanBaumModell::spalten);
    const QFont basis = baum_->font();
    QFont klein = basis;
    klein.setPointSizeF(basis.pointSizeF() * 0.85);
    const QColor grau = palette().color(QPalette::PlaceholderText);

    // Builds a row with a cell for every column. The kind of row is stored in column 0 only, which
    // is why the handlers first go to siblingAtColumn(0), whichever cell was clicked.
    auto zeile = [&](PlanBaumModell::Art art) {
        QList<QStandardItem*> z;
        for (int c = 0; c < PlanBaumModell::spalten; ++c) {
            auto* it = new QStandardItem;
            it->setEditable(false);
            it->setDropEnabled(art != PlanBaumModell::hinweis || true);
            it->setDragEnabled(art == PlanBaumModell::posten);
            z << it;
        }
        z[0]->setData(art, PlanBaumModell::artRolle);
        z[PlanBaumModell::betragSpalte]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return z;
    };
    auto hinweis = [&](QStandardItem* eltern, const QString& text) {
        auto z = zeile(PlanBaumModell::hinweis);
        z[0]->setText(text);
        z[0]->setForeground(grau);
        z[0]->setFont(klein);
        // Replaces the default flags: the hint can be neither selected nor dragged, yet it takes
        // drops, so an empty category can be filled by dropping on its text.
        z[0]->setFlags(Qt::ItemIsEnabled | Qt::ItemIsDropEnabled);
        eltern->appendRow(z);
    };
    auto postenZeile = [&](QStandardItem* eltern, const PlanEintrag& e, PlanBaumModell::Block b) {
        auto z = zeile(PlanBaumModell::posten);
        z[0]->setText(qt(e.name));
        z[0]->setData(qt(e.id), PlanBaumModell::idRolle);
        z[0]->setData(b, PlanBaumModell::blockRolle);
        if (auto it = giro_.find(e.id); it != giro_.end()) {
            z[1]->setText(QStringLiteral("↻"));
            z[1]->setForeground(QColor(0x1f, 0x6f, 0xd1));
            z[1]->setToolTip(tooltipText("Betrag kommt automatisch aus der letzten Giro-Buchung (Stichwort: " + qt(it->second) + ")"));
        }
        if (pruefen.count(e.id)) {
            z[2]->setText(QStringLiteral("⚑"));
            z[2]->setForeground(QColor(0xe0, 0x7b, 0x00));
            z[2]->setToolTip("Noch zu prüfen");
        }
        QStringList info;
        // The amount column shows the monthly share, so an item with a longer rhythm states its
        // real payment here: 9000 cents every 3 months appear as 90 euros with the rhythm, beside
        // 30 in the amount column.
        if (e.alle >= 2) info << planGeld(e.cent) + " alle " + QString::number(e.alle) + " Monate";
        // Only the last two characters of the start are shown as the pay day, so a start ending in
        // 15 reads "15. des Monats". A shorter text is shown whole.
        if (!e.start.empty()) info << qt(e.start.size() >= 2 ? e.start.substr(e.start.size() - 2) : e.start) + ". des Monats";
        z[3]->setText(info.join(" · "));
        z[3]->setForeground(grau);
        // The offer is shown only while the plan still holds the amount it was worked out from.
        // After an edit by hand the two differ and the row looks ordinary again, even if the offer
        // is still stored.
        if (auto it = giroSpruenge_.find(e.id); it != giroSpruenge_.end() && it->second.vorher == e.cent) {
            // A jump of the automatic amount waits for the user: the new amount with its booking,
            // taken by a click on this cell.
            const PlanGiro::Aenderung& a = it->second;
            QStringList texte;
            for (const auto& t : a.texte) texte << qt(t);
            const QString buchung = "Buchung vom " +
                                    QString::asprintf("%02d.%02d.%d", static_cast<int>(a.datum.tag),
                                                      static_cast<int>(a.datum.monat), static_cast<int>(a.datum.jahr)) +
                                    ": " + texte.join(" + ");
            info.prepend("Übernehmen: " + planGeld(a.nachher) + " · " + buchung);
            z[3]->setText(info.join(" · "));
            z[3]->setToolTip(tooltipText("Die letzte Giro-Buchung weicht um mehr als die Hälfte ab: " + planGeld(a.vorher) +
                                         " → " + planGeld(a.nachher) + " (" + buchung +
                                         "). Ein Klick übernimmt den neuen Betrag in den Plan."));
            z[3]->setData(QStringLiteral("Übernehmen"), Qt::AccessibleTextRole);
            // Set on the info cell itself and not on column 0, because baumGeklickt asks the
            // clicked cell: a click there takes the offer, while one on the name opens the form.
            z[3]->setData(true, PlanBaumModell::sprungRolle);
            z[3]->setForeground(QColor(0xe0, 0x7b, 0x00));
        }
        QFont infoSchrift = klein;
        // Underlined like a link: the cell takes the offer.
        infoSchrift.setUnderline(z[3]->data(PlanBaumModell::sprungRolle).toBool());
        z[3]->setFont(infoSchrift);
        const std::int64_t m = monatsCent(e);
        // Expenses are stored as positive amounts and get their minus sign only here.
        z[4]->setText(planGeld(e.einnahme ? m : -m));
        z[4]->setForeground(e.einnahme ? planGruen() : rot);
        z[5]->setIcon(Symbole::icon("pencil"));
        z[5]->setToolTip("Ändern");
        z[5]->setData("Ändern", Qt::AccessibleTextRole);
        z[6]->setIcon(Symbole::icon("minus.circle"));
        z[6]->setToolTip("Löschen");
        z[6]->setData("Löschen", Qt::AccessibleTextRole);
        z[6]->setForeground(rot);
        eltern->appendRow(z);
    };
    // Adds a section row and returns its first cell, under which the caller hangs the items. The
    // key remembers whether the section is collapsed; the id names the category for drops and
    // menus.
    auto abschnitt = [&](QStandardItem* eltern, const QString& name, std::int64_t summe, std::size_t anzahl,
                         const QString& schluessel, const std::optional<PlanGruppe>& g, PlanBaumModell::Block b) {
        auto z = zeile(PlanBaumModell::abschnitt);
        z[0]->setText(name);
        z[0]->setFont(planFett(basis));
        z[0]->setData(schluessel, PlanBaumModell::schluesselRolle);
        // An empty id marks the section without a category. Drops and the menu both test for it.
        z[0]->setData(g ? qt(g->id) : QString(), PlanBaumModell::idRolle);
        z[0]->setData(b, PlanBaumModell::blockRolle);
        z[3]->setText(QString::number(anzahl));
        z[3]->setForeground(grau);
        z[3]->setFont(klein);
        z[4]->setText(planGeld(-summe));
        z[4]->setForeground(grau);
        if (g) {
            z[5]->setIcon(Symbole::icon("ellipsis.circle"));
            z[5]->setToolTip("Kategorie");
            z[5]->setData("Kategorie", Qt::AccessibleTextRole);
        }
        eltern->appendRow(z);
        return z[0];
    };

    QStandardItem* wurzel = modell_->invisibleRootItem();
    for (int b = 0; b < 3; ++b) {
        auto z = zeile(PlanBaumModell::block);
        z[0]->setText(blockTitel[b]);
        QFont kf = basis;
        kf.setPointSizeF(basis.pointSizeF() * 1.1);
        z[0]->setFont(planFett(kf));
        // The prefix keeps block keys apart from section keys, which share the same set in the
        // settings.
        z[0]->setData("block-" + QString(blockTitel[b]), PlanBaumModell::schluesselRolle);
        z[0]->setData(b, PlanBaumModell::blockRolle);
        z[3]->setText("je Monat");
        z[3]->setForeground(grau);
        z[3]->setFont(klein);
        const std::int64_t summe = b == 0 ? s.einnahmen : b == 1 ? -s.fix : -s.variabel;
        z[4]->setText(planGeld(summe));
        z[4]->setFont(planFett(kf));
        z[4]->setForeground(b == 0 ? planGruen() : rot);
        z[5]->setIcon(Symbole::icon("plus"));
        z[5]->setToolTip("Neu");
        z[5]->setData("Neu", Qt::AccessibleTextRole);
        wurzel->appendRow(z);
        QStandardItem* blockItem = z[0];
        if (b == 0) {
            bool eine = false;
            for (const auto& e : alle)
                if (e.einnahme) {
                    postenZeile(blockItem, e, PlanBaumModell::einnahmen);
                    eine = true;
                }
            if (!eine) hinweis(blockItem, "Noch keine Einnahmen.");
            continue;
        }
        const bool variabel = b == 2;
        // The loop number is used directly as the block value, so the loop, the titles and the
        // enum have to keep the same order.
        const auto blk = static_cast<PlanBaumModell::Block>(b);
        std::vector<PlanEintrag> ohne;
        std::map<std::string, std::vector<PlanEintrag>> jeGruppe;
        bool irgendeine = false;
        for (const auto& e : alle) {
            if (e.einnahme || istVariabel(e) != variabel) continue;
            irgendeine = true;
            if (auto g = gruppen_.gruppeFuer(e))
                jeGruppe[g->id].push_back(e);
            else
                ohne.push_back(e);
        }
        auto summeVon = [](const std::vector<PlanEintrag>& v) {
            std::int64_t x = 0;
            for (const auto& e : v) x += monatsCent(e);
            return x;
        };
        if (!ohne.empty()) {
            auto* a = abschnitt(blockItem, "Ohne Kategorie", summeVon(ohne), ohne.size(), ohneSchluesselVon(variabel),
                                std::nullopt, blk);
            for (const auto& e : ohne) postenZeile(a, e, blk);
        }
        bool gruppeDa = false;
        // Empty categories are drawn too, with a hint inside, since a category without a row could
        // not be a drop target or be renamed.
        for (const auto& g : gruppen_.gruppen) {
            if (g.variabel != variabel) continue;
            gruppeDa = true;
            const auto& v = jeGruppe[g.id];
            auto* a = abschnitt(blockItem, qt(g.name), summeVon(v), v.size(), qt(g.id), g, blk);
            for (const auto& e : v) postenZeile(a, e, blk);
            if (v.empty()) hinweis(a, "Leer. Ziehe Posten hierher.");
        }
        if (!irgendeine && !gruppeDa) hinweis(blockItem, "Noch keine Ausgaben.");
    }

    // Open everything the user has not collapsed.
    std::function<void(const QModelIndex&)> aufklappen = [&](const QModelIndex& eltern) {
        for (int r = 0; r < modell_->rowCount(eltern); ++r) {
            const QModelIndex i = modell_->index(r, 0, eltern);
            if (!modell_->hasChildren(i)) continue;
            const QString s = i.data(PlanBaumModell::schluesselRolle).toString();
            baum_->setExpanded(i, !zu.count(s.toStdString()));
            aufklappen(i);
        }
    };
    aufklappen({});
    QHeaderView* k = baum_->header();
    k->setStretchLastSection(false);
    // Names stay whole; the rhythm and pay day give way when the form takes room.
    for (int c = 0; c < PlanBaumModell::spalten; ++c) k->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    // Comes after the loop because it overrides the mode the loop has just given this column.
    k->setSectionResizeMode(PlanBaumModell::infoSpalte, QHeaderView::Stretch);
    // Set only after expanding, because the scroll range depends on which rows are open.
    Rollstand::setzen(baum_, rollstand);
    baut_ = false;
}

// Items are found by id and the other rows by their key. The kind is compared as well, because a
// section carries its category's id in the same role as an item. An invalid index means nothing
// was found.
QModelIndex ManuellesBudgetAnsicht::indexVon(PlanBaumModell::Art art, const QString& id, int spalte) const {
    const int rolle = art == PlanBaumModell::posten ? PlanBaumModell::idRolle : PlanBaumModell::schluesselRolle;
    const QModelIndexList t = modell_->match(modell_->index(0, 0), rolle, id, -1, Qt::MatchExactly | Qt::MatchRecursive);
    for (const QModelIndex& i : t)
        if (i.data(PlanBaumModell::artRolle).toInt() == art) return i.siblingAtColumn(spalte);
    return {};
}

void ManuellesBudgetAnsicht::baumGeklickt(const QModelIndex& i) {
    const QModelIndex erste = i.siblingAtColumn(0);
    const int art = erste.data(PlanBaumModell::artRolle).toInt();
    if (art == PlanBaumModell::posten) {
        const std::string id = erste.data(PlanBaumModell::idRolle).toString().toStdString();
        // The row holds only the id; the item is parsed from the current table, so the form and
        // the delete question start from what is stored now. An id that is no longer there does
        // nothing.
        for (const auto& e : eintraege()) {
            if (e.id != id) continue;
            if (i.column() == PlanBaumModell::loeschenSpalte)
                loeschenFragen(e);
            else if (i.data(PlanBaumModell::sprungRolle).toBool())
                sprungUebernehmen(e.id);
            else
                bearbeiten(e);
            // Leaves at once: taking an offer rebuilds the tree, and after that the clicked index
            // must not be used.
            return;
        }
        return;
    }
    if ((art == PlanBaumModell::block || art == PlanBaumModell::abschnitt) && i.column() == PlanBaumModell::aendernSpalte) {
        const QRect r = baum_->visualRect(i);
        menueZeigen(i, baum_->viewport()->mapToGlobal(r.bottomLeft()));
    }
}

void ManuellesBudgetAnsicht::menueZeigen(const QModelIndex& i, QPoint wo) {
    const QModelIndex erste = i.siblingAtColumn(0);
    const int art = erste.data(PlanBaumModell::artRolle).toInt();
    const int b = erste.data(PlanBaumModell::blockRolle).toInt();
    if (menue_) menue_->deleteLater();
    auto* m = new QMenu(this);
    m->setAttribute(Qt::WA_DeleteOnClose);
    if (art == PlanBaumModell::block) {
        if (b == PlanBaumModell::einnahmen) {
            // Incomes have no categories and thus nothing to choose from, so the form opens
            // directly and the prepared menu is thrown away.
            neuerEntwurf(true, "-fix");
            delete m;
            return;
        }
        const bool variabel = b == PlanBaumModell::variabel;
        // The draft starts in a category that fits the block: "household" for variable and
        // "housing" for fixed expenses.
        m->addAction("Neuer Posten", this, [this, variabel] { neuerEntwurf(false, variabel ? "household" : "housing"); });
        m->addAction("Neue Kategorie …", this, [this, variabel] { namenDialog(variabel, std::nullopt); });
    } else if (art == PlanBaumModell::abschnitt) {
        const std::string id = erste.data(PlanBaumModell::idRolle).toString().toStdString();
        // Looked up among the current categories by id. The actions below keep a copy of the
        // result, because popup returns at once and the choice comes later.
        auto g = gruppen_.gruppeMitId(id);
        if (id.empty() || !g) {
            delete m;
            return;
        }
        // The reader names "fun" "Spaß" whatever the file holds: a new name would spring back.
        if (id != "fun") m->addAction("Umbenennen …", this, [this, g] { namenDialog(g->variabel, g); });
        m->addAction("Löschen …", this, [this, g] { kategorieLoeschenFragen(*g); });
    } else {
        delete m;
        return;
    }
    menue_ = m;
    m->popup(wo);
}

// --- loading ---------------------------------------------------------------------------------

void ManuellesBudgetAnsicht::laden() {
    const auto& ordner = daten_.ordnerURL();
    if (!ordner) return;
    // Number of this load. Loads can overlap when the folder is read again, and only the result
    // with the newest number is taken over.
    const std::uint64_t nummer = ++ladung_;
    const std::uint64_t sicherungen = gruppenSicherungen_;
    auto* w = new QFutureWatcher<Ladung>(this);
    connect(w, &QFutureWatcher<Ladung>::finished, this, [this, w, nummer, sicherungen] {
        w->deleteLater();
        if (nummer != ladung_) return;
        Ladung l = w->result();
        jsonPlan_ = std::move(l.plan);
        telefonplanGelesen_ = true;
        telefonplanUnlesbar_ = l.planUnlesbar;
        // Categories saved while the load was running are newer than what it read from the file.
        // The counter then differs and the loaded ones are dropped, while the rest of the result
        // is still used.
        if (l.gruppen && sicherungen == gruppenSicherungen_) gruppen_ = std::move(*l.gruppen);
        giro_ = std::move(l.giro);
        neuZeichnen();
        emit geladen();
        // Called after the keywords have been taken over, because both the check and the
        // comparison read them.
        giroPruefen();
    });
    // The worker gets copies of the folder path and the hook and no pointer to the page, so it
    // touches no member and keeps working if the page is closed meanwhile.
    w->setFuture(QtConcurrent::run([wurzel = *ordner, haken = umgebung_.ladeHaken] {
        Ladung l;
        const TilomaOrdner o(wurzel);
        const auto bytes = o.tilomaJsonLesen();
        std::error_code fehler;
        // Whether the file exists is asked only when reading gave nothing. An error during that
        // question counts as not there, because the variant with an error code returns false
        // instead of throwing.
        if (auto p = telefonplan(bytes, !bytes && std::filesystem::exists(wurzel / "Tiloma.json", fehler)))
            l.plan = std::move(*p);
        else
            l.planUnlesbar = true;
        l.gruppen = PlanGruppen::lesen(o);
        // The store does not keep this table: the keywords are read here, read-only.
        try {
            // Keywords that cannot be read leave the map empty; the plan and the categories of the
            // same load are still delivered.
            l.giro = BudgetPlanDatei::giroStichwoerter(o.tabelleLesen(BudgetPlanDatei::giroName));
        } catch (const std::exception&) {
        }
        // Runs on the worker thread, after reading and before the result is handed over.
        if (haken) haken();
        return l;
    }));
}

// --- the form ----------------------------------------------------------------------------------

void ManuellesBudgetAnsicht::neuerEntwurf(bool einnahme, const std::string& gruppe) {
    entwurf_ = PlanEntwurf::neu(einnahme, gruppe, heute());
    formularZeigen();
}

void ManuellesBudgetAnsicht::bearbeiten(const PlanEintrag& e) {
    // The draft takes the check mark from its own table, since the plan item does not carry it.
    entwurf_ = PlanEntwurf::ausEintrag(e, gruppen_, pruefenIds().count(e.id) > 0, heute());
    formularZeigen();
}

void ManuellesBudgetAnsicht::schliessen() {
    entwurf_.reset();
    formularZeigen();
}

// Brings the form in line with entwurf_: no draft hides the column, and a draft with another
// identity gets a new form.
void ManuellesBudgetAnsicht::formularZeigen() {
    const std::string id = entwurf_ ? entwurf_->identitaet() : std::string();
    // The same draft keeps its form, and with it what has been typed. Whoever needs a fresh form
    // for the same draft clears formularIdentitaet_ first, as gruppenSichern does.
    if (formular_ && entwurf_ && id == formularIdentitaet_) return;
    if (formular_) {
        formular_->hide();
        // Deleted later, not at once, because the call may come from within one of the form's own
        // events.
        formular_->deleteLater();
        formular_ = nullptr;
    }
    formularIdentitaet_ = id;
    if (!entwurf_) {
        rechts_->hide();
        return;
    }
    const bool naechster = entwurf_->original && naechsterPosten(entwurf_->original->id).has_value();
    // Closing is put off to the event loop because it removes the form whose button is still
    // handling the click.
    formular_ = new PlanFormular(*entwurf_, gruppen_, naechster, [this] { QTimer::singleShot(0, this, [this] { schliessen(); }); },
                                 [this](const PlanEntwurf& e) {
                                     // The form may go while saving: the save runs after its click.
                                     QTimer::singleShot(0, this, [this, e] { entwurfSichern(e); });
                                 },
                                 rechts_);
    rechtsLayout_->addWidget(formular_);
    rechts_->show();
    // A column that is too narrow gets 340 pixels and the tree the rest, but at least 520: a page
    // 1100 wide is split into 760 and 340, one 700 wide asks for 520 and 340.
    if (teilung_->sizes().value(1) < 300) teilung_->setSizes({std::max(520, width() - 340), 340});
}

bool ManuellesBudgetAnsicht::entwurfSichern(const PlanEntwurf& e) {
    std::optional<PlanEintrag> naechster;
    // Determined before the write, because saving can move the item to another category and so
    // change what follows it.
    if (e.original) naechster = naechsterPosten(e.original->id);
    if (!planSchreibbar()) return false;
    const PlanEntwurf::Ergebnis r = e.zuEintrag(gruppen_, [] { return Uuid::neu(); });
    Tabelle t = planTabelle();
    // Changes only the local copy; a refused write below leaves the stored plan as it was.
    BudgetPlanDatei::eintragSchreiben(t, r.eintrag);
    // Only a written plan moves the form on: otherwise the typed values stay.
    if (!daten_.tabelleSchreiben(BudgetPlanDatei::name, t)) return false;
    // Categories are saved after the plan, so a failed plan write leaves them untouched too. The
    // call may rebuild the form, which does no harm here because the draft is replaced further
    // down.
    if (r.gruppen) gruppenSichern(*r.gruppen);
    // The check list changes by the one row of this item: other rows and columns keep their bytes.
    if (e.pruefen != (pruefenIds().count(r.eintrag.id) > 0)) {
        const auto& t = daten_.tabellen();
        const auto it = t.find(BudgetPlanDatei::pruefenName);
        daten_.tabelleSchreiben(BudgetPlanDatei::pruefenName,
                                BudgetPlanDatei::pruefenAendern(it == t.end() ? std::nullopt : std::optional<Tabelle>(it->second),
                                                                r.eintrag.id, e.pruefen));
    }
    // From here on either the next item or nothing is open. The next one is parsed again from the
    // stored table, and if it is gone the form closes.
    entwurf_.reset();
    if (naechster)
        for (const auto& x : eintraege())
            if (x.id == naechster->id) {
                entwurf_ = PlanEntwurf::ausEintrag(x, gruppen_, pruefenIds().count(x.id) > 0, heute());
                break;
            }
    formularZeigen();
    return true;
}

// --- categories and moves -------------------------------------------------------------------------

bool ManuellesBudgetAnsicht::gruppenSichern(const PlanGruppen& neu) {
    // Unchanged categories cause no write and no redraw, so callers can pass their copy without
    // comparing it first.
    if (neu == gruppen_) return true;
    // The new categories apply in memory at once. The old ones are kept because the writer is
    // given both states.
    const PlanGruppen vorher = std::exchange(gruppen_, neu);
    // Tells a load that started earlier that its categories are outdated.
    ++gruppenSicherungen_;
    bool gut = true;
    if (const auto& ordner = daten_.ordnerURL()) {
        const TilomaOrdner o(*ordner);
        try {
            // A file that does not decode is kept in "Sicherungen" before it is replaced.
            const std::filesystem::path alt = o.url(PlanGruppen::dateiname);
            std::error_code fehler;
            if (std::filesystem::exists(alt, fehler) && !PlanGruppen::lesen(o)) {
                const std::filesystem::path sicherungen = daten_.appOrdner() / "Sicherungen";
                std::filesystem::create_directories(sicherungen, fehler);
                std::filesystem::copy_file(alt, sicherungen / (Werte::zeitstempel(std::chrono::system_clock::now()) + " " +
                                                               std::string(PlanGruppen::dateiname)),
                                           std::filesystem::copy_options::overwrite_existing, fehler);
            }
            neu.schreiben(o, vorher);
        } catch (const std::exception& f) {
            daten_.fehlerSetzen(std::string("PlanGruppen.json konnte nicht geschrieben werden: ") + f.what());
            // The failure is reported and returned, but the new categories stay in use on the
            // page. Without a folder they live in memory only, and that counts as success.
            gut = false;
        }
    }
    neuZeichnen();
    if (formular_ && entwurf_) {
        // The form's category picker lists the new categories.
        formularIdentitaet_.clear();
        // Fetches the typed values from the old form before it is replaced; otherwise new
        // categories would cost the user an unfinished entry.
        entwurf_ = formular_->entwurf();
        formularZeigen();
    }
    return gut;
}

// Moves an expense to a category, or to a block when no category is given. Incomes and unknown ids
// do nothing, which also covers the empty text an income carries when dragged.
void ManuellesBudgetAnsicht::verschieben(const std::string& id, const std::optional<PlanGruppe>& gruppe, bool variabel) {
    std::optional<PlanEintrag> e;
    for (const auto& x : eintraege())
        if (x.id == id && !x.einnahme) {
            e = x;
            break;
        }
    if (!e) return;
    // zuordnen works on a copy, so a locked or failed write leaves the page's categories as they
    // were.
    PlanGruppen kopie = gruppen_;
    PlanEintrag neu = *e;
    neu.kategorie = kopie.zuordnen(*e, gruppe, variabel);
    // The plan is written only if the assignment changed the item itself. Otherwise the move
    // concerns just the category file, and it works even while the plan is locked.
    if (!(neu == *e)) {
        if (!planSchreibbar()) return;
        Tabelle t = planTabelle();
        BudgetPlanDatei::eintragSchreiben(t, neu);
        if (!daten_.tabelleSchreiben(BudgetPlanDatei::name, t)) return;
    }
    gruppenSichern(kopie);
}

// Only the first line of the dropped text is used as an id. The result says that the drop was
// taken, not that an item was moved.
bool ManuellesBudgetAnsicht::ablegenInKategorie(const QStringList& texte, const PlanGruppe& gruppe, bool variabel) {
    if (texte.isEmpty()) return false;
    verschieben(texte.first().toStdString(), gruppe, variabel);
    return true;
}

bool ManuellesBudgetAnsicht::ablegenImBlock(const QStringList& texte, PlanBaumModell::Block block) {
    if (block == PlanBaumModell::einnahmen || texte.isEmpty()) return false;
    verschieben(texte.first().toStdString(), std::nullopt, block == PlanBaumModell::variabel);
    return true;
}

// Decides during the drop whether the target fits, and leaves the move to the event loop. The
// category is copied into the callback, because the target index does not survive a rebuild of the
// tree.
bool ManuellesBudgetAnsicht::ablegen(const QStringList& texte, const QModelIndex& ziel) {
    const int art = ziel.data(PlanBaumModell::artRolle).toInt();
    if (art == PlanBaumModell::block) {
        const auto b = static_cast<PlanBaumModell::Block>(ziel.data(PlanBaumModell::blockRolle).toInt());
        if (b == PlanBaumModell::einnahmen || texte.isEmpty()) return false;
        // The tree is rebuilt by the move: after the drop has finished.
        QTimer::singleShot(0, this, [this, texte, b] { ablegenImBlock(texte, b); });
        return true;
    }
    // A drop may land on an item or a hint, so the search climbs to the enclosing section, as the
    // model did in its own check.
    for (QModelIndex i = ziel; i.isValid(); i = i.parent()) {
        if (i.data(PlanBaumModell::artRolle).toInt() != PlanBaumModell::abschnitt) continue;
        auto g = gruppen_.gruppeMitId(i.data(PlanBaumModell::idRolle).toString().toStdString());
        if (!g || texte.isEmpty()) return false;
        QTimer::singleShot(0, this, [this, texte, g] { ablegenInKategorie(texte, *g, g->variabel); });
        return true;
    }
    return false;
}

void ManuellesBudgetAnsicht::loeschenFragen(const PlanEintrag& e) {
    Meldung m;
    m.text = "Diesen Posten löschen?";
    m.informativ = "Er verschwindet auch auf dem iPhone.";
    m.knoepfe = {"Löschen", "Abbrechen"};
    // The answer may come after the page is gone; the guarded pointer is then null and nothing
    // happens. The item is captured by value because the caller's list no longer exists by then.
    QPointer<ManuellesBudgetAnsicht> selbst(this);
    umgebung_.melder(m, [selbst, e](int knopf) {
        if (selbst && knopf == 0) selbst->postenLoeschen(e);
    });
}

void ManuellesBudgetAnsicht::postenLoeschen(const PlanEintrag& e) {
    if (!planSchreibbar()) return;
    Tabelle t = planTabelle();
    // Found as the writer finds it: a row without an id by its position.
    if (BudgetPlanDatei::entfernen(t, e)) daten_.tabelleSchreiben(BudgetPlanDatei::name, t);
}

void ManuellesBudgetAnsicht::kategorieLoeschenFragen(const PlanGruppe& g) {
    Meldung m;
    m.text = "Kategorie „" + qt(g.name) + "“ löschen?";
    m.informativ = "Die Posten darin bleiben liegen, ohne Kategorie, bis du sie einer anderen zuordnest.";
    m.knoepfe = {"Löschen", "Abbrechen"};
    QPointer<ManuellesBudgetAnsicht> selbst(this);
    umgebung_.melder(m, [selbst, g](int knopf) {
        if (selbst && knopf == 0) selbst->kategorieLoeschen(g);
    });
}

void ManuellesBudgetAnsicht::kategorieLoeschen(const PlanGruppe& g) {
    PlanGruppen kopie = gruppen_;
    // The deletion gets the current items along with the id. It works on the copy, and the plan
    // table is not written here.
    kopie.gruppeLoeschen(g.id, eintraege());
    gruppenSichern(kopie);
}

// One dialog serves both cases: with a category it renames, without one it creates. open returns
// at once, and the name arrives through the signal only when the dialog is confirmed.
void ManuellesBudgetAnsicht::namenDialog(bool variabel, const std::optional<PlanGruppe>& umbenennen) {
    auto* d = new QInputDialog(this);
    d->setObjectName("planKategorieDialog");
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowTitle(umbenennen ? "Kategorie umbenennen" : "Neue Kategorie");
    d->setLabelText("Name");
    d->setTextValue(umbenennen ? qt(umbenennen->name) : QString());
    d->setOkButtonText("Sichern");
    d->setCancelButtonText("Abbrechen");
    connect(d, &QInputDialog::textValueSelected, this,
            [this, variabel, umbenennen](const QString& name) { dialogSichern(variabel, umbenennen, name); });
    d->open();
}

void ManuellesBudgetAnsicht::dialogSichern(bool variabel, const std::optional<PlanGruppe>& umbenennen, const QString& name) {
    PlanGruppen kopie = gruppen_;
    // Renaming goes by id on the current categories, so changes made while the dialog was open are
    // kept.
    if (umbenennen)
        kopie.umbenennen(umbenennen->id, name.toStdString());
    else
        kopie.gruppeAnlegen(name.toStdString(), variabel);
    gruppenSichern(kopie);
}

// --- automatic amounts ------------------------------------------------------------------------------

void ManuellesBudgetAnsicht::giroPruefen() {
    auto stand = std::make_pair(konten_.konten().size(), giro_);
    if (giroGeprueft_ && *giroGeprueft_ == stand) return;
    giroGeprueft_ = std::move(stand);
    giroBetraege();
}

// Takes a waiting offer into the plan. False means there was no offer, the plan is locked, the
// item has changed or the write failed; in the last case the offer stays for another try.
bool ManuellesBudgetAnsicht::sprungUebernehmen(const std::string& id) {
    const auto it = giroSpruenge_.find(id);
    if (it == giroSpruenge_.end() || !planSchreibbar()) return false;
    Tabelle t = planTabelle();
    if (!PlanGiro::uebernehmen(t, it->second)) {
        // The item changed meanwhile: the offer is gone.
        giroSpruenge_.erase(it);
        neuZeichnen();
        return false;
    }
    if (!daten_.tabelleSchreiben(BudgetPlanDatei::name, t)) return false;
    // Erased by id, which also holds if the entry has gone in the meantime.
    giroSpruenge_.erase(id);
    neuZeichnen();
    return true;
}

// Works only on an existing plan table. While the phone's plan stands in for it, automatic amounts
// do not create the file.
void ManuellesBudgetAnsicht::giroBetraege() {
    if (konten_.konten().empty() || giro_.empty()) return;
    const auto& t = daten_.tabellen();
    auto it = t.find(BudgetPlanDatei::name);
    if (it == t.end()) return;
    struct Ergebnis {
        Tabelle tabelle;
        std::vector<PlanGiro::Aenderung> geaendert;
    };
    // A newer run makes the older ones void; their results are dropped when they arrive.
    const std::uint64_t lauf = ++giroLauf_;
    // Kept to compare with the stored table at the end. If the user has edited the plan while the
    // run was working, its result no longer fits and is not written.
    const Tabelle vorher = it->second;
    auto* w = new QFutureWatcher<Ergebnis>(this);
    connect(w, &QFutureWatcher<Ergebnis>::finished, this, [this, w, lauf, vorher] {
        w->deleteLater();
        Ergebnis e = w->result();
        if (lauf == giroLauf_) {
            // Only onto the plan it was worked out from.
            const auto& jetzt = daten_.tabellen();
            auto j = jetzt.find(BudgetPlanDatei::name);
            if (j != jetzt.end() && j->second == vorher) {
                // Ordinary changes are written without asking, conspicuous ones only offered. If a
                // run finds nothing but jumps, the plan table is not written at all.
                const bool geschrieben = std::any_of(e.geaendert.begin(), e.geaendert.end(),
                                                     [](const PlanGiro::Aenderung& a) { return !a.auffaellig(); });
                // If the write fails, the earlier offers stay as they were, because they still
                // refer to the stored plan.
                if (!geschrieben || daten_.tabelleSchreiben(BudgetPlanDatei::name, e.tabelle)) {
                    // The jumps of this run are the offers; earlier ones are answered or gone.
                    const bool vorherAngeboten = !giroSpruenge_.empty();
                    giroSpruenge_.clear();
                    for (auto& a : e.geaendert)
                        if (a.auffaellig()) giroSpruenge_.insert_or_assign(a.id, std::move(a));
                    // Earlier offers count as well: when they have just been cleared, their rows
                    // must lose the link even though nothing new was written.
                    if (geschrieben || vorherAngeboten || !giroSpruenge_.empty()) neuZeichnen();
                }
            }
        }
        // Sent when a run ends, even if its result was dropped as outdated. A call that returned
        // early above sends nothing.
        emit giroFertig();
    });
    // The worker gets its own copies, and the day is fixed before it starts. The lambda is mutable
    // because the table copy is handed over for changing and then moved out.
    w->setFuture(QtConcurrent::run([tabelle = vorher, giro = giro_, konten = konten_.konten(), tag = heute()]() mutable {
        Ergebnis e;
        // Has to come before the move on the next line, which gives the table away.
        e.geaendert = PlanGiro::aenderungen(tabelle, giro, konten, tag);
        e.tabelle = std::move(tabelle);
        return e;
    }));
}
