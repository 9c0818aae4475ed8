#include "core/basis/Zeilenabgleich.h"

#include <algorithm>
#include <compare>
#include <cstddef>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace Zeilenabgleich {
namespace {

// Weighing each row of a stretch against each other one costs no more comparisons than this
// (and a byte of memory each): a thousand rows changed at once; all stretches together four
// times as many.
constexpr std::size_t maxVergleiche = std::size_t{1} << 20;
constexpr std::size_t maxVergleicheZusammen = std::size_t{1} << 22;
// Splitting a stretch at rows that occur once goes no deeper.
constexpr int maxTiefe = 8;
constexpr std::size_t keiner = static_cast<std::size_t>(-1);

struct ZeilenHash {
    std::size_t operator()(const Zeile* z) const { return std::hash<Zeile>{}(*z); }
};
struct ZeilenGleich {
    bool operator()(const Zeile* a, const Zeile* b) const { return *a == *b; }
};

// Cells with content equal at the same place; `gleich` when the rows are.
std::size_t gleicheZellen(const Zeile& a, const Zeile& b, bool& gleich) {
    const std::size_t n = std::min(a.size(), b.size());
    gleich = a.size() == b.size();
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view x = a[i];
        if (x != std::string_view(b[i]))
            gleich = false;
        else if (!x.empty())
            ++k;
    }
    return k;
}

struct Wert {
    std::size_t gleich = 0;  // pairs of equal rows
    std::size_t zellen = 0;  // of the other pairs, the squares of their equal cells
    std::size_t paare = 0;
    auto operator<=>(const Wert&) const = default;
};

class Abgleich {
public:
    Abgleich(const std::vector<const Zeile*>& alt, const std::vector<const Zeile*>& neu) : alt_(alt), neu_(neu) {}

    void bereich(std::size_t a0, std::size_t a1, std::size_t n0, std::size_t n1, int tiefe) {
        while (a0 < a1 && n0 < n1 && gleich(a0, n0)) paare.push_back({a0++, n0++});
        std::size_t hinten = 0;
        while (a1 - hinten > a0 && n1 - hinten > n0 && gleich(a1 - hinten - 1, n1 - hinten - 1)) ++hinten;
        a1 -= hinten;
        n1 -= hinten;
        if (a0 < a1 && n0 < n1) {
            const std::size_t d = a1 - a0, a = n1 - n0;
            if (d <= std::min(maxVergleiche, rest_) / a) {
                rest_ -= d * a;
                gewichtet(a0, a1, n0, n1);
            } else if ((tiefe >= maxTiefe || !anEinzelnen(a0, a1, n0, n1, tiefe)) && d == a) {
                for (std::size_t k = 0; k < d; ++k) paare.push_back({a0 + k, n0 + k});
            }
        }
        for (std::size_t k = 0; k < hinten; ++k) paare.push_back({a1 + k, n1 + k});
    }

    std::vector<Paar> paare;

private:
    bool gleich(std::size_t a, std::size_t n) const { return *alt_[a] == *neu_[n]; }

    // The best pairs of the stretch, row against row.
    void gewichtet(std::size_t a0, std::size_t a1, std::size_t n0, std::size_t n1) {
        const std::size_t d = a1 - a0, a = n1 - n0;
        std::vector<Wert> vorher(a + 1), jetzt(a + 1);
        enum : unsigned char { altWeg, neuWeg, gepaart };
        // Every step read below is written first: the buffer needs no clearing.
        if (weg_.size() < (d + 1) * (a + 1)) weg_.resize((d + 1) * (a + 1));
        unsigned char* weg = weg_.data();
        for (std::size_t i = 1; i <= d; ++i) {
            jetzt[0] = {};
            const Zeile& x = *alt_[a0 + i - 1];
            for (std::size_t j = 1; j <= a; ++j) {
                const Zeile& y = *neu_[n0 + j - 1];
                Wert paar = vorher[j - 1];
                ++paar.paare;
                bool gleich = false;
                const std::size_t c = gleicheZellen(x, y, gleich);
                if (gleich)
                    ++paar.gleich;
                else
                    paar.zellen += c * c;  // one pair sharing two cells outweighs two sharing one each
                // On a tie a row is left out rather than paired: read from the end, the pairs
                // then go to the earliest rows.
                Wert best = vorher[j];
                unsigned char w = altWeg;
                if (jetzt[j - 1] > best) best = jetzt[j - 1], w = neuWeg;
                if (paar > best) best = paar, w = gepaart;
                jetzt[j] = best;
                weg[i * (a + 1) + j] = w;
            }
            std::swap(vorher, jetzt);
        }
        const std::size_t anfang = paare.size();
        for (std::size_t i = d, j = a; i > 0 && j > 0;) {
            switch (weg[i * (a + 1) + j]) {
                case altWeg: --i; break;
                case neuWeg: --j; break;
                default: paare.push_back({a0 + --i, n0 + --j}); break;
            }
        }
        std::reverse(paare.begin() + static_cast<std::ptrdiff_t>(anfang), paare.end());
    }

