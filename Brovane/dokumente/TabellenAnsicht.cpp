/*
 * Shows one CSV table of the store in a grid, editable for the store's known tables, with a filter
 * and a search. The store holds the table; the view keeps a shared copy, gesehen_, and
 * datenGeaendert replaces it when it changes and goes on to zeigen and neuFiltern, which hand the
 * matching rows to the model. Edits run the other way: the delegate's editor commits to the model,
 * which calls zelleSichern or neueZeileSichern, and uebernehmen merges, writes to the store and
 * pushes an undo step. Rows are named by their index in the table, not by their place on screen.
 */
#include "Brovane/dokumente/TabellenAnsicht.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QUndoCommand>
#include <QUndoStack>
#include <QVBoxLayout>
#include <algorithm>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Hinweisleiste.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Zahlfeld.h"
#include "Brovane/ansicht/Zahlzelle.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/aufgaben/AufgabenCSV.h"
#include "core/aufgaben/Zusammenfuehren.h"
#include "core/basis/Unicode.h"
#include "core/basis/Zahlenzelle.h"
#include "core/budget/BudgetPlanDatei.h"
#include "core/budget/Einnahmenregel.h"
#include "core/dokumente/TabellenBearbeitung.h"
#include "core/programm/Seitenleiste.h"

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

bool leer(std::string_view s) { return Unicode::trimmen(s).empty(); }

// As the reader sees a row: one without content is never in the file.
bool hatInhalt(const Zeile& z) {
    return std::any_of(z.begin(), z.end(), [](const std::string& c) { return !Unicode::trimmenMitZeilen(c).empty(); });
}

// The same folding as the filter's, done once per table.
std::string falten(std::string_view s) {
    // Plain ASCII text is folded here by adding 32 ('A' is 65, 'a' is 97); one byte of 0x80 or
    // more sends the whole text to Unicode::falten. The cast matters because char may be signed,
    // and such a byte would then compare as negative and pass for ASCII.
    if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string r(s);
        for (char& c : r)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        return r;
    }
    return Unicode::falten(s);
}

Zeile gefalteteZeile(const Zeile& z) {
    Zeile g;
    g.reserve(z.size());
    for (const std::string& c : z) g.push_back(falten(c));
    return g;
}

// The folded rows of `neu`, taking those of `alt` (folded as `gefaltet`) for the rows both
// share at the start and at the end.
Tabelle nachfalten(const std::vector<Zeile>& alt, std::vector<Zeile> gefaltet, const std::vector<Zeile>& neu) {
    // The rows of gefaltet must stand one for one with those of alt. For alt A B C D and neu A X C
    // D, vorn is 1 and hinten is 2, so one folded row is erased and only X is folded and put in at
    // 1.
    const std::size_t n = std::min(alt.size(), neu.size());
    std::size_t vorn = 0;
    while (vorn < n && alt[vorn] == neu[vorn]) ++vorn;
    // The count from the end stops at n - vorn so that no row is counted from both sides: for alt
    // A A and neu A, vorn is 1, hinten stays 0 and exactly one folded row is erased.
    std::size_t hinten = 0;
    while (hinten < n - vorn && alt[alt.size() - 1 - hinten] == neu[neu.size() - 1 - hinten]) ++hinten;
    Tabelle f;
    f.zeilen = std::move(gefaltet);
    auto mitte = f.zeilen.begin() + static_cast<std::ptrdiff_t>(vorn);
    mitte = f.zeilen.erase(mitte, mitte + static_cast<std::ptrdiff_t>(alt.size() - vorn - hinten));
    std::vector<Zeile> dazu;
    dazu.reserve(neu.size() - vorn - hinten);
    for (std::size_t i = vorn; i < neu.size() - hinten; ++i) dazu.push_back(gefalteteZeile(neu[i]));
    f.zeilen.insert(mitte, std::make_move_iterator(dazu.begin()), std::make_move_iterator(dazu.end()));
    return f;
}

// One edit of a table: undone once, never redone. Undo writes the earlier table when
// nothing changed since, else it merges the reversal into what the store holds now.
class TabellenSchritt : public QUndoCommand {
public:
    TabellenSchritt(TilomaDaten& daten, std::string name, std::shared_ptr<const Tabelle> vorher,
                    std::shared_ptr<const Tabelle> nachher, const QString& text)
        : QUndoCommand(text), daten_(&daten), name_(std::move(name)), vorher_(std::move(vorher)), nachher_(std::move(nachher)) {}

    // QUndoStack calls redo when a step is pushed; the edit is already in the store by then, so
    // nothing may happen here.
    void redo() override {}
    void undo() override {
        // Marked first, so that QUndoStack drops the step after this undo on each path below, also
        // when the store or the table is gone.
        setObsolete(true);
        if (!daten_) return;
        const auto it = daten_->tabellen().find(name_);
        if (it == daten_->tabellen().end()) return;
        // The merge takes the base, the wanted table and the store's current one, in that order:
        // here the edit's result is the base and the table before it is the wanted one.
        Tabelle ziel = it->second == *nachher_ ? *vorher_ : Zusammenfuehren::tabelle(*nachher_, *vorher_, it->second);
        if (!(ziel == it->second)) daten_->tabelleSchreiben(name_, std::move(ziel));
    }

private:
    QPointer<TilomaDaten> daten_;
    std::string name_;
    std::shared_ptr<const Tabelle> vorher_;
    std::shared_ptr<const Tabelle> nachher_;
};

}  // namespace

// The shown rows and columns of the view's table.
class TabellenAnsichtModell : public QAbstractTableModel {
public:
    explicit TabellenAnsichtModell(TabellenAnsicht& v) : QAbstractTableModel(&v), v_(v) {}

    // The id of the added row, which is in no table yet.
    static constexpr std::size_t neueId = static_cast<std::size_t>(-1);

