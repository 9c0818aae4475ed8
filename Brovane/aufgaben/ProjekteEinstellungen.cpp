/*
 * Shows the category tree as an indented list and lets the user add, rename, move, reorder and
 * delete categories, or type the whole tree as text. Each menu or dialog action lets a function in
 * Projekte compute a new tree, and where needed a new task list, from the current store; schreiben
 * then stores the result. The view does not patch its rows: the store's change signals lead to
 * neu, which rebuilds them. The text pane is a widget of its own that writes the tree directly and
 * leaves the tasks alone.
 */
#include "Brovane/aufgaben/ProjekteEinstellungen.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/ansicht/Tooltip.h"
#include "Brovane/aufgaben/Rueckfrage.h"
#include "Brovane/fenster/RechteSeite.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/aufgaben/KategorieKnoten.h"
#include "core/aufgaben/Projekte.h"

namespace {

// Shared by the delegate, which keeps name and count clear of this strip, and by eventFilter,
// which opens the menu there.
constexpr int menueBreite = 28;

// Joins the levels for display: {"A", "B"} becomes "A › B", and an empty path gives an empty text.
QString pfadText(const std::vector<std::string>& pfad) {
    std::string s;
    for (std::size_t i = 0; i < pfad.size(); ++i) s += (i ? " › " : "") + pfad[i];
    return qt(s);
}

// "&" in a menu entry would mark a mnemonic.
QString menueText(QString s) { return s.replace('&', QStringLiteral("&&")); }

// Paints a row from the model's roles alone. The menu symbol at the right is only a picture; the
// click on it is caught by ProjekteEinstellungen::eventFilter.
class ProjekteDelegat : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex&) const override {
        return {200, QFontMetrics(o.font).height() + 12};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        p->save();
        const QRect r = o.rect.adjusted(12, 0, -8, 0);
        const int ebene = i.data(ProjekteModell::ebeneRolle).toInt();
        // Level 1 starts at the left margin and each further level moves 20 pixels in, so level 3
        // starts at 40.
        int x = r.left() + (ebene - 1) * 20;
        Symbole::icon("folder").paint(p, QRect(x, r.center().y() - 8, 16, 16));
        x += 22;
        const QFontMetrics fm(o.font);
        const QString anzahl = QString::number(i.data(ProjekteModell::anzahlRolle).toLongLong());
        const int ab = fm.horizontalAdvance(anzahl);
        // Laid out from the right: the menu strip first, then the count, then whatever is left for
        // the name.
        const int rechts = r.right() - menueBreite;
        p->setPen(o.palette.color(QPalette::WindowText));
        // On a narrow list the indent can use up the whole width; the bound of 0 keeps the name's
        // width from turning negative. The 12 here against the 4 at the count leaves a gap of 8
        // pixels between them.
        p->drawText(QRect(x, r.top(), std::max(0, rechts - ab - 12 - x), r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    fm.elidedText(i.data().toString(), Qt::ElideRight, std::max(0, rechts - ab - 12 - x)));
        QColor s = o.palette.color(QPalette::WindowText);
        s.setAlphaF(0.55f);
        p->setPen(s);
        p->drawText(QRect(rechts - ab - 4, r.top(), ab, r.height()), Qt::AlignRight | Qt::AlignVCenter, anzahl);
        Symbole::icon("ellipsis.circle").paint(p, QRect(r.right() - 20, r.center().y() - 8, 16, 16));
        p->setPen(QColor(s.red(), s.green(), s.blue(), 30));
        p->drawLine(o.rect.bottomLeft() + QPoint(12, 0), o.rect.bottomRight());
        p->restore();
    }
};

}  // namespace

// --- model -------------------------------------------------------------------

int ProjekteModell::rowCount(const QModelIndex& p) const { return p.isValid() ? 0 : static_cast<int>(zeilen_.size()); }

QVariant ProjekteModell::data(const QModelIndex& i, int rolle) const {
    if (!i.isValid() || i.row() >= rowCount()) return {};
    const Zeile& z = zeilen_[static_cast<std::size_t>(i.row())];
    switch (rolle) {
        // Only the last level is shown, since the indent carries the depth; the tooltip gives the
        // full path.
        case Qt::DisplayRole: return z.pfad.empty() ? QString() : qt(z.pfad.back());
        case Qt::ToolTipRole: return tooltipText(pfadText(z.pfad));
        case ebeneRolle: return static_cast<int>(z.pfad.size());
        case anzahlRolle: return static_cast<qlonglong>(z.offen);
        default: return {};
    }
}

