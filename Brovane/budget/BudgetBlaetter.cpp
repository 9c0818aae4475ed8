/*
 * Builds two input forms that add one budget entry each and then ask the surrounding pane to
 * close. Both take their frame, buttons and shortcuts from rahmenBauen() and connect the add
 * button themselves. Every relevant change in a field or in daten_ runs pruefen(), which sets the
 * visible rows and the button state from hinzufuegenMoeglich(). hinzufuegen() repeats that test,
 * writes through daten_ and closes only if the write reports success. The income form extends a
 * copy of the settings, while the item form appends a row to the raw table.
 */
#include "Brovane/budget/BudgetBlaetter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/ansicht/Zahlfeld.h"
#include "Brovane/budget/BudgetEinnahmenModell.h"
#include "Brovane/fenster/RechteSeite.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/basis/Unicode.h"
#include "core/budget/Budget.h"

namespace {

// The same key serves for reading the old table and for writing the new one; if the two differed,
// the new row would be appended to the wrong content.
constexpr const char* postenName = "BudgetPosten";

// Note text at 85 % of the parent's font size. Plain text format keeps markup characters literal,
// and word wrap lets long notes follow the narrow form.
QLabel* klein(const QString& t, QWidget* eltern, const std::optional<QColor>& farbe = std::nullopt) {
    auto* l = new QLabel(t, eltern);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    l->setFont(f);
    if (farbe) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, *farbe);
        l->setPalette(p);
    } else {
        // Using a role instead of a fixed colour lets the grey follow the palette when the theme
        // changes.
        l->setForegroundRole(QPalette::PlaceholderText);
    }
    return l;
}

QColor orange() { return QColor(0xE0, 0x7B, 0x00); }

// "Betrag": euros above 0 in German form. It starts empty with 0,00 € as its
// prompt, so an untouched form is not marked as refused.
Betragsfeld* neuesBetragFeld(QWidget* eltern) {
    auto* f = new Betragsfeld(eltern);
    f->bereichSetzen(Zahlfeld::Bereich::positiv);
    f->setPlaceholderText(euroText(Dezimal()));
    f->setObjectName("betrag");
    f->setAccessibleName("Betrag");
    f->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    f->setFixedWidth(120);
    return f;
}

// Both forms read the name through this helper, so a name made only of blanks counts as empty in
// the checks and is never stored with outer blanks.
std::string getrimmt(const QLineEdit* f) { return std::string(Unicode::trimmen(utf8(f->text()))); }

// The form above, the button row below; Escape cancels, Return adds.
QPushButton* rahmenBauen(QWidget* blatt, QFormLayout*& form) {
    blatt->setMinimumWidth(380);
    blatt->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* v = new QVBoxLayout(blatt);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* innen = new QWidget(blatt);
    form = new QFormLayout(innen);
    form->setContentsMargins(16, 16, 16, 8);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    v->addWidget(innen);
    auto* reihe = new QHBoxLayout;
    reihe->setContentsMargins(16, 8, 16, 16);
    reihe->addStretch(1);
    auto* abbrechen = new QPushButton("Abbrechen", blatt);
    abbrechen->setObjectName("abbrechen");
    auto* hinzu = new QPushButton("Hinzufügen", blatt);
    hinzu->setObjectName("hinzufuegen");
    hinzu->setDefault(true);
    reihe->addWidget(abbrechen);
    reihe->addWidget(hinzu);
    v->addLayout(reihe);
    // The closing action is looked up when it is needed, not now: this runs inside the sheet's
    // constructor, before the sheet has to be in its final place.
    auto schliessen = [blatt] { SeiteSchliessen::fuer(blatt).aktion(); };
    QObject::connect(abbrechen, &QPushButton::clicked, blatt, schliessen);
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), blatt);
    // Works only while the focus is in the sheet or one of its children, so Escape elsewhere in
    // the window is not taken.
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(esc, &QShortcut::activated, blatt, schliessen);
    // Qt treats the main Return key and the Enter key of the number pad as different keys, so each
    // gets its own shortcut.
    for (auto taste : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* ret = new QShortcut(QKeySequence(taste), blatt);
        ret->setContext(Qt::WidgetWithChildrenShortcut);
        // Going through click() makes the keys take the same path as the mouse, with the same
        // enabled check in front.
        QObject::connect(ret, &QShortcut::activated, hinzu, [hinzu] {
            if (hinzu->isEnabled()) hinzu->click();
        });
    }
    return hinzu;
}

}  // namespace

// --- own income ----------------------------------------------------------------