    // `neuBei`: the shown row the added one is, with its cells so far.
    void neu(std::shared_ptr<const Tabelle> t, std::vector<std::size_t> zeilen,
             std::vector<std::pair<std::size_t, std::string>> spalten, std::optional<std::size_t> neuBei = std::nullopt,
             Zeile neueZellen = {}) {
        const std::size_t anzahl = zeilen.size() + (neuBei ? 1 : 0);
        // Writing an added row can keep the shape: 3 shown rows plus the added one make 4, and
        // afterwards 4 shown table rows with no added one make 4 too.
        const bool gleicheForm = anzahl == anzahlZeilen() && spalten == spalten_ && t_ && t;
        t_ = std::move(t);
        neueZellen_ = std::move(neueZellen);
        if (gleicheForm) {
            // Same shape: an open cell editor stays open, and the cursor on its row (an added row
            // just written is then the same row of the table).
            zeilen_ = std::move(zeilen);
            neuBei_ = neuBei;
            if (rowCount() > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
            return;
        }
        beginResetModel();
        zeilen_ = std::move(zeilen);
        spalten_ = std::move(spalten);
        neuBei_ = neuBei;
        endResetModel();
    }
    std::size_t anzahlZeilen() const { return zeilen_.size() + (neuBei_ ? 1 : 0); }
    bool istNeu(int zeile) const { return neuBei_ && zeile == static_cast<int>(*neuBei_); }
    std::optional<int> neueZeile() const {
        return neuBei_ ? std::optional<int>(static_cast<int>(*neuBei_)) : std::nullopt;
    }
    // With zeilen_ 0, 2, 5 and the added row shown at 1, the shown rows 0 to 3 give 0, neueId, 2
    // and 5: rows below the added one look one place back.
    std::size_t id(int zeile) const {
        if (istNeu(zeile)) return neueId;
        const bool danach = neuBei_ && zeile > static_cast<int>(*neuBei_);
        return zeilen_[static_cast<std::size_t>(zeile) - (danach ? 1 : 0)];
    }
    std::size_t spalte(int s) const { return spalten_[static_cast<std::size_t>(s)].first; }
    int spalteVon(std::size_t index) const {
        for (std::size_t s = 0; s < spalten_.size(); ++s)
            if (spalten_[s].first == index) return static_cast<int>(s);
        return -1;
    }
    // The binary search needs the ids in zeilen_ to ascend. This undoes id: with rows 0, 2, 5 and
    // the added row at 1, id 2 is found at 1 and shown at 2. A row the filter hides gives -1, and
    // so does neueId, for which neuFiltern asks neueZeile instead.
    int zeileVon(std::size_t id) const {
        const auto it = std::lower_bound(zeilen_.begin(), zeilen_.end(), id);
        if (it == zeilen_.end() || *it != id) return -1;
        const auto z = static_cast<std::size_t>(it - zeilen_.begin());
        return static_cast<int>(z + (neuBei_ && z >= *neuBei_ ? 1 : 0));
    }
    const std::shared_ptr<const Tabelle>& tabelle() const { return t_; }
    // The text an editor opens with instead of the cell's: what a failed write did not save.
    void vorgabeSetzen(const QModelIndex& i, const QString& text) { vorgabe_ = {QPersistentModelIndex(i), text}; }
    std::optional<QString> vorgabeNehmen(const QModelIndex& i) {
        if (!vorgabe_ || vorgabe_->first != i) return std::nullopt;
        const QString text = vorgabe_->second;
        vorgabe_.reset();
        return text;
    }

    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() || !t_ ? 0 : static_cast<int>(anzahlZeilen()); }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() || !t_ ? 0 : static_cast<int>(spalten_.size()); }

    // A row may hold fewer cells than the header has columns; a cell beyond its end reads as
    // empty. A flag column shows X for any text that is not blank, so the raw cell is not visible
    // there.
    QString gezeigt(const QModelIndex& i) const {
        const Zeile& z = istNeu(i.row()) ? neueZellen_ : t_->zeilen[id(i.row())];
        const std::size_t s = spalte(i.column());
        const std::string roh = s < z.size() ? z[s] : std::string();
        if (v_.flagSpalte(s)) return leer(roh) ? QString() : QStringLiteral("X");
        return qs(roh);
    }
    QVariant data(const QModelIndex& i, int rolle) const override {
        if (!t_ || !i.isValid()) return {};
        if (rolle == Qt::EditRole) return gezeigt(i);
        if (rolle == Qt::DisplayRole) {
            const QString t = gezeigt(i);
            // Read-only tables cut a cell of three or more lines: a, b and c on three lines show
            // as a and "b …". The edit role still gives the full text.
            if (v_.beschreibbar()) return t;
            const QStringList zeilen = t.split(QLatin1Char('\n'));
            return zeilen.size() > 2 ? zeilen.mid(0, 2).join(QLatin1Char('\n')) + QStringLiteral(" …") : t;
        }
        return {};
    }
    bool setData(const QModelIndex& i, const QVariant& wert, int rolle) override {
        if (!t_ || !i.isValid() || rolle != Qt::EditRole) return false;
        // A number refused by the field is never written; one read is written in the column's form.
        const std::optional<QString> gelesen = v_.zellText(spalte(i.column()), wert.toString());
        if (!gelesen) return false;
        const QString text = *gelesen;
        // An unchanged text is never saved.
        if (text == gezeigt(i)) return false;
        // An editor that stayed open across a change edits the table it was opened on, and
        // uebernehmen later merges the result into the store's current one. Without such a table
        // the model's present one serves.
        const std::shared_ptr<const Tabelle> gesehen = basis_ ? basis_ : t_;
        basis_.reset();
        if (istNeu(i.row())) {
            v_.neueZeileSichern(spalte(i.column()), text);
            return true;
        }
        v_.zelleSichern(id(i.row()), spalte(i.column()), text, *gesehen);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& i) const override {
        Qt::ItemFlags f = QAbstractTableModel::flags(i);
        if (v_.beschreibbar()) f |= Qt::ItemIsEditable;
        return f;
    }
    QVariant headerData(int abschnitt, Qt::Orientation o, int rolle) const override {
        if (o == Qt::Horizontal && rolle == Qt::DisplayRole && abschnitt < static_cast<int>(spalten_.size())) {
            const std::string& k = spalten_[static_cast<std::size_t>(abschnitt)].second;
            return k.empty() ? QStringLiteral("–") : qs(k);
        }
        return QAbstractTableModel::headerData(abschnitt, o, rolle);
    }
    // The table an editor was opened on: the edit is computed on it.
    void bearbeitungBeginnt() { basis_ = t_; }

