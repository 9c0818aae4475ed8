/*
 * Turns note text into blocks in one pass over its lines, and makes two small edits directly in
 * the raw text. lesen tries the line kinds in a fixed order (blank, heading, rule, table, list
 * item), and a line that fits none joins the current paragraph. List items carry their line index;
 * umschalten and textSetzen take that index back and find the line's bytes through zeilenBereiche,
 * so both ways of splitting must number lines alike. Column sums are made while a table is read,
 * and gesamtsummen later adds them up across tables.
 */
#include "core/dokumente/Markdown.h"

#include <charconv>
#include <utility>

#include "core/basis/Unicode.h"

namespace Markdown {

namespace {

constexpr std::string_view euro = "\u20AC";

bool leer(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool ziffer(char c) { return c >= '0' && c <= '9'; }
bool markierung(char c) { return c == '-' || c == '*' || c == '+'; }

std::string_view getrimmt(std::string_view s) { return Unicode::trimmen(s); }

// Position after a run of white space starting at i.
std::size_t leerUeberspringen(std::string_view s, std::size_t i) {
    while (i < s.size() && leer(s[i])) ++i;
    return i;
}

// White space between the marks is allowed but mixed marks are not: "- - -" is a rule, "-*-" is
// not.
bool istTrenner(std::string_view t) {
    if (t.empty()) return false;
    const char c = t.front();
    if (c != '-' && c != '*' && c != '_') return false;
    int anzahl = 0;
    for (char x : t) {
        if (x == c)
            ++anzahl;
        else if (!leer(x))
            return false;
    }
    return anzahl >= 3;
}

// At most one colon is taken off at each end and at least one dash must remain: ":-:" passes,
// while ":", "::" and an empty cell do not.
bool istAusrichtungsZelle(std::string_view z) {
    std::size_t a = 0, e = z.size();
    if (a < e && z[a] == ':') ++a;
    if (e > a && z[e - 1] == ':') --e;
    if (a >= e) return false;
    for (std::size_t i = a; i < e; ++i)
        if (z[i] != '-') return false;
    return true;
}

// Where each line of zeilen(text) stands in the text: its first byte and the byte after it,
// before its line end.
std::vector<std::pair<std::size_t, std::size_t>> zeilenBereiche(std::string_view text) {
    std::vector<std::pair<std::size_t, std::size_t>> r;
    std::size_t anfang = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') continue;
        // A CR directly before the LF stays outside the range, so edits keep the line end. The
        // test i > anfang prevents a read before the text when it begins with LF.
        r.emplace_back(anfang, i > anfang && text[i - 1] == '\r' ? i - 1 : i);
        anfang = i + 1;
    }
    // The last range is added even when it is empty: "a\n" gives (0,1) and (2,2), the same count
    // as zeilen. Even an empty text therefore has one range.
    r.emplace_back(anfang, text.size());
    return r;
}

// Expects i on the header line and a following line that ausrichtungLesen accepts, which lesen has
// tested; the result is dereferenced here without another check. On return i stands on the first
// line after the table.
Tabelle tabelleLesen(const std::vector<std::string_view>& zeilen, std::size_t& i) {
    Tabelle t;
    t.kopf = zellen(getrimmt(zeilen[i]));
    const auto ausrichtung = *ausrichtungLesen(zeilen[i + 1]);
    // The header decides the width: missing alignments become links, surplus ones are dropped.
    for (std::size_t k = 0; k < t.kopf.size(); ++k)
        t.ausrichtung.push_back(k < ausrichtung.size() ? ausrichtung[k] : Ausrichtung::links);
    i += 2;
    while (i < zeilen.size()) {
        const auto z = getrimmt(zeilen[i]);
        if (z.empty() || z.front() != '|') break;
        auto zs = zellen(z);
        // Short rows are filled with empty cells and long ones cut, which keeps the rule that a
        // row is as wide as kopf.
        zs.resize(t.kopf.size());
        t.zeilen.push_back(std::move(zs));
        ++i;
    }
    t.summen = spaltensummen(t.zeilen, t.kopf.size());
    return t;
}

}  // namespace

// The factories fill just the fields their kind uses. The others keep their defaults, so the
// member-wise comparison of two blocks of one kind is not disturbed by leftovers.
Block Block::ueberschrift(std::int64_t ebene, std::string text) {
    Block b;
    b.art = Art::ueberschrift;
    b.ebene = ebene;
    b.text = std::move(text);
    return b;
}

Block Block::absatz(std::string text) {
    Block b;
    b.art = Art::absatz;
    b.text = std::move(text);
    return b;
}

Block Block::liste(std::vector<Punkt> punkte) {
    Block b;
    b.art = Art::liste;
    b.punkte = std::move(punkte);
    return b;
}

Block Block::tabelleBlock(Tabelle tabelle) {
    Block b;
    b.art = Art::tabelle;
    b.tabelle = std::move(tabelle);
    return b;
}

Block Block::trenner() {
    Block b;
    b.art = Art::trenner;
    return b;
}

std::vector<std::string> zeilen(std::string_view text) {
    std::vector<std::string> r;
    std::string aktuell;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Only a CR followed by LF is dropped; a lone CR stays part of the line.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (c == '\n') {
            r.push_back(std::move(aktuell));
            aktuell.clear();
        } else {
            aktuell += c;
        }
    }
    r.push_back(std::move(aktuell));
    return r;
}

