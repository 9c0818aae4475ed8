/*
 * Turns the two suggestion tables into rows and shows, per row, the computed amount beside the
 * amount that will be handed over. The overrides live in a separate map keyed by row id, so they
 * can be exchanged without touching the rows. An edit runs from the delegate through setData to a
 * signal and changes nothing here; the new text appears only once the listener calls werteSetzen.
 * Display and detail line both read an override through gespeichert, so they agree on whether it
 * counts.
 */
#include "Brovane/budget/BudgetVorschlagModell.h"

#include <QLineEdit>
#include <QPalette>
#include <charconv>

#include "Brovane/ansicht/Text.h"
#include "Brovane/ansicht/Zahlfeld.h"
#include "Brovane/ansicht/Zahlzelle.h"
#include "Brovane/budget/BudgetPostenModell.h"
#include "core/basis/Dezimal.h"
#include "core/basis/Unicode.h"
#include "core/basis/Zahleingabe.h"

BudgetVorschlagModell::BudgetVorschlagModell(QObject* eltern) : QAbstractTableModel(eltern) {}

std::vector<BudgetVorschlagModell::Zeile> BudgetVorschlagModell::zeilenAus(const Tabelle& einnahmen,
                                                                         const Tabelle& ausgaben) {
    std::vector<Zeile> z;
    for (const Tabelle* t : {&einnahmen, &ausgaben})
        for (const auto& r : t->zeilen) {
            if (r.size() < 4) continue;
            Zeile n{r[0], r[1], r[2], 1, t == &einnahmen};
            const std::string_view m = Unicode::trimmen(r[3]);
            long long wert = 0;
            const auto [ende, fehler] = std::from_chars(m.data(), m.data() + m.size(), wert);
            // The number must fill the whole trimmed cell. "3" gives 3, while "3x", an empty cell
            // or a value too large for the type leaves the default of 1.
            if (fehler == std::errc() && ende == m.data() + m.size() && !m.empty()) n.monate = wert;
            z.push_back(std::move(n));
        }
    return z;
}

QString BudgetVorschlagModell::artText(const Zeile& z) {
    QString t = z.einnahme ? "Einnahme" : "Ausgabe";
    // A value of 1, and also 0 or a negative one, adds no rhythm: the text stays "Ausgabe".
    if (z.monate >= 2) t += " · alle " + QString::number(z.monate) + " Monate";
    return t;
}

// Rows and overrides change inside one reset, so a view never sees new rows paired with old
// overrides.
void BudgetVorschlagModell::setzen(std::vector<Zeile> zeilen, std::map<std::string, std::string> werte) {
    beginResetModel();
    zeilen_ = std::move(zeilen);
    werte_ = std::move(werte);
    endResetModel();
}

void BudgetVorschlagModell::werteSetzen(std::map<std::string, std::string> werte) {
    werte_ = std::move(werte);
    // No reset here, so selection and scroll position survive. The check for rows matters because
    // with none the last index would be row -1 and invalid.
    if (!zeilen_.empty()) emit dataChanged(index(0, vorschlag), index(rowCount() - 1, vorschlag));
}

int BudgetVorschlagModell::rowCount(const QModelIndex& e) const {
    return e.isValid() ? 0 : static_cast<int>(zeilen_.size());
}

int BudgetVorschlagModell::columnCount(const QModelIndex& e) const { return e.isValid() ? 0 : spalten; }

QVariant BudgetVorschlagModell::data(const QModelIndex& index, int rolle) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Zeile& z = zeilen_[static_cast<std::size_t>(index.row())];
    const auto wert = werte_.find(z.id);
    switch (index.column()) {
        case posten:
            if (rolle == Qt::DisplayRole) return qt(z.name);
            if (rolle == BudgetPostenModell::detailRolle) {
                // An override the hand-over cannot take: the row says so, and shows what goes instead.
                if (wert != werte_.end())
                    if (const auto e = BudgetVorschlagDelegat::gespeichert(wert->second); !e.wert)
                        return artText(z) + QStringLiteral(" · \u201E") + qt(wert->second) +
                               QStringLiteral("\u201C wird nicht \u00FCbergeben: ") + e.fehler;
                return artText(z);
            }
            break;
        case errechnet:
            if (rolle == Qt::DisplayRole) return qt(z.errechnet);
            if (rolle == Qt::ForegroundRole) return QPalette().brush(QPalette::PlaceholderText);
            if (rolle == Qt::TextAlignmentRole) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
            break;
        case vorschlag: {
            // What the hand-over writes: the override as read, else the computed amount.
            const auto ueber = wert != werte_.end() ? BudgetVorschlagDelegat::gespeichert(wert->second).wert : std::nullopt;
            // Editing starts from the text on display. An override that cannot be read leaves
            // ueber empty, so the computed amount appears here while the detail line names the
            // refused text.
            if (rolle == Qt::DisplayRole || rolle == Qt::EditRole) return qt(ueber ? ueber->text() : z.errechnet);
            // An override stands out in the accent colour.
            if (rolle == Qt::ForegroundRole && ueber) return QPalette().brush(QPalette::Highlight);
            if (rolle == Qt::TextAlignmentRole) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
            if (rolle == Qt::AccessibleTextRole) return QString("Vorschlag");
            break;
        }
        default: break;
    }
    return {};
}

