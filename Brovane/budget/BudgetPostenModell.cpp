/*
 * Shows budget items in a table with two-line name cells and drop-down choices, and keeps the
 * column widths of several such tables equal. The model holds the rows from setzen() and reports
 * edits by signal without changing them. BudgetPostenNameDelegat draws name and detail line,
 * BudgetWahlDelegat edits category and group through their enum numbers.
 * budgetPostenSpaltenVerteilen() sets common widths at once and again whenever a list's viewport
 * is resized.
 */
#include "Brovane/budget/BudgetPostenModell.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QStandardItemModel>
#include <QTableView>
#include <algorithm>

#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/ansicht/Tooltip.h"

BudgetPostenModell::BudgetPostenModell(QObject* eltern) : QAbstractTableModel(eltern) {}

// Rows are replaced as a whole; row numbers sent by the signals count within this list, so they
// lose their meaning with the next call.
void BudgetPostenModell::setzen(std::vector<BudgetAusgabe> zeilen) {
    beginResetModel();
    zeilen_ = std::move(zeilen);
    endResetModel();
}

// The amount per payment appears only if a payment covers more than one month, because otherwise
// the monthly column already shows it. With monate() 3 and 90 €, the second part reads "90,00 € je
// Zahlung". Empty parts are left out, so no separator stands alone.
QString BudgetPostenModell::detailText(const BudgetAusgabe& a) {
    QStringList teile{qt(a.rhythmus.rawValue())};
    if (a.rhythmus.monate() > 1) teile << euroText(a.betrag) + " je Zahlung";
    if (!a.konto.empty()) teile << qt(a.konto);
    if (a.eigene) teile << "eigener Posten";
    return teile.join(" · ");
}

int BudgetPostenModell::rowCount(const QModelIndex& e) const { return e.isValid() ? 0 : static_cast<int>(zeilen_.size()); }
int BudgetPostenModell::columnCount(const QModelIndex& e) const { return e.isValid() ? 0 : spalten; }

QVariant BudgetPostenModell::data(const QModelIndex& index, int rolle) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const BudgetAusgabe& a = zeilen_[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
        case name:
            if (rolle == Qt::DisplayRole) return qt(a.name);
            if (rolle == detailRolle) return detailText(a);
            // A narrow pane cuts the name: the whole text stays a hover away.
            if (rolle == Qt::ToolTipRole) return tooltipText(qt(a.name) + QStringLiteral("\n") + detailText(a));
            if (rolle == Qt::CheckStateRole) return a.aktiv ? Qt::Checked : Qt::Unchecked;
            // Set for switched-off rows only. BudgetPostenNameDelegat::paint() takes the mere
            // presence of this value as the sign to draw the name pale.
            if (rolle == Qt::ForegroundRole && !a.aktiv) return QPalette().brush(QPalette::PlaceholderText);
            if (rolle == Qt::AccessibleDescriptionRole) return QString("Zählt");
            break;
        case proMonat:
            if (rolle == Qt::DisplayRole) return euroGanzText(a.proMonat());
            if (rolle == Qt::ForegroundRole) return QPalette().brush(QPalette::PlaceholderText);
            if (rolle == Qt::TextAlignmentRole) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
            break;
        case kategorie:
            if (rolle == Qt::DisplayRole) return qt(a.kategorie.titel());
            if (rolle == Qt::DecorationRole) return Symbole::icon(a.kategorie.symbol());
            // The enum number links three places: the choice box finds its entry by it,
            // setModelData() sends it back, and setData() uses it as a position in allCases().
            // Enum values and the order of allCases() must therefore agree.
            if (rolle == Qt::EditRole) return static_cast<int>(a.kategorie.fall);
            if (rolle == Qt::AccessibleTextRole) return QString("Kategorie");
            // A narrow list shortens it.
            if (rolle == Qt::ToolTipRole) return qt(a.kategorie.titel());
            break;
        case gruppe:
            if (rolle == Qt::DisplayRole) return qt(a.gruppe.titel());
            if (rolle == Qt::EditRole) return static_cast<int>(a.gruppe.fall);
            if (rolle == Qt::TextAlignmentRole) return Qt::AlignCenter;
            if (rolle == Qt::AccessibleTextRole) return QString("Gruppe");
            if (rolle == Qt::ToolTipRole) return qt(a.gruppe.titel());
            break;
        case loeschen:
            if (!a.eigene) break;
            if (rolle == Qt::DecorationRole) return Symbole::icon("trash");
            if (rolle == Qt::ToolTipRole || rolle == Qt::AccessibleTextRole) return QString("Löschen");
            break;
        default: break;
    }
    return {};
}