std::optional<Ueberschrift> ueberschriftLesen(std::string_view t) {
    std::size_t n = 0;
    while (n < t.size() && t[n] == '#') ++n;
    // Seven or more "#" make no heading; lesen then treats the line as ordinary text.
    if (n < 1 || n > 6) return std::nullopt;
    // White space must follow the marks, so "#tag" is no heading. "## A ##" passes with level 2
    // and the text "A".
    if (n >= t.size() || !leer(t[n])) return std::nullopt;
    std::string_view rest = t.substr(leerUeberspringen(t, n));
    // The shortest text: closing "#" and the white space before them are not part of it.
    while (!rest.empty() && rest.back() == '#') rest.remove_suffix(1);
    while (!rest.empty() && leer(rest.back())) rest.remove_suffix(1);
    return Ueberschrift{static_cast<std::int64_t>(n), std::string(rest)};
}

std::vector<std::string> zellen(std::string_view z) {
    if (!z.empty() && z.front() == '|') z.remove_prefix(1);
    // A closing pipe written as "\|" belongs to the last cell and is kept.
    if (!z.empty() && z.back() == '|' && !(z.size() >= 2 && z[z.size() - 2] == '\\')) z.remove_suffix(1);
    std::vector<std::string> r;
    std::string zelle;
    for (std::size_t i = 0; i < z.size(); ++i) {
        const char c = z[i];
        // A backslash takes the next character with it, so an escaped pipe does not split: "a\|b"
        // is one cell "a|b". Before other characters the backslash itself stays in the text.
        if (c == '\\' && i + 1 < z.size()) {
            if (z[i + 1] == '|') {
                zelle += '|';
            } else {
                zelle += c;
                zelle += z[i + 1];
            }
            ++i;
        } else if (c == '|') {
            r.emplace_back(getrimmt(zelle));
            zelle.clear();
        } else {
            zelle += c;
        }
    }
    // The last cell has no pipe after it here, so it is added separately. Even an empty line gives
    // one empty cell.
    r.emplace_back(getrimmt(zelle));
    return r;
}

std::optional<std::vector<Ausrichtung>> ausrichtungLesen(std::string_view zeile) {
    const auto t = getrimmt(zeile);
    // A leading pipe is optional in this line: "--- | ---" is accepted too.
    if (t.empty() || (t.front() != '|' && t.front() != ':' && t.front() != '-')) return std::nullopt;
    std::vector<Ausrichtung> r;
    for (const auto& z : zellen(t)) {
        // One unfit cell rejects the whole line. This also excludes empty cells, which makes
        // front() and back() below valid.
        if (!istAusrichtungsZelle(z)) return std::nullopt;
        const bool links = z.front() == ':', rechts = z.back() == ':';
        // "|:--|:-:|--:|" gives links, mitte, rechts; a plain "---" counts as links.
        r.push_back(links && rechts ? Ausrichtung::mitte : (rechts ? Ausrichtung::rechts : Ausrichtung::links));
    }
    return r;
}

