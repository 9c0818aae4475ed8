/*
 * Records what a view shows (scroll positions, selected rows, marked choices) and restores it on a
 * view whose content may arrive later. lesen finds widgets by keys made of type, name and order,
 * not by pointers, so the stand can be applied to a rebuilt view. anwenden attaches a
 * Nachfuehrung, which retries on a timer: pickers and rows first, then check boxes and combo
 * boxes, then scroll positions, as the earlier choices may create the later content. It ends when
 * all is placed, when the user acts in the view, or when the time is up. lesen also asks a running
 * Nachfuehrung for what is still open.
 */
#include "Brovane/ansicht/Ansichtsstand.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QItemSelectionModel>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <QWidgetAction>
#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "Brovane/ansicht/SegmentAuswahl.h"

namespace {

// Marks the controls whose choice is kept. Scroll positions and selections need no mark.
constexpr const char* behaltenEigenschaft = "ansichtsstandWahl";
constexpr const char* obenEigenschaft = "ansichtsstandOben";
// How long content that arrives later still gets the stand.
constexpr int wartenMs = 5000;
constexpr int schrittMs = 30;
// A position that holds this many steps has outlasted the layout of new content.
constexpr int ruhigeSchritte = 3;

// The widgets of the view, its toolbar items (which the toolbar has taken in) included,
// in the order they were made.
std::vector<QWidget*> alleWidgets(const QWidget* wurzel) {
    std::vector<QWidget*> alle;
    auto dazu = [&alle](QWidget* w) {
        if (std::find(alle.begin(), alle.end(), w) == alle.end()) alle.push_back(w);
    };
    dazu(const_cast<QWidget*>(wurzel));
    for (QWidget* w : wurzel->findChildren<QWidget*>()) dazu(w);
    // A copy, because dazu appends to alle, which would invalidate a loop running over it.
    const std::vector<QWidget*> innen = alle;
    for (QWidget* w : innen)
        for (QAction* a : w->actions())
            if (auto* wa = qobject_cast<QWidgetAction*>(a); wa && wa->defaultWidget()) {
                dazu(wa->defaultWidget());
                for (QWidget* k : wa->defaultWidget()->findChildren<QWidget*>()) dazu(k);
            }
    return alle;
}

// A popup's list (a choice box's) is no part of what the view shows.
bool imPopup(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p)) return true;
    return false;
}

// The elements of one kind with their keys: type, name and how many before had both.
template <class T>
std::vector<std::pair<QString, T*>> elemente(const QWidget* wurzel) {
    // Builds keys such as "QTreeView/liste#0" and "QTreeView/liste#1" for two trees of the same
    // name. The number depends on creation order, so a rebuilt view must create equal widgets in
    // the same order for the keys to match.
    std::vector<std::pair<QString, T*>> r;
    std::map<QString, int> gezaehlt;
    for (QWidget* w : alleWidgets(wurzel)) {
        auto* t = qobject_cast<T*>(w);
        // Skipped before counting, so popup lists do not shift the numbers of the others.
        if (!t || imPopup(t)) continue;
        const QString art = QString::fromLatin1(t->metaObject()->className()) + QLatin1Char('/') + t->objectName();
        r.emplace_back(art + QLatin1Char('#') + QString::number(gezaehlt[art]++), t);
    }
    return r;
}

template <class T>
T* finden(const QWidget* wurzel, const QString& schluessel) {
    // Searched anew on each call: content may be rebuilt between two steps, and a stored pointer
    // could dangle.
    for (const auto& [s, t] : elemente<T>(wurzel))
        if (s == schluessel) return t;
    return nullptr;
}

QString ersteSpalte(const QAbstractItemModel* m, int zeile, const QModelIndex& eltern) {
    return m->index(zeile, 0, eltern).data(Qt::DisplayRole).toString();
}

// Describes a row by the texts from the root down to it, and at each level by how many earlier
// siblings have the same text. In a list A, B, B the last row becomes path {B} with occurrence
// {1}, which still finds it after rows with other texts were added.
Ansichtsstand::Zeile zeileVon(const QModelIndex& index) {
    Ansichtsstand::Zeile z;
    for (QModelIndex i = index.siblingAtColumn(0); i.isValid(); i = i.parent()) {
        const QString text = i.data(Qt::DisplayRole).toString();
        int vorher = 0;
        for (int r = 0; r < i.row(); ++r)
            if (ersteSpalte(i.model(), r, i.parent()) == text) ++vorher;
        // The loop climbs from the row to the root, so both lists grow at the front.
        z.pfad.prepend(text);
        z.vorkommen.insert(z.vorkommen.begin(), vorher);
    }
    return z;
}

