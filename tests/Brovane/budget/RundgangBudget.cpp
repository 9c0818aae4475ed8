// The budget page as a user reaches it in the real window: the sidebar row, the
// wizard's steps up to the result with the two forms of the right-hand pane, and
// the switch to "Manuell".
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QRadioButton>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QToolTip>

#include "Brovane/app/Bildschirmfotos.h"
#include "Brovane/budget/BudgetAnsicht.h"
#include "Brovane/budget/BudgetBlaetter.h"
#include "Brovane/budget/BudgetEinnahmenModell.h"
#include "Brovane/budget/BudgetPostenModell.h"
#include "Brovane/budget/BudgetVorschlagModell.h"
#include "Brovane/ansicht/Zahlfeld.h"
#include "Brovane/budget/BudgetWurzel.h"
#include "Brovane/ansicht/Text.h"
#include "core/basis/CSV.h"
#include "core/budget/BudgetEinstellungen.h"
#include "core/budget/BudgetPosten.h"
#include "core/ordner/TilomaOrdner.h"
#include "tests/hilfe/Rundgang.h"
#include "tests/hilfe/Testbild.h"

using testhilfe::Rundgang;

namespace {

// Drives the page with real clicks and keystrokes and compares the outcome with what was stored,
// read back from the folder's files or the settings, so an edit that stays in a model does not
// pass. `BudgetRundgang` supplies the helpers for opening the page, typing into a field and
// measuring the item lists. Its long test is one chain: a step starts from the page and data the
// previous one left, so steps cannot be reordered or dropped on their own. `BudgetFotoRundgang`
// does not click; it hooks a callback into the environment, waits for the photo series to end,
// then checks the image and the label texts collected on the way.
class BudgetRundgang : public Rundgang {
protected:
    // Step 4's lists at the width they have: every name and its detail line whole, unless category
    // and group already gave up all they can (down to their symbol and three letters with "…" of
    // each row of all lists); category and group whole where `alles`; the lists' columns line up
    // and none runs past the right edge.
    ::testing::AssertionResult postenGanz(bool alles) {
        QList<QTableView*> listen;
        for (const char* name : {"notwendig", "wuensche", "sparen", "spaeter"})
            if (auto* l = sichtbar<QTableView>(name)) listen << l;
        // Without this exit `listen.front()` below would be called on an empty list.
        if (listen.isEmpty()) return ::testing::AssertionFailure() << "keine Postenliste sichtbar";
        const QFontMetrics fm(listen.front()->font());
        const QFontMetrics klein(BudgetPostenNameDelegat::detailSchrift(listen.front()->font()));
        // Stays true only if both columns, category and group, sit exactly at their minimum width;
        // that alone excuses a cut-off name further down.
        bool gekuerzt = true;
        for (int s : {int(BudgetPostenModell::kategorie), int(BudgetPostenModell::gruppe)}) {
            // Taken over the rows of all visible lists: `voll` is the widest size hint of the
            // column, `breitester` its widest text, `kurz` the widest text after shortening.
            int voll = 0, breitester = 0, kurz = 0;
            for (QTableView* l : listen) {
                // `sizeHintForColumn` is public in QAbstractItemView but protected in QTableView,
                // hence the cast; the call is virtual, so the table's own calculation still runs.
                voll = std::max(voll, static_cast<QAbstractItemView*>(l)->sizeHintForColumn(s));
                for (int r = 0; r < l->model()->rowCount(); ++r) {
                    const QString wahl = l->model()->index(r, s).data().toString();
                    breitester = std::max(breitester, fm.horizontalAdvance(wahl));
                    // A text of three letters or fewer is narrower than its shortened form with
                    // "…", so the smaller of the two widths counts.
                    kurz = std::max(kurz, std::min(fm.horizontalAdvance(wahl), fm.horizontalAdvance(wahl.left(3) + "…")));
                }
            }
            // `voll - breitester` is what the column needs besides its text, such as symbol and
            // margins. With a hint of 120, a widest text of 90 and a shortened one of 34, the
            // minimum is 120 - 90 + 34 = 64.
            const int mindestens = voll - breitester + kurz;
            for (QTableView* l : listen) {
                if (l->columnWidth(s) != listen.front()->columnWidth(s))
                    return ::testing::AssertionFailure() << l->objectName().toStdString() << ", Spalte " << s
                                                         << ": nicht bündig mit der ersten Liste";
                // With `alles` the column has to reach its full hint, otherwise the minimum is
                // enough; any width between the two also passes here, and the name check below
                // then decides.
                if (l->columnWidth(s) < (alles ? voll : mindestens))
                    return ::testing::AssertionFailure() << l->objectName().toStdString() << ", Spalte " << s << ": "
                                                         << l->columnWidth(s) << " px von " << (alles ? voll : mindestens);
            }
            // Looking at the first list is enough, because the loop above has already returned if
            // another list had a different width.
            gekuerzt = gekuerzt && listen.front()->columnWidth(s) == mindestens;
        }
        for (QTableView* l : listen) {
            const std::string name = l->objectName().toStdString();
            auto* m = qobject_cast<BudgetPostenModell*>(l->model());
            auto* zelle = qobject_cast<BudgetPostenNameDelegat*>(l->itemDelegateForColumn(BudgetPostenModell::name));
            if (!m || !zelle) return ::testing::AssertionFailure() << name << ": keine Postenliste";
            auto* h = l->horizontalHeader();
            // The right end of the delete column is measured in viewport coordinates, so a list
            // that is too wide for its pane shows up as a position beyond the viewport's width.
            if (h->sectionViewportPosition(BudgetPostenModell::loeschen) + h->sectionSize(BudgetPostenModell::loeschen) >
                l->viewport()->width())
                return ::testing::AssertionFailure() << name << ": Spalten über den rechten Rand";
            for (int r = 0; r < m->rowCount(); ++r) {
                // The delegate is asked for its text area outside of painting, so the option it
                // would get from the view is built by hand: widget, font and the cell's rectangle.
                QStyleOptionViewItem o;
                o.initFrom(l);
                o.widget = l;
                o.font = l->font();
                o.rect = l->visualRect(m->index(r, BudgetPostenModell::name));
                const int platz = zelle->textFlaeche(o, m->index(r, BudgetPostenModell::name)).width();
                const QString text = m->index(r, BudgetPostenModell::name).data().toString();
                const QString detail = m->index(r, BudgetPostenModell::name).data(BudgetPostenModell::detailRolle).toString();
                // Name and detail line are measured in their own fonts against the same width. Too
                // little room is a failure only while category or group could still shrink.
                if ((fm.horizontalAdvance(text) > platz || klein.horizontalAdvance(detail) > platz) && !gekuerzt)
                    return ::testing::AssertionFailure() << name << ": „" << text.toStdString() << " / " << detail.toStdString()
                                                         << "“ braucht " << fm.horizontalAdvance(text) << " / "
                                                         << klein.horizontalAdvance(detail) << " von " << platz
                                                         << ", Kategorie und Gruppe haben noch Platz";
            }
        }
        return ::testing::AssertionSuccess();
    }
    void tippen(QLineEdit* feld, const QString& text) {
        QTest::mouseClick(feld, Qt::LeftButton);
        // Selecting everything first makes the typed text replace the field's content instead of
        // being inserted into it.
        feld->selectAll();
        QTest::keyClicks(feld, text);
        aufraeumen();
    }
    ::testing::AssertionResult budgetOeffnen() {
        // The section is expanded only if it is closed, and a failed expansion is returned as it
        // is, so its message reaches the test's output.
        if (!offen("Applikationen"))
            if (auto r = aufklappen("Applikationen"); !r) return r;
        return zeileKlicken(zeile("Budget", "Applikationen"));
    }
};

}  // namespace