std::optional<Punkt> punktLesen(std::string_view zeile, std::int64_t index) {
    // The indent is measured on the untrimmed line: a blank counts 1, a tab 4, and two make a
    // level. Three blanks give level 1, one tab gives level 2.
    std::int64_t breite = 0;
    for (char c : zeile) {
        if (c == ' ')
            breite += 1;
        else if (c == '\t')
            breite += 4;
        else
            break;
    }
    const auto t = getrimmt(zeile);
    Punkt p;
    p.ebene = breite / 2;
    p.zeile = index;
    // Must come before t[0] is read.
    if (t.empty()) return std::nullopt;
    if (markierung(t[0])) {
        const std::size_t a = leerUeberspringen(t, 1);
        // Without white space after the mark the line is no item, so "**fett**" or "-12 €" stays
        // ordinary text.
        if (a == 1) return std::nullopt;
        // A box needs white space and text after it, else it is the item's text.
        if (a + 3 < t.size() && t[a] == '[' && (t[a + 1] == ' ' || t[a + 1] == 'x' || t[a + 1] == 'X') &&
            t[a + 2] == ']' && leer(t[a + 3])) {
            p.erledigt = t[a + 1] != ' ';
            p.text = std::string(t.substr(leerUeberspringen(t, a + 3)));
            return p;
        }
        p.text = std::string(t.substr(a));
        return p;
    }
    std::size_t n = 0;
    while (n < t.size() && ziffer(t[n])) ++n;
    // A number needs "." or ")" directly after it; "12 Eier" is no item.
    if (n == 0 || n >= t.size() || (t[n] != '.' && t[n] != ')')) return std::nullopt;
    const std::size_t a = leerUeberspringen(t, n + 1);
    // "1.5 kg" ends here, since no white space follows the dot.
    if (a == n + 1) return std::nullopt;
    std::int64_t nummer = 0;
    const auto [ende, fehler] = std::from_chars(t.data(), t.data() + n, nummer);
    // A number too large for 64 bits leaves nummer empty, but the line is still an item.
    if (fehler == std::errc() && ende == t.data() + n) p.nummer = nummer;
    p.text = std::string(t.substr(a));
    return p;
}

// Accepts German notation and hands Dezimal a plain form: "-1.234,5 €" has the whole part "1.234"
// and the fraction "5", and is read as "-1234.5". Asterisks are dropped wherever they stand, so
// bold amounts count.
std::optional<Dezimal> euroBetrag(std::string_view zelle) {
    std::string ohneSterne;
    ohneSterne.reserve(zelle.size());
    for (char c : zelle)
        if (c != '*') ohneSterne += c;
    std::string_view t = getrimmt(ohneSterne);
    if (t.size() < euro.size() || t.substr(t.size() - euro.size()) != euro) return std::nullopt;
    // The sign takes several bytes in UTF-8, so it is cut by its byte length, not as one
    // character.
    t.remove_suffix(euro.size());
    while (!t.empty() && leer(t.back())) t.remove_suffix(1);
    std::size_t i = 0;
    const bool minus = i < t.size() && t[i] == '-';
    if (minus) ++i;
    const std::size_t start = i;
    while (i < t.size() && (ziffer(t[i]) || t[i] == '.')) ++i;
    const std::string_view ganz = t.substr(start, i - start);
    // The first character must be a digit, which refuses ".234 €" and also "- 5 €" with a blank
    // after the minus.
    if (ganz.empty() || !ziffer(ganz.front())) return std::nullopt;
    std::string ziffern;
    if (ganz.find('.') != std::string_view::npos) {
        // Groups of three after one to three leading digits.
        const std::size_t erste = ganz.find('.');
        const std::string_view gruppen = ganz.substr(erste);
        // "1234.567" fails because four digits lead, "1.23" because its group is too short. The
        // multiple of four also keeps gruppen[p + 3] within range below.
        if (erste > 3 || gruppen.size() % 4 != 0) return std::nullopt;
        for (std::size_t p = 0; p < gruppen.size(); p += 4)
            if (gruppen[p] != '.' || !ziffer(gruppen[p + 1]) || !ziffer(gruppen[p + 2]) || !ziffer(gruppen[p + 3]))
                return std::nullopt;
        for (char c : ganz)
            if (c != '.') ziffern += c;
    } else {
        ziffern = std::string(ganz);
    }
    std::string bruch = "0";
    if (i < t.size()) {
        if (t[i] != ',') return std::nullopt;
        const std::string_view b = t.substr(i + 1);
        // One or two decimals are allowed: "5,5 €" passes, "5, €" and "5,123 €" do not.
        if (b.empty() || b.size() > 2 || !ziffer(b[0]) || (b.size() == 2 && !ziffer(b[1]))) return std::nullopt;
        bruch = std::string(b);
    }
    return Dezimal::lesen((minus ? "-" : "") + ziffern + "." + bruch);
}

