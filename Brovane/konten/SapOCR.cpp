/*
 * Turns an image into several readings of one table and lets an acceptance check decide when
 * enough have been gathered. tabelleLesen drives the passes through a Lauf, which holds the step
 * count, checks the stop flag and converts canvas positions back into fractions of the image. The
 * order matters: the whole-image pass fixes the top edge of the date strip and the table region,
 * and the strip's words then join each reading and supply the row centres for the bands. If no set
 * is accepted, the readings are returned all the same, so the caller has to judge them itself.
 */
#include "Brovane/konten/SapOCR.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>

#include "core/konten/SapBetriebsrente.h"

namespace SapOCR {

namespace {

const char* fehlerText(FehlerFall fall) {
    switch (fall) {
        case FehlerFall::keinBild: return "Das Bild lie\u00df sich nicht \u00f6ffnen.";
        case FehlerFall::zuGross: return "Das Bild ist zu gro\u00df f\u00fcr die Texterkennung.";
    }
    return "";
}

// The whole word must be a date, with at most one space after each dot: "01. 02. 2024" matches,
// "01.02.2024 x" does not.
bool istDatum(const std::string& text) {
    static const QRegularExpression muster(
        QRegularExpression::anchoredPattern(QStringLiteral("\\d{2}\\.\\s?\\d{2}\\.\\s?\\d{4}")));
    return muster.match(QString::fromStdString(text)).hasMatch();
}

int gerundet(double wert) { return static_cast<int>(std::lround(wert)); }

// Runs the passes of one call in order, reporting each step and honouring the stop flag.
class Lauf {
public:
    // Image, options and recogniser are held by reference and must outlive the Lauf.
    Lauf(const QImage& grau, const Optionen& o, const Erkenner& erkenner)
        : grau_(grau), o_(o), erkenner_(erkenner), breite_(grau.width()), hoehe_(grau.height()) {}

    // The flag is asked again after the run, so a recogniser that ignores it and returns normally
    // still ends in the abgebrochen exception.
    std::vector<Texterkennung::Beobachtung> erkennen(const QImage& bild) {
        pruefen();
        auto ergebnis = erkenner_(bild, [this] { return gestoppt(); });
        pruefen();
        return ergebnis;
    }

    // The maximum keeps the reported progress from falling.
    void schritt(int bis) {
        erledigt_ = std::max(erledigt_, bis);
        if (o_.fortschritt) o_.fortschritt(erledigt_, schritte);
    }

    // The words of a rectangle read at `faktor`, each mapped back to the whole image.
    OCRLesung lesen(QRect rechteck, int faktor, std::optional<double> festesX = std::nullopt) {
        rechteck = rechteck.intersected(grau_.rect());
        OCRLesung woerter;
        if (rechteck.isEmpty()) return woerter;
        const int f = faktorFuer(faktor, rechteck.size());
        const QImage gross = vergroessern(grau_, f, rechteck);
        if (gross.isNull()) return woerter;
        const double ws = gross.width(), hs = gross.height();
        for (const auto& b : erkennen(gross)) {
            // Word boxes are fractions of the canvas, so the way back is: canvas pixel, less the
            // margin, divided by the factor, plus the crop's corner. With an image 1000 wide, a
            // crop starting at 150 and factor 2, the canvas is 850 * 2 + 80 = 1780 wide; a centre
            // at 0.5 is pixel 890, then (890 - 40) / 2 + 150 = 575, so x is 0.575.
            const double mx = (b.links + b.breite / 2) * ws, my = (b.oben + b.hoehe / 2) * hs;
            const double x = festesX ? *festesX : (rechteck.left() + (mx - randPixel) / f) / breite_;
            const double y = (rechteck.top() + (my - randPixel) / f) / hoehe_;
            woerter.push_back({b.text, x, y});
        }
        return woerter;
    }

    int breite() const { return breite_; }
    int hoehe() const { return hoehe_; }

private:
    bool gestoppt() const { return o_.stopp && o_.stopp->load(); }
    void pruefen() const {
        if (gestoppt()) throw TexterkennungFehler(TexterkennungFehlerFall::abgebrochen);
    }

