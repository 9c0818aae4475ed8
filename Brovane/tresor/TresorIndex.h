#pragma once
// What the entry list reads of the open parts, built once per revision: per
// entry its part, kind, group, review state, subtitle, folded search text and
// sort key, never its password. Rows of entries whose node and stamps are
// unchanged are taken over from the previous build; a step that names the one
// entry it changed updates only that row. Filters, counts and the search read
// only this index.
#include <QCollator>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "VaultCore/EntryKind.h"
#include "VaultCore/XMLNode.h"

class PasswoerterModell;

struct TresorIndexZeile {
    std::string uuid;
    XMLNodePtr node;
    // Modification time, tags, review mark and group name: what the cached values depend on.
    std::string stempel;
    bool geheim = false;
    bool papierkorb = false;
    EntryKind art;
    std::string gruppe;
    std::string gruppenName;
    bool pruefen = false;
    // Its password is still being rated; counted as not weak until then.
    bool pruefenOffen = false;
    QString titel;
    QString untertitel;
    std::string suchtext;
    std::optional<QCollatorSortKey> sortSchluessel;
    // Position in the order of the parts (general first, depth first).
    int reihenfolge = 0;
};

class TresorIndex {
public:
    // What an update changed.
    enum class Ergebnis {
        keins,
        // Only the last use of one entry: no row changed.
        benutzt,
        // Only the row geaenderteZeile(); the order may have changed.
        zeile,
        // Built anew.
        neu,
    };
    // Builds anew unless the model's revision is the one already built or
    // the step to it names the one entry it changed.
    Ergebnis aktualisieren(const PasswoerterModell& m);
    int geaenderteZeile() const { return geaendert_; }
    // Takes in the verdicts on long passwords that came after the rows were made; true when a
    // row's "Zu prüfen" changed.
    bool nachtragen(const PasswoerterModell& m);
    void leeren();
    std::int64_t revision() const { return revision_; }

    const std::vector<TresorIndexZeile>& zeilen() const { return zeilen_; }
    // Row numbers sorted by title (localised, case-insensitive), stable in the parts' order.
    const std::vector<int>& sortiert() const { return sortiert_; }
    // -1 when the index holds no such entry.
    int zeile(const std::string& uuid) const;
    // Entries outside the recycle bins.
    int anzahlAlle() const { return anzahlAlle_; }
    int anzahlPruefen() const { return anzahlPruefen_; }
    int anzahlArt(EntryKind k) const { return anzahlArt_[static_cast<std::size_t>(static_cast<EntryKind::Case>(k))]; }
    // Every word of the query in the row's folded search text.
    static bool trifft(const TresorIndexZeile& z, const std::vector<std::string>& woerter);
    // Stable sort by title key.
    void nachTitel(std::vector<int>& reihen) const;

private:
    bool zeileAktualisieren(const PasswoerterModell& m, int r);
    void zaehlen(const TresorIndexZeile& z, int schritt);

    std::int64_t revision_ = -1;
    int geaendert_ = -1;
    std::vector<TresorIndexZeile> zeilen_;
    std::vector<int> sortiert_;
    std::unordered_map<std::string, int> nachUuid_;
    int anzahlAlle_ = 0;
    int anzahlPruefen_ = 0;
    std::array<int, 9> anzahlArt_{};
};
