/*
 * Turns an XML export into a CSVTable with one row per recognised entry, plus its older versions.
 * parse lets expat call the handlers, which fill a flat vector of nodes linked by index; entries
 * then picks the nodes whose normalised field names look like an entry. table runs fields and
 * groupPath on them. The rows share one header that grows along the way, so they are laid out
 * after the last entry has been read. structure uses the same tree to list element paths with
 * their counts.
 */
#include "VaultCore/XMLImport.h"

// The library is built with DTD support; its header shows the entity
// expansion limits only when told so.
#ifndef XML_DTD
#define XML_DTD
#endif
#include <expat.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <unordered_map>

#include "VaultCore/VaultText.h"

namespace XMLImport {

// The message is built from text_ because the parameter has already been moved away.
Failure::Failure(Case c, std::string text) : case_(c), text_(std::move(text)) {
    message_ = c == Case::noEntries ? "In der XML-Datei wurden keine Einträge erkannt." : "XML unlesbar: " + text_;
}

namespace {

// Compared exactly by in, so callers pass names through Document::normalized first, and a new word
// here must be in its normalised form.
const std::vector<std::string> nameKeys{"name", "title", "titel", "description", "beschreibung", "bezeichnung",
                                        "caption"};
const std::vector<std::string> valueKeys{"value", "wert", "content", "inhalt", "text", "data"};
const std::vector<std::string> historyKeys{"hitems", "history", "verlauf", "versions", "fassungen"};

bool in(const std::vector<std::string>& set, std::string_view name) {
    return std::find(set.begin(), set.end(), name) != set.end();
}

// ---- Parsing

struct Reader {
    Document doc;
    // Indices of the elements still open, outermost first: the size is the current depth, the back
    // receives text and children.
    std::vector<std::uint32_t> stack;
    std::optional<std::string> failure;
    // Borrowed from the unique_ptr in parse and set before parsing starts, since fail needs it.
    XML_Parser parser = nullptr;

    // Keeps the first reason and aborts for good (XML_FALSE means not resumable). Expat may still
    // deliver a few events afterwards, which is why onStart and onCharacters check failure first.
    void fail(std::string text) {
        if (!failure) failure = std::move(text);
        XML_StopParser(parser, XML_FALSE);
    }
};

// Stores the element and opens it on the stack. The limits are checked first, so a refused element
// leaves the tree as it was.
void XMLCALL onStart(void* user, const XML_Char* name, const XML_Char** atts) {
    auto& r = *static_cast<Reader*>(user);
    if (r.failure) return;
    if (r.stack.size() >= maxDepth) return r.fail("zu tief verschachtelt");
    if (r.doc.nodes.size() >= maxElements) return r.fail("zu viele Elemente");
    if (r.stack.empty() && !r.doc.nodes.empty()) return r.fail("mehr als ein Dokumentelement");
    Node node;
    node.name = name;
    // Expat passes name, value, name, value and a closing null, hence steps of two.
    for (const XML_Char** a = atts; a && *a; a += 2) node.attributes.emplace_back(a[0], a[1]);
    // Sorting by name makes the column order, and the first match among several attributes,
    // independent of their order in the file.
    std::stable_sort(node.attributes.begin(), node.attributes.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    // Links are indices because a growing vector moves its nodes and would break pointers. The
    // root gets 0, which groupPath relies on to stop.
    const auto index = static_cast<std::uint32_t>(r.doc.nodes.size());
    if (!r.stack.empty()) {
        node.parent = r.stack.back();
        r.doc.nodes[r.stack.back()].children.push_back(index);
    }
    r.doc.nodes.push_back(std::move(node));
    r.stack.push_back(index);
}

void XMLCALL onEnd(void* user, const XML_Char*) {
    auto& r = *static_cast<Reader*>(user);
    if (!r.stack.empty()) r.stack.pop_back();
}

void XMLCALL onCharacters(void* user, const XML_Char* data, int length) {
    auto& r = *static_cast<Reader*>(user);
    if (r.failure || r.stack.empty()) return;
    // Expat may split one stretch of text over several calls, so the pieces are appended. Text
    // between child elements gathers at their parent.
    r.doc.nodes[r.stack.back()].text.append(data, static_cast<std::size_t>(length));
}

// Called at the start of the declaration, so parsing ends before entities declared inside it are
// read.
void XMLCALL onDoctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    // Exports carry no document type; one that does may be a trap (entities).
    static_cast<Reader*>(user)->fail("Dokumenttyp-Deklarationen werden nicht gelesen");
}

// An error status here makes XML_Parse fail instead of going on without the entity.
int XMLCALL onExternalEntity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) {
    return XML_STATUS_ERROR;
}

// Lets unique_ptr free the parser on each way out of parse, thrown failures included.
struct ParserFree {
    void operator()(XML_ParserStruct* p) const { XML_ParserFree(p); }
};

// ---- Dates of leaves

struct DateFields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // Empty when the pattern has no am/pm mark; hour then already counts from 0 to 23.
    std::optional<bool> pm;
};