    // Splits the stretch at the longest ascending chain of rows that occur once on each side.
    bool anEinzelnen(std::size_t a0, std::size_t a1, std::size_t n0, std::size_t n1, int tiefe) {
        struct Vorkommen {
            std::size_t alt = 0, neu = 0;
            std::size_t stelle = 0;  // in the old rows
        };
        std::unordered_map<const Zeile*, Vorkommen, ZeilenHash, ZeilenGleich> vorkommen;
        vorkommen.reserve(a1 - a0);
        for (std::size_t i = a0; i < a1; ++i) {
            Vorkommen& v = vorkommen[alt_[i]];
            ++v.alt;
            v.stelle = i;
        }
        for (std::size_t j = n0; j < n1; ++j)
            if (const auto it = vorkommen.find(neu_[j]); it != vorkommen.end()) ++it->second.neu;
        std::vector<Paar> einzeln;
        for (std::size_t j = n0; j < n1; ++j)
            if (const auto it = vorkommen.find(neu_[j]); it != vorkommen.end() && it->second.alt == 1 && it->second.neu == 1)
                einzeln.push_back({it->second.stelle, j});
        if (einzeln.empty()) return false;
        // Patience sorting: the last entry of the best chain of each length, and each entry's predecessor.
        std::vector<std::size_t> enden, vorgaenger(einzeln.size(), keiner);
        for (std::size_t k = 0; k < einzeln.size(); ++k) {
            const auto pos = std::lower_bound(enden.begin(), enden.end(), einzeln[k].alt,
                                              [&](std::size_t e, std::size_t alt) { return einzeln[e].alt < alt; });
            if (pos != enden.begin()) vorgaenger[k] = *(pos - 1);
            if (pos == enden.end())
                enden.push_back(k);
            else
                *pos = k;
        }
        std::vector<Paar> anker;
        for (std::size_t k = enden.back(); k != keiner; k = vorgaenger[k]) anker.push_back(einzeln[k]);
        std::reverse(anker.begin(), anker.end());
        std::size_t a = a0, n = n0;
        for (const Paar& p : anker) {
            bereich(a, p.alt, n, p.neu, tiefe + 1);
            paare.push_back(p);
            a = p.alt + 1;
            n = p.neu + 1;
        }
        bereich(a, a1, n, n1, tiefe + 1);
        return true;
    }

    const std::vector<const Zeile*>& alt_;
    const std::vector<const Zeile*>& neu_;
    std::size_t rest_ = maxVergleicheZusammen;
    std::vector<unsigned char> weg_;
};

}  // namespace

Ergebnis abgleichen(const std::vector<const Zeile*>& alt, const std::vector<const Zeile*>& neu) {
    Abgleich a(alt, neu);
    a.bereich(0, alt.size(), 0, neu.size(), 0);
    // An equal row is worth more than a similar one: a new row that equals an old row not kept
    // as it is takes that row's line, and the rows either was paired with go without a pair.
    std::vector<std::size_t> altPaar(alt.size(), keiner), neuPaar(neu.size(), keiner);
    for (const Paar& p : a.paare) {
        altPaar[p.alt] = p.neu;
        neuPaar[p.neu] = p.alt;
    }
    // Per content the old rows not kept as they are, latest first, so that the earliest is taken from the back.
    std::unordered_map<const Zeile*, std::vector<std::size_t>, ZeilenHash, ZeilenGleich> frei;
    for (std::size_t i = alt.size(); i-- > 0;)
        if (altPaar[i] == keiner || !(*alt[i] == *neu[altPaar[i]])) frei[alt[i]].push_back(i);
    Ergebnis e;
    if (!frei.empty()) {
        for (std::size_t j = 0; j < neu.size(); ++j) {
            if (neuPaar[j] != keiner && *alt[neuPaar[j]] == *neu[j]) continue;
            const auto it = frei.find(neu[j]);
            if (it == frei.end() || it->second.empty()) continue;
            const std::size_t i = it->second.back();
            it->second.pop_back();
            e.verschoben.push_back({i, j});
            if (altPaar[i] != keiner) neuPaar[altPaar[i]] = keiner;
            if (neuPaar[j] != keiner) altPaar[neuPaar[j]] = keiner;
            altPaar[i] = neuPaar[j] = keiner;
        }
    }
    for (const Paar& p : a.paare)
        if (neuPaar[p.neu] == p.alt) e.paare.push_back(p);
    return e;
}

}  // namespace Zeilenabgleich
