/*
 * Lists the fixed expenses, one row per item, and lets the user set an item's kind, tax mark and
 * rejection. zeichnen rebuilds the list from the account model and fills gezeigt_, whose index
 * equals the model row; the click and check handlers rely on that to get from a row back to its
 * item. Edits end in schreiben, which stores one rule in the kinds table and touches no widget.
 * The list catches up through the change signals of the accounts and the tables, which call
 * zeichnen again, so handlers work on copies of the item.
 */
#include "Brovane/budget/FixeAusgabenZuordnen.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <set>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/basis/Unicode.h"
#include "core/budget/WortRegel.h"

namespace {

constexpr std::string_view artenTabellenName = "FixeAusgabenArten";

// Returns a copy, or nullopt when the table does not exist yet; callers pass that on, so a missing
// table needs no special case.
std::optional<Tabelle> artenTabelle(const TilomaDaten& d, std::string_view name) {
    const auto& t = d.tabellen();
    auto it = t.find(name);
    return it == t.end() ? std::nullopt : std::optional<Tabelle>(it->second);
}

// Composing before lowercasing makes names equal that differ only in case or encoding, such as "ü"
// stored as one character or as "u" plus a combining mark.
std::string zuordnenVergleich(std::string_view s) { return Unicode::klein(Unicode::nfc(s)); }

// Blanks and tabs at both ends; line breaks stay.
QString artGetrimmt(const QString& s) {
    // a and b bound the kept part, with b exclusive. " Kfz " ends with a = 1 and b = 4, which
    // yields three characters; a text of blanks alone ends with a == b and yields an empty string.
    qsizetype a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return s.mid(a, b - a);
}

QString zuordnenRhythmus(const Rhythmus& r) {
    switch (r.fall) {
        case Rhythmus::monatlich: return "Monatlich";
        case Rhythmus::vierteljaehrlich: return "Vierteljährlich";
        case Rhythmus::jaehrlich: return "Jährlich";
    }
    return {};
}

}  // namespace

FixeAusgabenZuordnen::FixeAusgabenZuordnen(TilomaDaten& daten, AppModell& konten, QWidget* eltern)
    : QWidget(eltern), daten_(daten), konten_(konten) {
    setObjectName("FixeAusgabenZuordnen");
    auto* aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    leer_ = new KeinInhalt("Keine Daten", "tray", {}, this);
    aussen->addWidget(leer_);

    inhalt_ = new QWidget(this);
    auto* v = new QVBoxLayout(inhalt_);
    v->setContentsMargins(16, 12, 16, 12);
    v->setSpacing(8);
    filter_ = new QCheckBox("Nur „Nicht zugeordnet“ zeigen", inhalt_);
    // Set before the signal is connected, so this does not trigger a redraw while the labels and
    // the list are still missing.
    filter_->setChecked(true);
    v->addWidget(filter_, 0, Qt::AlignLeft);
    auto* fuss = new QLabel(
        "Die Art bestimmt die Gruppe unter Fixe Ausgaben. „Steuerlich“ zählt den Posten in „davon steuerlich“. Abgelehnte "
        "Posten sind keine fixe Ausgabe und fallen aus Fixe Ausgaben und Plan heraus. Alles steht in der Tabelle „Fixe "
        "Ausgaben: Arten“.",
        inhalt_);
    fuss->setTextFormat(Qt::PlainText);
    fuss->setWordWrap(true);
    fuss->setForegroundRole(QPalette::PlaceholderText);
    QFont kf = fuss->font();
    kf.setPointSizeF(kf.pointSizeF() * 0.85);
    fuss->setFont(kf);
    v->addWidget(fuss);
    anzahl_ = new QLabel(inhalt_);
    anzahl_->setTextFormat(Qt::PlainText);
    QFont af = anzahl_->font();
    af.setWeight(QFont::DemiBold);
    anzahl_->setFont(af);
    v->addWidget(anzahl_);
    modell_ = new QStandardItemModel(this);
    liste_ = new QTreeView(inhalt_);
    liste_->setObjectName("zuordnenListe");
    liste_->setModel(modell_);
    liste_->setRootIsDecorated(false);
    liste_->setHeaderHidden(true);
    liste_->setUniformRowHeights(true);
    liste_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    liste_->setSelectionMode(QAbstractItemView::NoSelection);
    liste_->setAlternatingRowColors(true);
    v->addWidget(liste_, 1);
    aussen->addWidget(inhalt_, 1);

    connect(filter_, &QCheckBox::toggled, this, [this](bool an) {
        nurOffene_ = an;
        zeichnen();
    });
    connect(liste_, &QTreeView::clicked, this, &FixeAusgabenZuordnen::geklickt);
    connect(modell_, &QStandardItemModel::itemChanged, this, [this](QStandardItem* it) {
        // itemChanged also fires for cells changed by code. baut_ filters out those of a rebuild,
        // which would otherwise be written back as if the user had ticked them.
        if (baut_ || it->column() != steuerSpalte) return;
        const int r = it->row();
        if (r < 0 || r >= static_cast<int>(gezeigt_.size())) return;
        // A copy, because the write is delayed and gezeigt_ may have been refilled by then.
        const FixPosten p = gezeigt_[static_cast<std::size_t>(r)];
        const bool an = it->checkState() == Qt::Checked;
        // The write rebuilds this model: leave its signal first.
        QTimer::singleShot(0, this, [this, p, an] { steuerlichSetzen(p, an); });
    });
    connect(&konten_, &AppModell::fixChanged, this, &FixeAusgabenZuordnen::zeichnen);
    connect(&daten_, &TilomaDaten::tabellenChanged, this, &FixeAusgabenZuordnen::zeichnen);
    zeichnen();
}

