// The plan editor, the phone budget's steps and the kind assignment as a user
// reaches them in the real window, each with one change that reaches its file.
#include <QImage>
#include <QInputDialog>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include "Brovane/app/Bildschirmfotos.h"
#include "Brovane/budget/BudgetAnsicht.h"
#include "Brovane/ansicht/Zahlfeld.h"
#include "Brovane/budget/FixeAusgabenZuordnen.h"
#include "Brovane/budget/ManuellesBudgetAnsicht.h"
#include "Brovane/budget/MeinBudgetAnsicht.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/budget/PlanFormular.h"
#include "core/basis/CSV.h"
#include "core/budget/BudgetPlanDatei.h"
#include "core/ordner/TilomaOrdner.h"
#include "tests/hilfe/Rundgang.h"
#include "tests/hilfe/Testbild.h"

using testhilfe::Rundgang;

namespace {

class PlanRundgang : public Rundgang {
protected:
    ::testing::AssertionResult budgetOeffnen() {
        if (!offen("Applikationen"))
            if (auto r = aufklappen("Applikationen"); !r) return r;
        return zeileKlicken(zeile("Budget", "Applikationen"));
    }
    // Clicks the middle of a cell of a tree, as the mouse does.
    void zelleKlicken(QTreeView* baum, const QModelIndex& i) {
        baum->scrollTo(i);
        QTest::mouseClick(baum->viewport(), Qt::LeftButton, {}, baum->visualRect(i).center());
        aufraeumen();
    }
    std::vector<PlanEintrag> planAufPlatte() {
        return BudgetPlanDatei::eintraege(TilomaOrdner(ordner()).tabelleLesen(BudgetPlanDatei::name));
    }
    std::optional<PlanEintrag> posten(const std::string& id) {
        for (const auto& e : planAufPlatte())
            if (e.id == id) return e;
        return std::nullopt;
    }
};

}  // namespace

TEST_F(PlanRundgang, ManuellZeigtDenPlanUndSichertEinenPosten) {
    ASSERT_TRUE(budgetOeffnen());
    ASSERT_TRUE(modusKlicken("Manuell"));
    auto* plan = sichtbar<ManuellesBudgetAnsicht>();
    ASSERT_TRUE(plan);
    EXPECT_EQ(titel(), "Budget");
    EXPECT_EQ(untertitel(), "Manuell");
    // The categories of "PlanGruppen.json" and the keyword's amount from the latest giro booking.
    ASSERT_TRUE(testhilfe::warteBis([&] { return plan->gruppen().gruppeMitId("g-kinder").has_value(); }));
    ASSERT_TRUE(testhilfe::warteBis([&] { return posten("a-strom") && posten("a-strom")->cent == 9500; }, 10000));
    aufraeumen();
    const QModelIndex kinder = plan->indexVon(PlanBaumModell::abschnitt, "g-kinder");
    ASSERT_TRUE(kinder.isValid());
    EXPECT_EQ(plan->modell()->index(0, 0, kinder).data().toString(), "Leer. Ziehe Posten hierher.");
    EXPECT_TRUE(plan->indexVon(PlanBaumModell::abschnitt, "ohne-false").isValid());
    EXPECT_FALSE(plan->indexVon(PlanBaumModell::posten, "a-strom", PlanBaumModell::giroSpalte).data().toString().isEmpty());
    EXPECT_FALSE(plan->indexVon(PlanBaumModell::posten, "a-kfz", PlanBaumModell::pruefenSpalte).data().toString().isEmpty());
    bild("plan");

    zelleKlicken(plan->baum(), plan->indexVon(PlanBaumModell::posten, "a-miete", PlanBaumModell::betragSpalte));
    PlanFormular* form = plan->formular();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->hauptKnopf()->text(), "Weiter");
    EXPECT_EQ(form->betragFeld()->text(), "1180,00");
    form->betragFeld()->selectAll();
    QTest::keyClicks(form->betragFeld(), "1200,00");
    // "Prüfen" adds the item's one row to the phone's check list; its note column stays.
    QTest::mouseClick(form->pruefen(), Qt::LeftButton, {}, QPoint(8, form->pruefen()->height() / 2));
    EXPECT_TRUE(form->pruefen()->isChecked());
    bild("formular");
    ASSERT_TRUE(knopfKlicken("Weiter"));
    aufraeumen();
    ASSERT_TRUE(posten("a-miete"));
    EXPECT_EQ(posten("a-miete")->cent, 120000);
    EXPECT_EQ(testhilfe::dateiLesen(ordner() / "Ausgaben" / "BudgetPlanPruefen.csv"),
              "Id;Notiz\r\na-kfz;Betrag pruefen\r\na-miete;\r\n");
    // The form moved on to the item after it.
    ASSERT_TRUE(plan->formular());
    EXPECT_NE(plan->formular()->nameFeld()->text(), "Miete");
}

