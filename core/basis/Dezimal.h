#pragma once
// Exact decimal number for money and other exact amounts: a 128-bit integer
// mantissa with a count of decimal places. Never touches the process locale.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class Dezimal {
public:
    static constexpr int maxStellen = 38;  // significant digits the type holds

    constexpr Dezimal() = default;
    Dezimal(std::int64_t ganz) : mantisse_(ganz), skala_(0) {}  // NOLINT: implicit from whole numbers
    Dezimal(int ganz) : mantisse_(ganz), skala_(0) {}           // NOLINT

    // mantisse × 10^(−skala); skala is 0 … 38.
    static Dezimal ausMantisse(__int128 mantisse, int skala);

    // POSIX notation: optional sign, digits, optional "." and digits. Exponents
    // ("1e5") are accepted too. Nothing when the text is not a number or needs
    // more digits than the type holds.
    static std::optional<Dezimal> lesen(std::string_view text);
    // Nearest decimal with at most 15 significant digits; nothing for NaN/inf.
    static std::optional<Dezimal> ausDouble(double wert);

    // POSIX notation without exponent and without trailing zeros ("-12.5", "0").
    std::string text() const;
    // Fixed number of places, rounded half away from zero ("12.50").
    std::string text(int stellen) const;
    double alsDouble() const;

    // Half away from zero.
    Dezimal gerundet(int stellen) const;
    // Toward negative infinity.
    Dezimal abgerundet(int stellen = 0) const;
    // Toward zero.
    Dezimal abgeschnitten(int stellen = 0) const;
    // Whole part as integer (toward zero); saturates outside int64.
    std::int64_t ganzzahl() const;

    bool istNull() const { return mantisse_ == 0; }
    bool istNegativ() const { return mantisse_ < 0; }
    Dezimal betragswert() const { return mantisse_ < 0 ? -*this : *this; }
    int vorzeichen() const { return mantisse_ < 0 ? -1 : (mantisse_ > 0 ? 1 : 0); }

    Dezimal operator-() const;
    Dezimal operator+(const Dezimal& b) const;
    Dezimal operator-(const Dezimal& b) const;
    Dezimal operator*(const Dezimal& b) const;
    // Division carries up to 20 decimal places, rounded half away from zero.
    // Division by zero throws std::domain_error.
    Dezimal operator/(const Dezimal& b) const;
    Dezimal& operator+=(const Dezimal& b) { return *this = *this + b; }
    Dezimal& operator-=(const Dezimal& b) { return *this = *this - b; }
    Dezimal& operator*=(const Dezimal& b) { return *this = *this * b; }
    Dezimal& operator/=(const Dezimal& b) { return *this = *this / b; }

    bool operator==(const Dezimal& b) const;
    std::strong_ordering operator<=>(const Dezimal& b) const;

    __int128 mantisse() const { return mantisse_; }
    int skala() const { return skala_; }
    std::size_t hash() const;

private:
    __int128 mantisse_ = 0;
    int skala_ = 0;
    void normalisieren();
};

template <>
struct std::hash<Dezimal> {
    std::size_t operator()(const Dezimal& d) const noexcept { return d.hash(); }
};
