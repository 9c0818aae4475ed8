/*
 * Edits one budget plan entry through a draft. PlanEntwurf is made by neu or ausEintrag, fills the
 * widgets of PlanFormular, and is read back by entwurf(). When bestaetigen finds name and amount
 * valid, that draft goes to the speichern_ callback; the form itself writes nothing. zuEintrag
 * turns a draft into a PlanEintrag and, for an expense, a changed copy of the groups. A draft
 * without a real group carries "-fix" or "-var" as its group id, and both the category box and
 * zuEintrag rely on these two ids.
 */
#include "Brovane/budget/PlanFormular.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <cstdio>

#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/Eingabetaste.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/ansicht/Zahlfeld.h"
#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"
#include "core/budget/BudgetPlanDatei.h"

namespace {

// The number is the count of months between payments. It becomes the item data of the rhythm box,
// where entwurf() reads it back.
const std::vector<std::pair<QString, int>>& formularRhythmen() {
    static const std::vector<std::pair<QString, int>> r = {
        {"Monatlich", 1}, {"Alle 2 Monate", 2}, {"Vierteljährlich", 3}, {"Halbjährlich", 6}, {"Jährlich", 12}};
    return r;
}

// Pads with zeros to year-month-day, so 5 March 2026 gives "2026-03-05".
std::string formularTagText(const Tag& t) {
    char puffer[32];
    std::snprintf(puffer, sizeof puffer, "%04lld-%02lld-%02lld", static_cast<long long>(t.jahr),
                  static_cast<long long>(t.monat), static_cast<long long>(t.tag));
    return puffer;
}

}  // namespace

namespace {

// A payment of the plan: whole cents above 0.
Zahlregel planBetragRegel() {
    // The amount field, bestaetigen and zuEintrag all take their rule from here, so what passes
    // the check is read the same way when the entry is built.
    Zahlregel r = Zahlregel::fuerBetrag(false);
    r.bereich = Zahlregel::Bereich::positiv;
    return r;
}

}  // namespace

// ende gets a date as well, so the date field has something to show once "Endet" is ticked.
PlanEntwurf PlanEntwurf::neu(bool einnahme, std::string gruppe, Tag heute) {
    PlanEntwurf e;
    e.einnahme = einnahme;
    e.gruppe = std::move(gruppe);
    e.start = heute;
    e.ende = heute;
    return e;
}

// Turns a stored entry into text and dates the form can edit. pruefen comes from the caller, not
// from the entry, and heute stands in for dates that cannot be read.
PlanEntwurf PlanEntwurf::ausEintrag(const PlanEintrag& eintrag, const PlanGruppen& gruppen, bool pruefen, Tag heute) {
    PlanEntwurf e;
    e.original = eintrag;
    e.einnahme = eintrag.einnahme;
    e.name = eintrag.name;
    char puffer[64];
    std::snprintf(puffer, sizeof puffer, "%.2f", static_cast<double>(eintrag.cent) / 100.0);
    e.betrag = puffer;
    // 123456 cents print as "1234.56" and become "1234,56", because the form reads a dot as a
    // thousands mark.
    for (char& c : e.betrag)
        if (c == '.') c = ',';
    e.alle = eintrag.alle;
    if (auto g = gruppen.gruppeFuer(eintrag))
        e.gruppe = g->id;
    else
        e.gruppe = eintrag.kategorie.istVariabel() ? "-var" : "-fix";
    e.start = Werte::datumErkennen(eintrag.start).value_or(heute);
    // Only a readable end date sets hatEnde. Otherwise today merely prefills the hidden date
    // field.
    if (auto ende = Werte::datumErkennen(eintrag.ende)) {
        e.ende = *ende;
        e.hatEnde = true;
    } else {
        e.ende = heute;
    }
    e.pruefen = pruefen;
    return e;
}

// Stored entries answer with their own id. New drafts of the same kind and group share one
// identity, for example "neu-false--fix" for an expense without a category.
std::string PlanEntwurf::identitaet() const {
    if (original) return original->id;
    return std::string("neu-") + (einnahme ? "true" : "false") + "-" + gruppe;
}

