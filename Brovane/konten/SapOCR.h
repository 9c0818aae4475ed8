#pragma once
// Reads a screenshot of the company pension's election page into the words of its table of
// coverage periods, with their positions as fractions of the whole screenshot. The image is read
// several times: whole, only to find where the table begins; as an enlarged strip of the date
// column; as the table region at growing scales; and as one band per table row. It stops as soon
// as the pension parser accepts the words gathered so far. Keeps no state, writes nothing.
#include <QImage>
#include <QRect>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "core/konten/OCRWort.h"
#include "plattform/Fehler.h"
#include "plattform/Texterkennung.h"

namespace SapOCR {

enum class FehlerFall { keinBild, zuGross };

class Fehler : public FehlerMitFall<FehlerFall> {
public:
    explicit Fehler(Fall fall);
};

// Images above this many pixels are refused; a pass whose canvas would be larger than
// `maxLeinwand` pixels is read at a smaller factor.
inline constexpr long long maxPixel = 60'000'000;
inline constexpr long long maxLeinwand = 40'000'000;

inline constexpr double datumsSpalte = 0.15;
inline constexpr double ueberErstemDatum = 0.02;
inline constexpr double hoechsterTabellenbeginn = 0.1;
inline constexpr double tabellenbeginnOhneDatum = 0.26;
inline constexpr double stripLinks = 0.02;
inline constexpr double stripBreite = 0.13;
inline constexpr double stripX = 0.06;
inline constexpr int stripFaktor = 3;
inline constexpr double zeilenPaar = 0.035;
inline constexpr double zeilenBand = 0.017;
inline constexpr int randPixel = 40;
inline constexpr int tabellenFaktoren[] = {2, 3, 4, 5};
inline constexpr int zeilenFaktoren[] = {3, 5};
// Whole image, strip, four table-region readings and two row-band readings.
inline constexpr int schritte = 8;

// One recognition run over an image; `abbrechen` says when to give up (TexterkennungFehler).
using Erkenner = std::function<std::vector<Texterkennung::Beobachtung>(const QImage& bild,
                                                                       const std::function<bool()>& abbrechen)>;
// Whether a set of readings is complete.
using Annahme = std::function<bool(const std::vector<OCRLesung>& lesungen)>;

struct Optionen {
    // Empty: Tesseract, one engine for the whole call.
    Erkenner erkenner;
    // Empty: the pension parser returns periods.
    Annahme annahme;
    // After each step, with the steps done so far and `schritte`; called on the reading thread.
    std::function<void(int erledigt, int gesamt)> fortschritt;
    // Asked between passes and while Tesseract works; set: TexterkennungFehler::abgebrochen.
    const std::atomic<bool>* stopp = nullptr;
};

// Decodes the bytes of a PNG or JPEG file (bounded in memory); throws Fehler.
QImage bildOeffnen(const std::string& daten);
// The readings, oldest first; throws Fehler, and passes on the recogniser's errors.
std::vector<OCRLesung> tabelleLesen(const std::string& daten, const Optionen& optionen = {});
std::vector<OCRLesung> tabelleLesen(const QImage& bild, const Optionen& optionen);

// The crop of `rechteck` (clipped to the image) scaled by `faktor`, on a white grey canvas with a
// margin of `randPixel` pixels; a null image when nothing is left of the crop.
QImage vergroessern(const QImage& bild, int faktor, const QRect& rechteck);
// The largest factor up to `faktor` whose canvas stays within `maxLeinwand` (at least 1).
int faktorFuer(int faktor, const QSize& ausschnitt);
// Where the table begins, from the whole-image pass.
double tabellenBeginn(const std::vector<Texterkennung::Beobachtung>& ganz);
// Row centres from the y values of the strip's words: two values closer than `zeilenPaar`.
std::vector<double> zeilenMitten(std::vector<double> ys);

}  // namespace SapOCR
