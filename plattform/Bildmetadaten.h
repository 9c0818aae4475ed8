#pragma once
// The EXIF, TIFF, GPS and IPTC tags of an image file, read with Exiv2. Only reads;
// never throws; any thread. Exiv2's own log stays silent.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace Bildmetadaten {

struct Gruppe {
    // "EXIF", "TIFF", "GPS", "IPTC"
    std::string titel;
    // (tag name, value text), sorted by the name.
    std::vector<std::pair<std::string, std::string>> werte;
    bool operator==(const Gruppe&) const = default;
};

// Values longer than this are cut (user-perceived characters).
inline constexpr std::size_t maxWertZeichen = 1000;

// The groups that have tags, in the order EXIF, TIFF, GPS, IPTC; empty for a file
// Exiv2 cannot read. Call it only for files an image reader recognised.
std::vector<Gruppe> lesen(const std::filesystem::path& datei);

// The orientation tag (1 to 8), the horizontal resolution and the colour profile's
// name, where the file has them; empty texts otherwise.
struct Grundwerte {
    std::string ausrichtung;
    std::string dpi;
    std::string farbprofil;
};
Grundwerte grundwerte(const std::filesystem::path& datei);

}  // namespace Bildmetadaten
