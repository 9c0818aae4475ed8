// The walk to the task list with its details pane at the default window size: the title
// column gets the room first, the figures (date, duration) are never cut.
#include <gtest/gtest.h>

#include <QAbstractItemDelegate>
#include <QAbstractItemModel>
#include <QHeaderView>
#include <QMessageBox>
#include <QTableView>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "Brovane/ansicht/Text.h"
#include "Brovane/aufgaben/AufgabenAnsicht.h"
#include "core/aufgaben/AufgabenCSV.h"
#include "core/basis/CSV.h"
#include "core/ordner/TilomaOrdner.h"
#include "plattform/Dateikoordinator.h"
#include "tests/hilfe/Rundgang.h"
#include "tests/hilfe/Testbild.h"
#include "tests/hilfe/TooltipText.h"

namespace {

class RundgangAufgaben : public testhilfe::Rundgang {
protected:
    // A short quiet interval, and alerts answered from `antworten` (else with the last button).
    void umgebungAnpassen(MervaskApp::Umgebung& u) override {
        u.tiloma.ruheIntervall = std::chrono::milliseconds(300);
        u.melder = [this](const Meldung& m, std::function<void(int)> zu) {
            meldungen.push_back(m);
            int knopf = m.knoepfe.empty() ? 0 : static_cast<int>(m.knoepfe.size()) - 1;
            if (!antworten.empty()) {
                knopf = antworten.front();
                antworten.pop_front();
            }
            if (knopf == halten) {
                gehalten = std::move(zu);
                return;
            }
            zu(knopf);
        };
    }
    // An answer that leaves the alert open until the test gives `gehalten` one.
    static constexpr int halten = -2;
    std::deque<int> antworten;
    std::function<void(int)> gehalten;
};

// Laid down in place without the program's lock, as a sync service does.
void inPlatz(const std::filesystem::path& datei, std::string_view bytes, bool neu) {
    const int fd = ::open(datei.c_str(), O_WRONLY | (neu ? O_TRUNC : O_APPEND));
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

// What the delegate needs to draw the cell whole.
int bedarf(QTableView* t, const QModelIndex& i) {
    QStyleOptionViewItem o;
    o.initFrom(t->viewport());
    o.font = t->font();
    o.rect = t->visualRect(i);
    return t->itemDelegate()->sizeHint(o, i).width();
}

}  // namespace

TEST_F(RundgangAufgaben, DetailsUndSpalten) {
    ASSERT_TRUE(aufklappen("Applikationen"));
    ASSERT_TRUE(zeileKlicken("Aufgaben"));
    auto* a = sichtbar<AufgabenAnsicht>("AufgabenAnsicht");
    ASSERT_TRUE(a) << ansicht().toStdString();
    ASSERT_TRUE(a->zeigeDetails());
    ASSERT_TRUE(a->seite()->isVisible());
    EXPECT_TRUE(a->auswahl().empty());
    aufraeumen(100);
    bild("details");

    QTableView* t = a->tabelle();
    ASSERT_GT(t->model()->rowCount(), 10);
    const int titel = t->columnWidth(AufgabenModell::titel);
    const int datum = t->columnWidth(AufgabenModell::datum);
    const int kategorie = t->columnWidth(AufgabenModell::kategorie);
    // Before: title 210, date 145, category 150. The title gets the room first.
    EXPECT_GT(titel, 210);
    EXPECT_GT(titel, kategorie);
    EXPECT_GE(datum, 110);
    // The columns fill the list, none runs off its right edge.
    int summe = 0;
    for (int c = 0; c < t->model()->columnCount(); ++c) summe += t->columnWidth(c);
    EXPECT_LE(summe, t->viewport()->width());

    // No figure is elided: every date and duration cell fits its column; a cut category
    // name carries its whole text as tooltip.
    for (int r = 0; r < t->model()->rowCount(); ++r) {
        for (int c : {static_cast<int>(AufgabenModell::datum), static_cast<int>(AufgabenModell::dauer)}) {
            const QModelIndex i = t->model()->index(r, c);
            if (i.data().toString().isEmpty()) continue;
            EXPECT_GE(t->columnWidth(c), bedarf(t, i)) << "Zeile " << r << ": " << i.data().toString().toStdString();
        }
        const QModelIndex k = t->model()->index(r, AufgabenModell::kategorie);
        const QString name = k.data().toString();
        if (name.isEmpty() || t->columnWidth(AufgabenModell::kategorie) >= bedarf(t, k)) continue;
        EXPECT_TRUE(testhilfe::tooltipGezeigt(k.data(Qt::ToolTipRole).toString()).contains(name)) << name.toStdString();
    }
}

// A sync service lays the task file down again and stalls inside a row; the user ticks a task and
// closes the window. The program asks first: "Warten" keeps the window until the change is written.
// Quitting while a task change waits for a half laid-down task file; each answer in a window of its own,
// since "Trotzdem beenden" closes it for good.
class BeendenWaehrendEineAenderungWartet : public RundgangAufgaben, public ::testing::WithParamInterface<bool> {};

TEST_P(BeendenWaehrendEineAenderungWartet, AntwortGilt) {
    const bool warten = GetParam();
    const std::filesystem::path datei = TilomaOrdner(ordner()).url("Aufgaben.csv");
    const Meldung frage{{}, "Eine \u00c4nderung der Aufgaben ist noch nicht gespeichert.", {}, {"Trotzdem beenden", "Warten"}};
    {
        fenster().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenster()));
        ASSERT_TRUE(aufklappen("Applikationen"));
        ASSERT_TRUE(zeileKlicken("Aufgaben"));
        auto* a = sichtbar<AufgabenAnsicht>("AufgabenAnsicht");
        ASSERT_TRUE(a);
        QTableView* t = a->tabelle();
        ASSERT_TRUE(testhilfe::warteBis([&] { return t->model()->rowCount() > 0; }));
        const std::string ganz = Dateikoordinator::lesen(datei);
        const std::size_t schnitt = ganz.size() / 2;
        // The sync service keeps the file open while it stalls, so the change waits however slow
        // the machine is.
        struct Lieferung {
            int fd;
            ~Lieferung() {
                if (fd >= 0) ::close(fd);
            }
        } lieferung{::open(datei.c_str(), O_WRONLY | O_TRUNC)};
        ASSERT_GE(lieferung.fd, 0);
        ASSERT_EQ(::write(lieferung.fd, ganz.data(), schnitt), static_cast<ssize_t>(schnitt));

