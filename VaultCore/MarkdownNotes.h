#pragma once
// The small Markdown subset of an entry's notes, read line by line into flat
// blocks for the detail view. Inline markup stays in the texts as written.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct MarkdownBlock {
    enum class Kind { heading, bullet, numbered, task, quote, code, paragraph, rule, blank };

    Kind kind = Kind::blank;
    int level = 0;        // heading: 1 to 6
    int indent = 0;       // bullet: 0 to 3
    std::string number;   // numbered
    bool done = false;    // task
    std::string text;     // every case but rule and blank

    static MarkdownBlock heading(int level, std::string text);
    static MarkdownBlock bullet(std::string text, int indent);
    static MarkdownBlock numbered(std::string number, std::string text);
    static MarkdownBlock task(bool done, std::string text);
    static MarkdownBlock quote(std::string text);
    static MarkdownBlock code(std::string text);
    static MarkdownBlock paragraph(std::string text);
    static MarkdownBlock rule();
    static MarkdownBlock blank();

    // Fields a case does not use stay at their defaults, so this compares case and payload.
    bool operator==(const MarkdownBlock&) const = default;
};

namespace MarkdownNotes {

// Never fails: every line becomes a block, a code fence or a dropped surplus empty line.
std::vector<MarkdownBlock> parse(std::string_view text);
// A check-list line («- [ ] text», «* [x] text»), already trimmed.
std::optional<MarkdownBlock> taskItem(std::string_view trimmedLine);

}  // namespace MarkdownNotes
