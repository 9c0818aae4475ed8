/*
 * Shows the running month's plan: balance, open income and spending, the rest at month end and a
 * list of items to tick off. aufbauen throws away the earlier content and builds plan, sums and
 * list anew from the accounts and the stored plan settings; signals of both sources trigger it.
 * Ticking an item and saving the form write changed settings through TilomaDaten, and its change
 * signal leads back to aufbauen. The form lives in a side page whose condition asks for both the
 * open flag and an existing plan.
 */
#include "Brovane/ausgaben/AusgabenPlanAnsicht.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/ansicht/Zahlfeld.h"
#include "Brovane/ausgaben/AusgabenStil.h"
#include "Brovane/fenster/RechteSeite.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/basis/Werte.h"
#include "core/budget/BudgetPosten.h"

// --- the settings form ------------------------------------------------------------

PlanEinstellungenBlatt::PlanEinstellungenBlatt(TilomaDaten& daten, std::vector<Konto> giro, QWidget* eltern)
    : QWidget(eltern), daten_(daten) {
    setObjectName("PlanEinstellungenBlatt");
    setMinimumWidth(380);
    auto* l = new QVBoxLayout(this);
    l->setSpacing(0);
    auto* form = new QFormLayout;
    haupt_ = new QComboBox;
    haupt_->setObjectName("Hauptgiro");
    // The automatic choice carries an empty string as its data, so sichern stores an empty
    // hauptgiro for it.
    haupt_->addItem(QStringLiteral("Automatisch (aktivstes Giro-Konto)"), QString());
    for (const auto& k : giro) haupt_->addItem(qt(k.name()), qt(k.dateiname));
    const auto& p = daten_.plan();
    // A stored account that is not in the list gives -1 and falls back to the automatic entry at
    // 0. Saving the form then stores the automatic choice.
    const int i = haupt_->findData(qt(p.hauptgiro));
    haupt_->setCurrentIndex(i < 0 ? 0 : i);
    form->addRow(QStringLiteral("Hauptgiro"), haupt_);
    // Household money is spent: a negative budget would turn into an income line.
    budget_ = new Betragsfeld;
    budget_->bereichSetzen(Zahlfeld::Bereich::nichtNegativ);
    budget_->setObjectName("Budget");
    budget_->setPlaceholderText(QStringLiteral("Budget"));
    budget_->setAlignment(Qt::AlignRight);
    budget_->setFixedWidth(120);
    const auto b = Dezimal::ausDouble(p.budget);
    budget_->wertSetzen(b);
    form->addRow(QStringLiteral("Budget pro Monat"), budget_);
    l->addLayout(form);
    auto* fuss = AusgabenStil::text(QStringLiteral(
        "Das Budget (Haushaltsgeld) ist kein Konto, sondern eine Ausgabe im Plan. Sp\u00e4ter kommt es aus dem "
        "Budget-Blatt. Gebuchte Posten werden automatisch abgehakt; von Hand abgehakte z\u00e4hlen nicht mehr in der "
        "Rechnung."));
    fuss->setWordWrap(true);
    QPalette pal = fuss->palette();
    pal.setColor(QPalette::WindowText, AusgabenStil::sekundaer());
    fuss->setPalette(pal);
    fuss->setContentsMargins(0, 8, 0, 8);
    l->addWidget(fuss);
    auto* knoepfe = new QHBoxLayout;
    knoepfe->addStretch(1);
    abbrechen_ = new QPushButton(QStringLiteral("Abbrechen"));
    abbrechen_->setShortcut(Qt::Key_Escape);
    sichern_ = new QPushButton(QStringLiteral("Sichern"));
    sichern_->setDefault(true);
    // Saving needs a data folder as well as a valid amount. The slot asks for the folder again
    // whenever the field's validity changes, so neither condition can override the other.
    sichern_->setEnabled(daten_.ordnerURL().has_value() && budget_->gueltig());
    connect(budget_, &Zahlfeld::gueltigGeaendert, sichern_,
            [this](bool gut) { sichern_->setEnabled(daten_.ordnerURL().has_value() && gut); });
    knoepfe->addWidget(abbrechen_);
    knoepfe->addWidget(sichern_);
    l->addLayout(knoepfe);
    l->addStretch(1);
    // The page is looked up at the click and not here, because the form may be constructed without
    // a parent and placed in its page afterwards.
    connect(abbrechen_, &QPushButton::clicked, this, [this] { SeiteSchliessen::fuer(this).aktion(); });
    // The page closes only after a successful save; otherwise the form stays open with its input.
    connect(sichern_, &QPushButton::clicked, this, [this] {
        if (sichern()) SeiteSchliessen::fuer(this).aktion();
    });
}

