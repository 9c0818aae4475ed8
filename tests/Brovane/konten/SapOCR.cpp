#include <gtest/gtest.h>

#include <QImage>

#include <atomic>
#include <cmath>
#include <stdexcept>

#include "Brovane/konten/SapOCR.h"
#include "core/konten/SapBetriebsrente.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/SapSeite.h"

namespace {

using Beobachtung = Texterkennung::Beobachtung;

// A box of 0.1 × 0.02 whose middle is at (x, y), as fractions of the recognised image.
Beobachtung bei(const std::string& text, double x, double y) { return {text, x - 0.05, y - 0.01, 0.1, 0.02}; }

QImage weiss(int b = 1000, int h = 800) {
    testhilfe::qtAnwendung();
    QImage bild(b, h, QImage::Format_Grayscale8);
    bild.fill(255);
    return bild;
}

// A substitute recogniser: the whole image gives `ganz`, the strip (the first enlarged image)
// `strip` in its own fractions; every other image one word at its middle.
struct Ersatz {
    std::vector<Beobachtung> ganz;
    std::vector<Beobachtung> strip;
    std::vector<QSize> groessen;
    int fehlerBei = -1;  // throw at this call

    SapOCR::Erkenner erkenner() {
        return [this](const QImage& bild, const std::function<bool()>&) {
            const int n = static_cast<int>(groessen.size());
            groessen.push_back(bild.size());
            if (n == fehlerBei) throw std::runtime_error("Erkenner kaputt");
            if (n == 0) return ganz;
            if (n == 1) return strip;
            return std::vector<Beobachtung>{bei("Mitte", 0.5, 0.5)};
        };
    }
};

}  // namespace

TEST(SapOCR, TabellenBeginn) {
    struct Fall {
        const char* name;
        std::vector<Beobachtung> ganz;
        double beginn;
    };
    const std::vector<Fall> faelle = {
        {"oben", {bei("01.01.2024", 0.10, 0.05)}, 0.1},
        {"Mitte", {bei("31.12.2024", 0.10, 0.45), bei("01.01.2024", 0.10, 0.40)}, 0.38},
        {"kein Datum", {bei("Absicherungszeitraum", 0.10, 0.2)}, 0.26},
        {"mit Leerzeichen", {bei("01. 01. 2024", 0.10, 0.30)}, 0.28},
        {"ab 0.15", {{"01.01.2024", 0.15, 0.29, 0.1, 0.02}}, 0.26},
        {"Zeichen danach", {bei("01.01.2024x", 0.10, 0.30)}, 0.26},
        {"einstelliger Tag", {bei("1.01.2024", 0.10, 0.30)}, 0.26},
    };
    for (const Fall& f : faelle) EXPECT_NEAR(SapOCR::tabellenBeginn(f.ganz), f.beginn, 1e-12) << f.name;
}

TEST(SapOCR, ZeilenMitten) {
    const auto m = SapOCR::zeilenMitten({0.470, 0.300, 0.450, 0.400, 0.320});
    ASSERT_EQ(m.size(), 2u);
    EXPECT_NEAR(m[0], 0.310, 1e-12);
    EXPECT_NEAR(m[1], 0.460, 1e-12);
    EXPECT_TRUE(SapOCR::zeilenMitten({0.3}).empty());
    EXPECT_TRUE(SapOCR::zeilenMitten({0.3, 0.335}).empty());
}

