/*
 * Decides from a column's name which entry field it fills. normalize reduces the name to a bare
 * form, guessMapping looks that form up in fixed tables, and firstDuplicate checks a finished
 * mapping. Only the column name is normalised before the comparison, so table entries must already
 * be in that form: "gueltigbis" matches a column "Gültig bis", while an entry "gültigbis" would
 * match nothing.
 */
#include "VaultCore/ImportField.h"

#include <utf8proc.h>

#include <algorithm>

#include "VaultCore/VaultText.h"

namespace {

// Indexed by the numeric value of Case, so the order must stay that of the enum.
constexpr std::array<std::string_view, 13> rawValues{"title",   "user",    "password", "url",      "notes",
                                                     "group",   "otp",     "tags",     "expires",  "created",
                                                     "modified", "custom", "ignore"};

bool contains(const std::vector<std::string>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

std::string_view ImportField::rawValue() const { return rawValues[static_cast<std::size_t>(case_)]; }

std::optional<ImportField> ImportField::fromRawValue(std::string_view raw) {
    for (Case c : allCases)
        if (rawValues[static_cast<std::size_t>(c)] == raw) return ImportField(c);
    return std::nullopt;
}

// Function-local statics: built once, thread-safe, read only afterwards.
const std::vector<ImportField::Synonyms>& ImportField::headerSynonyms() {
    // guessMapping searches the rows from the top. A name listed in two rows would go to the
    // earlier field, and to the later one once that is taken.
    static const std::vector<Synonyms> table{
        {title, {"description", "beschreibung", "title", "titel", "name", "bezeichnung", "eintrag", "entry", "account"}},
        {user, {"username", "benutzername", "benutzer", "login", "loginname", "user", "anmeldename", "kennung"}},
        {password, {"password", "passwort", "kennwort", "pass", "pwd"}},
        {url, {"url", "website", "webseite", "internetadresse", "internet", "webadresse", "link", "homepage"}},
        {notes,
         {"notes", "notizen", "notiz", "comments", "comment", "kommentar", "kommentare", "bemerkung", "bemerkungen",
          "info", "informationen"}},
        {group, {"gruppeordner", "group", "gruppe", "category", "kategorie", "folder", "ordner", "pfad", "path"}},
        {otp, {"otpauth", "otp", "totp", "2fa", "onetimepassword"}},
        {tags, {"tags", "keywords", "schluesselwoerter", "stichwoerter", "stichworte", "schlagwoerter"}},
        {expires,
         {"expirydate", "expirationdate", "expiry", "expires", "expiration", "ablaufdatum", "gueltigbis", "laeuftab",
          "ablauf"}},
        {created,
         {"created", "creationdate", "creationtime", "erstellt", "erstelltam", "angelegt", "angelegtam",
          "erstellungsdatum"}},
        {modified,
         {"lastmodified", "modified", "modificationdate", "lastmodification", "geaendert", "zuletztgeaendert",
          "geaendertam", "aenderungsdatum", "letzteaenderung"}},
    };
    return table;
}

// guessMapping consults this list before the synonyms, so a name in both would be ignored.
const std::vector<std::string>& ImportField::ignoredHeaders() {
    static const std::vector<std::string> names{"fingerprint", "imageindex", "template",  "usagecount", "id",
                                                "uuid",        "icon",       "iconid",    "lastaccessed"};
    return names;
}

// Both names are also synonyms of group. This list therefore takes effect only once group is
// taken, when a further category column goes to tags.
const std::vector<std::string>& ImportField::categoryNames() {
    static const std::vector<std::string> names{"category", "kategorie"};
    return names;
}

const std::vector<std::string>& ImportField::synonyms(Case field) {
    // Static because a reference to it is returned.
    static const std::vector<std::string> none;
    for (const Synonyms& s : headerSynonyms())
        if (s.field == field) return s.names;
    return none;
}

std::string ImportField::normalize(std::string_view name) {
    std::string out;
    // Most names are plain ASCII: no normalisation form, no table look-ups.
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        // Blanks and punctuation drop out: "Last Modified" becomes "lastmodified".
        for (char c : name) {
            if (c >= 'A' && c <= 'Z') out += static_cast<char>(c - 'A' + 'a');
            else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out += c;
        }
        return out;
    }
    // Composing first turns a u followed by a combining diaeresis into one ü, which the switch
    // below can spell out. Uncomposed, the diaeresis would be kept as a mark and the name would
    // miss its table entry.
    for (char32_t c : VaultText::scalars(VaultText::nfc(name))) {
        // Full lower-casing: only U+0130 grows to two scalars; the rest map one to one.
        if (c == 0x130) {
            out += "i";
            out += VaultText::fromScalar(0x307);
            continue;
        }
        // Lower-casing before the switch lets the four small letters cover their capitals too:
        // "Schlüsselwörter" becomes "schluesselwoerter". Each continue moves on to the next
        // character of the name.
        c = static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
        switch (c) {
        case U'ä': out += "ae"; continue;
        case U'ö': out += "oe"; continue;
        case U'ü': out += "ue"; continue;
        case U'ß': out += "ss"; continue;
        default: break;
        }
        // For ASCII input these categories keep just letters and digits, so this path and the
        // shortcut above agree.
        switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
        case UTF8PROC_CATEGORY_LU: case UTF8PROC_CATEGORY_LL: case UTF8PROC_CATEGORY_LT:
        case UTF8PROC_CATEGORY_LM: case UTF8PROC_CATEGORY_LO: case UTF8PROC_CATEGORY_MN:
        case UTF8PROC_CATEGORY_MC: case UTF8PROC_CATEGORY_ME: case UTF8PROC_CATEGORY_ND:
        case UTF8PROC_CATEGORY_NL: case UTF8PROC_CATEGORY_NO:
            out += VaultText::fromScalar(c);
            break;
        default: break;
        }
    }
    return out;
}

