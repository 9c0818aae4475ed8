#pragma once
// The search rule of the area views: the main window's text, trimmed; nothing
// left shows everything; otherwise a field matches when it contains the text,
// case and accents ignored.
#include <QString>
#include <string>
#include <string_view>

class Suchfilter {
public:
    explicit Suchfilter(const QString& suche);

    // The trimmed text was empty.
    bool alles() const { return gefaltet_.empty(); }
    bool passt(std::string_view feld) const;
    bool passt(const QString& feld) const;

private:
    std::string gefaltet_;
};
