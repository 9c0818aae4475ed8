/*
 * Reads one folder level in two phases. The first collects raw names and kinds straight from the
 * directory stream and closes it; the second drops the entries the caller has hidden, computes the
 * sort keys and puts the rest in order. The hidden set is matched against the result of
 * `schluessel`, so whoever fills that set has to store keys made by the same function. A folder
 * that cannot be opened, or whose reading ends with an error, gives an empty list rather than a
 * partial one.
 */
#include "core/dokumente/Ordnerbaum.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "core/basis/Unicode.h"

namespace fs = std::filesystem;

namespace Ordnerbaum {

namespace {

bool ziffer(char c) { return c >= '0' && c <= '9'; }

// The file manager's order over names already folded: runs of digits by value, the rest by bytes.
int natuerlich(std::string_view a, std::string_view b) {
    // Both names are cut into alternating runs of digits and non-digits, compared pair by pair
    // until one differs. "Band 10" against "Band 9": the runs "Band " are equal, then "10" has
    // more digits than "9" and sorts after it.
    std::size_t pa = 0, pb = 0;
    while (pa < a.size() && pb < b.size()) {
        const bool za = ziffer(a[pa]), zb = ziffer(b[pb]);
        std::size_t ea = pa, eb = pb;
        while (ea < a.size() && ziffer(a[ea]) == za) ++ea;
        while (eb < b.size() && ziffer(b[eb]) == zb) ++eb;
        std::string_view sa = a.substr(pa, ea - pa), sb = b.substr(pb, eb - pb);
        int c = 0;
        // Comparing length first and digits second gives the numeric order without converting, so
        // a run of any length cannot overflow. One digit always stays, so "000" becomes "0". "007"
        // and "7" count as equal here, and the caller's later keys decide.
        if (za && zb) {
            while (sa.size() > 1 && sa.front() == '0') sa.remove_prefix(1);
            while (sb.size() > 1 && sb.front() == '0') sb.remove_prefix(1);
            c = sa.size() != sb.size() ? (sa.size() < sb.size() ? -1 : 1) : sa.compare(sb);
        } else {
            c = sa.compare(sb);
        }
        if (c != 0) return c < 0 ? -1 : 1;
        pa = ea;
        pb = eb;
    }
    // All shared runs were equal: the name with something left over sorts after the one that is
    // its beginning.
    if (pa < a.size()) return 1;
    if (pb < b.size()) return -1;
    return 0;
}

}  // namespace

std::string schluessel(const fs::path& url) {
    // The weakly canonical form also accepts a path whose last parts do not exist. If resolving
    // fails, the key is only tidied as text and links stay in it.
    std::error_code ec;
    fs::path p = fs::weakly_canonical(url, ec);
    if (ec) return url.lexically_normal().string();
    return p.string();
}

std::vector<Dokumenteintrag> eintraege(const fs::path& ordner, const Ausgeblendet& ausgeblendet) {
    static constexpr std::string_view icloud = ".icloud";
    // readdir and its d_type: one read of the folder, no stat per entry where the file
    // system reports the type, and no parsing of a path per name on the way.
    DIR* verzeichnis = ::opendir(ordner.c_str());
    if (!verzeichnis) return {};
    struct Roh {
        std::string name;
        bool istOrdner = false;
        bool nurInICloud = false;
    };
    std::vector<Roh> roh;
    // readdir returns null both at the end and on failure; only errno tells the two apart, so it
    // has to be zero before the loop.
    errno = 0;
    while (const dirent* e = ::readdir(verzeichnis)) {
        std::string_view n = e->d_name;
        if (n == "." || n == "..") continue;
        Roh r;
        unsigned char typ = e->d_type;
        if (typ == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(::dirfd(verzeichnis), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                typ = S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
        }
        // Links are not followed: a link to a folder lists as a file.
        r.istOrdner = typ == DT_DIR;
        // A placeholder such as ".Bericht.pdf.icloud" is listed as "Bericht.pdf": of 19 characters
        // the leading dot and the 7 of the suffix go, 11 remain. The size test demands at least
        // one remaining character; "..icloud" fails it and is skipped as a hidden name.
        if (n.size() > icloud.size() + 1 && n.front() == '.' && n.ends_with(icloud)) {
            r.name = std::string(n.substr(1, n.size() - 1 - icloud.size()));
            r.nurInICloud = true;
        } else if (n.starts_with(".")) {
            continue;
        } else {
            r.name = std::string(n);
        }
        roh.push_back(std::move(r));
    }
    // Kept before closedir, which may change errno itself.
    const bool fehler = errno != 0;
    ::closedir(verzeichnis);
    if (fehler) return {};

    // Each name is folded once, not at every comparison: large folders stay quick.
    struct Schluessel {
        // Three keys from coarse to exact; a finer one is consulted only when the coarser ones
        // tie.
        std::string gefaltet, klein, name;
    };
    std::vector<Dokumenteintrag> r;
    std::vector<Schluessel> schluessel;
    r.reserve(roh.size());
    schluessel.reserve(roh.size());
    for (auto& x : roh) {
        Dokumenteintrag e{ordner / x.name, x.istOrdner, x.nurInICloud};
        // Building the key touches the file system for each entry, so an empty set skips it.
        if (!ausgeblendet.empty() && ausgeblendet.contains(Ordnerbaum::schluessel(e.url))) continue;
        r.push_back(std::move(e));
        // Braced initialisers run from left to right, so both foldings read the name before it is
        // moved away. This push must stay paired with the one above: both vectors share their
        // indices.
        schluessel.push_back({Unicode::falten(x.name), Unicode::klein(x.name), std::move(x.name)});
    }
    // Indices are sorted instead of the entries, so that entries and keys stay aligned while the
    // comparison looks up both.
    std::vector<std::size_t> folge(r.size());
    for (std::size_t i = 0; i < folge.size(); ++i) folge[i] = i;
    std::stable_sort(folge.begin(), folge.end(), [&](std::size_t x, std::size_t y) {
        if (r[x].istOrdner != r[y].istOrdner) return r[x].istOrdner;
        const auto &a = schluessel[x], &b = schluessel[y];
        if (int c = natuerlich(a.gefaltet, b.gefaltet); c != 0) return c < 0;
        if (int c = natuerlich(a.klein, b.klein); c != 0) return c < 0;
        return a.name < b.name;
    });
    std::vector<Dokumenteintrag> sortiert;
    sortiert.reserve(r.size());
    for (std::size_t i : folge) sortiert.push_back(std::move(r[i]));
    r = std::move(sortiert);
    return r;
}

}  // namespace Ordnerbaum
