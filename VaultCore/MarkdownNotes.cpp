/*
 * Reads notes line by line into a flat list of blocks. parse first drops the CR of each CR LF,
 * then gives each line to the first case that fits: code fence, line inside a fence, empty line,
 * rule, and then heading, task, bullet, numbered, quote and, failing all, paragraph. The helpers
 * for single lines compare whole user-perceived characters and return nullopt when the line is not
 * theirs, which passes it to the next. Lines inside a fence are held as views until the fence
 * closes or the text ends.
 */
#include "VaultCore/MarkdownNotes.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>

#include "VaultCore/VaultText.h"

MarkdownBlock MarkdownBlock::heading(int level, std::string text) {
    MarkdownBlock b;
    b.kind = Kind::heading;
    b.level = level;
    b.text = std::move(text);
    return b;
}

MarkdownBlock MarkdownBlock::bullet(std::string text, int indent) {
    MarkdownBlock b;
    b.kind = Kind::bullet;
    b.text = std::move(text);
    b.indent = indent;
    return b;
}

MarkdownBlock MarkdownBlock::numbered(std::string number, std::string text) {
    MarkdownBlock b;
    b.kind = Kind::numbered;
    b.number = std::move(number);
    b.text = std::move(text);
    return b;
}

MarkdownBlock MarkdownBlock::task(bool done, std::string text) {
    MarkdownBlock b;
    b.kind = Kind::task;
    b.done = done;
    b.text = std::move(text);
    return b;
}

namespace {

MarkdownBlock withText(MarkdownBlock::Kind kind, std::string text) {
    MarkdownBlock b;
    b.kind = kind;
    b.text = std::move(text);
    return b;
}

bool isBlankCharacter(std::string_view g) {
    const auto s = VaultText::scalars(g);
    return s.size() == 1 && VaultText::isBlank(s[0]);
}

std::string joined(std::span<const std::string_view> parts) {
    std::string out;
    for (auto p : parts) out += p;
    return out;
}

std::string joinedLines(const std::vector<std::string_view>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += '\n';
        out += lines[i];
    }
    return out;
}

// Counts the leading # signs: "## Title" gives level 2 and "Title". Seven signs, signs alone or
// signs without a blank behind them are no heading.
std::optional<MarkdownBlock> heading(const std::vector<std::string_view>& g) {
    std::size_t run = 0;
    while (run < g.size() && g[run] == "#") ++run;
    if (run == 0 || run > 6 || run == g.size() || !isBlankCharacter(g[run])) return std::nullopt;
    const std::string rest = joined(std::span(g).subspan(run));
    return MarkdownBlock::heading(static_cast<int>(run), std::string(VaultText::trimmedBlanks(rest)));
}

// Takes the untrimmed line, as the leading blanks carry the depth. A space counts one and a tab
// two, halved and capped at 3: five spaces give 2, four tabs 3.
int bulletIndent(std::string_view line) {
    int width = 0;
    for (char c : line) {
        if (c == ' ') width += 1;
        else if (c == '\t') width += 2;
        else break;
    }
    return std::min(width / 2, 3);
}

std::optional<MarkdownBlock> numbered(const std::vector<std::string_view>& g) {
    std::size_t n = 0;
    while (n < g.size() && VaultText::isNumber(VaultText::firstScalar(g[n]))) ++n;
    // The size test covers both g[n] and g[n + 1]. In "12. Milk" n is 2, the mark is at 2, the
    // blank at 3 and the text starts at 4.
    if (n == 0 || n + 2 > g.size() || (g[n] != "." && g[n] != ")") || g[n + 1] != " ") return std::nullopt;
    return MarkdownBlock::numbered(joined(std::span(g).first(n)), joined(std::span(g).subspan(n + 2)));
}

}  // namespace

MarkdownBlock MarkdownBlock::quote(std::string text) { return withText(Kind::quote, std::move(text)); }
MarkdownBlock MarkdownBlock::code(std::string text) { return withText(Kind::code, std::move(text)); }
MarkdownBlock MarkdownBlock::paragraph(std::string text) { return withText(Kind::paragraph, std::move(text)); }
MarkdownBlock MarkdownBlock::rule() { return withText(Kind::rule, {}); }
MarkdownBlock MarkdownBlock::blank() { return withText(Kind::blank, {}); }

namespace MarkdownNotes {

std::optional<MarkdownBlock> taskItem(std::string_view trimmedLine) {
    const auto g = VaultText::graphemes(trimmedLine);
    // With fewer than six characters the indexes here would run past the end; "- [ ]" has five and
    // becomes a bullet in parse.
    if (g.size() < 6 || (g[0] != "-" && g[0] != "*") || g[1] != " " || g[2] != "[" || g[4] != "]" || g[5] != " ")
        return std::nullopt;
    bool done;
    if (g[3] == " ") done = false;
    else if (g[3] == "x" || g[3] == "X") done = true;
    else return std::nullopt;
    return MarkdownBlock::task(done, joined(std::span(g).subspan(6)));
}

std::vector<MarkdownBlock> parse(std::string_view text) {
    // Lines and held code lines are views into this string, so it must not change once the loop
    // starts.
    std::string normalized;
    normalized.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        normalized += text[i];
    }

    std::vector<MarkdownBlock> blocks;
    std::optional<std::vector<std::string_view>> codeLines;
    const std::string_view all = normalized;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(all.find('\n', start), all.size());
        const std::string_view line = all.substr(start, end - start);
        const std::string_view trimmed = VaultText::trimmedBlanks(line);

        if (trimmed.starts_with("```")) {
            if (codeLines) {
                blocks.push_back(MarkdownBlock::code(joinedLines(*codeLines)));
                codeLines.reset();
            } else {
                codeLines.emplace();
            }
        } else if (codeLines) {
            // The untrimmed line is kept, so code retains its indentation.
            codeLines->push_back(line);
        } else if (trimmed.empty()) {
            if (!blocks.empty() && blocks.back().kind != MarkdownBlock::Kind::blank)
                blocks.push_back(MarkdownBlock::blank());
        } else if (trimmed == "---" || trimmed == "***" || trimmed == "___") {
            blocks.push_back(MarkdownBlock::rule());
        } else {
            const auto g = VaultText::graphemes(trimmed);
            std::optional<MarkdownBlock> block = heading(g);
            // Tasks come before bullets because "- [ ] milk" fits the bullet test too.
            if (!block) block = taskItem(trimmed);
            if (!block && g.size() >= 2 && (g[0] == "-" || g[0] == "*" || g[0] == "+") && g[1] == " ")
                block = MarkdownBlock::bullet(joined(std::span(g).subspan(2)), bulletIndent(line));
            if (!block) block = numbered(g);
            if (!block && g[0] == ">") block = MarkdownBlock::quote(std::string(VaultText::trimmedBlanks(trimmed.substr(1))));
            if (!block) block = MarkdownBlock::paragraph(std::string(trimmed));
            blocks.push_back(std::move(*block));
        }

        // Tested after the line is handled, so a text without a final newline still yields its
        // last line.
        if (end == all.size()) break;
        start = end + 1;
    }
    // A fence that is never closed takes everything to the end as code.
    if (codeLines) blocks.push_back(MarkdownBlock::code(joinedLines(*codeLines)));
    // Blank blocks never stand side by side, so removing one is enough.
    if (!blocks.empty() && blocks.back().kind == MarkdownBlock::Kind::blank) blocks.pop_back();
    return blocks;
}

}  // namespace MarkdownNotes