int currentYear() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm.tm_year + 1900;
}

// Reads the text against a pattern as dateFormat writes them.
std::optional<DateFields> readDate(std::string_view t, std::string_view pattern) {
    // The text must fit the pattern from start to end; the first mismatch gives nullopt. pos stays
    // within t throughout, so substr cannot throw.
    DateFields f;
    bool haveYear = false, haveMonth = false, haveDay = false;
    std::size_t pos = 0, p = 0;
    while (p < pattern.size()) {
        const char c = pattern[p];
        if (c == '\'') {
            // Without a closing quote close is npos: the literal then reaches to the end of the
            // pattern and the loop ends.
            const std::size_t close = pattern.find('\'', p + 1);
            const std::string_view literal = pattern.substr(p + 1, close - p - 1);
            if (t.substr(pos, literal.size()) != literal) return std::nullopt;
            pos += literal.size();
            p = close == std::string_view::npos ? pattern.size() : close + 1;
            continue;
        }
        // A run of one letter is one field. For day, month and time its length does not matter:
        // "5.3.2021" fits "dd.MM.yyyy" too.
        std::size_t run = 1;
        while (p + run < pattern.size() && pattern[p + run] == c) ++run;
        p += run;
        int v = 0;
        switch (c) {
        case 'y':
            if (run == 2) {
                if (!VaultText::readDigits(t, pos, 2, 2, v)) return std::nullopt;
                const int now = currentYear();
                // Two digits land between 79 years back and 20 years ahead. If now is 2025, 45
                // gives 2045, while 46 gives 2046, beyond the limit, and becomes 1946. Late in a
                // century the second test works the other way: in 2090, 05 gives 2005 and becomes
                // 2105.
                int y = now / 100 * 100 + v;
                if (y > now + 20) y -= 100;
                if (y <= now - 80) y += 100;
                f.year = y;
            } else {
                if (!VaultText::readDigits(t, pos, 1, 4, f.year)) return std::nullopt;
            }
            haveYear = true;
            break;
        case 'M':
            if (!VaultText::readDigits(t, pos, 1, 2, f.month)) return std::nullopt;
            haveMonth = true;
            break;
        case 'd':
            if (!VaultText::readDigits(t, pos, 1, 2, f.day)) return std::nullopt;
            haveDay = true;
            break;
        case 'H':
            if (!VaultText::readDigits(t, pos, 1, 2, f.hour)) return std::nullopt;
            break;
        case 'm':
            if (!VaultText::readDigits(t, pos, 1, 2, f.minute)) return std::nullopt;
            break;
        case 's':
            if (!VaultText::readDigits(t, pos, 1, 2, f.second)) return std::nullopt;
            break;
        case 'S':
            // Fractions of a second must be there but are dropped, as DateFields has no place for
            // them.
            if (!VaultText::readDigits(t, pos, 1, 9, v)) return std::nullopt;
            break;
        case 'a': {
            const std::string rest = VaultText::lowercased(t.substr(pos, 2));
            if (rest != "am" && rest != "pm") return std::nullopt;
            f.pm = rest == "pm";
            pos += 2;
            break;
        }
        default:
            // Anything else is a separator and must match byte for byte, as often as it stands in
            // the pattern.
            for (std::size_t i = 0; i < run; ++i)
                if (pos >= t.size() || t[pos++] != c) return std::nullopt;
        }
    }
    // Text left over after the pattern means the format does not describe this value.
    if (pos != t.size()) return std::nullopt;
    // Parts the pattern lacks fall back to 1 January 1970, so "08:15" read with "HH:mm" becomes
    // 1970-01-01T08:15:00.
    if (!haveYear) f.year = 1970;
    if (!haveMonth) f.month = 1;
    if (!haveDay) f.day = 1;
    // On the 12-hour clock 12 am is 0 and 12 pm stays 12; 3 pm becomes 15. An hour of 0 or 13
    // contradicts the mark and is refused.
    if (f.pm) {
        if (f.hour < 1 || f.hour > 12) return std::nullopt;
        if (*f.pm && f.hour < 12) f.hour += 12;
        if (!*f.pm && f.hour == 12) f.hour = 0;
    }
    using namespace std::chrono;
    // ok() knows month lengths and leap years, so 31 April or 29 February 2023 is refused.
    if (f.month < 1 || f.month > 12 || f.day < 1 ||
        !year_month_day(year(f.year), month(static_cast<unsigned>(f.month)), day(static_cast<unsigned>(f.day))).ok())
        return std::nullopt;
    if (f.hour > 23 || f.minute > 59 || f.second > 59) return std::nullopt;
    return f;
}