// The reset makes every earlier index invalid. Code that acts later, such as the menu entries,
// therefore holds a copy of the path instead of a row.
void ProjekteModell::setzen(std::vector<Zeile> zeilen) {
    beginResetModel();
    zeilen_ = std::move(zeilen);
    endResetModel();
}

// --- editor ------------------------------------------------------------------

ProjekteEinstellungen::ProjekteEinstellungen(TilomaDaten& daten, Melder melder, QWidget* eltern)
    : QWidget(eltern), daten_(daten), melder_(std::move(melder)) {
    setObjectName("ProjekteEinstellungen");
    auto* inhalt = new QWidget;
    auto* v = new QVBoxLayout(inhalt);
    v->setContentsMargins(16, 12, 16, 12);
    auto* kopf = new QLabel(QStringLiteral("Projekte"), inhalt);
    QFont kf = kopf->font();
    kf.setBold(true);
    kopf->setFont(kf);
    v->addWidget(kopf);
    liste_ = new QListView(inhalt);
    liste_->setObjectName("projekte");
    modell_ = new ProjekteModell(liste_);
    liste_->setModel(modell_);
    liste_->setItemDelegate(new ProjekteDelegat(liste_));
    liste_->setUniformItemSizes(true);
    liste_->setSelectionMode(QAbstractItemView::NoSelection);
    liste_->setContextMenuPolicy(Qt::CustomContextMenu);
    // An item view receives its mouse events on the viewport, so a filter on the list itself would
    // not see the clicks.
    liste_->viewport()->installEventFilter(this);
    // For a scroll area this position is in viewport coordinates, which is why it is mapped
    // through the viewport below.
    connect(liste_, &QListView::customContextMenuRequested, this, [this](const QPoint& p) {
        const QModelIndex i = liste_->indexAt(p);
        if (!i.isValid()) return;
        QMenu* m = menue(modell_->zeilen()[static_cast<std::size_t>(i.row())].pfad, this);
        // popup returns at once, so the menu has to delete itself when it closes.
        m->setAttribute(Qt::WA_DeleteOnClose);
        m->popup(liste_->viewport()->mapToGlobal(p));
    });
    v->addWidget(liste_, 1);
    auto* fuss = new QLabel(QStringLiteral("Bis zu vier Ebenen. Beim Umbenennen und Verschieben wandern die Aufgaben mit. "
                                           "Beim Löschen rutschen ihre Aufgaben in die übergeordnete Kategorie. Aufgaben "
                                           "ziehst du in der Seitenleiste auf eine Kategorie."),
                            inhalt);
    fuss->setWordWrap(true);
    fuss->setForegroundRole(QPalette::PlaceholderText);
    QFont ff = fuss->font();
    ff.setPointSizeF(ff.pointSizeF() * 0.85);
    fuss->setFont(ff);
    v->addWidget(fuss);

    auto* aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    // textBlatt_ alone holds whether the text pane is wanted: the first callback reads it and the
    // second clears it. The last one builds a new pane from the paths as they are at that moment.
    seite_ = new RechteSeite(
        inhalt, [this] { return textBlatt_; }, [this] { textBlattSetzen(false); },
        [this] {
            return RechteSeite::Seite{QStringLiteral("text"),
                                      [this] { return static_cast<QWidget*>(new ProjekteTextBlatt(daten_, alle())); }};
        },
        this);
    aussen->addWidget(seite_);

    auto* alsText = new QAction(Symbole::icon("text.alignleft"), QStringLiteral("Als Text bearbeiten"), this);
    alsText->setObjectName("alsText");
    alsText->setToolTip(QStringLiteral("Die ganze Struktur als eingerückte Liste tippen"));
    connect(alsText, &QAction::triggered, this, [this] { textBlattSetzen(true); });
    Leiste::hinzufuegen(this, alsText, Leiste::Platz::primaer);
    auto* neuAktion = new QAction(Symbole::icon("plus"), QStringLiteral("Neue Kategorie"), this);
    neuAktion->setObjectName("neueKategorie");
    neuAktion->setToolTip(QStringLiteral("Neue Kategorie auf oberster Ebene"));
    // An empty path stands for the top level; the menu passes the parent's path instead.
    connect(neuAktion, &QAction::triggered, this, [this] { aktionSetzen({Aktion::Art::neu, {}}); });
    Leiste::hinzufuegen(this, neuAktion, Leiste::Platz::primaer);

    // Both signals are needed, because the paths and the open counts depend on the tasks as well
    // as on the stored tree.
    connect(&daten_, &TilomaDaten::aufgabenChanged, this, &ProjekteEinstellungen::neu);
    connect(&daten_, &TilomaDaten::projekteChanged, this, &ProjekteEinstellungen::neu);
    neu();
}