// Only passes the wish on as a signal. Category and group arrive as numbers and are checked
// against their range before they index allCases(): for a group, 0 to 2 are accepted, while -1 and
// 3 return false.
bool BudgetPostenModell::setData(const QModelIndex& index, const QVariant& wert, int rolle) {
    if (!index.isValid() || index.row() >= rowCount()) return false;
    if (index.column() == name && rolle == Qt::CheckStateRole) {
        emit aktivGesetzt(index.row(), wert.toInt() == Qt::Checked);
        return true;
    }
    if (rolle != Qt::EditRole) return false;
    const int n = wert.toInt();
    if (index.column() == kategorie && n >= 0 && n < static_cast<int>(BudgetKategorie::anzahl)) {
        emit kategorieGesetzt(index.row(), BudgetKategorie::allCases()[static_cast<std::size_t>(n)]);
        return true;
    }
    if (index.column() == gruppe && n >= 0 && n < 3) {
        emit gruppeGesetzt(index.row(), BudgetGruppe::allCases()[static_cast<std::size_t>(n)]);
        return true;
    }
    return false;
}

// Category and group can be edited in every row, even in a switched-off one. No cell is
// selectable.
Qt::ItemFlags BudgetPostenModell::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    if (index.column() == name) f |= Qt::ItemIsUserCheckable;
    if (index.column() == kategorie || index.column() == gruppe) f |= Qt::ItemIsEditable;
    return f;
}

// Works in two passes: the style draws background and check box with the text removed, then name
// and detail are written by hand into the room that is left. Keeping the text would make the style
// draw the name a second time underneath.
void BudgetPostenNameDelegat::paint(QPainter* maler, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    const QString detail = index.data(BudgetPostenModell::detailRolle).toString();
    o.text.clear();
    QStyle* stil = o.widget ? o.widget->style() : QApplication::style();
    stil->drawControl(QStyle::CE_ItemViewItem, &o, maler, o.widget);
    // Takes the untouched `option`, since textFlaeche() initialises its own copy.
    const QRect text = textFlaeche(option, index);
    maler->save();
    const QFontMetrics fm(o.font);
    QRect oben = text;
    oben.setHeight(fm.height());
    // Centres the pair of lines: in a text area 40 high with lines of 16, the name starts (40 -
    // 32) / 2 = 4 below the top.
    oben.moveTop(text.top() + (text.height() - fm.height() * 2) / 2);
    maler->setPen(index.data(Qt::ForegroundRole).isValid() ? o.palette.color(QPalette::PlaceholderText)
                                                            : o.palette.color(QPalette::Text));
    maler->drawText(oben, Qt::AlignLeft | Qt::AlignVCenter,
                    fm.elidedText(index.data().toString(), Qt::ElideRight, oben.width()));
    const QFont klein = detailSchrift(o.font);
    maler->setFont(klein);
    maler->setPen(o.palette.color(QPalette::PlaceholderText));
    // The second line keeps the full line height of the name although its font is smaller, which
    // matches the height sizeHint() reserves.
    QRect unten = oben.translated(0, fm.height());
    maler->drawText(unten, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(klein).elidedText(detail, Qt::ElideRight, unten.width()));
    maler->restore();
}

// initStyleOption() is needed again here because it brings in the check state; without it the
// style would leave no room for the check box.
QRect BudgetPostenNameDelegat::textFlaeche(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    // The whole room beside the check box, whatever the style's habit.
    o.text.clear();
    o.showDecorationSelected = true;
    QStyle* stil = o.widget ? o.widget->style() : QApplication::style();
    return stil->subElementRect(QStyle::SE_ItemViewItemText, &o, o.widget);
}