    const QImage& grau_;
    const Optionen& o_;
    const Erkenner& erkenner_;
    int breite_, hoehe_;
    int erledigt_ = 0;
};

// Acceptance means that the parser does not throw; the periods it returns are dropped here.
bool parserNimmt(const std::vector<OCRLesung>& lesungen) {
    try {
        SapBetriebsrente::zeitraeume(lesungen);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

Fehler::Fehler(Fall fall) : FehlerMitFall(fall, fehlerText(fall)) {}

QImage bildOeffnen(const std::string& daten) {
    // fromRawData does not copy, so `daten` has to stay unchanged while the reader works.
    QByteArray bytes = QByteArray::fromRawData(daten.data(), static_cast<qsizetype>(daten.size()));
    QBuffer puffer(&bytes);
    if (!puffer.open(QIODevice::ReadOnly)) throw Fehler(FehlerFall::keinBild);
    QImageReader leser(&puffer);
    const QByteArray format = leser.format();
    if (format != "png" && format != "jpeg" && format != "jpg") throw Fehler(FehlerFall::keinBild);
    // The size is asked for before the pixels are decoded, so an oversized image is refused
    // without allocating its bitmap.
    const QSize groesse = leser.size();
    if (!groesse.isValid() || groesse.isEmpty()) throw Fehler(FehlerFall::keinBild);
    if (static_cast<long long>(groesse.width()) * groesse.height() > maxPixel) throw Fehler(FehlerFall::zuGross);
    // Four bytes per pixel of the largest accepted image, in MiB.
    leser.setAllocationLimit(static_cast<int>(maxPixel * 4 / (1024 * 1024)) + 1);
    // The limit just set is 229: 240,000,000 bytes make 228 whole MiB, and the added one covers
    // the cut-off rest. It is static in QImageReader and so applies to the whole process. A decode
    // that would exceed it yields a null image, as a damaged file does.
    QImage bild = leser.read();
    if (bild.isNull()) throw Fehler(FehlerFall::keinBild);
    return bild;
}

std::vector<OCRLesung> tabelleLesen(const std::string& daten, const Optionen& optionen) {
    return tabelleLesen(bildOeffnen(daten), optionen);
}

// A crop of 1700 x 2200 asked for at 5 gives 8580 x 11080, too large, as is 6880 x 8880 at 4; 5180
// x 6680 at 3 is about 34.6 million pixels and fits.
int faktorFuer(int faktor, const QSize& ausschnitt) {
    for (int f = faktor; f > 1; --f) {
        const long long b = static_cast<long long>(ausschnitt.width()) * f + 2 * randPixel;
        const long long h = static_cast<long long>(ausschnitt.height()) * f + 2 * randPixel;
        if (b * h <= maxLeinwand) return f;
    }
    // Factor 1 is returned without comparing its canvas with the limit.
    return 1;
}

QImage vergroessern(const QImage& bild, int faktor, const QRect& rechteck) {
    const QRect r = rechteck.intersected(bild.rect());
    if (r.isEmpty() || faktor < 1) return {};
    QImage ausschnitt = bild.copy(r);
    if (ausschnitt.format() != QImage::Format_Grayscale8)
        ausschnitt = ausschnitt.convertToFormat(QImage::Format_Grayscale8);
    QImage skaliert = faktor == 1 ? ausschnitt
                                  : ausschnitt.scaled(r.width() * faktor, r.height() * faktor, Qt::IgnoreAspectRatio,
                                                      Qt::SmoothTransformation);
    // Drops the crop before the canvas is allocated, to keep the memory peak down; at factor 1
    // `skaliert` shares its pixels and keeps them alive.
    ausschnitt = QImage();
    if (skaliert.isNull()) return {};
    // Smooth scaling may return another format, while the copy below counts on one byte per pixel.
    if (skaliert.format() != QImage::Format_Grayscale8) skaliert = skaliert.convertToFormat(QImage::Format_Grayscale8);
    QImage leinwand(skaliert.width() + 2 * randPixel, skaliert.height() + 2 * randPixel, QImage::Format_Grayscale8);
    if (leinwand.isNull()) return {};
    leinwand.fill(255);
    // Copied row by row, because scan lines are padded and the two images differ in width.
    for (int y = 0; y < skaliert.height(); ++y)
        std::memcpy(leinwand.scanLine(y + randPixel) + randPixel, skaliert.constScanLine(y),
                    static_cast<std::size_t>(skaliert.width()));
    return leinwand;
}

// Takes the topmost date starting in the left column, whatever the order of the words. A centre at
// 0.30 gives 0.28, so the cut lies above that row; 0.11 would give 0.09 and is raised to 0.1.
double tabellenBeginn(const std::vector<Texterkennung::Beobachtung>& ganz) {
    std::optional<double> oben;
    for (const auto& b : ganz) {
        if (!(b.links < datumsSpalte) || !istDatum(b.text)) continue;
        const double mitte = b.oben + b.hoehe / 2;
        if (!oben || mitte < *oben) oben = mitte;
    }
    if (!oben) return tabellenbeginnOhneDatum;
    return std::max(*oben - ueberErstemDatum, hoechsterTabellenbeginn);
}

std::vector<double> zeilenMitten(std::vector<double> ys) {
    std::sort(ys.begin(), ys.end());
    std::vector<double> mitten;
    for (std::size_t i = 0; i + 1 < ys.size();) {
        if (ys[i + 1] - ys[i] < zeilenPaar) {
            mitten.push_back((ys[i] + ys[i + 1]) / 2);
            i += 2;
        } else {
            i += 1;
        }
    }
    return mitten;
}

std::vector<OCRLesung> tabelleLesen(const QImage& bild, const Optionen& o) {
    if (bild.isNull() || bild.width() <= 0 || bild.height() <= 0) throw Fehler(FehlerFall::keinBild);
    // Checked here too, since a caller can pass an image that never went through bildOeffnen.
    if (static_cast<long long>(bild.width()) * bild.height() > maxPixel) throw Fehler(FehlerFall::zuGross);
    const QImage grau =
        bild.format() == QImage::Format_Grayscale8 ? bild : bild.convertToFormat(QImage::Format_Grayscale8);
    if (grau.isNull()) throw Fehler(FehlerFall::keinBild);

    // One engine for every pass of the call.
    std::unique_ptr<Texterkennung> tesseract;
    Erkenner erkenner = o.erkenner;
    if (!erkenner) {
        tesseract = std::make_unique<Texterkennung>();
        // The lambda holds a bare pointer; `tesseract` stays in scope until the function returns
        // and so outlives each call.
        erkenner = [t = tesseract.get()](const QImage& b, const std::function<bool()>& abbrechen) {
            return t->erkennen(b.constBits(), b.width(), b.height(), static_cast<int>(b.bytesPerLine()), abbrechen);
        };
    }
    const Annahme annahme = o.annahme ? o.annahme : Annahme(parserNimmt);
    Lauf lauf(grau, o, erkenner);
    const double w = lauf.breite(), h = lauf.hoehe();

    // Whole image: only where the table begins.
    const double t = tabellenBeginn(lauf.erkennen(grau));
    lauf.schritt(1);
    const int oben = gerundet(t * h);

    // The date column, enlarged; its words all stand at the same x.
    const OCRLesung strip =
        lauf.lesen(QRect(gerundet(stripLinks * w), oben, gerundet(stripBreite * w), lauf.hoehe() - oben), stripFaktor,
                   stripX);
    lauf.schritt(2);

    std::vector<OCRLesung> lesungen;
    // Table words come first, then the same strip words, so each reading is complete in itself.
    auto anhaengen = [&](OCRLesung woerter) {
        woerter.insert(woerter.end(), strip.begin(), strip.end());
        lesungen.push_back(std::move(woerter));
    };

    // The region starts where the strip ends (0.02 + 0.13 = 0.15), so the dates come from the
    // strip alone.
    const int links = gerundet(datumsSpalte * w);
    const QRect region(links, oben, lauf.breite() - links, lauf.hoehe() - oben);
    int schritt = 2;
    // A large screenshot reaches the canvas limit early; a factor cut down to the one before
    // would read the same canvas again, so its words are taken over.
    int letzterFaktor = 0;
    OCRLesung letzteWoerter;
    for (std::size_t i = 0; i < std::size(tabellenFaktoren); ++i) {
        // Must clip and compute exactly as Lauf::lesen does, or the comparison below would judge a
        // different canvas.
        const int f = faktorFuer(tabellenFaktoren[i], region.intersected(grau.rect()).size());
        if (f != letzterFaktor) {
            letzteWoerter = lauf.lesen(region, tabellenFaktoren[i]);
            letzterFaktor = f;
        }
        // Taken-over words still count as a reading of their own; they are passed by copy and stay
        // available for the next factor.
        anhaengen(letzteWoerter);
        lauf.schritt(++schritt);
        // The first reading is never judged alone: acceptance needs at least two.
        if (i > 0 && annahme(lesungen)) {
            lauf.schritt(schritte);
            return lesungen;
        }
    }

    std::vector<double> ys;
    for (const OCRWort& s : strip) ys.push_back(s.y);
    const std::vector<double> mitten = zeilenMitten(std::move(ys));
    for (int f : zeilenFaktoren) {
        OCRLesung woerter;
        for (double c : mitten) {
            // At a height of 2000, a row centre of 0.31 gives a band from pixel 586, 68 pixels
            // high. The top is held at 0 here; Lauf::lesen clips the bottom.
            const int bandOben = std::max(0, gerundet((c - zeilenBand) * h));
            const OCRLesung band =
                lauf.lesen(QRect(links, bandOben, lauf.breite() - links, gerundet(2 * zeilenBand * h)), f);
            woerter.insert(woerter.end(), band.begin(), band.end());
        }
        anhaengen(std::move(woerter));
        lauf.schritt(++schritt);
        if (annahme(lesungen)) break;
    }
    lauf.schritt(schritte);
    return lesungen;
}

}  // namespace SapOCR
