/*
 * Does decimal arithmetic on a 128-bit mantissa and a count of decimal places, with floating point
 * only in the two conversions from and to double. Results pass through normalisieren, often by way
 * of ausMantisse, and equality and hashing rely on the single form it gives each value. When
 * digits run out, addition and multiplication round decimal places away, and they throw
 * overflow_error when none are left to give up. Doubles travel as text: lesen parses them on the
 * way in, and text feeds the conversion on the way out.
 */
#include "core/basis/Dezimal.h"

#include <cstdint>

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace {

using i128 = __int128;

// n may be at most 38: 10^38 still fits a signed 128-bit integer, 10^39 does not.
constexpr i128 zehnHoch(int n) {
    i128 r = 1;
    for (int i = 0; i < n; ++i) r *= 10;
    return r;
}

const i128 grenze = zehnHoch(Dezimal::maxStellen);  // |mantisse| < 10^38

i128 absolut(i128 x) { return x < 0 ? -x : x; }

// x / 10^n rounded half away from zero.
i128 teilenGerundet(i128 x, int n) {
    if (n <= 0) return x;
    // A 128-bit value is below 1.8·10^38, so a divisor of 10^39 or more leaves less than a half,
    // which rounds to 0; zehnHoch could not hold that divisor either.
    if (n > 38) return 0;
    const i128 d = zehnHoch(n);
    // The quotient truncates toward zero, so the correction follows the sign of x: -25 with n = 1
    // gives q = -2 and r = 5, then -3.
    i128 q = x / d;
    i128 r = absolut(x % d);
    // r ≥ d − r rather than 2r ≥ d: for d = 10^38 the doubled remainder overflows.
    if (r >= d - r) q += (x < 0 ? -1 : 1);
    return q;
}

// Brings two values to the same scale without overflow where possible.
void angleichen(i128& a, int& sa, i128& b, int& sb) {
    // After the swap a is the value with fewer places, the one that can be scaled up exactly. The
    // references carry the results back to the caller's own variables.
    if (sa > sb) return angleichen(b, sb, a, sa);
    while (sa < sb) {
        // Another factor of ten would reach 10^38, so the finer value b is rounded to the scale of
        // a instead.
        if (absolut(a) >= grenze / 10) {
            b = teilenGerundet(b, sb - sa);
            sb = sa;
            return;
        }
        a *= 10;
        ++sa;
    }
}

}  // namespace

Dezimal Dezimal::ausMantisse(__int128 mantisse, int skala) {
    Dezimal d;
    while (skala > maxStellen) {
        mantisse = teilenGerundet(mantisse, 1);
        --skala;
    }
    // A negative scale stands for zeros before the point: 13 with scale -2 becomes 1300 with scale
    // 0. The limit is tested before multiplying, so the mantissa stays below 10^38.
    while (skala < 0) {
        if (absolut(mantisse) >= grenze / 10) throw std::overflow_error("Dezimal: Überlauf");
        mantisse *= 10;
        ++skala;
    }
    if (absolut(mantisse) >= grenze) throw std::overflow_error("Dezimal: Überlauf");
    d.mantisse_ = mantisse;
    d.skala_ = skala;
    d.normalisieren();
    return d;
}

// Gives each value one form: 1500 with scale 3 becomes 15 with scale 1, and zero has scale 0.
// Whole numbers keep their zeros, as the scale must not fall below 0. operator== and hash work on
// the raw fields and would tell equal numbers apart without this.
void Dezimal::normalisieren() {
    if (mantisse_ == 0) {
        skala_ = 0;
        return;
    }
    while (skala_ > 0 && mantisse_ % 10 == 0) {
        mantisse_ /= 10;
        --skala_;
    }
}

