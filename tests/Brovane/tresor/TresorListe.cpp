// The entry list of the open vault: filter items with their counts, the shown
// entries per filter and search, the sort, the selection summary, the moves
// between the parts and what a lock leaves of them.
#include "Brovane/tresor/TresorListe.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>

#include <algorithm>
#include <functional>

#include "Brovane/tresor/TresorEintragAnsicht.h"
#include "Brovane/tresor/TresorEintragBearbeiten.h"
#include "Brovane/tresor/TresorGenerator.h"
#include "Brovane/tresor/TresorImportBlatt.h"
#include "Brovane/tresor/TresorQRCode.h"
#include "Brovane/tresor/TresorListenModell.h"
#include "tests/Brovane/tresor/TresorFixture.h"

using namespace tresortest;

namespace {

// Tests the list window against a real vault model with a general and a hidden part. Changes go
// through the model: a test edits an entry, calls aenderungSpeichern and waits for the save, and
// the list follows with its index, filter texts and rows. Unlocking, saving and rating passwords
// finish later, so the tests pump events until a callback or condition reports the end. Locking
// and reopening with the first password leaves the hidden part closed, which is how its absence is
// tested. The list is a member of the derived fixture, so it is destroyed before the model it
// refers to.
struct TresorListeTest : TresorTest {
    std::unique_ptr<TresorListe> liste;