TEST(SapOCR, VergroessernUndFaktor) {
    QImage bild = weiss(200, 100);
    bild.setPixel(10, 10, qRgb(0, 0, 0));
    const QImage g = SapOCR::vergroessern(bild, 3, QRect(10, 10, 20, 10));
    EXPECT_EQ(g.size(), QSize(20 * 3 + 80, 10 * 3 + 80));
    EXPECT_EQ(g.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(qGray(g.pixel(5, 5)), 255);          // margin
    EXPECT_LT(qGray(g.pixel(41, 41)), 128);         // the black pixel, scaled
    // Clipped to the image; nothing left gives no image.
    EXPECT_EQ(SapOCR::vergroessern(bild, 2, QRect(190, 90, 50, 50)).size(), QSize(10 * 2 + 80, 10 * 2 + 80));
    EXPECT_TRUE(SapOCR::vergroessern(bild, 2, QRect(300, 300, 5, 5)).isNull());
    // Canvases stay within 40 megapixels.
    EXPECT_EQ(SapOCR::faktorFuer(5, QSize(1000, 700)), 5);
    EXPECT_EQ(SapOCR::faktorFuer(5, QSize(2448, 1400)), 3);
    EXPECT_EQ(SapOCR::faktorFuer(3, QSize(9000, 9000)), 1);
}

TEST(SapOCR, DurchgaengeMitErsatz) {
    // Strip words at 0.300, 0.320, 0.400, 0.450, 0.470 of the page; the table starts at 0.28.
    Ersatz e;
    e.ganz = {bei("01.01.2022", 0.05, 0.30)};
    const double t = 0.28;
    // A strip word at page height y lies at (y − t) / (1 − t) of the strip, whose canvas adds the margin.
    const double stripH = std::lround((1 - t) * 800) * 3 + 80.0;
    for (double y : {0.300, 0.320, 0.400, 0.450, 0.470}) {
        const double imStrip = (40 + (y * 800 - std::lround(t * 800)) * 3) / stripH;
        e.strip.push_back(bei("01.01.2024", 0.3, imStrip));
    }
    int pruefungen = 0;
    SapOCR::Optionen o;
    o.erkenner = e.erkenner();
    o.annahme = [&](const std::vector<OCRLesung>&) {
        ++pruefungen;
        return false;
    };
    std::vector<int> schritte;
    o.fortschritt = [&](int erledigt, int gesamt) {
        EXPECT_EQ(gesamt, SapOCR::schritte);
        schritte.push_back(erledigt);
    };
    const auto lesungen = SapOCR::tabelleLesen(weiss(), o);

    // Never accepted: four region readings and two of row bands, each ending with the strip words.
    ASSERT_EQ(lesungen.size(), 6u);
    EXPECT_EQ(pruefungen, 5);
    for (const OCRLesung& l : lesungen) {
        ASSERT_GE(l.size(), 5u);
        const OCRLesung strip(l.end() - 5, l.end());
        EXPECT_EQ(strip, OCRLesung(lesungen[0].end() - 5, lesungen[0].end()));
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(strip[i].x, 0.06);
            EXPECT_NEAR(strip[i].y, std::vector<double>({0.300, 0.320, 0.400, 0.450, 0.470})[i], 1e-3);
        }
    }
    // The region's middle maps back to the middle of the region: from 0.15 to 1 wide, from t to 1 high.
    for (std::size_t i = 0; i < 4; ++i) {
        ASSERT_EQ(lesungen[i].size(), 6u);
        EXPECT_NEAR(lesungen[i][0].x, (0.15 + 1) / 2, 1e-3);
        EXPECT_NEAR(lesungen[i][0].y, (t + 1) / 2, 1e-3);
    }
    // Two row centres, 0.310 and 0.460: two bands a reading, each word at its band's middle.
    for (std::size_t i = 4; i < 6; ++i) {
        ASSERT_EQ(lesungen[i].size(), 7u);
        EXPECT_NEAR(lesungen[i][0].y, 0.310, 2e-3);
        EXPECT_NEAR(lesungen[i][1].y, 0.460, 2e-3);
    }
    // Whole, strip, 4 regions, 2 × 2 bands.
    EXPECT_EQ(e.groessen.size(), 10u);
    EXPECT_EQ(e.groessen[0], QSize(1000, 800));
    EXPECT_EQ(e.groessen[2], QSize(850 * 2 + 80, 576 * 2 + 80));
    EXPECT_EQ(schritte.back(), SapOCR::schritte);
    EXPECT_TRUE(std::is_sorted(schritte.begin(), schritte.end()));
}

TEST(SapOCR, AnnahmeUndFehler) {
    // Accepted at the first test: factors 2 and 3.
    {
        Ersatz e;
        SapOCR::Optionen o;
        o.erkenner = e.erkenner();
        o.annahme = [](const std::vector<OCRLesung>&) { return true; };
        const auto l = SapOCR::tabelleLesen(weiss(), o);
        EXPECT_EQ(l.size(), 2u);
        EXPECT_EQ(e.groessen.size(), 4u);
    }
    // No date: strip and region start at 0.26; no strip words, no row centres: bands read nothing.
    {
        Ersatz e;
        SapOCR::Optionen o;
        o.erkenner = e.erkenner();
        o.annahme = [](const std::vector<OCRLesung>&) { return false; };
        const auto l = SapOCR::tabelleLesen(weiss(), o);
        ASSERT_EQ(l.size(), 6u);
        EXPECT_EQ(e.groessen[1].height(), (800 - 208) * 3 + 80);
        EXPECT_TRUE(l[4].empty() && l[5].empty());
    }
    // A large screenshot: factors 4 and 5 are cut down to 3, whose words they take over.
    {
        Ersatz e;
        SapOCR::Optionen o;
        o.erkenner = e.erkenner();
        o.annahme = [](const std::vector<OCRLesung>&) { return false; };
        const auto l = SapOCR::tabelleLesen(weiss(3000, 2000), o);
        ASSERT_EQ(l.size(), 6u);
        EXPECT_EQ(e.groessen.size(), 4u);
        EXPECT_EQ(e.groessen[3], QSize(2550 * 3 + 80, 1480 * 3 + 80));
        EXPECT_EQ(l[2], l[1]);
        EXPECT_EQ(l[3], l[1]);
    }
    // A row centre at 0.010: its band starts at the top edge.
    {
        Ersatz e;
        // Table top 0.1 (80 px); the strip canvas is (800 − 80) × 3 + 80 high, and a word at
        // 0.010 of the page stands above the strip, in its margin.
        const double imStrip = (40 + (0.010 * 800 - 80) * 3) / ((800.0 - 80) * 3 + 80);
        e.strip = {bei("a", 0.5, imStrip), bei("b", 0.5, imStrip)};
        e.ganz = {bei("01.01.2022", 0.05, 0.0)};
        SapOCR::Optionen o;
        o.erkenner = e.erkenner();
        o.annahme = [](const std::vector<OCRLesung>&) { return false; };
        const auto l = SapOCR::tabelleLesen(weiss(), o);
        ASSERT_EQ(l.size(), 6u);
        EXPECT_NEAR(l[0].back().y, 0.010, 1e-9);
        ASSERT_EQ(l[4].size(), 3u);
        EXPECT_GE(l[4][0].y, 0.0);
        EXPECT_NEAR(l[4][0].y, 0.017, 2e-3);
    }
    // A recognition error in a row band ends the call with it.
    {
        Ersatz e;
        e.strip = {bei("a", 0.5, 0.3), bei("b", 0.5, 0.31)};
        e.fehlerBei = 6;
        SapOCR::Optionen o;
        o.erkenner = e.erkenner();
        o.annahme = [](const std::vector<OCRLesung>&) { return false; };
        EXPECT_THROW(SapOCR::tabelleLesen(weiss(), o), std::runtime_error);
    }
    // A set stop flag ends the call before the next pass.
    {
        Ersatz e;
        std::atomic<bool> stopp{true};
        SapOCR::Optionen o;
        o.erkenner = e.erkenner();
        o.stopp = &stopp;
        try {
            SapOCR::tabelleLesen(weiss(), o);
            FAIL();
        } catch (const TexterkennungFehler& f) {
            EXPECT_EQ(f.fall(), TexterkennungFehlerFall::abgebrochen);
        }
        EXPECT_TRUE(e.groessen.empty());
    }
}

