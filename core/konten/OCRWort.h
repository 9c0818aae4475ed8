#pragma once
// One recognised text of a screenshot with its position as fractions of the whole image.
#include <string>
#include <vector>

struct OCRWort {
    std::string text;
    double x = 0;  // centre, from the left edge
    double y = 0;  // centre, from the top edge

    bool operator==(const OCRWort&) const = default;
};

// The words of one recognition pass, in the recogniser's order.
using OCRLesung = std::vector<OCRWort>;
