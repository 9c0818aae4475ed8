/*
 * Maps a file-name extension to a kind of document: it is lowered first, then compared with fixed
 * names and sets, with andere as the fallback.
 */
#include "core/dokumente/Dateiart.h"

#include <set>

#include "core/basis/Unicode.h"

Dateiart Dateiart::ausEndung(std::string_view endung) {
    static const std::set<std::string, std::less<>> textEndungen{
        "txt", "text", "json", "yml", "yaml", "toml", "xml", "html", "htm", "css", "js",  "ts",  "py",  "sh",   "zsh",
        "swift", "rb", "php", "c",   "h",    "cpp",  "java", "rs",  "go",   "tex", "log", "ini", "cfg", "conf", "rtf"};
    const std::string e = Unicode::klein(endung);
    if (e == "md" || e == "markdown" || e == "mdown") return markdown;
    if (e == "csv" || e == "tsv") return csv;
    static const std::set<std::string, std::less<>> bildEndungen{"png",  "jpg",  "jpeg", "gif", "heic", "tif",
                                                                 "tiff", "bmp",  "svg",  "webp", "jxl"};
    if (bildEndungen.contains(e)) return bild;
    if (e == "pdf") return pdf;
    if (e == "epub") return epub;
    if (textEndungen.contains(e)) return text;
    return andere;
}

Dateiart Dateiart::ausURL(const std::filesystem::path& url) { return ausEndung(endungVon(url)); }

std::string endungVon(const std::filesystem::path& url) {
    // extension() keeps the dot and takes the last part only, so "a.tar.gz" gives "gz". A leading
    // dot starts no extension, so ".profile" gives none, and "plan." yields a lone "." that the
    // size test turns into empty text.
    const std::string e = url.filename().extension().string();
    return e.size() > 1 ? e.substr(1) : std::string();
}