// Shared by paint() and sizeHint(), so the measured width and the drawn text use the same font.
QFont BudgetPostenNameDelegat::detailSchrift(const QFont& schrift) {
    QFont klein = schrift;
    klein.setPointSizeF(klein.pointSizeF() * 0.85);
    return klein;
}

// The base class measures check box and name but knows nothing of the detail line. With a name of
// 80 and a detail of 110, 30 are added; a shorter detail adds nothing. The height covers two lines
// plus 8, so 40 for lines of 16.
QSize BudgetPostenNameDelegat::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    const QFontMetrics fm(option.font);
    const int name = fm.horizontalAdvance(index.data().toString());
    const int detail = QFontMetrics(detailSchrift(option.font)).horizontalAdvance(index.data(BudgetPostenModell::detailRolle).toString());
    s.setWidth(s.width() + std::max(0, detail - name));
    s.setHeight(std::max(s.height(), fm.height() * 2 + 8));
    return s;
}

namespace {

// A column's texts over all lists: the widest, and the widest of three letters and "…" of each.
struct Texte {
    int breit = 0;
    int kurz = 0;
};

// Expects lists without null entries, which verteilen() removes beforehand, and a model in each
// list. Every list is measured with its own font.
Texte texte(const QList<QPointer<QTableView>>& listen, int spalte) {
    Texte t;
    for (const QTableView* liste : listen) {
        const QFontMetrics fm(liste->font());
        for (int r = 0; r < liste->model()->rowCount(); ++r) {
            const QString text = liste->model()->index(r, spalte).data().toString();
            const int ganz = fm.horizontalAdvance(text);
            t.breit = std::max(t.breit, ganz);
            // The smaller value counts because a very short text can be narrower than its own
            // first letters with "…". A text of 50 that shortens to 30 counts 30; one of 14 whose
            // short form needs 24 counts 14.
            t.kurz = std::max(t.kurz, std::min(ganz, fm.horizontalAdvance(text.left(3) + QStringLiteral("\u2026"))));
        }
    }
    return t;
}

// What the cells of a column ask for in the widest case (public on the item view, protected
// on the table).
int bedarf(const QList<QPointer<QTableView>>& listen, int spalte) {
    // Starting at 0 also absorbs the -1 that a view without a model reports.
    int b = 0;
    for (const QAbstractItemView* v : listen) b = std::max(b, v->sizeHintForColumn(spalte));
    return b;
}

// One set of widths for all lists, so that their columns line up.
void verteilen(QList<QPointer<QTableView>> listen) {
    listen.removeAll(nullptr);
    if (listen.isEmpty()) return;
    using M = BudgetPostenModell;
    int breite = listen.front()->viewport()->width();
    // The narrowest list decides, since the common widths have to fit there too.
    for (const QTableView* l : listen) breite = std::min(breite, l->viewport()->width());
    const QHeaderView* kopf = listen.front()->horizontalHeader();
    // The monthly and delete columns keep the widths they have; they are read from the first list
    // and taken to hold for all.
    const int frei = breite - kopf->sectionSize(M::proMonat) - kopf->sectionSize(M::loeschen);
    const int name = bedarf(listen, M::name);
    int k = bedarf(listen, M::kategorie), g = bedarf(listen, M::gruppe);
    const Texte tk = texte(listen, M::kategorie), tg = texte(listen, M::gruppe);
    const int spielK = tk.breit - tk.kurz, spielG = tg.breit - tg.kurz;
    const int fehlt = name + k + g - frei;
    // The second condition also prevents a division by zero when no text can be shortened.
    if (fehlt > 0 && spielK + spielG > 0) {
        // Capped at the total slack, so neither column falls below its shortened texts, even if
        // the name still lacks room.
        const int nehmen = std::min(fehlt, spielK + spielG);
        // Shares the loss in proportion to the slack. With 60 lacking and slacks of 90 and 30, the
        // category gives 60 * 90 / 120 = 45 and the group the remaining 15. The division rounds
        // down; giving the group the rest keeps the sum exact.
        const int vonK = nehmen * spielK / (spielK + spielG);
        k -= vonK;
        g -= nehmen - vonK;
    }
    for (QTableView* l : listen) {
        l->horizontalHeader()->resizeSection(M::kategorie, k);
        l->horizontalHeader()->resizeSection(M::gruppe, g);
    }
}

// Lays the lists out again whenever one of them changes its width.
class SpaltenFolger : public QObject {
public:
    SpaltenFolger(const QList<QTableView*>& listen, QObject* eltern) : QObject(eltern) {
        for (QTableView* l : listen) {
            listen_ << l;
            // The filter sits on the viewport because its width, without frame and scroll bar, is
            // what verteilen() measures.
            l->viewport()->installEventFilter(this);
        }
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize) verteilen(listen_);
        // The event is only observed; returning true would keep it from the table, which could
        // then not lay itself out.
        return false;
    }
    // Guarded pointers, because a table may be destroyed while the follower still serves the
    // others.
    QList<QPointer<QTableView>> listen_;
};

}  // namespace