// neueId is called only for a new entry; an edited one keeps its id. The groups passed in stay
// untouched, and the result holds none for income.
PlanEntwurf::Ergebnis PlanEntwurf::zuEintrag(const PlanGruppen& gruppen, const std::function<std::string()>& neueId) const {
    PlanEintrag e;
    e.id = original ? original->id : neueId();
    e.einnahme = einnahme;
    e.name = std::string(Unicode::trimmen(name));
    // The form's own reading: "1.234,56" is what the field shows, never 1,23 €.
    const auto gelesen = planBetragRegel().pruefen(qt(betrag)).wert;
    // "12,34" gives 12.34 * 100 = 1234 cents. An unreadable amount ends as 0, which bestaetigen
    // stops before speichern_ runs.
    e.cent = gelesen ? (*gelesen * Dezimal(100)).ganzzahl() : 0;
    // A rhythm of 0 or less becomes 1 month.
    e.alle = std::max<std::int64_t>(alle, 1);
    e.start = formularTagText(start);
    e.ende = hatEnde ? formularTagText(ende) : std::string();
    PlanKategorie erste = original ? original->kategorie : PlanKategorie(PlanKategorie::utilities);
    e.kategorie = erste;
    Ergebnis r{e, std::nullopt};
    if (einnahme) return r;
    const std::optional<PlanGruppe> gruppe = gruppen.gruppeMitId(this->gruppe);
    // An id that matches no group counts as fixed unless it is exactly "-var".
    const bool variabel = gruppe ? gruppe->variabel : this->gruppe == "-var";
    // The old category survives while the entry stays on its side. A new entry, or one that
    // changes between fixed and variable, starts from the side's default: a variable entry moved
    // to "-fix" gets utilities.
    if (!original || erste.istVariabel() != variabel)
        erste = variabel ? PlanKategorie::household : PlanKategorie::utilities;
    // Must be set before zuordnen, which receives the entry with this category and returns the
    // final one.
    r.eintrag.kategorie = erste;
    PlanGruppen kopie = gruppen;
    r.eintrag.kategorie = kopie.zuordnen(r.eintrag, gruppe, variabel);
    r.gruppen = std::move(kopie);
    return r;
}

// --- the form -----------------------------------------------------------------------------

PlanFormular::PlanFormular(PlanEntwurf entwurf, const PlanGruppen& gruppen, bool hatNaechsten,
                           std::function<void()> schliessen, Speichern speichern, QWidget* eltern)
    : QWidget(eltern), basis_(std::move(entwurf)), schliessen_(std::move(schliessen)), speichern_(std::move(speichern)) {
    setObjectName("PlanFormular");
    auto* aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    aussen->setSpacing(0);

    const QString kopf = basis_.original ? "Posten ändern" : basis_.einnahme ? "Neue Einnahme" : "Neue Ausgabe";
    auto* gruppe = new QGroupBox(kopf, this);
    gruppe->setObjectName("planFormularAbschnitt");
    auto* form = new QFormLayout(gruppe);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    name_ = new QLineEdit(qt(basis_.name), gruppe);
    name_->setPlaceholderText(basis_.einnahme ? "z. B. Kindergeld" : "z. B. Strom");
    form->addRow("Name", name_);
    betrag_ = new Betragsfeld(gruppe, false);
    betrag_->regelSetzen(planBetragRegel());
    betrag_->setText(qt(basis_.betrag));
    betrag_->setPlaceholderText("0,00");
    betrag_->setAlignment(Qt::AlignRight);
    form->addRow("Betrag je Zahlung (€)", betrag_);

    rhythmus_ = new QComboBox(gruppe);
    for (const auto& [text, alle] : formularRhythmen()) rhythmus_->addItem(text, alle);
    int r = rhythmus_->findData(static_cast<int>(basis_.alle));
    // With 4 months, for instance, "Alle 4 Monate" is appended as the sixth item and selected at
    // index 5.
    if (r < 0) {
        // A rhythm none of the choices names stays as it is until another is chosen.
        rhythmus_->addItem("Alle " + QString::number(basis_.alle) + " Monate", static_cast<qlonglong>(basis_.alle));
        r = rhythmus_->count() - 1;
    }
    rhythmus_->setCurrentIndex(r);
    form->addRow("Rhythmus", rhythmus_);

    // Income gets no category box, so entwurf() tests kategorie_ before reading it.
    if (!basis_.einnahme) {
        kategorie_ = new QComboBox(gruppe);
        auto* m = qobject_cast<QStandardItemModel*>(kategorie_->model());
        for (bool variabel : {false, true}) {
            auto* ueber = new QStandardItem(variabel ? "Variabel" : "Fix");
            // Without flags the heading can be neither selected nor enabled. It also carries no
            // group id, so findData passes over it.
            ueber->setFlags(Qt::NoItemFlags);
            QFont f = ueber->font();
            f.setBold(true);
            ueber->setFont(f);
            m->appendRow(ueber);
            for (const auto& g : gruppen.gruppen)
                if (g.variabel == variabel) kategorie_->addItem(qt(g.name), qt(g.id));
            kategorie_->addItem("Ohne Kategorie", variabel ? "-var" : "-fix");
        }
        int k = kategorie_->findData(qt(basis_.gruppe));
        // "-fix" is always in the list, and zuEintrag treats an unknown id as fixed too. With no
        // selection entwurf() would return an empty group.
        if (k < 0) k = kategorie_->findData(QStringLiteral("-fix"));
        kategorie_->setCurrentIndex(k);
        form->addRow("Kategorie", kategorie_);
    }

    start_ = new QDateEdit(qDatum(basis_.start), gruppe);
    start_->setCalendarPopup(true);
    start_->setDisplayFormat("dd.MM.yyyy");
    form->addRow("Erste Zahlung", start_);
    endet_ = new QCheckBox("Endet", gruppe);
    endet_->setChecked(basis_.hatEnde);
    form->addRow(endet_);
    ende_ = new QDateEdit(qDatum(basis_.ende), gruppe);
    ende_->setCalendarPopup(true);
    ende_->setDisplayFormat("dd.MM.yyyy");
    // A label of its own, so that it can be hidden together with the date field.
    endeLabel_ = new QLabel("Letzte Zahlung", gruppe);
    form->addRow(endeLabel_, ende_);
    // Set by hand, since the toggled signal is connected only after setChecked.
    endeLabel_->setVisible(basis_.hatEnde);
    ende_->setVisible(basis_.hatEnde);
    connect(endet_, &QCheckBox::toggled, this, [this](bool an) {
        endeLabel_->setVisible(an);
        ende_->setVisible(an);
    });
    pruefen_ = new QCheckBox("Prüfen", gruppe);
    pruefen_->setChecked(basis_.pruefen);
    pruefen_->setToolTip("Merken, dass Betrag oder Datum noch geprüft werden sollen");
    form->addRow(pruefen_);
    aussen->addWidget(gruppe);

    auto* hinweis = new QLabel("Der Tag der ersten Zahlung ist der Zahltag. Bei mehr als einem Monat zählt der Monat mit.", this);
    hinweis->setTextFormat(Qt::PlainText);
    hinweis->setWordWrap(true);
    hinweis->setForegroundRole(QPalette::PlaceholderText);
    QFont klein = hinweis->font();
    klein.setPointSizeF(klein.pointSizeF() * 0.85);
    hinweis->setFont(klein);
    hinweis->setContentsMargins(10, 8, 10, 8);
    aussen->addWidget(hinweis);

    fehlerLabel_ = new QLabel(this);
    fehlerLabel_->setObjectName("planFormularFehler");
    fehlerLabel_->setTextFormat(Qt::PlainText);
    fehlerLabel_->setWordWrap(true);
    QPalette p = fehlerLabel_->palette();
    p.setColor(QPalette::WindowText, negativFarbe());
    fehlerLabel_->setPalette(p);
    fehlerLabel_->setContentsMargins(10, 4, 10, 8);
    fehlerLabel_->hide();
    aussen->addWidget(fehlerLabel_);
    aussen->addStretch();

    auto* linie = new QFrame(this);
    linie->setFrameShape(QFrame::HLine);
    linie->setFrameShadow(QFrame::Sunken);
    aussen->addWidget(linie);
    auto* knoepfe = new QHBoxLayout;
    knoepfe->setContentsMargins(12, 10, 12, 10);
    knoepfe->addStretch();
    auto* abbrechen = new QPushButton("Abbrechen", this);
    knoepfe->addWidget(abbrechen);
    // Only the caption depends on hatNaechsten; both variants run bestaetigen.
    haupt_ = new QPushButton(hatNaechsten ? "Weiter" : "Sichern", this);
    haupt_->setDefault(true);
    haupt_->setAutoDefault(true);
    knoepfe->addWidget(haupt_);
    aussen->addLayout(knoepfe);
    Eingabetaste::formular(this, abbrechen);
    connect(abbrechen, &QPushButton::clicked, this, [this] {
        if (schliessen_) schliessen_();
    });
    connect(haupt_, &QPushButton::clicked, this, &PlanFormular::bestaetigen);
    connect(name_, &QLineEdit::returnPressed, this, &PlanFormular::bestaetigen);
    connect(betrag_, &QLineEdit::returnPressed, this, &PlanFormular::bestaetigen);
}