private:
    TabellenAnsicht& v_;
    std::shared_ptr<const Tabelle> t_;
    std::shared_ptr<const Tabelle> basis_;
    // Table indexes of the shown rows, ascending; the added row is not among them.
    std::vector<std::size_t> zeilen_;
    std::vector<std::pair<std::size_t, std::string>> spalten_;
    // The added row's place among the shown rows, not its place in the table.
    std::optional<std::size_t> neuBei_;
    Zeile neueZellen_;
    std::optional<std::pair<QPersistentModelIndex, QString>> vorgabe_;
};

namespace {

// A cell's editor keeps what is typed while the table changes under it. Cells of a number
// column are typed through the number field and refuse, with its reason, what it refuses.
class ZelleFeld : public Zahlzelle {
public:
    ZelleFeld(TabellenAnsicht& v, TabellenAnsichtModell& m, QObject* eltern) : Zahlzelle(eltern), v_(v), m_(m) {}
    QWidget* createEditor(QWidget* eltern, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        // From here on the edit belongs to the table as it is now, even if the store's table
        // changes while the editor is open.
        m_.bearbeitungBeginnt();
        Q_UNUSED(o);
        if (const auto regel = v_.zahlRegel(m_.spalte(i.column()))) return Zahlzelle::feld(eltern, *regel);
        auto* e = new QLineEdit(eltern);
        e->setFrame(false);
        return e;
    }
    void setModelData(QWidget* editor, QAbstractItemModel* modell, const QModelIndex& i) const override {
        if (abgelehnt(editor)) return;
        Zahlzelle::setModelData(editor, modell, i);
    }
    void setEditorData(QWidget* editor, const QModelIndex& i) const override {
        // The cast holds only while both kinds of editor are line edits. The view calls this again
        // when the cell's data changes, so typed text, which sets the modified mark, is left
        // alone. setText clears that mark, which is why the text of a failed write has it set by
        // hand.
        auto* e = static_cast<QLineEdit*>(editor);
        if (const auto vorgabe = m_.vorgabeNehmen(i)) {
            e->setText(*vorgabe);
            e->setModified(true);
        } else if (!e->isModified()) {
            e->setText(i.data(Qt::EditRole).toString());
        }
    }

private:
    TabellenAnsicht& v_;
    TabellenAnsichtModell& m_;
};

}  // namespace

TabellenAnsicht::TabellenAnsicht(TilomaDaten& daten, const QString& titel, std::string name, const QString& suche,
                                 QUndoStack* undo, QWidget* eltern)
    : QWidget(eltern), daten_(daten), undo_(undo), titel_(titel), name_(std::move(name)), suche_(suche) {
    setObjectName(QStringLiteral("TabellenAnsicht"));

    // Toolbar: filter, delete, add.
    auto* filter = new QWidget(this);
    {
        auto* r = new QHBoxLayout(filter);
        r->setContentsMargins(0, 0, 0, 0);
        r->setSpacing(4);
        spalteAuswahl_ = new QComboBox(filter);
        spalteAuswahl_->setObjectName(QStringLiteral("FilternIn"));
        spalteAuswahl_->setAccessibleName(QStringLiteral("Filtern in"));
        spalteAuswahl_->setFixedWidth(130);
        filterFeld_ = new QLineEdit(filter);
        filterFeld_->setObjectName(QStringLiteral("Filter"));
        filterFeld_->setPlaceholderText(QStringLiteral("Filter"));
        filterFeld_->setClearButtonEnabled(true);
        filterFeld_->setFixedWidth(120);
        r->addWidget(spalteAuswahl_);
        r->addWidget(filterFeld_);
    }
    Leiste::hinzufuegen(this, filter, Leiste::Platz::standard);
    // activated comes only from the user's choice, not from setCurrentIndex, so rebuilding the
    // picker does not end up here. "Alle Spalten" carries no data and so gives no column.
    connect(spalteAuswahl_, &QComboBox::activated, this, [this](int i) {
        const QVariant d = spalteAuswahl_->itemData(i);
        filterSpalte_ = d.isValid() ? std::optional<std::size_t>(d.toULongLong()) : std::nullopt;
        neuFiltern();
    });
    connect(filterFeld_, &QLineEdit::textChanged, this, [this](const QString& t) {
        filterText_ = t;
        neuFiltern();
    });

    loeschenAktion_ = new QAction(Symbole::icon("trash"), QStringLiteral("Zeile löschen"), this);
    loeschenAktion_->setToolTip(QStringLiteral("Gewählte Zeilen löschen (Entf); Strg+Z macht es rückgängig"));
    connect(loeschenAktion_, &QAction::triggered, this, &TabellenAnsicht::loeschen);
    hinzufuegenAktion_ = new QAction(Symbole::icon("plus"), QStringLiteral("Zeile hinzufügen"), this);
    hinzufuegenAktion_->setToolTip(QStringLiteral("Leere Zeile unter der Auswahl einfügen"));
    connect(hinzufuegenAktion_, &QAction::triggered, this, &TabellenAnsicht::zeileHinzufuegen);
    Leiste::hinzufuegen(this, loeschenAktion_, Leiste::Platz::primaer);
    Leiste::hinzufuegen(this, hinzufuegenAktion_, Leiste::Platz::primaer);

    auto* spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(0);
    stapel_ = new QStackedWidget(this);
    spalte->addWidget(stapel_);
    fehlt_ = new KeinInhalt(QStringLiteral("Datei nicht gefunden"), "doc.questionmark",
                            QStringLiteral("„") + qs(name_) + QStringLiteral(".csv“ liegt nicht im Tiloma-Ordner."), stapel_);
    fehlt_->setObjectName(QStringLiteral("DateiNichtGefunden"));
    stapel_->addWidget(fehlt_);
    tabellenSeite_ = new QWidget(stapel_);
    {
        auto* l = new QVBoxLayout(tabellenSeite_);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        ansicht_ = new QTableView(tabellenSeite_);
        ansicht_->setObjectName(QStringLiteral("TabellenEditor"));
        modell_ = new TabellenAnsichtModell(*this);
        ansicht_->setModel(modell_);
        ansicht_->setItemDelegate(new ZelleFeld(*this, *modell_, ansicht_));
        ansicht_->setSelectionBehavior(QAbstractItemView::SelectRows);
        ansicht_->setSelectionMode(QAbstractItemView::ExtendedSelection);
        ansicht_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed);
        ansicht_->setSortingEnabled(false);
        ansicht_->verticalHeader()->hide();
        ansicht_->verticalHeader()->setDefaultSectionSize(ansicht_->fontMetrics().height() + 8);
        ansicht_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        ansicht_->horizontalHeader()->setStretchLastSection(true);
        ansicht_->setContextMenuPolicy(Qt::CustomContextMenu);
        ansicht_->installEventFilter(this);
        l->addWidget(ansicht_, 1);
        nurLesen_ = new Hinweisleiste(
            QStringLiteral("Nur lesen: Die iPhone-App überschreibt diese Datei bei jeder Änderung. Kopieren geht."), "lock",
            tabellenSeite_);
        nurLesen_->setObjectName(QStringLiteral("NurLesen"));
        l->addWidget(nurLesen_);
    }
    stapel_->addWidget(tabellenSeite_);

    // setModel gave the view a new selection model, so these connections have to come after it.
    // The added row has no table index and is left out of auswahl_; changes the view makes itself,
    // under auswahlSetzend_, are ignored.
    connect(ansicht_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (auswahlSetzend_) return;
        std::set<std::size_t> ids;
        for (const QModelIndex& i : ansicht_->selectionModel()->selectedRows())
            if (!modell_->istNeu(i.row())) ids.insert(modell_->id(i.row()));
        auswahl_ = std::move(ids);
        loeschenAktion_->setEnabled(!auswahl_.empty());
    });
    connect(ansicht_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& jetzt, const QModelIndex& vorher) {
                if (!neueZeile_ || !vorher.isValid() || !modell_->istNeu(vorher.row())) return;
                if (jetzt.isValid() && modell_->istNeu(jetzt.row())) return;
                // Left while still empty, it goes; first its editor hands over what was typed.
                QTimer::singleShot(0, this, [this] {
                    const QModelIndex c = ansicht_->currentIndex();
                    // Asked again once the event loop has run: the commit may have turned the
                    // added row into a table row, or the cursor may be back on it.
                    if (neueZeile_ && !(c.isValid() && modell_->istNeu(c.row()))) neueZeileVerwerfen();
                });
            });
    connect(ansicht_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        const QModelIndex i = ansicht_->indexAt(p);
        if (!i.isValid()) return;
        // A click inside the selection acts on all of it, a click elsewhere on the clicked row
        // alone.
        std::set<std::size_t> ids{modell_->id(i.row())};
        if (auswahl_.count(*ids.begin())) ids = auswahl_;
        const QStringList eintraege = kontextEintraege(ids);
        if (eintraege.isEmpty()) return;
        QMenu menue(this);
        QAction* a = menue.addAction(eintraege.first());
        connect(a, &QAction::triggered, this, [this, ids] {
            auswahlSetzen(ids);
            loeschen();
        });
        menue.exec(ansicht_->viewport()->mapToGlobal(p));
    });
    connect(&daten_, &TilomaDaten::tabellenChanged, this, &TabellenAnsicht::datenGeaendert);

    const Tabelle* t = tabelle();
    if (t) gesehen_ = std::make_shared<const Tabelle>(*t);
    zeigen();
}

