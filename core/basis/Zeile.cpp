/*
 * Builds, changes, compares and frees rows, each held in one block of end offsets and cell bytes.
 * Growing, inserting and setting a cell to another length fill a new block that replaces the old
 * one, while erasing and writes of equal length work in place. neuerBlock takes small blocks from
 * the pool in use on the thread and others from the heap, and freigeben tells them apart by
 * imStueck. A pool has no lock and serves one thread at a time; only the user count of a piece is
 * atomic, so its blocks may be let go on other threads.
 */
#include "core/basis/Zeile.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

std::string operator+(Zelltext a, Zelltext b) {
    std::string r;
    r.reserve(a.size() + b.size());
    // append returns a reference to r, so without the move the return would copy the text.
    return std::move(r.append(a).append(b));
}
std::string operator+(const std::string& a, Zelltext b) { return Zelltext(a) + b; }
std::string operator+(Zelltext a, const std::string& b) { return a + Zelltext(b); }
std::string operator+(const char* a, Zelltext b) { return Zelltext(a) + b; }
std::string operator+(Zelltext a, const char* b) { return a + Zelltext(b); }
std::string operator+(Zelltext a, char b) { return a + Zelltext(std::string_view(&b, 1)); }
std::string operator+(char a, Zelltext b) { return Zelltext(std::string_view(&a, 1)) + b; }

namespace {

// Refuses a size that the 32-bit fields of a block cannot hold instead of cutting it off.
std::uint32_t eng(std::size_t n) {
    if (n > UINT32_MAX) throw std::length_error("Zeile zu lang");
    return static_cast<std::uint32_t>(n);
}

}  // namespace

// The header at the start of a piece, with the blocks behind it. Its count lets the piece outlive
// the pool.
struct Zeile::Vorrat::Stueck {
    // Blocks handed out and not yet let go, plus one while the pool still fills the piece.
    std::atomic<std::uint32_t> nutzer{1};
};

namespace {

// A small table takes a small piece; each further piece is twice as large, up to 1 MiB.
constexpr std::size_t erstesStueck = std::size_t{16} << 10;
constexpr std::size_t groesstesStueck = std::size_t{1} << 20;
// Larger blocks stay on the heap: a piece should hold many rows.
constexpr std::size_t groesstesImStueck = erstesStueck / 4;
// The blocks' fields are 32-bit numbers.
constexpr std::size_t ausrichtung = alignof(std::uint32_t);

// Works because the alignment is a power of two: with 4, 13 becomes (13 + 3) & ~3 = 16.
constexpr std::size_t aufgerundet(std::size_t n) { return (n + ausrichtung - 1) & ~(ausrichtung - 1); }

// Set only by Nutzung and read by neuerBlock; null sends new blocks to the heap.
thread_local Zeile::Vorrat* vorratInNutzung = nullptr;

}  // namespace

void Zeile::Vorrat::loslassen(Stueck* s) noexcept {
    // acq_rel makes the writes of the other users visible to the thread that frees the piece.
    if (s->nutzer.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        s->~Stueck();
        std::free(s);
    }
}

// Drops only the pool's own use, so blocks still held by rows keep the piece alive. The piece held
// ready has no header yet and is plain memory.
Zeile::Vorrat::~Vorrat() {
    if (stueck_) loslassen(stueck_);
    std::free(naechstes_);
}

// The former pool is remembered so that nested scopes restore it; they must end in reverse order,
// and the pool must outlive its scope.
Zeile::Vorrat::Nutzung::Nutzung(Vorrat& v) : vorher_(vorratInNutzung) { vorratInNutzung = &v; }

Zeile::Vorrat::Nutzung::~Nutzung() { vorratInNutzung = vorher_; }

void Zeile::Vorrat::neuesStueck(std::size_t groesse) {
    void* p = nullptr;
    if (naechstes_) {
        // The piece held ready, whatever its size.
        p = std::exchange(naechstes_, nullptr);
        groesse = std::exchange(naechstesGroesse_, 0);
    } else {
        p = std::malloc(groesse);
        if (!p) throw std::bad_alloc();
    }
    // The old piece is let go only after the new memory is there, so a failed allocation leaves it
    // in use.
    if (stueck_) loslassen(stueck_);
    stueck_ = new (p) Stueck;
    groesse_ = groesse;
    // Blocks start behind the header, so no offset in a piece is 0 and 0 can mark a heap block.
    belegt_ = aufgerundet(sizeof(Stueck));
}