TEST_F(BudgetRundgang, AssistentKontenZeitraumUndManuell) {
    ASSERT_TRUE(budgetOeffnen());
    ASSERT_TRUE(sichtbar<BudgetWurzel>());
    auto* wizard = sichtbar<BudgetAnsicht>();
    ASSERT_TRUE(wizard);
    EXPECT_EQ(titel(), "Budget");
    EXPECT_EQ(untertitel(), "1 von 7 · Konten");
    EXPECT_EQ(eintrag(), "b:budget");
    testhilfe::testbild(&fenster(), "konten");

    ASSERT_TRUE(knopfKlicken("Weiter"));
    EXPECT_EQ(untertitel(), "2 von 7 · Zeitraum");
    QRadioButton* sechs = nullptr;
    for (auto* r : wizard->findChildren<QRadioButton*>())
        if (r->text() == "Letzte 6 Monate" && r->isVisible()) sechs = r;
    ASSERT_TRUE(sechs);
    // QRadioButton reacts only inside its style's click area around indicator and label. In a
    // button stretched wider than its text the centre can lie outside it, so the click goes near
    // the left edge at half height.
    QTest::mouseClick(sechs, Qt::LeftButton, {}, QPoint(8, sechs->height() / 2));
    aufraeumen();
    // The settings are loaded anew from the folder, which proves that the click alone has saved
    // the choice, before "Weiter" is pressed.
    const auto gespeichert = BudgetEinstellungen::ausOrdner(TilomaOrdner(ordner()));
    ASSERT_TRUE(gespeichert);
    EXPECT_EQ(gespeichert->monate, 6);
    testhilfe::testbild(&fenster(), "zeitraum");

    ASSERT_TRUE(knopfKlicken("Weiter"));
    EXPECT_EQ(untertitel(), "3 von 7 · Einnahmen");
    // The folder's giro account counts as giro ("Konten.csv"): no warning about a missing one.
    ASSERT_TRUE(testhilfe::warteBis([&] { return wizard->analyse().has_value(); }));
    aufraeumen();
    for (auto* l : sichtbar<BudgetAnsicht>()->findChildren<QLabel*>())
        EXPECT_FALSE(l->isVisible() && l->text().contains("Kein Giro-Konto gewählt")) << l->text().toStdString();
    // The salary is booked as "Gehalt MM/2026" with the employer as counterparty only. June to
    // November: 3.864,07 + 3.867,92 + 3.839,60 + 3.853,89 + 3.859,34 + 3.859,04 = 23.143,86 €,
    // 3.857,31 € a month.
    auto* ausDenZeilen = sichtbar<QLabel>("ausDenZeilen");
    ASSERT_TRUE(ausDenZeilen);
    // The label shows whole euros, 3.857,31 as 3.857, with a no-break space before the sign; an
    // ordinary space in the expected text would not compare equal.
    EXPECT_EQ(ausDenZeilen->text(), QString::fromUtf8("3.857\u00a0€"));

    // An own income through the form in the right-hand pane.
    ASSERT_TRUE(knopfKlicken("Einnahme hinzufügen …"));
    auto* einnahmeBlatt = sichtbar<BudgetEinnahmeBlatt>();
    ASSERT_TRUE(einnahmeBlatt);
    tippen(einnahmeBlatt->nameFeld(), "Steuererstattung");
    tippen(einnahmeBlatt->betragFeld(), "75");
    bild("einnahme-formular");
    ASSERT_TRUE(knopfKlicken("Hinzufügen"));
    EXPECT_FALSE(sichtbar<BudgetEinnahmeBlatt>());
    const auto mitEinnahme = BudgetEinstellungen::ausOrdner(TilomaOrdner(ordner()));
    ASSERT_TRUE(mitEinnahme);
    // Comparing the whole vector also catches an entry saved twice or one left over from
    // elsewhere, not just a missing one.
    EXPECT_EQ(mitEinnahme->eigeneEinnahmen, (std::vector<EigeneEinnahme>{{"Steuererstattung", 75, true}}));

    // An income row's amount typed wrong: Return keeps the cell's editor open and shows why
    // (the wizard's own Return, "Weiter", must not take the key); Escape leaves the amount as
    // it was; a valid text then reaches Budget.json.
    {
        auto* liste = sichtbar<QTableView>("einnahmenListe");
        ASSERT_TRUE(liste);
        auto* modell = qobject_cast<BudgetEinnahmenModell*>(liste->model());
        ASSERT_TRUE(modell);
        const QModelIndex betrag = modell->index(0, BudgetEinnahmenModell::betrag);
        // `art` is the key under which a changed amount is stored in `einnahmenBetrag`; both
        // lookups below use it. The row must be active and not an own income, because this block
        // tests overriding an income that was found.
        const std::string art = modell->zeilen()[0].art;
        ASSERT_TRUE(modell->zeilen()[0].aktiv && !modell->zeilen()[0].eigene) << art;
        const QString vorher = betrag.data().toString();
        // Opens the amount cell's editor and selects its text, so that the next keys replace it.
        // Returns null if no `Zahlfeld` has the focus afterwards, which is why both callers assert
        // the result.
        auto bearbeiten = [&]() -> Zahlfeld* {
            liste->scrollTo(betrag);
            QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, liste->visualRect(betrag).center());
            aufraeumen();
            // A click on the cell that is already current starts no editor: F2 does.
            if (!qobject_cast<Zahlfeld*>(QApplication::focusWidget())) taste(Qt::Key_F2);
            auto* f = qobject_cast<Zahlfeld*>(QApplication::focusWidget());
            if (f) taste(Qt::Key_A, Qt::ControlModifier);
            return f;
        };
        Zahlfeld* feld = bearbeiten();
        ASSERT_TRUE(feld);
        QTest::keyClicks(feld, "12abc");
        taste(Qt::Key_Return);
        EXPECT_EQ(untertitel(), "3 von 7 · Einnahmen");
        // The pointer comparison shows that the same editor stayed open; one that was closed and
        // opened again would be a different object and could have lost the typed text.
        ASSERT_EQ(liste->findChild<Zahlfeld*>(), feld);
        EXPECT_TRUE(feld->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), feld);
        EXPECT_EQ(feld->text(), "12abc");
        EXPECT_TRUE(feld->property("abgelehnt").toBool());
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), "Kein Betrag, zum Beispiel 1.234,56");
        EXPECT_EQ(feld->toolTip(), "Kein Betrag, zum Beispiel 1.234,56");
        bild("einnahme-abgelehnt");
        taste(Qt::Key_Escape);
        EXPECT_FALSE(liste->findChild<Zahlfeld*>());
        EXPECT_EQ(modell->index(0, BudgetEinnahmenModell::betrag).data().toString(), vorher);
        const auto unveraendert = BudgetEinstellungen::ausOrdner(TilomaOrdner(ordner()));
        ASSERT_TRUE(unveraendert);
        // Checks that there is no entry at all: writing the unchanged amount back would look right
        // in the list but turn a derived value into a fixed one.
        EXPECT_FALSE(unveraendert->einnahmenBetrag.count(art)) << art;

        feld = bearbeiten();
        ASSERT_TRUE(feld);
        // German notation: the dot groups thousands and the comma starts the decimals, so
        // "4.321,5" must be stored as 4321.5.
        QTest::keyClicks(feld, "4.321,5");
        taste(Qt::Key_Return);
        EXPECT_EQ(untertitel(), "3 von 7 · Einnahmen");
        EXPECT_FALSE(sichtbar<QTableView>("einnahmenListe")->findChild<Zahlfeld*>());
        const auto geaendert = BudgetEinstellungen::ausOrdner(TilomaOrdner(ordner()));
        ASSERT_TRUE(geaendert);
        // Has to come before `at`, which throws on a missing key.
        ASSERT_TRUE(geaendert->einnahmenBetrag.count(art)) << art;
        EXPECT_DOUBLE_EQ(geaendert->einnahmenBetrag.at(art), 4321.5);
    }

    // Step 4: switching a found debit off, then an own item through its form.
    ASSERT_TRUE(knopfKlicken("Weiter"));
    EXPECT_EQ(untertitel(), "4 von 7 · Abbuchungen");
    auto* notwendig = sichtbar<QTableView>("notwendig");
    ASSERT_TRUE(notwendig);
    auto* posten = qobject_cast<BudgetPostenModell*>(notwendig->model());
    ASSERT_GE(posten->rowCount(), 1);
    // Copied before the click, since the name is the key to look for in `zuordnung` afterwards.
    const std::string erster = posten->zeilen()[0].name;
    notwendig->scrollTo(posten->index(0, BudgetPostenModell::name));
    QStyleOptionViewItem o;
    o.initFrom(notwendig);
    o.rect = notwendig->visualRect(posten->index(0, BudgetPostenModell::name));
    // The style lays out a check box only if the option says the item has one; without this flag
    // the rectangle would give no usable point to click.
    o.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect haken = notwendig->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &o, notwendig);
    QTest::mouseClick(notwendig->viewport(), Qt::LeftButton, {}, haken.center());
    aufraeumen();
    const auto mitAus = BudgetEinstellungen::ausOrdner(TilomaOrdner(ordner()));
    ASSERT_TRUE(mitAus);
    ASSERT_TRUE(mitAus->zuordnung.count(erster)) << erster;
    EXPECT_TRUE(mitAus->zuordnung.at(erster).aus);

    std::optional<Tabelle> alt;
    // `alt` stays empty if the loaded data holds no such table. The count taken from it is the
    // baseline, so the test does not depend on how many own items the folder starts with.
    if (auto it = daten().tabellen().find("BudgetPosten"); it != daten().tabellen().end()) alt = it->second;
    const std::size_t vorher = BudgetPosten::ausTabelle(alt).size();
    ASSERT_TRUE(knopfKlicken("Eigenen Posten hinzufügen …"));
    auto* postenBlatt = sichtbar<BudgetPostenBlatt>();
    ASSERT_TRUE(postenBlatt);
    tippen(postenBlatt->nameFeld(), "Kita");
    tippen(postenBlatt->betragFeld(), "310");
    bild("posten-formular");
    // Beside the pane the names and their detail lines stay whole; category and group give way.
    EXPECT_TRUE(postenGanz(false));
    ASSERT_TRUE(knopfKlicken("Hinzufügen"));
    EXPECT_FALSE(sichtbar<BudgetPostenBlatt>());
    // Parsed straight from the file on disk, not from the window's loaded tables, so the item must
    // really have been written.
    const auto eigene = BudgetPosten::ausTabelle(
        CSV::lesen(testhilfe::dateiLesen(ordner() / "Auswertungen" / "BudgetPosten.csv")));
    // Exactly one more than before, and the checks on `back()` expect the new item at the end of
    // the file.
    ASSERT_EQ(eigene.size(), vorher + 1);
    EXPECT_EQ(eigene.back().name, "Kita");
    EXPECT_EQ(eigene.back().betrag, *Dezimal::lesen("310"));
    // Without the pane everything is whole, once the step shows the new item.
    ASSERT_TRUE(testhilfe::warteBis([&] {
        // The list is looked up again on every poll, and a moment in which none is visible counts
        // as not ready yet instead of as a failure.
        auto* l = sichtbar<QTableView>("notwendig");
        if (!l) return false;
        for (const auto& z : qobject_cast<BudgetPostenModell*>(l->model())->zeilen())
            if (z.name == "Kita") return true;
        return false;
    }));
    aufraeumen();
    bild("posten-hinzugefuegt");
    EXPECT_TRUE(postenGanz(true));

    ASSERT_TRUE(knopfKlicken("Weiter"));
    EXPECT_EQ(untertitel(), "5 von 7 · Ergebnis");
    auto* vorschlaege = sichtbar<QTableView>("vorschlaege");
    ASSERT_TRUE(vorschlaege);
    bild("ergebnis");

    // "3.112" typed as a suggestion is 3112, handed to the phone as a plain decimal.
    const QModelIndex erste = vorschlaege->model()->index(0, BudgetVorschlagModell::vorschlag);
    // The first row must be an income, because the file checked at the end of this step is the one
    // for incomes. Only the first eight characters, the length of "Einnahme", are compared, so the
    // detail line may go on after them.
    EXPECT_EQ(erste.siblingAtColumn(BudgetVorschlagModell::posten).data(BudgetPostenModell::detailRolle).toString().left(8),
              "Einnahme");
    vorschlaege->scrollTo(erste);
    QTest::mouseClick(vorschlaege->viewport(), Qt::LeftButton, {}, vorschlaege->visualRect(erste).center());
    aufraeumen();
    // Unlike in the income step there is no F2 to fall back on: a single click has to open the
    // editor, and it must belong to this list.
    auto* feld = qobject_cast<Zahlfeld*>(QApplication::focusWidget());
    ASSERT_TRUE(feld);
    ASSERT_TRUE(vorschlaege->isAncestorOf(feld));
    // A text the field refuses keeps the editor open with the reason, on the same step.
    taste(Qt::Key_A, Qt::ControlModifier);
    // A readable number this time, refused for its sign, so the reason differs from the one for
    // "12abc".
    QTest::keyClicks(feld, "-40");
    taste(Qt::Key_Return);
    EXPECT_EQ(untertitel(), "5 von 7 · Ergebnis");
    ASSERT_EQ(vorschlaege->findChild<Zahlfeld*>(), feld);
    EXPECT_EQ(QApplication::focusWidget(), feld);
    EXPECT_TRUE(feld->property("abgelehnt").toBool());
    EXPECT_EQ(QToolTip::text(), "Der Betrag darf nicht negativ sein");
    EXPECT_EQ(feld->toolTip(), "Der Betrag darf nicht negativ sein");
    bild("vorschlag-abgelehnt");
    // The refused text is still in the open editor and has to be replaced, or the new digits would
    // be added to "-40".
    taste(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(feld, "3.112");
    taste(Qt::Key_Return);
    EXPECT_FALSE(vorschlaege->findChild<Zahlfeld*>());
    EXPECT_EQ(untertitel(), "5 von 7 · Ergebnis");
    EXPECT_EQ(erste.data().toString(), "3112");
    ASSERT_TRUE(knopfKlicken("Vorschläge für das iPhone ablegen"));
    const Tabelle einnahmen =
        CSV::lesen(testhilfe::dateiLesen(ordner() / "Auswertungen" / "BudgetVorschlaegeEinnahmen.csv"));
    // Guards the access to the first row below; the amount is expected in the third column, index
    // 2, without a thousands dot.
    ASSERT_FALSE(einnahmen.zeilen.empty());
    EXPECT_EQ(Tabelle::zelle(einnahmen.zeilen[0], 2), "3112");

    ASSERT_TRUE(modusKlicken("Manuell"));
    EXPECT_EQ(einstellungen().value("budgetModus").toString(), "manuell");
    EXPECT_FALSE(sichtbar<BudgetAnsicht>());
    EXPECT_EQ(untertitel(), "Manuell");
    ASSERT_TRUE(modusKlicken("Automatik"));
    EXPECT_EQ(einstellungen().value("budgetModus").toString(), "automatik");
    // Switching back shows the wizard at its first step, although it was left at step 5.
    ASSERT_TRUE(sichtbar<BudgetAnsicht>());
    EXPECT_EQ(untertitel(), "1 von 7 · Konten");
}