// ---- Fields

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Collects columns in order and numbers repeats: three "url" fields become "url", "url 2" and "url
// 3", so a later value does not replace an earlier one.
struct FieldList {
    Pairs pairs;
    std::unordered_map<std::string, int> counters;

    void add(const std::string& column, std::string value) {
        auto [it, fresh] = counters.try_emplace(column, 1);
        if (fresh) {
            pairs.emplace_back(column, std::move(value));
        } else {
            ++it->second;
            pairs.emplace_back(column + " " + std::to_string(it->second), std::move(value));
        }
    }
};

// Turns a nested block into columns with dotted paths, such as "address.city". The recursion is
// bounded because onStart refuses elements nested deeper than maxDepth.
void flatten(const Document& doc, const Node& node, const std::string& prefix, FieldList& out) {
    for (const auto& [name, value] : node.attributes) out.add(prefix + "." + name, value);
    for (std::uint32_t c : node.children) {
        const Node& child = doc.at(c);
        const std::string path = prefix + "." + child.name;
        if (child.isLeaf())
            out.add(path, std::string(VaultText::trimmed(child.text)));
        else
            flatten(doc, child, path, out);
    }
}

// Exports may write a missing group name as a word; groupPath skips such names.
bool isNullToken(std::string_view name) {
    const std::string t = VaultText::lowercased(VaultText::trimmedBlanks(name));
    return t == "null" || t == "nil" || t == "(null)";
}

// The names must already be normalised, since they are compared exactly with the synonyms.
bool hasField(ImportField::Case field, const std::vector<std::string>& names) {
    const std::vector<std::string>& synonyms = ImportField::synonyms(field);
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return in(synonyms, n); });
}

// Column values of one row as the header grows.
struct RowBuilder {
    // header and index belong to table and are shared by its rows and versions; index gives the
    // position of a column in header.
    std::vector<std::string>& header;
    std::unordered_map<std::string, std::size_t>& index;
    std::vector<std::optional<std::string>> values;

    // A new column goes to the end of the header, so positions handed out earlier stay valid.
    // values grows just as far as needed, with gaps left as nullopt, and may end up shorter than
    // the header.
    void set(const std::string& column, std::string value) {
        auto [it, fresh] = index.try_emplace(column, header.size());
        if (fresh) header.push_back(column);
        if (values.size() <= it->second) values.resize(it->second + 1);
        values[it->second] = std::move(value);
    }
};

}  // namespace

// Remembers results by raw name, because the same few element names are looked up again and again.
// It writes to the cache although it is const.
const std::string& Document::normalized(const std::string& name) const {
    auto it = normalized_.find(name);
    if (it == normalized_.end()) it = normalized_.emplace(name, ImportField::normalize(name)).first;
    return it->second;
}

