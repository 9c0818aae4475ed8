/*
 * Keeps one row per entry of the open parts and derives the title order, the uuid lookup and the
 * counts from these rows. aktualisieren compares revisions and either does nothing, notes a mere
 * use, mends one row, or rebuilds while taking over old rows whose node and stamp still match.
 * Order and lookup hold row numbers into zeilen_, so they are valid only for the build that made
 * them. Whatever changes a row's kind or verdict has to take it out of the counts first and put it
 * back afterwards. Password verdicts that arrive late come in through nachtragen.
 */
#include "Brovane/tresor/TresorIndex.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <functional>
#include <unordered_set>

#include "Brovane/ansicht/Text.h"
#include "Brovane/tresor/PasswoerterModell.h"
#include "Brovane/tresor/Schwachpruefung.h"
#include "VaultCore/Bytes.h"
#include "VaultCore/CardNumber.h"
#include "VaultCore/ProtectedValue.h"
#include "VaultCore/VaultSearch.h"

namespace {

// One collator for all rows, built on first use: sort keys can be compared with each other only
// when the same collator settings made them. With numeric mode off, "Konto 10" sorts before "Konto
// 9".
const QCollator& sammler() {
    static const QCollator c = [] {
        QCollator k(QLocale(QLocale::German, QLocale::Germany));
        k.setCaseSensitivity(Qt::CaseInsensitive);
        k.setNumericMode(false);
        return k;
    }();
    return c;
}

// A missing node reads as empty text, so the stamp does not tell a missing modification time or
// tag list from an empty one.
std::string text(const XMLNodePtr& n) { return n ? n->text : std::string(); }

// A hash over what the row is made of beyond the stamp's other parts: the
// entry's fields (keys, texts, and the sealed boxes of protected values,
// which change with every new value) and its expiry. The modification time
// counts whole seconds and misses a second edit within the same second.
void einmischen(std::uint64_t& h, std::string_view bytes) {
    // The multiplication between steps makes the order count: the same two texts swapped give
    // another value. std::hash may differ between program runs, so the result is good for
    // comparison in memory, not for storing.
    h = (h ^ std::hash<std::string_view>{}(bytes)) * 0x100000001b3ull + bytes.size();
}

// A missing node takes a step of its own, so that removing a field is told apart from emptying it.
void wertEinmischen(std::uint64_t& h, const XMLNode* n) {
    if (!n) {
        h = h * 0x100000001b3ull + 1;
        return;
    }
    einmischen(h, n->text);
    // A box sealed anew has a fresh random nonce and its own tag: those two name it, however long
    // the value.
    if (n->protectedValue) {
        const Bytes& box = n->protectedValue->box;
        const auto* b = reinterpret_cast<const char*>(box.data());
        // Up to 28 bytes the two ends would meet or overlap, so the box goes in whole. A box of
        // 100 bytes gives bytes 0 to 11, bytes 84 to 99 and its length.
        if (box.size() <= 28) {
            einmischen(h, std::string_view(b, box.size()));
        } else {
            einmischen(h, std::string_view(b, 12));
            einmischen(h, std::string_view(b + box.size() - 16, 16));
            h = h * 0x100000001b3ull + box.size();
        }
    }
}

// Of the times only the expiry goes in. A new access time therefore leaves the fingerprint as it
// was, and the cached row stays usable after a mere use.
std::uint64_t fingerabdruck(const XMLNode& eintrag) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const XMLNodePtr& k : eintrag.children) {
        const std::string_view name = k->name.view();
        if (name == "String") {
            for (const XMLNodePtr& teil : k->children) wertEinmischen(h, teil.get());
        } else if (name == "Times") {
            wertEinmischen(h, k->child("ExpiryTime").get());
            wertEinmischen(h, k->child("Expires").get());
        }
    }
    return h;
}

