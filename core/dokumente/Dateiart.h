#pragma once
// The kind of a document by its file-name extension; it chooses the viewer.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

class Dateiart {
public:
    enum Fall : std::uint8_t { markdown, csv, bild, pdf, epub, text, andere };

    constexpr Dateiart(Fall fall) : fall_(fall) {}  // NOLINT: a case is a kind
    constexpr operator Fall() const { return fall_; }

    // Extension without the dot, in any case; `andere` for none or an unknown one.
    static Dateiart ausEndung(std::string_view endung);
    static Dateiart ausURL(const std::filesystem::path& url);
    // markdown and text.
    bool istText() const { return fall_ == markdown || fall_ == text; }

private:
    Fall fall_;
};

// The extension of the path's last component without the dot; empty for none.
std::string endungVon(const std::filesystem::path& url);