        // Ticks the first open task in the list.
        int zeile = 0;
        while (zeile < t->model()->rowCount() &&
               t->model()->index(zeile, AufgabenModell::erledigt).data(Qt::CheckStateRole).toInt() == Qt::Checked)
            ++zeile;
        ASSERT_LT(zeile, t->model()->rowCount());
        const QString titel = t->model()->index(zeile, AufgabenModell::titel).data().toString();
        const QRect r = t->visualRect(t->model()->index(zeile, AufgabenModell::erledigt));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, r.center());
        ASSERT_TRUE(testhilfe::warteBis([this] { return daten().aufgabenWarten(); })) << "die Änderung wartet nicht";

        meldungen.clear();
        antworten = {warten ? 1 : 0};
        fenster().close();
        aufraeumen();
        ASSERT_GE(meldungen.size(), 1u);
        EXPECT_EQ(meldungen[0], frage);
        // Only a table write the program started by itself may have been stopped by quitting too.
        for (std::size_t i = 1; i < meldungen.size(); ++i)
            if (warten || !meldungen[i].text.endsWith(QStringLiteral("Speichern abgebrochen. Die \u00c4nderung ist nicht gespeichert.")))
                ADD_FAILURE() << "weitere Meldung: " << meldungen[i].text.toStdString() << " / "
                              << meldungen[i].informativ.toStdString();
        if (warten) {
            EXPECT_TRUE(fenster().isVisible());
            ASSERT_EQ(::write(lieferung.fd, ganz.data() + schnitt, ganz.size() - schnitt),
                      static_cast<ssize_t>(ganz.size() - schnitt));
            ::close(std::exchange(lieferung.fd, -1));
            ASSERT_TRUE(testhilfe::warteBis([this] { return !fenster().isVisible(); })) << "das Fenster schließt nicht";
            const auto liste = AufgabenCSV::lesen(CSV::lesen(Dateikoordinator::lesen(datei), AufgabenCSV::kopfSpalten()), {});
            const auto it = std::find_if(liste.begin(), liste.end(), [&](const Aufgabe& x) { return qt(x.titel) == titel; });
            ASSERT_NE(it, liste.end()) << titel.toStdString();
            EXPECT_TRUE(it->erledigt) << titel.toStdString();
        } else {
            EXPECT_FALSE(fenster().isVisible());
            daten().aufgabenAbwarten();
            EXPECT_EQ(Dateikoordinator::lesen(datei), ganz.substr(0, schnitt)) << "nichts über die halbe Datei geschrieben";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(RundgangAufgaben, BeendenWaehrendEineAenderungWartet, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return std::string(i.param ? "Warten" : "TrotzdemBeenden"); });