// Changes two fields in a copy of the complete settings, so the ticked items of all months are
// written back unchanged. Returns false without a folder, with a refused amount or when the write
// fails.
bool PlanEinstellungenBlatt::sichern() {
    if (!daten_.ordnerURL()) return false;
    PlanEinstellungen p = daten_.plan();
    p.hauptgiro = utf8(haupt_->currentData().toString());
    // A refused amount writes nothing; the field says why.
    const auto wert = budget_->wert();
    if (!wert) return false;
    p.budget = wert->alsDouble();
    return daten_.planSchreiben(p);
}

// --- the plan ---------------------------------------------------------------------

AusgabenPlanAnsicht::AusgabenPlanAnsicht(AppModell& modell, TilomaDaten& daten, std::function<Tag()> heute,
                                         QWidget* eltern)
    : QWidget(eltern), app_(modell), daten_(daten), heute_(std::move(heute)) {
    setObjectName("AusgabenPlanAnsicht");
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    knopf_ = new QAction(Symbole::icon("gearshape"), QStringLiteral("Einstellungen"), this);
    knopf_->setToolTip(QStringLiteral("Hauptgiro und Budget"));
    connect(knopf_, &QAction::triggered, this, [this] { einstellungenSetzen(true); });
    Leiste::hinzufuegen(this, knopf_, Leiste::Platz::standard);

    traeger_ = new QWidget;
    auto* tl = new QVBoxLayout(traeger_);
    tl->setContentsMargins(0, 0, 0, 0);
    // The page gets callbacks instead of values, so the condition is read afresh and a new form
    // starts with the accounts and settings of that moment.
    seite_ = new RechteSeite(
        traeger_, [this] { return einstellungen_ && plan_.has_value(); }, [this] { einstellungenSetzen(false); },
        [this] {
            return RechteSeite::Seite{QStringLiteral("plan"),
                                      [this] { return new PlanEinstellungenBlatt(daten_, giroKonten()); }};
        });
    l->addWidget(seite_);

    for (auto signal : {&AppModell::fixChanged, &AppModell::kontenChanged, &AppModell::kontenEinstellungenChanged,
                        &AppModell::einnahmenErwartetChanged})
        connect(&app_, signal, this, &AusgabenPlanAnsicht::aufbauen);
    connect(&daten_, &TilomaDaten::planChanged, this, &AusgabenPlanAnsicht::aufbauen);
    connect(&daten_, &TilomaDaten::tabellenChanged, this, &AusgabenPlanAnsicht::aufbauen);
    // Comes last because it uses the action, the container and the side page created above.
    aufbauen();
}

void AusgabenPlanAnsicht::einstellungenSetzen(bool an) {
    if (an == einstellungen_) return;
    // The flag must change before the refresh, since the page's condition reads it.
    einstellungen_ = an;
    seite_->aktualisieren();
}

// Collects the accounts of the giro groups in group order. The plan and the form's selection both
// use this list, so they offer the same accounts.
std::vector<Konto> AusgabenPlanAnsicht::giroKonten() const {
    std::vector<Konto> giro;
    for (const auto& g : app_.kontenEinstellungen().gruppen(app_.konten()))
        if (g.art == Kontoart::giro) giro.insert(giro.end(), g.konten.begin(), g.konten.end());
    return giro;
}

// Ticks are stored per month key, so a month without an entry starts with nothing ticked. Needs
// plan_ for the key and gives an empty set without it.
std::set<std::string> AusgabenPlanAnsicht::abgehakt() const {
    if (!plan_) return {};
    const auto& a = daten_.plan().abgehakt;
    const auto it = a.find(plan_->monatsSchluessel);
    return it == a.end() ? std::set<std::string>() : std::set<std::string>(it->second.begin(), it->second.end());
}