// The list the view shows and its edits start from. It is computed anew on each call, so an action
// works on the current store and not on the rows on screen.
ProjekteEinstellungen::Pfade ProjekteEinstellungen::alle() const {
    return Projekte::allePfade(daten_.projekte().pfade, daten_.aufgaben());
}

void ProjekteEinstellungen::neu() {
    const Pfade a = alle();
    std::vector<ProjekteModell::Zeile> zeilen;
    zeilen.reserve(a.size());
    for (const Pfad& p : a) zeilen.push_back({p, KategorieKnoten::anzahlOffen(daten_.aufgaben(), p)});
    modell_->setzen(std::move(zeilen));
    Leiste::titelSetzen(this, QStringLiteral("Aufgaben: Projekte"), QString::number(a.size()) + QStringLiteral(" Kategorien"));
}

// Takes the new tasks, or nothing when the change concerns the tree alone. If the tasks are absent
// or equal to the stored ones, the tree is written at once; otherwise it waits for the result of
// the task write.
void ProjekteEinstellungen::schreiben(const std::optional<std::vector<Aufgabe>>& aufgaben, const Pfade& pfade) {
    // The tree only once the tasks are written: a failed task write leaves it as it was,
    // so tree and tasks never disagree.
    if (!aufgaben || *aufgaben == daten_.aufgaben()) {
        daten_.projekteSchreiben(Projektbaum{pfade});
        return;
    }
    // Should the callback run after this widget is gone, the pointer is null and no dead object is
    // touched. The paths are captured by value for the same reason.
    QPointer<ProjekteEinstellungen> selbst(this);
    daten_.aufgabenSchreiben(*aufgaben, [selbst, pfade](bool geschrieben) {
        if (selbst && geschrieben) selbst->daten_.projekteSchreiben(Projektbaum{pfade});
    });
}

// Opens the name dialog for adding or renaming. The dialog is built on first use and reused, so
// its connections are made once and learn from aktion_ what the current run is for.
void ProjekteEinstellungen::aktionSetzen(const Aktion& a) {
    aktion_ = a;
    if (!dialog_) {
        dialog_ = new QDialog(this);
        dialog_->setObjectName("namenDialog");
        dialog_->setWindowModality(Qt::WindowModal);
        auto* v = new QVBoxLayout(dialog_);
        feld_ = new QLineEdit(dialog_);
        feld_->setPlaceholderText(QStringLiteral("Name"));
        v->addWidget(feld_);
        auto* knoepfe = new QDialogButtonBox(dialog_);
        knoepfe->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
        auto* sichernKnopf = knoepfe->addButton(QStringLiteral("Sichern"), QDialogButtonBox::AcceptRole);
        sichernKnopf->setDefault(true);
        v->addWidget(knoepfe);
        connect(knoepfe, &QDialogButtonBox::accepted, dialog_, &QDialog::accept);
        connect(knoepfe, &QDialogButtonBox::rejected, dialog_, &QDialog::reject);
        // open() does not block, so the answer arrives here. The action is cleared after saving as
        // well as after cancelling, and sichern without an action does nothing.
        connect(dialog_, &QDialog::finished, this, [this](int ergebnis) {
            if (ergebnis == QDialog::Accepted) sichern(feld_->text());
            aktion_.reset();
        });
    }
    dialog_->setWindowTitle(a.art == Aktion::Art::umbenennen ? QStringLiteral("Kategorie umbenennen")
                            : a.pfad.empty()                 ? QStringLiteral("Neue Kategorie")
                                                             : QStringLiteral("Neue Unterkategorie"));
    // The field still holds the text of the last run, so it is set each time: to the old name for
    // a rename, to empty for a new category.
    feld_->setText(a.art == Aktion::Art::umbenennen && !a.pfad.empty() ? qt(a.pfad.back()) : QString());
    dialog_->open();
}

// Carries out the pending action with the typed name. A rename may change the paths stored in
// tasks and so passes both results on.
void ProjekteEinstellungen::sichern(const QString& text) {
    if (!aktion_) return;
    const Aktion a = *aktion_;
    if (a.art == Aktion::Art::umbenennen) {
        auto [pfade, aufgaben] = Projekte::umbenennen(a.pfad, utf8(text), alle(), daten_.aufgaben());
        schreiben(aufgaben, pfade);
    } else {
        // A new category touches no task, so only the tree is written.
        schreiben(std::nullopt, Projekte::hinzufuegen(utf8(text), a.pfad, alle()));
    }
}

