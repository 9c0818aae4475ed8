/*
 * Shows the store's cards in a table with a form beside it. The store's table is read, searched
 * and sorted by karten(), and listeNeu puts the result into the model whenever the search or the
 * store changes. The selection is kept as a card id in auswahl_, not as a row, so it outlasts a
 * new list; auswahlZeigen carries it to the table and auswahlGeaendert brings the user's choice
 * back. entwurfSetzen alone creates and drops the form. speichern and entfernen work on a copy of
 * the table and touch selection and form only after the store has taken it.
 */
#include "Brovane/karten/KartenAnsicht.h"

#include <QAction>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Suchfilter.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/aufgaben/Rueckfrage.h"
#include "Brovane/karten/KartenModell.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/basis/Unicode.h"

namespace {

// Blanks and tabs only.
QString leerzeichenWeg(const QString& s) {
    // a and b enclose the part that stays, with b one past its end: for a blank, "ab" and a tab, a
    // stops at 1 and b at 3, which leaves 2 characters. With nothing but blanks they meet, and the
    // result is empty.
    qsizetype a = 0, b = s.size();
    while (a < b && (s[a] == QLatin1Char(' ') || s[a] == QLatin1Char('\t'))) ++a;
    while (b > a && (s[b - 1] == QLatin1Char(' ') || s[b - 1] == QLatin1Char('\t'))) --b;
    return s.mid(a, b - a);
}

}  // namespace

KartenAnsicht::KartenAnsicht(TilomaDaten& daten, const QString& suche, Melder melder, QWidget* eltern)
    : QWidget(eltern), daten_(daten), suche_(suche), melder_(std::move(melder)) {
    setObjectName(QStringLiteral("KartenAnsicht"));
    auto* aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    split_ = new QSplitter(Qt::Horizontal);
    split_->setChildrenCollapsible(false);
    aussen->addWidget(split_);

    auto* links = new QWidget;
    links->setMinimumWidth(460);
    auto* stapel = new QGridLayout(links);
    stapel->setContentsMargins(0, 0, 0, 0);
    modell_ = new KartenModell(this);
    tabelle_ = new QTableView;
    tabelle_->setModel(modell_);
    tabelle_->setSelectionMode(QAbstractItemView::SingleSelection);
    tabelle_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabelle_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelle_->setSortingEnabled(false);
    tabelle_->setWordWrap(false);
    tabelle_->verticalHeader()->hide();
    tabelle_->setShowGrid(false);
    tabelle_->setAlternatingRowColors(true);
    tabelle_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Mouse events of an item view arrive at its viewport, so the filter sits there and not on the
    // table.
    tabelle_->viewport()->installEventFilter(this);
    auto* kopf = tabelle_->horizontalHeader();
    kopf->setSectionResizeMode(0, QHeaderView::Stretch);
    kopf->setSectionResizeMode(1, QHeaderView::Stretch);
    kopf->setSectionResizeMode(2, QHeaderView::Fixed);
    kopf->setSectionResizeMode(3, QHeaderView::Stretch);
    kopf->setSectionResizeMode(4, QHeaderView::Fixed);
    kopf->resizeSection(2, 90);
    kopf->resizeSection(4, 70);
    kopf->setSectionsClickable(false);
    leer_ = new QLabel;
    leer_->setTextFormat(Qt::PlainText);
    leer_->setAlignment(Qt::AlignCenter);
    leer_->setForegroundRole(QPalette::PlaceholderText);
    // The label shares the table's grid cell and lies over it; clicks have to pass through to the
    // table.
    leer_->setAttribute(Qt::WA_TransparentForMouseEvents);
    stapel->addWidget(tabelle_, 0, 0);
    stapel->addWidget(leer_, 0, 0);
    split_->addWidget(links);

    rechts_ = new QWidget;
    rechts_->setObjectName(QStringLiteral("KartenFormularSeite"));
    rechts_->setMinimumWidth(300);
    rechts_->setMaximumWidth(440);
    rechtsLayout_ = new QVBoxLayout(rechts_);
    rechtsLayout_->setContentsMargins(0, 0, 0, 0);
    split_->addWidget(rechts_);
    split_->setStretchFactor(0, 1);
    split_->setStretchFactor(1, 0);
    rechts_->hide();

    neuAktion_ = new QAction(Symbole::icon("plus"), QStringLiteral("Neue Karte"), this);
    neuAktion_->setToolTip(QStringLiteral("Neue Karte"));
    connect(neuAktion_, &QAction::triggered, this, &KartenAnsicht::neueKarte);
    Leiste::hinzufuegen(this, neuAktion_, Leiste::Platz::primaer);

    // setModel gives the table a new selection model, so this connection has to come after it.
    connect(tabelle_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &KartenAnsicht::auswahlGeaendert);
    connect(tabelle_, &QTableView::customContextMenuRequested, this, [this](const QPoint& p) {
        const QModelIndex i = tabelle_->indexAt(p);
        QMenu* m = kontextMenue(i.isValid() ? i.row() : -1);
        if (!m->actions().isEmpty()) m->popup(tabelle_->viewport()->mapToGlobal(p));
    });
    connect(&daten_, &TilomaDaten::tabellenChanged, this, &KartenAnsicht::listeNeu);
    connect(&daten_, &TilomaDaten::ordnerURLChanged, this, &KartenAnsicht::listeNeu);
    listeNeu();
}