// Returns a tree with at least one node, the root at index 0, or throws Failure::unreadable.
Document parse(ByteView data) {
    Reader reader;
    // The encoding given here takes precedence over the one the XML declaration names.
    std::unique_ptr<XML_ParserStruct, ParserFree> p(XML_ParserCreate("UTF-8"));
    if (!p) throw Failure::unreadable("?");
    reader.parser = p.get();
    XML_SetUserData(p.get(), &reader);
    XML_SetElementHandler(p.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(p.get(), onCharacters);
    XML_SetStartDoctypeDeclHandler(p.get(), onDoctype);
    XML_SetExternalEntityRefHandler(p.get(), onExternalEntity);
    XML_SetParamEntityParsing(p.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    // Both limits work together: the factor of 20 counts once the processed data passes the
    // threshold of 1 MiB, so small documents are not refused for it.
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(p.get(), 20.0f);
    XML_SetBillionLaughsAttackProtectionActivationThreshold(p.get(), 1024 * 1024);

    XML_Status status = XML_STATUS_OK;
    std::size_t done = 0;
    // Runs at least once, so that empty data also reaches expat as a final piece and is reported
    // as an error.
    do {
        // Pieces of at most 1 MiB keep the length within the int that XML_Parse takes.
        const std::size_t chunk = std::min<std::size_t>(data.size() - done, std::size_t{1} << 20);
        const bool last = done + chunk == data.size();
        status = XML_Parse(p.get(), reinterpret_cast<const char*>(data.data() + done), static_cast<int>(chunk),
                           last ? XML_TRUE : XML_FALSE);
        done += chunk;
    } while (status == XML_STATUS_OK && done < data.size());

    // Checked before the status: after fail expat would just report an aborted parse and hide the
    // real reason.
    if (reader.failure) throw Failure::unreadable(*reader.failure);
    // A member is not moved implicitly on return; without std::move the whole tree would be
    // copied.
    if (status == XML_STATUS_OK && !reader.doc.nodes.empty()) return std::move(reader.doc);
    const XML_Error code = XML_GetErrorCode(p.get());
    const XML_LChar* message = code == XML_ERROR_NONE ? nullptr : XML_ErrorString(code);
    if (!message) throw Failure::unreadable("?");
    throw Failure::unreadable(std::string(message) + " (Zeile " +
                              std::to_string(XML_GetCurrentLineNumber(p.get())) + ")");
}

// The direct fields of a node as written: attributes first, then leaf children with trimmed text.
// Names stay raw and repeats are kept.
Pairs pairs(const Document& doc, const Node& node) {
    Pairs out = node.attributes;
    for (std::uint32_t c : node.children) {
        const Node& child = doc.at(c);
        if (child.isLeaf()) out.emplace_back(child.name, std::string(VaultText::trimmed(child.text)));
    }
    return out;
}

// A password field alone is enough; without one it takes a title together with a user or a URL.
// Looks at the node's own attributes and leaf children, not deeper.
bool isEntry(const Document& doc, const Node& node) {
    std::vector<std::string> names;
    for (const auto& [name, value] : node.attributes) names.push_back(doc.normalized(name));
    for (std::uint32_t c : node.children)
        if (doc.at(c).isLeaf()) names.push_back(doc.normalized(doc.at(c).name));
    if (hasField(ImportField::password, names)) return true;
    return hasField(ImportField::title, names) &&
           (hasField(ImportField::user, names) || hasField(ImportField::url, names));
}

// Gives the entries in document order. The root is not tested itself, as the search starts with
// its children.
std::vector<std::uint32_t> entries(const Document& doc) {
    std::vector<std::uint32_t> out;
    if (doc.nodes.empty()) return out;
    // Pre-order without recursion: a deep document must not exhaust the stack.
    std::vector<std::uint32_t> todo(doc.root().children.rbegin(), doc.root().children.rend());
    while (!todo.empty()) {
        const std::uint32_t i = todo.back();
        todo.pop_back();
        const Node& node = doc.at(i);
        // An entry is not searched further, so older versions nested inside it do not turn up as
        // entries of their own.
        if (isEntry(doc, node)) {
            out.push_back(i);
            continue;
        }
        // Pushed in reverse, because the last one pushed is taken first.
        todo.insert(todo.end(), node.children.rbegin(), node.children.rend());
    }
    return out;
}

// Tells a container of older versions from an ordinary nested block. A leaf child without
// attributes is a plain field and rules history out, whatever the container is called.
bool isHistory(const Document& doc, const Node& c) {
    if (c.children.empty()) return false;
    for (std::uint32_t g : c.children)
        if (doc.at(g).isLeaf() && doc.at(g).attributes.empty()) return false;
    if (in(historyKeys, doc.normalized(c.name))) return true;
    if (std::all_of(c.children.begin(), c.children.end(), [&](std::uint32_t g) { return isEntry(doc, doc.at(g)); }))
        return true;
    // A mixed list still counts if its children share one name and at least one looks like an
    // entry, so a version with few fields does not spoil the rest.
    const std::string& first = doc.at(c.children.front()).name;
    if (!std::all_of(c.children.begin(), c.children.end(), [&](std::uint32_t g) { return doc.at(g).name == first; }))
        return false;
    return std::any_of(c.children.begin(), c.children.end(), [&](std::uint32_t g) { return isEntry(doc, doc.at(g)); });
}

// Translates the export's format into the pattern readDate understands: "dd.mm.yyyy hh:nn" becomes
// "dd.MM.yyyy HH:mm". Letter case in the input is ignored for tokens.
std::string dateFormat(std::string_view format) {
    // The first match wins, so "yyyy" must stand before "yy". The text for "mm" is empty because
    // its meaning depends on what came before.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> tokens{{{"yyyy", "yyyy"},
                                                                                          {"yy", "yy"},
                                                                                          {"dd", "dd"},
                                                                                          {"hh", "HH"},
                                                                                          {"nn", "mm"},
                                                                                          {"ss", "ss"},
                                                                                          {"zzz", "SSS"},
                                                                                          {"ampm", "a"},
                                                                                          {"mm", ""}}};
    std::string out;
    // Decides what "mm" means: minutes after hours, otherwise the month. Separators leave it
    // alone, so "hh:mm" gives "HH:mm", and one "mm" uses it up.
    bool afterHours = false;
    std::size_t pos = 0;
    // Only ASCII letters are tokens; lower-casing them keeps every offset.
    std::string lower(format);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    while (pos < lower.size()) {
        const std::string_view rest = std::string_view(lower).substr(pos);
        bool matched = false;
        for (const auto& [token, written] : tokens) {
            if (!rest.starts_with(token)) continue;
            if (token == "mm") {
                out += afterHours ? "mm" : "MM";
                afterHours = false;
            } else {
                out += written;
                if (token == "hh") afterHours = true;
                else if (token != "zzz" && token != "ampm") afterHours = false;
            }
            pos += token.size();
            matched = true;
            break;
        }
        if (matched) continue;
        // No long token fits here, so a single letter is tried with the same meaning.
        const char c = rest.front();
        if (c == 'd') out += 'd';
        else if (c == 'h') {
            out += 'H';
            afterHours = true;
        } else if (c == 'n') out += 'm';
        else if (c == 's') out += 's';
        else if (c == 'm') {
            out += afterHours ? 'm' : 'M';
            afterHours = false;
        } else {
            // One character of the original (a multi-byte one whole).
            const auto lead = static_cast<unsigned char>(format[pos]);
            // The lead byte gives the length of a UTF-8 character; min keeps a cut-off one within
            // the text.
            const std::size_t len = std::min(format.size() - pos, std::size_t(lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4));
            const std::string_view original = format.substr(pos, len);
            const bool letter = (c >= 'a' && c <= 'z');
            // Letters that are no token are quoted so that readDate takes them literally:
            // "yyyy-mm-ddThh" becomes "yyyy-MM-dd'T'HH".
            if (letter) out += "'" + std::string(original) + "'";
            else if (original == "'") out += "''";
            else out += original;
            pos += len;
            continue;
        }
        ++pos;
    }
    return out;
}

