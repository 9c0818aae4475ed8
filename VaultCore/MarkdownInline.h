#pragma once
// Inline markup of note texts: strong, emphasis, strike-through, code and
// links, read into styled runs of plain text. Nothing becomes markup that the
// reader does not know: HTML and images stay literal text, and a link is a
// link only for the addresses a note may open (http, https, mailto).
#include <string>
#include <string_view>
#include <vector>

struct InlineSpan {
    std::string text;
    bool strong = false;
    bool emphasis = false;
    bool strike = false;
    bool code = false;
    // Empty when the run is no link.
    std::string link;

    bool operator==(const InlineSpan&) const = default;
};

namespace MarkdownInline {

// Adjacent runs of the same style are merged; never fails.
std::vector<InlineSpan> parse(std::string_view text);
// http, https or mailto (any case) with something after the colon.
bool isOpenableLink(std::string_view url);

}  // namespace MarkdownInline