// Accepted items come first, then rejected ones; this is also the row order. Without account data
// the list is empty.
std::vector<FixPosten> FixeAusgabenZuordnen::alle() const {
    std::vector<FixPosten> v;
    if (const auto& f = konten_.fix()) {
        v = f->posten;
        v.insert(v.end(), f->abgelehnte.begin(), f->abgelehnte.end());
    }
    return v;
}

bool FixeAusgabenZuordnen::abgelehnt(const FixPosten& p) const {
    const auto& f = konten_.fix();
    // Compares whole items, not names, so the item passed in has to match the current data in its
    // other fields too.
    return f && std::find(f->abgelehnte.begin(), f->abgelehnte.end(), p) != f->abgelehnte.end();
}

std::vector<std::string> FixeAusgabenZuordnen::arten() const {
    // The set removes duplicates and sorts the kinds from four sources: built-in word rules, the
    // user's word rules, the stored kinds and the items themselves.
    std::set<std::string> s;
    for (const auto& r : WortRegel::standard()) s.insert(r.art);
    for (const auto& r : WortRegel::ausTabelle(artenTabelle(daten_, "FixeAusgabenWoerter"))) s.insert(r.art);
    for (const auto& r : FixArtRegel::ausTabelle(artenTabelle(daten_, artenTabellenName))) s.insert(r.art);
    for (const auto& p : alle()) s.insert(p.art);
    // The entry for unassigned items is taken out of the sorted set and put in front, so it heads
    // the menu and appears once.
    s.erase(std::string(FixeAusgaben::nichtZugeordnet));
    std::vector<std::string> v{std::string(FixeAusgaben::nichtZugeordnet)};
    v.insert(v.end(), s.begin(), s.end());
    return v;
}

// Finds the stored rule by normalised name; the first match wins. Without one it builds a rule
// from the item's current values that does not ignore it, so callers can read ignorieren either
// way.
FixArtRegel FixeAusgabenZuordnen::regel(const FixPosten& p) const {
    const std::string name = zuordnenVergleich(p.name);
    for (const auto& r : FixArtRegel::ausTabelle(artenTabelle(daten_, artenTabellenName)))
        if (zuordnenVergleich(r.stichwort) == name) return r;
    return {p.name, p.art, p.steuerlich, false};
}

