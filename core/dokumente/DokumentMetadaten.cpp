/*
 * Collects displayable facts about a file, chosen by its extension. abschnitte picks at most one
 * content reader for text, table, PDF, office or media files and then adds the file manager's tags
 * as a last section. Each reader returns nothing when the file is too large, unreadable or has no
 * facts to show, so a failure costs only its own section. The formatting helpers turn numbers,
 * dates and durations into German display text, and xmlWert pulls single values out of office XML
 * without a full parser.
 */
#include "core/dokumente/DokumentMetadaten.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <set>
#include <system_error>

#include "core/basis/Tabelle.h"
#include "core/basis/Unicode.h"
#include "core/basis/XLSX.h"
#include "core/dokumente/Dateiart.h"
#include "core/dokumente/Dateimarken.h"
#include "core/dokumente/GitVerlauf.h"
#include "core/dokumente/Mediendatei.h"
#include "core/dokumente/PdfDatei.h"
#include "plattform/Dateikoordinator.h"

namespace fs = std::filesystem;

namespace DokumentMetadaten {

namespace {

using Zeilen = std::vector<std::pair<std::string, std::string>>;

std::optional<std::uintmax_t> groesse(const fs::path& p) {
    std::error_code ec;
    const auto g = fs::file_size(p, ec);
    if (ec) return std::nullopt;
    return g;
}

std::optional<std::string> lesenBis(const fs::path& p, std::uintmax_t grenze) {
    const auto g = groesse(p);
    // The limit itself is already too large: a file of exactly grenze bytes is refused. The read
    // gets the same bound, grenze - 1, because the file may change after its size was taken.
    if (!g || *g >= grenze) return std::nullopt;
    try {
        return Dateikoordinator::lesen(p, static_cast<std::size_t>(grenze - 1));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// These are the code points with the Unicode White_Space property. The zero-width space U+200B is
// not among them, so it does not split a word.
bool istLeer(char32_t c) {
    // White space and line breaks end a word.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == 0x85 || c == 0xA0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

std::optional<Abschnitt> tabelleFakten(const fs::path& p) {
    const auto bytes = lesenBis(p, maxCsvBytes);
    if (!bytes) return std::nullopt;
    try {
        const Tabelle t = Tabelle::ausDaten(*bytes);
        std::string kopf;
        // Only the first eight headings are listed; a table with nine or more gets an ellipsis
        // after them, while the column count above stays complete.
        for (std::size_t i = 0; i < t.kopf.size() && i < 8; ++i) kopf += (i ? ", " : "") + std::string(t.kopf[i]);
        if (t.kopf.size() > 8) kopf += " \u2026";
        return Abschnitt{"Tabelle",
                         {{"Zeilen", anzahl(static_cast<std::int64_t>(t.zeilen.size()))},
                          {"Spalten", anzahl(static_cast<std::int64_t>(t.kopf.size()))},
                          {"Kopf", kopf}}};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<Abschnitt> pdfFakten(const fs::path& p) {
    const auto pdf = PdfDatei::lesen(p);
    if (!pdf) return std::nullopt;
    Abschnitt a{"PDF", {}};
    // A locked PDF shows no page count; its other facts are still listed where present.
    if (!pdf->gesperrt) a.werte.emplace_back("Seiten", anzahl(pdf->seiten));
    if (pdf->seitengroesse) {
        char text[64];
        // PDF sizes are in points, 72 to the inch, and an inch is 25.4 mm: 595 points give 209.9,
        // shown as 210 mm.
        std::snprintf(text, sizeof text, "%.0f \u00d7 %.0f mm", pdf->seitengroesse->first / 72 * 25.4,
                      pdf->seitengroesse->second / 72 * 25.4);
        a.werte.emplace_back("Seitengr\u00f6\u00dfe", text);
    }
    // Pointers to the fields keep the texts from being copied into this temporary list, whose
    // order is the order of display. Empty fields get no row.
    for (const auto& [wert, name] : std::vector<std::pair<const std::string*, const char*>>{
             {&pdf->titel, "Titel"},
             {&pdf->autor, "Autor"},
             {&pdf->betreff, "Betreff"},
             {&pdf->erstelltMit, "Erstellt mit"},
             {&pdf->erzeuger, "PDF-Erzeuger"}})
        if (!wert->empty()) a.werte.emplace_back(name, *wert);
    if (pdf->stichwoerter) {
        std::string s;
        // Keywords arrive separated by line breaks and are shown on one line, separated by commas.
        for (char c : *pdf->stichwoerter) s += c == '\n' ? std::string(", ") : std::string(1, c);
        a.werte.emplace_back("Stichw\u00f6rter", s);
    }
    if (pdf->erstellt) a.werte.emplace_back("Erstellt", datumText(*pdf->erstellt));
    if (pdf->geaendert) a.werte.emplace_back("Ge\u00e4ndert", datumText(*pdf->geaendert));
    a.werte.emplace_back("PDF-Version", std::to_string(pdf->versionHaupt) + "." + std::to_string(pdf->versionNeben));
    if (pdf->verschluesselt) a.werte.emplace_back("Verschl\u00fcsselt", pdf->gesperrt ? "ja, gesperrt" : "ja");
    return a;
}

std::optional<Abschnitt> bueroFakten(const fs::path& p) {
    const auto bytes = lesenBis(p, maxBueroBytes);
    if (!bytes) return std::nullopt;
    try {
        XLSX::Archiv archiv(*bytes);
        // A missing entry and one that is not valid UTF-8 both become empty text. xmlWert finds
        // nothing in that, so the rows are left out without a special case.
        auto eintrag = [&](const std::string& name) {
            if (!archiv.enthaelt(name)) return std::string();
            std::string t = archiv.inhalt(name);
            return Unicode::istGueltigesUtf8(t) ? t : std::string();
        };
        const std::string kern = eintrag("docProps/core.xml");
        const std::string app = eintrag("docProps/app.xml");
        Abschnitt a{"Dokument", {}};
        for (const auto& [element, name] : std::vector<std::pair<const char*, const char*>>{
                 {"dc:title", "Titel"},
                 {"dc:creator", "Autor"},
                 {"cp:lastModifiedBy", "Zuletzt ge\u00e4ndert von"},
                 {"dc:subject", "Betreff"},
                 {"cp:keywords", "Stichw\u00f6rter"},
                 {"dcterms:created", "Erstellt"},
                 {"dcterms:modified", "Ge\u00e4ndert"}}) {
            auto wert = xmlWert(kern, element);
            if (!wert) continue;
            // Dates are shown in local time like the PDF ones. A value that internetDatum cannot
            // read stays as it stands in the file.
            if (std::string_view(element).starts_with("dcterms"))
                if (const auto zeit = GitVerlauf::internetDatum(*wert)) wert = datumText(*zeit);
            a.werte.emplace_back(name, *wert);
        }
        for (const auto& [element, name] : std::vector<std::pair<const char*, const char*>>{
                 {"Application", "Programm"},
                 {"Company", "Firma"},
                 {"Pages", "Seiten"},
                 {"Words", "W\u00f6rter"},
                 {"Slides", "Folien"},
                 {"TotalTime", "Bearbeitungszeit (Min.)"}})
            if (auto wert = xmlWert(app, element)) a.werte.emplace_back(name, *wert);
        std::int64_t blaetter = 0;
        // Counting by name prefix needs no parsing of the workbook. Entries such as
        // "xl/worksheets/_rels/sheet1.xml.rels" do not count, because their path differs before
        // "sheet".
        for (const auto& n : archiv.namen())
            if (n.starts_with("xl/worksheets/sheet")) ++blaetter;
        if (blaetter > 0) a.werte.emplace_back("Tabellenbl\u00e4tter", anzahl(blaetter));
        if (a.werte.empty()) return std::nullopt;
        return a;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<Abschnitt> medienFakten(const fs::path& p) {
    const auto m = Mediendatei::lesen(p);
    if (!m) return std::nullopt;
    Abschnitt a{"Medien", {}};
    if (m->dauer && *m->dauer > 0) a.werte.emplace_back("Dauer", dauerText(*m->dauer));
    for (const auto& s : m->spuren) {
        // One video track can give two rows, size and codec, and each further track adds its own,
        // so the same row name may occur more than once.
        if (s.video && s.groesse)
            a.werte.emplace_back("Video", std::to_string(s.groesse->first) + " \u00d7 " + std::to_string(s.groesse->second));
        if (!s.codec.empty()) a.werte.emplace_back(s.video ? "Video-Codec" : "Audio-Codec", s.codec);
    }
    for (const auto& [schluessel, name] : std::vector<std::pair<const char*, const char*>>{
             {"title", "Titel"}, {"artist", "K\u00fcnstler"}, {"album", "Album"}, {"composer", "Urheber"}})
        if (auto it = m->angaben.find(schluessel); it != m->angaben.end() && Unicode::istGueltigesUtf8(it->second))
            a.werte.emplace_back(name, it->second);
    if (a.werte.empty()) return std::nullopt;
    return a;
}

}  // namespace

std::string anzahl(std::int64_t n) {
    const bool negativ = n < 0;
    // Negating the smallest std::int64_t directly would overflow. Adding 1 before the negation and
    // again afterwards as unsigned gives 9223372036854775808 for it, and the plain magnitude for
    // other negative numbers.
    std::string ziffern = std::to_string(negativ ? -(n + 1) + std::uint64_t{1} : static_cast<std::uint64_t>(n));
    std::string r;
    for (std::size_t i = 0; i < ziffern.size(); ++i) {
        // A dot goes in where the digits still to come are a multiple of three: "1234567" gets one
        // before index 1 (six left) and index 4 (three left), giving "1.234.567". Testing i first
        // prevents a leading dot for "123".
        if (i && (ziffern.size() - i) % 3 == 0) r += '.';
        r += ziffern[i];
    }
    return negativ ? "-" + r : r;
}

std::string datumText(std::chrono::system_clock::time_point zeit) {
    static constexpr const char* monate[] = {"Jan.", "Feb.", "M\u00e4rz", "Apr.", "Mai", "Juni",
                                             "Juli", "Aug.", "Sept.", "Okt.", "Nov.", "Dez."};
    const std::time_t t = std::chrono::system_clock::to_time_t(zeit);
    std::tm lokal{};
    ::localtime_r(&t, &lokal);
    char text[64];
    // tm_mon counts from 0 and so indexes the month names directly, while tm_year counts from
    // 1900.
    std::snprintf(text, sizeof text, "%d. %s %d, %02d:%02d", lokal.tm_mday, monate[lokal.tm_mon], lokal.tm_year + 1900,
                  lokal.tm_hour, lokal.tm_min);
    return text;
}

std::string dauerText(double sekunden) {
    // Fractions are cut off, not rounded: 59.9 gives "0:59". From 3600 seconds on the hour form is
    // used, so 3599 is "59:59" and 3600 is "1:00:00".
    const auto s = static_cast<long long>(sekunden);
    char text[64];
    if (s < 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
    return text;
}

std::optional<std::string> xmlWert(std::string_view text, std::string_view element) {
    // The opening text has no ">" so that tags with attributes match too, such as
    // "<dcterms:created xsi:type=...>". It therefore also hits longer names that start alike,
    // which the closing tag test below sorts out.
    const std::string auf = "<" + std::string(element);
    const std::string zu = "</" + std::string(element) + ">";
    for (std::size_t pos = text.find(auf); pos != std::string_view::npos; pos = text.find(auf, pos + 1)) {
        // "<N" then anything but ">" up to ">", the value without "<", then "</N>".
        const std::size_t ende = text.find('>', pos + auf.size());
        if (ende == std::string_view::npos) return std::nullopt;
        const std::size_t wertEnde = text.find('<', ende + 1);
        if (wertEnde == std::string_view::npos) return std::nullopt;
        // A longer name, a self-closing tag or an element with children has no matching end tag
        // here. The search goes on with the next hit.
        if (text.substr(wertEnde, zu.size()) != zu) continue;
        std::string wert(Unicode::trimmenMitZeilen(text.substr(ende + 1, wertEnde - ende - 1)));
        // The first matching element decides: if it is empty, later ones are not tried.
        if (wert.empty()) return std::nullopt;
        // Starting the next search behind the new "&" decodes just once: "&amp;amp;" becomes
        // "&amp;" and not "&". Other entities are left as they are.
        for (std::size_t a = wert.find("&amp;"); a != std::string::npos; a = wert.find("&amp;", a + 1))
            wert.replace(a, 5, "&");
        return wert;
    }
    return std::nullopt;
}

std::optional<Abschnitt> textStatistik(std::string_view text, bool markdown) {
    std::int64_t woerter = 0;
    bool imWort = false;
    for (std::size_t p = 0; p < text.size();) {
        // The loop has no step of its own; naechster takes p by reference and must move it past
        // the character read.
        const char32_t c = Unicode::naechster(text, p);
        if (istLeer(c)) {
            imWort = false;
        } else if (!imWort) {
            imWort = true;
            ++woerter;
        }
    }
    // CR LF ends a line like LF: files from Windows count their lines too.
    const auto stuecke = Unicode::zeilenBisLF(text);
    // Reading time assumes 200 words a minute, rounded, and at least one minute: 500 words are 2.5
    // and give 3, while 90 words round to 0 and are raised to 1.
    const std::int64_t minuten = std::max<std::int64_t>(1, std::llround(static_cast<double>(woerter) / 200.0));
    Abschnitt a{markdown ? "Markdown" : "Text",
                {{"W\u00f6rter", anzahl(woerter)},
                 {"Zeichen", anzahl(static_cast<std::int64_t>(Unicode::graphemAnzahl(text)))},
                 {"Zeilen", anzahl(static_cast<std::int64_t>(stuecke.size()))},
                 {"Lesezeit", "ca. " + std::to_string(minuten) + " Min."}}};
    if (!markdown) return a;
    std::int64_t ueberschriften = 0;
    for (std::string_view s : stuecke) {
        if (s.empty() || s.front() != '#') continue;
        const std::size_t n = s.find_first_not_of('#');
        // A heading needs a blank right after its run of "#", so "## Plan" counts while "#plan"
        // and a line of only "#" do not.
        if (n != std::string_view::npos && s[n] == ' ') ++ueberschriften;
    }
    if (ueberschriften > 0) a.werte.emplace_back("\u00dcberschriften", anzahl(ueberschriften));
    // Front matter is recognised by its opening line alone, which must be exactly "---" with
    // something after it; no closing line is looked for.
    if (stuecke.size() > 1 && stuecke.front() == "---") a.werte.emplace_back("Frontmatter", "vorhanden");
    return a;
}

std::vector<Abschnitt> abschnitte(const fs::path& datei) {
    static const std::set<std::string, std::less<>> buero{"docx", "xlsx", "pptx", "docm", "xlsm",
                                                          "pptm", "odt",  "ods",  "odp"};
    static const std::set<std::string, std::less<>> medien{"mp3", "m4a", "aac", "wav", "aiff", "flac",
                                                           "mp4", "mov", "m4v", "avi", "mkv"};
    std::vector<Abschnitt> r;
    // Lowered here because the two sets below compare exactly and hold lower-case names.
    const std::string endung = Unicode::klein(endungVon(datei));
    std::optional<Abschnitt> inhalt;
    switch (Dateiart::ausEndung(endung)) {
        case Dateiart::markdown:
        case Dateiart::text:
            if (const auto text = lesenBis(datei, maxTextBytes); text && Unicode::istGueltigesUtf8(*text))
                inhalt = textStatistik(*text, Dateiart::ausEndung(endung) == Dateiart::markdown);
            break;
        case Dateiart::csv: inhalt = tabelleFakten(datei); break;
        case Dateiart::pdf: inhalt = pdfFakten(datei); break;
        default: break;
    }
    if (inhalt) r.push_back(std::move(*inhalt));
    // Office and media extensions fall into the default branch above and the two sets share none,
    // so a file gets at most one content section.
    if (buero.contains(endung))
        if (auto a = bueroFakten(datei)) r.push_back(std::move(*a));
    if (medien.contains(endung))
        if (auto a = medienFakten(datei)) r.push_back(std::move(*a));
    if (const auto marken = Dateimarken::lesen(datei); !marken.empty()) {
        std::string tags;
        for (std::size_t i = 0; i < marken.size(); ++i) tags += (i ? ", " : "") + marken[i];
        r.push_back(Abschnitt{"Dateimanager", {{"Tags", tags}}});
    }
    return r;
}

}  // namespace DokumentMetadaten
