/*
 * Reads picture metadata through Exiv2 and returns it as display text. lesen gathers the tags into
 * titled groups, while grundwerte picks out orientation, resolution and the name of the embedded
 * colour profile, which it parses from the ICC bytes itself. Both silence the library's log first,
 * open the file and call readMetadata before touching any tag, and turn values into text through
 * wertText. Exceptions end in either function, so a caller sees fewer values rather than an error.
 */
#include "plattform/Bildmetadaten.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <mutex>

namespace Bildmetadaten {

namespace {

// A generous byte cap before the caller cuts by characters: binary blobs stay small.
constexpr std::size_t maxWertBytes = 8 * maxWertZeichen;

// Log level and handler are global to Exiv2, so they are set once per process, even when several
// threads read pictures at the same time.
void stumm() {
    static std::once_flag einmal;
    std::call_once(einmal, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::LogMsg::setHandler(nullptr);
    });
}

std::string gekuerzt(std::string s) {
    if (s.size() <= maxWertBytes) return s;
    // s[n] is the first byte to be dropped. If it continues a character, n moves back to that
    // character's lead byte, so the whole character goes rather than half of it.
    std::size_t n = maxWertBytes;
    // Never in the middle of a UTF-8 sequence.
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    s.resize(n);
    return s;
}

std::string zahlText(double d) {
    if (!std::isfinite(d)) return "–";
    // Whole numbers appear without decimals, 72.0 as "72", while 2.5 stays "2.5". The bound keeps
    // the cast within the range of long long.
    if (d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
    char puffer[64];
    const auto r = std::to_chars(puffer, puffer + sizeof puffer, d);
    return std::string(puffer, r.ptr);
}

// Text and single values are taken whole, and byte data as the library prints it. Other arrays are
// joined with commas, so the three rationals 48/1, 8/1, 30/1 become "48, 8, 30".
std::string wertText(const Exiv2::Metadatum& m) {
    const Exiv2::TypeId typ = m.typeId();
    const long n = static_cast<long>(m.count());
    if (typ == Exiv2::asciiString || typ == Exiv2::string || typ == Exiv2::comment || typ == Exiv2::xmpText ||
        typ == Exiv2::date || typ == Exiv2::time || n <= 1) {
        if (n == 1 && (typ == Exiv2::unsignedRational || typ == Exiv2::signedRational))
            return zahlText(m.toFloat(0));
        return gekuerzt(m.toString());
    }
    if (typ == Exiv2::undefined || typ == Exiv2::unsignedByte || typ == Exiv2::signedByte)
        return gekuerzt(m.toString());
    std::string s;
    // Stopping at the cap spares formatting the rest of a huge array; the last element may
    // overshoot, which gekuerzt trims.
    for (long i = 0; i < n && s.size() < maxWertBytes; ++i) {
        if (i) s += ", ";
        if (typ == Exiv2::unsignedRational || typ == Exiv2::signedRational || typ == Exiv2::tiffFloat ||
            typ == Exiv2::tiffDouble)
            s += zahlText(m.toFloat(i));
        else
            s += m.toString(i);
    }
    return gekuerzt(s);
}


}  // namespace

std::vector<Gruppe> lesen(const std::filesystem::path& datei) {
    try {
        stumm();
        auto bild = Exiv2::ImageFactory::open(datei.string());
        if (!bild.get()) return {};
        bild->readMetadata();
        std::map<std::string, std::map<std::string, std::string>> gruppen;
        for (const auto& m : bild->exifData()) {
            const std::string g = m.groupName();
            const char* titel = g == "Photo" ? "EXIF" : g == "Image" ? "TIFF" : g == "GPSInfo" ? "GPS" : nullptr;
            // Maker notes, thumbnails and interoperability tags are no properties of the picture.
            if (!titel || m.tagName() == "MakerNote") continue;
            // emplace keeps the first value when a name repeats, and the inner map sorts the tags
            // by name.
            gruppen[titel].emplace(m.tagName(), wertText(m));
        }
        for (const auto& m : bild->iptcData()) gruppen["IPTC"].emplace(m.tagName(), wertText(m));
        std::vector<Gruppe> ergebnis;
        // Fixes the order of the groups, which the map would otherwise return alphabetically;
        // empty ones are left out.
        for (const char* titel : {"EXIF", "TIFF", "GPS", "IPTC"}) {
            auto it = gruppen.find(titel);
            if (it == gruppen.end() || it->second.empty()) continue;
            ergebnis.push_back({titel, {it->second.begin(), it->second.end()}});
        }
        return ergebnis;
    } catch (...) {
        // Exiv2 throws for damaged and unknown files: such a file simply has no tags.
        return {};
    }
}

Grundwerte grundwerte(const std::filesystem::path& datei) {
    // Declared outside the try block, so values already read survive an exception in a later step.
    Grundwerte g;
    try {
        stumm();
        auto bild = Exiv2::ImageFactory::open(datei.string());
        if (!bild.get()) return g;
        bild->readMetadata();
        const auto& exif = bild->exifData();
        if (auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation")); it != exif.end())
            g.ausrichtung = wertText(*it);
        if (auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.XResolution")); it != exif.end())
            g.dpi = wertText(*it);
        if (bild->iccProfileDefined()) {
            // The description tag of an ICC profile: "desc", text after its type header.
            const Exiv2::DataBuf* p = bild->iccProfile();
            const auto* d = p->pData_;
            const std::size_t n = p->size_ > 0 ? static_cast<std::size_t>(p->size_) : 0;
            // An ICC profile starts with a 128-byte header and a 4-byte tag count, so the tag
            // table begins at 132.
            if (n >= 132) {
                auto be32 = [&](std::size_t o) {
                    return (std::uint32_t(d[o]) << 24) | (std::uint32_t(d[o + 1]) << 16) | (std::uint32_t(d[o + 2]) << 8) |
                           std::uint32_t(d[o + 3]);
                };
                const std::uint32_t anzahl = be32(128);
                // The count comes from the file, so the profile's size limits the loop as well:
                // with 160 bytes, entries ending at 144 and 156 are read, and one ending at 168 is
                // not.
                for (std::uint32_t i = 0; i < anzahl && 132 + 12 * (i + 1) <= n; ++i) {
                    const std::size_t e = 132 + 12 * i;
                    if (std::string(reinterpret_cast<const char*>(d + e), 4) != "desc") continue;
                    // Offset and length of the tag data, counted from the start of the profile. At
                    // least 12 bytes are needed for the type, a reserved field and the first
                    // number.
                    const std::size_t o = be32(e + 4), l = be32(e + 8);
                    if (o + l > n || l < 12) break;
                    const std::string typ(reinterpret_cast<const char*>(d + o), 4);
                    if (typ == "desc") {
                        // The stated text length is cut to what the tag holds after those 12
                        // bytes. It includes the closing NUL, which is stripped next.
                        const std::size_t len = std::min<std::size_t>(be32(o + 8), l - 12);
                        std::string s(reinterpret_cast<const char*>(d + o + 12), len);
                        while (!s.empty() && s.back() == '\0') s.pop_back();
                        g.farbprofil = gekuerzt(s);
                    } else if (typ == "mluc" && l >= 28) {
                        // The first record, UTF-16 big endian; ASCII of it is enough for a profile name.
                        const std::size_t rl = be32(o + 20), ro = be32(o + 24);
                        std::string s;
                        // ro counts from the start of the tag and rl is in bytes. Both bytes of a
                        // unit must lie inside the record, the profile and the tag, so a length
                        // that is too large merely ends the text early.
                        for (std::size_t k = 0; k + 1 < rl && o + ro + k + 1 < n && o + ro + k + 1 < o + l; k += 2) {
                            const unsigned c = (unsigned(d[o + ro + k]) << 8) | d[o + ro + k + 1];
                            if (c == 0) break;
                            // One '?' per UTF-16 unit beyond ASCII, so a character stored as a
                            // surrogate pair gives two.
                            s += c < 0x80 ? static_cast<char>(c) : '?';
                        }
                        g.farbprofil = gekuerzt(s);
                    }
                    // The first "desc" entry decides, even if its type is neither of the two and
                    // the name stays unset.
                    break;
                }
            }
        }
    } catch (...) {
        // As above: no tags.
    }
    return g;
}

}  // namespace Bildmetadaten