TEST(SapOCR, BildOeffnen) {
    testhilfe::qtAnwendung();
    auto fall = [](const std::string& daten) -> std::optional<SapOCR::FehlerFall> {
        try {
            SapOCR::bildOeffnen(daten);
        } catch (const SapOCR::Fehler& f) {
            return f.fall();
        }
        return std::nullopt;
    };
    EXPECT_EQ(fall("Konto;Datum\nBank;01.01.2024\n"), SapOCR::FehlerFall::keinBild);
    EXPECT_EQ(fall(""), SapOCR::FehlerFall::keinBild);
    const QImage klein = weiss(40, 30);
    EXPECT_EQ(fall(testhilfe::bildBytes(klein, "GIF")), SapOCR::FehlerFall::keinBild);
    EXPECT_EQ(fall(testhilfe::bildBytes(klein, "PNG")), std::nullopt);
    EXPECT_EQ(fall(testhilfe::bildBytes(klein, "JPEG", 70)), std::nullopt);
    // A cut PNG still names its size, but does not decode.
    std::string halb = testhilfe::bildBytes(klein, "PNG");
    halb.resize(halb.size() / 2);
    EXPECT_EQ(fall(halb), SapOCR::FehlerFall::keinBild);
    // Over 60 megapixels: refused from the header, before decoding.
    QImage riesig(10000, 6100, QImage::Format_Mono);
    riesig.fill(1);
    EXPECT_EQ(fall(testhilfe::bildBytes(riesig, "PNG")), SapOCR::FehlerFall::zuGross);
    try {
        SapOCR::bildOeffnen(testhilfe::bildBytes(riesig, "PNG"));
    } catch (const SapOCR::Fehler& f) {
        EXPECT_STREQ(f.what(), "Das Bild ist zu gro\u00df f\u00fcr die Texterkennung.");
    }
    try {
        SapOCR::bildOeffnen("kein Bild");
    } catch (const SapOCR::Fehler& f) {
        EXPECT_STREQ(f.what(), "Das Bild lie\u00df sich nicht \u00f6ffnen.");
    }
}

// Real Tesseract over a painted page: at 1440 × 900, at twice that and as a JPEG of quality 70.
TEST(SapOCR, TesseractLiestDieSeite) {
    testhilfe::qtAnwendung();
    struct Fall {
        const char* name;
        std::string daten;
    };
    const std::vector<Fall> faelle = {
        {"PNG", testhilfe::bildBytes(testhilfe::sapSeite(1), "PNG")},
        {"PNG 2x", testhilfe::bildBytes(testhilfe::sapSeite(2), "PNG")},
        {"JPEG 70", testhilfe::bildBytes(testhilfe::sapSeite(1), "JPEG", 70)},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const auto lesungen = SapOCR::tabelleLesen(f.daten);
        const auto z = SapBetriebsrente::zeitraeume(lesungen);
        ASSERT_EQ(z.size(), 3u);
        EXPECT_EQ(z[0].von, *Tag::init(2022, 1, 1));
        EXPECT_EQ(z[2].bis, *Tag::init(2024, 6, 30));
        EXPECT_EQ(z[1].hbStufe, "Min.");
        EXPECT_EQ(z[2].beitragGesamt, *Dezimal::lesen("1400.50"));
        EXPECT_EQ(z[2].altersversorgung, *Dezimal::lesen("1250"));
        EXPECT_EQ(z[0].todesfall, *Dezimal::lesen("170000"));
    }
}