namespace {

// The screenshot series on the walk's folder, with short pauses.
class BudgetFotoRundgang : public Rundgang {
protected:
    // Runs while the environment is being set up, so the callback is in place before the series
    // takes its pictures.
    void umgebungAnpassen(MervaskApp::Umgebung& u) override {
        serie.einstellen(u);
        // What the window showed when the budget was photographed.
        u.fotoOptionen.aufgenommen = [this](const Bildschirmfotos::Aufnahme& a, QWidget* f) {
            if (a.datei != "budget") return;
            // The texts are copied at the moment of the photo, because the test body reads them
            // only after the series has ended. Hidden labels are left out, as they are not in the
            // picture.
            for (const QLabel* l : f->findChildren<QLabel*>())
                if (l->isVisible()) budgetTexte << l->text();
        };
    }
    testhilfe::Fotoserie serie;
    QStringList budgetTexte;
};

}  // namespace

TEST_F(BudgetFotoRundgang, SerieZeigtDenAssistenten) {
    // The image and `budgetTexte` are complete only after the series reports its end; the wait
    // gives up after 60000 ms.
    ASSERT_TRUE(testhilfe::warteBis([this] { return serie.fertig; }, 60000));
    const QImage bild(qt((serie.pfad() / "budget.png").string()));
    // QImage reports a missing or unreadable file only by being null.
    ASSERT_FALSE(bild.isNull());
    testhilfe::testbild(QPixmap::fromImage(bild), "budget");
    // The giro account's row: the fixture's 280 bookings, the last of 16 December 2026.
    EXPECT_TRUE(budgetTexte.contains(QString::fromUtf8("280 Buchungen · letzte am 16.12.2026")))
        << budgetTexte.join(" | ").toStdString();
}