Dezimal AusgabenPlanAnsicht::offeneEinnahmen() const {
    Dezimal s;
    if (!plan_) return s;
    const auto a = abgehakt();
    for (const auto& z : plan_->zeilen)
        if (z.art == PlanZeile::Art::einnahme && !z.erledigt(a)) s += z.betrag;
    return s;
}

// The counterpart of offeneEinnahmen: every kind other than `einnahme` counts here, so an open
// item falls into exactly one of the two sums. Amounts keep their sign.
Dezimal AusgabenPlanAnsicht::offeneAusgaben() const {
    Dezimal s;
    if (!plan_) return s;
    const auto a = abgehakt();
    for (const auto& z : plan_->zeilen)
        if (z.art != PlanZeile::Art::einnahme && !z.erledigt(a)) s += z.betrag;
    return s;
}

// Open items are added with their sign: a balance of 500 and an open sum of -200 leave 300.
// Without a plan the result is zero.
Dezimal AusgabenPlanAnsicht::amMonatsende() const {
    return plan_ ? plan_->saldo + plan_->offenSumme(abgehakt()) : Dezimal();
}

// Edits a copy of the settings and writes it as a whole; the view itself is not touched here.
// Returns false without a plan or when the write fails.
bool AusgabenPlanAnsicht::abhaken(const std::string& id, bool an) {
    if (!plan_) return false;
    PlanEinstellungen p = daten_.plan();
    auto& liste = p.abgehakt[plan_->monatsSchluessel];
    // Going through a set keeps each id once and the list sorted, so ticking an item twice stores
    // it once and removing an unknown id does nothing.
    std::set<std::string> ids(liste.begin(), liste.end());
    if (an)
        ids.insert(id);
    else
        ids.erase(id);
    liste.assign(ids.begin(), ids.end());
    return daten_.planSchreiben(p);
}