void Zeile::Vorrat::vorhalten(std::size_t bytes) {
    // The rest of the current piece is used first, so that nothing is left empty.
    const std::size_t frei = stueck_ ? groesse_ - belegt_ : 0;
    // Counts what is left in the current piece and the piece held ready; if both suffice, nothing
    // is allocated.
    if (frei + naechstesGroesse_ >= bytes) return;
    const std::size_t groesse = std::max(aufgerundet(sizeof(Stueck)) + aufgerundet(bytes - frei), groesstesStueck);
    void* p = std::malloc(groesse);
    if (!p) throw std::bad_alloc();
    // No block was ever taken from the piece held ready, so it can be replaced without a count.
    std::free(naechstes_);
    naechstes_ = p;
    naechstesGroesse_ = groesse;
}

void* Zeile::Vorrat::nehmen(std::size_t bytes, std::uint32_t& imStueck) {
    bytes = aufgerundet(bytes);
    // One new piece is enough without a second test: a block here has at most 4 KiB and a piece at
    // least 16 KiB. Sizes double from 16 KiB and stop at 1 MiB, also after a larger piece held
    // ready.
    if (!stueck_ || belegt_ + bytes > groesse_)
        neuesStueck(stueck_ ? std::clamp(2 * groesse_, erstesStueck, groesstesStueck) : erstesStueck);
    // Relaxed is enough because the pool's own use keeps the piece alive meanwhile.
    stueck_->nutzer.fetch_add(1, std::memory_order_relaxed);
    imStueck = static_cast<std::uint32_t>(belegt_);
    void* p = reinterpret_cast<char*>(stueck_) + belegt_;
    belegt_ += bytes;
    return p;
}

void Zeile::freigeben(Block* b) noexcept {
    if (!b) return;
    if (b->imStueck == 0) {
        std::free(b);
        return;
    }
    // The offset stored in the block leads back to the header of its piece, so a row needs no
    // pointer to the pool.
    Vorrat::loslassen(reinterpret_cast<Vorrat::Stueck*>(reinterpret_cast<char*>(b) - b->imStueck));
}

Zeile::Block* Zeile::neuerBlock(std::size_t zellen, std::size_t bytes) {
    // One allocation holds the header, then an end offset for each cell, then the bytes.
    const std::size_t groesse = sizeof(Block) + zellen * sizeof(std::uint32_t) + bytes;
    std::uint32_t imStueck = 0;
    void* p = vorratInNutzung && groesse <= groesstesImStueck ? vorratInNutzung->nehmen(groesse, imStueck)
                                                              : std::malloc(groesse);
    if (!p) throw std::bad_alloc();
    auto* b = static_cast<Block*>(p);
    b->imStueck = imStueck;
    b->anzahl = 0;
    // zellPlatz fixes where the bytes begin, so it must be set before bytes() is used and never
    // change while the block holds cells.
    b->zellPlatz = eng(zellen);
    b->belegt = 0;
    b->bytePlatz = eng(bytes);
    return b;
}

Zeile::Zeile(std::initializer_list<std::string_view> zellen) {
    std::size_t bytes = 0;
    // Adding up the sizes first, with one NUL per cell, lets a single reservation serve all the
    // pushes.
    for (auto z : zellen) bytes += z.size() + 1;
    reserve(zellen.size(), bytes);
    for (auto z : zellen) push_back(z);
}

Zeile::Zeile(std::size_t anzahl, std::string_view wert) { resize(anzahl, wert); }

Zeile::Zeile(const std::vector<std::string>& zellen) {
    std::size_t bytes = 0;
    for (const auto& z : zellen) bytes += z.size() + 1;
    reserve(zellen.size(), bytes);
    for (const auto& z : zellen) push_back(z);
}

Zeile::Zeile(const std::vector<std::string_view>& zellen) {
    std::size_t bytes = 0;
    for (auto z : zellen) bytes += z.size() + 1;
    reserve(zellen.size(), bytes);
    for (auto z : zellen) push_back(z);
}

Zeile::operator std::vector<std::string>() const {
    std::vector<std::string> r;
    r.reserve(size());
    for (Zelltext z : *this) r.emplace_back(z);
    return r;
}

Zeile::Zeile(const Zeile& andere) {
    if (andere.empty()) return;
    // The copy gets exactly the room in use, not the spare room of the other row. The ends count
    // from the start of the bytes, so they stay right although the bytes may begin elsewhere.
    block_ = neuerBlock(andere.size(), andere.bytes());
    block_->anzahl = andere.block_->anzahl;
    block_->belegt = andere.block_->belegt;
    std::memcpy(block_->enden(), andere.block_->enden(), andere.size() * sizeof(std::uint32_t));
    std::memcpy(block_->bytes(), andere.block_->bytes(), andere.bytes());
}