// The reverse of zeileVon. For {B} with {1} in A, B, B, the first B is counted as 0 and passed
// over, and the second matches. If one level is not found, the whole row counts as gone.
QModelIndex indexVon(const QAbstractItemModel* m, const Ansichtsstand::Zeile& z) {
    QModelIndex eltern;
    for (int stufe = 0; stufe < z.pfad.size(); ++stufe) {
        int gesehen = 0;
        QModelIndex gefunden;
        for (int r = 0; r < m->rowCount(eltern) && !gefunden.isValid(); ++r)
            if (ersteSpalte(m, r, eltern) == z.pfad[stufe] && gesehen++ == z.vorkommen[static_cast<std::size_t>(stufe)])
                gefunden = m->index(r, 0, eltern);
        if (!gefunden.isValid()) return {};
        eltern = gefunden;
    }
    return eltern;
}

// The row of a list that carries `schluessel` in the key role, at any depth.
QModelIndex schluesselIndex(const QAbstractItemModel* m, const QString& schluessel, const QModelIndex& eltern = {}) {
    for (int r = 0; r < m->rowCount(eltern); ++r) {
        const QModelIndex i = m->index(r, 0, eltern);
        if (i.data(Ansichtsstand::schluesselRolle).toString() == schluessel) return i;
        if (m->hasChildren(i))
            if (QModelIndex k = schluesselIndex(m, schluessel, i); k.isValid()) return k;
    }
    return {};
}

// Where the scroll bar stands when the key's row is at the top, scrolled `versatz` past its edge.
std::optional<int> obenWert(QAbstractScrollArea* s, const Ansichtsstand::Rolle& r) {
    auto* v = qobject_cast<QAbstractItemView*>(s);
    // Without a model or a key there is no row to aim for, and the caller falls back to the stored
    // bar value.
    if (!v || !v->model() || r.oben.isEmpty()) return std::nullopt;
    const QModelIndex i = schluesselIndex(v->model(), r.oben);
    if (!i.isValid()) return std::nullopt;
    // Measured by scrolling there; the bars go back, the caller places them.
    QScrollBar* leiste = v->verticalScrollBar();
    QScrollBar* quer = v->horizontalScrollBar();
    const int vorher = leiste->value();
    const int querVorher = quer->value();
    v->scrollTo(i, QAbstractItemView::PositionAtTop);
    int wert = leiste->value();
    // versatz is in pixels, so it is added only when the bar counts pixels too: a row edge at 200
    // with 7 gives 207, capped at the bar's maximum.
    if (v->verticalScrollMode() == QAbstractItemView::ScrollPerPixel) wert = std::min(wert + r.versatz, leiste->maximum());
    leiste->setValue(vorher);
    quer->setValue(querVorher);
    return wert;
}

// Places the stand on a view and follows its content for a while.
class Nachfuehrung : public QObject {
public:
    Nachfuehrung(QWidget* ziel, Ansichtsstand::Stand stand) : QObject(ziel), ziel_(ziel), stand_(std::move(stand)) {
        // One counter per scroll position, in the same order as stand_.rollen; both are read with
        // the same index.
        ruhig_.assign(stand_.rollen.size(), 0);
        uhr_.start();
        qApp->installEventFilter(this);
        connect(&takt_, &QTimer::timeout, this, &Nachfuehrung::schritt);
        // Started before the first step, so that the timer is also stopped if that step already
        // finishes everything.
        takt_.start(schrittMs);
        schritt();
    }