TabellenAnsicht::~TabellenAnsicht() {
    // The table asks the model while it goes; the model asks this view.
    delete ansicht_;
}

// Points into the store's own map, so it is fetched anew after a write instead of being kept
// across it.
const Tabelle* TabellenAnsicht::tabelle() const {
    const auto it = daten_.tabellen().find(name_);
    return it == daten_.tabellen().end() ? nullptr : &it->second;
}

// Only names in the store's list of known tables may be written; this one test governs the cells'
// editable flag, the two row actions, cutting and pasting, and the read-only notice.
bool TabellenAnsicht::beschreibbar() const {
    const auto& b = TilomaDaten::bekannteTabellen();
    return std::find(b.begin(), b.end(), name_) != b.end();
}

bool TabellenAnsicht::flagSpalte(std::size_t spalte) const {
    if (name_ != "Aufgaben" || !gesehen_ || spalte >= gesehen_->kopf.size()) return false;
    return gesehen_->kopf[spalte] == "Importance" || gesehen_->kopf[spalte] == "Urgency";
}

// Decides by table name and column whether a cell is a number, which input is accepted and in
// which form it is written; no result means free text. The branches are tried in order and the
// first match wins. Each of them lets the cell be empty.
std::optional<TabellenAnsicht::Zahlenspalte> TabellenAnsicht::zahlenspalte(std::size_t spalte) const {
    if (!gesehen_) return std::nullopt;
    const Tabelle& t = *gesehen_;
    // Each column is found as the code that reads it finds it.
    const auto ist = [&](std::optional<std::size_t> s) { return s && *s == spalte; };
    const auto oder = [](std::optional<std::size_t> a, std::optional<std::size_t> b) { return a ? a : b; };
    Zahlenspalte z;
    Zahlregel& r = z.regel;
    r.leerErlaubt = true;
    if ((name_ == "Einnahmen" && spalte == 2) || (name_ == "BudgetPosten" && ist(t.spaltenIndex("Betrag")))) {
        // German amounts with "€"; the own budget items read the amount without its sign.
        z.form = Form::euro;
        // fuerBetrag replaces the whole rule, so empty cells have to be allowed again after it.
        r = Zahlregel::fuerBetrag();
        r.leerErlaubt = true;
        r.rest = Zahlregel::Rest::ablehnen;
        if (name_ == "BudgetPosten") r.bereich = Zahlregel::Bereich::nichtNegativ;
        return z;
    }
    const bool ausgaben = name_ == "Ausgaben" && ist(t.spaltenIndex("Amount"));
    const bool plan = name_ == "BudgetPlan" && ist(oder(BudgetPlanDatei::spalte("Amount", t), BudgetPlanDatei::spalte("Betrag", t)));
    if (ausgaben || plan) {
        // Euros with "." before two decimals; the plan reads only amounts above 0.
        z.form = Form::punkt;
        z.stellen = 2;
        r.betrag = true;
        r.stellen = 2;
        r.rest = Zahlregel::Rest::ablehnen;
        r.einheit = QStringLiteral("\u20AC");
        r.gruppieren = false;
        r.punktMehrdeutig = true;
        if (plan) r.bereich = Zahlregel::Bereich::positiv;
        return z;
    }
    // Without a "Value" header the third column (index 2) is taken.
    if ((name_ == "Gewohnheiten" && spalte == Seitenleiste::spaltenIndex(t, "Value").value_or(2)) ||
        (name_ == "GewohnheitenListe" && ist(Seitenleiste::spaltenIndex(t, "Target")))) {
        // A habit's value and its target: "." before the decimals, as many as typed.
        z.form = Form::punkt;
        r.gruppieren = false;
        r.punktMehrdeutig = true;
        return z;
    }
    const bool alle = name_ == "BudgetPlan" && ist(oder(BudgetPlanDatei::spalte("Every", t), BudgetPlanDatei::spalte("Alle", t)));
    const AufgabenCSV::Spalten aufgaben = name_ == "Aufgaben" ? AufgabenCSV::Spalten::aus(t.kopf) : AufgabenCSV::Spalten{};
    const bool dauer = ist(aufgaben.finden("duration")), farbe = ist(aufgaben.finden("color"));
    const bool stufe = name_ == "Journal" && ist(Seitenleiste::spaltenIndex(t, "Level"));
    if (alle || dauer || farbe || stufe) {
        // Whole numbers: every how many months, minutes, a colour from 0 to 5, a level.
        z.form = Form::punkt;
        z.stellen = 0;
        r.stellen = 0;
        r.rest = Zahlregel::Rest::ablehnen;
        r.gruppieren = false;
        r.bereich = stufe ? Zahlregel::Bereich::alle
                    : farbe ? Zahlregel::Bereich::nichtNegativ
                            : Zahlregel::Bereich::positiv;
        if (farbe) r.hoechstens = Dezimal(5);
        return z;
    }
    if (name_ == "Nebenkosten") {
        const auto datum = oder(t.spaltenIndex("date"), t.spaltenIndex("datum"));
        const auto zeit = oder(t.spaltenIndex("time"), t.spaltenIndex("uhrzeit"));
        // Once the table has a date column, every column of the header counts as a meter except
        // date and time; without one no cell is treated as a number.
        if (!datum || ist(datum) || ist(zeit) || spalte >= t.kopf.size()) return std::nullopt;
        // Meter values: "," or "." before at most three decimals, no thousands separators.
        z.form = Form::zaehler;
        r.stellen = 3;
        r.rest = Zahlregel::Rest::ablehnen;
        r.gruppieren = false;
        r.punktMehrdeutig = true;
        return z;
    }
    return std::nullopt;
}