// The result is also the model row. An item hidden by the filter is not found and gives -1.
int FixeAusgabenZuordnen::zeileVon(const QString& name) const {
    for (std::size_t i = 0; i < gezeigt_.size(); ++i)
        if (qt(gezeigt_[i].name) == name) return static_cast<int>(i);
    return -1;
}

void FixeAusgabenZuordnen::zeichnen() {
    const auto& f = konten_.fix();
    leer_->setVisible(!f);
    inhalt_->setVisible(f.has_value());
    if (!f) {
        // With no data the titles are cleared too, or the toolbar would keep the count of an
        // earlier state.
        Leiste::titelSetzen(this, {}, {});
        Leiste::geaendert(this);
        return;
    }
    const std::vector<FixPosten> a = alle();
    // Counts over the unfiltered list, rejected items included. With 12 items of which 3 are
    // unassigned, the subtitle says 3 whatever the filter, while the label above the list changes
    // from 3 to 12 when the filter is switched off.
    int offen = 0;
    for (const auto& p : a)
        if (p.art == FixeAusgaben::nichtZugeordnet) ++offen;
    Leiste::titelSetzen(this, "Fixe Ausgaben: Zuordnen", QString::number(offen) + " nicht zugeordnet");
    // Refilled before the model, and rows are appended in the same order below. Sorting or
    // skipping rows in only one of the two would make clicks act on the wrong item.
    gezeigt_.clear();
    for (const auto& p : a)
        if (!nurOffene_ || p.art == FixeAusgaben::nichtZugeordnet) gezeigt_.push_back(p);
    anzahl_->setText(QString::number(gezeigt_.size()) + " Posten");

    baut_ = true;
    // clear also drops the columns, so their number is set again before the header's sections are
    // addressed by index.
    modell_->clear();
    modell_->setColumnCount(spalten);
    const QColor grau = palette().color(QPalette::PlaceholderText);
    for (const auto& p : gezeigt_) {
        const bool weg = abgelehnt(p);
        QList<QStandardItem*> z;
        for (int c = 0; c < spalten; ++c) {
            auto* it = new QStandardItem;
            it->setEditable(false);
            z << it;
        }
        z[nameSpalte]->setText(qt(p.name));
        if (weg) {
            QFont f = z[nameSpalte]->font();
            f.setStrikeOut(true);
            z[nameSpalte]->setFont(f);
            z[nameSpalte]->setForeground(grau);
        }
        z[infoSpalte]->setText(zuordnenRhythmus(p.rhythmus) + " · " + euroText(p.betrag) + " · " + qt(p.konto));
        z[infoSpalte]->setForeground(grau);
        z[artSpalte]->setText(qt(p.art) + "  ▾");
        z[artSpalte]->setToolTip("Art");
        // A rejected item's kind and tax cells are disabled; the button cell stays active, so the
        // item can be allowed again.
        if (weg) z[artSpalte]->setFlags(Qt::NoItemFlags);
        z[steuerSpalte]->setText("Steuerlich");
        z[steuerSpalte]->setCheckable(!weg);
        z[steuerSpalte]->setCheckState(p.steuerlich ? Qt::Checked : Qt::Unchecked);
        // setFlags replaces the whole set, including what setCheckable just set, so the checkable
        // flag has to be named again for active rows.
        if (weg) z[steuerSpalte]->setFlags(Qt::NoItemFlags);
        else z[steuerSpalte]->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        z[knopfSpalte]->setText(weg ? "Zulassen" : "Ablehnen");
        z[knopfSpalte]->setForeground(weg ? palette().color(QPalette::Link) : negativFarbe());
        modell_->appendRow(z);
    }
    // The resize modes are set on each rebuild because clearing the model removed the sections
    // they belonged to.
    QHeaderView* k = liste_->header();
    k->setStretchLastSection(false);
    k->setSectionResizeMode(nameSpalte, QHeaderView::Stretch);
    k->setSectionResizeMode(infoSpalte, QHeaderView::ResizeToContents);
    k->setSectionResizeMode(artSpalte, QHeaderView::Fixed);
    k->resizeSection(artSpalte, 190);
    k->setSectionResizeMode(steuerSpalte, QHeaderView::ResizeToContents);
    k->setSectionResizeMode(knopfSpalte, QHeaderView::ResizeToContents);
    // Released only once the rows are complete; from here on a changed tax cell counts as the
    // user's input.
    baut_ = false;
    Leiste::geaendert(this);
}

