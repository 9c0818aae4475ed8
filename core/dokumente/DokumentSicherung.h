#pragma once
// Time-stamped backup copies of documents, thinned per file name, and the content
// modification date that editors compare to notice outside changes.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>

namespace DokumentSicherung {

using Zeitpunkt = std::chrono::system_clock::time_point;

// Copies the file as "<Zeitstempel>_<Name>" into the folder (created 0700, copies 0600)
// and keeps the newest `behalten` copies of that name. Reports nothing.
void sichern(const std::filesystem::path& datei, const std::filesystem::path& ordner, std::size_t behalten,
             Zeitpunkt jetzt = std::chrono::system_clock::now());
std::optional<Zeitpunkt> aenderungsdatum(const std::filesystem::path& datei);

}  // namespace DokumentSicherung