std::optional<Zahlregel> TabellenAnsicht::zahlRegel(std::size_t spalte) const {
    const auto z = zahlenspalte(spalte);
    return z ? std::optional<Zahlregel>(z->regel) : std::nullopt;
}

// There are three outcomes: nothing means the number was refused, an empty text clears the cell,
// and other text is what gets written. Columns without a number rule pass the typed text through
// unchanged.
std::optional<QString> TabellenAnsicht::zellText(std::size_t spalte, const QString& getippt) const {
    const auto z = zahlenspalte(spalte);
    if (!z) return getippt;
    const Zahlregel::Ergebnis e = z->regel.pruefen(getippt);
    if (!e.gueltig()) return std::nullopt;
    if (!e.wert) return QString();
    switch (z->form) {
        case Form::euro: return QString::fromStdString(Einnahmenregel::betragText(*e.wert));
        case Form::punkt: return QString::fromStdString(Zahlenzelle::text(*e.wert, z->stellen, '.'));
        case Form::zaehler: break;
    }
    // Meter values as most cells of the column hold them: "10000,0" keeps its one decimal for 71500 too.
    std::vector<std::string_view> zellen;
    zellen.reserve(gesehen_->zeilen.size());
    for (const Zeile& zeile : gesehen_->zeilen)
        if (spalte < zeile.size()) zellen.push_back(zeile[spalte]);
    const Zahlenzelle::Schreibweise w = Zahlenzelle::schreibweise(zellen);
    // The larger count of decimals wins, so a value typed finer than the column is not cut: where
    // the column has one decimal, 300 gets one, while a value of scale 2 keeps its two.
    return QString::fromStdString(Zahlenzelle::text(*e.wert, std::max(w.stellen, e.wert->skala()), w.zeichen));
}

// Each entry keeps the column's index in the table, because a hidden column shifts the shown ones:
// with the headers Titel, Journal, Urgency in Aufgaben the result holds 0 and 2, and shown column
// 1 is table column 2.
std::vector<std::pair<std::size_t, std::string>> TabellenAnsicht::sichtbareSpalten() const {
    std::vector<std::pair<std::size_t, std::string>> r;
    if (!gesehen_) return r;
    for (std::size_t i = 0; i < gesehen_->kopf.size(); ++i)
        if (!(name_ == "Aufgaben" && gesehen_->kopf[i] == "Journal")) r.emplace_back(i, gesehen_->kopf[i]);
    return r;
}

QString TabellenAnsicht::zeilenText() const {
    if (!gesehen_) return {};
    return QString::number(gezeigt_.size()) + QStringLiteral(" von ") + QString::number(gesehen_->zeilen.size()) +
           QStringLiteral(" Zeilen");
}

void TabellenAnsicht::sucheSetzen(const QString& suche) {
    if (suche == suche_) return;
    suche_ = suche;
    neuFiltern();
}

void TabellenAnsicht::filterSetzen(std::optional<std::size_t> spalte, const QString& text) {
    // The column is set first because setText below already filters through its signal. The call
    // at the end covers the case where only the column changed and no signal comes.
    filterSpalte_ = spalte;
    const int i = spalte ? spalteAuswahl_->findData(QVariant::fromValue<qulonglong>(*spalte)) : 0;
    spalteAuswahl_->setCurrentIndex(std::max(i, 0));
    if (filterFeld_->text() != text) filterFeld_->setText(text);  // filters through textChanged
    filterText_ = text;
    neuFiltern();
}

// Built on first use and kept until the table changes; only the rows are filled, the header stays
// empty.
const Tabelle& TabellenAnsicht::gefaltet() {
    if (!gefaltet_) {
        Tabelle f;
        if (gesehen_) {
            f.zeilen.reserve(gesehen_->zeilen.size());
            for (const Zeile& z : gesehen_->zeilen) f.zeilen.push_back(gefalteteZeile(z));
        }
        gefaltet_ = std::move(f);
    }
    return *gefaltet_;
}

