/*
 * Writes a double as locale text by working on its decimal digits instead of its binary value.
 * kuerzesteForm yields the digits and the point position, runden cuts them to the wanted length,
 * and zahlText splits them at the point, strips zeros and adds the locale's separators. NaN,
 * infinity, zero and the sign are dealt with in zahlText, so kuerzesteForm gets only a finite
 * magnitude above 0.
 */
#include "Brovane/ansicht/ZahlText.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <string>

namespace {

// Digits and the position of the decimal point of the shortest form that reads
// back as the same double ("1234.567" gives 1234567 and 4).
struct Dezimal {
    std::string ziffern;
    long long punkt = 0;
};

Dezimal kuerzesteForm(double betrag) {
    char puffer[64];
    const auto r = std::to_chars(puffer, puffer + sizeof puffer, betrag, std::chars_format::scientific);
    const std::string s(puffer, r.ptr);
    const auto e = s.find('e');
    Dezimal d;
    for (char c : s.substr(0, e))
        if (c != '.') d.ziffern += c;
    // The exponent counts from behind the first digit, punkt from in front of it, hence the 1:
    // 1.234567e+03 gives 4, and 0.05 (5e-02) gives -1.
    d.punkt = std::stoll(s.substr(e + 1)) + 1;
    return d;
}

// Rounds to `stellen` fraction digits, ties to the even digit.
void runden(Dezimal& d, long long stellen) {
    // How many leading digits survive: 1234.567 with two fraction digits keeps 4 + 2 = 6. A
    // negative count means the number is below a tenth of the last kept place, so it is 0 without
    // a look at the digits.
    const long long behalten = d.punkt + stellen;
    if (behalten >= static_cast<long long>(d.ziffern.size())) return;
    if (behalten < 0) {
        d.ziffern = "0";
        d.punkt = 1;
        return;
    }
    const std::string rest = d.ziffern.substr(static_cast<std::size_t>(behalten));
    std::string kopf = d.ziffern.substr(0, static_cast<std::size_t>(behalten));
    bool auf = false;
    if (rest[0] > '5') {
        auf = true;
    } else if (rest[0] == '5') {
        const bool mehr = rest.find_first_not_of('0', 1) != std::string::npos;
        // An empty kopf counts as the even digit 0, so 0.5 without fraction digits becomes 0,
        // while 1.5 becomes 2.
        const bool ungerade = !kopf.empty() && ((kopf.back() - '0') % 2 == 1);
        auf = mehr || ungerade;
    }
    if (auf) {
        long long i = static_cast<long long>(kopf.size()) - 1;
        while (i >= 0 && kopf[static_cast<std::size_t>(i)] == '9') kopf[static_cast<std::size_t>(i--)] = '0';
        // The carry ran past the first digit: 9.96 to one place turns "99" into "100" and punkt
        // from 1 to 2, which reads 10.0.
        if (i < 0) {
            kopf.insert(kopf.begin(), '1');
            ++d.punkt;
        } else {
            ++kopf[static_cast<std::size_t>(i)];
        }
    }
    d.ziffern = kopf.empty() ? "0" : kopf;
    if (kopf.empty()) d.punkt = 1;
}

}  // namespace

QString zahlText(double zahl, int n) {
    const QLocale locale;
    if (std::isnan(zahl)) return QStringLiteral("NaN");
    if (std::isinf(zahl)) return zahl < 0 ? locale.negativeSign() + QChar(0x221E) : QString(QChar(0x221E));
    const int grenze = n > 0 ? n : 0;
    Dezimal d = zahl == 0 ? Dezimal{"0", 1} : kuerzesteForm(std::fabs(zahl));
    runden(d, grenze);

    // Whole part and fraction as digit strings.
    std::string ganz;
    std::string bruch;
    const auto laenge = static_cast<long long>(d.ziffern.size());
    // Zeros fill the gap between the point and the first digit: "5" with punkt -1 gives the
    // fraction "05".
    if (d.punkt <= 0) {
        ganz = "0";
        bruch = std::string(static_cast<std::size_t>(-d.punkt), '0') + d.ziffern;
    } else if (d.punkt >= laenge) {
        ganz = d.ziffern + std::string(static_cast<std::size_t>(d.punkt - laenge), '0');
    } else {
        ganz = d.ziffern.substr(0, static_cast<std::size_t>(d.punkt));
        bruch = d.ziffern.substr(static_cast<std::size_t>(d.punkt));
    }
    while (!bruch.empty() && bruch.back() == '0') bruch.pop_back();
    const auto anfang = ganz.find_first_not_of('0');
    ganz = anfang == std::string::npos ? "0" : ganz.substr(anfang);

    // Latin digits in groups of three: the locales the program runs in write them so.
    QString text;
    const QString gruppe = locale.numberOptions() & QLocale::OmitGroupSeparator ? QString() : locale.groupSeparator();
    for (std::size_t i = 0; i < ganz.size(); ++i) {
        if (i > 0 && (ganz.size() - i) % 3 == 0) text += gruppe;
        text += QChar(ganz[i]);
    }
    if (!bruch.empty()) {
        text += locale.decimalPoint();
        text += QString::fromLatin1(bruch.data(), static_cast<qsizetype>(bruch.size()));
    }
    // Tested after rounding, so -0.004 with two places reads "0" and not "-0".
    const bool null = ganz == "0" && bruch.empty();
    if (zahl < 0 && !null) text.prepend(locale.negativeSign());
    return text;
}
