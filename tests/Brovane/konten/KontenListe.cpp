/*
 * Checks the account list over a loaded model: the split into open (section 0) and closed accounts
 * (section 1), the order, the total, and the notice for an empty folder. The order on screen is
 * read through the list or its view, while modell() keeps an order of its own, so a row there has
 * to be found by its id. Clicking a row passes the account's file name to the callback.
 */
#include <gtest/gtest.h>

#include <QTreeView>

#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/konten/KontenAnzeige.h"
#include "Brovane/konten/KontenListe.h"
#include "tests/Brovane/konten/KontenHilfe.h"

using kontenhilfe::zeile;

namespace {

// Only writes the files; the test calls laden() itself. The accounts cover a plain balance, a
// card, an account without bookings and a closed one with a negative balance.
struct Liste : kontenhilfe::Ordner {
    Liste() {
        konto("Konto_Sparkasse_Giro_Haushalt.csv", {zeile("S", "05.02.12024 (Mo)", "Miete", "-800,00 €"),
                                                    zeile("S", "01.02.12024 (Do)", "Gehalt", "2.500,00 €")});
        konto("Konto_ING_Tagesgeld_Kim.csv", {zeile("I", "01.03.12024 (Fr)", "Zinsen", "12,00 €")});
        konto("Konto_American-Express_Karte_Kim.csv", {zeile("A", "03.01.12024 (Mi)", "Hotel", "120,00 €")});
        konto("Konto_Leer_Giro_X.csv", {});
        konto("Konto_Alt_Giro_Zu.csv", {zeile("Z", "01.01.12023 (So)", "Dispo", "-50,00 €"),
                                        zeile("Z", "02.01.12023 (Mo)", "Konto geschlossen", "0,00 €")});
    }
};

}  // namespace

TEST(KontenListe, AbschnitteSummeUndSortierung) {
    Liste o;
    o.laden();
    std::string gewaehlt;
    // On the heap because the frame's layout takes it over as a child. The frame is declared after
    // the folder and so is destroyed first, which takes the list down before the model it refers
    // to.
    auto* l = new KontenListe(*o.modell, [&](const std::string& d) { gewaehlt = d; });
    kontenhilfe::Rahmen r(l);
    // Open accounts by latest booking, newest first; the empty one last.
    EXPECT_EQ(l->angezeigt(0), (std::vector<std::string>{"Konto_ING_Tagesgeld_Kim.csv", "Konto_Sparkasse_Giro_Haushalt.csv",
                                                         "Konto_American-Express_Karte_Kim.csv", "Konto_Leer_Giro_X.csv"}));
    EXPECT_EQ(l->angezeigt(1), std::vector<std::string>{"Konto_Alt_Giro_Zu.csv"});
    // The card's balance is reversed, the closed account does not count.
    EXPECT_EQ(l->untertitel(), "Gesamt 1.592,00\u00A0€");
    // Sparkasse 1.700 plus ING 12 minus the card's 120 gives 1.592; counting the closed account's
    // -50 would give 1.542.
    EXPECT_EQ(l->accessibleName(), "Konten, Gesamt 1.592,00\u00A0€");
    auto* m = l->modell();
    const QModelIndex geschlossen = m->index(0, KontenListenModell::saldo, m->index(1, 0));
    EXPECT_EQ(geschlossen.data().toString(), "-50,00\u00A0€");
    // A negative balance in the closed section must not be painted red.
    EXPECT_NE(geschlossen.data(Qt::ForegroundRole).value<QColor>(), KontenAnzeige::rot());
    // The model keeps the accounts' order; find the empty one there.
    int leerZeile = -1;
    for (int i = 0; i < m->rowCount(m->index(0, 0)); ++i)
        if (m->index(i, 0, m->index(0, 0)).data(KontenListenModell::idRolle).toString() == "Konto_Leer_Giro_X.csv")
            leerZeile = i;
    ASSERT_GE(leerZeile, 0);
    EXPECT_EQ(m->index(leerZeile, KontenListenModell::letzte, m->index(0, 0)).data().toString(), "–");
    EXPECT_EQ(m->index(leerZeile, KontenListenModell::anzahl, m->index(0, 0)).data().toString(), "0");
    EXPECT_EQ(m->index(leerZeile, KontenListenModell::saldo, m->index(0, 0)).data().toString(), "0,00\u00A0€");
    EXPECT_EQ(m->index(0, 0).data().toString(), "Offen");
    EXPECT_EQ(m->index(1, 0).data().toString(), "Geschlossen");
    r.titel->aktualisieren();
    EXPECT_EQ(r.titel->titel(), "Konten");
    kontenhilfe::bild(r.fenster, "kontenliste.png", 900, 400);

    l->sortieren(KontenListenModell::saldo, Qt::AscendingOrder);
    // Ascending by balance puts the card first: reversed it is -120, below the empty account's 0,
    // ING's 12 and Sparkasse's 1.700.
    EXPECT_EQ(l->angezeigt(0).front(), "Konto_American-Express_Karte_Kim.csv");
    EXPECT_EQ(l->modell()->index(0, 0).data().toString(), "Offen");

    // A click opens the account.
    QTreeView* v = l->ansicht();
    // Taken from the view's own model, so row 0 is the first one after sorting. An index from
    // modell() would belong to another model.
    const QModelIndex erste = v->model()->index(0, 0, v->model()->index(0, 0));
    emit v->clicked(erste);
    EXPECT_EQ(gewaehlt, "Konto_American-Express_Karte_Kim.csv");
}

TEST(KontenListe, OhneKontenErstNachDemLaden) {
    kontenhilfe::Ordner o;
    o.laden();
    KontenListe l(*o.modell, {});
    ASSERT_TRUE(l.leerHinweis());
    EXPECT_EQ(l.leerHinweis()->titel(), "Keine Konten");
    // The flag is set by hand, without a real load. While it is set the notice has to go, since an
    // empty list says nothing yet about the folder.
    o.modell->laedtSetzen(true);
    EXPECT_FALSE(l.leerHinweis());
    EXPECT_EQ(l.modell()->rowCount(), 1);
    o.modell->laedtSetzen(false);
    EXPECT_TRUE(l.leerHinweis());
    EXPECT_EQ(l.untertitel(), "Gesamt 0,00\u00A0€");
}