// Rebuilds the shown rows, hands them to the model and then puts selection and cursor back. A row
// has to pass both the filter, in the chosen column or in all, and the search: filter rows 1, 3, 4
// and search rows 0, 3, 4, 7 leave 3 and 4.
void TabellenAnsicht::neuFiltern() {
    gezeigt_.clear();
    if (gesehen_) {
        const Tabelle& g = gefaltet();
        const std::vector<std::size_t> a = TabellenBearbeitung::filtern(g, filterSpalte_, falten(filterText_.toStdString()));
        const std::vector<std::size_t> b = TabellenBearbeitung::filtern(g, std::nullopt, falten(suche_.toStdString()));
        // Both lists must ascend for this, and the result then does too, which zeileVon and the
        // search for the added row's place rely on.
        std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(gezeigt_));
    }
    // The added row is shown whatever the filter: it is where the user types.
    std::optional<std::size_t> neuBei;
    // For shown rows 0, 2, 5 and an added row that goes in before table row 3, the result is place
    // 2, between 2 and 5.
    if (neueZeile_ && gesehen_)
        neuBei = static_cast<std::size_t>(std::lower_bound(gezeigt_.begin(), gezeigt_.end(), neueZeile_->vor) - gezeigt_.begin());
    // Read before the model changes: afterwards the same shown row may stand for another table
    // row.
    const QModelIndex cursor = ansicht_->currentIndex();
    const std::optional<std::size_t> cursorId = cursor.isValid() ? std::optional<std::size_t>(modell_->id(cursor.row())) : std::nullopt;
    modell_->neu(gesehen_, gezeigt_, sichtbareSpalten(), neuBei, neueZeile_ ? neueZeile_->zellen : Zeile());
    auswahlZeigen();
    // A new shape of the table drops the cursor: it goes back to its row, the added one too,
    // so that leaving that row is still noticed.
    if (cursorId && !ansicht_->currentIndex().isValid()) {
        const int z = *cursorId == TabellenAnsichtModell::neueId ? modell_->neueZeile().value_or(-1) : modell_->zeileVon(*cursorId);
        if (z >= 0 && cursor.column() < modell_->columnCount())
            ansicht_->selectionModel()->setCurrentIndex(modell_->index(z, cursor.column()), QItemSelectionModel::NoUpdate);
    }
    Leiste::titelSetzen(this, titel_, zeilenText());
}

// Takes over the store's table after a change there; a signal that left this table as it was ends
// at once. The old copy is still needed to carry over the selection and the folded rows, so it is
// replaced only after the selection is dealt with and kept as vorher until the folding is done.
void TabellenAnsicht::datenGeaendert() {
    const Tabelle* t = tabelle();
    if (!t && !gesehen_) return;
    if (t && gesehen_ && *t == *gesehen_) return;
    // The view's own write keeps the selection as it is; after a change from outside each
    // selected row is found again where it stands now.
    const bool eigene = t && erwartet_ && *t == *erwartet_;
    erwartet_ = nullptr;
    if (!eigene) auswahl_ = t && gesehen_ ? auswahlWiederfinden(gesehen_->zeilen, t->zeilen) : std::set<std::size_t>{};
    if (neueZeile_ && !t) neueZeile_.reset();
    if (neueZeile_) {
        // The added row keeps its place: after the row it was added under, wherever that went.
        NeueZeile& n = *neueZeile_;
        const std::vector<Zeile>& z = t->zeilen;
        if (!n.davor) {
            n.vor = 0;
        } else if (!(n.vor >= 1 && n.vor <= z.size() && z[n.vor - 1] == *n.davor)) {
            // Added under row 4, the row has vor 5; if another row comes in at the top, its
            // predecessor is found at 5 and vor becomes 6. If the predecessor is gone, the old
            // place is kept, at most the table's end.
            const auto it = std::find(z.begin(), z.end(), *n.davor);
            n.vor = it != z.end() ? static_cast<std::size_t>(it - z.begin()) + 1 : std::min(n.vor, z.size());
        }
        n.davor = n.vor > 0 ? std::optional<Zeile>(z[n.vor - 1]) : std::nullopt;
    }
    std::shared_ptr<const Tabelle> vorher = std::move(gesehen_);
    gesehen_ = t ? std::make_shared<const Tabelle>(*t) : nullptr;
    // Rows equal to the ones before keep their folded cells: an edit folds only what it changed.
    if (gefaltet_ && vorher && gesehen_)
        gefaltet_ = nachfalten(vorher->zeilen, std::move(gefaltet_->zeilen), gesehen_->zeilen);
    else
        gefaltet_.reset();
    zeigen();
}

std::set<std::size_t> TabellenAnsicht::auswahlWiederfinden(const std::vector<Zeile>& vorher, const std::vector<Zeile>& jetzt) const {
    // A row keeps its place while it holds the same cells there; else it is the first equal row
    // not taken yet; else, when no row came or went, the row at its place (edited there). A row
    // that went leaves the selection.
    std::set<std::size_t> r;
    // With 1 and 2 selected in rows A B C and X coming in on top, B is found at 2 and C at 3, so
    // the result is 2 and 3. The set r also records what is taken, so two equal selected rows are
    // not both given the same match.
    for (std::size_t id : auswahl_) {
        if (id >= vorher.size()) continue;
        const Zeile& z = vorher[id];
        if (id < jetzt.size() && jetzt[id] == z && r.insert(id).second) continue;
        bool gefunden = false;
        for (std::size_t i = 0; i < jetzt.size() && !gefunden; ++i)
            if (jetzt[i] == z && !r.count(i)) gefunden = r.insert(i).second;
        // With as many rows as before, A B C turned into A Z C keeps 1 selected although B is
        // gone.
        if (!gefunden && vorher.size() == jetzt.size()) r.insert(id);
    }
    return r;
}