std::map<std::int64_t, Dezimal> spaltensummen(const std::vector<std::vector<std::string>>& zeilen,
                                              std::size_t breite) {
    std::map<std::int64_t, Dezimal> summen;
    for (std::size_t s = 0; s < breite; ++s) {
        Dezimal summe;
        bool irgendeine = false, alle = true;
        for (const auto& zeile : zeilen) {
            // Empty cells neither add to a sum nor spoil it: "5 €", "" and "2,50 €" give 7.50.
            if (s >= zeile.size() || zeile[s].empty()) continue;
            irgendeine = true;
            const auto betrag = euroBetrag(zeile[s]);
            // A single filled cell that is no euro amount, such as "offen", disqualifies the whole
            // column.
            if (!betrag) {
                alle = false;
                break;
            }
            summe += *betrag;
        }
        // A column with nothing but empty cells gets no entry instead of a sum of zero.
        if (irgendeine && alle) summen.emplace(static_cast<std::int64_t>(s), summe);
    }
    return summen;
}

std::vector<Block> lesen(std::string_view text) {
    const auto zs = Unicode::zeilenBisLF(text);
    std::vector<Block> bloecke;
    std::string absatz;
    bool imAbsatz = false;
    // Closes the open paragraph. The branches for other kinds call it before adding their own
    // block, otherwise the paragraph would come after what follows it in the text.
    auto leeren = [&] {
        if (!imAbsatz) return;
        bloecke.push_back(Block::absatz(std::move(absatz)));
        absatz.clear();
        imAbsatz = false;
    };
    std::size_t i = 0;
    while (i < zs.size()) {
        const auto t = getrimmt(zs[i]);
        if (t.empty()) {
            leeren();
            ++i;
        } else if (auto u = ueberschriftLesen(t)) {
            leeren();
            bloecke.push_back(Block::ueberschrift(u->ebene, std::move(u->text)));
            ++i;
        } else if (istTrenner(t)) {
            // Rules are tested before list items, because "* * *" would also pass as an item.
            leeren();
            bloecke.push_back(Block::trenner());
            ++i;
        } else if (t.front() == '|' && i + 1 < zs.size() && ausrichtungLesen(zs[i + 1])) {
            leeren();
            // tabelleLesen moves i past the table itself, so there is no step here.
            bloecke.push_back(Block::tabelleBlock(tabelleLesen(zs, i)));
        } else if (auto p = punktLesen(zs[i], static_cast<std::int64_t>(i))) {
            leeren();
            std::vector<Punkt> punkte{std::move(*p)};
            ++i;
            // Consecutive items form one list; a blank line or any line that is no item ends it
            // and is handled by the outer loop.
            while (i < zs.size()) {
                auto weiter = punktLesen(zs[i], static_cast<std::int64_t>(i));
                if (!weiter) break;
                punkte.push_back(std::move(*weiter));
                ++i;
            }
            bloecke.push_back(Block::liste(std::move(punkte)));
        } else {
            // Lines of a paragraph are trimmed but keep their breaks as LF.
            if (imAbsatz) absatz += '\n';
            absatz += t;
            imAbsatz = true;
            ++i;
        }
    }
    leeren();
    return bloecke;
}

