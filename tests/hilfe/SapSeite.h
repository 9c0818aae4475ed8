#pragma once
// A screenshot-like page of the company pension's table of coverage periods, painted with Qt:
// white, the title, column titles and three periods, each with its start date above its end
// date in the date column and nine cells in German notation without grouping.
#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <array>
#include <string>

namespace testhilfe {

struct SapReihe {
    const char* von;
    const char* bis;
    std::array<const char*, 9> zellen;
};

inline const std::array<SapReihe, 3>& sapReihen() {
    static const std::array<SapReihe, 3> r = {{
        {"01.01.2022", "31.12.2022",
         {"85000,00", "1234,56", "24000,00", "Max.", "100,00", "170000,00", "Ind.", "34,56", "1100,00"}},
        {"01.01.2023", "31.12.2023",
         {"87000,00", "1300,00", "24000,00", "Max.", "110,00", "174000,00", "Min.", "40,00", "1150,00"}},
        {"01.01.2024", "30.06.2024",
         {"90000,00", "1400,50", "25000,00", "Ind.", "120,50", "180000,00", "Max.", "30,00", "1250,00"}},
    }};
    return r;
}

// The page at 1440 × 900 points, drawn at `massstab` pixels per point.
inline QImage sapSeite(int massstab = 1) {
    QImage bild(1440 * massstab, 900 * massstab, QImage::Format_RGB32);
    bild.fill(Qt::white);
    QPainter p(&bild);
    p.scale(massstab, massstab);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(QColor(30, 30, 30));
    QFont titel(QStringLiteral("DejaVu Sans"));
    titel.setPixelSize(22);
    titel.setBold(true);
    p.setFont(titel);
    p.drawText(40, 70, QStringLiteral("Meine persönliche Wahlentscheidung"));
    p.drawText(40, 130, QStringLiteral("Absicherungszeitraum"));
    QFont text(QStringLiteral("DejaVu Sans"));
    text.setPixelSize(15);
    p.setFont(text);
    const char* spalten[] = {"Bezüge", "Gesamt", "BU-Rente", "BU-Stufe", "BU-Beitrag",
                             "Todesfall", "HB-Stufe", "HB-Beitrag", "Alter"};
    p.drawText(40, 200, QStringLiteral("Zeitraum"));
    auto spalteX = [](int c) { return 250 + 130 * c; };
    for (int c = 0; c < 9; ++c) p.drawText(spalteX(c), 200, QString::fromUtf8(spalten[c]));
    p.setPen(QColor(200, 200, 200));
    p.drawLine(30, 215, 1410, 215);
    p.setPen(QColor(30, 30, 30));
    for (int r = 0; r < 3; ++r) {
        const int mitte = 270 + 80 * r;
        const SapReihe& reihe = sapReihen()[static_cast<std::size_t>(r)];
        // Baselines: a 15 px text's middle lies about 5 px above its baseline.
        p.drawText(40, mitte - 12 + 5, QString::fromLatin1(reihe.von));
        p.drawText(40, mitte + 12 + 5, QString::fromLatin1(reihe.bis));
        for (int c = 0; c < 9; ++c) p.drawText(spalteX(c), mitte + 5, QString::fromLatin1(reihe.zellen[c]));
    }
    p.end();
    return bild;
}

inline std::string bildBytes(const QImage& bild, const char* format, int qualitaet = -1) {
    QByteArray b;
    QBuffer puffer(&b);
    puffer.open(QIODevice::WriteOnly);
    bild.save(&puffer, format, qualitaet);
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

}  // namespace testhilfe