BudgetEinnahmeBlatt::BudgetEinnahmeBlatt(TilomaDaten& daten, QWidget* eltern) : QWidget(eltern), daten_(daten) {
    setObjectName("BudgetEinnahmeBlatt");
    hinzufuegen_ = rahmenBauen(this, form_);
    QFormLayout* form = form_;
    name_ = new QLineEdit(this);
    name_->setObjectName("name");
    name_->setAccessibleName("Name");
    name_->setPlaceholderText("z. B. Steuererstattung");
    form->addRow("Name", name_);
    betrag_ = neuesBetragFeld(this);
    form->addRow("Betrag pro Monat", betrag_);
    doppelt_ = klein("Diesen Namen gibt es schon.", this, orange());
    doppelt_->setObjectName("gibtEsSchon");
    form->addRow(doppelt_);
    form->addRow(klein("Bei einer Einnahme, die nur einmal im Jahr kommt, den Betrag durch 12 teilen.", this));

    connect(name_, &QLineEdit::textChanged, this, &BudgetEinnahmeBlatt::pruefen);
    connect(betrag_, &QLineEdit::textChanged, this, &BudgetEinnahmeBlatt::pruefen);
    // The duplicate check reads the stored incomes, so a change in the store can alter the result
    // without any typing here.
    connect(&daten_, &TilomaDaten::budgetChanged, this, &BudgetEinnahmeBlatt::pruefen);
    connect(&daten_, &TilomaDaten::ordnerURLChanged, this, &BudgetEinnahmeBlatt::pruefen);
    connect(hinzufuegen_, &QPushButton::clicked, this, &BudgetEinnahmeBlatt::hinzufuegen);
    // Gives the untouched form its start state: no name and no amount mean a disabled button.
    pruefen();
}

// Compares in lower case, so a typed "  BONUS " meets a stored "Bonus". The scan covers the own
// incomes only, not the ones found in the bookings.
bool BudgetEinnahmeBlatt::gibtEsSchon() const {
    const std::string gesucht = Unicode::klein(getrimmt(name_));
    for (const auto& e : daten_.budget().eigeneEinnahmen)
        if (Unicode::klein(e.name) == gesucht) return true;
    return false;
}

bool BudgetEinnahmeBlatt::hinzufuegenMoeglich() const {
    // Without a shared folder nothing could be written: the input stays in the form.
    return daten_.ordnerURL() && !getrimmt(name_).empty() && betrag_->wert() && !gibtEsSchon();
}

void BudgetEinnahmeBlatt::pruefen() {
    // Hidden rows leave no gap.
    form_->setRowVisible(doppelt_, gibtEsSchon());
    hinzufuegen_->setEnabled(hinzufuegenMoeglich());
}

// Can be called without the button, hence the repeated check; it also guarantees that wert() holds
// a value when it is dereferenced below.
void BudgetEinnahmeBlatt::hinzufuegen() {
    if (!hinzufuegenMoeglich()) return;
    // Works on a copy, so the stored settings change only through budgetSchreiben() and a failed
    // write leaves no half-added income behind.
    BudgetEinstellungen b = daten_.budget();
    b.eigeneEinnahmen.push_back({getrimmt(name_), betrag_->wert()->alsDouble(), true});
    // A failed write leaves the form open with its values; the store shows why.
    if (daten_.budgetSchreiben(b)) SeiteSchliessen::fuer(this).aktion();
}

// --- own item ------------------------------------------------------------------

BudgetPostenBlatt::BudgetPostenBlatt(TilomaDaten& daten, const Tag& heute, QWidget* eltern)
    : QWidget(eltern), daten_(daten) {
    setObjectName("BudgetPostenBlatt");
    hinzufuegen_ = rahmenBauen(this, form_);
    QFormLayout* form = form_;
    name_ = new QLineEdit(this);
    name_->setObjectName("name");
    name_->setAccessibleName("Name");
    name_->setPlaceholderText("z. B. Waschmaschine Rate");
    form->addRow("Name", name_);
    betrag_ = neuesBetragFeld(this);
    form->addRow("Betrag", betrag_);
    rhythmus_ = new QComboBox(this);
    rhythmus_->setObjectName("rhythmus");
    rhythmus_->addItem("Monatlich");
    rhythmus_->addItem("Vierteljährlich");
    rhythmus_->addItem("Jährlich");
    form->addRow("Rhythmus", rhythmus_);
    gruppe_ = new QComboBox(this);
    gruppe_->setObjectName("gruppe");
    for (const auto& g : BudgetGruppe::allCases()) gruppe_->addItem(qt(g.titel()));
    form->addRow("Gruppe", gruppe_);
    // This box and the title of the date row start without text, because their wording depends on
    // the rhythm; pruefen() fills both in.
    mitAb_ = new QCheckBox(this);
    mitAb_->setObjectName("mitAb");
    form->addRow(mitAb_);
    abTitel_ = new QLabel(this);
    ab_ = new QDateEdit(qDatum(heute), this);
    ab_->setObjectName("ab");
    ab_->setCalendarPopup(true);
    ab_->setDisplayFormat("dd.MM.yyyy");
    form->addRow(abTitel_, ab_);
    hinweis_ = klein("Jährliche und vierteljährliche Posten brauchen eine Fälligkeit, damit der Plan weiß, in welchem "
                     "Monat sie fällig sind.",
                     this);
    hinweis_->setObjectName("faelligHinweis");
    form->addRow(hinweis_);
    plan_ = new QCheckBox("Im Ausgaben Plan zeigen", this);
    plan_->setObjectName("imPlan");
    form->addRow(plan_);
    notiz_ = new QLineEdit(this);
    notiz_->setObjectName("notiz");
    notiz_->setAccessibleName("Notiz");
    notiz_->setPlaceholderText("z. B. wird vom Gehalt abgezogen");
    form->addRow("Notiz", notiz_);

    // Connected only after all fields exist: filling the rhythm box already changes its index, and
    // pruefen() would then read pointers not yet set. Group, date, plan and note are not
    // connected, since they affect neither the button nor a row's visibility.
    connect(name_, &QLineEdit::textChanged, this, &BudgetPostenBlatt::pruefen);
    connect(betrag_, &QLineEdit::textChanged, this, &BudgetPostenBlatt::pruefen);
    connect(rhythmus_, &QComboBox::currentIndexChanged, this, &BudgetPostenBlatt::pruefen);
    connect(mitAb_, &QCheckBox::toggled, this, &BudgetPostenBlatt::pruefen);
    connect(&daten_, &TilomaDaten::ordnerURLChanged, this, &BudgetPostenBlatt::pruefen);
    connect(hinzufuegen_, &QPushButton::clicked, this, &BudgetPostenBlatt::hinzufuegen);
    pruefen();
}