namespace {

// The yearly car insurance follows the keyword of its monthly debit: 582,00 € would become
// 48,50 €, a jump the plan offers instead of writing it.
class SprungRundgang : public PlanRundgang {
protected:
    void vorbereiten(QSettings&) override {
        const auto pfad = ordner() / "Ausgaben" / "BudgetPlanGiro.csv";
        testhilfe::dateiSchreiben(pfad, testhilfe::dateiLesen(pfad) + "a-kfz;Kfz-Versicherung\r\n");
    }
};

}  // namespace

TEST_F(SprungRundgang, SprungDesAutomatischenBetragsMitEinemKlick) {
    const std::string vorher = testhilfe::dateiLesen(ordner() / "Ausgaben" / "BudgetPlan.csv");
    ASSERT_TRUE(budgetOeffnen());
    ASSERT_TRUE(modusKlicken("Manuell"));
    auto* plan = sichtbar<ManuellesBudgetAnsicht>();
    ASSERT_TRUE(plan);
    // The small change is written by itself (90,00 → 95,00), the jump is only offered.
    ASSERT_TRUE(testhilfe::warteBis([&] { return posten("a-strom") && posten("a-strom")->cent == 9500; }, 10000));
    ASSERT_TRUE(testhilfe::warteBis([&] {
        return plan->indexVon(PlanBaumModell::posten, "a-kfz", PlanBaumModell::infoSpalte)
            .data().toString().startsWith(QStringLiteral("Übernehmen: 48,50"));
    }));
    aufraeumen();
    ASSERT_TRUE(posten("a-kfz"));
    EXPECT_EQ(posten("a-kfz")->cent, 58200);
    const QModelIndex info = plan->indexVon(PlanBaumModell::posten, "a-kfz", PlanBaumModell::infoSpalte);
    EXPECT_TRUE(info.data().toString().contains("Buchung vom 15.12.2026: Kfz-Versicherung")) << info.data().toString().toStdString();
    bild("sprung");

    zelleKlicken(plan->baum(), info);
    ASSERT_TRUE(posten("a-kfz"));
    EXPECT_EQ(posten("a-kfz")->cent, 4850);
    EXPECT_FALSE(plan->entwurf().has_value());
    // Only the amounts of the two items changed in the file.
    std::string erwartet = vorher;
    for (const auto& [alt, neu] : {std::pair<std::string, std::string>{"Strom Abschlag;90.00", "Strom Abschlag;95.00"},
                                   {"Kfz-Versicherung;582.00", "Kfz-Versicherung;48.50"}})
        erwartet.replace(erwartet.find(alt), alt.size(), neu);
    EXPECT_EQ(testhilfe::dateiLesen(ordner() / "Ausgaben" / "BudgetPlan.csv"), erwartet);
    bild("uebernommen");
}