std::optional<Dezimal> Dezimal::lesen(std::string_view t) {
    std::size_t i = 0;
    bool negativ = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negativ = t[i] == '-';
        ++i;
    }
    i128 m = 0;
    int skala = 0;
    int ziffern = 0;      // significant digits kept
    int ziffernGesamt = 0;
    // Zeros after the point wait for a later digit: trailing ones change nothing, so
    // "…9.00" of a 38-digit amount still fits.
    int nullenOffen = 0;
    bool punkt = false;
    for (; i < t.size(); ++i) {
        char c = t[i];
        if (c >= '0' && c <= '9') {
            ++ziffernGesamt;
            // Leading zeros use up no significant digits but still count as places after the
            // point: 0.005 ends with m = 5 and skala = 3.
            if (m == 0 && c == '0') {
                if (punkt) ++skala;
                continue;
            }
            if (punkt && c == '0') {
                if (nullenOffen <= maxStellen) ++nullenOffen;  // more can only end the text
                continue;
            }
            if (ziffern + nullenOffen >= maxStellen) return std::nullopt;
            // A nonzero digit makes the waiting zeros count: in 1.05 m goes from 1 to 10 and then
            // to 105 with skala 2, while 1.50 ends with m = 15 and skala 1.
            if (nullenOffen > 0) {
                m *= zehnHoch(nullenOffen);
                ziffern += nullenOffen;
                skala += nullenOffen;
                nullenOffen = 0;
            }
            m = m * 10 + (c - '0');
            ++ziffern;
            if (punkt) ++skala;
        } else if (c == '.' && !punkt) {
            punkt = true;
        } else {
            break;
        }
    }
    if (ziffernGesamt == 0) return std::nullopt;
    long exponent = 0;
    if (i < t.size()) {
        if (t[i] != 'e' && t[i] != 'E') return std::nullopt;
        ++i;
        std::string_view rest = t.substr(i);
        // from_chars accepts a minus but no plus, and ausDouble passes texts such as 1e+20.
        if (!rest.empty() && rest[0] == '+') rest.remove_prefix(1);
        auto [p, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), exponent);
        if (ec != std::errc() || p != rest.data() + rest.size() || rest.empty()) return std::nullopt;
        if (exponent > 1000 || exponent < -1000) return std::nullopt;
    }
    long s = static_cast<long>(skala) - exponent;
    if (m == 0) return Dezimal();
    if (s < 0) {
        // ziffern - s is the digit count after the shift: 1.5e3 has m = 15 and s = -2, so four
        // digits and m = 1500.
        if (ziffern - s > maxStellen) return std::nullopt;
        m *= zehnHoch(static_cast<int>(-s));
        s = 0;
    }
    if (s > maxStellen) {
        // Too many places: round away the surplus; a value this small is zero.
        m = teilenGerundet(m, static_cast<int>(s - maxStellen));
        s = maxStellen;
    }
    Dezimal d;
    d.mantisse_ = negativ ? -m : m;
    d.skala_ = static_cast<int>(s);
    d.normalisieren();
    return d;
}

std::optional<Dezimal> Dezimal::ausDouble(double wert) {
    if (!std::isfinite(wert)) return std::nullopt;
    char puffer[64];
    // Fifteen digits drop the binary noise: the double sum of 0.1 and 0.2 comes out as 0.3.
    auto [p, ec] = std::to_chars(puffer, puffer + sizeof puffer, wert, std::chars_format::general, 15);
    if (ec != std::errc()) return std::nullopt;
    return lesen(std::string_view(puffer, static_cast<std::size_t>(p - puffer)));
}

std::string Dezimal::text() const {
    // Digits least significant first, then reversed once.
    char rueckwaerts[48];
    int n = 0;
    i128 a = absolut(mantisse_);
    // Amounts fit 64 bits; their digits need no 128-bit division.
    if (a <= static_cast<i128>(UINT64_MAX)) {
        auto k = static_cast<std::uint64_t>(a);
        do {
            rueckwaerts[n++] = static_cast<char>('0' + static_cast<int>(k % 10));
            k /= 10;
        } while (k > 0);
    } else {
        do {
            rueckwaerts[n++] = static_cast<char>('0' + static_cast<int>(a % 10));
            a /= 10;
        } while (a > 0);
    }
    while (n <= skala_) rueckwaerts[n++] = '0';  // at least one digit before the point
    std::string t;
    t.reserve(static_cast<std::size_t>(n) + 2);
    if (mantisse_ < 0) t.push_back('-');
    // Mantissa 5 with scale 3 is padded to four digits; read from the back, with the point after
    // index 3, they give 0.005.
    for (int i = n - 1; i >= 0; --i) {
        t.push_back(rueckwaerts[i]);
        if (i == skala_ && skala_ > 0) t.push_back('.');
    }
    return t;
}

