/*
 * Tests the form for rows entered by hand: which kinds and fields each account type offers, what
 * is reported for incomplete input, and what saving or cancelling does. Saving first checks the
 * input, whose complaints appear in the form itself; a failed write is reported by the model
 * instead. The finish callback runs after a successful save and after a cancel, but not after a
 * rejected or failed save. Since a save starts a reload, the account is read again only once that
 * is over.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Brovane/konten/ManuellesFormular.h"
#include "tests/Brovane/konten/KontenHilfe.h"

using kontenhilfe::zeile;

namespace {

// A depot, a life insurance and a company pension account, each with one imported row.
struct Formular : kontenhilfe::Ordner {
    // Counts calls of the finish callback. The forms capture this fixture, so they must not
    // outlive it.
    int fertig = 0;

    Formular() {
        konto("Konto_Comdirect_Depot_Kim.csv", {zeile("C", "01.01.12024 (Mo)", "Sparplan", "50,00 €")});
        konto("Konto_Allianz_Lebensversicherung_Kim.csv",
              {zeile("A", "01.01.12024 (Mo)", "Stand", "1.000,00 €", "", "Wertanpassung")});
        konto("Konto_SAP_Betriebsrente_Kim.csv", {zeile("S", "01.01.12024 (Mo)", "Beitrag", "10,00 €")});
        // Has to follow the files: formular() dereferences the loaded account, which must exist by
        // then.
        laden();
    }
    // The clock is fixed to 10.03.2024, so default dates do not depend on the day of the run.
    std::unique_ptr<ManuellesFormular> formular(const std::string& datei, ManuellerKontoTyp typ) {
        return std::make_unique<ManuellesFormular>(*modell, &undo, *modell->konto(datei), typ, [this] { ++fertig; },
                                                   [] { return Tag{2024, 3, 10}; });
    }
};

QStringList artTitel(const ManuellesFormular& f) {
    QStringList r;
    for (int i = 0; i < f.artWahl()->count(); ++i) r << f.artWahl()->itemText(i);
    return r;
}

// Finds the label through the form layout, as the text depends on the chosen kind. Returns an
// empty string when the field has no label.
QString beschriftung(const ManuellesFormular& f, QWidget* feld) {
    auto* form = f.findChild<QFormLayout*>();
    auto* l = qobject_cast<QLabel*>(form->labelForField(feld));
    return l ? l->text() : QString();
}

}  // namespace

TEST(ManuellesFormular, ArtenUndFelderJeKonto) {
    Formular o;
    auto sap = o.formular("Konto_SAP_Betriebsrente_Kim.csv", ManuellerKontoTyp::sapBetriebsrente);
    EXPECT_EQ(sap->art(), ManuelleEingabe::Art::zeitraum);
    // isHidden() tells fields hidden on purpose from those merely not shown yet; isVisible() would
    // be false for every field of a form that is not on screen.
    EXPECT_TRUE(sap->artWahl()->isHidden());
    EXPECT_FALSE(sap->feld("bezuege")->isHidden());
    EXPECT_TRUE(sap->feld("wert")->isHidden());
    // One year after the fixed day 10.03.2024.
    EXPECT_EQ(sap->datumFeld("bis")->date(), QDate(2025, 3, 10));
    kontenhilfe::bild(*sap, "formular_zeitraum.png", 560, 520);

    auto depot = o.formular("Konto_Comdirect_Depot_Kim.csv", ManuellerKontoTyp::depot);
    EXPECT_FALSE(depot->artWahl()->isHidden());
    EXPECT_EQ(artTitel(*depot), (QStringList{"Wert des Depots", "Einzahlung"}));
    EXPECT_EQ(beschriftung(*depot, depot->feld("wert")), "Wert des Depots (€)");
    EXPECT_TRUE(depot->feld("garantieRente")->isHidden());
    depot->artSetzen(ManuelleEingabe::Art::beitrag);
    EXPECT_EQ(beschriftung(*depot, depot->feld("betrag")), "Einzahlung (€)");

    auto lv = o.formular("Konto_Allianz_Lebensversicherung_Kim.csv", ManuellerKontoTyp::lebensversicherung);
    EXPECT_EQ(artTitel(*lv), (QStringList{"Stand laut Brief", "Beitrag", "Nachtrag mit Garantie"}));
    EXPECT_EQ(beschriftung(*lv, lv->datumFeld("datum")), "Stichtag des Briefs");
    EXPECT_FALSE(lv->feld("garantieRente")->isHidden());
    kontenhilfe::bild(*lv, "formular_stand.png", 560, 360);
}

TEST(ManuellesFormular, MeldungenWechselnUndWerteBleiben) {
    Formular o;
    const std::string datei = "Konto_Allianz_Lebensversicherung_Kim.csv";
    const std::string vorher = testhilfe::dateiLesen(o.datei(datei));
    auto f = o.formular(datei, ManuellerKontoTyp::lebensversicherung);
    // A currency sign between spaces holds no amount, so it is reported like an empty field. The
    // text itself must survive the change of kind below, unaltered.
    f->feld("wert")->setText(" € ");
    f->speichern();
    EXPECT_EQ(f->fehler(), "Bitte den Wert laut Brief eingeben.");
    // The typed texts and dates stay when the kind changes.
    f->datumFeld("datum")->setDate(QDate(2024, 2, 1));
    f->artSetzen(ManuelleEingabe::Art::garantie);
    // Both kinds share one date field: its label changes, its date does not.
    EXPECT_EQ(beschriftung(*f, f->datumFeld("datum")), "Datum des Nachtrags");
    EXPECT_EQ(f->datumFeld("datum")->date(), QDate(2024, 2, 1));
    f->feld("text")->setText("Erhöhungsnachtrag");
    f->speichern();
    EXPECT_EQ(f->fehler(), "Bitte Auszahlung oder Monatsrente eingeben.");
    f->artSetzen(ManuelleEingabe::Art::stand);
    EXPECT_EQ(f->feld("wert")->text(), " € ");
    EXPECT_EQ(testhilfe::dateiLesen(o.datei(datei)), vorher);
    EXPECT_EQ(o.fertig, 0);

    // A write that fails leaves the form open with its values; the model says why.
    f->feld("wert")->setText("2.000,00 €");
    // Removing the file behind the loaded model makes the write fail although the input is valid.
    // The form therefore shows no error of its own, no undo step may remain, and the file must not
    // be created anew.
    std::filesystem::remove(o.datei(datei));
    f->speichern();
    EXPECT_EQ(f->fehler(), "");
    EXPECT_EQ(o.fertig, 0);
    EXPECT_EQ(f->feld("wert")->text(), "2.000,00 €");
    ASSERT_TRUE(o.modell->fehlermeldung());
    EXPECT_EQ(o.modell->fehlermeldung()->rfind("Die Zeile ließ sich nicht eintragen: ", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(o.datei(datei)));
    EXPECT_EQ(o.undo.count(), 0);
}

TEST(ManuellesFormular, EintragenUndAbbrechen) {
    Formular o;
    const std::string datei = "Konto_Comdirect_Depot_Kim.csv";
    auto f = o.formular(datei, ManuellerKontoTyp::depot);
    f->feld("wert")->setText("1.234,50 €");
    f->datumFeld("datum")->setDate(QDate(2024, 3, 5));
    f->speichern();
    EXPECT_EQ(o.fertig, 1);
    EXPECT_EQ(o.undo.undoText(), "Zeile eintragen");
    ASSERT_TRUE(o.neuGeladen());
    const Konto k = *o.modell->konto(datei);
    ASSERT_EQ(k.buchungen.size(), 2u);
    // The imported row keeps index 0 and the new one is appended at 1. Its description is composed
    // from the kind, the date and the amount in the form.
    EXPECT_EQ(k.buchungen[1].beschreibung(), "Wert des Depots am 05.03.2024: 1.234,50 € (von Hand eingetragen)");
    EXPECT_TRUE(ManuelleZeilen::istManuell(*k.tabelle, 1));

    const std::string jetzt = testhilfe::dateiLesen(o.datei(datei));
    auto zwei = o.formular(datei, ManuellerKontoTyp::depot);
    zwei->feld("wert")->setText("5");
    // The button is found by its text. Cancelling raises the count from 1 to 2 as well, but the
    // typed 5 never reaches the file.
    for (QPushButton* k : zwei->findChildren<QPushButton*>())
        if (k->text() == "Abbrechen") k->click();
    EXPECT_EQ(o.fertig, 2);
    EXPECT_EQ(testhilfe::dateiLesen(o.datei(datei)), jetzt);
}