void FixeAusgabenZuordnen::geklickt(const QModelIndex& i) {
    if (!i.isValid() || i.row() >= static_cast<int>(gezeigt_.size())) return;
    // Copied, because the actions below lead to a rebuild that empties gezeigt_.
    const FixPosten p = gezeigt_[static_cast<std::size_t>(i.row())];
    if (i.column() == knopfSpalte) {
        ablehnenUmschalten(p);
        return;
    }
    if (i.column() != artSpalte || abgelehnt(p)) return;
    if (menue_) menue_->deleteLater();
    auto* m = new QMenu(this);
    m->setAttribute(Qt::WA_DeleteOnClose);
    for (const auto& art : arten()) {
        QString t = qt(art);
        // A menu entry takes "&" as its shortcut mark.
        QAction* a = m->addAction(t.replace('&', "&&"), this, [this, p, art] { artSetzen(p, art); });
        a->setCheckable(true);
        a->setChecked(art == p.art);
    }
    m->addSeparator();
    // Carries only the name: the item may change while the dialog is open, and artAnlegen looks it
    // up again.
    m->addAction("Neue Art…", this, [this, name = p.name] { neueArtFragen(name); });
    menue_ = m;
    // popup returns at once and the chosen action runs later, which is why the actions hold their
    // own copies of item and kind.
    m->popup(liste_->viewport()->mapToGlobal(liste_->visualRect(i).bottomLeft()));
}

// Reads the current table, puts the rule for this name into it and writes the result back as a
// whole. Kind, tax mark and rejection go together, so a caller changing one must pass the other
// two unchanged.
void FixeAusgabenZuordnen::schreiben(const FixPosten& p, const std::string& art, bool steuerlich, bool ignorieren) {
    daten_.tabelleSchreiben(artenTabellenName,
                            FixArtRegel::inTabelleSetzen(p.name, artenTabelle(daten_, artenTabellenName), art, steuerlich, ignorieren));
}

void FixeAusgabenZuordnen::artSetzen(const FixPosten& p, const std::string& art) {
    // The tax mark comes from the item, but the rejection comes from the stored rule, so choosing
    // a new kind does not lift or set it.
    schreiben(p, art, p.steuerlich, regel(p).ignorieren);
}

void FixeAusgabenZuordnen::steuerlichSetzen(const FixPosten& p, bool steuerlich) {
    schreiben(p, p.art, steuerlich, regel(p).ignorieren);
}

// Flips the state the list shows, not the stored flag: an item among the rejected ones is written
// with ignorieren false even if no rule for it exists yet.
void FixeAusgabenZuordnen::ablehnenUmschalten(const FixPosten& p) { schreiben(p, p.art, p.steuerlich, !abgelehnt(p)); }

void FixeAusgabenZuordnen::neueArtFragen(const std::string& name) {
    auto* d = new QInputDialog(this);
    d->setObjectName("neueArtDialog");
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowTitle("Neue Art");
    d->setLabelText("Name der Art");
    d->setOkButtonText("Anlegen");
    d->setCancelButtonText("Abbrechen");
    // textValueSelected comes only when the dialog is accepted, so cancelling writes nothing. open
    // does not block; the name is captured by value for the later call.
    connect(d, &QInputDialog::textValueSelected, this, [this, name](const QString& t) { artAnlegen(name, t); });
    d->open();
}

void FixeAusgabenZuordnen::artAnlegen(const std::string& name, const QString& neueArt) {
    const QString art = artGetrimmt(neueArt);
    // A name of blanks and tabs alone creates nothing.
    if (art.isEmpty()) return;
    // Works on the list as it is now and stops at the first item of that name. If the item has
    // disappeared in the meantime, nothing is written.
    for (const auto& p : alle())
        if (p.name == name) {
            artSetzen(p, art.toStdString());
            return;
        }
}