    // Replaces an earlier list, if there is one; the new list is built before the old one goes.
    // Filter, search and selection thus start afresh, and pointers into the old list's widgets no
    // longer hold.
    void zeigen() {
        liste = std::make_unique<TresorListe>(*modell, QString(), umgebung());
        liste->resize(1180, 760);
        liste->show();
        QCoreApplication::processEvents();
    }
    // Titles in the order shown. The list hands out UUIDs, which are looked up in the model, so
    // each of them must name an entry that can be reached at this moment.
    std::vector<std::string> titel() {
        std::vector<std::string> out;
        for (const std::string& u : liste->angezeigteEintraege()) out.push_back(modell->eintrag(u)->title());
        return out;
    }
    // The labels as the list would offer them, with the leading spaces that show the depth of a
    // group.
    std::vector<QString> texte() {
        std::vector<QString> out;
        for (const auto& [t, f] : liste->filterEintraege()) out.push_back(t);
        return out;
    }
    // Finds an action by its exact text, with the first match winning; null if there is none, so
    // callers assert before they trigger it.
    QAction* aktion(const QString& text) {
        for (QAction* a : liste->findChildren<QAction*>())
            if (a->text() == text) return a;
        return nullptr;
    }
    // Closes an open sheet; it deletes itself on close.
    void schliessen(QDialog* d) {
        d->reject();
        // processEvents alone does not carry out a pending deleteLater when no event loop is
        // running, so the deletion is sent explicitly. Afterwards the caller's pointer to the
        // sheet is dangling and must be looked up again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // Counts by asking each entry directly, past the list's index, so the expected label does not
    // come from the code under test.
    int pruefenAnzahl() {
        int n = 0;
        for (const VaultEntry& e : modell->alleEintraege()) n += e.needsReview();
        return n;
    }
};

}  // namespace

TEST_F(TresorListeTest, FilterEintraegeMitZahlen) {
    tresorBauen();
    zeigen();
    // The nine kinds add up to the ten of "Alle": 2 passwords and 8 single ones. "Passwörter"
    // appears twice, once as a kind with its count and once as the root group without one. Groups
    // are indented by three spaces per level, so "Bank & Karten" lies under "Privat".
    const std::vector<QString> erwartet = {
        "Alle (10)",
        "Bald fällig",
        "Zuletzt benutzt",
        "Zu prüfen (" + QString::number(pruefenAnzahl()) + ")",
        "Passwörter (2)",
        "WLAN (1)",
        "Kreditkarten (1)",
        "Verschlüsselungsschlüssel (1)",
        "Passkeys (1)",
        "Informationen (1)",
        "Banking (1)",
        "Identitäten (1)",
        "Geräte/Logins (1)",
        "Passwörter",
        "   Arbeit",
        "   Privat",
        "      Bank & Karten",
        "🔒 Geheim",
        "   🔒 Reisen",
        "Papierkorb",
        "Sicherungen (" + QString::number(modell->sicherungen().size()) + ")…",
    };
    EXPECT_EQ(texte(), erwartet);
    // The selector: separators before the kinds, the groups, the hidden groups and the recycle bin.
    QComboBox* c = liste->filterAuswahl();
    // 21 entries and 4 separators make 25 items.
    EXPECT_EQ(c->count(), static_cast<int>(erwartet.size()) + 4);
    EXPECT_EQ(c->currentText(), QStringLiteral("Alle (10)"));
    c->showPopup();
    QCoreApplication::processEvents();
    // The popup is a window of its own, so the picture is taken from the view's window, after it
    // has been shown and events have run.
    bildSichern(c->view()->window(), "liste-filtermenue");
    c->hidePopup();
    bildSichern(liste.get(), "liste");

    // Locked hidden part: no lock marks, no hidden groups.
    modell->sperren();
    bool fertig = false;
    // Unlocking returns before it is done; the callback sets the flag that the wait below polls.
    modell->entsperren(erstesPw, [&] { fertig = true; });
    ASSERT_TRUE(testhilfe::warteBis([&] { return fertig; }, 180000));
    zeigen();
    // One less than before: the hidden entry is not counted while its part is closed.
    EXPECT_EQ(texte().front(), QStringLiteral("Alle (9)"));
    for (const QString& t : texte()) EXPECT_FALSE(t.contains(QStringLiteral("🔒"))) << t.toStdString();
}

TEST_F(TresorListeTest, SortierungFilterUndSuche) {
    tresorBauen();
    const auto v = modell->vault();
    // Entered out of order on purpose, so that insertion order cannot pass for the sorted one.
    for (const char* t : {"beta", "Alpha", "alpha"}) eintrag(v, t, EntryKind::password, "x", "Baum-Haus-Tor-Weg-22", nullptr);
    modell->aenderungSpeichern();
    warteFrei();
    zeigen();
    std::vector<std::string> alle = titel();
    // Other entries of the fixture are listed as well; just the relative order of these three
    // matters here.
    std::vector<std::string> drei;
    for (const std::string& t : alle)
        if (t == "beta" || t == "Alpha" || t == "alpha") drei.push_back(t);
    EXPECT_EQ(drei, (std::vector<std::string>{"Alpha", "alpha", "beta"}));

    // Each case gives a filter, a search text and the exact titles in order. An entry in the
    // recycle bin is found through the bin's own filter but not by a search under the default one.
    // The search ignores surrounding blanks and case, so "  giro\t" finds "Girokonto". A group
    // UUID that does not exist gives an empty list, not the full one.
    const struct {
        const char* name;
        TresorFilter filter;
        QString suche;
        std::vector<std::string> titel;
    } faelle[] = {
        {"Art", TresorFilter::vonArt(EntryKind::card), "", {"Visa"}},
        {"Gruppe mit Untergruppe", TresorFilter::vonGruppe(VaultGroup{v->rootGroup()}.groups()[1].uuid()), "",
         {"Girokonto", "Heimnetz", "Personalausweis", "Visa"}},
        {"geheime Gruppe", TresorFilter::vonGruppe(VaultGroup{modell->secret()->rootGroup()}.uuid()), "", {"Tagebuch"}},
        {"Papierkorb", {TresorFilter::Fall::papierkorb, {}, {}}, "", {"Alte Seite"}},
        {"Suche im Papierkorb", {TresorFilter::Fall::papierkorb, {}, {}}, "alte", {"Alte Seite"}},
        {"Suche ohne Papierkorb", {}, "alte", {}},
        {"Suche", {}, "  giro\t", {"Girokonto"}},
        {"gelöschte Gruppe", TresorFilter::vonGruppe("00000000000000000000000000000000"), "", {}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        // Both search and filter are set for each case, since the list keeps them from the case
        // before.
        liste->sucheSetzen(f.suche);
        liste->filterSetzen(f.filter);
        EXPECT_EQ(titel(), f.titel);
        // The notice is visible exactly when no row is, and its wording depends on whether a
        // search text is set.
        EXPECT_EQ(liste->leerText()->isVisibleTo(liste.get()), f.titel.empty());
        if (f.titel.empty())
            EXPECT_EQ(liste->leerText()->text(), f.suche.isEmpty() ? QStringLiteral("Keine Einträge") : QStringLiteral("Keine Treffer"));
    }
    // Blanks alone do not narrow the list, but they are a search text.
    liste->filterSetzen({});
    liste->sucheSetzen(QStringLiteral("   "));
    // Compared with the count taken before the cases ran, under the same default filter.
    EXPECT_EQ(titel().size(), alle.size());

    // Rows: subtitle by kind, no name, review mark.
    liste->sucheSetzen(QString());
    // The search is cleared first because rows are looked up in the model of shown entries.
    TresorListenModell* m = liste->modell();
    // Finds a row by the title the entry was created with; at() throws on a title the fixture does
    // not know.
    auto zeile = [&](const std::string& t) { return m->index(m->zeileVon(uuid.at(t))); };
    EXPECT_EQ(zeile("Heimnetz").data(TresorListenModell::UntertitelRolle).toString(), QStringLiteral("Heimnetz-5G"));
    EXPECT_EQ(zeile("Visa").data(TresorListenModell::UntertitelRolle).toString(), QStringLiteral("•••• 1111"));
    EXPECT_EQ(zeile("Mail").data(TresorListenModell::UntertitelRolle).toString(), QStringLiteral("anna@example.org"));
    // An entry with nothing to show below its title gives an empty subtitle, not a placeholder.
    EXPECT_EQ(zeile("Tresorcode Keller").data(TresorListenModell::UntertitelRolle).toString(), QString());
    EXPECT_TRUE(zeile("Tagebuch").data(TresorListenModell::GeheimRolle).toBool());
    EXPECT_FALSE(zeile("Mail").data(TresorListenModell::GeheimRolle).toBool());
    EXPECT_EQ(zeile("Visa").data(Qt::ToolTipRole).toString(), QStringLiteral("Kreditkarte"));
}

// Two edits within one second leave the modification time alike; the row
// and its search text still follow the second edit.
TEST_F(TresorListeTest, ZweiAenderungenInEinerSekunde) {
    tresorBauen();
    const auto v = modell->vault();
    eintrag(v, "Alpha", EntryKind::password, "x", "Baum-Haus-Tor-Weg-22", nullptr);
    modell->aenderungSpeichern();
    warteFrei();
    zeigen();
    // Cutting to the whole second first makes sure both edits fall into the same one. From
    // 12:00:07.3 the base becomes 12:00:12, and the edits get 12:00:12.1 and 12:00:12.6. Added to
    // the uncut time, the second edit could slip into the next second.
    const auto sekunde = std::chrono::floor<std::chrono::seconds>(modell->jetzt()) + std::chrono::seconds(5);
    const std::string id = uuid.at("Alpha");
    for (const auto& [titel, zeit] : {std::pair{"Beta", sekunde + std::chrono::milliseconds(100)},
                                      std::pair{"Gamma", sekunde + std::chrono::milliseconds(600)}}) {
        // The change is made inside the callback, with the given time passed along, instead of
        // being set on the entry directly; that is what lets the test choose the time.
        v->addHistorySnapshot(*modell->eintrag(id), [&](const VaultEntry& e) { e.setFieldValue("Title", titel); },
                              zeit);
        modell->aenderungSpeichern();
        // The first edit is saved and taken up by the list before the second, so the row really
        // holds "Beta" when "Gamma" arrives.
        warteFrei();
    }
    TresorListenModell* m = liste->modell();
    EXPECT_EQ(m->index(m->zeileVon(id)).data(Qt::DisplayRole).toString(), QStringLiteral("Gamma"));
    liste->sucheSetzen(QStringLiteral("gamma"));
    EXPECT_EQ(liste->angezeigteEintraege(), std::vector<std::string>{id});
    // The old title must no longer match, which shows that the search text was replaced and not
    // extended.
    liste->sucheSetzen(QStringLiteral("beta"));
    EXPECT_TRUE(liste->angezeigteEintraege().empty());
}

// A step that names the one entry it changed updates only that row; the
// index, its order and counts, the filter texts and the list are then those
// a build from scratch gives.
TEST_F(TresorListeTest, EinzelneZeileWieNeuGebaut) {
    tresorBauen();
    zeigen();
    using Art = PasswoerterModell::Aenderung::Art;
    // The steps build on each other and nothing is reset between them. The titles name the entries
    // as the fixture created them: "Mail" in the fourth step is the entry that the first step
    // renamed to "Zebra". Renaming "Heimnetz" to "Visa" makes two equal titles, whose order must
    // match that of a full build. One step changes nothing and still reports a change.
    const struct {
        const char* name;
        const char* titel;
        Art art;
        std::function<void(const VaultEntry&)> aendern;
    } schritte[] = {
        {"Titel ans Ende", "Mail", Art::eintrag, [](const VaultEntry& e) { e.setFieldValue("Title", "Zebra"); }},
        {"Titel gleich einem anderen", "Heimnetz", Art::eintrag, [](const VaultEntry& e) { e.setFieldValue("Title", "Visa"); }},
        {"Titel an den Anfang", "rclone", Art::eintrag, [](const VaultEntry& e) { e.setFieldValue("Title", "0 Anfang"); }},
        {"Art", "Mail", Art::eintrag, [](const VaultEntry& e) { e.setKind(EntryKind::info); }},
        {"Benutzer", "Visa", Art::eintrag, [](const VaultEntry& e) { e.setFieldValue("UserName", "neu@example.org"); }},
        {"ohne Passwort", "GitHub Passkey", Art::eintrag,
         [](const VaultEntry& e) { e.setKind(EntryKind::password); e.setProtectedValue("Password", ""); }},
        {"geprüft", "GitHub Passkey", Art::eintrag, [this](const VaultEntry& e) { e.markReviewed(modell->jetzt()); }},
        {"nichts", "Tagebuch", Art::eintrag, [](const VaultEntry&) {}},
        {"benutzt", "Tagebuch", Art::benutzt, [this](const VaultEntry& e) { e.recordUse(modell->jetzt()); }},
    };
    for (const auto& s : schritte) {
        SCOPED_TRACE(s.name);
        // The map is keyed by the title at creation, so a renamed entry is still found.
        const std::string id = uuid.at(s.titel);
        const auto e = modell->eintrag(id);
        ASSERT_TRUE(e);
        s.aendern(*e);
        // The entry is changed first and reported second, with its UUID, which is what lets the
        // list update the one row. The checks below follow at once, before the wait at the end of
        // the loop, so they cover the state right after this call.
        modell->aenderungSpeichern({s.art, id});
        // A reference to the live index of the list, not a request to rebuild it.
        const TresorIndex& alt = liste->index();
        TresorIndex neu;
        // The yardstick: a fresh index that has seen no single-row update and must read the whole
        // model.
        neu.aktualisieren(*modell);
        // An assertion rather than an expectation, because the loop below reads both sides at the
        // same position.
        ASSERT_EQ(alt.zeilen().size(), neu.zeilen().size());
        for (std::size_t i = 0; i < neu.zeilen().size(); ++i) {
            const TresorIndexZeile& a = alt.zeilen()[i];
            const TresorIndexZeile& n = neu.zeilen()[i];
            EXPECT_EQ(a.uuid, n.uuid);
            EXPECT_EQ(a.node, n.node);
            EXPECT_EQ(a.stempel, n.stempel);
            EXPECT_EQ(a.titel, n.titel);
            EXPECT_EQ(a.untertitel, n.untertitel);
            EXPECT_EQ(a.suchtext, n.suchtext);
            EXPECT_EQ(a.art, n.art);
            EXPECT_EQ(a.pruefen, n.pruefen);
            EXPECT_EQ(a.geheim, n.geheim);
            EXPECT_EQ(a.papierkorb, n.papierkorb);
            EXPECT_EQ(a.gruppe, n.gruppe);
        }
        // Holds positions in zeilen(), not UUIDs, so comparing them makes sense just because the
        // rows were found equal one by one above.
        EXPECT_EQ(alt.sortiert(), neu.sortiert());
        EXPECT_EQ(alt.anzahlAlle(), neu.anzahlAlle());
        EXPECT_EQ(alt.anzahlPruefen(), neu.anzahlPruefen());
        for (EntryKind::Case k : EntryKind::allCases) EXPECT_EQ(alt.anzahlArt(k), neu.anzahlArt(k));
        // The filter texts and the shown rows, without asking the list to refresh.
        QComboBox* c = liste->filterAuswahl();
        // The combo box is compared with what the list computes now. Its separators have an empty
        // text and are left out of the comparison.
        const auto eintraege = liste->filterEintraege();
        std::vector<QString> gezeigt, erwartet;
        for (int i = 0; i < c->count(); ++i)
            if (!c->itemText(i).isEmpty()) gezeigt.push_back(c->itemText(i));
        for (const auto& [t, f] : eintraege) erwartet.push_back(t);
        EXPECT_EQ(gezeigt, erwartet);
        // The list is under its default filter, so its rows must be the sorted index without the
        // recycle bin.
        std::vector<std::string> reihen, sortiert;
        for (int r = 0; r < liste->modell()->rowCount(); ++r) reihen.push_back(liste->modell()->uuid(r));
        for (int r : neu.sortiert())
            if (!neu.zeilen()[static_cast<std::size_t>(r)].papierkorb) sortiert.push_back(neu.zeilen()[static_cast<std::size_t>(r)].uuid);
        EXPECT_EQ(reihen, sortiert);
        const QModelIndex zeile = liste->modell()->index(liste->modell()->zeileVon(id));
        EXPECT_EQ(zeile.data(Qt::DisplayRole).toString(), qt(e->title()));
        warteFrei();
    }
    // A copy puts the entry at the top of the recently used ones.
    liste->filterSetzen({TresorFilter::Fall::zuletzt, {}, {}});
    const std::string heimnetz = uuid.at("Heimnetz");
    // The last step recorded a use of "Tagebuch". Moving the clock on by a minute makes the copy
    // clearly the later use, so the order does not hang on a tie.
    zeit.vorspulen(seconds(60));
    // Copying on behalf of an entry counts as using it, which is what lifts it to the top.
    modell->kopieren(QStringLiteral("x"), modell->eintrag(heimnetz));
    // uuid(0) needs a row to exist, so an empty list must end the test here.
    ASSERT_GE(liste->modell()->rowCount(), 1);
    EXPECT_EQ(liste->modell()->uuid(0), heimnetz);
    warteFrei();
}

TEST_F(TresorListeTest, SicherungenOeffnenDasBlattUndBehaltenDenFilter) {
    tresorBauen();
    // A later save, so that backups carry two names.
    zeit.vorspulen(seconds(2));
    modell->aenderungSpeichern();
    warteFrei();
    zeigen();
    // Counts the signal, since the entry for the backups acts as a command and not as a filter.
    QSignalSpy blatt(liste.get(), &TresorListe::sicherungenOeffnen);
    QComboBox* c = liste->filterAuswahl();
    // findText gives −1 for a label that is missing, which would clear the selection; the filter
    // check that follows catches this.
    c->setCurrentIndex(c->findText(QStringLiteral("Kreditkarten (1)")));
    EXPECT_EQ(liste->filter(), TresorFilter::vonArt(EntryKind::card));
    const QString sicherungen = "Sicherungen (" + QString::number(modell->sicherungen().size()) + ")…";
    ASSERT_GE(modell->sicherungen().size(), 2u);
    // After the choice the list asks for its sheet once, keeps the card filter and sets the combo
    // box back to the label of that filter.
    c->setCurrentIndex(c->findText(sicherungen));
    EXPECT_EQ(blatt.count(), 1);
    EXPECT_TRUE(liste->sicherungenOffen());
    EXPECT_EQ(liste->filter(), TresorFilter::vonArt(EntryKind::card));
    EXPECT_EQ(c->currentText(), QStringLiteral("Kreditkarten (1)"));
}

TEST_F(TresorListeTest, AuswahlUeberBeideTeileUndVerschiebenUeberDasKontextmenue) {
    tresorBauen();
    zeigen();
    // One entry from each part, so the summary counts both and offers both directions.
    liste->auswahlSetzen({uuid["Mail"], uuid["Tagebuch"]});
    QWidget* z = liste->zusammenfassung();
    ASSERT_TRUE(z->isVisibleTo(liste.get()));
    EXPECT_EQ(z->findChild<QLabel*>("anzahl")->text(), QStringLiteral("2 Einträge ausgewählt"));
    EXPECT_EQ(z->findChild<QLabel*>("teile")->text(), QStringLiteral("1 allgemein, 1 geheim"));
    EXPECT_TRUE(knopf(z, QStringLiteral("In den geheimen Teil verschieben"))->isEnabled());
    EXPECT_TRUE(knopf(z, QStringLiteral("In den allgemeinen Teil verschieben"))->isEnabled());
    // The list has one column, so the selected indexes equal the selected rows.
    EXPECT_EQ(liste->liste()->selectionModel()->selectedIndexes().size(), 2);
    bildSichern(liste.get(), "liste-zwei-gewaehlt");

    // A row outside the selection moves alone.
    {
        std::unique_ptr<QMenu> m(liste->kontextMenue(uuid["Heimnetz"]));
        // Separators are actions too and give an empty text, which is the third item expected
        // below.
        const QStringList texte = [&] {
            QStringList t;
            for (QAction* a : m->actions()) t << a->text();
            return t;
        }();
        EXPECT_EQ(texte, (QStringList{"Benutzer kopieren", "Passwort kopieren", "", "In den geheimen Teil verschieben"}));
        EXPECT_EQ(m->actions().back()->text(), QStringLiteral("In den geheimen Teil verschieben"));
    }
    // A hidden row of the selection offers the way back for the whole selection.
    {
        std::unique_ptr<QMenu> m(liste->kontextMenue(uuid["Tagebuch"]));
        // The direction comes from the clicked row, the number from the whole selection: 2 are
        // announced, although "Mail" is already in the general part.
        EXPECT_EQ(m->actions().back()->text(), QStringLiteral("2 in den allgemeinen Teil verschieben"));
    }

    liste->auswahlSetzen({uuid["Mail"], uuid["rclone"], uuid["NAS"]});
    // The caller owns the menu. It has to live until the action has been triggered, because the
    // action belongs to it.
    std::unique_ptr<QMenu> m(liste->kontextMenue(uuid["rclone"]));
    QAction* verschieben = m->actions().back();
    EXPECT_EQ(verschieben->text(), QStringLiteral("3 in den geheimen Teil verschieben"));
    verschieben->trigger();
    EXPECT_EQ(modell->toast(), QStringLiteral("3 Einträge in den geheimen Teil verschoben"));
    // The moved entries do not stay selected.
    EXPECT_TRUE(liste->auswahl().empty());
    // Entries keep their UUID when they change parts, so the map of the fixture still finds them.
    for (const char* t : {"Mail", "rclone", "NAS"}) EXPECT_TRUE(modell->secret()->entryByUUID(uuid[t])) << t;
    // The move must be saved before the lock, as the check after reopening reads what was stored.
    warteFrei();

    // Opened with the first password, the three are gone.
    modell->sperren();
    EXPECT_TRUE(liste->index().zeilen().empty());
    bool fertig = false;
    modell->entsperren(erstesPw, [&] { fertig = true; });
    ASSERT_TRUE(testhilfe::warteBis([&] { return fertig; }, 180000));
    ASSERT_TRUE(modell->vault());
    EXPECT_FALSE(modell->secret());
    std::set<std::string> offen;
    for (const VaultEntry& e : modell->alleEintraege()) offen.insert(e.title());
    for (const char* t : {"Mail", "rclone", "NAS", "Tagebuch"}) EXPECT_FALSE(offen.count(t)) << t;
    // The counterpart to the four absences: without it an empty vault would pass as well.
    EXPECT_TRUE(offen.count("Visa"));
}

TEST_F(TresorListeTest, OhneGeheimenTeilKeinVerschieben) {
    tresorBauen();
    modell->sperren();
    bool fertig = false;
    // The first password opens the general part alone; for the list this is the same as a vault
    // that has no hidden part.
    modell->entsperren(erstesPw, [&] { fertig = true; });
    ASSERT_TRUE(testhilfe::warteBis([&] { return fertig; }, 180000));
    zeigen();
    liste->auswahlSetzen({uuid["Mail"], uuid["Visa"]});
    QWidget* z = liste->zusammenfassung();
    EXPECT_EQ(z->findChild<QLabel*>("teile"), nullptr);
    EXPECT_EQ(knopf(z, QStringLiteral("In den geheimen Teil verschieben")), nullptr);
    std::unique_ptr<QMenu> m(liste->kontextMenue(uuid["Mail"]));
    // What remains are the two copy actions, without the separator and the move.
    EXPECT_EQ(m->actions().size(), 2);
    // Moving nothing says so.
    liste->verschieben({uuid["Mail"]}, false);
    EXPECT_EQ(modell->toast(), QStringLiteral("Nichts verschoben"));
}

TEST_F(TresorListeTest, RechteSpalteUndSperren) {
    tresorBauen();
    zeigen();
    auto* platz = liste->findChild<QLabel*>();
    (void)platz;
    liste->auswahlSetzen({uuid["Visa"]});
    ASSERT_TRUE(liste->detail()->isVisibleTo(liste.get()));
    EXPECT_EQ(liste->detail()->titel(), QStringLiteral("Visa"));
    // A selected UUID that names nothing shows the placeholder.
    liste->auswahlSetzen({"ffffffffffffffffffffffffffffffff"});
    EXPECT_FALSE(liste->detail()->isVisibleTo(liste.get()));
    bool platzhalter = false;
    // The placeholder is found by its text among all labels, and it must also be visible, since a
    // hidden label would match as well.
    for (QLabel* l : liste->findChildren<QLabel*>())
        if (l->text() == QStringLiteral("10 Passwörter") && l->isVisibleTo(liste.get())) platzhalter = true;
    EXPECT_TRUE(platzhalter);
    // Locking through the tool's action must reach the model, which then gives no vault.
    liste->sperrenAktion()->trigger();
    EXPECT_FALSE(modell->vault());
}

TEST_F(TresorListeTest, WerkzeugeOeffnenEditorImportUndGenerator) {
    tresorBauen();
    zeigen();
    // A new entry from a group filter starts in that group.
    std::optional<TresorFilter> privat;
    // Labels of groups carry their indentation, hence the trim. The filter is copied out because
    // the list of filters is a temporary.
    for (const auto& [t, f] : liste->filterEintraege())
        if (t.trimmed() == QStringLiteral("Privat")) privat = f;
    ASSERT_TRUE(privat);
    liste->filterSetzen(*privat);
    QAction* neu = aktion(QStringLiteral("Neues Passwort"));
    ASSERT_TRUE(neu);
    ASSERT_TRUE(neu->isEnabled());
    neu->trigger();
    QCoreApplication::processEvents();
    // The sheets are children of the list, so they can be found by type; null means that none is
    // open.
    auto* editor = liste->findChild<TresorEintragBearbeiten*>();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    // No UUID marks an entry that does not exist yet, as opposed to the editing case below.
    EXPECT_FALSE(editor->uuid());
    EXPECT_EQ(editor->formular().group, privat->gruppe);
    {
        // The sheet is a window of its own: drawn over the list for the picture.
        QPixmap bild = liste->grab();
        QPainter p(&bild);
        const QPixmap blatt = editor->grab();
        // Centred across the list and flush with its top edge.
        const QRect platz((bild.width() - blatt.width()) / 2, 0, blatt.width(), blatt.height());
        p.drawPixmap(platz.topLeft(), blatt);
        p.setPen(QColor(120, 120, 120));
        // A one-pixel outline drawn by drawRect reaches one pixel beyond the rectangle on the
        // right and at the bottom, so the size is reduced by one to stay on the sheet's edge.
        p.drawRect(platz.adjusted(0, 0, -1, -1));
        // The painter must let go of the pixmap before the picture is handed on.
        p.end();
        testhilfe::testbild(bild, QStringLiteral("liste-editor-neu"));
    }
    schliessen(editor);
    EXPECT_FALSE(liste->findChild<TresorEintragBearbeiten*>());

    // The detail's edit button opens the shown entry, stepping through the listed ones.
    liste->filterSetzen({});
    liste->auswahlSetzen({uuid["Heimnetz"]});
    QCoreApplication::processEvents();
    auto* bearbeiten = knopf<QPushButton>(liste->detail()->inhalt(), QStringLiteral("Bearbeiten"));
    ASSERT_TRUE(bearbeiten);
    ASSERT_TRUE(bearbeiten->isEnabled());
    bearbeiten->click();
    QCoreApplication::processEvents();
    editor = liste->findChild<TresorEintragBearbeiten*>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->uuid(), uuid["Heimnetz"]);
    // The editor steps in the order shown, so it has to receive the same sequence that the list
    // displays.
    EXPECT_EQ(editor->reihenfolge(), liste->angezeigteEintraege());
    EXPECT_EQ(editor->formular().title, QStringLiteral("Heimnetz"));
    schliessen(editor);

    // The Wi-Fi detail shows the code while its switch is on, and keeps it on the redraw.
    auto* qr = liste->detail()->inhalt()->findChild<QCheckBox*>();
    ASSERT_TRUE(qr);
    EXPECT_FALSE(liste->detail()->inhalt()->findChild<TresorWlanCode*>());
    qr->click();
    // Switching the code on redraws the detail through queued events, and one pass may queue
    // further ones, hence several rounds.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    auto* code = liste->detail()->inhalt()->findChild<TresorWlanCode*>();
    ASSERT_TRUE(code);
    EXPECT_TRUE(code->hatBild());
    EXPECT_TRUE(code->isVisibleTo(liste->detail()));
    // Looked up again because the redraw may have replaced the checkbox. The state must have
    // survived it, or the code would vanish on the next redraw.
    qr = liste->detail()->inhalt()->findChild<QCheckBox*>();
    ASSERT_TRUE(qr);
    EXPECT_TRUE(qr->isChecked());
    bildSichern(liste->detail(), "detail-wlan-qr");
    qr->click();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(liste->detail()->inhalt()->findChild<TresorWlanCode*>());

    // Import and generator each open their sheet.
    const struct {
        const char* aktion;
        std::function<QDialog*()> blatt;
    } blaetter[] = {
        {"Importieren…", [&]() -> QDialog* { return liste->findChild<TresorImportBlatt*>(); }},
        {"Generator", [&]() -> QDialog* { return liste->findChild<TresorGeneratorBlatt*>(); }},
    };
    for (const auto& b : blaetter) {
        SCOPED_TRACE(b.aktion);
        QAction* a = aktion(QString::fromUtf8(b.aktion));
        ASSERT_TRUE(a);
        ASSERT_TRUE(a->isEnabled());
        a->trigger();
        QCoreApplication::processEvents();
        QDialog* d = b.blatt();
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->isVisible());
        schliessen(d);
        EXPECT_FALSE(b.blatt());
    }