Zeile& Zeile::operator=(const Zeile& andere) {
    if (this != &andere) {
        // The copy is complete before the swap, so a failed allocation leaves this row as it was.
        Zeile kopie(andere);
        swap(kopie);
    }
    return *this;
}

Zeile& Zeile::operator=(Zeile&& andere) noexcept {
    if (this != &andere) {
        // Only the pointer moves, so views into the other row's cells now belong to this row,
        // while views into the old block end here.
        freigeben(block_);
        block_ = andere.block_;
        andere.block_ = nullptr;
    }
    return *this;
}

Zeile::~Zeile() { freigeben(block_); }

Zelltext Zeile::at(std::size_t i) const& {
    // operator[] does not test the index; this is the checked access.
    if (i >= size()) throw std::out_of_range("Zeile::at");
    return (*this)[i];
}

Zeile::Zugriff Zeile::at(std::size_t i) & {
    if (i >= size()) throw std::out_of_range("Zeile::at");
    return (*this)[i];
}

void Zeile::reserve(std::size_t zellen, std::size_t bytes) {
    // Raising the request to what is in use means that a small request never loses cells.
    zellen = std::max<std::size_t>(zellen, size());
    bytes = std::max<std::size_t>(bytes, this->bytes());
    if (block_ && zellen <= block_->zellPlatz && bytes <= block_->bytePlatz) return;
    // Room for bytes alone is not taken: with no cells asked for or present, the call does
    // nothing.
    if (zellen == 0) return;
    Block* neu = neuerBlock(zellen, bytes);
    if (block_) {
        neu->anzahl = block_->anzahl;
        neu->belegt = block_->belegt;
        std::memcpy(neu->enden(), block_->enden(), block_->anzahl * sizeof(std::uint32_t));
        std::memcpy(neu->bytes(), block_->bytes(), block_->belegt);
        // From here on, views into the old block are invalid.
        freigeben(block_);
    }
    block_ = neu;
}

void Zeile::push_back(std::string_view zelle) {
    const std::size_t n = size();
    const std::size_t belegt = bytes();
    if (!block_ || n + 1 > block_->zellPlatz || belegt + zelle.size() + 1 > block_->bytePlatz) {
        // The value may lie in this row's own block, which growing frees.
        if (block_ && zelle.data() >= block_->bytes() && zelle.data() < block_->bytes() + block_->bytePlatz) {
            const std::string kopie(zelle);
            // Doubling keeps the copying of many pushes small: a fifth cell in a row with room for
            // four asks for 2 * 5 = 10 cells.
            reserve(std::max<std::size_t>(4, 2 * (n + 1)), std::max<std::size_t>(64, 2 * (belegt + kopie.size() + 1)));
            push_back(kopie);
            return;
        }
        reserve(std::max<std::size_t>(4, 2 * (n + 1)), std::max<std::size_t>(64, 2 * (belegt + zelle.size() + 1)));
    }
    char* ziel = block_->bytes() + belegt;
    // An empty view may have a null pointer, which memmove must not be given even for zero bytes.
    if (!zelle.empty()) std::memmove(ziel, zelle.data(), zelle.size());
    ziel[zelle.size()] = '\0';
    block_->belegt = eng(belegt + zelle.size() + 1);
    // An end includes the NUL: "ab" and "c" end at 3 and 5, and the second cell has 5 - 3 - 1 = 1
    // byte.
    block_->enden()[n] = block_->belegt;
    block_->anzahl = eng(n + 1);
}

void Zeile::resize(std::size_t anzahl, std::string_view wert) {
    if (anzahl < size()) {
        erase(begin() + static_cast<difference_type>(anzahl), end());
        return;
    }
    if (anzahl == size()) return;
    const std::string kopie(wert);  // may be a cell of this row
    reserve(anzahl, bytes() + (anzahl - size()) * (kopie.size() + 1));
    while (size() < anzahl) push_back(kopie);
}

void Zeile::clear() {
    // Keeps its room, as a vector does.
    if (block_) block_->anzahl = block_->belegt = 0;
}