// A negative offset moves the category up, a positive one down. The tasks stay as they are.
void ProjekteEinstellungen::bewegen(const Pfad& pfad, int versatz) {
    schreiben(std::nullopt, Projekte::reihenfolgeAendern(pfad, versatz, alle()));
}

// Collects the places the category may move to, each with its menu text. An empty path stands for
// the top level.
std::vector<std::pair<QString, ProjekteEinstellungen::Pfad>> ProjekteEinstellungen::ziele(const Pfad& pfad) const {
    std::vector<std::pair<QString, Pfad>> r;
    const Pfade a = alle();
    // A category with a single level is at the top already, so the entry would change nothing.
    if (pfad.size() >= 2) r.emplace_back(QStringLiteral("Oberste Ebene"), Pfad{});
    // The parent is the path without its last level: {"A", "B"} gives {"A"}. For an empty path
    // nothing is subtracted, since end() - 1 would lie before the beginning.
    const Pfad eltern(pfad.begin(), pfad.end() - (pfad.empty() ? 0 : 1));
    for (const Pfad& t : a) {
        if (t == eltern) continue;
        // A trial run whose result is thrown away: a target is offered only if the move would
        // succeed, so the rules for it stay in Projekte.
        if (Projekte::verschieben(pfad, t, a, daten_.aufgaben())) r.emplace_back(pfadText(t), t);
    }
    return r;
}

void ProjekteEinstellungen::verschiebeNach(const Pfad& pfad, const Pfad& ziel) {
    // Computed again from the current store, which may have changed since the menu was built; if
    // the move is no longer possible, nothing is written.
    auto e = Projekte::verschieben(pfad, ziel, alle(), daten_.aufgaben());
    if (!e) return;
    // The result holds the tree first and the tasks second, while schreiben expects them the other
    // way round.
    schreiben(e->second, e->first);
}

void ProjekteEinstellungen::loeschenFragen(const Pfad& pfad) {
    Meldung m;
    m.text = QStringLiteral("Kategorie „") + pfadText(pfad) + QStringLiteral("“ löschen?");
    m.informativ = QStringLiteral("Die Aufgaben der Kategorie und darunter kommen in die übergeordnete Kategorie.");
    // The order counts: the handler below takes button 0 as the consent to delete.
    m.knoepfe = {QStringLiteral("Löschen"), QStringLiteral("Abbrechen")};
    QPointer<ProjekteEinstellungen> selbst(this);
    Rueckfrage::stellen(
        window(), melder_, m,
        [selbst, pfad](int knopf) {
            if (selbst && knopf == 0) selbst->loeschenBestaetigen(pfad);
        },
        0);
}

void ProjekteEinstellungen::loeschenBestaetigen(const Pfad& pfad) {
    // The result is computed only after the confirmation, so changes made while the question was
    // open are included.
    auto [pfade, aufgaben] = Projekte::entfernen(pfad, alle(), daten_.aufgaben());
    schreiben(aufgaben, pfade);
}

// Builds the menu for one category, both for the right click and for the click on the row's
// symbol. The caller shows it and sees to its deletion. The entries capture the path by value,
// because the rows may be rebuilt while the menu is open.
QMenu* ProjekteEinstellungen::menue(const Pfad& pfad, QWidget* eltern) {
    auto* m = new QMenu(eltern);
    QAction* unter = m->addAction(QStringLiteral("Unterkategorie hinzufügen …"));
    // At the deepest level the entry stays visible but disabled.
    unter->setEnabled(pfad.size() < Projekte::maxEbenen);
    connect(unter, &QAction::triggered, this, [this, pfad] { aktionSetzen({Aktion::Art::neu, pfad}); });
    connect(m->addAction(QStringLiteral("Umbenennen …")), &QAction::triggered, this,
            [this, pfad] { aktionSetzen({Aktion::Art::umbenennen, pfad}); });
    m->addSeparator();
    connect(m->addAction(QStringLiteral("Nach oben")), &QAction::triggered, this, [this, pfad] { bewegen(pfad, -1); });
    connect(m->addAction(QStringLiteral("Nach unten")), &QAction::triggered, this, [this, pfad] { bewegen(pfad, 1); });
    QMenu* ziel = m->addMenu(QStringLiteral("Verschieben unter …"));
    // The targets are determined once, while the menu is built. The double "&" keeps a category
    // such as "A & B" readable.
    for (const auto& [text, t] : ziele(pfad))
        connect(ziel->addAction(menueText(text)), &QAction::triggered, this,
                [this, pfad, t = t] { verschiebeNach(pfad, t); });
    m->addSeparator();
    QAction* loeschen = m->addAction(QStringLiteral("Löschen …"));
    loeschen->setObjectName("loeschen");
    connect(loeschen, &QAction::triggered, this, [this, pfad] { loeschenFragen(pfad); });
    return m;
}