// Rewrites a date as ISO text when the leaf has a fmt attribute: "05.03.2021" with "dd.mm.yyyy"
// gives "2021-03-05T00:00:00". A value that does not fit its format is returned trimmed but
// otherwise unchanged, so nothing is lost.
std::string leafValue(const Node& leaf) {
    const std::string t(VaultText::trimmed(leaf.text));
    const auto fmt = std::find_if(leaf.attributes.begin(), leaf.attributes.end(),
                                  [](const auto& a) { return VaultText::lowercased(a.first) == "fmt"; });
    if (fmt == leaf.attributes.end() || t.empty()) return t;
    const std::optional<DateFields> f = readDate(t, dateFormat(fmt->second));
    if (!f) return t;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", f->year, f->month, f->day, f->hour,
                  f->minute, f->second);
    return buffer;
}

// Gives the columns of one entry or one version: attributes, then children in document order.
// FieldList numbers names that repeat.
Pairs fields(const Document& doc, const Node& element) {
    FieldList out;
    for (const auto& [name, value] : element.attributes) out.add(name, value);
    for (std::uint32_t c : element.children) {
        const Node& child = doc.at(c);
        if (child.isLeaf()) {
            out.add(child.name, leafValue(child));
            continue;
        }
        // History is left out here; table reads it separately and turns it into versions.
        if (isHistory(doc, child)) continue;
        // A block of name/value elements gives one column per name.
        Pairs named;
        // All or nothing: a single child without a usable name or without a value field sends the
        // whole block to flatten. A block of two items named "PIN" and "PUK" gives the columns
        // "PIN" and "PUK".
        bool all = true;
        for (std::uint32_t g : child.children) {
            const Pairs plain = pairs(doc, doc.at(g));
            const auto name = std::find_if(plain.begin(), plain.end(),
                                           [&](const auto& p) { return in(nameKeys, doc.normalized(p.first)); });
            const auto value = std::find_if(
                plain.begin(), plain.end(), [&](const auto& p) { return in(valueKeys, doc.normalized(p.first)); });
            // The value may be empty, the name may not, since it becomes the column title.
            if (name == plain.end() || name->second.empty() || value == plain.end()) {
                all = false;
                break;
            }
            named.emplace_back(name->second, value->second);
        }
        if (all && !named.empty()) {
            for (auto& [name, value] : named) out.add(name, std::move(value));
        } else {
            flatten(doc, child, child.name, out);
        }
    }
    return std::move(out.pairs);
}

