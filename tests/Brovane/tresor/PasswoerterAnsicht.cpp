// The vault window: the state switch, the "Mehr" menu, the locks by absence
// and inactivity, the deletion into the Trash, the toast and both sheets.
#include "Brovane/tresor/PasswoerterAnsicht.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "Brovane/tresor/PasswortFeld.h"
#include "Brovane/tresor/TresorAnlegen.h"
#include "Brovane/tresor/TresorEinstellungen.h"
#include "Brovane/tresor/TresorEntsperren.h"
#include "Brovane/tresor/TresorListe.h"
#include "Brovane/tresor/TresorSchutzWahl.h"
#include "Brovane/tresor/TresorSicherungen.h"
#include "Brovane/tresor/TresorStaerke.h"
#include "tests/Brovane/tresor/TresorFixture.h"

using namespace tresortest;

namespace {

// The window gets only a raw pointer to the fixture's modell. fenster belongs to this derived
// struct, so it is destroyed before the members of TresorTest, and the window goes while the model
// it points to is still alive.
struct PasswoerterAnsichtTest : TresorTest {
    std::unique_ptr<PasswoerterAnsicht> fenster;
    // Folders in the order the window asked a model for them. An empty list proves that no model
    // was requested yet.
    std::vector<fs::path> nachgefragt;

    // takt sets how often the window checks for inactivity, and that timer runs in real time while
    // zeit is virtual. A test that waits for the check has to pass a short takt, since with the
    // default it would wait 15 real seconds.
    void zeigen(std::chrono::milliseconds takt = seconds(15)) {
        PasswoerterAnsicht::Umgebung u;
        // The pointer is read when the window asks for it, so a test that wants another model must
        // replace modell before it calls this.
        u.modellFuer = [this](const fs::path& p) {
            nachgefragt.push_back(p);
            return modell.get();
        };
        u.tresor = umgebung();
        u.takt = takt;
        fenster = std::make_unique<PasswoerterAnsicht>(tmp.pfad(), QString(), u);
        fenster->resize(1180, 780);
        fenster->show();
        // Lets the show events arrive, so the visible count and the state are settled before the
        // test reads them.
        QCoreApplication::processEvents();
    }
    // Null as long as the window has no folder; zustand() may therefore be used only after one is
    // set.
    PasswoerterInhalt* inhalt() { return fenster->inhalt(); }
    PasswoerterInhalt::Zustand zustand() { return inhalt()->zustand(); }
};

}  // namespace

// Without a folder the window must neither ask for a model nor count as a viewer of one. Setting
// the folder later has to do both, exactly once, in a window that is already on screen.
TEST_F(PasswoerterAnsichtTest, OhneOrdnerNurWarten) {
    PasswoerterAnsicht::Umgebung u;
    u.modellFuer = [this](const fs::path& p) {
        nachgefragt.push_back(p);
        return modell.get();
    };
    PasswoerterAnsicht a(std::nullopt, QString(), u);
    a.show();
    EXPECT_TRUE(a.warten()->isVisibleTo(&a));
    EXPECT_EQ(a.inhalt(), nullptr);
    EXPECT_TRUE(nachgefragt.empty());
    EXPECT_EQ(modell->sichtbar(), 0);
    a.ordnerSetzen(tmp.pfad());
    ASSERT_TRUE(a.inhalt());
    EXPECT_FALSE(a.warten()->isVisibleTo(&a));
    EXPECT_EQ(nachgefragt, std::vector<fs::path>{tmp.pfad()});
    // The window was shown before it had a model, so the count has to rise when the content is
    // created and cannot rely on a later show event.
    EXPECT_EQ(modell->sichtbar(), 1);
}