void ProjekteEinstellungen::textBlattSetzen(bool an) {
    if (an == textBlatt_) return;
    // The flag has to be set before the refresh, because seite_ reads it through the callback
    // given in the constructor.
    textBlatt_ = an;
    seite_->aktualisieren();
}

bool ProjekteEinstellungen::eventFilter(QObject* o, QEvent* e) {
    if (o == liste_->viewport() && e->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(e);
        const QPoint p = me->position().toPoint();
        const QModelIndex i = liste_->indexAt(p);
        // The strip is 28 + 8 = 36 pixels wide, the 8 being the delegate's right margin. In a
        // viewport of 300 pixels it begins at x = 264, and the symbol lies inside it.
        if (me->button() == Qt::LeftButton && i.isValid() && p.x() >= liste_->viewport()->width() - menueBreite - 8) {
            QMenu* m = menue(modell_->zeilen()[static_cast<std::size_t>(i.row())].pfad, this);
            m->setAttribute(Qt::WA_DeleteOnClose);
            m->popup(liste_->viewport()->mapToGlobal(p));
            // The release is consumed here, so the list does not handle it as well.
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

// --- text pane ---------------------------------------------------------------

ProjekteTextBlatt::ProjekteTextBlatt(TilomaDaten& daten, std::vector<std::vector<std::string>> pfade, QWidget* eltern)
    : QWidget(eltern), daten_(daten) {
    setObjectName("ProjekteTextBlatt");
    setMinimumWidth(380);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 16, 16, 16);
    v->setSpacing(10);
    auto* kopf = new QLabel(QStringLiteral("Struktur der Projekte"), this);
    QFont kf = kopf->font();
    kf.setBold(true);
    kopf->setFont(kf);
    v->addWidget(kopf);
    auto* hilfe = new QLabel(QStringLiteral("Eine Kategorie je Zeile, jede Ebene zwei Leerzeichen eingerückt (bis vier "
                                            "Ebenen). Die Reihenfolge hier ist die Reihenfolge in der Seitenleiste. "
                                            "Kategorien, in denen noch Aufgaben liegen, bleiben auch ohne Zeile erhalten."),
                             this);
    hilfe->setWordWrap(true);
    hilfe->setForegroundRole(QPalette::PlaceholderText);
    v->addWidget(hilfe);
    editor_ = new QPlainTextEdit(this);
    editor_->setObjectName("text");
    editor_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    editor_->setMinimumHeight(320);
    // The text is a snapshot taken when the pane is built; later changes in the store do not show
    // up in the editor.
    editor_->setPlainText(qt(Projekte::text(pfade)));
    v->addWidget(editor_, 1);
    auto* zeile = new QHBoxLayout;
    zeile->addStretch(1);
    auto* abbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    abbrechen->setObjectName("abbrechen");
    auto* ok = new QPushButton(QStringLiteral("Übernehmen"), this);
    ok->setObjectName("uebernehmen");
    ok->setDefault(true);
    zeile->addWidget(abbrechen);
    zeile->addWidget(ok);
    v->addLayout(zeile);
    // The way to close is looked up on the click and not here, because ProjekteEinstellungen
    // creates this widget without a parent and it sits in no pane yet.
    connect(abbrechen, &QPushButton::clicked, this, [this] { SeiteSchliessen::fuer(this).aktion(); });
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape works while the focus is in this pane, the editor included, but not from the list
    // beside it.
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, [this] { SeiteSchliessen::fuer(this).aktion(); });
    connect(ok, &QPushButton::clicked, this, &ProjekteTextBlatt::uebernehmen);
}

// Replaces the stored tree with the typed one. The tasks are not rewritten, so a retyped name is a
// new category and not a rename: tasks keep their old path.
void ProjekteTextBlatt::uebernehmen() {
    const auto pfade = Projekte::ausText(utf8(editor_->toPlainText()));
    // The tasks' own categories are merged in, so one that still holds tasks survives even if its
    // line was deleted.
    daten_.projekteSchreiben(Projektbaum{Projekte::allePfade(pfade, daten_.aufgaben())});
    // Closing comes last, since the pane may not outlive it.
    SeiteSchliessen::fuer(this).aktion();
}