// Joins everything the cached values are made from; equal stamps mean the row can be kept. The
// separator keeps neighbouring parts from running together, and "-" tells missing custom data from
// an empty value. The group name belongs here because the search text contains it: renaming a
// group renews all of its rows.
std::string stempel(const VaultEntry& e, const std::string& gruppenName) {
    const XMLNodePtr times = e.node->child("Times");
    std::string s = text(times ? times->child("LastModificationTime") : nullptr);
    s += '\x1f';
    s += std::to_string(fingerabdruck(*e.node));
    s += '\x1f';
    s += text(e.node->child("Tags"));
    s += '\x1f';
    s += e.customData(VaultEntry::reviewedKey).value_or("-");
    s += '\x1f';
    s += e.customData(EntryKind::customDataKey).value_or("-");
    s += '\x1f';
    s += gruppenName;
    return s;
}

// A card shows its number masked; an empty number gives an empty subtitle without going through
// the masking.
QString untertitel(const VaultEntry& e, EntryKind k) {
    switch (k) {
        case EntryKind::wlan: return qt(e.fieldValue("SSID"));
        case EntryKind::card: {
            const std::string nummer = e.fieldValue("Kartennummer");
            return nummer.empty() ? QString() : qt(CardNumber::masked(nummer));
        }
        default: return qt(e.userName());
    }
}

// The cached values of a row whose stamp changed.
void zeileFuellen(TresorIndexZeile& z, const VaultEntry& e, std::string& joined, Schwachpruefung& schwach) {
    // z.gruppenName must be set before the call, since the search text is built from it. joined is
    // a scratch buffer shared between calls, and the caller overwrites it at the end.
    z.uuid = e.uuid();
    z.art = e.kind();
    z.pruefen = schwach.pruefen(e, z.pruefenOffen);
    z.titel = qt(e.title());
    z.untertitel = untertitel(e, z.art);
    // Overwritten before the new text is written: should the string have to grow, its old buffer
    // would be freed with the old words still in it.
    std::fill(z.suchtext.begin(), z.suchtext.end(), '\0');
    VaultSearch::searchTextInto(e, z.gruppenName, joined, z.suchtext);
    // The key is computed once per change of the row, so that sorting compares ready keys instead
    // of collating titles each time.
    z.sortSchluessel.emplace(sammler().sortKey(z.titel));
}

// Collects the group itself and its subgroups at every depth; an entry's group is later looked up
// here by node address.
void gruppenSammeln(const VaultGroup& g, std::unordered_set<const XMLNode*>& out) {
    out.insert(g.node.get());
    for (const VaultGroup& k : g.groups()) gruppenSammeln(k, out);
}

}  // namespace

void TresorIndex::leeren() {
    // With -1 the one-row path in aktualisieren is barred, so the next update builds anew.
    revision_ = -1;
    // The folded texts hold titles, names and notes: overwrite them before they go.
    for (TresorIndexZeile& z : zeilen_) std::fill(z.suchtext.begin(), z.suchtext.end(), '\0');
    zeilen_.clear();
    sortiert_.clear();
    nachUuid_.clear();
    anzahlAlle_ = anzahlPruefen_ = 0;
    anzahlArt_.fill(0);
}

int TresorIndex::zeile(const std::string& uuid) const {
    const auto it = nachUuid_.find(uuid);
    return it == nachUuid_.end() ? -1 : it->second;
}

void TresorIndex::zaehlen(const TresorIndexZeile& z, int schritt) {
    if (z.papierkorb) return;
    anzahlAlle_ += schritt;
    if (z.pruefen) anzahlPruefen_ += schritt;
    anzahlArt_[static_cast<std::size_t>(static_cast<EntryKind::Case>(z.art))] += schritt;
}