// Walks from the parent up to the root and joins the group names from outermost to innermost, such
// as "Work/Mail". Ancestors without a name add nothing.
std::string groupPath(const Document& doc, std::uint32_t entry) {
    std::vector<std::string> names;
    std::int64_t a = doc.at(entry).parent;
    // Stops before index 0, so the name of the root does not become part of the path.
    while (a > 0) {
        const Node& node = doc.at(static_cast<std::uint32_t>(a));
        std::optional<std::string> name;
        for (const auto& [key, value] : node.attributes) {
            if (!value.empty() && in(nameKeys, doc.normalized(key))) {
                name = value;
                break;
            }
        }
        // A child element is consulted when no attribute gives a name; blank ones are passed over.
        if (!name) {
            for (std::uint32_t c : node.children) {
                const Node& child = doc.at(c);
                if (!child.isLeaf() || !in(nameKeys, doc.normalized(child.name))) continue;
                const std::string_view t = VaultText::trimmed(child.text);
                if (t.empty()) continue;
                name = std::string(t);
                break;
            }
        }
        if (name && !isNullToken(*name)) names.push_back(std::move(*name));
        a = node.parent;
    }
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += *it;
    }
    return path;
}

// Works in two passes: first the values of all entries and versions are collected while the header
// grows, then rows of equal width are made. Throws Failure when the XML is unreadable or holds no
// entry.
CSVTable table(ByteView data) {
    Document doc = parse(data);
    // The tree holds the export's passwords in clear: overwritten before it goes.
    struct Wischen {
        Document& d;
        // The guard is declared after doc and so destroyed before it, while the nodes still exist.
        // This also covers leaving through an exception.
        ~Wischen() {
            for (Node& n : d.nodes) {
                ByteTools::wipeMemory(n.text.data(), n.text.size());
                for (auto& [name, value] : n.attributes) ByteTools::wipeMemory(value.data(), value.size());
            }
        }
    } wischen{doc};
    const std::vector<std::uint32_t> found = entries(doc);
    if (found.empty()) throw Failure::noEntries();

    static const std::string groupColumn = "Gruppe (Ordner)";
    std::vector<std::string> header;
    std::unordered_map<std::string, std::size_t> index;
    struct Built {
        std::vector<std::optional<std::string>> values;
        std::string group;
        std::vector<std::vector<std::optional<std::string>>> versions;
    };
    std::vector<Built> built;
    built.reserve(found.size());
    bool hasGroupColumn = false;
    for (std::uint32_t e : found) {
        const Node& entry = doc.at(e);
        Built b;
        RowBuilder row{header, index, {}};
        for (auto& [column, value] : fields(doc, entry)) row.set(column, std::move(value));
        b.values = std::move(row.values);
        b.group = groupPath(doc, e);
        if (!b.group.empty()) hasGroupColumn = true;
        for (std::uint32_t c : entry.children) {
            const Node& child = doc.at(c);
            if (child.isLeaf() || !isHistory(doc, child)) continue;
            for (std::uint32_t v : child.children) {
                // Versions use the same header, so a field found just in an old version still gets
                // its column.
                RowBuilder version{header, index, {}};
                for (auto& [column, value] : fields(doc, doc.at(v))) version.set(column, std::move(value));
                b.versions.push_back(std::move(version.values));
            }
        }
        built.push_back(std::move(b));
    }

    CSVTable result;
    result.delimiter = ',';
    // The group column goes in front unless the export already has a column of that name. When it
    // goes in front, the other columns move right by one, which offset accounts for.
    const bool groupFirst = hasGroupColumn && !index.contains(groupColumn);
    if (groupFirst) result.header.push_back(groupColumn);
    result.header.insert(result.header.end(), header.begin(), header.end());
    const std::size_t offset = groupFirst ? 1 : 0;
    // Empties the values it is given, so it can run once per row. Missing values leave their cells
    // at the default.
    const auto toRow = [&](std::vector<std::optional<std::string>>& values, const std::string* group) {
        CSVTable::Row row(result.header.size());
        if (groupFirst && group) row[0] = *group;
        for (std::size_t i = 0; i < values.size(); ++i)
            if (values[i]) row[i + offset] = std::move(*values[i]);
        return row;
    };
    result.rows.reserve(built.size());
    result.history.reserve(built.size());
    for (Built& b : built) {
        CSVTable::Row row = toRow(b.values, &b.group);
        // The export's own column is used here; a group path found in the tree replaces its value,
        // an empty one leaves it.
        if (!groupFirst && hasGroupColumn && !b.group.empty()) row[index.at(groupColumn)] = b.group;
        result.rows.push_back(std::move(row));
        std::vector<CSVTable::Row> versions;
        // No group is passed for versions; their place in history matches the row of their entry.
        for (auto& v : b.versions) versions.push_back(toRow(v, nullptr));
        result.history.push_back(std::move(versions));
    }
    return result;
}