void budgetPostenSpaltenVerteilen(const QList<QTableView*>& listen) {
    if (listen.isEmpty()) return;
    // The follower belongs to the first list and ends with it, after which the other lists are no
    // longer adjusted. Each call creates a further follower.
    auto* folger = new SpaltenFolger(listen, listen.front());
    verteilen(folger->listen_);
}

QWidget* BudgetWahlDelegat::createEditor(QWidget* eltern, const QStyleOptionViewItem&, const QModelIndex&) const {
    auto* wahl = new QComboBox(eltern);
    if (art_ == Art::gruppe) {
        wahl->setAccessibleName("Gruppe");
        for (const auto& g : BudgetGruppe::allCases()) wahl->addItem(qt(g.titel()), static_cast<int>(g.fall));
    } else {
        wahl->setAccessibleName("Kategorie");
        // A fresh QComboBox uses a QStandardItemModel, so the cast succeeds. It is needed because
        // headings require item flags that addItem() cannot set.
        auto* m = qobject_cast<QStandardItemModel*>(wahl->model());
        for (const auto& g : BudgetGruppe::allCases()) {
            auto* kopf = new QStandardItem(qt(g.titel()));
            // Without flags a heading can be neither highlighted nor chosen. It also carries no
            // number, so findData() does not match it.
            kopf->setFlags(Qt::NoItemFlags);
            QFont f = kopf->font();
            f.setBold(true);
            kopf->setFont(f);
            m->appendRow(kopf);
            for (const auto& k : BudgetKategorie::allCases())
                if (k.gruppe() == g) wahl->addItem(Symbole::icon(k.symbol()), qt(k.titel()), static_cast<int>(k.fall));
        }
    }
    // A choice is taken at once, as a pop-up does.
    connect(wahl, &QComboBox::activated, this, [this, wahl] {
        // createEditor() is const but the signals are not, hence the cast. The commit must come
        // first, because the view reads the box through setModelData() while the editor is still
        // open.
        auto* self = const_cast<BudgetWahlDelegat*>(this);
        emit self->commitData(wahl);
        emit self->closeEditor(wahl);
    });
    return wahl;
}

// Searches by enum number, not by row, since the headings shift the rows of the category list: the
// entry below the first heading is in row 1. An unknown number gives -1 and leaves the box without
// a selection.
void BudgetWahlDelegat::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* wahl = static_cast<QComboBox*>(editor);
    wahl->setCurrentIndex(wahl->findData(index.data(Qt::EditRole).toInt()));
}

void BudgetWahlDelegat::setModelData(QWidget* editor, QAbstractItemModel* modell, const QModelIndex& index) const {
    auto* wahl = static_cast<QComboBox*>(editor);
    const QVariant wert = wahl->currentData();
    // Choosing the current entry again sends nothing, so no signal goes out without a change.
    // Without a selection the data is invalid and is skipped as well.
    if (wert.isValid() && wert.toInt() != index.data(Qt::EditRole).toInt()) modell->setData(index, wert, Qt::EditRole);
}