    // What is still to be placed takes the place of what the view shows: a reload before the
    // view is laid out, or before its content has come, reads the user's stand, not the view's
    // first rows. A position the user has moved since has ended the carrying over.
    void offenesEintragen(Ansichtsstand::Stand& st) const {
        // deleteLater leaves the object among the view's children for a moment; a finished one
        // must add nothing.
        if (fertig_) return;
        for (std::size_t i = 0; i < stand_.rollen.size(); ++i)
            if (ruhig_[i] < ruhigeSchritte) eintragen(st.rollen, stand_.rollen[i]);
        for (const Ansichtsstand::Segment& s : stand_.segmente) eintragen(st.segmente, s);
        for (const Ansichtsstand::Zeilen& z : stand_.auswahl) eintragen(st.auswahl, z);
        for (const Ansichtsstand::Haken& h : stand_.haken) eintragen(st.haken, h);
        for (const Ansichtsstand::Feld& f : stand_.felder) eintragen(st.felder, f);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        switch (e->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::KeyPress:
            case QEvent::Wheel: {
                // The user acts in the view: from now on what they do counts.
                auto* w = qobject_cast<QWidget*>(o);
                // Being installed on the application, the filter sees events of unrelated widgets
                // too and has to narrow them down. Toolbar items are checked separately because
                // they are no longer below the view in the widget tree.
                if (w && ziel_ && !fertig_ && (w == ziel_ || ziel_->isAncestorOf(w) || gehoertZurLeiste(w))) beenden();
                break;
            }
            default: break;
        }
        // Events are only observed and go on to their receiver.
        return false;
    }

private:
    template <class T>
    static void eintragen(std::vector<T>& liste, const T& wert) {
        // The key decides: an entry with the same key is replaced, otherwise the value is
        // appended, so no key appears twice through this call.
        const auto it = std::find_if(liste.begin(), liste.end(), [&](const T& t) { return t.schluessel == wert.schluessel; });
        if (it == liste.end())
            liste.push_back(wert);
        else
            *it = wert;
    }

    bool gehoertZurLeiste(QWidget* w) const {
        for (QWidget* e : alleWidgets(ziel_))
            if (e == w) return true;
        return false;
    }