// Describes the layout of an export by element and attribute names with counts; texts and
// attribute values stay out of the result.
std::string structure(ByteView data) {
    const Document doc = parse(data);
    std::vector<std::string> order;
    std::unordered_map<std::string, std::size_t> counts;
    struct Todo {
        std::uint32_t node;
        std::string prefix;
    };
    // Node 0 can be read unchecked, since parse does not return an empty tree.
    std::vector<Todo> todo{{0, {}}};
    while (!todo.empty()) {
        Todo t = std::move(todo.back());
        todo.pop_back();
        const Node& node = doc.at(t.node);
        const std::string path = t.prefix.empty() ? node.name : t.prefix + "/" + node.name;
        // Attribute names belong to the key but not to path, so the same element with other
        // attributes gets its own line while its children are still counted together.
        std::string key = path;
        if (!node.attributes.empty()) {
            key += " [@";
            for (std::size_t i = 0; i < node.attributes.size(); ++i) {
                if (i) key += " @";
                key += node.attributes[i].first;
            }
            key += "]";
        }
        // order remembers the first appearance, because the map has no order of its own.
        if (counts[key]++ == 0) order.push_back(key);
        for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) todo.push_back({*it, path});
    }
    std::string out;
    for (const std::string& key : order) {
        if (!out.empty()) out += '\n';
        out += std::to_string(counts[key]) + "×  " + key;
    }
    out += "\n\nErkannte Einträge: " + std::to_string(entries(doc).size());
    return out;
}

}  // namespace XMLImport
