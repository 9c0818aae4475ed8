#pragma once
// The target of one column of an imported export: which entry field its
// cells fill. Columns are recognised by their names alone, after one
// normalisation shared by the CSV and the XML import.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ImportField {
public:
    enum Case { title, user, password, url, notes, group, otp, tags, expires, created, modified, custom, ignore };

    static constexpr std::array<Case, 13> allCases{title, user,    password, url,      notes,  group, otp,
                                                   tags,  expires, created,  modified, custom, ignore};

    constexpr ImportField(Case c = ignore) : case_(c) {}
    constexpr operator Case() const { return case_; }

    std::string_view rawValue() const;
    static std::optional<ImportField> fromRawValue(std::string_view raw);
    // Every case but custom and ignore.
    bool isStandard() const { return case_ != custom && case_ != ignore; }

    // Standard fields with the normalised column names that select them, in search order.
    struct Synonyms {
        Case field;
        std::vector<std::string> names;
    };
    static const std::vector<Synonyms>& headerSynonyms();
    static const std::vector<std::string>& ignoredHeaders();
    static const std::vector<std::string>& categoryNames();
    // The synonyms of one standard field (empty for custom and ignore).
    static const std::vector<std::string>& synonyms(Case field);

    // NFC, full lower-casing, ä ö ü ß spelt out, then letters, marks and numbers only.
    static std::string normalize(std::string_view name);
    // One proposal per header entry; each standard field at most once.
    static std::vector<ImportField> guessMapping(const std::vector<std::string>& header);
    // The raw value of the first standard field mapped to more than one column.
    static std::optional<std::string> firstDuplicate(const std::vector<ImportField>& mapping);

private:
    Case case_;
};