    // One attempt at everything still open. An entry stays in its list while its widget is missing
    // or has no content yet; once there was something to apply it to, it is removed, even if the
    // stored value no longer exists there.
    void schritt() {
        if (fertig_ || !ziel_) return;
        bool gewechselt = false;
        for (auto it = stand_.segmente.begin(); it != stand_.segmente.end();) {
            SegmentAuswahl* a = finden<SegmentAuswahl>(ziel_, it->schluessel);
            if (!a || a->anzahl() == 0) {
                ++it;
                continue;
            }
            const int i = static_cast<int>(a->segmente().indexOf(it->text));
            // Looked up by text, so a picker with reordered segments still gets the right one. An
            // unknown text gives -1 and the picker stays as it is.
            if (i >= 0 && i != a->gewaehlt())
                for (QAbstractButton* b : a->findChildren<QAbstractButton*>())
                    if (b->text() == it->text) {
                        // As the user chooses: the view follows the picker's signal.
                        b->click();
                        gewechselt = true;
                        break;
                    }
            it = stand_.segmente.erase(it);
        }
        for (auto it = stand_.auswahl.begin(); it != stand_.auswahl.end();) {
            QAbstractItemView* v = finden<QAbstractItemView>(ziel_, it->schluessel);
            QAbstractItemModel* m = v ? v->model() : nullptr;
            // An empty model may still be loading, so the selection waits.
            if (!m || !v->selectionModel() || m->rowCount() == 0) {
                ++it;
                continue;
            }
            QItemSelectionModel* sm = v->selectionModel();
            QItemSelection wahl;
            QModelIndex erste;
            bool schonSo = true;
            for (const Ansichtsstand::Zeile& z : it->zeilen) {
                const QModelIndex i = indexVon(m, z);
                // Rows that are gone are passed over; the remaining ones are still selected.
                if (!i.isValid()) continue;
                if (!erste.isValid()) erste = i;
                wahl.select(i, i);
                schonSo = schonSo && sm->isSelected(i);
            }
            // If the stored rows are selected already and the first of them is current, nothing is
            // touched, which spares the view needless selection signals.
            if (erste.isValid() && (!schonSo || sm->currentIndex().siblingAtColumn(0) != erste)) {
                // The stored indexes lie in column 0; the Rows flag widens them to full rows.
                // NoUpdate is zero and adds nothing to the command.
                const auto art = v->selectionBehavior() == QAbstractItemView::SelectRows ? QItemSelectionModel::Rows
                                                                                       : QItemSelectionModel::NoUpdate;
                // Moves the current row without selecting, so that the selection changes in one go
                // with the next call.
                sm->setCurrentIndex(erste, QItemSelectionModel::NoUpdate);
                sm->select(wahl, QItemSelectionModel::ClearAndSelect | art);
                gewechselt = true;
            }
            it = stand_.auswahl.erase(it);
        }
        // The boxes may belong to content that a picker or a chosen row builds: they come after.
        if (!gewechselt && stand_.segmente.empty() && stand_.auswahl.empty()) {
            for (auto it = stand_.haken.begin(); it != stand_.haken.end();) {
                QAbstractButton* b = finden<QAbstractButton>(ziel_, it->schluessel);
                if (!b) {
                    ++it;
                    continue;
                }
                // A box that cannot be checked or is disabled is left as it is, and its entry is
                // still removed.
                if (b->isCheckable() && b->isEnabled() && b->isChecked() != it->an) {
                    b->click();
                    gewechselt = true;
                }
                it = stand_.haken.erase(it);
            }
            for (auto it = stand_.felder.begin(); it != stand_.felder.end();) {
                QComboBox* f = finden<QComboBox>(ziel_, it->schluessel);
                if (!f || f->count() == 0) {
                    ++it;
                    continue;
                }
                const int i = f->findText(it->text);
                if (i >= 0 && i != f->currentIndex() && f->isEnabled()) {
                    // As the user picks: the view follows the box's signal.
                    f->setCurrentIndex(i);
                    // setCurrentIndex alone does not send activated, which Qt reserves for a
                    // choice by the user, so it is emitted here.
                    emit f->activated(i);
                    gewechselt = true;
                }
                it = stand_.felder.erase(it);
            }
        }
        // A new choice builds new content: the positions are placed once it is laid out.
        if (gewechselt) {
            // Positions that had already settled start again too, since the new content may have
            // moved them.
            std::fill(ruhig_.begin(), ruhig_.end(), 0);
            return;
        }
        const bool zuEnde = uhr_.elapsed() >= wartenMs;
        bool alle = stand_.segmente.empty() && stand_.auswahl.empty() && stand_.haken.empty() && stand_.felder.empty();
        std::map<QString, QAbstractScrollArea*> flaechen;
        // Collecting the scroll areas walks all widgets, so it is skipped once all positions have
        // settled.
        if (std::find_if(ruhig_.begin(), ruhig_.end(), [](int n) { return n < ruhigeSchritte; }) != ruhig_.end())
            for (const auto& [schluessel, f] : elemente<QAbstractScrollArea>(ziel_)) flaechen[schluessel] = f;
        for (std::size_t i = 0; i < stand_.rollen.size(); ++i) {
            if (ruhig_[i] >= ruhigeSchritte) continue;
            const Ansichtsstand::Rolle& r = stand_.rollen[i];
            const auto gefunden = flaechen.find(r.schluessel);
            QAbstractScrollArea* s = gefunden == flaechen.end() ? nullptr : gefunden->second;
            QScrollBar* h = s ? s->horizontalScrollBar() : nullptr;
            QScrollBar* v = s ? s->verticalScrollBar() : nullptr;
            // The row with the stored key takes precedence over the raw bar value, so rows
            // inserted above it do not shift what the user sees.
            const int ziel = s ? obenWert(s, r).value_or(r.v) : r.v;
            if (s && v->value() == ziel && h->value() == r.h) {
                // Placed, and still there a few steps later: content laid out anew kept it.
                ++ruhig_[i];
            } else if (s && ((v->maximum() >= ziel && h->maximum() >= r.h) || zuEnde)) {
                // Set once the range is large enough. With a stored 800 and a maximum of 300,
                // setting it would stop at 300, so the step waits for more content; when the time
                // is up, the nearest possible value is accepted.
                v->setValue(ziel);
                h->setValue(r.h);
                // Back to 0 after moving: the position has to be found in place in three later
                // steps, about 90 ms, before it counts as settled.
                ruhig_[i] = zuEnde ? ruhigeSchritte : 0;
            }
            if (ruhig_[i] < ruhigeSchritte) alle = false;
        }
        if (alle || zuEnde) beenden();
    }

    void beenden() {
        // The object lives on until the event loop deletes it; the flag keeps the other methods
        // from acting in the meantime.
        fertig_ = true;
        takt_.stop();
        qApp->removeEventFilter(this);
        deleteLater();
    }

