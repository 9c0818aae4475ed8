/*
 * Splits text into styled runs with one left-to-right scan that calls itself for the inside of
 * each marked stretch. read gathers ordinary characters in a local buffer and sends them through
 * add before a styled stretch starts; nested calls append to the same out vector, so runs keep the
 * order of the text. An opening mark for which closing finds no partner falls through to the
 * buffer and stays as written. parse starts the scan without any style, and isOpenableLink settles
 * which bracketed addresses become links.
 */
#include "VaultCore/MarkdownInline.h"

namespace {

struct Style {
    bool strong = false, emphasis = false, strike = false;
    std::string link;
};

bool isAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isEscapable(char c) {
    static constexpr std::string_view marks = "\\`*_~[]()#+-.!<>";
    return marks.find(c) != std::string_view::npos;
}

class Reader {
public:
    std::vector<InlineSpan> out;

    void add(std::string text, const Style& s, bool code) {
        // read flushes even with nothing pending; dropping empty text here keeps empty runs out of
        // the result.
        if (text.empty()) return;
        if (!out.empty()) {
            InlineSpan& last = out.back();
            // Neighbours of equal style join: "**a****b**" is read as two strong stretches but
            // gives one run "ab".
            if (last.strong == s.strong && last.emphasis == s.emphasis && last.strike == s.strike &&
                last.code == code && last.link == s.link) {
                last.text += text;
                return;
            }
        }
        out.push_back(InlineSpan{std::move(text), s.strong, s.emphasis, s.strike, code, s.link});
    }

    // The closing run of `mark` after `from`, not directly after the opening and not after a blank.
    static std::size_t closing(std::string_view t, std::size_t from, std::string_view mark) {
        std::size_t j = from;
        while ((j = t.find(mark, j)) != std::string_view::npos) {
            if (j > from && t[j - 1] != ' ') {
                // A single * must not close on the first half of a **.
                if (mark.size() == 1 && j + 1 < t.size() && t[j + 1] == mark[0]) {
                    // In "*a**b**c*" the search steps over the pairs at 2 and 5 and closes at 8,
                    // leaving the strong part to the nested read.
                    j += 2;
                    continue;
                }
                return j;
            }
            j += mark.size();
        }
        return std::string_view::npos;
    }

    void read(std::string_view t, const Style& style) {
        std::string plain;
        const auto flush = [&] {
            add(std::move(plain), style, false);
            plain.clear();
        };
        std::size_t i = 0;
        while (i < t.size()) {
            const char c = t[i];
            if (c == '\\' && i + 1 < t.size() && isEscapable(t[i + 1])) {
                plain += t[i + 1];
                i += 2;
                continue;
            }
            if (c == '`') {
                const std::size_t j = t.find('`', i + 1);
                if (j != std::string_view::npos && j > i + 1) {
                    flush();
                    // Code is added without a nested read, so marks and backslashes inside it stay
                    // literal.
                    add(std::string(t.substr(i + 1, j - i - 1)), style, true);
                    i = j + 1;
                    continue;
                }
            }
            if (c == '*' || c == '_' || c == '~') {
                const bool doubled = i + 1 < t.size() && t[i + 1] == c;
                // Underscores inside words (snake_case) are no markup.
                const bool wordStart = c != '_' || i == 0 || !isAlnum(t[i - 1]);
                const std::size_t width = doubled ? 2 : 1;
                if (wordStart && (c != '~' || doubled) && i + width < t.size() && t[i + width] != ' ') {
                    const std::string_view mark = t.substr(i, width);
                    const std::size_t j = closing(t, i + width, mark);
                    if (j != std::string_view::npos) {
                        flush();
                        // The copy adds to the outer style, so b in "**a _b_ c**" is both strong
                        // and emphasised.
                        Style inner = style;
                        if (c == '~') inner.strike = true;
                        else if (doubled) inner.strong = true;
                        else inner.emphasis = true;
                        read(t.substr(i + width, j - i - width), inner);
                        i = j + width;
                        continue;
                    }
                }
            }
            // Inside a link's label a further bracket is plain text, so links never nest.
            if (c == '[' && style.link.empty()) {
                const std::size_t close = t.find(']', i + 1);
                if (close != std::string_view::npos && close + 1 < t.size() && t[close + 1] == '(') {
                    const std::size_t end = t.find(')', close + 2);
                    if (end != std::string_view::npos) {
                        const std::string_view url = t.substr(close + 2, end - close - 2);
                        // An image's "!" stays before the bracket: "![x](y)" is not read as a link either.
                        const bool image = i > 0 && t[i - 1] == '!';
                        if (!image && close > i + 1 && MarkdownInline::isOpenableLink(url)) {
                            flush();
                            Style inner = style;
                            inner.link = std::string(url);
                            read(t.substr(i + 1, close - i - 1), inner);
                            i = end + 1;
                            continue;
                        }
                        // Anything else stays as written, brackets and address included.
                        plain += t.substr(i, end + 1 - i);
                        // Going on behind the parenthesis keeps underscores or stars in the
                        // address from opening markup.
                        i = end + 1;
                        continue;
                    }
                }
            }
            // Only one character is passed over, so the second star of "**a*" can still open
            // emphasis, giving a plain "*" and an emphasised "a".
            plain += c;
            ++i;
        }
        flush();
    }
};

}  // namespace

namespace MarkdownInline {

std::vector<InlineSpan> parse(std::string_view text) {
    Reader r;
    r.read(text, Style{});
    // A member is not moved by a plain return; without std::move the runs would be copied.
    return std::move(r.out);
}

bool isOpenableLink(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon + 1 >= url.size()) return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20) return false;
    std::string scheme(url.substr(0, colon));
    for (char& c : scheme)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (scheme == "mailto") return true;
    return (scheme == "http" || scheme == "https") && url.substr(colon + 1, 2) == "//" && colon + 3 < url.size();
}

}  // namespace MarkdownInline