// QObject would cut the connections too, but only after this class's members are gone; a store
// signal in between would reach a half-destroyed view.
KartenAnsicht::~KartenAnsicht() { disconnect(&daten_, nullptr, this, nullptr); }

bool KartenAnsicht::eventFilter(QObject* o, QEvent* e) {
    // The right button only opens the row's menu: selecting its row would rebuild the form
    // and drop what was typed there.
    if (o == tabelle_->viewport() && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) &&
        static_cast<QMouseEvent*>(e)->button() == Qt::RightButton)
        return true;
    return QWidget::eventFilter(o, e);
}

void KartenAnsicht::sucheSetzen(const QString& suche) {
    if (suche == suche_) return;
    suche_ = suche;
    listeNeu();
}

// A copy, which callers may change freely; the store learns of it through tabelleSchreiben.
Tabelle KartenAnsicht::tabelle() const {
    const auto& t = daten_.tabellen();
    auto it = t.find(std::string(KartenDatei::name));
    return it == t.end() ? KartenDatei::leereTabelle() : it->second;
}

std::vector<KartenEintrag> KartenAnsicht::karten() const {
    std::vector<KartenEintrag> alle = KartenDatei::lesen(tabelle());
    // A search of blanks alone counts as no search and shows every card.
    const QString rein = leerzeichenWeg(suche_);
    std::vector<KartenEintrag> r;
    if (rein.isEmpty()) {
        r = std::move(alle);
    } else {
        const Suchfilter filter(rein);
        for (auto& k : alle)
            if (filter.passt(k.karte) || filter.passt(k.person) || filter.passt(k.nummer)) r.push_back(std::move(k));
    }
    // Case and accents folded first, so names equal in that sense keep their row order.
    std::vector<std::pair<std::string, std::size_t>> schluessel;
    // Each name is folded once here instead of in every comparison, and the index leads back to
    // its card. The names b, A, a give the keys (b,0), (a,1), (a,2); sorted, the indices run 1, 2,
    // 0, so the cards come out as A, a, b.
    schluessel.reserve(r.size());
    for (std::size_t i = 0; i < r.size(); ++i) schluessel.emplace_back(Unicode::falten(r[i].karte), i);
    std::stable_sort(schluessel.begin(), schluessel.end(), [](const auto& a, const auto& b) {
        return Unicode::natuerlichVergleichen(a.first, b.first) < 0;
    });
    std::vector<KartenEintrag> sortiert;
    sortiert.reserve(r.size());
    for (const auto& [_, i] : schluessel) sortiert.push_back(std::move(r[i]));
    return sortiert;
}