void AusgabenPlanAnsicht::aufbauen() {
    // The model, the list and the labels are children of this widget and die with it, so the
    // pointers to them are cleared before anything can use them.
    delete inhalt_;
    inhalt_ = nullptr;
    modell_ = nullptr;
    liste_ = nullptr;
    saldoTitel_ = uebrig_ = nullptr;
    const auto& fix = app_.fix();
    knopf_->setVisible(fix.has_value());
    if (!fix) {
        // The plan has to go before the page is refreshed, because the page's condition asks for
        // it.
        plan_.reset();
        inhalt_ = new KeinInhalt(QStringLiteral("Keine Daten"), "tray", QStringLiteral("Konten werden gelesen \u2026"));
        traeger_->layout()->addWidget(inhalt_);
        seite_->aktualisieren();
        Leiste::titelSetzen(this, {});
        Leiste::geaendert(this);
        return;
    }
    using namespace AusgabenStil;
    const auto giro = giroKonten();
    const auto& tabellen = daten_.tabellen();
    const auto bp = tabellen.find("BudgetPosten");
    const auto eigene =
        BudgetPosten::ausTabelle(bp == tabellen.end() ? std::nullopt : std::optional<Tabelle>(bp->second));
    std::vector<Einnahmenregel::Erwartung> erwartet;
    for (const auto& e : app_.einnahmenErwartet()) erwartet.push_back({e.art, e.betrag, e.gebucht});
    // A given clock decides what today is; without one the system clock does.
    const Tag heute = heute_ ? heute_() : Tag::aus(std::chrono::system_clock::now());
    // abgehakt, the open sums and amMonatsende all read plan_, so it must be set before any of
    // them is called.
    plan_ = Monatsplan::erstellen(app_.konten(), giro, *fix, erwartet, daten_.plan(), eigene, heute);
    const auto ab = abgehakt();

    inhalt_ = new QWidget;
    auto* l = new QVBoxLayout(inhalt_);
    l->setContentsMargins(12, 12, 12, 12);
    auto* oben = new QFormLayout;
    // When the plan's account is not found, the label falls back to the word "Hauptgiro".
    const auto konto = app_.konto(plan_->hauptgiro);
    saldoTitel_ = AusgabenStil::text(QStringLiteral("Saldo ") + (konto ? qt(konto->name()) : QStringLiteral("Hauptgiro")));
    auto wert = [](const QString& t) {
        auto* w = AusgabenStil::text(t);
        w->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return w;
    };
    oben->addRow(saldoTitel_, wert(euroText(plan_->saldo)));
    oben->addRow(AusgabenStil::text(QStringLiteral("Noch offene Einnahmen")), wert(euroText(offeneEinnahmen())));
    oben->addRow(AusgabenStil::text(QStringLiteral("Noch offene Ausgaben")), wert(euroText(offeneAusgaben())));
    const Dezimal rest = amMonatsende();
    uebrig_ = wert(euroText(rest));
    uebrig_->setObjectName("AmMonatsendeUebrig");
    QFont gross = uebrig_->font();
    gross.setPointSizeF(gross.pointSizeF() * 1.35);
    gross.setBold(true);
    uebrig_->setFont(gross);
    QPalette pal = uebrig_->palette();
    // A rest of exactly zero counts as green.
    pal.setColor(QPalette::WindowText, rest < Dezimal() ? rot() : gruen());
    uebrig_->setPalette(pal);
    auto* uebrigTitel = AusgabenStil::text(QStringLiteral("Am Monatsende \u00fcbrig"));
    uebrigTitel->setFont(gross);
    oben->addRow(uebrigTitel, uebrig_);
    oben->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    l->addLayout(oben);

    auto* abschnitt = AusgabenStil::text(QStringLiteral("Dieser Monat"));
    QFont af = abschnitt->font();
    af.setBold(true);
    abschnitt->setFont(af);
    abschnitt->setContentsMargins(0, 12, 0, 4);
    l->addWidget(abschnitt);

    modell_ = new QStandardItemModel(inhalt_);
    modell_->setHorizontalHeaderLabels({QStringLiteral("Erledigt"), QStringLiteral("Posten"), QStringLiteral("Betrag")});
    for (const auto& z : plan_->zeilen) {
        const bool erledigt = z.erledigt(ab);
        auto* haken = new QStandardItem;
        haken->setCheckable(true);
        haken->setEditable(false);
        haken->setCheckState(erledigt ? Qt::Checked : Qt::Unchecked);
        haken->setAccessibleText(QStringLiteral("Erledigt"));
        // The id ties the check box to its plan item. The handler uses it instead of a row number,
        // which might not fit after a rebuild.
        haken->setData(qt(z.id), Qt::UserRole);
        // A booked item cannot be toggled by hand.
        if (z.gebucht) haken->setEnabled(false);
        auto* name = zelle(qt(z.name) + QLatin1Char('\n') + (z.gebucht ? QStringLiteral("gebucht") : qt(z.kategorie)), true,
                           erledigt ? sekundaer() : QColor());
        if (erledigt) {
            QFont f = name->font();
            f.setStrikeOut(true);
            name->setFont(f);
        }
        const QColor farbe = erledigt ? sekundaer() : (z.betrag < Dezimal() ? QColor() : gruen());
        // A booked item shows the booked amount, but its colour depends on the done state and the
        // planned amount. Planned at -50 and booked at -47.30, it shows -47.30.
        modell_->appendRow({haken, name, zelle(euroText(z.gebucht.value_or(z.betrag)), false, farbe)});
    }
    // Connected after the rows are filled, so building the list does not count as ticking. Only
    // column 0 carries a check box and an id.
    connect(modell_, &QStandardItemModel::itemChanged, this, [this](QStandardItem* i) {
        if (i->column() != 0) return;
        const std::string id = utf8(i->data(Qt::UserRole).toString());
        const bool an = i->checkState() == Qt::Checked;
        // The write rebuilds the list: leave the model's signal first.
        QTimer::singleShot(0, this, [this, id, an] {
            // After a failed write the check box no longer matches the stored settings; the
            // rebuild puts it back. Id and state are captured by value because the item may be
            // gone by now.
            if (!abhaken(id, an)) aufbauen();
        });
    });
    liste_ = tabelle(modell_);
    liste_->setObjectName("AusgabenPlanListe");
    liste_->horizontalHeader()->hide();
    liste_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    liste_->setWordWrap(true);
    l->addWidget(liste_, 1);
    traeger_->layout()->addWidget(inhalt_);
    // Refreshed only now, when plan_ holds the new plan that the page's condition asks for.
    seite_->aktualisieren();
    Leiste::titelSetzen(this, QStringLiteral("Ausgaben Plan"), QStringLiteral("Laufender Monat"));
    Leiste::geaendert(this);
}