// Builds the item afresh from the fields on each call. Only name and amount can prevent one; the
// other fields always yield a usable value.
std::optional<BudgetPosten> BudgetPostenBlatt::posten() const {
    const auto x = betrag_->wert();
    BudgetPosten p;
    p.name = getrimmt(name_);
    if (p.name.empty() || !x) return std::nullopt;
    p.betrag = *x;
    // Same order as the entries added to rhythmus_ in the constructor; the index is the only link,
    // so both lists must change together. Index 1, for example, is "Vierteljährlich" on both
    // sides.
    const Rhythmus rhythmen[] = {Rhythmus::monatlich, Rhythmus::vierteljaehrlich, Rhythmus::jaehrlich};
    // A combo box without a selection reports -1, which the clamp turns into the first entry
    // instead of reading outside the array.
    p.rhythmus = rhythmen[std::clamp(rhythmus_->currentIndex(), 0, 2)];
    // The group box was filled from allCases() in this order, so its index can be used directly.
    p.gruppe = BudgetGruppe::allCases()[static_cast<std::size_t>(std::clamp(gruppe_->currentIndex(), 0, 2))];
    // Switched off, the chosen day stays in the form but is not saved.
    if (mitAb_->isChecked()) p.ab = tagAus(ab_->date());
    p.notiz = utf8(notiz_->text());
    p.plan = plan_->isChecked();
    return p;
}

// Unlike for incomes, a name that is already in use does not prevent adding.
bool BudgetPostenBlatt::hinzufuegenMoeglich() const { return daten_.ordnerURL() && posten().has_value(); }

// For a monthly item the date means a later start, for the other rhythms the first due date, so
// the labels change with it. The hint shows for a rhythm other than monthly without a date, and it
// only informs: the button depends on folder, name and amount.
void BudgetPostenBlatt::pruefen() {
    const bool monatlich = rhythmus_->currentIndex() == 0;
    mitAb_->setText(monatlich ? "Beginnt erst später" : "Fälligkeit festlegen");
    abTitel_->setText(monatlich ? "Ab" : "Erste Fälligkeit");
    form_->setRowVisible(ab_, mitAb_->isChecked());
    form_->setRowVisible(hinweis_, !monatlich && !mitAb_->isChecked());
    hinzufuegen_->setEnabled(hinzufuegenMoeglich());
}

// Matches by column name because the table may have another column order or extra columns. With
// table columns A, X and item columns A, B, the header becomes A, X, B and the new row holds a, an
// empty cell and b.
Tabelle BudgetPostenBlatt::angehaengt(const std::optional<Tabelle>& tabelle, const BudgetPosten& p) {
    Tabelle t = tabelle ? *tabelle : BudgetPosten::tabelle({});
    const Zeile& namen = BudgetPosten::kopf();
    const Zeile zellen = BudgetPosten::zeile(p);
    Zeile neu(t.kopf.size());
    for (std::size_t i = 0; i < namen.size(); ++i) {
        auto spalte = t.spaltenIndex(namen[i]);
        if (!spalte) {
            t.kopf.push_back(namen[i]);
            // The row must grow together with the header, otherwise the index of the new column
            // would lie behind its end.
            neu.resize(t.kopf.size());
            spalte = t.kopf.size() - 1;
        }
        neu[*spalte] = zellen[i];
    }
    t.zeilen.push_back(std::move(neu));
    return t;
}

// Starts from the raw table rather than from parsed items. Without a stored table `alt` stays
// empty, and angehaengt() begins with the header alone.
void BudgetPostenBlatt::hinzufuegen() {
    if (!hinzufuegenMoeglich()) return;
    std::optional<Tabelle> alt;
    if (auto it = daten_.tabellen().find(postenName); it != daten_.tabellen().end()) alt = it->second;
    // The phone's other columns and rows the reader would drop stay as they are.
    if (daten_.tabelleSchreiben(postenName, angehaengt(alt, *posten()))) SeiteSchliessen::fuer(this).aktion();
}