bool TresorIndex::nachtragen(const PasswoerterModell& m) {
    // An index behind the model is left alone, because its rows may no longer fit; the next
    // aktualisieren asks for open verdicts itself.
    if (revision_ != m.revision()) return false;
    bool geaendert = false;
    for (TresorIndexZeile& z : zeilen_) {
        if (!z.pruefenOffen) continue;
        const VaultEntry e{z.node};
        bool offen = false;
        const bool pruefen = m.schwachpruefung().pruefen(e, offen);
        if (offen) continue;
        z.pruefenOffen = false;
        // The rating has ended but agrees with what was assumed, so the row stops waiting and no
        // change is reported.
        if (pruefen == z.pruefen) continue;
        zaehlen(z, -1);
        z.pruefen = pruefen;
        zaehlen(z, 1);
        geaendert = true;
    }
    return geaendert;
}

// True means the row is up to date, also when its stamp had not changed. False sends the caller to
// a full rebuild and is returned before anything has been altered.
bool TresorIndex::zeileAktualisieren(const PasswoerterModell& m, int r) {
    TresorIndexZeile& z = zeilen_[static_cast<std::size_t>(r)];
    const VaultEntry e{z.node};
    std::string s = stempel(e, z.gruppenName);
    if (s == z.stempel) return true;
    const auto stelle = std::find(sortiert_.begin(), sortiert_.end(), r);
    if (e.uuid() != z.uuid || stelle == sortiert_.end()) return false;
    // The row leaves the order before its key changes; otherwise the binary search below would run
    // over a list that is no longer sorted.
    sortiert_.erase(stelle);
    zaehlen(z, -1);
    z.stempel = std::move(s);
    std::string joined;
    // Renews what is derived from the entry itself. Part, group, bin flag and position are kept,
    // so this path does not suit an entry that has moved.
    zeileFuellen(z, e, joined, m.schwachpruefung());
    std::fill(joined.begin(), joined.end(), '\0');
    zaehlen(z, 1);
    // Back into the title order at the place a stable sort of all rows gives it.
    const auto vor = [this](int a, int b) {
        const int c = zeilen_[static_cast<std::size_t>(a)].sortSchluessel->compare(
            *zeilen_[static_cast<std::size_t>(b)].sortSchluessel);
        // Equal titles are ordered by row number, as in a full build: row 4 with the same title as
        // rows 2 and 5 goes between them.
        return c < 0 || (c == 0 && a < b);
    };
    sortiert_.insert(std::lower_bound(sortiert_.begin(), sortiert_.end(), r, vor), r);
    return true;
}

