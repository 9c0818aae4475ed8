/*
 * Checks the sheet that imports a bank export into an account: choice of target, preview,
 * questions, writing and the handling of a batch. The fixture writes three accounts, makes an
 * export current in the model and builds the sheet with a callback that records how it ended. The
 * preview is a variant: empty while there is no usable target, an ImportPlan when the import can
 * be shown, or an error text. importierenPruefen() acts on that plan, and account contents are
 * compared after neuGeladen() has returned true.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "Brovane/konten/ImportBlatt.h"
#include "tests/Brovane/konten/KontenHilfe.h"

using kontenhilfe::zeile;

namespace {

constexpr const char* iban = "DE89370400440532013000";

// Builds the export as CSV text with an empty Gegenpartei column: {"05.03.2024", "Strom",
// "-40,00"} becomes "05.03.2024;Strom;;-40,00;" plus the IBAN. Nothing is quoted, so a semicolon
// in a value would shift the columns.
Export exportMit(const std::string& name, const std::vector<std::array<std::string, 3>>& zeilen,
                 const std::string& ib = iban) {
    std::string csv = "Datum;Text;Gegenpartei;Betrag;IBAN\r\n";
    for (const auto& z : zeilen) csv += z[0] + ";" + z[1] + ";;" + z[2] + ";" + ib + "\r\n";
    return Export::lesen(name, csv);
}

// A giro account with a booking in February and three in March, the last of which the bank dropped;
// a closed account and an unrelated savings account.
struct Import : kontenhilfe::Ordner {
    Import() {
        konto("Konto_Bank_Giro_Kim.csv", {zeile(iban, "01.02.12024 (Do)", "Miete", "-800,00 €"),
                                         zeile(iban, "05.03.12024 (Di)", "Strom", "-40,00 €"),
                                         zeile(iban, "06.03.12024 (Mi)", "Gas", "-30,00 €"),
                                         zeile(iban, "06.03.12024 (Mi)", "Storniert", "-10,00 €")});
        // The "Konto geschlossen" row makes this account a closed one. Its IBAN differs from the
        // giro account's, so the March export does not point to it.
        konto("Konto_Alt_Giro_Zu.csv", {zeile("DE02120300000000202051", "01.01.12024 (Mo)", "Rest", "5,00 €"),
                                        zeile("DE02120300000000202051", "02.01.12024 (Di)", "Konto geschlossen", "0,00 €")});
        konto("Konto_ING_Tagesgeld_Kim.csv", {zeile("ING", "01.01.12024 (Mo)", "Zinsen", "1,00 €")});
        laden();
    }
    // Covers 5 to 7 March: "Strom" and "Gas" are already in the giro account, "Wasser" is new, and
    // "Storniert" of 6 March is absent.
    Export maerz() const {
        return exportMit("Umsaetze_Maerz.csv",
                         {{"05.03.2024", "Strom", "-40,00"}, {"06.03.2024", "Gas", "-30,00"}, {"07.03.2024", "Wasser", "-20,00"}});
    }
    // One entry per finished sheet: the file name after an import, std::nullopt after skipping.
    // While it is empty, no sheet has reported an end.
    std::vector<std::optional<std::string>> fertig;
    // The model gets its copy first, because the sheet then takes the export by move. With the
    // default empty n the sheet asks through a message box of its own.
    std::unique_ptr<ImportBlatt> blatt(Export e, KontenAnzeige::Nachfrage n = {}) {
        modell->importExportSetzen(e);
        return std::make_unique<ImportBlatt>(*modell, &undo, std::move(e),
                                             [this](const std::optional<std::string>& d) { fertig.push_back(d); }, n);
    }
};

// Throws std::bad_variant_access if the preview holds no plan, which fails the calling test.
const ImportPlan& plan(const ImportBlatt& b) { return std::get<ImportPlan>(b.vorschau()); }

}  // namespace

TEST(ImportBlatt, VorschauMitEntferntenUndImport) {
    Import o;
    // Three exports in total with two waiting put the current one at place 3 - 2 = 1.
    o.modell->importGesamtSetzen(3);
    o.modell->importWarteschlangeSetzen({o.maerz(), o.maerz()});
    auto b = o.blatt(o.maerz());
    EXPECT_EQ(b->kopfText(), "Bank-Export importieren · Datei 1 von 3");
    EXPECT_EQ(b->ziel(), "Konto_Bank_Giro_Kim.csv");
    EXPECT_EQ(b->kandidaten(), std::vector<std::string>{"Konto_Bank_Giro_Kim.csv"});
    // The closed account is left out of the count: of the giro and the savings account, only the
    // giro account matches the export's IBAN.
    EXPECT_EQ(b->alleZeigenSchalter()->text(), "Alle Konten zeigen (1 von 2 passen zum Export)");
    ASSERT_TRUE(b->vorschauAnsicht());
    EXPECT_EQ(b->vorschauAnsicht()->entferntKopf(), "Wird entfernt (1) — fehlt im Export");
    EXPECT_TRUE(b->importierenKnopf()->isEnabled());
    // A copy, so the figures compared after the import are those of this preview, whatever the
    // sheet shows by then.
    const ImportPlan p = plan(*b);
    kontenhilfe::bild(*b, "import_blatt.png", 460, 720);

    const Konto vorher = *o.modell->konto("Konto_Bank_Giro_Kim.csv");
    b->importierenPruefen();
    ASSERT_EQ(o.fertig.size(), 1u);
    EXPECT_EQ(o.fertig[0], "Konto_Bank_Giro_Kim.csv");
    // The next export of the queue is current now.
    EXPECT_EQ(o.modell->importWarteschlange().size(), 1u);
    ASSERT_TRUE(o.neuGeladen());
    const Konto nachher = *o.modell->konto("Konto_Bank_Giro_Kim.csv");
    // Signed arithmetic, because an unsigned size would wrap if the difference fell below zero.
    EXPECT_EQ(static_cast<std::int64_t>(nachher.buchungen.size()),
              static_cast<std::int64_t>(vorher.buchungen.size()) + p.eingefuegt - p.ersetzt);
    EXPECT_EQ(vorher.saldo(), p.saldoVorher);
    EXPECT_EQ(nachher.saldo(), p.saldoNachher);
    bool miete = false, storniert = false;
    for (const Buchung& x : nachher.buchungen) {
        miete |= x.beschreibung() == "Miete";
        storniert |= x.beschreibung() == "Storniert";
    }
    // "Miete" lies in February, before the first day of the export, and stays. "Storniert" lies
    // within the export's days but is missing from it, and goes.
    EXPECT_TRUE(miete);
    EXPECT_FALSE(storniert);
    EXPECT_EQ(o.undo.undoText(), "Import von „Umsaetze_Maerz.csv“");

    // The same export again changes nothing.
    auto zweites = o.blatt(o.maerz());
    ASSERT_TRUE(zweites->vorschauAnsicht());
    EXPECT_TRUE(zweites->vorschauAnsicht()->hinweise().contains("Das Konto enthält diesen Export schon — keine Änderung."));
    EXPECT_FALSE(zweites->importierenKnopf()->isEnabled());
}

TEST(ImportBlatt, GeaenderteDateiWirdNichtUeberschrieben) {
    Import o;
    auto b = o.blatt(o.maerz());
    EXPECT_EQ(b->kopfText(), "Bank-Export importieren");
    const Dezimal vorher = plan(*b).saldoVorher;
    // Someone adds a row after the preview.
    o.konto("Konto_Bank_Giro_Kim.csv", {zeile(iban, "01.02.12024 (Do)", "Miete", "-800,00 €"),
                                        zeile(iban, "05.03.12024 (Di)", "Strom", "-40,00 €"),
                                        zeile(iban, "06.03.12024 (Mi)", "Gas", "-30,00 €"),
                                        zeile(iban, "06.03.12024 (Mi)", "Storniert", "-10,00 €"),
                                        zeile(iban, "01.01.12024 (Mo)", "Neu", "-100,00 €")});
    // Read after the outside change, so the later comparison proves that the added row was not
    // overwritten.
    const std::string datei = testhilfe::dateiLesen(o.datei("Konto_Bank_Giro_Kim.csv"));
    b->importierenPruefen();
    EXPECT_TRUE(o.fertig.empty());
    // The export stays current and no end is reported, so the user can check the new preview and
    // import again.
    EXPECT_TRUE(o.modell->importExport().has_value());
    ASSERT_TRUE(o.modell->fehlermeldung());
    EXPECT_EQ(*o.modell->fehlermeldung(),
              "„Konto_Bank_Giro_Kim.csv“ wurde inzwischen geändert. Die Vorschau ist jetzt aktualisiert — bitte noch "
              "einmal prüfen.");
    EXPECT_EQ(testhilfe::dateiLesen(o.datei("Konto_Bank_Giro_Kim.csv")), datei);
    ASSERT_TRUE(o.neuGeladen());
    // The sheet has rebuilt its plan by itself: the added -100,00 takes the old balance from
    // -880,00 to -980,00.
    EXPECT_EQ(plan(*b).saldoVorher, vorher - Dezimal(100));
}

TEST(ImportBlatt, GeschlossenesZielFragtNach) {
    Import o;
    auto b = o.blatt(exportMit("Alt.csv", {{"03.01.2024", "Nachzahlung", "2,00"}}, "DE02120300000000202051"));
    // The closed account is no candidate; the user picks it from all accounts.
    EXPECT_EQ(b->ziel(), "");
    b->zielSetzen("Konto_Alt_Giro_Zu.csv");
    ASSERT_TRUE(b->vorschauAnsicht());
    EXPECT_TRUE(b->vorschauAnsicht()->hinweise().contains("Ziel ist ein abgeschlossenes Konto"));
    EXPECT_EQ(b->nachfrageText(), "„Alt Giro Zu“ ist ein abgeschlossenes Konto.");
    const std::string vorher = testhilfe::dateiLesen(o.datei("Konto_Alt_Giro_Zu.csv"));
    b->resize(460, 600);
    b->show();
    b->importierenPruefen();
    QMessageBox* frage = nullptr;
    // importierenPruefen() returns while the question is still open, so the test runs the event
    // loop until a visible message box turns up among the top-level widgets.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMessageBox*>(w); m && m->isVisible()) frage = m;
        return frage != nullptr;
    }));
    EXPECT_EQ(frage->text(), "Trotzdem importieren?");
    EXPECT_EQ(frage->informativeText(), "„Alt Giro Zu“ ist ein abgeschlossenes Konto.");
    // Names from files are never read as markup.
    EXPECT_EQ(frage->textFormat(), Qt::PlainText);
    // The informative text sits in a label of its own, found by the object name Qt gives it, so
    // its format is checked separately from the main text.
    EXPECT_EQ(frage->findChild<QLabel*>("qt_msgbox_informativelabel")->textFormat(), Qt::PlainText);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    const QString pfad = testhilfe::testbild(frage, QStringLiteral("import_trotzdem"));
    std::cout << "Bild: " << pfad.toStdString() << "\n";
    QAbstractButton* abbrechen = nullptr;
    for (QAbstractButton* k : frage->buttons())
        if (k->text() == "Abbrechen") abbrechen = k;
    ASSERT_TRUE(abbrechen);
    abbrechen->click();
    QApplication::processEvents();
    EXPECT_EQ(testhilfe::dateiLesen(o.datei("Konto_Alt_Giro_Zu.csv")), vorher);
    EXPECT_TRUE(o.fertig.empty());

    // "Trotzdem importieren" writes the shown plan.
    bool gefragt = false;
    // A callback passed in takes the place of the message box. It answers yes within the call, so
    // the import is finished when importierenPruefen() returns.
    auto zwei = o.blatt(exportMit("Alt.csv", {{"03.01.2024", "Nachzahlung", "2,00"}}, "DE02120300000000202051"),
                        [&](QWidget*, const QString& t, const QString&, const QString& knopf, std::function<void(bool)> a) {
                            gefragt = t == "Trotzdem importieren?" && knopf == "Trotzdem importieren";
                            a(true);
                        });
    zwei->zielSetzen("Konto_Alt_Giro_Zu.csv");
    zwei->importierenPruefen();
    EXPECT_TRUE(gefragt);
    // Holds a single entry, from the second sheet; the cancelled one has added nothing.
    EXPECT_EQ(o.fertig, std::vector<std::optional<std::string>>{std::string("Konto_Alt_Giro_Zu.csv")});
}

TEST(ImportBlatt, NeuesKontoUndAlleKontenZeigen) {
    Import o;
    auto b = o.blatt(o.maerz());
    b->alleZeigenSetzen(true);
    EXPECT_EQ(b->alleZeigenSchalter()->text(), "Alle Konten zeigen");
    b->zielSetzen("Konto_ING_Tagesgeld_Kim.csv");
    EXPECT_TRUE(std::holds_alternative<ImportPlan>(b->vorschau()));
    // The savings account is not a candidate, so hiding the other accounts drops it as target and
    // empties the preview. The matching giro account is not selected in its place.
    b->alleZeigenSetzen(false);
    EXPECT_EQ(b->ziel(), "");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(b->vorschau()));
    EXPECT_FALSE(b->importierenKnopf()->isEnabled());

    // A new account needs bank, kind and holder before there is a plan; the bank alone leaves the
    // preview empty.
    b->zielSetzen(ImportBlatt::neu);
    b->bank()->setText("ING");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(b->vorschau()));
    EXPECT_FALSE(b->importierenKnopf()->isEnabled());
    b->inhaber()->setText("Kim");
    b->art()->setText("Tagesgeld");
    // The file name is put together as bank, kind, holder. This one already exists in the folder,
    // so it turns red and yields no plan; changing the kind to "Giro" makes it free.
    EXPECT_EQ(b->neuDatei()->text(), "Konto_ING_Tagesgeld_Kim.csv");
    EXPECT_EQ(b->neuDatei()->palette().color(QPalette::WindowText), KontenAnzeige::rot());
    EXPECT_TRUE(std::holds_alternative<std::monostate>(b->vorschau()));
    b->art()->setText("Giro");
    ASSERT_TRUE(b->vorschauAnsicht());
    EXPECT_EQ(b->vorschauAnsicht()->hinweise().back(), "Neues Konto „Konto_ING_Giro_Kim.csv“");
    // A name the folder refuses builds no plan.
    b->inhaber()->setText("Kim\\Jo");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(b->vorschau()));
    b->inhaber()->setText("Kim");
    b->importierenPruefen();
    EXPECT_TRUE(std::filesystem::exists(o.datei("Konto_ING_Giro_Kim.csv")));
}

TEST(ImportBlatt, FehlerDesPlansInRot) {
    Import o;
    // The row has no date, so planning fails and the preview holds the error text instead of a
    // plan.
    auto b = o.blatt(exportMit("Leer.csv", {{"", "ohne Datum", "-1,00"}}));
    b->alleZeigenSetzen(true);
    b->zielSetzen("Konto_ING_Tagesgeld_Kim.csv");
    ASSERT_TRUE(std::holds_alternative<std::string>(b->vorschau()));
    EXPECT_FALSE(b->fehlerText()->text().isEmpty());
    EXPECT_FALSE(b->importierenKnopf()->isEnabled());
    o.modell->importExportSetzen(std::nullopt);
    b->ueberspringen();
    EXPECT_EQ(o.fertig, std::vector<std::optional<std::string>>{std::nullopt});
}

// The batch grows while the sheet is open: its title counts the new file, and a batch that
// began with one export gets "Alle abbrechen" and "Überspringen".
TEST(ImportBlatt, FolgtWachsendemStapel) {
    Import o;
    o.modell->importGesamtSetzen(1);
    auto b = o.blatt(o.maerz());
    auto* kopf = b->findChild<QGroupBox*>("Kopf");
    ASSERT_TRUE(kopf);
    EXPECT_EQ(kopf->title(), "Bank-Export importieren");
    // isHidden() reads the button's own state. isVisible() would be false for all of them, since
    // the sheet has not been shown yet.
    EXPECT_FALSE(b->abbrechenKnopf()->isHidden());
    EXPECT_TRUE(b->alleAbbrechenKnopf()->isHidden());
    EXPECT_TRUE(b->ueberspringenKnopf()->isHidden());

    struct Stand {
        std::int64_t gesamt;
        std::size_t wartend;
        const char* titel;
    };
    for (const Stand s : {Stand{2, 1, "Bank-Export importieren · Datei 1 von 2"},
                          Stand{3, 2, "Bank-Export importieren · Datei 1 von 3"}}) {
        // The same sheet stays open while the model changes. In both steps the total is one more
        // than the waiting exports, 2 - 1 and 3 - 2, so the title stays at file 1 and only the
        // total grows.
        o.modell->importWarteschlangeSetzen(std::vector<Export>(s.wartend, o.maerz()));
        o.modell->importGesamtSetzen(s.gesamt);
        EXPECT_EQ(kopf->title(), s.titel);
        EXPECT_TRUE(b->abbrechenKnopf()->isHidden());
        EXPECT_FALSE(b->alleAbbrechenKnopf()->isHidden());
        EXPECT_FALSE(b->ueberspringenKnopf()->isHidden());
    }
    kontenhilfe::bild(*b, "import_blatt_stapel.png", 460, 720);
    // Besides the current export, this also discards the two still waiting.
    b->alleAbbrechen();
    EXPECT_TRUE(o.modell->importWarteschlange().empty());
}
