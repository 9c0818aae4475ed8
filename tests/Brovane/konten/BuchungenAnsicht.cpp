/*
 * Checks the bookings view, its table and the row helpers against account files written by a
 * fixture. A test builds the view on the fixture's model from an account file or std::nullopt, a
 * search text and an Umgebung, then reads back titles, rows, hidden columns and cell texts.
 * zeilen() and the table's model count rows in file order, angezeigt() gives the sorted order, and
 * ids made of file name, '#' and index join the two. Changes on disk reach the view through the
 * model, so the new rows are read only after neuGeladen() has returned true.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>

#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/konten/BuchungenAnsicht.h"
#include "Brovane/konten/ManuellesFormular.h"
#include "tests/Brovane/konten/KontenHilfe.h"

using kontenhilfe::zeile;

namespace {

constexpr const char* iban = "DE89370400440532013000";

// Three accounts: a closed pension account with an own IBAN and hand-entered rows, a giro
// account with two bookings on one day, an American Express card.
struct Buchungen : kontenhilfe::Ordner {
    // Title and text of the questions asked, in order; an unchanged size shows that no question
    // came up.
    std::vector<std::pair<QString, QString>> fragen;
    bool antwort = true;

    // The files carry the year as 12024, which comes out as 2024 in the copied text further down.
    // The second list for the pension account runs parallel to its rows: "manuell" at index 1
    // marks the "Renteninformation" row as entered by hand, so the tests below use index 1 for it.
    Buchungen() {
        konto("Konto_DRV_Rente_Kim.csv",
              {zeile(iban, "01.01.12024 (Mo)", "Beitrag Januar", "100,00 €", "DRV Bund"),
               zeile(iban, "01.02.12024 (Do)", "Renteninformation", "0,00 €", "", "Renteninformation"),
               zeile(iban, "01.03.12024 (Fr)", "Beitrag März", "100,00 €", "DRV Bund"),
               zeile(iban, "02.03.12024 (Sa)", "Konto geschlossen", "0,00 €")},
              {"", "manuell", "", ""});
        // The amounts add up to 2.500,00 - 800,00 - 45,67 - 45,67 = 1.608,66, the balance expected
        // below. The two equal amounts on one day are ties for sorting by date and by amount.
        konto("Konto_Sparkasse_Giro_Haushalt.csv",
              {zeile("Sparkasse", "05.02.12024 (Mo)", "Miete Februar", "-800,00 €", "Vermieter"),
               zeile("Sparkasse", "05.02.12024 (Mo)", "REWE Markt", "-45,67 €", "REWE"),
               zeile("Sparkasse", "05.02.12024 (Mo)", "Bäcker", "-45,67 €", "Bäckerei"),
               zeile("Sparkasse", "01.02.12024 (Do)", "Gehalt", "2.500,00 €", "Firma GmbH", "Gutschrift", "Lohn 01")});
        konto("Konto_American-Express_Karte_Kim.csv",
              {zeile("Amex", "03.02.12024 (Sa)", "Hotel Berlin", "120,00 €", "Hotel"),
               zeile("Amex", "10.02.12024 (Sa)", "Zahlung danke", "-120,00 €", "")});
        laden();
    }
    // The result points to the fixture's undo stack and its callback captures this, so the fixture
    // has to outlive the view. Declaring b before the view gives that order of destruction.
    BuchungenAnsicht::Umgebung umgebung() {
        BuchungenAnsicht::Umgebung u;
        u.undo = &undo;
        u.heute = [] { return Tag{2024, 3, 10}; };
        u.nachfrage = [this](QWidget*, const QString& titel, const QString& text, const QString&,
                             std::function<void(bool)> a) {
            fragen.emplace_back(titel, text);
            // Answers within the call, so the effect of a yes or no can be checked right after the
            // request.
            a(antwort);
        };
        return u;
    }
};

// Descriptions in displayed order: angezeigt() supplies the ids as sorted, the inner loop finds
// the row for an id. This relies on ids being unique in the table; a shared id would add
// descriptions twice.
std::vector<std::string> beschreibungen(const BuchungenTabelle& t) {
    std::vector<std::string> r;
    for (const std::string& id : t.angezeigt())
        for (const BuchungZeile& z : t.zeilen())
            if (z.id == id) r.push_back(z.beschreibung);
    return r;
}

}  // namespace

TEST(BuchungenAnsicht, GeschlossenesKontoMitIbanUndEigenerZeile) {
    Buchungen b;
    auto* a = new BuchungenAnsicht(*b.modell, "Konto_DRV_Rente_Kim.csv", "", b.umgebung());
    kontenhilfe::Rahmen r(a);
    EXPECT_EQ(a->inhalt(), BuchungenAnsicht::Inhalt::konto);
    EXPECT_EQ(a->titel(), "DRV Rente Kim");
    // The balance is 100,00 + 0,00 + 100,00 + 0,00. The IBAN part appears for this account, whose
    // rows carry one; the accounts with a bank name in that place get a subtitle without it.
    EXPECT_EQ(a->untertitel(), QString("Saldo 200,00\u00A0€ · geschlossen · ") + iban);
    ASSERT_EQ(a->tabelle()->zeilen().size(), 4u);
    EXPECT_TRUE(a->tabelle()->zeilen()[1].manuell);
    EXPECT_FALSE(a->tabelle()->zeilen()[0].manuell);
    // Running balances within the account, with the default newest-first order.
    EXPECT_EQ(a->tabelle()->zeilen()[2].saldo, Dezimal(200));
    // The last row of the file has the latest date, 2 March, and is therefore displayed first.
    EXPECT_EQ(beschreibungen(*a->tabelle()).front(), "Konto geschlossen");
    QTableView* v = a->tabelle()->ansicht();
    EXPECT_FALSE(v->isColumnHidden(BuchungenModell::saldo));
    EXPECT_TRUE(v->isColumnHidden(BuchungenModell::konto));
    EXPECT_FALSE(v->isColumnHidden(BuchungenModell::loeschen));
    EXPECT_TRUE(v->isColumnHidden(BuchungenModell::art));
    // The hand-entered row is yellow in its date and text cells.
    const QModelIndex gelb = a->tabelle()->modell()->index(1, BuchungenModell::datum);
    EXPECT_TRUE(gelb.data(Qt::BackgroundRole).isValid());
    EXPECT_EQ(gelb.data(Qt::ToolTipRole).toString(), "Von Hand eingetragen");
    EXPECT_FALSE(a->tabelle()->modell()->index(0, BuchungenModell::datum).data(Qt::BackgroundRole).isValid());

    ASSERT_TRUE(a->zeileHinzufuegen()->isVisible());
    a->zeileHinzufuegen()->trigger();
    ASSERT_TRUE(a->formular());
    EXPECT_EQ(a->formular()->art(), ManuelleEingabe::Art::rente);
    r.titel->aktualisieren();
    EXPECT_EQ(r.titel->untertitel(), a->untertitel());
    kontenhilfe::bild(r.fenster, "buchungen_geschlossen_formular.png", 1100, 700);
}

TEST(BuchungenAnsicht, SucheUeberAlleKonten) {
    Buchungen b;
    // std::nullopt in place of an account makes the text a search over all accounts. "Beitrag"
    // occurs in rows 0 and 2 of the pension account, so neither hit is the hand-entered row 1.
    auto* a = new BuchungenAnsicht(*b.modell, std::nullopt, "Beitrag", b.umgebung());
    kontenhilfe::Rahmen r(a);
    EXPECT_EQ(a->inhalt(), BuchungenAnsicht::Inhalt::suche);
    EXPECT_EQ(a->titel(), "Suche");
    EXPECT_EQ(a->untertitel(), "2 Treffer in allen Konten");
    QTableView* v = a->tabelle()->ansicht();
    EXPECT_FALSE(v->isColumnHidden(BuchungenModell::konto));
    EXPECT_TRUE(v->isColumnHidden(BuchungenModell::saldo));
    EXPECT_TRUE(v->isColumnHidden(BuchungenModell::loeschen));
    EXPECT_FALSE(a->zeileHinzufuegen()->isVisible());
    for (const BuchungZeile& z : a->tabelle()->zeilen()) EXPECT_FALSE(z.manuell);
    a->sucheSetzen("e");
    kontenhilfe::bild(r.fenster, "buchungen_suche.png");
    EXPECT_TRUE(a->untertitel().endsWith(" Treffer in allen Konten"));

    a->sucheSetzen("gibtsnicht");
    ASSERT_TRUE(a->leerHinweis());
    EXPECT_EQ(a->leerHinweis()->titel(), "Keine Ergebnisse für „gibtsnicht“");
    // Without an account, blanks count as no search and the view goes to its empty state. With an
    // account chosen, blanks do count as a search, as LeerzeichenSucheZeigtAllesOhneSaldo shows.
    a->sucheSetzen("   ");
    EXPECT_EQ(a->inhalt(), BuchungenAnsicht::Inhalt::leer);
    ASSERT_TRUE(a->leerHinweis());
    EXPECT_EQ(a->leerHinweis()->titel(), "Kein Konto ausgewählt");
}

TEST(BuchungenAnsicht, AmericanExpressMitUmgekehrtemVorzeichen) {
    Buchungen b;
    auto* a = new BuchungenAnsicht(*b.modell, "Konto_American-Express_Karte_Kim.csv", "", b.umgebung());
    kontenhilfe::Rahmen r(a);
    ASSERT_EQ(a->tabelle()->zeilen().size(), 2u);
    // The file has 120,00 for the hotel and -120,00 for the payment. The view turns both signs
    // before adding up, so the balance runs 0 - 120 = -120, then -120 + 120 = 0.
    EXPECT_EQ(a->tabelle()->zeilen()[0].betrag, Dezimal(-120));
    EXPECT_EQ(a->tabelle()->zeilen()[0].saldo, Dezimal(-120));
    EXPECT_EQ(a->tabelle()->zeilen()[1].saldo, Dezimal(0));
    EXPECT_EQ(a->untertitel(), "Saldo 0,00\u00A0€");
    EXPECT_FALSE(a->zeileHinzufuegen()->isVisible());
    EXPECT_TRUE(a->tabelle()->ansicht()->isColumnHidden(BuchungenModell::loeschen));
    kontenhilfe::bild(r.fenster, "buchungen_amex.png", 900, 300);
}

TEST(BuchungenAnsicht, LeerzeichenSucheZeigtAllesOhneSaldo) {
    Buchungen b;
    // Two blanks match all four rows but still switch to search display: a hit count in the
    // subtitle and no balance column, until an empty text brings the column back.
    BuchungenAnsicht a(*b.modell, "Konto_Sparkasse_Giro_Haushalt.csv", "  ", b.umgebung());
    EXPECT_EQ(a.tabelle()->zeilen().size(), 4u);
    EXPECT_TRUE(a.tabelle()->ansicht()->isColumnHidden(BuchungenModell::saldo));
    EXPECT_EQ(a.untertitel(), "4 Treffer · Saldo 1.608,66\u00A0€");
    a.sucheSetzen("rewe");
    // Only the -45,67 row is left, yet the subtitle keeps the balance of the whole account.
    EXPECT_EQ(a.untertitel(), "1 Treffer · Saldo 1.608,66\u00A0€");
    // The hit still carries its balance within the whole account.
    ASSERT_EQ(a.tabelle()->zeilen().size(), 1u);
    EXPECT_TRUE(a.tabelle()->zeilen()[0].saldo.has_value());
    a.sucheSetzen("");
    EXPECT_FALSE(a.tabelle()->ansicht()->isColumnHidden(BuchungenModell::saldo));
}

TEST(BuchungenAnsicht, LeeresKontoUndVerschwundenesKonto) {
    Buchungen b;
    // Written after the fixture's own load, so the model needs another laden() before it knows
    // this account.
    b.konto("Konto_Neu_Giro_X.csv", {});
    b.modell->laden();
    ASSERT_TRUE(b.neuGeladen());
    BuchungenAnsicht a(*b.modell, "Konto_Neu_Giro_X.csv", "", b.umgebung());
    ASSERT_TRUE(a.leerHinweis());
    EXPECT_EQ(a.leerHinweis()->titel(), "Noch keine Buchungen");
    // An account that is not in the folder is no error: the view searches for the given text
    // instead.
    BuchungenAnsicht weg(*b.modell, "Konto_Gibt_Es_Nicht.csv", "Miete", b.umgebung());
    EXPECT_EQ(weg.inhalt(), BuchungenAnsicht::Inhalt::suche);
}

TEST(BuchungenTabelle, StabileSortierungUndKopierenInDateireihenfolge) {
    Buchungen b;
    BuchungenAnsicht a(*b.modell, "Konto_Sparkasse_Giro_Haushalt.csv", "", b.umgebung());
    BuchungenTabelle& t = *a.tabelle();
    // Newest day first; the three bookings of 5 February keep their file order.
    EXPECT_EQ(beschreibungen(t), (std::vector<std::string>{"Miete Februar", "REWE Markt", "Bäcker", "Gehalt"}));
    t.sortieren(BuchungenModell::betrag, Qt::AscendingOrder);
    EXPECT_EQ(beschreibungen(t), (std::vector<std::string>{"Miete Februar", "REWE Markt", "Bäcker", "Gehalt"}));
    // Descending is not the mirror image of ascending: 2.500,00 now leads and -800,00 ends the
    // list, but REWE stays ahead of Bäcker because equal amounts keep file order in both
    // directions.
    t.sortieren(BuchungenModell::betrag, Qt::DescendingOrder);
    EXPECT_EQ(beschreibungen(t), (std::vector<std::string>{"Gehalt", "REWE Markt", "Bäcker", "Miete Februar"}));
    // "Saldo" does not sort.
    t.sortieren(BuchungenModell::saldo, Qt::AscendingOrder);
    EXPECT_EQ(t.sortierung()->sortColumn(), BuchungenModell::betrag);

    const std::string datei = "Konto_Sparkasse_Giro_Haushalt.csv#";
    // The ids are given as 3, 0, 1 and the table currently shows Gehalt first. The copied text
    // must follow neither of these but the file order 0, 1, 3.
    t.auswahlSetzen({datei + "3", datei + "0", datei + "1"});
    EXPECT_EQ(t.auswahl().size(), 3u);
    t.ansicht()->setFocus();
    // The copy action is found by its shortcut among the view's own actions and triggered
    // directly, without sending a key event.
    for (QAction* k : t.ansicht()->actions())
        if (k->shortcut() == QKeySequence(QKeySequence::Copy)) k->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(),
              "05.02.2024\tMiete Februar\tVermieter\t-800,00 €\n"
              "05.02.2024\tREWE Markt\tREWE\t-45,67 €\n"
              "01.02.2024\tGehalt\tFirma GmbH\t2.500,00 €");
    // The description's help text names the reference.
    EXPECT_EQ(t.modell()->index(3, BuchungenModell::beschreibung).data(Qt::ToolTipRole).toString(), "Gehalt\nLohn 01");
}

TEST(BuchungenTabelle, ZeilenIdsTrennenGleichNamigeKonten) {
    Buchungen b;
    // '-' and '_' in the two file names lead to the same account name, so the name cannot tell the
    // rows apart; the ids can, because they contain the file name.
    b.konto("Konto_A-B_Giro_X.csv", {zeile("A", "01.02.12024 (Do)", "Eins", "1,00 €")});
    b.konto("Konto_A_B_Giro_X.csv", {zeile("A", "01.02.12024 (Do)", "Eins", "1,00 €")});
    b.modell->laden();
    ASSERT_TRUE(b.neuGeladen());
    const auto zeilen = BuchungZeilen::ausSuche(b.modell->konten(), "Eins");
    ASSERT_EQ(zeilen.size(), 2u);
    EXPECT_EQ(zeilen[0].konto, zeilen[1].konto);
    EXPECT_NE(zeilen[0].id, zeilen[1].id);
    // One id must copy one row, hence no line break. With equal ids both rows would match.
    EXPECT_EQ(BuchungZeilen::kopierText(zeilen, {zeilen[0].id}).count('\n'), 0);
}

TEST(BuchungenTabelle, TexteAusDateienBleibenText) {
    testhilfe::qtAnwendung();
    BuchungZeile z;
    z.id = "Konto_X.csv#0";
    z.beschreibung = "<b>Fett</b> <a href=\"https://x.example\">Link</a>";
    z.referenz = "R&1";
    BuchungenModell m;
    m.zeilenSetzen({z, BuchungZeile{"Konto_X.csv#1", "", {}, {}, "", "Miete", "", "", Dezimal(1), {}, 1, false}}, false);
    // The cell returns the text unchanged, while the help text is escaped, because Qt tooltips
    // render text that looks like markup as rich text.
    EXPECT_EQ(m.index(0, BuchungenModell::beschreibung).data().toString(), QString::fromStdString(z.beschreibung));
    const QString tipp = m.index(0, BuchungenModell::beschreibung).data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(tipp.contains("&lt;b&gt;Fett&lt;/b&gt;"));
    EXPECT_FALSE(tipp.contains("<a "));
    EXPECT_EQ(m.index(1, BuchungenModell::beschreibung).data(Qt::ToolTipRole).toString(), "Miete");
}

TEST(BuchungenAnsicht, EigeneZeileLoeschenUndZurueckholen) {
    Buchungen b;
    BuchungenAnsicht a(*b.modell, "Konto_DRV_Rente_Kim.csv", "", b.umgebung());
    BuchungenTabelle& t = *a.tabelle();
    const std::string datei = "Konto_DRV_Rente_Kim.csv#";
    // Collects the entries without separators and deletes the menu, which was created with nullptr
    // as parent and so has no other owner here.
    auto eintraege = [](QMenu* m) {
        QStringList r;
        for (QAction* x : m->actions())
            if (!x->isSeparator()) r << x->text();
        delete m;
        return r;
    };
    // Deleting is offered for the hand-entered row alone, not for an imported row and not for a
    // selection mixing the two.
    EXPECT_EQ(eintraege(t.kontextMenue({datei + "1"}, nullptr)), (QStringList{"Kopieren", "Eigene Zeile löschen"}));
    EXPECT_EQ(eintraege(t.kontextMenue({datei + "0"}, nullptr)), QStringList{"Kopieren"});
    EXPECT_EQ(eintraege(t.kontextMenue({datei + "1", datei + "0"}, nullptr)), QStringList{"Kopieren"});

    // The full file content is the yardstick: a declined question must leave it as it is, and undo
    // must restore it exactly.
    const std::string vorher = testhilfe::dateiLesen(b.datei("Konto_DRV_Rente_Kim.csv"));
    b.antwort = false;
    t.loeschenAnfragen(datei + "1");
    ASSERT_EQ(b.fragen.size(), 1u);
    EXPECT_EQ(b.fragen[0].first, "Diese Zeile löschen?");
    EXPECT_EQ(b.fragen[0].second, "Nur die von Hand eingetragene Zeile verschwindet. Mit Strg+Z kommt sie zurück.");
    EXPECT_EQ(testhilfe::dateiLesen(b.datei("Konto_DRV_Rente_Kim.csv")), vorher);
    // An imported row is never offered.
    b.antwort = true;
    t.loeschenAnfragen(datei + "0");
    EXPECT_EQ(b.fragen.size(), 1u);

    t.loeschenAnfragen(datei + "1");
    ASSERT_TRUE(b.neuGeladen());
    // t was taken before the reload and is still used, so the view has to refill its table rather
    // than replace it. The counts run 4, 3 after deleting, 4 after undo.
    EXPECT_EQ(t.zeilen().size(), 3u);
    for (const BuchungZeile& z : t.zeilen()) EXPECT_FALSE(z.manuell);
    ASSERT_EQ(b.undo.count(), 1);
    EXPECT_EQ(b.undo.undoText(), "Zeile löschen");
    b.undo.undo();
    ASSERT_TRUE(b.neuGeladen());
    EXPECT_EQ(testhilfe::dateiLesen(b.datei("Konto_DRV_Rente_Kim.csv")), vorher);
    EXPECT_EQ(t.zeilen().size(), 4u);
}

TEST(BuchungenAnsicht, FormularTraegtEinUndSchliesst) {
    Buchungen b;
    BuchungenAnsicht a(*b.modell, "Konto_DRV_Rente_Kim.csv", "", b.umgebung());
    a.formularUmschalten();
    ASSERT_TRUE(a.formular());
    a.formular()->feld("erreicht")->setText("1.234,50 €");
    a.formular()->speichern();
    // The form closes within speichern(), before the reload. The new row goes to the end of the
    // file: 4 + 1 = 5 rows, and back() is the new one.
    EXPECT_FALSE(a.formularOffen());
    ASSERT_TRUE(b.neuGeladen());
    EXPECT_EQ(a.tabelle()->zeilen().size(), 5u);
    EXPECT_TRUE(a.tabelle()->zeilen().back().manuell);
    EXPECT_EQ(b.undo.undoText(), "Zeile eintragen");
}

TEST(BuchungenAnsicht, WeitergetippteSucheFindetWasEineNeueFindet) {
    Buchungen b;
    BuchungenAnsicht a(*b.modell, "Konto_Sparkasse_Giro_Haushalt.csv", "", b.umgebung());
    const Konto konto = *b.modell->konto("Konto_Sparkasse_Giro_Haushalt.csv");
    // Typed on, taken back, an amount after a text, a text after an amount, blank again.
    for (const char* suche : {"e", "ei", "eie", "ei", "45", "45,67", "45,6", "m", "mi", "miete ", "", "  ", "BÄ", "bäc"}) {
        // Compares whole rows with a fresh BuchungZeilen::ausKonto(), then ids and their order
        // with Konto::treffer(). Merely narrowing the previous hits would not do, since the text
        // also gets shorter, as from "eie" back to "ei".
        a.sucheSetzen(suche);
        EXPECT_EQ(a.tabelle()->zeilen(), BuchungZeilen::ausKonto(konto, suche)) << suche;
        std::vector<std::string> treffer;
        for (const Buchung& x : konto.treffer(suche)) treffer.push_back(konto.dateiname + "#" + std::to_string(x.id));
        std::vector<std::string> gezeigt;
        for (const BuchungZeile& z : a.tabelle()->zeilen()) gezeigt.push_back(z.id);
        EXPECT_EQ(gezeigt, treffer) << suche;
    }
    // After a load the search sees the new rows.
    a.sucheSetzen("mie");
    // The file now holds a single booking while "mie" is being searched. Typing on to "miete" must
    // look through the new rows; narrowing the old hits would still yield "Miete Februar".
    b.konto("Konto_Sparkasse_Giro_Haushalt.csv",
            {zeile("Sparkasse", "05.03.12024 (Di)", "Miete März", "-800,00 €", "Vermieter")});
    b.modell->laden();
    ASSERT_TRUE(b.neuGeladen());
    a.sucheSetzen("miete");
    ASSERT_EQ(a.tabelle()->zeilen().size(), 1u);
    EXPECT_EQ(a.tabelle()->zeilen()[0].beschreibung, "Miete März");
}

TEST(BuchungenTabelle, ZelltexteUndBetragsreihenfolgeVielerZeilen) {
    testhilfe::qtAnwendung();
    // More rows than the text cache holds: rows sharing a cache place keep their own texts.
    std::vector<BuchungZeile> zeilen;
    for (int i = 0; i < 1100; ++i) {
        BuchungZeile z;
        z.id = "Konto_X.csv#" + std::to_string(i);
        z.beschreibung = "Zeile " + std::to_string(i);
        z.betrag = Dezimal(i);
        z.position = i;
        zeilen.push_back(z);
    }
    BuchungenModell m;
    m.zeilenSetzen(zeilen, false);
    // 0, 512 and 1024 lie 512 apart, as do 75, 587 and 1099, so each group meets in one place of a
    // cache whose size divides 512. Returning to 0 and 587 asks again for a text that another row
    // may have displaced.
    for (int i : {0, 512, 1024, 0, 1099, 587, 75, 587})
        EXPECT_EQ(m.index(i, BuchungenModell::beschreibung).data().toString(), QString("Zeile %1").arg(i));
    EXPECT_EQ(m.index(1024, BuchungenModell::betrag).data().toString(), "1.024,00\u00A0€");

    // Amounts of different places, and amounts too fine for one common scale.
    auto reihenfolge = [](std::vector<const char*> betraege) {
        std::vector<BuchungZeile> z;
        for (std::size_t i = 0; i < betraege.size(); ++i) {
            BuchungZeile x;
            // The index in the id leads back from the sorted table to the input: "Konto_X.csv#4"
            // gives betraege[4]. This keeps "1.5" and "1.50" apart although their values are
            // equal.
            x.id = "Konto_X.csv#" + std::to_string(i);
            x.beschreibung = betraege[i];
            x.betrag = *Dezimal::lesen(betraege[i]);
            z.push_back(x);
        }
        BuchungenTabelle t;
        t.setzen(z, false, false, {});
        t.sortieren(BuchungenModell::betrag, Qt::AscendingOrder);
        std::vector<std::string> r;
        for (const std::string& id : t.angezeigt()) r.push_back(betraege[std::stoul(id.substr(id.find('#') + 1))]);
        return r;
    };
    // 1.5 and 1.50 tie and keep input order, index 0 before 4. Comparing bare digits without a
    // common scale would put 1.25 (125) above 1.5 (15).
    EXPECT_EQ(reihenfolge({"1.5", "1.25", "-0.001", "100", "1.50", "-3"}),
              (std::vector<std::string>{"-3", "-0.001", "1.25", "1.5", "1.50", "100"}));
    // Rounding the tiny amounts to 0 would leave them in input order, the positive one before the
    // negative. The largest amount alone exceeds a 64-bit integer, which ends near 9.2 * 10^18.
    EXPECT_EQ(reihenfolge({"1.5", "0.0000000000000000000001", "-0.00000000000000000000011", "12345678901234567890123", "0"}),
              (std::vector<std::string>{"-0.00000000000000000000011", "0", "0.0000000000000000000001", "1.5",
                                        "12345678901234567890123"}));
}
