// The smallest cases of files another program changed just before the user did, or is still laying
// down in place: the user's change lands on the whole file, and nothing the other program wrote goes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <QSettings>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "Brovane/ansicht/Text.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/aufgaben/Kategoriefarben.h"
#include "core/aufgaben/Projektbaum.h"
#include "core/basis/Json.h"
#include "core/budget/BudgetEinstellungen.h"
#include "core/budget/PlanEinstellungen.h"
#include "core/haushalt/UrlaubDaten.h"
#include "core/ordner/TilomaOrdner.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testhilfe::dateiLesen;
using testhilfe::dateiSchreiben;

namespace {

struct Lager {
    testhilfe::TempOrdner heim, tiloma;
    QSettings einstellungen{qt((heim / "einstellungen.ini").string()), QSettings::IniFormat};
    std::unique_ptr<TilomaDaten> daten;

    // `dateien` (name relative to the shared folder, bytes) lie there long since when the store loads.
    explicit Lager(const std::vector<std::pair<std::string, std::string>>& dateien,
                   std::chrono::milliseconds frist = 10s) {
        testhilfe::qtAnwendung();
        const TilomaOrdner ordner(tiloma.pfad());
        for (const auto& [name, bytes] : dateien) {
            const fs::path p = ort(name);
            fs::create_directories(p.parent_path());
            dateiSchreiben(p, bytes);
            fs::last_write_time(p, fs::file_time_type::clock::now() - 1h);
        }
        einstellungen.setValue("TilomaOrdner", qt(tiloma.pfad().string()));
        TilomaDaten::Umgebung u;
        u.einstellungen = &einstellungen;
        u.appOrdner = heim / "Mervask";
        u.pruefIntervall = 3600s;
        u.ruheIntervall = 300ms;
        u.aufgabenFrist = frist;
        u.feiertageBasis = "https://127.0.0.1:9";
        daten = std::make_unique<TilomaDaten>(u);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !daten->laedt() && daten->zuletztGelesen(); }, 10000));
    }

    fs::path ort(const std::string& name) const {
        if (name.find('/') != std::string::npos) return tiloma / name;
        return TilomaOrdner(tiloma.pfad()).url(name);
    }

    // The phone's way: a new file renamed over the old one.
    void telefon(const std::string& name, const std::string& bytes) const {
        const fs::path p = ort(name);
        const fs::path neu = p.parent_path() / ("." + p.filename().string() + ".telefon");
        dateiSchreiben(neu, bytes);
        fs::rename(neu, p);
    }
};

// A sync service laying `bytes` down in place: `teil` bytes, a stall, the rest (never, for a stall
// below zero: it then closes the file cut).
std::thread inStuecken(const fs::path& datei, std::string bytes, std::size_t teil, std::chrono::milliseconds halt) {
    const int fd = ::open(datei.c_str(), O_WRONLY | O_TRUNC);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, bytes.data(), teil), static_cast<ssize_t>(teil));
    return std::thread([=] {
        if (halt >= 0ms) {
            std::this_thread::sleep_for(halt);
            EXPECT_EQ(::write(fd, bytes.data() + teil, bytes.size() - teil), static_cast<ssize_t>(bytes.size() - teil));
        } else {
            std::this_thread::sleep_for(-halt);
        }
        ::close(fd);
    });
}

std::size_t zeilenMit(const std::string& text, const std::string& teil) {
    std::size_t n = 0;
    for (std::size_t p = text.find(teil); p != std::string::npos; p = text.find(teil, p + 1)) ++n;
    return n;
}

}  // namespace