TEST_F(PlanRundgang, SchritteSechsUndSiebenZeigenDasBudgetDesTelefons) {
    ASSERT_TRUE(budgetOeffnen());
    ASSERT_TRUE(sichtbar<BudgetAnsicht>());
    ASSERT_TRUE(modusKlicken("6 · Budget"));
    auto* seite = sichtbar<MeinBudgetAnsicht>();
    ASSERT_TRUE(seite);
    ASSERT_TRUE(testhilfe::warteBis([&] { return seite->budget().has_value(); }));
    aufraeumen();
    // A load that ended meanwhile may have built the page anew.
    seite = sichtbar<MeinBudgetAnsicht>();
    ASSERT_TRUE(seite);
    ASSERT_TRUE(testhilfe::warteBis([&] { return seite->budget().has_value(); }));
    EXPECT_EQ(titel(), "Mein Budget");
    EXPECT_EQ(seite->monat(), "2026-12");
    bild("monat");
    ASSERT_TRUE(knopfKlicken("Voriger Monat"));
    EXPECT_EQ(seite->monat(), "2026-11");
    bild("voriger-monat");

    ASSERT_TRUE(modusKlicken("7 · Tabelle"));
    auto* tabelle = sichtbar<MeinBudgetTabelle>();
    ASSERT_TRUE(tabelle);
    ASSERT_TRUE(testhilfe::warteBis([&] { return tabelle->budget().has_value(); }));
    aufraeumen();
    EXPECT_EQ(tabelle->tabelle()->model()->rowCount(), 8);
    ASSERT_TRUE(modusKlicken("Planung"));
    EXPECT_EQ(tabelle->tabelle()->model()->rowCount(), 4);
    bild("planung");
}

namespace {

// The assignment as the window's remembered selection, as after a start that restores it.
class ZuordnenRundgang : public PlanRundgang {
protected:
    void vorbereiten(QSettings& s) override { s.setValue(Hauptfenster::eintragSchluessel, "b:fixeAusgabenZuordnen"); }
};

}  // namespace

TEST_F(ZuordnenRundgang, AblehnenSchreibtDieArten) {
    EXPECT_EQ(ansicht(), "BereichAnsicht");
    auto* z = sichtbar<FixeAusgabenZuordnen>();
    ASSERT_TRUE(z);
    ASSERT_TRUE(testhilfe::warteBis([&] { return app().konten().fix().has_value(); }));
    aufraeumen();
    EXPECT_EQ(titel(), "Fixe Ausgaben: Zuordnen");
    // The word rules already give the fixture's debits a kind: all rows need the filter off.
    ASSERT_TRUE(knopfKlicken("Nur „Nicht zugeordnet“ zeigen"));
    EXPECT_FALSE(z->nurOffene());
    ASSERT_GT(z->modell()->rowCount(), 0);
    bild("zuordnen");
    const QString name = z->modell()->index(0, 0).data().toString();
    const QModelIndex knopf = z->modell()->index(0, FixeAusgabenZuordnen::knopfSpalte);
    EXPECT_EQ(knopf.data().toString(), "Ablehnen");
    QTest::mouseClick(z->liste()->viewport(), Qt::LeftButton, {}, z->liste()->visualRect(knopf).center());
    aufraeumen();
    // The window's own derivation may have written rows for the debits already: the row of the name counts.
    const Tabelle t = CSV::lesen(testhilfe::dateiLesen(ordner() / "Auswertungen" / "FixeAusgabenArten.csv"));
    EXPECT_EQ(t.kopf, (Zeile{"Stichwort", "Art", "Steuerlich", "Ignorieren"}));
    int treffer = 0;
    for (const auto& z : t.zeilen)
        if (qt(z[0]).compare(name, Qt::CaseInsensitive) == 0) {
            ++treffer;
            EXPECT_EQ(z[3], "x");
        }
    EXPECT_EQ(treffer, 1);
}