// Refreshes the list and its selection but leaves the form alone, so a change in the store does
// not discard what is being typed. The selection comes last because its row is looked up in the
// new list.
void KartenAnsicht::listeNeu() {
    modell_->setzen(karten());
    const int n = modell_->rowCount();
    Leiste::titelSetzen(this, QStringLiteral("Karten"), QString::number(n) + QStringLiteral(" Karten"));
    leer_->setText(suche_.isEmpty() ? QStringLiteral("Noch keine Karten. Mit + eine anlegen.")
                                    : QStringLiteral("Nichts gefunden."));
    leer_->setVisible(n == 0);
    auswahlZeigen();
}

void KartenAnsicht::auswahlZeigen() {
    // The table shows the selection; a card the search hides has no row to select.
    stumm_ = true;
    const int z = auswahl_ ? modell_->zeile(*auswahl_) : -1;
    if (z >= 0)
        tabelle_->selectionModel()->setCurrentIndex(modell_->index(z, 0),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        tabelle_->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    stumm_ = false;
}

void KartenAnsicht::auswahlGeaendert() {
    // Changes made by auswahlZeigen end here. Otherwise a search that hides the selected card
    // would empty the table's selection, arrive as a choice of no row, and close the form.
    if (stumm_) return;
    const auto zeilen = tabelle_->selectionModel()->selectedRows();
    auswaehlen(zeilen.isEmpty() ? -1 : zeilen.first().row());
}

void KartenAnsicht::auswaehlen(int zeile) {
    std::optional<std::string> neu;
    if (zeile >= 0 && zeile < modell_->rowCount()) neu = modell_->karten()[static_cast<std::size_t>(zeile)].id;
    // Choosing the same card again, or none when none was chosen, keeps the open form and its
    // typed text.
    if (neu == auswahl_) {
        auswahlZeigen();
        return;
    }
    auswahl_ = neu;
    auswahlZeigen();
    if (!auswahl_) return entwurfSetzen(std::nullopt);
    for (const auto& k : karten())
        if (k.id == *auswahl_) return entwurfSetzen(KartenEntwurf{k});
}

// Dropping the selection first closes the form of a selected card. If a new card is already being
// typed, both calls leave its form in place.
void KartenAnsicht::neueKarte() {
    auswaehlen(-1);
    entwurfSetzen(KartenEntwurf{});
}

void KartenAnsicht::entwurfSetzen(std::optional<KartenEntwurf> e) {
    entwurf_ = std::move(e);
    const std::string schluessel = !entwurf_ ? std::string() : entwurf_->original ? entwurf_->original->id : "neu";
    // The key says what the form is about: a card's id, or "neu" for a new one. The same key keeps
    // the widget with its text, though entwurf_ has been replaced. Saving a new card changes the
    // key from "neu" to its id and so brings a fresh form.
    if (formular_ && schluessel == formSchluessel_) return;
    if (formular_) {
        formular_->hide();
        // Saving a new card gets here from inside the old form's own callback, so the form may
        // only be deleted later; until then it is hidden.
        formular_->deleteLater();
        formular_ = nullptr;
    }
    formSchluessel_ = schluessel;
    if (!entwurf_) {
        rechts_->hide();
        return;
    }
    QPointer<KartenAnsicht> selbst(this);
    formular_ = new KartenFormular(
        *entwurf_,
        [selbst](const KartenEintrag& k) {
            if (!selbst) return;
            // Copied before saving, which may replace the form.
            const std::optional<KartenEintrag> vorher = selbst->formular_ ? selbst->formular_->geoeffnet() : std::nullopt;
            selbst->speichern(k, vorher);
        },
        [selbst] {
            // Deferred: the form is still on the stack when it asks to close.
            if (selbst)
                QMetaObject::invokeMethod(selbst, [selbst] { if (selbst) selbst->entwurfSetzen(std::nullopt); },
                                          Qt::QueuedConnection);
        },
        [selbst] {
            if (selbst && selbst->entwurf_ && selbst->entwurf_->original) selbst->loeschenFragen(*selbst->entwurf_->original);
        });
    rechtsLayout_->addWidget(formular_);
    rechts_->show();
    // A form side narrower than 300 is set to 340: a width of 1000 splits into 660 and 340. A
    // wider one keeps the size the user gave it.
    if (split_->sizes().value(1) < 300) split_->setSizes({std::max(0, split_->width() - 340), 340});
    formular_->show();
}

void KartenAnsicht::speichern(const KartenEintrag& karte, const std::optional<KartenEintrag>& vorher) {
    Tabelle t = tabelle();
    const KartenEintrag gespeichert = KartenDatei::eintragSetzen(t, karte, vorher);
    // What could not be written stays in the form as typed, with the store's message.
    if (!daten_.tabelleSchreiben(KartenDatei::name, t)) return;
    // Set directly, because auswaehlen looks for a shown row and the search may hide the saved
    // card. In that case the table selects nothing, but the form stays open.
    auswahl_ = gespeichert.id;
    auswahlZeigen();
    entwurfSetzen(KartenEntwurf{gespeichert});
    // The form that stays compares its next save with what it just wrote.
    if (formular_ && formSchluessel_ == gespeichert.id) formular_->gespeichert(gespeichert);
}

void KartenAnsicht::entfernen(const KartenEintrag& karte) {
    Tabelle t = tabelle();
    // If no row was removed, nothing is written and the form stays.
    if (!KartenDatei::entfernen(t, karte)) return;
    if (!daten_.tabelleSchreiben(KartenDatei::name, t)) return;
    auswahl_.reset();
    auswahlZeigen();
    entwurfSetzen(std::nullopt);
}

void KartenAnsicht::loeschenFragen(const KartenEintrag& karte) {
    Meldung m;
    m.text = QStringLiteral("„") + qt(karte.karte) + QStringLiteral("“") +
             (karte.person.empty() ? QString() : QStringLiteral(" von ") + qt(karte.person)) +
             QStringLiteral(" löschen?");
    m.informativ = QStringLiteral("Sie verschwindet auch auf dem iPhone.");
    m.knoepfe = {QStringLiteral("Löschen"), QStringLiteral("Abbrechen")};
    modell_->markieren(karte.id);
    // The highlight has to survive the context menu. If the menu hides first, the line above marks
    // the row again; if it hides later, this flag stops it from clearing the mark.
    fragt_ = true;
    QPointer<KartenAnsicht> selbst(this);
    // The card is captured by value, since the draft it came from may have changed by the time the
    // answer arrives.
    Rueckfrage::stellen(window(), melder_, m, [selbst, karte](int i) {
        if (!selbst) return;
        selbst->fragt_ = false;
        selbst->modell_->markieren(std::nullopt);
        if (i == 0) selbst->entfernen(karte);
    }, 0);
}

QMenu* KartenAnsicht::kontextMenue(int zeile) {
    auto* m = new QMenu(this);
    m->setAttribute(Qt::WA_DeleteOnClose);
    if (zeile >= 0 && zeile < modell_->rowCount()) {
        // A copy, because the list may be rebuilt while the menu is open and the row number would
        // then mean another card.
        const KartenEintrag k = modell_->karten()[static_cast<std::size_t>(zeile)];
        QAction* a = m->addAction(Symbole::icon("trash"), QStringLiteral("Löschen …"));
        connect(a, &QAction::triggered, this, [this, k] { loeschenFragen(k); });
        // The row the menu is about, apart from the selection, which stays.
        modell_->markieren(k.id);
        connect(m, &QMenu::aboutToHide, this, [this] {
            if (!fragt_) modell_->markieren(std::nullopt);
        });
    }
    return m;
}
