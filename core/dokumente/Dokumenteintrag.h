#pragma once
// One listed item of a linked folder.
#include <filesystem>
#include <string>

#include "core/dokumente/Dateiart.h"

struct Dokumenteintrag {
    std::filesystem::path url;
    bool istOrdner = false;
    // A placeholder of a file that is not downloaded yet; its url is the file's.
    bool nurInICloud = false;

    std::string id() const { return url.string(); }
    std::string name() const { return url.filename().string(); }
    Dateiart art() const { return istOrdner ? Dateiart(Dateiart::andere) : Dateiart::ausURL(url); }

    bool operator==(const Dokumenteintrag&) const = default;
};
