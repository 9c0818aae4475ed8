/*
 * Works out which savings-plan contributions an account lacks and writes them into its file. Plans
 * parsed from the plan table are matched to the account by file name; those with a giro pattern
 * follow matching giro debits, the others a monthly due day. Both ways compare with the account's
 * bookings and with the rows collected so far in one shared list, so a contribution already there
 * is not added again. Booking runs this computation on the bytes handed to its change callback.
 * Renaming an account replaces single field spans in the plan file's raw bytes.
 */
#include "core/konten/Sparplaene.h"

#include <algorithm>
#include <cstdio>

#include "core/basis/CSV.h"
#include "core/basis/Werte.h"
#include "core/konten/ManuelleZeilen.h"
#include "core/ordner/Schreibweg.h"
#include "plattform/Dateikoordinator.h"

namespace {

constexpr std::size_t kontoBreite = 9;

bool gleicherMonat(const Tag& a, const Tag& b) { return a.jahr == b.jahr && a.monat == b.monat; }

// The counterparty cell tells the two kinds of contribution apart.
constexpr std::size_t gegenSpalte = 7;

// Short rows read as if padded with empty cells, so callers need no length check.
std::string zelle(const Zeile& z, std::size_t i) { return i < z.size() ? z[i] : std::string(); }

// "Beitrag" bookings of the plan's amount in the month of `tag`.
template <typename Bedingung>
bool beitragImMonat(const Konto& konto, const Tag& tag, const Dezimal& betrag, Bedingung weitere) {
    // Bookings without a date never count. The amount must be equal, but the day may differ: a
    // contribution due on the 1st and booked on the 3rd still counts as made.
    return std::any_of(konto.buchungen.begin(), konto.buchungen.end(), [&](const Buchung& b) {
        return b.datum && gleicherMonat(*b.datum, tag) && b.art() == "Beitrag" && b.betrag == betrag && weitere(b);
    });
}

// Rows produced in this call that already stand in the month of `tag`.
bool schonErzeugt(const std::vector<Zeile>& erzeugt, const Tag& tag) {
    return std::any_of(erzeugt.begin(), erzeugt.end(), [&](const Zeile& z) {
        auto d = Werte::datumLesen(zelle(z, 1));
        return d && gleicherMonat(*d, tag);
    });
}

Zeile beitragsZeile(const Konto& konto, const Tag& tag, const Sparplan& plan, bool giro, std::string_view giroName) {
    // At least nine cells, since the fixed positions up to 8 are written below; a wider account
    // header widens the row, and its further cells stay empty.
    Zeile z(std::max(kontoBreite, konto.tabelle->kopf.size()));
    if (konto.buchungen.empty())
        z[0] = konto.name();
    else
        z[0] = konto.buchungen.back().zellen.empty() ? std::string() : konto.buchungen.back().zellen.front();
    // The booking date and the second date cell get the same day.
    z[1] = Werte::datumText(tag);
    z[2] = z[1];
    z[3] = "Beitrag";
    z[4] = !plan.text.empty() ? plan.text : (giro ? "Einzahlung" : "Einzahlung (Sparplan)");
    z[5] = Werte::euroText(plan.betrag);
    z[6] = "EUR";
    z[gegenSpalte] = giro ? "Giro" : "Sparplan";
    // Only a mirrored contribution names the two accounts; a scheduled one leaves this cell empty.
    if (giro) z[8] = konto.name() + " | " + std::string(giroName);
    return z;
}

void giroBuchen(const Konto& konto, const Tag& heute, const std::vector<Konto>& giroKonten, const Sparplan& plan,
                std::vector<Zeile>& erzeugt) {
    struct Treffer {
        Tag tag;
        std::string name;
    };
    // Debits are gathered from all giro accounts first, because the one to keep in a month is
    // known only after sorting by day.
    std::vector<Treffer> treffer;
    // The debit is the contribution with its sign turned: a plan of 50 looks for bookings of -50.
    const Dezimal abbuchung = -plan.betrag;
    for (const Konto& giro : giroKonten) {
        const std::string name = giro.name();
        for (const Buchung& b : giro.buchungen) {
            // Both ends count: a debit on the plan's first day or on today's date is taken.
            if (!b.datum || b.betrag != abbuchung || *b.datum < plan.ab || *b.datum > heute) continue;
            if (b.beschreibung().find(plan.giroMuster) == std::string::npos) continue;
            treffer.push_back({*b.datum, name});
        }
    }
    // The earliest debit of a month comes first and wins. On the same day the stable sort keeps
    // the order of the giro accounts.
    std::stable_sort(treffer.begin(), treffer.end(), [](const Treffer& a, const Treffer& b) { return a.tag < b.tag; });
    for (const Treffer& t : treffer) {
        if (beitragImMonat(konto, t.tag, plan.betrag, [](const Buchung&) { return true; })) continue;
        // The account's bookings do not hold the rows of this call yet, so a second debit in the
        // same month has to be caught here.
        if (schonErzeugt(erzeugt, t.tag)) continue;
        erzeugt.push_back(beitragsZeile(konto, t.tag, plan, true, t.name));
    }
}

void terminBuchen(const Konto& konto, const Tag& heute, const Sparplan& plan, std::vector<Zeile>& erzeugt) {
    // Below 1 there is no valid due day; days past the end of a month are handled by the clamp in
    // the loop.
    if (plan.tag < 1 || plan.tag > 31) return;
    // A start so far back that the plan would span more months than it may books nothing at all.
    const std::int64_t monate = (heute.jahr - plan.ab.jahr) * 12 + (heute.monat - plan.ab.monat) + 1;
    // Both the first and the current month are counted: from November 2023 to February 2024 it is
    // 12 - 9 + 1 = 4.
    if (monate > Sparplaene::maxMonate) return;
    std::int64_t jahr = plan.ab.jahr, monat = plan.ab.monat;
    for (std::int64_t i = 0; i < Sparplaene::maxMonate; ++i) {
        // The day is clamped to the month's length: a plan for the 31st falls due on 29 February
        // 2024 and again on 31 March, as the clamp starts from the plan's day each time.
        const Tag faellig{jahr, monat, std::min(plan.tag, Tag::tageImMonat(jahr, monat))};
        if (faellig > heute) break;
        // The first month can have its due day before the plan starts: with a start on the 15th
        // and day 1, the first contribution is that of the next month.
        if (!(faellig < plan.ab)) {
            // With a plan text, only a booking that carries it in its description or counterparty
            // counts, so two plans of equal amount can share an account and a month.
            const bool gebucht = beitragImMonat(konto, faellig, plan.betrag, [&](const Buchung& b) {
                return plan.text.empty() || b.beschreibung().find(plan.text) != std::string::npos ||
                       b.gegenpartei().find(plan.text) != std::string::npos;
            });
            const std::string datum = Werte::datumText(faellig);
            // Unlike the giro way, this compares the exact day, not the month, with the rows of
            // this call.
            const bool doppelt = std::any_of(erzeugt.begin(), erzeugt.end(),
                                             [&](const Zeile& z) { return zelle(z, 1) == datum; });
            if (!gebucht && !doppelt) erzeugt.push_back(beitragsZeile(konto, faellig, plan, false, {}));
        }
        if (++monat > 12) {
            monat = 1;
            ++jahr;
        }
    }
}

// Field spans of one CSV text, record by record, with the unquoted value of each field.
struct Feld {
    // The span covers the raw field with its quotes, from the first byte to one past the last; the
    // value is what stands inside.
    std::size_t anfang, ende;
    std::string wert;
};

// Calls `nimm(feldIndex, feld)` for every field; quotes as the reader takes them.
template <typename Nimm>
void felderDurchgehen(std::string_view text, char trenner, std::size_t start, Nimm nimm) {
    std::size_t p = start;
    std::size_t index = 0;
    // The end of the text is let in once, so that a separator at the very end still reports its
    // empty last field: "a;" gives "a" and "".
    while (p <= text.size()) {
        Feld f{p, p, {}};
        if (p < text.size() && text[p] == '"') {
            ++p;
            while (p < text.size()) {
                if (text[p] == '"') {
                    // A doubled quote is one quote in the value and does not close the field.
                    if (p + 1 < text.size() && text[p + 1] == '"') {
                        f.wert += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                f.wert += text[p++];
            }
        }
        // Text after a closing quote, or the whole unquoted field.
        while (p < text.size() && text[p] != trenner && text[p] != '\r' && text[p] != '\n') f.wert += text[p++];
        f.ende = p;
        nimm(index, f);
        if (p >= text.size()) break;
        if (text[p] == trenner) {
            ++p;
            ++index;
            continue;
        }
        // CR LF ends one record, not two.
        if (text[p] == '\r' && p + 1 < text.size() && text[p + 1] == '\n') ++p;
        ++p;
        index = 0;
        // A line break at the end of the text opens no further record.
        if (p == text.size()) break;
    }
}

std::string feldSchreiben(std::string_view wert, char trenner) {
    // A semicolon forces quotes even when the file's separator is another character.
    if (wert.find_first_of(";\"\r\n") == std::string_view::npos && wert.find(trenner) == std::string_view::npos)
        return std::string(wert);
    std::string r = "\"";
    for (char c : wert) {
        if (c == '"') r += '"';
        r += c;
    }
    return r + "\"";
}

}  // namespace

std::vector<Sparplan> Sparplaene::lesen(const KontenOrdner& ordner) {
    try {
        auto tabelle = KontenOrdner::tabelleAusUrl(ordner.kontenUrl() / std::string(dateiname), {"File", "Betrag"});
        return tabelle ? ausTabelle(*tabelle) : std::vector<Sparplan>{};
    } catch (const std::exception&) {
        return {};  // a plan file that cannot be read books nothing
    }
}

std::vector<Sparplan> Sparplaene::ausTabelle(const Tabelle& t) {
    const auto datei = t.spaltenIndex("File"), betrag = t.spaltenIndex("Betrag"), tag = t.spaltenIndex("Tag"),
               ab = t.spaltenIndex("Ab");
    // Four columns are required; without "Text" or "Giro" the plans are still read, with those
    // fields empty.
    if (!datei || !betrag || !tag || !ab) return {};
    const auto text = t.spaltenIndex("Text"), giro = t.spaltenIndex("Giro");
    // The highest required index decides whether a row is long enough for all four cells.
    const std::size_t noetig = std::max({*datei, *betrag, *tag, *ab});
    std::vector<Sparplan> plaene;
    for (const Zeile& z : t.zeilen) {
        if (z.size() <= noetig) continue;
        // The file name is used to find an account; nothing but a bare name may stand there.
        if (!KontenOrdner::istZulaessigerName(z[*datei])) continue;
        const auto tagWert = Werte::ganzzahl(z[*tag]);
        const auto d = Werte::datumLesen(z[*ab]);
        if (!tagWert || *tagWert < 1 || *tagWert > 31 || !d) continue;
        Sparplan p;
        p.datei = z[*datei];
        const auto norm = Werte::betragNormalisieren(z[*betrag]);
        p.betrag = norm ? Werte::dezimal(*norm).value_or(Dezimal()) : Dezimal();
        p.tag = *tagWert;
        p.ab = *d;
        if (text && *text < z.size()) p.text = z[*text];
        if (giro && *giro < z.size()) p.giroMuster = z[*giro];
        plaene.push_back(std::move(p));
    }
    return plaene;
}

Tabelle Sparplaene::alsTabelle(const std::vector<Sparplan>& plaene) {
    Tabelle t;
    t.kopf = {"File", "Betrag", "Tag", "Ab", "Text", "Giro"};
    t.bom = true;
    t.zeilenende = "\r\n";
    for (const Sparplan& p : plaene)
        t.zeilen.push_back(
            {p.datei, Werte::euroText(p.betrag), std::to_string(p.tag), Werte::datumText(p.ab), p.text, p.giroMuster});
    return t;
}

std::vector<Zeile> Sparplaene::einzahlungenBuchen(const Konto& konto, const Tag& heute,
                                                  const std::vector<Konto>& giroKonten,
                                                  const std::vector<Sparplan>& plaene) {
    std::vector<Zeile> erzeugt;
    // Giro plans run first, so the scheduled plans after them see the mirrored rows and skip a due
    // day that already has one.
    for (const Sparplan& p : plaene)
        if (!p.giroMuster.empty() && p.datei == konto.dateiname) giroBuchen(konto, heute, giroKonten, p, erzeugt);
    for (const Sparplan& p : plaene)
        if (p.giroMuster.empty() && p.datei == konto.dateiname) terminBuchen(konto, heute, p, erzeugt);
    if (konto.geschlossen) {
        // Without a last booking day a closed account keeps none of the rows.
        const auto letzter = konto.letztesDatum();
        std::erase_if(erzeugt, [&](const Zeile& z) {
            auto d = Werte::datumLesen(zelle(z, 1));
            return !letzter || !d || *d > *letzter;
        });
    }
    return erzeugt;
}

bool Sparplaene::buchen(const KontenOrdner& ordner, std::string_view datei, const Tag& heute,
                        const std::vector<Konto>& giroKonten, const std::vector<Sparplan>& plaene,
                        std::chrono::system_clock::time_point jetzt) {
    const auto a = ordner.aendern(
        datei, KontenOrdner::Bereich::konten,
        [&](const std::optional<std::string>& bytes) {
            KontenOrdner::Fassung f;
            // The change description is returned untouched here and when no row is due; only the
            // end of the callback asks for a write.
            if (!bytes) return f;
            // Kept unchanged beside the working table, because the writer below gets both the old
            // form and the edited table.
            const Tabelle form = CSV::lesen(*bytes, Konto::kopfSpalten());
            Konto konto = Konto::ausTabelle(std::string(datei), form);
            auto zeilen = einzahlungenBuchen(konto, heute, giroKonten, plaene);
            if (zeilen.empty()) return f;
            // Each row goes into the table as the rows before left it. The bookings are let go first,
            // so that the table is taken over instead of copied.
            konto.buchungen.clear();
            Tabelle tabelle = std::move(konto.tabelle.bearbeiten());
            for (Zeile& z : zeilen) {
                // Chosen before the row is moved away; the view points to a literal and so
                // outlives the temporary cell.
                const std::string_view marke = zelle(z, gegenSpalte) == "Giro" ? "Giro" : "Sparplan";
                tabelle = ManuelleZeilen::einfuegen(std::move(tabelle), std::move(z), marke);
            }
            f.art = KontenOrdner::Fassung::Art::schreiben;
            f.bytes = CSV::schreibenWie(tabelle, *bytes, form, Konto::kopfSpalten());
            return f;
        },
        jetzt);
    return a.geaendert;
}

std::optional<std::string> Sparplaene::kontoUmbenennen(std::string_view bytes, std::string_view alt,
                                                       std::string_view neu) {
    Tabelle t;
    try {
        t = CSV::lesen(bytes, {"File"});
    } catch (const std::exception&) {
        return std::nullopt;  // a file that does not read names no account
    }
    const auto spalte = t.spaltenIndex("File");
    if (!spalte) return std::nullopt;
    // Spans are offsets into the raw bytes, so a byte order mark is skipped here, or it would
    // become part of the first field's value.
    const std::size_t start = t.bom && bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    std::vector<Feld> ersetzen;
    felderDurchgehen(bytes, t.trenner, start, [&](std::size_t index, const Feld& f) {
        // The unquoted value is compared as a whole, so a name that merely contains the old one
        // stays.
        if (index == *spalte && f.wert == alt) ersetzen.push_back(f);
    });
    if (ersetzen.empty()) return std::nullopt;
    std::string aus;
    aus.reserve(bytes.size());
    std::size_t p = 0;
    // The spans come in ascending order without overlap; the bytes between them are copied as they
    // are.
    for (const Feld& f : ersetzen) {
        aus.append(bytes.substr(p, f.anfang - p));
        aus += feldSchreiben(neu, t.trenner);
        p = f.ende;
    }
    aus.append(bytes.substr(p));
    return aus;
}

bool Sparplaene::kontoUmbenennen(const KontenOrdner& ordner, std::string_view alt, std::string_view neu) {
    // Starts from the folder's template and overrides only what this file needs.
    Schreibweg::Auftrag a = ordner.vorlage;
    a.ziel = ordner.kontenUrl() / std::string(dateiname);
    a.form = Schreibweg::Form::tabelle;
    a.maxBytes = KontenOrdner::maxDateiGroesse;
    a.kopfSpalten = {"File"};
    // A folder already set in the template takes precedence over the backup folder.
    if (!a.verlustOrdner && !ordner.sicherungen.empty()) a.verlustOrdner = ordner.sicherungen;
    a.aendern = [&](const std::optional<std::string>& platte) -> std::optional<std::string> {
        return platte ? kontoUmbenennen(*platte, alt, neu) : std::nullopt;
    };
    return Schreibweg::aendern(a).geschrieben;
}