TresorIndex::Ergebnis TresorIndex::aktualisieren(const PasswoerterModell& m) {
    geaendert_ = -1;
    // The same revision is not enough: an empty index beside an open vault is built again.
    if (revision_ == m.revision() && (!zeilen_.empty() || !m.vault())) return Ergebnis::keins;
    using Art = PasswoerterModell::Aenderung::Art;
    const PasswoerterModell::Aenderung& schritt = m.letzteAenderung();
    // The model describes only its last step, so the index must be exactly one behind. At 7 with
    // the model at 9, the step to 8 would be lost.
    if (revision_ >= 0 && m.revision() == revision_ + 1 && schritt.art != Art::alles && m.vault()) {
        const int r = zeile(schritt.uuid);
        if (r >= 0 && VaultEntry{zeilen_[static_cast<std::size_t>(r)].node}.uuid() == schritt.uuid) {
            if (schritt.art == Art::benutzt) {
                // The revision moves on although no row changed; otherwise the next step would
                // find the index two behind and force a rebuild.
                revision_ = m.revision();
                return Ergebnis::benutzt;
            }
            if (zeileAktualisieren(m, r)) {
                revision_ = m.revision();
                geaendert_ = r;
                return Ergebnis::zeile;
            }
        }
    }
    std::vector<TresorIndexZeile> alt = std::move(zeilen_);
    std::unordered_map<const XMLNode*, int> altNachNode;
    // The node address finds an entry's former row; the stamp then decides whether its values
    // still hold.
    for (std::size_t i = 0; i < alt.size(); ++i) altNachNode.emplace(alt[i].node.get(), static_cast<int>(i));
    zeilen_.clear();
    nachUuid_.clear();
    anzahlAlle_ = anzahlPruefen_ = 0;
    anzahlArt_.fill(0);
    revision_ = m.revision();

    const std::shared_ptr<Vault> geheim = m.secret();
    std::string joined;
    // Room for all rows at once: a growing vector would copy every row it moves.
    zeilen_.reserve(alt.size() + alt.size() / 8 + 16);
    // Name and UUID once per group, not once per entry.
    struct GruppenDaten {
        std::string name;
        std::string uuid;
    };
    std::unordered_map<const XMLNode*, GruppenDaten> gruppen;
    for (const std::shared_ptr<Vault>& teil : m.offeneTresore()) {
        std::unordered_set<const XMLNode*> korb;
        if (const auto k = teil->recycleBinGroup()) gruppenSammeln(*k, korb);
        for (const Vault::EntryWithGroup& eg : teil->allEntries(true)) {
            auto [g, neu] = gruppen.try_emplace(eg.group.node.get());
            if (neu) {
                g->second.name = text(eg.group.node->child("Name"));
                g->second.uuid = eg.group.uuid();
            }
            const std::string& gruppenName = g->second.name;
            TresorIndexZeile z;
            z.node = eg.entry.node;
            z.stempel = stempel(eg.entry, gruppenName);
            const auto a = altNachNode.find(z.node.get());
            if (a != altNachNode.end() && alt[static_cast<std::size_t>(a->second)].stempel == z.stempel) {
                z = std::move(alt[static_cast<std::size_t>(a->second)]);
                // A verdict that came while this row waited for it.
                if (z.pruefenOffen) z.pruefen = m.schwachpruefung().pruefen(eg.entry, z.pruefenOffen);
            } else {
                z.gruppenName = gruppenName;
                zeileFuellen(z, eg.entry, joined, m.schwachpruefung());
            }
            // Part, bin, group and position are not in the stamp, so they are set afresh for rows
            // taken over as well. The bin flag has to be right before zaehlen reads it.
            z.geheim = teil == geheim;
            z.papierkorb = korb.count(eg.group.node.get()) > 0;
            z.gruppe = g->second.uuid;
            z.reihenfolge = static_cast<int>(zeilen_.size());
            zaehlen(z, 1);
            // emplace keeps the first row should a uuid occur twice. The size taken before
            // push_back is the number the new row gets.
            nachUuid_.emplace(z.uuid, static_cast<int>(zeilen_.size()));
            zeilen_.push_back(std::move(z));
        }
    }
    std::fill(joined.begin(), joined.end(), '\0');
    // Rows taken over were moved out; what remains in alt belongs to removed or changed entries
    // and is overwritten before it is freed.
    for (TresorIndexZeile& z : alt) std::fill(z.suchtext.begin(), z.suchtext.end(), '\0');
    sortiert_.resize(zeilen_.size());
    // Starting from 0, 1, 2 and so on, the stable sort leaves equal titles in build order, which
    // zeileAktualisieren relies on.
    for (std::size_t i = 0; i < zeilen_.size(); ++i) sortiert_[i] = static_cast<int>(i);
    nachTitel(sortiert_);
    return Ergebnis::neu;
}

// Matches parts of words byte for byte, so the words must be folded like the search text: "bank"
// finds "bankkonto". An empty list of words matches every row.
bool TresorIndex::trifft(const TresorIndexZeile& z, const std::vector<std::string>& woerter) {
    return std::all_of(woerter.begin(), woerter.end(),
                       [&](const std::string& w) { return z.suchtext.find(w) != std::string::npos; });
}

void TresorIndex::nachTitel(std::vector<int>& reihen) const {
    std::stable_sort(reihen.begin(), reihen.end(), [this](int a, int b) {
        return zeilen_[static_cast<std::size_t>(a)].sortSchluessel->compare(*zeilen_[static_cast<std::size_t>(b)].sortSchluessel) < 0;
    });
}
