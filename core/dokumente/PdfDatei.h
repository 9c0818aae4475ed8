#pragma once
// What the details of a PDF file show, read through poppler. Never throws.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

struct PdfDatei {
    using Zeitpunkt = std::chrono::system_clock::time_point;

    int seiten = 0;
    // Media box of the first page in points, without its rotation.
    std::optional<std::pair<double, double>> seitengroesse;
    std::string titel, autor, betreff, erstelltMit, erzeuger;
    // Nothing when the document has no keywords entry at all.
    std::optional<std::string> stichwoerter;
    std::optional<Zeitpunkt> erstellt, geaendert;
    int versionHaupt = 0, versionNeben = 0;
    bool verschluesselt = false;
    bool gesperrt = false;

    // A locked document shows only its lock and version: no pages, size or properties.
    // Nothing when the file does not open as a PDF.
    static std::optional<PdfDatei> lesen(const std::filesystem::path& pfad);

private:
    void versionAusKopf(const std::filesystem::path& pfad);
};
