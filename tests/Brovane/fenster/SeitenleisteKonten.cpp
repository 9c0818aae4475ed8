/*
 * Covers the accounts section of the sidebar: grouping by type, depots, reordering by drag, and
 * the menu with its rename, remove and new category dialogs. A menu action sets a request on the
 * window, the dialog appears for it, and confirming or rejecting clears the request again. Some
 * tests skip the dialog and set the request themselves, to reach cases that a disabled button
 * would block. Results are checked on disk as well as in the rows, because a rename must also
 * reach the files that mention the account.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTreeView>

#include "Brovane/fenster/KontenZeilen.h"
#include "tests/Brovane/fenster/KontenFenster.h"

using namespace kontenfenster;
using Art = SeitenleistenModell::Zeilenart;
using Namen = std::vector<std::string>;

namespace {

// Marks disabled actions with "(aus)" and keeps separators as "-", so that text, state and index
// into actions() are compared in one go.
QStringList eintraege(QMenu& m) {
    QStringList t;
    for (QAction* a : m.actions()) t << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? "" : " (aus)"));
    return t;
}

void bild(Fenster& f, const char* name) {
    f.fenster->resize(1000, 760);
    f.fertig();
    speichern(*f.fenster, QString::fromUtf8(name));
}

}  // namespace

TEST(SeitenleisteKonten, GruppenNachArtMitDepots) {
    Fenster f;
    const QModelIndex k = f.modell().finden(Art::konten);
    ASSERT_TRUE(k.isValid());
    EXPECT_EQ(k.data(SeitenleistenModell::eintragRolle).toString(), "b:kontenUebersicht");
    // The bracketed numbers count the entries of a group. Archiv takes accounts out of their type:
    // "Alt Giro Bert" is a Giro account in Konten.csv, yet Giro counts two without it.
    EXPECT_EQ(f.zeilen(k), (Namen{"Übersicht", "Giro (2)", "Kreditkarte (1)", "Archiv (2)", "Depots (2)"}));
    EXPECT_EQ(f.zeilen(f.gruppe("Giro")), (Namen{"Haus Bank Giro Wir beide", "DKB Giro Anna"}));
    EXPECT_EQ(f.zeilen(f.gruppe("Archiv")), (Namen{"Alt Giro Bert", "Zu Sparen Bert"}));
    EXPECT_EQ(f.zeilen(f.gruppe("Depots")), (Namen{"Bank Plan A", "X Y"}));
    const QModelIndex giro = f.modell().index(0, 0, f.gruppe("Giro"));
    // The entry is a prefix plus the plain file name, k: for accounts and p: for depot files. The
    // visible name drops "Konto_" and the extension and turns _ and - into spaces.
    EXPECT_EQ(giro.data(SeitenleistenModell::eintragRolle).toString(), "k:Konto_Haus-Bank_Giro_Wir-beide.csv");
    EXPECT_EQ(f.modell().index(0, 0, f.gruppe("Depots")).data(SeitenleistenModell::eintragRolle).toString(),
              "p:Depot_Bank_Plan-A.csv");
    // Archived and closed rows are dimmed, the others not.
    EXPECT_TRUE(f.modell().index(1, 0, f.gruppe("Archiv")).data(Qt::ForegroundRole).isValid());
    EXPECT_FALSE(giro.data(Qt::ForegroundRole).isValid());

    Fenster offen(Fenster::standardKontenOhneArg, {2024, 3, 20}, true, true);
    QTreeView* baum = offen.fenster->seitenleiste();
    baum->expand(offen.modell().finden(Art::konten));
    for (const char* g : {"Giro", "Kreditkarte", "Archiv", "Depots"}) baum->expand(offen.gruppe(g));
    offen.fenster->eintragRohSetzen("k:Konto_DKB_Giro_Anna.csv");
    bild(offen, "SeitenleisteKonten.png");
    // The groups keep their expansion when the rows are rebuilt.
    offen.modell().neuAufbauen();
    offen.fertig();
    EXPECT_TRUE(baum->isExpanded(offen.gruppe("Archiv")));
}

TEST(SeitenleisteKonten, DepotsOhneDateienUndAlsKontoart) {
    Fenster ohne([](const fs::path& t) { standardKonten(t, false); });
    const QModelIndex depots = ohne.gruppe("Depots");
    // The hint is a row of the group but not a depot, so the badge stays 0 although one row is
    // shown.
    EXPECT_EQ(ohne.zeilen(depots), (Namen{"Noch keins: EquatePlus-Datei über „Importieren …“"}));
    EXPECT_EQ(depots.data(SeitenleistenModell::anzahlRolle).toLongLong(), 0);

    Fenster mit([](const fs::path& t) {
        standardKonten(t);
        testhilfe::dateiSchreiben(t / "Depots" / "Depot_C.csv", "Datum;Stück;Kurs\n01.01.2024;1;2\n");
        testhilfe::dateiSchreiben(t / "Konten" / "Konto_Comdirect_Depot_Anna.csv", konto({{"01.03.2024", "Kauf", "-5,00"}}));
    });
    // One depot account and three files: one group, badge 4, no second "Depots".
    const QModelIndex k = mit.modell().finden(Art::konten);
    // With an account of type Depot the group stands before Archiv, whereas depot files alone put
    // it last. The badge adds both sources: 1 account + 3 files = 4.
    EXPECT_EQ(mit.zeilen(k), (Namen{"Übersicht", "Giro (2)", "Kreditkarte (1)", "Depots (4)", "Archiv (2)"}));
    EXPECT_EQ(mit.zeilen(mit.gruppe("Depots")), (Namen{"Comdirect Depot Anna", "Bank Plan A", "C", "X Y"}));
    // The word Depot is dropped inside the name too, not just as the leading part.
    EXPECT_EQ(KontenZeilen::depotName("Depot_X_Depot_Y.csv"), "X Y");
}

TEST(SeitenleisteKonten, ZiehenOrdnetNurDieGruppe) {
    Fenster f;
    SeitenleistenModell& m = f.modell();
    const QModelIndex giro = f.gruppe("Giro");
    // Drags the second Giro row. Its data carries no text, so it cannot be dropped as plain text.
    std::unique_ptr<QMimeData> d(m.mimeData({m.index(1, 0, giro)}));
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->hasText());
    // Not into another group.
    EXPECT_FALSE(m.canDropMimeData(d.get(), Qt::CopyAction, 0, 0, f.gruppe("Archiv")));
    ASSERT_TRUE(m.canDropMimeData(d.get(), Qt::CopyAction, 0, 0, giro));
    // Lands before row 0, so DKB goes ahead of Haus Bank. In the file the Amex card then stands
    // between the two Giro accounts: the order within a group is the relative order of its lines,
    // and lines of other types may lie between them.
    m.dropMimeData(d.get(), Qt::CopyAction, 0, 0, giro);
    f.fertig();
    // The file keeps its own form (no byte-order mark); only the rows move.
    EXPECT_EQ(f.lesen("Konten/Konten.csv"),
              "File;Type;Archived\r\n"
              "Konto_DKB_Giro_Anna.csv;Giro;\r\n"
              "Konto_Amex_Kreditkarte_Anna.csv;Kreditkarte;\r\n"
              "Konto_Haus-Bank_Giro_Wir-beide.csv;Giro;\r\n"
              "Konto_Alt_Giro_Bert.csv;Giro;x\r\n"
              "Konto_Zu_Sparen_Bert.csv;Sparen;\r\n");
    EXPECT_EQ(f.zeilen(f.gruppe("Giro")), (Namen{"DKB Giro Anna", "Haus Bank Giro Wir beide"}));
}

TEST(SeitenleisteKonten, MenueSetztAnfragen) {
    Fenster f;
    // The overview is no account, so renaming and removing have nothing to act on and are
    // disabled.
    f.fenster->eintragRohSetzen("b:kontenUebersicht");
    std::unique_ptr<QMenu> m(f.fenster->kontenMenue(nullptr));
    EXPECT_EQ(eintraege(*m), (QStringList{"Importieren …", "Konten ordnen …", "-", "Konto hinzufügen …",
                                          "Konto umbenennen … (aus)", "Konto entfernen … (aus)"}));
    // Index 2 is the separator, so the three enabled actions are 0, 1 and 3.
    m->actions()[0]->trigger();
    m->actions()[1]->trigger();
    m->actions()[3]->trigger();
    EXPECT_TRUE(f.konten->zeigeDateiwahl() || f.meldungen.empty());
    EXPECT_TRUE(f.konten->zeigeKontenEinstellungen());
    EXPECT_TRUE(f.konten->zeigeNeuesKonto());

    // No such file exists. The selected k: entry alone is enough to enable renaming.
    f.fenster->eintragRohSetzen("k:Konto_Weg.csv");
    m.reset(f.fenster->kontenMenue(nullptr));
    EXPECT_TRUE(m->actions()[4]->isEnabled());
    // A vanished account still opens the dialog, with an empty field.
    m->actions()[4]->trigger();
    f.fertig();
    EXPECT_EQ(f.fenster->kontoUmbenennen(), "Konto_Weg.csv");
    EXPECT_EQ(f.fenster->kontoNeuerName(), "");
    QDialog* d = f.fenster->dialog("KontoUmbenennen");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "Konto „“ umbenennen");
    d->reject();
    f.fertig();
    EXPECT_FALSE(f.fenster->kontoUmbenennen());
}

TEST(SeitenleisteKonten, UmbenennenSchreibtBudgetUndPlan) {
    // Both files name the account by its file name, so a rename that left them alone would break
    // the reference.
    Fenster f([](const fs::path& t) {
        standardKonten(t);
        testhilfe::dateiSchreiben(t / "Auswertungen" / "Budget.json",
                                  R"({"konten":["Konto_Haus-Bank_Giro_Wir-beide.csv","Konto_DKB_Giro_Anna.csv"]})");
        testhilfe::dateiSchreiben(t / "Auswertungen" / "Plan.json",
                                  R"({"hauptgiro":"Konto_Haus-Bank_Giro_Wir-beide.csv","budget":2000,"abgehakt":{}})");
    });
    f.fenster->eintragRohSetzen("k:Konto_Haus-Bank_Giro_Wir-beide.csv");
    std::unique_ptr<QMenu> m(f.fenster->kontenMenue(nullptr));
    m->actions()[4]->trigger();
    f.fertig();
    // The field starts with the name between "Konto_" and ".csv", spelled as in the file, while
    // the window title uses the readable form.
    EXPECT_EQ(f.fenster->kontoNeuerName(), "Haus-Bank_Giro_Wir-beide");
    QDialog* d = f.fenster->dialog("KontoUmbenennen");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "Konto „Haus Bank Giro Wir beide“ umbenennen");
    auto* feld = d->findChild<QLineEdit*>();
    auto* text = d->findChild<QLabel*>("Text");
    auto* ok = d->findChild<QPushButton*>("OK");
    EXPECT_EQ(feld->placeholderText(), "Bank_Art_Inhaber");

    struct Fall {
        QString getippt;
        QString datei;
        bool an;
    };
    // In order: the account's own name, where spaces become - and OK stays on; parts that are
    // empty once spaces and the slash are gone, which give no file name and turn OK off; the name
    // of another existing account, off; the own name in other letter case, on; and a free name,
    // on. So a name that is taken blocks OK unless it is the account's own.
    for (const Fall& c : {Fall{"Haus Bank_Giro_Wir beide", "Konto_Haus-Bank_Giro_Wir-beide.csv", true},
                          Fall{"  _ / _", "", false}, Fall{"DKB_Giro_Anna", "Konto_DKB_Giro_Anna.csv", false},
                          Fall{"haus-bank_giro_wir-beide", "Konto_haus-bank_giro_wir-beide.csv", true},
                          Fall{"Neu Bank_Giro_Wir", "Konto_Neu-Bank_Giro_Wir.csv", true}}) {
        feld->setText(c.getippt);
        f.fertig();
        EXPECT_EQ(text->text(),
                  "Teile mit _ trennen: Bank_Art_Inhaber. Leerzeichen im Teil werden zu -. Datei: " + c.datei)
            << utf8(c.getippt);
        EXPECT_EQ(ok->isEnabled(), c.an) << utf8(c.getippt);
    }
    feld->setText("Haus Bank_Giro_Wir beide");
    f.fertig();
    speichern(*d, "KontoUmbenennenDialog.png");

    feld->setText("Neue Bank_Giro_Wir");
    ok->click();
    f.fertig();
    EXPECT_FALSE(f.fenster->dialog("KontoUmbenennen"));
    EXPECT_FALSE(f.fenster->kontoUmbenennen());
    EXPECT_TRUE(fs::exists(f.tiloma / "Konten" / "Konto_Neue-Bank_Giro_Wir.csv"));
    EXPECT_EQ(f.fenster->eintragRoh(), "k:Konto_Neue-Bank_Giro_Wir.csv");
    EXPECT_NE(f.lesen("Auswertungen/Budget.json").find("\"Konto_Neue-Bank_Giro_Wir.csv\""), std::string::npos);
    // Together with the check above this shows the old name was replaced and not merely joined by
    // the new one.
    EXPECT_EQ(f.lesen("Auswertungen/Budget.json").find("Haus-Bank"), std::string::npos);
    EXPECT_NE(f.lesen("Auswertungen/Plan.json").find("\"hauptgiro\":\"Konto_Neue-Bank_Giro_Wir.csv\""),
              std::string::npos)
        << f.lesen("Auswertungen/Plan.json");
    ASSERT_TRUE(f.ruhig());
    f.fertig();
    // The selected row in the tree must follow too, not just the window's entry.
    EXPECT_EQ(f.fenster->seitenleiste()->currentIndex().data(SeitenleistenModell::eintragRolle).toString(),
              "k:Konto_Neue-Bank_Giro_Wir.csv");
}

TEST(SeitenleisteKonten, UmbenennenNurInGrossschreibungGesperrtBeiAndererDatei) {
    // Needs a file system that tells letter case apart; elsewhere the second write would hit the
    // first file. The two amounts differ, so overwriting either file would show in its contents.
    Fenster f([](const fs::path& t) {
        standardKonten(t);
        testhilfe::dateiSchreiben(t / "Konten" / "Konto_dkb_Giro.csv", konto({{"01.03.2024", "a", "-1,00"}}));
        testhilfe::dateiSchreiben(t / "Konten" / "Konto_DKB_Giro.csv", konto({{"01.03.2024", "b", "-2,00"}}));
    });
    const std::string vorherA = f.lesen("Konten/Konto_dkb_Giro.csv");
    const std::string vorherB = f.lesen("Konten/Konto_DKB_Giro.csv");
    f.fenster->kontoNeuerNameSetzen("DKB_Giro");
    f.fenster->kontoUmbenennenSetzen("Konto_dkb_Giro.csv");
    f.fertig();
    // Same name but for letter case, and another file of that name exists.
    EXPECT_TRUE(f.fenster->kontoUmbenennenGesperrt());
    EXPECT_FALSE(f.fenster->dialog("KontoUmbenennen")->findChild<QPushButton*>("OK")->isEnabled());
    // Called directly, past the disabled button, so the operation itself has to refuse. It leaves
    // both files as they are but still ends the request.
    f.fenster->kontoUmbenennenAusfuehren();
    f.fertig();
    EXPECT_EQ(f.lesen("Konten/Konto_dkb_Giro.csv"), vorherA);
    EXPECT_EQ(f.lesen("Konten/Konto_DKB_Giro.csv"), vorherB);
    EXPECT_FALSE(f.fenster->kontoUmbenennen());
}

TEST(SeitenleisteKonten, EntfernenLegtInDenPapierkorb) {
    Fenster f;
    const QByteArray heimVorher = qgetenv("HOME");
    // Moves the home folder into the test's temporary folder, so that the trash ends up there and
    // not with the user running the tests. In test mode QStandardPaths keeps shared data under
    // .qttest/share in the home folder. The old value is put back after the removal, as the
    // environment belongs to the whole process.
    qputenv("HOME", QByteArray::fromStdString(f.tmp.pfad().string()));
    fs::create_directories(f.tmp / ".qttest" / "share");
    f.fenster->eintragRohSetzen("k:Konto_DKB_Giro_Anna.csv");
    std::unique_ptr<QMenu> m(f.fenster->kontenMenue(nullptr));
    m->actions()[5]->trigger();
    f.fertig();
    QDialog* d = f.fenster->dialog("KontoEntfernen");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "Konto „DKB Giro Anna“ entfernen?");
    EXPECT_EQ(d->findChild<QLabel*>("Text")->text(),
              "Die Datei kommt in den Papierkorb und lässt sich von dort zurücklegen.");
    speichern(*d, "KontoEntfernenDialog.png");
    d->findChild<QPushButton*>("OK")->click();
    f.fertig();
    qputenv("HOME", heimVorher);
    EXPECT_FALSE(fs::exists(f.tiloma / "Konten" / "Konto_DKB_Giro_Anna.csv"));
    bool inFiles = false, inInfo = false;
    // Searches the whole tree, so the test does not depend on where the trash folder lies. A
    // freedesktop trash holds the file under files and a matching .trashinfo record under info,
    // and both must be found.
    for (const auto& e : fs::recursive_directory_iterator(f.tmp.pfad())) {
        const std::string p = e.path().string();
        inFiles = inFiles || p.ends_with("Trash/files/Konto_DKB_Giro_Anna.csv");
        inInfo = inInfo || p.ends_with("Trash/info/Konto_DKB_Giro_Anna.csv.trashinfo");
    }
    EXPECT_TRUE(inFiles);
    EXPECT_TRUE(inInfo);
    EXPECT_EQ(f.fenster->eintragRoh(), "b:kontenUebersicht");
    EXPECT_FALSE(f.fenster->kontoEntfernen());

    // A removal that fails keeps the selection.
    f.fenster->eintragRohSetzen("k:Konto_Gibtsnicht.csv");
    // Set by hand, as there is no file behind this name. The failed removal ends the request but,
    // unlike a successful one, does not move the selection to the overview.
    f.fenster->kontoEntfernenSetzen("Konto_Gibtsnicht.csv");
    f.meldungen.clear();
    f.fenster->kontoEntfernenAusfuehren();
    f.fertig();
    EXPECT_EQ(f.fenster->eintragRoh(), "k:Konto_Gibtsnicht.csv");
    EXPECT_FALSE(f.fenster->kontoEntfernen());
    // The accounts model's message reaches the window's alert.
    ASSERT_FALSE(f.meldungen.empty());
    // Compares just the beginning, since the reason that follows can vary.
    EXPECT_TRUE(f.meldungen.back().text.startsWith("Das Konto ließ sich nicht entfernen: ")) << utf8(f.meldungen.back().text);
}

TEST(SeitenleisteKonten, NeueKategorieAufObersterEbene) {
    Fenster f([](const fs::path& t) {
        testhilfe::dateiSchreiben(t / "Aufgaben" / "Projekte.json", R"({"pfade":[["Haus"]]})");
    });
    std::unique_ptr<QMenu> m(f.fenster->aufgabenMenue(nullptr));
    m->actions()[0]->trigger();
    f.fertig();
    QDialog* d = f.fenster->dialog("NeueKategorie");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "Neue Kategorie");
    EXPECT_EQ(d->findChild<QLabel*>("Text")->text(), "Kategorie auf oberster Ebene");
    d->findChild<QLineEdit*>()->setText("  Garten ");
    d->findChild<QPushButton*>("OK")->click();
    f.fertig();
    EXPECT_FALSE(f.fenster->neueKategorie());
    EXPECT_EQ(f.daten->projekte().pfade, (std::vector<std::vector<std::string>>{{"Haus"}, {"Garten"}}));
    // A blank name adds nothing and still writes the tree.
    fs::remove(f.tiloma / "Aufgaben" / "Projekte.json");
    f.fenster->kategorieNameSetzen(" ");
    f.fenster->neueKategorieSetzen(std::vector<std::string>{});
    f.fenster->neueKategorieAnlegen();
    EXPECT_TRUE(fs::exists(f.tiloma / "Aufgaben" / "Projekte.json"));
    EXPECT_EQ(f.daten->projekte().pfade, (std::vector<std::vector<std::string>>{{"Haus"}, {"Garten"}}));
    f.fertig();
    EXPECT_FALSE(f.fenster->dialog("NeueKategorie"));
}