void TabellenAnsicht::zeigen() {
    const bool da = gesehen_ != nullptr;
    const bool schreib = beschreibbar();
    stapel_->setCurrentWidget(da ? tabellenSeite_ : fehlt_);
    nurLesen_->setVisible(da && !schreib);
    loeschenAktion_->setVisible(schreib);
    hinzufuegenAktion_->setVisible(schreib);
    loeschenAktion_->setEnabled(!auswahl_.empty());

    // The picker: all columns, then the shown ones; the choice stays while its column exists.
    const std::optional<std::size_t> vorher = filterSpalte_;
    spalteAuswahl_->blockSignals(true);
    spalteAuswahl_->clear();
    spalteAuswahl_->addItem(QStringLiteral("Alle Spalten"));
    std::optional<int> gewaehlt;
    if (da) {
        spalteAuswahl_->insertSeparator(1);
        for (const auto& [index, kopf] : sichtbareSpalten()) {
            spalteAuswahl_->addItem(qs(kopf), QVariant::fromValue<qulonglong>(index));
            if (vorher == index) gewaehlt = spalteAuswahl_->count() - 1;
        }
    }
    if (!gewaehlt) filterSpalte_.reset();
    spalteAuswahl_->setCurrentIndex(gewaehlt.value_or(0));
    spalteAuswahl_->blockSignals(false);
    const int spaltenVorher = modell_->columnCount();
    neuFiltern();
    // Widths from the rows on screen, once per set of columns.
    if (modell_->columnCount() != spaltenVorher) {
        ansicht_->resizeColumnsToContents();
        // Each width gets 16 more and is held between 60 and 420: 50 becomes 66, 30 becomes 60 and
        // 500 becomes 420.
        for (int s = 0; s < modell_->columnCount(); ++s)
            ansicht_->setColumnWidth(s, std::clamp(ansicht_->columnWidth(s) + 16, 60, 420));
    }
}

void TabellenAnsicht::auswahlSetzen(std::set<std::size_t> ids) {
    auswahl_ = std::move(ids);
    auswahlZeigen();
}