// The question is up when the wait ends: it closes by itself. A written change quits as "Warten"
// would; a failed one (the file stays half laid down past the limit) keeps the window with its
// message, and an answer given to the closed question changes nothing.
struct FrageFall {
    const char* name;
    bool gelingt;
    // The platform's alert instead of the test's.
    bool plattform;
};

class FrageOhneAnlass : public RundgangAufgaben, public ::testing::WithParamInterface<FrageFall> {
protected:
    void umgebungAnpassen(MervaskApp::Umgebung& u) override {
        RundgangAufgaben::umgebungAnpassen(u);
        if (!GetParam().gelingt) u.tiloma.aufgabenFrist = std::chrono::milliseconds(3000);
        if (GetParam().plattform) u.melder = {};
    }
};

TEST_P(FrageOhneAnlass, SchliesstSichSelbst) {
    const FrageFall fall = GetParam();
    const std::filesystem::path datei = TilomaOrdner(ordner()).url("Aufgaben.csv");
    const QString frage = QStringLiteral("Eine \u00c4nderung der Aufgaben ist noch nicht gespeichert.");
    fenster().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenster()));
    ASSERT_TRUE(aufklappen("Applikationen"));
    ASSERT_TRUE(zeileKlicken("Aufgaben"));
    auto* a = sichtbar<AufgabenAnsicht>("AufgabenAnsicht");
    ASSERT_TRUE(a);
    QTableView* t = a->tabelle();
    ASSERT_TRUE(testhilfe::warteBis([&] { return t->model()->rowCount() > 0; }));
    const std::string ganz = Dateikoordinator::lesen(datei);
    const std::size_t schnitt = ganz.size() / 2;
    inPlatz(datei, ganz.substr(0, schnitt), true);
    // To fail, the other program goes on laying the file down, a byte at a time, past the limit.
    std::atomic<bool> schreibtWeiter{!fall.gelingt};
    std::atomic<int> angehaengt{0};
    std::thread schreiber([&] {
        while (schreibtWeiter) {
            inPlatz(datei, " ", false);
            ++angehaengt;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    struct Ende {
        std::atomic<bool>& weiter;
        std::thread& t;
        ~Ende() {
            weiter = false;
            t.join();
        }
    } ende{schreibtWeiter, schreiber};
    int zeile = 0;
    while (zeile < t->model()->rowCount() &&
           t->model()->index(zeile, AufgabenModell::erledigt).data(Qt::CheckStateRole).toInt() == Qt::Checked)
        ++zeile;
    ASSERT_LT(zeile, t->model()->rowCount());
    const QString titel = t->model()->index(zeile, AufgabenModell::titel).data().toString();
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(zeile, AufgabenModell::erledigt)).center());
    ASSERT_TRUE(testhilfe::warteBis([this] { return daten().aufgabenWarten(); })) << "die Änderung wartet nicht";

    meldungen.clear();
    antworten = {halten};
    auto frageBox = [&]() -> QMessageBox* {
        for (auto* b : fenster().findChildren<QMessageBox*>())
            if (b->isVisible() && b->text() == frage) return b;
        return nullptr;
    };
    fenster().close();
    aufraeumen();
    EXPECT_TRUE(fenster().isVisible());
    if (fall.plattform) {
        ASSERT_TRUE(frageBox());
    } else {
        ASSERT_EQ(meldungen.size(), 1u);
        EXPECT_EQ(meldungen[0].text, frage);
        ASSERT_TRUE(gehalten);
    }

    if (fall.gelingt) {
        inPlatz(datei, ganz.substr(schnitt), false);
        ASSERT_TRUE(testhilfe::warteBis([this] { return !fenster().isVisible(); })) << "das Fenster schließt nicht";
        const auto liste = AufgabenCSV::lesen(CSV::lesen(Dateikoordinator::lesen(datei), AufgabenCSV::kopfSpalten()), {});
        const auto it = std::find_if(liste.begin(), liste.end(), [&](const Aufgabe& x) { return qt(x.titel) == titel; });
        ASSERT_NE(it, liste.end()) << titel.toStdString();
        EXPECT_TRUE(it->erledigt);
    } else {
        ASSERT_TRUE(testhilfe::warteBis([this] { return daten().aufgabenAusstehend() == 0; }));
        schreibtWeiter = false;
        schreiber.join();
        schreiber = std::thread([] {});
        aufraeumen();
        EXPECT_TRUE(fenster().isVisible());
        // The failure's message, after the question.
        ASSERT_EQ(meldungen.size(), 2u);
        EXPECT_TRUE(meldungen.back().text.startsWith("Aufgaben.csv konnte nicht geschrieben werden:")) << meldungen.back().text.toStdString();
        EXPECT_EQ(Dateikoordinator::lesen(datei), ganz.substr(0, schnitt) + std::string(static_cast<std::size_t>(angehaengt.load()), ' '))
            << "nichts über die halbe Datei geschrieben";
    }
    aufraeumen();
    EXPECT_FALSE(frageBox()) << "die Frage steht noch";
    if (gehalten) {
        // "Trotzdem beenden" on the question that already closed.
        gehalten(0);
        aufraeumen();
        EXPECT_EQ(fenster().isVisible(), !fall.gelingt);
    }
}