// The phone replaces a file by rename a second before the user's change; the store has not loaded
// it again. The change goes onto the phone's file.
TEST(KleinsteFaelle, TelefonErsetztKurzDavor) {
    const std::string kategorien = "Kategorie;Farbe\nHaus;7\nArbeit;4\n";
    const std::string plan = R"({"hauptgiro":"","budget":2200,"abgehakt":{}})";
    const std::string projekte = R"({"pfade":[["Haus"]]})";
    Lager l({{"Kategorien.csv", kategorien}, {"Plan.json", plan}, {"Projekte.json", projekte}});
    l.telefon("Kategorien.csv", kategorien + "Garten;7\n");
    l.telefon("Plan.json", R"({"hauptgiro":"Konto_Giro.csv","budget":2500,"abgehakt":{}})");
    l.telefon("Projekte.json", R"({"pfade":[["Haus"],["Garten"]]})");
    QTest::qWait(1000);

    Kategoriefarben farben = l.daten->kategoriefarben();
    farben.farbeSetzen({"Arbeit"}, 8);
    l.daten->kategoriefarbenSchreiben(farben);
    EXPECT_EQ(dateiLesen(l.ort("Kategorien.csv")), "Kategorie;Farbe\nHaus;7\nArbeit;8\nGarten;7\n");

    PlanEinstellungen p = l.daten->plan();
    p.abgehakt["2026-12"] = {"miete"};
    ASSERT_TRUE(l.daten->planSchreiben(p)) << l.daten->fehler().value_or("");
    const auto planNeu = PlanEinstellungen::ausJSON(dateiLesen(l.ort("Plan.json")));
    ASSERT_TRUE(planNeu);
    EXPECT_EQ(planNeu->budget, 2500);
    EXPECT_EQ(planNeu->hauptgiro, "Konto_Giro.csv");
    EXPECT_EQ(planNeu->abgehakt.at("2026-12"), std::vector<std::string>{"miete"});

    Projektbaum baum = l.daten->projekte();
    baum.pfade.push_back({"Arbeit"});
    ASSERT_TRUE(l.daten->projekteSchreiben(baum));
    EXPECT_EQ(Projektbaum::ausDaten(dateiLesen(l.ort("Projekte.json")))->pfade,
              (std::vector<std::vector<std::string>>{{"Haus"}, {"Garten"}, {"Arbeit"}}));
}

// A file laid down in place, cut for 1.5 s: the change waits for the whole file. A settings file
// cut inside a key is no unreadable file but one still being written.
TEST(KleinsteFaelle, WartetAufDieGanzeDatei) {
    const std::string budget = R"({"monate":6,"notizen":"vom Handy","faktor":0.250})";
    Lager l({{"Budget.json", budget}, {"UrlaubJahre.csv", "Jahr;Kontingent;Notiz\n2023;28;\n2024;30;alt\n2026; 30 ;\n"}});
    std::thread t = inStuecken(l.ort("Budget.json"), budget, 5, 1500ms);
    BudgetEinstellungen b = l.daten->budget();
    b.monate = 12;
    EXPECT_TRUE(l.daten->budgetSchreiben(b)) << l.daten->fehler().value_or("");
    t.join();
    EXPECT_EQ(dateiLesen(l.ort("Budget.json")), R"({"monate":12,"notizen":"vom Handy","faktor":0.250})");

    // "UrlaubJahre.csv" cut after 2023: the other years stay; the row that names 2026 is the one set.
    const std::string jahre = dateiLesen(l.ort("UrlaubJahre.csv"));
    t = inStuecken(l.ort("UrlaubJahre.csv"), jahre, jahre.find("2024"), 1500ms);
    EXPECT_TRUE(l.daten->urlaubAendern(UrlaubAenderung::kontingentSetzen(2026, 28))) << l.daten->fehler().value_or("");
    t.join();
    const std::string danach = dateiLesen(l.ort("UrlaubJahre.csv"));
    EXPECT_EQ(zeilenMit(danach, "2026"), 1u) << danach;
    EXPECT_NE(danach.find("2023;28;\n2024;30;alt\n"), std::string::npos) << danach;
    EXPECT_EQ(l.daten->urlaub().jahre.size(), 3u);
}

// Still cut when the time limit runs out: nothing is written, and the message says why.
TEST(KleinsteFaelle, BleibtUnvollstaendig) {
    const std::string budget = R"({"monate":6,"notizen":"vom Handy"})";
    Lager l({{"Budget.json", budget}}, 1500ms);
    std::thread t = inStuecken(l.ort("Budget.json"), budget, 9, -2500ms);
    BudgetEinstellungen b = l.daten->budget();
    b.monate = 12;
    EXPECT_FALSE(l.daten->budgetSchreiben(b));
    ASSERT_TRUE(l.daten->fehler());
    EXPECT_NE(l.daten->fehler()->find("Die Datei ist unvollst\u00e4ndig"), std::string::npos) << *l.daten->fehler();
    t.join();
    EXPECT_EQ(dateiLesen(l.ort("Budget.json")), budget.substr(0, 9));
}
