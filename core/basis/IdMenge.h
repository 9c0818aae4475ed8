#pragma once
// A set of task ids, looked up by string_view without copying.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

using IdMenge = std::unordered_set<std::string, TextHash, std::equal_to<>>;