TEST_F(ZuordnenRundgang, SteuerlichHakenSchreibtDieArten) {
    auto* z = sichtbar<FixeAusgabenZuordnen>();
    ASSERT_TRUE(z);
    ASSERT_TRUE(testhilfe::warteBis([&] { return app().konten().fix().has_value(); }));
    aufraeumen();
    ASSERT_TRUE(knopfKlicken("Nur „Nicht zugeordnet“ zeigen"));
    ASSERT_GT(z->modell()->rowCount(), 0);
    const std::filesystem::path datei = ordner() / "Auswertungen" / "FixeAusgabenArten.csv";
    // Twice: on, then off again, each with the mouse on the box as a user ticks it.
    for (const Qt::CheckState soll : {Qt::Checked, Qt::Unchecked}) {
        int r = 0;
        while (r < z->modell()->rowCount() &&
               z->modell()->index(r, FixeAusgabenZuordnen::steuerSpalte).data(Qt::CheckStateRole).toInt() == soll)
            ++r;
        ASSERT_LT(r, z->modell()->rowCount());
        const QString name = z->modell()->index(r, FixeAusgabenZuordnen::nameSpalte).data().toString();
        const QModelIndex haken = z->modell()->index(r, FixeAusgabenZuordnen::steuerSpalte);
        z->liste()->scrollTo(haken);
        QStyleOptionViewItem o;
        o.initFrom(z->liste()->viewport());
        o.rect = z->liste()->visualRect(haken);
        o.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        o.text = haken.data().toString();
        const QPoint p = z->liste()->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &o, z->liste()).center();
        QTest::mouseClick(z->liste()->viewport(), Qt::LeftButton, {}, p);
        aufraeumen();
        const std::string markiert = soll == Qt::Checked ? "x" : "";
        ASSERT_TRUE(testhilfe::warteBis([&] {
            if (!std::filesystem::exists(datei)) return false;
            for (const auto& zeile : CSV::lesen(testhilfe::dateiLesen(datei)).zeilen)
                if (qt(zeile.at(0)).compare(name, Qt::CaseInsensitive) == 0) return zeile.at(2) == markiert;
            return false;
        })) << name.toStdString();
        aufraeumen();
        // The box shows what is stored once the assignment has followed the table.
        EXPECT_TRUE(testhilfe::warteBis([&] {
            const int neu = z->zeileVon(name);
            return neu >= 0 && z->modell()->index(neu, FixeAusgabenZuordnen::steuerSpalte).data(Qt::CheckStateRole).toInt() == soll;
        })) << name.toStdString();
    }
}

namespace {

// The screenshot series on the walk's folder, with short pauses.
class PlanFotoRundgang : public Rundgang {
protected:
    void umgebungAnpassen(MervaskApp::Umgebung& u) override {
        serie.einstellen(u);
        // The rows the assignment showed when it was photographed: name and its line of figures.
        u.fotoOptionen.aufgenommen = [this](const Bildschirmfotos::Aufnahme& a, QWidget* f) {
            if (a.datei != "fixe-zuordnen") return;
            for (auto* z : f->findChildren<FixeAusgabenZuordnen*>()) {
                if (!z->isVisible()) continue;
                for (int r = 0; r < z->modell()->rowCount(); ++r)
                    zeilen << z->modell()->index(r, FixeAusgabenZuordnen::nameSpalte).data().toString() + " | " +
                                  z->modell()->index(r, FixeAusgabenZuordnen::infoSpalte).data().toString();
            }
        };
    }
    testhilfe::Fotoserie serie;
    QStringList zeilen;
};

}  // namespace

TEST_F(PlanFotoRundgang, SerieZeigtDieZuordnung) {
    ASSERT_TRUE(testhilfe::warteBis([this] { return serie.fertig; }, 60000));
    const QImage bild(qt((serie.pfad() / "fixe-zuordnen.png").string()));
    ASSERT_FALSE(bild.isNull());
    testhilfe::testbild(QPixmap::fromImage(bild), "fixe-zuordnen");
    // The electricity instalment, 95,00 € on the 5th of every month from the giro account.
    EXPECT_TRUE(zeilen.contains(QString::fromUtf8("Strom | Monatlich · 95,00\u00a0€ · Sparkasse Giro Haushalt")))
        << zeilen.join("; ").toStdString();
}

// The item form beside the plan: Escape closes it and keeps the item as it was.
TEST_F(PlanRundgang, EscapeSchliesstDasPostenFormular) {
    ASSERT_TRUE(budgetOeffnen());
    ASSERT_TRUE(modusKlicken("Manuell"));
    auto* plan = sichtbar<ManuellesBudgetAnsicht>();
    ASSERT_TRUE(plan);
    ASSERT_TRUE(testhilfe::warteBis([&] { return plan->indexVon(PlanBaumModell::posten, "a-miete").isValid(); }, 10000));
    aufraeumen();
    zelleKlicken(plan->baum(), plan->indexVon(PlanBaumModell::posten, "a-miete", PlanBaumModell::betragSpalte));
    PlanFormular* form = plan->formular();
    ASSERT_TRUE(form);
    form->betragFeld()->selectAll();
    QTest::keyClicks(form->betragFeld(), "1500,00");
    taste(Qt::Key_Escape);
    EXPECT_FALSE(plan->formular());
    ASSERT_TRUE(posten("a-miete"));
    EXPECT_EQ(posten("a-miete")->cent, 118000);
}