// Fills a new row and swaps it in, so the cells before and after are copied and earlier views
// become invalid. The new cells come as strings of their own, which lets them stem from this row.
Zeile::iterator Zeile::einfuegen(std::size_t vor, const std::vector<std::string>& zellen) {
    Zeile neu;
    std::size_t bytes = this->bytes();
    for (const auto& z : zellen) bytes += z.size() + 1;
    neu.reserve(size() + zellen.size(), bytes);
    for (std::size_t i = 0; i < vor && i < size(); ++i) neu.push_back((*this)[i]);
    for (const auto& z : zellen) neu.push_back(z);
    for (std::size_t i = vor; i < size(); ++i) neu.push_back((*this)[i]);
    swap(neu);
    return begin() + static_cast<difference_type>(vor);
}

Zeile::iterator Zeile::insert(const_iterator vor, std::string_view zelle) {
    return einfuegen(vor.index(), {std::string(zelle)});
}

Zeile::iterator Zeile::erase(const_iterator von, const_iterator bis) {
    const std::size_t a = von.index(), b = bis.index();
    if (a >= b) return begin() + static_cast<difference_type>(a);
    if (a == 0 && b >= size()) {
        clear();
        return begin();
    }
    // Cells after the erased ones move to the front of the same block.
    const std::uint32_t anfang = a == 0 ? 0 : block_->enden()[a - 1];
    const std::uint32_t ende = block_->enden()[b - 1];
    // With "ab", "c", "def" the ends are 3, 5 and 9. Erasing the second cell gives 5 - 3 = 2 bytes
    // to drop: "def" moves to byte 3 and its end becomes 7.
    const std::uint32_t weg = ende - anfang;
    std::memmove(block_->bytes() + anfang, block_->bytes() + ende, block_->belegt - ende);
    // Going upwards, each end is read before its place is overwritten.
    for (std::size_t i = b; i < size(); ++i) block_->enden()[i - (b - a)] = block_->enden()[i] - weg;
    block_->anzahl -= eng(b - a);
    block_->belegt -= weg;
    return begin() + static_cast<difference_type>(a);
}

void Zeile::setzen(std::size_t i, std::string_view wert) {
    if (i >= size()) throw std::out_of_range("Zeile::setzen");
    const std::uint32_t anfang = i == 0 ? 0 : block_->enden()[i - 1];
    const std::uint32_t ende = block_->enden()[i];
    const std::size_t alt = ende - anfang - 1;
    if (wert.size() == alt) {
        // memmove, because the value may overlap the cell it is written to.
        if (!wert.empty()) std::memmove(block_->bytes() + anfang, wert.data(), wert.size());
        return;
    }
    // A new block: the old one may hold the value.
    const std::size_t bytes = block_->belegt - alt + wert.size();
    Zeile neu;
    neu.reserve(size(), bytes);
    for (std::size_t k = 0; k < size(); ++k) neu.push_back(k == i ? wert : std::string_view((*this)[k]));
    // The old block goes with neu at the end of the function, after its cells and the value were
    // copied.
    swap(neu);
}

Zeile::Zugriff& Zeile::Zugriff::setzen(std::string_view wert) {
    zeile_->setzen(index_, wert);
    // The write may have replaced the block, so the view is read again. as_const selects the
    // operator[] that returns a Zelltext, and the cast assigns only the view part instead of
    // writing to the cell again.
    static_cast<Zelltext&>(*this) = std::as_const(*zeile_)[index_];
    return *this;
}

Zeile::Zugriff& Zeile::Zugriff::operator+=(std::string_view mehr) {
    // The whole new text is built first, since mehr may itself lie in this row.
    std::string neu(static_cast<std::string_view>(*this));
    neu.append(mehr);
    return setzen(neu);
}

bool operator==(const Zeile& a, const Zeile& b) {
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    // Bytes alone are not enough, as a cell may contain a NUL: a NUL cell before an empty one has
    // the same bytes as the reverse, but the ends are 2, 3 and 1, 3.
    return a.bytes() == b.bytes() &&
           std::memcmp(a.block_->enden(), b.block_->enden(), a.size() * sizeof(std::uint32_t)) == 0 &&
           std::memcmp(a.block_->bytes(), b.block_->bytes(), a.bytes()) == 0;
}

std::strong_ordering operator<=>(const Zeile& a, const Zeile& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (auto c = std::string_view(a[i]).compare(b[i]); c != 0) return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
    // When all shared cells are equal, the shorter row comes first.
    return a.size() <=> b.size();
}

std::size_t std::hash<Zeile>::operator()(const Zeile& z) const noexcept {
    std::size_t h = z.size();
    // Each step mixes in the hash so far, so the order of the cells counts. Only size and cell
    // texts enter, never spare room, so equal rows get equal hashes.
    for (Zelltext c : z) h ^= std::hash<std::string_view>()(c) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}