bool BudgetVorschlagModell::setData(const QModelIndex& index, const QVariant& wert, int rolle) {
    if (!index.isValid() || index.row() >= rowCount() || index.column() != vorschlag || rolle != Qt::EditRole)
        return false;
    // True means only that the text was passed on. zeilen_ and werte_ stay as they are, and no
    // dataChanged is sent from here.
    emit vorschlagGesetzt(index.row(), wert.toString());
    return true;
}

Qt::ItemFlags BudgetVorschlagModell::flags(const QModelIndex& index) const {
    // The flags leave out ItemIsSelectable, so cells can be used but not selected.
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    if (index.column() == vorschlag) f |= Qt::ItemIsEditable;
    return f;
}

QVariant BudgetVorschlagModell::headerData(int abschnitt, Qt::Orientation richtung, int rolle) const {
    if (richtung != Qt::Horizontal) return {};
    if (rolle == Qt::DisplayRole) {
        if (abschnitt == posten) return QString("Posten");
        if (abschnitt == errechnet) return QString("Errechnet");
        if (abschnitt == vorschlag) return QString("Vorschlag");
    }
    if (rolle == Qt::TextAlignmentRole)
        return QVariant((abschnitt == posten ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    return {};
}

Zahlregel BudgetVorschlagDelegat::regel() {
    Zahlregel r = Zahlregel::fuerBetrag(false);
    r.bereich = Zahlregel::Bereich::nichtNegativ;
    r.leerErlaubt = true;
    return r;
}

// Two readings in a fixed order, the field's own first. That order decides ambiguous texts:
// "3.112" already succeeds as 3112 and never reaches the decimal reading.
Zahlregel::Ergebnis BudgetVorschlagDelegat::gespeichert(const std::string& text) {
    const Zahlregel r = regel();
    Zahlregel::Ergebnis e = r.pruefen(qt(text));
    if (e.gueltig()) return e;
    std::string punkt(Unicode::trimmen(text));
    // Puts a zero before a leading point, so ".5" is read as "0.5".
    if (punkt.starts_with('.')) punkt.insert(0, "0");
    // The decimal is written out in the field's notation and checked once more, so the second
    // reading cannot get round the rule. "-40" parses as a decimal and still comes back refused.
    if (const auto d = Dezimal::lesen(punkt)) return r.pruefen(qt(Zahleingabe::text(*d, -1)));
    // Neither reading worked; the first result is returned because its error refers to the text as
    // it was stored.
    return e;
}

QWidget* BudgetVorschlagDelegat::createEditor(QWidget* eltern, const QStyleOptionViewItem&, const QModelIndex&) const {
    // The editor uses the same rule as gespeichert, so typed and stored amounts are held to the
    // same limits.
    auto* feld = Zahlzelle::feld(eltern, regel());
    feld->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    feld->setAccessibleName("Vorschlag");
    return feld;
}

void BudgetVorschlagDelegat::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* feld = qobject_cast<QLineEdit*>(editor)) feld->setText(index.data(Qt::EditRole).toString());
}

void BudgetVorschlagDelegat::setModelData(QWidget* editor, QAbstractItemModel* modell, const QModelIndex& index) const {
    // Must come before the write: a refused text would otherwise be reported as a suggestion.
    if (abgelehnt(editor)) return;
    if (auto* feld = qobject_cast<QLineEdit*>(editor)) modell->setData(index, feld->text(), Qt::EditRole);
}