// Works from left to right, and result i belongs to column i. The first column to claim a field
// keeps it: "Title", "Name", "Kategorie", "Category" gives title, custom, group, tags.
std::vector<ImportField> ImportField::guessMapping(const std::vector<std::string>& header) {
    std::vector<ImportField> mapping;
    mapping.reserve(header.size());
    std::vector<Case> taken;
    const auto isTaken = [&](Case c) { return std::find(taken.begin(), taken.end(), c) != taken.end(); };
    for (const std::string& name : header) {
        const std::string k = normalize(name);
        // A name with no letters or digits, such as "---", normalises to nothing and is ignored
        // like a listed one.
        if (k.empty() || contains(ignoredHeaders(), k)) {
            mapping.emplace_back(ignore);
            continue;
        }
        std::optional<Case> found;
        for (const Synonyms& s : headerSynonyms()) {
            // Skipping a taken field leaves found empty for a second matching column, which then
            // falls through to the category rule or to custom.
            if (isTaken(s.field)) continue;
            if (contains(s.names, k)) {
                found = s.field;
                break;
            }
        }
        if (!found && contains(categoryNames(), k) && !isTaken(tags)) found = tags;
        if (found) {
            // Only standard fields are recorded as taken, so custom and ignore may repeat.
            taken.push_back(*found);
            mapping.emplace_back(*found);
        } else {
            mapping.emplace_back(custom);
        }
    }
    return mapping;
}

// Reports by the order of allCases, not of the columns: user, user, title, title gives "title".
// Repeated custom or ignore columns are allowed. A mapping straight from guessMapping has no
// duplicates, so the check matters for mappings made in other ways.
std::optional<std::string> ImportField::firstDuplicate(const std::vector<ImportField>& mapping) {
    for (Case c : allCases) {
        if (!ImportField(c).isStandard()) continue;
        if (std::count(mapping.begin(), mapping.end(), ImportField(c)) > 1)
            return std::string(ImportField(c).rawValue());
    }
    return std::nullopt;
}
