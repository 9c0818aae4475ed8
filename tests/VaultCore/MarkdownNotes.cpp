/*
 * Checks how note text is split into blocks: paragraphs, headings, rules, lists, tasks, quotes and
 * code. The tests hand tables of input and expected blocks to one checker, which parses each text
 * and compares the complete block list, so a missing or extra blank block fails as surely as wrong
 * text. A few checks call the task recogniser directly, because its answer for a bare line can
 * differ from what the full parser makes of it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VaultCore/MarkdownNotes.h"

namespace {

using B = MarkdownBlock;

// Spells out each field of a block for the failure message, since two blocks may differ only in
// level, indent or the done flag. The kind appears as its enum number.
std::string beschreibung(const std::vector<B>& bloecke) {
    std::string s;
    for (const auto& b : bloecke)
        s += "[" + std::to_string(static_cast<int>(b.kind)) + " l" + std::to_string(b.level) + " i" +
             std::to_string(b.indent) + " n'" + b.number + "' d" + std::to_string(b.done) + " '" + b.text + "']";
    return s;
}

struct Fall {
    const char* text;
    std::vector<B> erwartet;
};

void pruefen(const std::vector<Fall>& faelle) {
    // EXPECT_EQ does not stop the loop, so one run reports each failing row of a table.
    for (const auto& f : faelle) {
        const auto ist = MarkdownNotes::parse(f.text);
        EXPECT_EQ(ist, f.erwartet) << "Text: «" << f.text << "»\nist:      " << beschreibung(ist)
                                   << "\nerwartet: " << beschreibung(f.erwartet);
    }
}

}  // namespace

TEST(MarkdownNotes, LeerzeilenWerdenZuEinemBlank) {
    // Blank lines survive only between blocks, and a run of them becomes one. At the start or end
    // of the text they vanish, and a line holding just spaces and tabs counts as blank.
    pruefen({
        {"", {}},
        {"\n\n \t\n", {}},
        {"a\n\n\nb", {B::paragraph("a"), B::blank(), B::paragraph("b")}},
        {"\n\na\n\n", {B::paragraph("a")}},
        {"a\r\n\r\n# T\r\n", {B::paragraph("a"), B::blank(), B::heading(1, "T")}},
        // A lone carriage return breaks no line.
        {"a\rb", {B::paragraph("a\rb")}},
    });
}

TEST(MarkdownNotes, UeberschriftenUndLinien) {
    // A heading takes one to six hashes, then a blank and some text; anything else stays a
    // paragraph with its hashes. A rule is exactly three equal marks, so "* * *" falls through to
    // the list test and becomes a bullet with the text "* *".
    pruefen({
        {"# Titel", {B::heading(1, "Titel")}},
        {"  ###   Drei  ", {B::heading(3, "Drei")}},
        {"###### Sechs", {B::heading(6, "Sechs")}},
        {"#\tTab", {B::heading(1, "Tab")}},
        {"#Titel", {B::paragraph("#Titel")}},
        {"####### Sieben", {B::paragraph("####### Sieben")}},
        {"##", {B::paragraph("##")}},
        {"---\n***\n___", {B::rule(), B::rule(), B::rule()}},
        {"----", {B::paragraph("----")}},
        {"--", {B::paragraph("--")}},
        {"* * *", {B::bullet("* *", 0)}},
    });
}

TEST(MarkdownNotes, AufgabenUndListen) {
    // Two spaces or one tab make one indent level, an odd space is dropped and the level stops at
    // 3: eight spaces would give 4 but yield 3. Just one blank after the marker is consumed, so "-
    // [x]   Butter " keeps two leading blanks and loses the trailing one.
    pruefen({
        {"- [ ] Milch", {B::task(false, "Milch")}},
        {"* [X] Brot", {B::task(true, "Brot")}},
        {"- [x]   Butter ", {B::task(true, "  Butter")}},
        {"+ [ ] Eier", {B::bullet("[ ] Eier", 0)}},
        {"- [ ]", {B::bullet("[ ]", 0)}},
        {"- [ ]   ", {B::bullet("[ ]", 0)}},
        {"- [?] Mehl", {B::bullet("[?] Mehl", 0)}},
        {"  - a", {B::bullet("a", 1)}},
        {"\t\t- a", {B::bullet("a", 2)}},
        {"   - a", {B::bullet("a", 1)}},
        {"        - a", {B::bullet("a", 3)}},
        {"\t\t\t\t\t- a", {B::bullet("a", 3)}},
        {"-  zwei", {B::bullet(" zwei", 0)}},
        {"-a", {B::paragraph("-a")}},
        {"10. Zehn", {B::numbered("10", "Zehn")}},
        {"1) Erstens", {B::numbered("1", "Erstens")}},
        {"2.  Zwei", {B::numbered("2", " Zwei")}},
        {"\u0663. Arabisch", {B::numbered("\u0663", "Arabisch")}},
        {"1.", {B::paragraph("1.")}},
        {"2024", {B::paragraph("2024")}},
        {"1.5 kg", {B::paragraph("1.5 kg")}},
        {"> Zitat", {B::quote("Zitat")}},
        {">Zitat", {B::quote("Zitat")}},
        {">", {B::quote("")}},
        {"\u00a0Text mit Leerraum\u3000", {B::paragraph("Text mit Leerraum")}},
    });
    // The check-list test also stands alone for the entry list.
    EXPECT_EQ(MarkdownNotes::taskItem("* [ ] a"), B::task(false, "a"));
    // Here the blank after the box is enough for a task with empty text, whereas parse turns "- [
    // ]   " into a bullet. Without that blank there is no task in either case.
    EXPECT_EQ(MarkdownNotes::taskItem("- [ ] "), B::task(false, ""));
    EXPECT_EQ(MarkdownNotes::taskItem("- [ ]"), std::nullopt);
    // A combining mark makes the box's blank another character.
    EXPECT_EQ(MarkdownNotes::taskItem("- [ \u0308] a"), std::nullopt);
}

TEST(MarkdownNotes, Codebloecke) {
    // Code keeps its indentation and empty lines, and the word after the opening fence is dropped.
    // Lines are joined by newlines without a final one, so "  echo a" and an empty line give "
    // echo a\n". A fence left open runs to the end of the text and keeps the trailing empty lines.
    pruefen({
        {"```bash\n  echo a\n\n```", {B::code("  echo a\n")}},
        {"```\n# kein Titel\n- keine Liste\n```\nDanach", {B::code("# kein Titel\n- keine Liste"), B::paragraph("Danach")}},
        {"Vorher\n```\noffen\n\n", {B::paragraph("Vorher"), B::code("offen\n\n")}},
        {"Vorher\n```", {B::paragraph("Vorher"), B::code("")}},
        {"```\n```", {B::code("")}},
        {"a\n\n```\nx\n```\n\nb", {B::paragraph("a"), B::blank(), B::code("x"), B::blank(), B::paragraph("b")}},
        {"a\r\n```\r\n  x \r\n```", {B::paragraph("a"), B::code("  x ")}},
    });
}