std::vector<Gesamtsumme> gesamtsummen(const std::vector<Block>& bloecke) {
    // Gathers one title's total; vorkommen counts the summed columns that share the title.
    struct Lauf {
        Gesamtsumme summe;
        int vorkommen = 0;
    };
    std::vector<Lauf> laeufe;
    for (const auto& b : bloecke) {
        if (b.art != Block::Art::tabelle) continue;
        const auto& t = b.tabelle;
        for (const auto& [spalte, summe] : t.summen) {
            // Relies on the keys of summen being valid columns of kopf, as tabelleLesen makes
            // them.
            const auto s = static_cast<std::size_t>(spalte);
            const std::string& titel = t.kopf[s];
            Lauf* lauf = nullptr;
            for (auto& l : laeufe)
                if (l.summe.titel == titel) lauf = &l;
            if (!lauf) {
                laeufe.push_back(Lauf{Gesamtsumme{titel, Dezimal(), 0}, 0});
                // Taken after push_back, which may move the elements; the pointer is used only
                // within this pass.
                lauf = &laeufe.back();
            }
            lauf->summe.summe += summe;
            for (const auto& zeile : t.zeilen)
                if (s < zeile.size() && euroBetrag(zeile[s])) ++lauf->summe.anzahl;
            ++lauf->vorkommen;
        }
    }
    std::vector<Gesamtsumme> r;
    // A title found once is left out, since its total would just repeat the column sum. "Preis"
    // with 5 and 7 in two tables gives 12.
    for (auto& l : laeufe)
        if (l.vorkommen > 1) r.push_back(std::move(l.summe));
    return r;
}

std::string umschalten(std::string_view text, std::int64_t zeile) {
    const auto bereiche = zeilenBereiche(text);
    if (zeile < 0 || static_cast<std::size_t>(zeile) >= bereiche.size()) return std::string(text);
    const auto [anfang, ende] = bereiche[static_cast<std::size_t>(zeile)];
    const std::string_view z = text.substr(anfang, ende - anfang);
    for (std::size_t i = 0; i < z.size(); ++i) {
        if (!markierung(z[i])) continue;
        const std::size_t a = leerUeberspringen(z, i + 1);
        // The mark must be followed by white space and a complete box; the size test comes before
        // z[a + 2] is read.
        if (a == i + 1 || a + 2 >= z.size() || z[a] != '[' || z[a + 2] != ']') continue;
        const char c = z[a + 1];
        if (c != ' ' && c != 'x' && c != 'X') continue;
        // Only the box's one character changes; every line end stays as it is.
        std::string neu(text);
        // a counts from the start of the line, so anfang is added: in "x\n- [ ] y" the line starts
        // at 2 and a is 2, which gives byte 5. The text keeps its length, so other line positions
        // stay valid.
        neu[anfang + a + 1] = c == ' ' ? 'x' : ' ';
        return neu;
    }
    return std::string(text);
}

std::string textSetzen(std::string_view text, std::int64_t zeile, std::string_view neu) {
    const auto bereiche = zeilenBereiche(text);
    std::string einzeilig(neu);
    // A line break in the new text would split the item and shift the indexes of the lines after
    // it.
    for (char& c : einzeilig)
        if (c == '\n') c = ' ';
    const std::string_view n = getrimmt(einzeilig);
    if (zeile < 0 || static_cast<std::size_t>(zeile) >= bereiche.size() || n.empty()) return std::string(text);
    const auto [anfang, ende] = bereiche[static_cast<std::size_t>(zeile)];
    // The copy must live on, because t below points into it and the offset is computed from both
    // addresses.
    const std::string z(text.substr(anfang, ende - anfang));
    // What the reader takes for the item's text is replaced, nothing else: a box it reads as
    // text ("2. [X] zweitens") is text here too.
    const auto punkt = punktLesen(z, zeile);
    if (!punkt) return std::string(text);
    const std::string_view t = getrimmt(z);
    // Works because the item's text is the tail of the trimmed line. For "  - [x] Milch" t starts
    // at 2 with 11 bytes and the text has 5, so 2 + 11 - 5 = 8 is where "Milch" begins.
    const std::size_t bis = static_cast<std::size_t>(t.data() - z.data()) + t.size() - punkt->text.size();
    std::string aus(text);
    // Replaces up to the end of the line, so trailing white space goes too, while the line end
    // stays.
    aus.replace(anfang + bis, ende - anfang - bis, n);
    return aus;
}

}  // namespace Markdown