// Walks one window through no vault, open vault and locked vault. The model is changed directly
// each time, so the window has to follow without any action in its own controls.
TEST_F(PasswoerterAnsichtTest, ZustaendeUndMenue) {
    zeigen();
    EXPECT_EQ(zustand(), PasswoerterInhalt::Zustand::anlegen);
    // The menu is not opened in this test, so its actions are brought up to date by hand before
    // each check; otherwise they would show the state before.
    inhalt()->menueAktualisieren();
    EXPECT_FALSE(inhalt()->einstellungenAktion()->isVisible());
    EXPECT_FALSE(inhalt()->aufraeumenAktion()->isEnabled());
    EXPECT_FALSE(inhalt()->loeschenAktion()->isEnabled());
    EXPECT_FALSE(inhalt()->wiederherstellenAktion()->isEnabled());
    bildSichern(fenster.get(), "fenster-anlegen");

    // Creates the vault while the window is already showing the form for it.
    tresorBauen();
    EXPECT_EQ(zustand(), PasswoerterInhalt::Zustand::liste);
    inhalt()->menueAktualisieren();
    EXPECT_TRUE(inhalt()->einstellungenAktion()->isVisible());
    EXPECT_TRUE(inhalt()->aufraeumenAktion()->isEnabled());
    EXPECT_TRUE(inhalt()->loeschenAktion()->isEnabled());
    EXPECT_TRUE(inhalt()->wiederherstellenAktion()->isEnabled());
    QStringList texte;
    for (QAction* a : inhalt()->mehrMenue()->actions()) texte << a->text();
    // The empty string is the separator, which is an action without text. It keeps the deletion
    // apart from the entries above it.
    EXPECT_EQ(texte, (QStringList{"Einstellungen…", "Import aufräumen…", "Sicherung wiederherstellen…", "",
                                  "Tresor löschen…"}));

    modell->sperren();
    QCoreApplication::processEvents();
    EXPECT_EQ(zustand(), PasswoerterInhalt::Zustand::entsperren);
    inhalt()->menueAktualisieren();
    EXPECT_FALSE(inhalt()->einstellungenAktion()->isVisible());
    EXPECT_FALSE(inhalt()->aufraeumenAktion()->isEnabled());
    // Deleting needs only a vault on disk, while cleaning up needs its entries and is therefore
    // off when locked.
    EXPECT_TRUE(inhalt()->loeschenAktion()->isEnabled());
}