    QPointer<QWidget> ziel_;
    Ansichtsstand::Stand stand_;
    // Per position: how many steps in a row it has held.
    std::vector<int> ruhig_;
    QTimer takt_;
    QElapsedTimer uhr_;
    bool fertig_ = false;
};

}  // namespace

void Ansichtsstand::wahlBehalten(SegmentAuswahl* auswahl) { auswahl->setProperty(behaltenEigenschaft, true); }
void Ansichtsstand::wahlBehalten(QAbstractButton* haken) { haken->setProperty(behaltenEigenschaft, true); }
void Ansichtsstand::wahlBehalten(QComboBox* feld) { feld->setProperty(behaltenEigenschaft, true); }
// Takes effect only if the rows supply a text in schluesselRolle; with an empty key the plain bar
// value is used.
void Ansichtsstand::obenBehalten(QAbstractItemView* liste) { liste->setProperty(obenEigenschaft, true); }

Ansichtsstand::Stand Ansichtsstand::lesen(const QWidget* ansicht) {
    Stand st;
    if (!ansicht) return st;
    for (const auto& [s, a] : elemente<QAbstractScrollArea>(ansicht)) {
        // Also a position at the top: a chosen row put back must not scroll the list to itself.
        const QScrollBar* h = a->horizontalScrollBar();
        const QScrollBar* v = a->verticalScrollBar();
        // An area with nothing to scroll has no position worth keeping.
        if (h->value() == 0 && v->value() == 0 && h->maximum() == 0 && v->maximum() == 0) continue;
        Rolle r{s, h->value(), v->value(), {}, 0};
        if (const auto* liste = qobject_cast<const QAbstractItemView*>(a); liste && a->property(obenEigenschaft).toBool()) {
            const QModelIndex oben = liste->indexAt(QPoint(1, 1));
            if (oben.isValid()) {
                r.oben = oben.siblingAtColumn(0).data(schluesselRolle).toString();
                // The top row's edge lies above the viewport when it is partly scrolled out: a top
                // of -7 gives an offset of 7, a row starting at or below the edge gives 0.
                r.versatz = std::max(0, -liste->visualRect(oben).top());
            }
        }
        st.rollen.push_back(std::move(r));
    }
    for (const auto& [s, v] : elemente<QAbstractItemView>(ansicht)) {
        QItemSelectionModel* sm = v->selectionModel();
        if (!sm || !v->model() || v->selectionMode() == QAbstractItemView::NoSelection) continue;
        Zeilen z{s, {}};
        std::vector<QModelIndex> gesehen;
        for (const QModelIndex& i : sm->selectedIndexes()) {
            const QModelIndex erste = i.siblingAtColumn(0);
            // A row with several selected columns is recorded once, through its first column.
            if (std::find(gesehen.begin(), gesehen.end(), erste) != gesehen.end()) continue;
            gesehen.push_back(erste);
            z.zeilen.push_back(zeileVon(erste));
        }
        if (!z.zeilen.empty()) st.auswahl.push_back(std::move(z));
    }
    for (const auto& [s, a] : elemente<SegmentAuswahl>(ansicht))
        if (a->property(behaltenEigenschaft).toBool() && a->gewaehlt() >= 0)
            st.segmente.push_back({s, a->segmente().value(a->gewaehlt())});
    for (const auto& [s, b] : elemente<QAbstractButton>(ansicht))
        if (b->property(behaltenEigenschaft).toBool() && b->isCheckable()) st.haken.push_back({s, b->isChecked()});
    for (const auto& [s, f] : elemente<QComboBox>(ansicht))
        if (f->property(behaltenEigenschaft).toBool() && f->currentIndex() >= 0) st.felder.push_back({s, f->currentText()});
    // Comes last, so that values still waiting to be placed override what the view shows now. The
    // class lacks the Q_OBJECT macro, hence dynamic_cast instead of qobject_cast.
    for (QObject* k : ansicht->children())
        if (const auto* n = dynamic_cast<const Nachfuehrung*>(k)) n->offenesEintragen(st);
    return st;
}

void Ansichtsstand::anwenden(QWidget* ansicht, Stand stand) {
    if (!ansicht || stand.leer()) return;
    // Not stored anywhere: the view is its parent and deletes it, unless it finishes earlier and
    // deletes itself.
    new Nachfuehrung(ansicht, std::move(stand));
}
