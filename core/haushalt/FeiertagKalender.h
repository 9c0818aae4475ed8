#pragma once
// The day map of a holiday cache: for every day the name of its public holiday
// and of the school holidays it lies in.
#include <optional>
#include <string>
#include <unordered_map>

#include "core/haushalt/FeiertagSpeicher.h"
#include "core/basis/Tag.h"

struct TagInfo {
    std::optional<std::string> feiertag;
    std::optional<std::string> ferien;

    bool operator==(const TagInfo&) const = default;
};

struct FeiertagKalender {
    // Only days that lie in at least one period.
    std::unordered_map<Tag, TagInfo> tage;

    static FeiertagKalender ausSpeicher(const std::optional<FeiertagSpeicher>& speicher);
    // Both fields absent for a day outside every period.
    TagInfo info(const Tag& tag) const;
};
