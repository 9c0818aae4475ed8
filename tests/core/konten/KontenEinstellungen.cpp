/*
 * Checks the settings kept per account file: kind, archived flag, payout and pension factor. They
 * are read from a table, matched with the accounts that exist, reordered, grouped for display,
 * changed and written back. Entries are found by exact file name, and a file may have more than
 * one entry, so several tests use duplicates to pin which entry a method touches. The last test
 * makes random files and shows that one change leaves the other lines of the text as they were.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/basis/CSV.h"
#include "core/konten/KontenEinstellungen.h"

namespace {

// Takes a decimal point, unlike the files, which use a comma. The result is dereferenced without a
// check, so the text must be a valid number.
Dezimal d(const char* t) { return *Dezimal::lesen(t); }

Tabelle tabelle(Zeile kopf, std::vector<Zeile> zeilen) {
    Tabelle t;
    t.kopf = std::move(kopf);
    t.zeilen = std::move(zeilen);
    return t;
}

// The row with "Konto geschlossen" makes the account closed, which later puts it into the archive
// group without any entry of its own.
Konto konto(const std::string& name, bool geschlossen = false) {
    Tabelle t = Konto::neueTabelle();
    if (geschlossen) t.zeilen.push_back({"K", "01.01.12024 (Mo)", "", "", "Konto geschlossen"});
    return Konto::ausTabelle(name, t);
}

std::vector<std::string> dateien(const std::vector<KontoEinstellung>& e) {
    std::vector<std::string> r;
    for (const auto& x : e) r.push_back(x.datei);
    return r;
}

// Payout and factor stay unset, which is not the same as a default payout or a factor of zero.
KontoEinstellung eintrag(std::string datei, Kontoart art, bool archiviert = false) {
    return KontoEinstellung{std::move(datei), art, archiviert, std::nullopt, std::nullopt};
}

}  // namespace

// The kind comes from parts of the file name, and where several fit, their rank decides.
// "Sparkasse" makes an account sparen even with "Giro" in the name, "Depot-Rente" is a depot, and
// "Kreditkarte" is not taken for a kredit although it contains that word.
TEST(KontenEinstellungen, ArtAusDateiname) {
    struct Fall {
        const char* name;
        Kontoart art;
    } faelle[] = {
        {"Konto_Sparkasse_Giro_Haushalt.csv", Kontoart::sparen},
        {"Konto_Commerzbank_Mastercard_Haushalt.csv", Kontoart::kreditkarte},
        {"Konto_Bank_TG_Haushalt.csv", Kontoart::sparen},
        {"Konto_Bank_Baudarlehen_Haushalt.csv", Kontoart::kredit},
        {"Konto_Versicherung_LV_Haushalt.csv", Kontoart::rente},
        {"Konto_Bank_Depot-Rente_Haushalt.csv", Kontoart::depot},
        {"Konto_Bank_Giro_Haushalt.csv", Kontoart::giro},
        {"Konto_Bank_Kreditkarte_X.csv", Kontoart::kreditkarte},
        {"Konto_VISA_X.csv", Kontoart::kreditkarte},
        {"Konto_Bank_Ratenkredit_X.csv", Kontoart::kredit},
    };
    for (const auto& f : faelle) EXPECT_EQ(kontoartAusDateiname(f.name), f.art) << f.name;

    // A known type beats the file name. It must match exactly: "sparen" in lower case and "
    // Kredit" with a blank are unknown, so the file name decides and gives giro and sparen.
    EXPECT_EQ(kontoartAusTyp("Darlehen", "Konto_Bank_Giro.csv"), Kontoart::kredit);
    EXPECT_EQ(kontoartAusTyp("Sparen", "Konto_Bank_Giro.csv"), Kontoart::sparen);
    EXPECT_EQ(kontoartAusTyp("sparen", "Konto_Bank_Giro.csv"), Kontoart::giro);
    EXPECT_EQ(kontoartAusTyp(" Kredit", "Konto_Bank_Tagesgeld.csv"), Kontoart::sparen);
    for (Kontoart a : alleKontoarten) EXPECT_EQ(kontoartAusRohwert(rohwert(a)), a);
    EXPECT_EQ(gruppenTitel(Kontoart::kredit), "Kredite");
    EXPECT_EQ(symbol(Kontoart::depot), "chart.line.uptrend.xyaxis");
    EXPECT_EQ(auszahlungsartAusRohwert("Einmalig"), Auszahlungsart::einmalig);
    EXPECT_EQ(auszahlungsartAusRohwert("einmalig"), std::nullopt);
}

// Header names are matched without regard to case or outer blanks, but values are stricter. "yes"
// and " x" do not archive, "rente" is no payout, and the unknown type "giro" falls back to the
// file name. An empty factor means none, while a single blank reads as zero.
TEST(KontenEinstellungen, LesenMitAbweichungen) {
    // Columns in another order and case, one extra column, short and empty rows.
    const Tabelle t = tabelle({"rentenfaktor", "archived", "Extra", " FILE ", "type", "Payout"},
                              {{"35,125", "X", "", "Konto_A_Rente.csv", "Darlehen", "Einmalig"},
                               {"", "ja", "", "Konto_B_Giro.csv", "giro", "Rente"},
                               {" ", "yes", "", "Konto_C_Tagesgeld.csv", "Giro", "rente"},
                               {"", "1", "", ""},
                               {"", "TRUE"},
                               {"1.234,50", " x", "", "Konto_C_Tagesgeld.csv"}});
    const auto e = KontenEinstellungen::lesen(t).eintraege;
    // The two rows without a file name are dropped. Both rows for Konto_C_Tagesgeld.csv stay as
    // separate entries, and the last one, too short to have a type, gets sparen from its name.
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0], (KontoEinstellung{"Konto_A_Rente.csv", Kontoart::kredit, true, Auszahlungsart::einmalig, d("35.125")}));
    EXPECT_EQ(e[1], (KontoEinstellung{"Konto_B_Giro.csv", Kontoart::giro, true, Auszahlungsart::rente, std::nullopt}));
    EXPECT_EQ(e[2], (KontoEinstellung{"Konto_C_Tagesgeld.csv", Kontoart::giro, false, std::nullopt, Dezimal()}));
    EXPECT_EQ(e[3], (KontoEinstellung{"Konto_C_Tagesgeld.csv", Kontoart::sparen, false, std::nullopt, d("1234.5")}));
    // Without a File column no row can be tied to an account, so nothing is read.
    EXPECT_TRUE(KontenEinstellungen::lesen(tabelle({"Type", "Archived"}, {{"Giro", "x"}})).eintraege.empty());
}

TEST(KontenEinstellungen, Schreiben) {
    KontenEinstellungen e{{eintrag("Konto_A.csv", Kontoart::giro, true), eintrag("Konto_B;C.csv", Kontoart::kredit)}};
    EXPECT_EQ(CSV::schreiben(e.schreiben()),
              "\xEF\xBB\xBF"
              "File;Type;Archived\r\nKonto_A.csv;Giro;x\r\n\"Konto_B;C.csv\";Kredit;\r\n");
    // One entry with a payout is enough to add the Payout column; the other entry gets an empty
    // cell there. Rentenfaktor follows the same rule below.
    e.eintraege[1].auszahlung = Auszahlungsart::einmalig;
    EXPECT_EQ(e.schreiben().kopf, (Zeile{"File", "Type", "Archived", "Payout"}));
    e.eintraege[0].rentenfaktor = d("35.125");
    e.eintraege[1].rentenfaktor = d("1234.5");
    const Tabelle t = e.schreiben();
    EXPECT_EQ(t.kopf, (Zeile{"File", "Type", "Archived", "Payout", "Rentenfaktor"}));
    // Factors are written with two decimals and rounded, so 35.125 becomes "35,13" and reads back
    // as 35.13. 1234.5 fits into two decimals and survives the round trip, which is why the second
    // entry compares equal as a whole.
    EXPECT_EQ(t.zeilen[0], (Zeile{"Konto_A.csv", "Giro", "x", "", "35,13"}));
    EXPECT_EQ(t.zeilen[1], (Zeile{"Konto_B;C.csv", "Kredit", "", "Einmalig", "1.234,50"}));
    const auto zurueck = KontenEinstellungen::lesen(CSV::lesen(CSV::schreiben(t))).eintraege;
    EXPECT_EQ(zurueck[0].rentenfaktor, d("35.13"));
    EXPECT_EQ(zurueck[1], e.eintraege[1]);
    EXPECT_EQ(CSV::schreiben(KontenEinstellungen{}.schreiben()), "\xEF\xBB\xBF" "File;Type;Archived\r\n");
}

// Abgleichen keeps the entries in their order, duplicates included, and drops Konto_Weg.csv, which
// has no account. Accounts without an entry follow at the end, sorted by name and not in the order
// of konten, with the kind taken from the file name.
TEST(KontenEinstellungen, AbgleichenUndNeuOrdnen) {
    const std::vector<Konto> konten = {konto("Konto_b_Giro.csv"), konto("Konto_Z_Giro.csv"), konto("Konto_A_Giro.csv"),
                                       konto("Konto_Bank_Tagesgeld.csv")};
    const KontenEinstellungen e{{eintrag("Konto_Bank_Tagesgeld.csv", Kontoart::giro),
                                 eintrag("Konto_Weg.csv", Kontoart::giro), eintrag("Konto_Z_Giro.csv", Kontoart::kredit),
                                 eintrag("Konto_Bank_Tagesgeld.csv", Kontoart::rente)}};
    const auto a = e.abgleichen(konten);
    EXPECT_EQ(dateien(a), (std::vector<std::string>{"Konto_Bank_Tagesgeld.csv", "Konto_Z_Giro.csv",
                                                    "Konto_Bank_Tagesgeld.csv", "Konto_A_Giro.csv",
                                                    "Konto_b_Giro.csv"}));
    EXPECT_EQ(a[3], eintrag("Konto_A_Giro.csv", Kontoart::giro));
    EXPECT_EQ(a[2].art, Kontoart::rente);

    // Only the places held by the named accounts are dealt out again. After matching,
    // Konto_Z_Giro.csv is at index 1 and Konto_b_Giro.csv at index 4; the list names b first, so b
    // gets 1 and Z gets 4. Konto_Fehlt.csv is ignored, and the rest keep their places.
    const auto n = e.neuOrdnen({"Konto_b_Giro.csv", "Konto_Fehlt.csv", "Konto_Z_Giro.csv"}, konten);
    EXPECT_EQ(dateien(n), (std::vector<std::string>{"Konto_Bank_Tagesgeld.csv", "Konto_b_Giro.csv",
                                                    "Konto_Bank_Tagesgeld.csv", "Konto_A_Giro.csv",
                                                    "Konto_Z_Giro.csv"}));
    // The whole entry moves, so the kind kredit arrives with its account at the new place.
    EXPECT_EQ(n[4].art, Kontoart::kredit);
    // With a name given twice the entries come back untouched, not even matched with the accounts:
    // Konto_Weg.csv is still there and Konto_A_Giro.csv is not added.
    EXPECT_EQ(e.neuOrdnen({"Konto_A_Giro.csv", "Konto_A_Giro.csv"}, konten), e.eintraege);
}

// The order of the groups does not follow the entries: Giro comes before Kreditkarte although the
// Visa entry is first. Konto_Bank_Depot.csv has no entry and is grouped by the kind from its name.
// Sparen gets no group, since its only entry has no account, and an account with two entries is
// listed twice.
TEST(KontenEinstellungen, Gruppen) {
    const std::vector<Konto> konten = {konto("Konto_Bank_Giro.csv"), konto("Konto_Bank_Visa.csv"),
                                       konto("Konto_Alt_Giro.csv"), konto("Konto_Zu_Giro.csv", true),
                                       konto("Konto_Bank_Depot.csv")};
    const KontenEinstellungen e{{eintrag("Konto_Bank_Visa.csv", Kontoart::kreditkarte),
                                 eintrag("Konto_Alt_Giro.csv", Kontoart::giro, true),
                                 eintrag("Konto_Bank_Giro.csv", Kontoart::giro),
                                 eintrag("Konto_Bank_Giro.csv", Kontoart::giro),
                                 eintrag("Konto_Weg.csv", Kontoart::sparen)}};
    const auto g = e.gruppen(konten);
    std::vector<std::pair<std::string, std::vector<std::string>>> ist;
    for (const auto& gruppe : g) {
        std::vector<std::string> namen;
        for (const auto& k : gruppe.konten) namen.push_back(k.dateiname);
        ist.emplace_back(gruppe.titel, namen);
    }
    const std::vector<std::pair<std::string, std::vector<std::string>>> erwartet = {
        {"Giro", {"Konto_Bank_Giro.csv", "Konto_Bank_Giro.csv"}},
        {"Kreditkarte", {"Konto_Bank_Visa.csv"}},
        {"Depots", {"Konto_Bank_Depot.csv"}},
        {"Archiv", {"Konto_Alt_Giro.csv", "Konto_Zu_Giro.csv"}},
    };
    EXPECT_EQ(ist, erwartet);
    // The archive comes last and has no kind, because it mixes accounts of any kind that are
    // archived by their entry or closed.
    EXPECT_EQ(g.back().art, std::nullopt);
    EXPECT_EQ(g.front().art, Kontoart::giro);
    EXPECT_TRUE(KontenEinstellungen{}.gruppen({}).empty());
}

TEST(KontenEinstellungen, EinzelneWerte) {
    const KontenEinstellungen e{{eintrag("Konto_A.csv", Kontoart::giro), eintrag("Konto_A.csv", Kontoart::sparen)}};
    // An unset payout is reported as rente, while an unset factor stays empty, so callers must
    // handle a missing factor themselves.
    EXPECT_EQ(e.auszahlung("Konto_A.csv"), Auszahlungsart::rente);
    EXPECT_EQ(e.rentenfaktor("Konto_A.csv"), std::nullopt);

    // The setters return changed settings, which allows chaining; a result that is not kept is
    // lost. With two entries for one file only the first is changed.
    const auto f = e.rentenfaktorSetzen("Konto_A.csv", d("30")).auszahlungSetzen("Konto_A.csv", Auszahlungsart::einmalig);
    EXPECT_EQ(f.rentenfaktor("Konto_A.csv"), d("30"));
    EXPECT_EQ(f.auszahlung("Konto_A.csv"), Auszahlungsart::einmalig);
    EXPECT_EQ(f.eintraege[1], e.eintraege[1]);
    EXPECT_EQ(e.eintraege[0].rentenfaktor, std::nullopt);  // the argument stays as it was

    // Setting a value for an account without an entry appends one. For Konto_Bank_LV_X.csv only
    // the factor is given, so its kind rente comes from the file name. Renaming, unlike the
    // setters, changes both entries of Konto_A.csv.
    const auto g = e.artSetzen("Konto_Neu_Tagesgeld.csv", Kontoart::kredit)
                       .rentenfaktorSetzen("Konto_Bank_LV_X.csv", d("1"))
                       .umbenennen("Konto_A.csv", "Konto_B.csv");
    ASSERT_EQ(g.eintraege.size(), 4u);
    EXPECT_EQ(g.eintraege[0].datei, "Konto_B.csv");
    EXPECT_EQ(g.eintraege[1].datei, "Konto_B.csv");
    EXPECT_EQ(g.eintraege[2], eintrag("Konto_Neu_Tagesgeld.csv", Kontoart::kredit));
    EXPECT_EQ(g.eintraege[3], (KontoEinstellung{"Konto_Bank_LV_X.csv", Kontoart::rente, false, std::nullopt, d("1")}));
    EXPECT_EQ(g.umbenennen("konto_b.csv", "X").eintraege, g.eintraege);
}

// Random files (columns in any order, unknown ones among them, spellings the reader accepts, LF
// or CRLF) and one random change of one entry's field: only that entry's line differs, and it
// reads back with the new value while every other entry reads as before.
TEST(KontenEinstellungen, EineAenderungBeruehrtNurIhreZeile) {
    // The seed differs on every run and is printed with a failure; putting that number here
    // replays the same rounds.
    const unsigned seed = std::random_device{}();
    std::mt19937 zufall(seed);
    // Returns a copy of a random element. The list must not be empty, since size() - 1 would wrap
    // around to a huge upper bound.
    auto wahl = [&](auto const& liste) { return liste[std::uniform_int_distribution<std::size_t>(0, liste.size() - 1)(zufall)]; };
    const std::vector<std::string> spalten = {"File", "Type", "Archived", "Payout", "Rentenfaktor", "Farbe2", "Notiz"};
    const std::vector<std::string> arten = {"Giro", "Sparen", "Kredit", "Depot", "Rente", "Kreditkarte", "Tagesgeld"};
    const std::vector<std::string> archiv = {"", "x", "ja", "1", "true", "nein"};
    const std::vector<std::string> auszahlung = {"", "Rente", "Einmalig"};
    const std::vector<std::string> faktor = {"", "31,2", "4,50", "1.000,00", "7"};
    const std::vector<std::string> frei = {"", "blau", "\"a;b\"", " x "};
    for (int runde = 0; runde < 300; ++runde) {
        std::vector<std::string> kopf = spalten;
        // File stays in the first column; only the columns after it are shuffled.
        std::shuffle(kopf.begin() + 1, kopf.end(), zufall);
        const std::string ende = zufall() % 2 ? "\r\n" : "\n";
        std::string text;
        for (std::size_t i = 0; i < kopf.size(); ++i) text += (i ? ";" : "") + kopf[i];
        text += ende;
        const int zeilen = 1 + static_cast<int>(zufall() % 6);
        for (int z = 0; z < zeilen; ++z) {
            for (std::size_t i = 0; i < kopf.size(); ++i) {
                const std::string& s = kopf[i];
                text += i ? ";" : "";
                // Numbered file names make the entries distinct, and since no row lacks one, none
                // is dropped when reading. Entry k therefore belongs to line k + 1 of the text,
                // after the header. None of the cell values contains a line break, so the text can
                // be split into lines later.
                text += s == "File" ? "Konto_" + std::to_string(z) + ".csv"
                        : s == "Type" ? wahl(arten)
                        : s == "Archived" ? wahl(archiv)
                        : s == "Payout" ? wahl(auszahlung)
                        : s == "Rentenfaktor" ? wahl(faktor)
                                        : wahl(frei);
            }
            text += ende;
        }
        const std::vector<std::string> kopfSpalten = {"File", "Type"};
        const Tabelle form = CSV::lesen(text, kopfSpalten);
        const KontenEinstellungen vorher = KontenEinstellungen::lesen(form);
        KontenEinstellungen nachher = vorher;
        // There is at least one row, so the remainder is never taken by zero.
        const std::size_t k = zufall() % vorher.eintraege.size();
        KontoEinstellung& e = nachher.eintraege[k];
        // Each case picks a value that differs from the old one, so there is a real change to
        // write. Both factors, 12.5 and 3, fit into two decimals and read back without rounding.
        switch (zufall() % 4) {
            case 0: e.art = e.art == Kontoart::kredit ? Kontoart::depot : Kontoart::kredit; break;
            case 1: e.archiviert = !e.archiviert; break;
            case 2: e.auszahlung = e.auszahlung == Auszahlungsart::einmalig ? Auszahlungsart::rente : Auszahlungsart::einmalig; break;
            default: e.rentenfaktor = e.rentenfaktor == d("12.5") ? d("3") : d("12.5"); break;
        }
        // The original text and its parsed form go along with the changed table so that untouched
        // lines keep their own spelling, for example "ja" for archived or "31,2" as a factor,
        // instead of the normal written form.
        const std::string neu =
            CSV::schreibenWie(KontenEinstellungen::aenderungAnwenden(form, vorher, nachher), text, form, kopfSpalten);
        SCOPED_TRACE("Seed " + std::to_string(seed) + ", Runde " + std::to_string(runde) + "\n" + text + "->\n" + neu);
        // Splits at the line feed only and leaves a carriage return in the line, so a changed line
        // ending shows up as a difference. A final line feed adds no empty last line.
        const auto zeilenVon = [](const std::string& t) {
            std::vector<std::string> r;
            for (std::size_t p = 0, q; p < t.size(); p = q + 1) {
                q = t.find('\n', p);
                if (q == std::string::npos) q = t.size();
                r.push_back(t.substr(p, q - p));
            }
            return r;
        };
        const auto alt = zeilenVon(text), jetzt = zeilenVon(neu);
        ASSERT_EQ(alt.size(), jetzt.size());
        for (std::size_t i = 0; i < alt.size(); ++i)
            if (i != k + 1) ASSERT_EQ(alt[i], jetzt[i]) << "Zeile " << i;
        // The changed line is left out of the comparison above, so its line ending is checked here
        // on its own.
        EXPECT_EQ(jetzt[k + 1].ends_with('\r'), ende == "\r\n");
        EXPECT_EQ(KontenEinstellungen::lesen(CSV::lesen(neu, kopfSpalten)), nachher);
    }
}