std::string Dezimal::text(int stellen) const {
    Dezimal r = gerundet(stellen);
    // The sign is taken after rounding, so -0.001 at two places gives 0.00 without a minus.
    std::string t = r.istNegativ() ? std::string("-") : std::string();
    t += r.betragswert().text();
    if (stellen > 0) {
        auto punkt = t.find('.');
        int vorhanden = punkt == std::string::npos ? 0 : static_cast<int>(t.size() - punkt - 1);
        if (punkt == std::string::npos) t += '.';
        // gerundet leaves at most stellen places, so the count cannot be negative; 12.5 at two
        // places gets one zero.
        t.append(static_cast<std::size_t>(stellen - vorhanden), '0');
    }
    return t;
}

double Dezimal::alsDouble() const {
    std::string t = text();
    double d = 0;
    std::from_chars(t.data(), t.data() + t.size(), d);
    return d;
}

Dezimal Dezimal::gerundet(int stellen) const {
    if (stellen >= skala_) return *this;
    Dezimal d;
    d.mantisse_ = teilenGerundet(mantisse_, skala_ - stellen);
    d.skala_ = stellen;
    // Negative stellen rounds before the point: 1250 at -2 gives the mantissa 13, which
    // ausMantisse turns into 1300.
    if (stellen < 0) return ausMantisse(d.mantisse_, stellen);
    d.normalisieren();
    return d;
}

Dezimal Dezimal::abgeschnitten(int stellen) const {
    if (stellen >= skala_) return *this;
    Dezimal d;
    d.mantisse_ = mantisse_ / zehnHoch(skala_ - stellen);
    d.skala_ = stellen;
    if (stellen < 0) return ausMantisse(d.mantisse_, stellen);
    d.normalisieren();
    return d;
}

Dezimal Dezimal::abgerundet(int stellen) const {
    Dezimal t = abgeschnitten(stellen);
    // Truncation moves a negative value up, so one unit of the last place is taken off: -1.25 at
    // one place becomes -1.2, then -1.3. A value that lost nothing stays.
    if (mantisse_ < 0 && t != *this) t = t - ausMantisse(1, stellen);
    return t;
}

std::int64_t Dezimal::ganzzahl() const {
    i128 g = mantisse_ / zehnHoch(skala_);
    if (g > INT64_MAX) return INT64_MAX;
    if (g < INT64_MIN) return INT64_MIN;
    return static_cast<std::int64_t>(g);
}

Dezimal Dezimal::operator-() const {
    Dezimal d = *this;
    d.mantisse_ = -d.mantisse_;
    return d;
}

Dezimal Dezimal::operator+(const Dezimal& b) const {
    i128 x = mantisse_, y = b.mantisse_;
    int sx = skala_, sy = b.skala_;
    angleichen(x, sx, y, sy);
    // Both mantissas stay below 10^38, so the sum stays below 2·10^38 and
    // fits 128 bits only after shedding a place when both are large.
    if (absolut(x) >= grenze / 2 || absolut(y) >= grenze / 2) {
        // Without places to shed, the sum must fit as it is; the checked addition is needed
        // because two such mantissas can exceed 128 bits.
        if (sx == 0) {
            i128 s = 0;
            if (__builtin_add_overflow(x, y, &s) || absolut(s) >= grenze) throw std::overflow_error("Dezimal: Überlauf");
        } else {
            x = teilenGerundet(x, 1);
            y = teilenGerundet(y, 1);
            --sx;
        }
    }
    i128 summe = x + y;
    while (absolut(summe) >= grenze && sx > 0) {
        summe = teilenGerundet(summe, 1);
        --sx;
    }
    return ausMantisse(summe, sx);
}

Dezimal Dezimal::operator-(const Dezimal& b) const { return *this + (-b); }