    // A vault created with the import wish opens the import sheet once when its list shows.
    modell->setImportNachAnlegen(true);
    zeigen();
    EXPECT_FALSE(modell->importNachAnlegen());
    auto* import = liste->findChild<TresorImportBlatt*>();
    ASSERT_TRUE(import);
    schliessen(import);
    // Showing the same list again must not reopen the sheet, since the wish was cleared the first
    // time.
    liste->hide();
    liste->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(liste->findChild<TresorImportBlatt*>());
}

// A long weak password is rated beside the list: the list is there at once, and the entry joins
// "Zu prüfen" when its verdict comes; a lock meanwhile leaves nothing behind.
TEST_F(TresorListeTest, LangesPasswortKommtNachInZuPruefen) {
    tresorBauen();
    const auto v = modell->vault();
    // 2^20 = 1,048,576 characters, long enough that the rating is left to run beside the list.
    eintrag(v, "Lang", EntryKind::password, "x", std::string(std::size_t{1} << 20, 'a'), nullptr);
    modell->aenderungSpeichern();
    warteFrei();
    // Rated directly on the entries, so this number already includes "Lang". The list reaches it
    // later, when its own verdict arrives.
    const int vorher = pruefenAnzahl();
    zeigen();
    // Shown while the rating runs; its review hint comes with the verdict.
    liste->auswahlSetzen({uuid.at("Lang")});
    // Searches the labels anew on each poll, because the detail can be redrawn when the verdict
    // comes.
    const auto hinweis = [&] {
        for (QLabel* l : liste->detail()->findChildren<QLabel*>())
            if (l->text() == QStringLiteral("Zu prüfen: schwaches Passwort")) return true;
        return false;
    };
    const QString zuPruefen = "Zu prüfen (" + QString::number(vorher) + ")";
    ASSERT_TRUE(testhilfe::warteBis([&] {
        const auto t = texte();
        return std::find(t.begin(), t.end(), zuPruefen) != t.end();
    }, 60000));
    EXPECT_TRUE(testhilfe::warteBis(hinweis, 60000));
    liste->filterSetzen({TresorFilter::Fall::pruefen, {}, {}});
    const std::vector<std::string> gezeigt = liste->angezeigteEintraege();
    EXPECT_NE(std::find(gezeigt.begin(), gezeigt.end(), uuid.at("Lang")), gezeigt.end());

    // Locked while the rating of a new value runs: nothing comes after.
    eintrag(v, "Noch länger", EntryKind::password, "x", std::string(std::size_t{2} << 20, 'b'), nullptr);
    modell->aenderungSpeichern();
    // Lets the list take up the change before the lock; there is deliberately no wait for the
    // rating to end.
    QCoreApplication::processEvents();
    modell->sperren();
    // Gives a late verdict 200 ms to arrive, so the empty index below is not just a matter of
    // checking too early.
    testhilfe::warteBis([] { return false; }, 200);
    EXPECT_FALSE(modell->schwachpruefung().laeuft());
    EXPECT_TRUE(liste->index().zeilen().empty());
}
