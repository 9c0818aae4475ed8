#pragma once
// Zip archives and small workbooks built in the tests, byte by byte, so that each defect
// of an archive can be made on purpose.
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/hilfe/TestHilfe.h"

namespace testhilfe {

struct ZipEintrag {
    ZipEintrag(std::string n, std::string i, std::uint16_t m = 8, std::int64_t c = -1, std::int64_t u = -1,
               std::string roh = {})
        : name(std::move(n)), inhalt(std::move(i)), methode(m), crc(c), unkomprimiert(u), rohdaten(std::move(roh)) {}
    std::string name;
    std::string inhalt;
    std::uint16_t methode = 8;  // 0 stored, 8 deflated, others written as stored bytes
    // Written instead of the real values when set.
    std::int64_t crc = -1;
    std::int64_t unkomprimiert = -1;
    std::string rohdaten;  // written instead of the compressed content when not empty
};

inline std::string deflateRoh(std::string_view daten) {
    z_stream s{};
    deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string aus(deflateBound(&s, daten.size()), '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(daten.data()));
    s.avail_in = static_cast<uInt>(daten.size());
    s.next_out = reinterpret_cast<Bytef*>(aus.data());
    s.avail_out = static_cast<uInt>(aus.size());
    deflate(&s, Z_FINISH);
    aus.resize(s.total_out);
    deflateEnd(&s);
    return aus;
}

inline void le16(std::string& z, std::uint64_t v) {
    z += static_cast<char>(v & 0xFF);
    z += static_cast<char>((v >> 8) & 0xFF);
}
inline void le32(std::string& z, std::uint64_t v) {
    le16(z, v & 0xFFFF);
    le16(z, (v >> 16) & 0xFFFF);
}

// A zip archive with a central directory and an end record carrying `kommentar`.
inline std::string zipBauen(const std::vector<ZipEintrag>& eintraege, std::string_view kommentar = {}) {
    std::string z, verzeichnis;
    for (const ZipEintrag& e : eintraege) {
        const std::string daten =
            !e.rohdaten.empty() ? e.rohdaten : (e.methode == 8 ? deflateRoh(e.inhalt) : e.inhalt);
        const std::uint64_t crc =
            e.crc >= 0 ? static_cast<std::uint64_t>(e.crc)
                       : crc32_z(0, reinterpret_cast<const Bytef*>(e.inhalt.data()), e.inhalt.size());
        const std::uint64_t groesse = e.unkomprimiert >= 0 ? static_cast<std::uint64_t>(e.unkomprimiert) : e.inhalt.size();
        const std::uint64_t offset = z.size();
        le32(z, 0x04034B50);
        le16(z, 20);
        le16(z, 0);
        le16(z, e.methode);
        le32(z, 0);
        le32(z, crc);
        le32(z, daten.size());
        le32(z, groesse);
        le16(z, e.name.size());
        le16(z, 0);
        z += e.name;
        z += daten;

        le32(verzeichnis, 0x02014B50);
        le16(verzeichnis, 20);
        le16(verzeichnis, 20);
        le16(verzeichnis, 0);
        le16(verzeichnis, e.methode);
        le32(verzeichnis, 0);
        le32(verzeichnis, crc);
        le32(verzeichnis, daten.size());
        le32(verzeichnis, groesse);
        le16(verzeichnis, e.name.size());
        le16(verzeichnis, 0);
        le16(verzeichnis, 0);
        le16(verzeichnis, 0);
        le16(verzeichnis, 0);
        le32(verzeichnis, 0);
        le32(verzeichnis, offset);
        verzeichnis += e.name;
    }
    const std::uint64_t start = z.size();
    z += verzeichnis;
    le32(z, 0x06054B50);
    le16(z, 0);
    le16(z, 0);
    le16(z, eintraege.size());
    le16(z, eintraege.size());
    le32(z, verzeichnis.size());
    le32(z, start);
    le16(z, kommentar.size() & 0xFFFF);
    z += kommentar;
    return z;
}

inline std::string xmlMaskieren(std::string_view text) {
    std::string r;
    for (char c : text) {
        if (c == '&') r += "&amp;";
        else if (c == '<') r += "&lt;";
        else if (c == '>') r += "&gt;";
        else if (c == '"') r += "&quot;";
        else r += c;
    }
    return r;
}

inline std::string spaltenName(std::size_t i) {
    std::string r;
    for (std::size_t n = i + 1; n > 0; n = (n - 1) / 26) r.insert(r.begin(), static_cast<char>('A' + (n - 1) % 26));
    return r;
}

// The XML of a worksheet: every cell an inline string, except cells that read as plain
// numbers, which are written as numbers; empty cells are left out.
inline std::string blattXml(const std::vector<std::vector<std::string>>& zeilen) {
    std::string x = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
    for (std::size_t r = 0; r < zeilen.size(); ++r) {
        x += "<row r=\"" + std::to_string(r + 1) + "\">";
        for (std::size_t s = 0; s < zeilen[r].size(); ++s) {
            const std::string& zelle = zeilen[r][s];
            if (zelle.empty()) continue;
            const std::string ref = spaltenName(s) + std::to_string(r + 1);
            const bool zahl = zelle.find_first_not_of("0123456789.-E") == std::string::npos &&
                              zelle.find_first_of("0123456789") != std::string::npos;
            if (zahl)
                x += "<c r=\"" + ref + "\"><v>" + zelle + "</v></c>";
            else
                x += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + xmlMaskieren(zelle) + "</t></is></c>";
        }
        x += "</row>";
    }
    x += "</sheetData></worksheet>";
    return x;
}

// A workbook whose first sheet holds the rows.
inline std::string arbeitsmappe(const std::vector<std::vector<std::string>>& zeilen) {
    return zipBauen({{"[Content_Types].xml", "<Types/>"},
                     {"xl/workbook.xml", "<workbook/>"},
                     {"xl/worksheets/sheet1.xml", blattXml(zeilen)}});
}

// A comma-separated UTF-8 CSV text converted into a workbook by LibreOffice; its bytes.
inline std::string libreOfficeXlsx(const std::filesystem::path& ordner, std::string_view csv) {
    const auto quelle = ordner / "quelle.csv";
    dateiSchreiben(quelle, csv);
    // A profile of its own, so that parallel tests do not share LibreOffice's lock.
    befehlAusgabe("cd '" + ordner.string() + "' && HOME='" + ordner.string() +
                  "' soffice -env:UserInstallation=file://" + (ordner / "profil").string() +
                  " --headless --infilter=CSV:44,34,76 --convert-to xlsx --outdir '" + ordner.string() +
                  "' quelle.csv >/dev/null 2>&1");
    return dateiLesen(ordner / "quelle.xlsx");
}

// A workbook written by openpyxl: the script sees `openpyxl`, `datetime` and the target
// path `ziel`, and saves there; the workbook's bytes.
inline std::string openpyxlXlsx(const std::filesystem::path& ordner, std::string_view skript) {
    const auto datei = ordner / "skript.py";
    dateiSchreiben(datei, "import datetime, sys, openpyxl\nziel = sys.argv[1]\n" + std::string(skript));
    befehlAusgabe("/usr/bin/python3 '" + datei.string() + "' '" + (ordner / "openpyxl.xlsx").string() + "'");
    return dateiLesen(ordner / "openpyxl.xlsx");
}

}  // namespace testhilfe