Dezimal Dezimal::operator*(const Dezimal& b) const {
    i128 x = mantisse_, y = b.mantisse_;
    int s = skala_ + b.skala_;
    // passt divides by its second factor, so a zero has to leave here, and again after each
    // shedding step below.
    if (x == 0 || y == 0) return Dezimal();
    // Shed places of the factors until the product fits.
    int sx = skala_, sy = b.skala_;
    auto passt = [](i128 p, i128 q) { return absolut(p) < grenze / absolut(q); };
    while (!passt(x, y)) {
        if (sx == 0 && sy == 0) throw std::overflow_error("Dezimal: Überlauf");
        // The factor with more places gives one up, so whole digits are kept as long as either
        // factor has places.
        if (sx >= sy) {
            x = teilenGerundet(x, 1);
            --sx;
        } else {
            y = teilenGerundet(y, 1);
            --sy;
        }
        if (x == 0 || y == 0) return Dezimal();
    }
    s = sx + sy;
    // The two scales can add up to more than 38; ausMantisse rounds the surplus away.
    return ausMantisse(x * y, s);
}

Dezimal Dezimal::operator/(const Dezimal& b) const {
    if (b.mantisse_ == 0) throw std::domain_error("Dezimal: Division durch null");
    constexpr int ziel = 20;
    // (x·10^-sx) / (y·10^-sy) = (x/y) · 10^(sy-sx); scale x up as far as it fits.
    i128 x = mantisse_, y = b.mantisse_;
    int s = skala_ - b.skala_;  // result scale before extra places
    int extra = 0;
    // Aims at one place more than ziel, for rounding: 1 / 3 scales x to 10^21, and the 21 threes
    // are cut to 20 below. Scaling ends sooner when x nears 10^38, leaving fewer places.
    while (s + extra < ziel + 1 && absolut(x) < grenze / 10) {
        x *= 10;
        ++extra;
    }
    i128 q = x / y, r = absolut(x % y);
    // q may be 0 and then has no sign, so the direction comes from the operands.
    if (r >= absolut(y) - r) q += ((x < 0) != (y < 0)) ? -1 : 1;
    int skala = s + extra;
    while (skala > ziel) {
        q = teilenGerundet(q, 1);
        --skala;
    }
    return ausMantisse(q, skala);
}

bool Dezimal::operator==(const Dezimal& b) const { return mantisse_ == b.mantisse_ && skala_ == b.skala_; }

std::strong_ordering Dezimal::operator<=>(const Dezimal& b) const {
    if (vorzeichen() != b.vorzeichen()) return vorzeichen() <=> b.vorzeichen();
    i128 x = mantisse_, y = b.mantisse_;
    int sx = skala_, sy = b.skala_;
    // Compare integer parts first so that scaling cannot overflow.
    i128 gx = x / zehnHoch(sx), gy = y / zehnHoch(sy);
    if (gx != gy) return gx < gy ? std::strong_ordering::less : std::strong_ordering::greater;
    // The fractions keep their sign, so negative values order correctly too. For 1.5 and 1.45 they
    // are scaled to 50 and 45 before comparing.
    i128 fx = x - gx * zehnHoch(sx), fy = y - gy * zehnHoch(sy);
    int s = sx > sy ? sx : sy;
    fx *= zehnHoch(s - sx);
    fy *= zehnHoch(s - sy);
    if (fx == fy) return std::strong_ordering::equal;
    return fx < fy ? std::strong_ordering::less : std::strong_ordering::greater;
}

std::size_t Dezimal::hash() const {
    // The unsigned cast gives a negative mantissa a well-defined split into two halves.
    auto lo = static_cast<std::uint64_t>(static_cast<unsigned __int128>(mantisse_));
    auto hi = static_cast<std::uint64_t>(static_cast<unsigned __int128>(mantisse_) >> 64);
    std::size_t h = std::hash<std::uint64_t>()(lo);
    h ^= std::hash<std::uint64_t>()(hi) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h ^= static_cast<std::size_t>(skala_) * 0x100000001b3ULL;
    return h;
}