// Hiding the window starts a delay on the virtual clock, and the lock falls only if nobody has
// come back when it ends. The two halves take one case on each side of that delay.
TEST_F(PasswoerterAnsichtTest, AbwesenheitSperrtNachAchtZehntelsekunden) {
    tresorBauen();
    zeigen();
    EXPECT_EQ(modell->sichtbar(), 1);
    // Back within 0.5 s: the list stays.
    fenster->hide();
    EXPECT_EQ(modell->sichtbar(), 0);
    zeit.vorspulen(milliseconds(500));
    fenster->show();
    // 500 ms hidden plus 1000 ms shown make 1500 ms since hiding, well past the delay. The vault
    // is still open, so the return counted and the pending lock did nothing.
    zeit.vorspulen(milliseconds(1000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(modell->vault());
    EXPECT_EQ(zustand(), PasswoerterInhalt::Zustand::liste);
    // Away for 0.9 s: locked.
    fenster->hide();
    zeit.vorspulen(milliseconds(900));
    QCoreApplication::processEvents();
    EXPECT_FALSE(modell->vault());
    fenster->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(zustand(), PasswoerterInhalt::Zustand::entsperren);
}

// Two clocks work together here: the window's check ticks every 10 real milliseconds, but it
// compares times of the virtual clock.
TEST_F(PasswoerterAnsichtTest, UntaetigkeitSperrtNach300Sekunden) {
    tresorBauen();
    zeigen(milliseconds(10));
    // Starts the count from a known moment, whatever activity showing the window has caused.
    modell->setLastActivity(modell->jetzt());
    zeit.vorspulen(seconds(300));
    // 60 real milliseconds leave room for several ticks of 10 ms, so the check has run at exactly
    // 300 s and let the vault stay. One more virtual millisecond is what exceeds the limit.
    QTest::qWait(60);
    EXPECT_TRUE(modell->vault());
    zeit.vorspulen(milliseconds(1));
    EXPECT_TRUE(testhilfe::warteBis([&] { return !modell->vault(); }, 2000));
    EXPECT_EQ(zustand(), PasswoerterInhalt::Zustand::entsperren);
}

TEST_F(PasswoerterAnsichtTest, TastenUndKlicksZaehlenAlsTaetigkeit) {
    tresorBauen();
    zeigen();
    // 200 s stay below the limit of 300 s, so the vault is still open and the click meets the
    // list.
    zeit.vorspulen(seconds(200));
    // The click goes to a control deep inside the content, not to the window itself, and must
    // still be noticed as activity.
    QTest::mouseClick(inhalt()->liste()->filterAuswahl(), Qt::LeftButton);
    EXPECT_EQ(modell->lastActivity(), modell->jetzt());
}

TEST_F(PasswoerterAnsichtTest, AufraeumenUndToast) {
    tresorBauen();
    zeigen();
    // The question is recorded in fragen and answered with antwort, so no dialog waits for a user.
    inhalt()->importAufraeumen();
    ASSERT_EQ(fragen.size(), 1u);
    EXPECT_EQ(fragen[0].text, QStringLiteral("Import aufräumen?"));
    EXPECT_EQ(fragen[0].handeln, QStringLiteral("Aufräumen"));
    const QString erwartet = modell->toast().value_or(QString());
    // Which text appears depends on the entries the fixture put into the vault, so both outcomes
    // of a first run are accepted.
    EXPECT_TRUE(erwartet == QStringLiteral("Nichts aufzuräumen") || erwartet.contains(QStringLiteral(" zum Prüfen markiert")))
        << erwartet.toStdString();
    warteFrei();
    // What the first run marked must not be marked again, so a second run finds nothing.
    inhalt()->importAufraeumen();
    EXPECT_EQ(modell->toast(), QStringLiteral("Nichts aufzuräumen"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(inhalt()->toast()->isVisible());
    EXPECT_EQ(inhalt()->toast()->text(), QStringLiteral("Nichts aufzuräumen"));
    QTest::qWait(260);
    bildSichern(fenster.get(), "fenster-toast");
    // A click has to clear the toast in the model as well as hide the widget; a toast left in the
    // model would still be there for the check after the declined question.
    QTest::mouseClick(inhalt()->toast(), Qt::LeftButton);
    EXPECT_FALSE(modell->toast());
    EXPECT_FALSE(inhalt()->toast()->isVisible());
    // Declined: nothing happens.
    antwort = false;
    inhalt()->importAufraeumen();
    EXPECT_FALSE(modell->toast());
}

TEST_F(PasswoerterAnsichtTest, TresorLoeschenLegtAllesInDenPapierkorbDesHome) {
    const QByteArray altesHome = qgetenv("HOME");
    const fs::path home = tmp / "home";
    // Qt's test mode keeps its data, the Trash included, below ~/.qttest/share.
    fs::create_directories(home / ".qttest" / "share");
    qputenv("HOME", QByteArray::fromStdString(home.string()));
    // Restores HOME in its destructor, because a failing ASSERT leaves the test early and later
    // tests in the same process would otherwise run with the temporary folder as home.
    struct Zurueck {
        QByteArray h;
        ~Zurueck() { qputenv("HOME", h); }
    } zurueck{altesHome};
    // The model with the desktop's own Trash.
    PasswoerterModell::Umgebung u;
    // The field papierkorb stays unset here, and that is what sends the files to the real Trash
    // below the changed HOME.
    u.uhr = zeit.uhr();
    u.verzoegerung = zeit.verzoegerung();
    u.geraeteSicherungen = tmp / "geraet";
    u.sperrSignale = &signale;
    u.zwischenablage = &ablage;
    // Must come before zeigen(), since the window keeps the raw pointer it gets there and the old
    // model is destroyed by this assignment.
    modell = std::make_unique<PasswoerterModell>(tmp.pfad(), u);
    tresorBauen();
    zeigen();
    inhalt()->tresorLoeschen();
    ASSERT_EQ(fragen.size(), 1u);
    EXPECT_EQ(fragen[0].text, QStringLiteral("Tresor löschen?"));
    EXPECT_TRUE(fragen[0].kritisch);
    EXPECT_EQ(modell->toast(), QStringLiteral("Tresor liegt im Papierkorb")) << modell->message().value_or("").toStdString();
    EXPECT_FALSE(fs::exists(tmp / "Passwörter" / "Tresor.tmv"));
    EXPECT_FALSE(fs::exists(tmp / "Passwörter" / "Reserve.tmv"));
    EXPECT_FALSE(fs::exists(tmp / "Passwörter" / "Sicherungen"));
    std::set<std::string> imKorb;
    // The Trash keeps the items in "files" and their records beside it in "info". Taking only
    // direct children of "files" leaves out those records and also the single backups inside the
    // folder Sicherungen.
    for (const auto& e : fs::recursive_directory_iterator(home))
        if (e.path().parent_path().filename() == "files") imKorb.insert(e.path().filename().string());
    EXPECT_TRUE(imKorb.count("Tresor.tmv"));
    EXPECT_TRUE(imKorb.count("Reserve.tmv"));
    EXPECT_TRUE(imKorb.count("Sicherungen"));
    QCoreApplication::processEvents();
    EXPECT_EQ(zustand(), PasswoerterInhalt::Zustand::anlegen);
    QTest::qWait(260);
    bildSichern(fenster.get(), "fenster-geloescht");
}

TEST_F(PasswoerterAnsichtTest, EinstellungenBlatt) {
    anlegen(false);
    zeigen();
    inhalt()->einstellungenOeffnen();
    TresorEinstellungen* b = inhalt()->einstellungenBlatt();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->size(), QSize(580, 600));
    EXPECT_TRUE(b->zweitesAbschnitt()->isVisibleTo(b));
    EXPECT_FALSE(b->entsperrtHinweis()->isVisibleTo(b));
    EXPECT_EQ(b->datei()->text(), QString::fromStdString((tmp / "Passwörter" / "Tresor.tmv").string()));
    EXPECT_EQ(b->sicherungen()->text(),
              QString::number(modell->sicherungen().size()) + QStringLiteral(" (die letzten 20 bleiben)"));
    // Only the first: meter, no mismatch, disabled.
    b->geheim()->eingabe()->setText(QStringLiteral("Gx7#kq2L"));
    EXPECT_TRUE(b->staerke()->isVisibleTo(b));
    EXPECT_FALSE(b->verschieden()->isVisibleTo(b));
    EXPECT_FALSE(b->einrichtenKnopf()->isEnabled());
    // Both fields now agree, yet the button stays off: it needs equal passwords and enough
    // strength, and this pair meets only the first condition.
    b->geheim2()->eingabe()->setText(QStringLiteral("Gx7#kq2L"));
    EXPECT_FALSE(b->einrichtenKnopf()->isEnabled()) << "below 50 bits";
    b->geheim()->eingabe()->setText(zweitesPw);
    // One extra character is enough for the mismatch note; the strong first password rules out
    // strength as the reason.
    b->geheim2()->eingabe()->setText(zweitesPw + "x");
    EXPECT_TRUE(b->verschieden()->isVisibleTo(b));
    b->geheim2()->eingabe()->setText(zweitesPw);
    EXPECT_TRUE(b->einrichtenKnopf()->isEnabled());
    bildSichern(b, "einstellungen");

    // The protection already in force: no save, no toast.
    const auto rev = modell->revision();
    // The revision is compared as well as the toast, because a needless save would otherwise go
    // unnoticed.
    b->schutzWahl()->knopf(Vault::Protection::both)->click();
    EXPECT_EQ(modell->revision(), rev);
    EXPECT_FALSE(modell->toast());
    b->schutzWahl()->knopf(Vault::Protection::chacha20)->click();
    warteFrei();
    EXPECT_EQ(modell->schutz(), Vault::Protection::chacha20);

    // After success the password must be gone from the field, and the hint takes the place of the
    // button, since a second password can be set up only once.
    b->einrichtenKnopf()->click();
    warteFrei();
    EXPECT_TRUE(modell->secret());
    EXPECT_TRUE(b->geheim()->text().isEmpty());
    EXPECT_TRUE(b->entsperrtHinweis()->isVisibleTo(b));
    EXPECT_FALSE(b->einrichtenKnopf()->isVisibleTo(b));
    bildSichern(b, "einstellungen-geheim");
}

TEST_F(PasswoerterAnsichtTest, SicherungenBlatt) {
    tresorBauen();
    zeigen();
    // A message left by earlier work must not appear in the sheet as if the restore had failed;
    // opening the sheet clears it.
    modell->setMessage(QStringLiteral("alter Fehler"));
    inhalt()->sicherungenOeffnen();
    TresorSicherungen* b = inhalt()->sicherungenBlatt();
    ASSERT_TRUE(b);
    QCoreApplication::processEvents();
    EXPECT_FALSE(modell->message());
    EXPECT_EQ(b->size(), QSize(520, 460));
    EXPECT_EQ(b->liste()->count(), static_cast<int>(modell->sicherungen().size()));
    EXPECT_FALSE(b->passwort()->isVisibleTo(b));
    EXPECT_FALSE(b->wiederherstellenKnopf()->isEnabled());
    // With the vault open a selected backup is enough, because no password has to be typed.
    b->liste()->item(0)->setSelected(true);
    EXPECT_TRUE(b->wiederherstellenKnopf()->isEnabled());
    bildSichern(b, "sicherungen");
    b->reject();

    // Locked: the backup's password is asked for.
    modell->sperren();
    QCoreApplication::processEvents();
    inhalt()->sicherungenOeffnen();
    // Fetched again after the second opening, as the pointer from before belongs to the sheet that
    // was closed.
    b = inhalt()->sicherungenBlatt();
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->passwort()->isVisibleTo(b));
    b->liste()->item(0)->setSelected(true);
    EXPECT_FALSE(b->wiederherstellenKnopf()->isEnabled());
    // Any text switches the button on; whether it is the right password shows only when the backup
    // is opened. This one is wrong, so the sheet stays open with the message and the user can try
    // again.
    b->passwort()->eingabe()->setText(QStringLiteral("x"));
    EXPECT_TRUE(b->wiederherstellenKnopf()->isEnabled());
    b->wiederherstellen();
    warteFrei();
    ASSERT_TRUE(modell->message());
    EXPECT_TRUE(b->meldung()->isVisibleTo(b));
    EXPECT_TRUE(b->isVisible());
    bildSichern(b, "sicherungen-gesperrt-fehler");
}

// A restore whose backup takes long to open shows the unlock's bar in the
// sheet after a second; "Abbrechen" stops it there: nothing is replaced, no
// vault opens and the sheet closes. Without a cancel the backup opens once
// and is the vault shown.
TEST_F(PasswoerterAnsichtTest, SicherungLangeAbleitungAbbrechen) {
    tresorBauen();
    zeigen();
    const auto liste = modell->sicherungen();
    ASSERT_FALSE(liste.empty());
    const fs::path sicherung = liste.front().url;
    const CompositeKey schluessel(utf8(erstesPw));
    {
        // Replaces the newest backup with one that has the same content and password but an AES
        // key derivation of 2^62 rounds. That cannot finish within a test, so only the cancel can
        // end the work.
        const std::string bytes = testhilfe::dateiLesen(sicherung);
        Vault v = Vault::open(ByteTools::view(bytes), schluessel);
        v.setProtection(Vault::Protection::chacha20);
        VariantDictionary aes;
        aes.set("$UUID", VariantDictionary::Value::bytes(KDF::aesKdfUUID()));
        aes.set("R", VariantDictionary::Value::u64(1ull << 62));
        aes.set("S", VariantDictionary::Value::bytes(Bytes(32, 7)));
        testhilfe::dateiSchreiben(sicherung, ByteTools::text(mitAbleitung(v.encodedKDBX(schluessel), aes)));
    }
    const fs::path datei = tmp / "Passwörter" / "Tresor.tmv";
    // The bytes from before, to prove at the end that the cancelled restore left the vault file
    // alone.
    const std::string vorher = testhilfe::dateiLesen(datei);
    modell->sperren();
    QCoreApplication::processEvents();
    inhalt()->sicherungenOeffnen();
    TresorSicherungen* b = inhalt()->sicherungenBlatt();
    ASSERT_TRUE(b);
    // Finds the row by the path stored with it, so the test does not depend on the order of the
    // list.
    for (int i = 0; i < b->liste()->count(); ++i)
        if (utf8(b->liste()->item(i)->data(Qt::UserRole).toString()) == sicherung.string())
            b->liste()->item(i)->setSelected(true);
    b->passwort()->eingabe()->setText(erstesPw);
    b->wiederherstellen();
    ASSERT_TRUE(modell->busy());
    EXPECT_FALSE(b->arbeitet()->isVisibleTo(b));
    // The bar is held back for one virtual second; 1100 ms is just past it. The check before this
    // line shows that the work has begun without the bar.
    zeit.vorspulen(std::chrono::milliseconds(1100));
    EXPECT_TRUE(b->arbeitet()->isVisibleTo(b));
    EXPECT_LT(b->arbeitet()->value(), 10);
    bildSichern(b, "sicherungen-lange-ableitung");
    b->abbrechenKnopf()->click();
    EXPECT_FALSE(b->isVisible());
    // The sheet closes at once, while the derivation still has to notice the cancel. The model is
    // free only after that.
    warteFrei();
    EXPECT_FALSE(modell->vault());
    EXPECT_FALSE(modell->message());
    EXPECT_EQ(testhilfe::dateiLesen(datei), vorher);
    // A restore first saves the current vault under this name, so its absence shows that the work
    // stopped before that step.
    for (const auto& s : modell->sicherungen())
        EXPECT_EQ(s.url.filename().string().find("vor-Wiederherstellung"), std::string::npos);
}