// Starts from basis_ so that values without a widget, such as original and einnahme, survive. The
// amount stays raw text, and an end date is returned even when hatEnde is false.
PlanEntwurf PlanFormular::entwurf() const {
    PlanEntwurf e = basis_;
    e.name = name_->text().toStdString();
    e.betrag = betrag_->text().toStdString();
    e.alle = rhythmus_->currentData().toLongLong();
    if (kategorie_) e.gruppe = kategorie_->currentData().toString().toStdString();
    e.start = tagAus(start_->date());
    e.hatEnde = endet_->isChecked();
    e.ende = tagAus(ende_->date());
    e.pruefen = pruefen_->isChecked();
    return e;
}

// The first failed check decides the message. Rounding to zero is asked before a missing value, so
// "0,004" gets its own explanation.
void PlanFormular::bestaetigen() {
    fehler_.reset();
    const PlanEntwurf e = entwurf();
    if (Unicode::trimmen(e.name).empty())
        fehler_ = QStringLiteral("Bitte einen Namen eingeben.");
    else if (const auto b = planBetragRegel().pruefen(qt(e.betrag)); b.gerundetNull)
        fehler_ = QStringLiteral("Auf Cent gerundet ist der Betrag 0. Bitte einen Betrag über 0 eingeben.");
    else if (!b.wert)
        fehler_ = QStringLiteral("Bitte einen Betrag über 0 eingeben.");
    // Also clears and hides the message of an earlier attempt once the input is valid.
    fehlerLabel_->setText(fehler_ ? "⚠ " + *fehler_ : QString());
    fehlerLabel_->setVisible(fehler_.has_value());
    if (fehler_) return;
    if (speichern_) speichern_(e);
}