// Marks auswahl_ in the view without writing it back: rows the filter hides get no mark but stay
// in auswahl_, and show as selected again once the filter lets them through. Without
// auswahlSetzend_ the selection signal would replace auswahl_ with its visible part.
void TabellenAnsicht::auswahlZeigen() {
    auswahlSetzend_ = true;
    QItemSelection s;
    for (std::size_t id : auswahl_) {
        const int z = modell_->zeileVon(id);
        if (z >= 0) s.select(modell_->index(z, 0), modell_->index(z, std::max(modell_->columnCount() - 1, 0)));
    }
    ansicht_->selectionModel()->select(s, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    auswahlSetzend_ = false;
    loeschenAktion_->setEnabled(!auswahl_.empty());
}

// --- changes ----------------------------------------------------------------------

bool TabellenAnsicht::uebernehmen(Tabelle neu, const QString& aktion, const Tabelle& gesehen) {
    const Tabelle* aktuell = tabelle();
    if (!aktuell) return false;
    // Computed on the table the user saw; the store's table changed since: merge.
    // The view's own copy follows every change of the store's table.
    const bool ungeaendert = &gesehen == gesehen_.get() || gesehen == *aktuell;
    if (!ungeaendert) neu = Zusammenfuehren::tabelle(gesehen, neu, *aktuell);
    // No write and no undo step follow an edit that changes nothing, such as typing y in a flag
    // cell that already holds x.
    if (neu == *aktuell) return true;
    // The tables before and after are shared with the view's own copy where they are equal.
    auto geteilt = [this](const Tabelle& t, bool gleich) {
        return gesehen_ && gleich ? gesehen_ : std::make_shared<const Tabelle>(t);
    };
    // Has to be taken before the write, which replaces the store's table and, through its signal,
    // gesehen_.
    std::shared_ptr<const Tabelle> vorher;
    if (undo_)
        vorher = geteilt(*aktuell, gesehen_ && (gesehen_.get() == &gesehen ? ungeaendert : *gesehen_ == *aktuell));
    // Points to a local and so is cleared right after the write; datenGeaendert compares with it
    // when the store's signal comes during the write.
    erwartet_ = &neu;
    const bool geschrieben = daten_.tabelleSchreiben(name_, neu);
    erwartet_ = nullptr;
    if (!geschrieben) return false;
    if (!undo_) return true;
    // Read back from the store, so that undo later compares with what the store held after the
    // write, not with what was sent.
    const Tabelle* nachher = tabelle();
    std::shared_ptr<const Tabelle> danach =
        nachher ? geteilt(*nachher, gesehen_ && *gesehen_ == *nachher) : std::make_shared<const Tabelle>(std::move(neu));
    undo_->push(new TabellenSchritt(daten_, name_, std::move(vorher), std::move(danach), aktion));
    return true;
}

void TabellenAnsicht::zelleSichern(std::size_t id, std::size_t spalte, const QString& text, const Tabelle& gesehen) {
    if (!beschreibbar()) return;
    std::string t = text.toStdString();
    // Flag cells hold x or nothing: typing ja or X stores x, blanks store an empty cell.
    if (flagSpalte(spalte)) t = leer(t) ? std::string() : std::string("x");
    if (uebernehmen(TabellenBearbeitung::zelleAendern(gesehen, id, spalte, t), QStringLiteral("Zelle ändern"), gesehen))
        return;
    // Not written (the store says why): the text goes back into the cell's editor, not lost.
    QTimer::singleShot(0, this, [this, id, spalte, text] { wiederOeffnen(id, spalte, text); });
}

// Row and column are looked up again by table index, as both may stand elsewhere by now.
// vorgabeSetzen has to come before edit, which opens the editor and so fetches the text through
// setEditorData.
void TabellenAnsicht::wiederOeffnen(std::size_t id, std::size_t spalte, const QString& text) {
    const int z = modell_->zeileVon(id);
    const int s = modell_->spalteVon(spalte);
    if (z < 0 || s < 0) return;
    const QModelIndex i = modell_->index(z, s);
    modell_->vorgabeSetzen(i, text);
    ansicht_->selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    ansicht_->edit(i);
}

std::optional<std::size_t> TabellenAnsicht::neueZeile() const {
    return neueZeile_ ? std::optional<std::size_t>(neueZeile_->vor) : std::nullopt;
}

void TabellenAnsicht::zeileHinzufuegen() {
    const Tabelle* t = tabelle();
    if (!t || !beschreibbar()) return;
    // Nothing is written for an empty row (the file could not hold it): it is shown here
    // until it has content.
    const std::size_t n = t->zeilen.size();
    // Selected rows 2 and 5 of 10 give 6, right under the last one; no selection gives 10, the
    // end. The min holds the result inside the table.
    const std::size_t vor = auswahl_.empty() ? n : std::min(*auswahl_.rbegin() + 1, n);
    const QModelIndex vorher = ansicht_->currentIndex();
    neueZeile_ = NeueZeile{vor, vor > 0 ? std::optional<Zeile>(t->zeilen[vor - 1]) : std::nullopt,
                           Zeile(t->kopf.size())};
    neuFiltern();
    // Keys type into the new row; the selection stays.
    if (const auto z = modell_->neueZeile(); z && modell_->columnCount() > 0) {
        // Of the old cursor only the column number is read, which is still usable after the model
        // changed; with no cursor it is -1 and becomes 0.
        const QModelIndex i = modell_->index(*z, std::clamp(vorher.column(), 0, modell_->columnCount() - 1));
        ansicht_->selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
        ansicht_->scrollTo(i);
    }
}

// Collects the added row's cells until one has content, then writes the whole row at once. From
// then on it is a table row, and further cells go through zelleSichern.
void TabellenAnsicht::neueZeileSichern(std::size_t spalte, const QString& text) {
    if (!neueZeile_ || !gesehen_ || !beschreibbar()) return;
    std::string s = text.toStdString();
    if (flagSpalte(spalte)) s = leer(s) ? std::string() : std::string("x");
    NeueZeile& n = *neueZeile_;
    if (n.zellen.size() <= spalte) n.zellen.resize(spalte + 1);
    n.zellen[spalte] = s;
    if (!hatInhalt(n.zellen)) {
        neuFiltern();
        return;
    }
    // The view's copy is the store's table: the row goes in where the user sees it.
    const std::shared_ptr<const Tabelle> basis = gesehen_;
    // basis keeps the old table alive while the write makes datenGeaendert replace gesehen_;
    // uebernehmen works on a reference to it.
    Tabelle neu = *basis;
    const std::size_t vor = std::min(n.vor, neu.zeilen.size());
    neu.zeilen.insert(neu.zeilen.begin() + static_cast<std::ptrdiff_t>(vor), n.zellen);
    const NeueZeile gemerkt = n;
    // Cleared before the write, because the store's signal redraws the table during it and would
    // show the row twice, as written and as added. n refers into neueZeile_ and must not be used
    // from here on; gemerkt holds the copy.
    neueZeile_.reset();
    if (uebernehmen(std::move(neu), QStringLiteral("Zeile hinzufügen"), *basis)) return;
    // Not written: it stays as typed.
    neueZeile_ = gemerkt;
    neuFiltern();
}

void TabellenAnsicht::neueZeileVerwerfen() {
    if (!neueZeile_) return;
    neueZeile_.reset();
    neuFiltern();
}

// The ids and the table they count in are caught together, as the write runs only after the
// current event; if the store changed meanwhile, uebernehmen merges. The selection is emptied
// first, since its ids would name other rows once the marked ones are gone.
void TabellenAnsicht::loeschen() {
    neueZeileVerwerfen();
    if (!beschreibbar() || !tabelle() || auswahl_.empty()) return;
    const std::set<std::size_t> ids = auswahl_;
    const std::shared_ptr<const Tabelle> gesehen = gesehen_;
    auswahlSetzen({});
    QTimer::singleShot(0, this, [this, ids, gesehen] {
        if (!tabelle() || !gesehen) return;
        uebernehmen(TabellenBearbeitung::zeilenLoeschen(*gesehen, ids), QStringLiteral("Zeilen löschen"), *gesehen);
    });
}

void TabellenAnsicht::kopieren() {
    const Tabelle* t = tabelle();
    if (!t || auswahl_.empty()) return;
    QApplication::clipboard()->setText(qs(TabellenBearbeitung::kopierText(*t, auswahl_)));
}

void TabellenAnsicht::ausschneiden() {
    if (!beschreibbar()) return;
    // Copying has to come first, because loeschen empties the selection.
    kopieren();
    loeschen();
}

void TabellenAnsicht::einfuegen() {
    if (!beschreibbar() || !tabelle()) return;
    const QMimeData* m = QApplication::clipboard()->mimeData();
    if (!m || !m->hasText()) return;
    neueZeileVerwerfen();
    const std::string text = m->text().toStdString();
    // The first selected row gives the position; with none selected, no position is passed.
    const std::optional<std::int64_t> position =
        auswahl_.empty() ? std::nullopt : std::optional<std::int64_t>(static_cast<std::int64_t>(*auswahl_.begin()));
    QTimer::singleShot(0, this, [this, text, position] {
        const Tabelle* t = tabelle();
        if (!t) return;
        // A copy, because the write replaces the store's table while uebernehmen still uses this
        // one.
        const Tabelle gesehen = *t;
        uebernehmen(TabellenBearbeitung::einfuegen(gesehen, text, position), QStringLiteral("Zeilen einfügen"), gesehen);
    });
}

QStringList TabellenAnsicht::kontextEintraege(const std::set<std::size_t>& ids) const {
    if (!beschreibbar() || ids.empty()) return {};
    return {ids.size() == 1 ? QStringLiteral("Zeile löschen") : QStringLiteral("Zeilen löschen")};
}

// Routes the delete and clipboard keys to the view's own methods, but only while the grid itself
// has the focus or nothing has: in an open cell editor the same keys belong to its text.
bool TabellenAnsicht::eventFilter(QObject* o, QEvent* e) {
    if (o == ansicht_ && (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) &&
        (!QApplication::focusWidget() || QApplication::focusWidget() == ansicht_)) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool entf = k->key() == Qt::Key_Delete || k->key() == Qt::Key_Backspace;
        const bool befehl = k->matches(QKeySequence::Copy) || k->matches(QKeySequence::Cut) || k->matches(QKeySequence::Paste);
        if (e->type() == QEvent::ShortcutOverride) {
            // Accepting the override makes Qt deliver the key as a normal key press, so it arrives
            // in the part below instead of triggering a shortcut of the window with the same key.
            if (entf || befehl) {
                e->accept();
                return true;
            }
            return false;
        }
        if (entf) {
            loeschen();
            return true;
        }
        if (k->matches(QKeySequence::Copy)) {
            kopieren();
            return true;
        }
        if (k->matches(QKeySequence::Cut)) {
            ausschneiden();
            return true;
        }
        if (k->matches(QKeySequence::Paste)) {
            einfuegen();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}