INSTANTIATE_TEST_SUITE_P(RundgangAufgaben, FrageOhneAnlass,
                         ::testing::Values(FrageFall{"Gespeichert", true, false}, FrageFall{"Fehlgeschlagen", false, false},
                                           FrageFall{"GespeichertPlattform", true, true}),
                         [](const ::testing::TestParamInfo<FrageFall>& i) { return std::string(i.param.name); });

// A title with "&" from the phone: the task list's tooltip shows it as written, not "&amp;".
TEST_F(RundgangAufgaben, TooltipZeigtTitelWieGeschrieben) {
    const std::string titelText = "Sparplan & Tagesgeld-Zinsen prüfen";
    ASSERT_TRUE(aufgabeVonAussen("R9001", {"Finanzen", "Sparen"}, titelText));
    ASSERT_TRUE(aufklappen("Applikationen"));
    ASSERT_TRUE(zeileKlicken("Aufgaben"));
    auto* a = sichtbar<AufgabenAnsicht>("AufgabenAnsicht");
    ASSERT_TRUE(a) << ansicht().toStdString();
    QAbstractItemModel* m = a->tabelle()->model();
    const QModelIndexList treffer =
        m->match(m->index(0, AufgabenModell::titel), Qt::DisplayRole, QString::fromStdString(titelText), 1, Qt::MatchExactly);
    ASSERT_EQ(treffer.size(), 1);
    EXPECT_EQ(testhilfe::tooltipGezeigt(treffer.first().data(Qt::ToolTipRole).toString()), QString::fromStdString(titelText));
}
