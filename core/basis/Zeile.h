#pragma once
// One row of a table. Its cells live together in one block (their bytes, each closed by a NUL,
// and where each ends), so a table costs about what its file does instead of a string object
// per cell. Reading a cell gives a view; writing one goes through the row.
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A cell read from a row: valid until that row changes or goes. Converts to a std::string
// wherever one is needed.
class Zelltext : public std::string_view {
public:
    constexpr Zelltext() = default;
    constexpr Zelltext(std::string_view v) : std::string_view(v) {}        // NOLINT: a view is a cell text
    constexpr Zelltext(const char* s) : std::string_view(s) {}             // NOLINT
    operator std::string() const { return std::string(data(), size()); }  // NOLINT
    std::string str() const { return std::string(data(), size()); }
    // A part as its own text, as a string's substr gives.
    std::string substr(std::size_t pos = 0, std::size_t n = npos) const { return std::string(std::string_view::substr(pos, n)); }
    // A row keeps every cell followed by a NUL byte.
    const char* c_str() const { return data() ? data() : ""; }
};

std::string operator+(Zelltext a, Zelltext b);
std::string operator+(const std::string& a, Zelltext b);
std::string operator+(Zelltext a, const std::string& b);
std::string operator+(const char* a, Zelltext b);
std::string operator+(Zelltext a, const char* b);
std::string operator+(Zelltext a, char b);
std::string operator+(char a, Zelltext b);
inline std::string& operator+=(std::string& a, Zelltext b) { return a.append(b); }

class Zeile {
public:
    // Rows made on a thread while a pool is in use there take their blocks from shared pieces
    // of up to 1 MiB instead of one heap allocation each: a table read or converted in bulk then costs
    // one allocation per piece, and letting it go one release per piece. A piece lives until
    // its last block goes, wherever the rows went meanwhile.
    class Vorrat {
    public:
        Vorrat() = default;
        Vorrat(const Vorrat&) = delete;
        Vorrat& operator=(const Vorrat&) = delete;
        ~Vorrat();

        // Puts the pool in use on this thread for the scope's lifetime.
        class Nutzung {
        public:
            explicit Nutzung(Vorrat& v);
            Nutzung(const Nutzung&) = delete;
            Nutzung& operator=(const Nutzung&) = delete;
            ~Nutzung();

        private:
            Vorrat* vorher_;
        };

        // Room for blocks of that many bytes in all, taken now on this thread: rows then made on
        // another thread come from this thread's heap as far as the estimate reaches.
        void vorhalten(std::size_t bytes);

    private:
        friend class Zeile;
        struct Stueck;
        void neuesStueck(std::size_t groesse);
        void* nehmen(std::size_t bytes, std::uint32_t& imStueck);
        // Drops one user of the piece; the last one frees it.
        static void loslassen(Stueck* s) noexcept;
        Stueck* stueck_ = nullptr;
        std::size_t groesse_ = 0;
        std::size_t belegt_ = 0;
        void* naechstes_ = nullptr;  // a piece held ready, not yet in use
        std::size_t naechstesGroesse_ = 0;
    };

    using value_type = std::string;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;

    // Writes through to one cell of a row.
    class Zugriff : public Zelltext {
    public:
        Zugriff(Zeile& zeile, std::size_t index) : Zelltext(std::as_const(zeile)[index]), zeile_(&zeile), index_(index) {}
        Zugriff(const Zugriff&) = default;
        // Assigning writes the value into the cell; it never rebinds.
        Zugriff& operator=(const Zugriff& wert) { return setzen(wert); }
        Zugriff& operator=(std::string_view wert) { return setzen(wert); }
        Zugriff& operator=(const std::string& wert) { return setzen(wert); }
        Zugriff& operator=(const char* wert) { return setzen(wert); }
        Zugriff& operator=(Zelltext wert) { return setzen(wert); }
        Zugriff& operator=(char wert) { return setzen(std::string_view(&wert, 1)); }
        Zugriff& operator+=(std::string_view mehr);
        Zugriff& operator+=(char mehr) { return *this += std::string_view(&mehr, 1); }
        Zugriff& append(std::string_view mehr) { return *this += mehr; }
        void push_back(char mehr) { *this += mehr; }
        void clear() { setzen({}); }

    private:
        Zugriff& setzen(std::string_view wert);
        Zeile* zeile_;
        std::size_t index_;
    };

    template <bool schreibend>
    class Iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Zelltext;
        using difference_type = std::ptrdiff_t;
        using ZeilePtr = std::conditional_t<schreibend, Zeile*, const Zeile*>;
        using reference = std::conditional_t<schreibend, Zugriff, Zelltext>;
        using pointer = void;

        Iterator() = default;
        Iterator(ZeilePtr z, std::size_t i) : z_(z), i_(i) {}
        operator Iterator<false>() const { return {z_, i_}; }  // NOLINT: as a vector's iterator converts
        reference operator*() const { return (*z_)[i_]; }
        reference operator[](difference_type n) const { return (*z_)[i_ + static_cast<std::size_t>(n)]; }
        Iterator& operator++() { ++i_; return *this; }
        Iterator operator++(int) { auto a = *this; ++i_; return a; }
        Iterator& operator--() { --i_; return *this; }
        Iterator operator--(int) { auto a = *this; --i_; return a; }
        Iterator& operator+=(difference_type n) { i_ = static_cast<std::size_t>(static_cast<difference_type>(i_) + n); return *this; }
        Iterator& operator-=(difference_type n) { return *this += -n; }
        friend Iterator operator+(Iterator a, difference_type n) { return a += n; }
        friend Iterator operator+(difference_type n, Iterator a) { return a += n; }
        friend Iterator operator-(Iterator a, difference_type n) { return a -= n; }
        friend difference_type operator-(const Iterator& a, const Iterator& b) {
            return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.i_ == b.i_; }
        friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.i_ <=> b.i_; }
        std::size_t index() const { return i_; }

    private:
        ZeilePtr z_ = nullptr;
        std::size_t i_ = 0;
    };
    using iterator = Iterator<true>;
    using const_iterator = Iterator<false>;

    Zeile() = default;
    Zeile(std::initializer_list<std::string_view> zellen);
    explicit Zeile(std::size_t anzahl, std::string_view wert = {});
    template <std::input_iterator It>
    Zeile(It anfang, It ende) {
        for (; anfang != ende; ++anfang) push_back(std::string_view(*anfang));
    }
    Zeile(const std::vector<std::string>& zellen);        // NOLINT: a row is a list of texts
    Zeile(const std::vector<std::string_view>& zellen);   // NOLINT
    operator std::vector<std::string>() const;            // NOLINT
    Zeile(const Zeile& andere);
    Zeile(Zeile&& andere) noexcept : block_(andere.block_) { andere.block_ = nullptr; }
    Zeile& operator=(const Zeile& andere);
    Zeile& operator=(Zeile&& andere) noexcept;
    Zeile& operator=(std::initializer_list<std::string_view> zellen) { return *this = Zeile(zellen); }
    ~Zeile();

    std::size_t size() const { return block_ ? block_->anzahl : 0; }
    bool empty() const { return size() == 0; }
    Zelltext operator[](std::size_t i) const& {
        const std::uint32_t anfang = i == 0 ? 0 : block_->enden()[i - 1];
        return std::string_view(block_->bytes() + anfang, block_->enden()[i] - anfang - 1);
    }
    Zugriff operator[](std::size_t i) & { return Zugriff(*this, i); }
    // A cell of a row about to go is a copy, never a view into it.
    std::string operator[](std::size_t i) const&& { return std::as_const(*this)[i]; }
    Zelltext at(std::size_t i) const&;
    Zugriff at(std::size_t i) &;
    std::string at(std::size_t i) const&& { return std::as_const(*this).at(i); }
    Zelltext front() const& { return (*this)[0]; }
    Zelltext back() const& { return (*this)[size() - 1]; }
    Zugriff front() & { return (*this)[0]; }
    Zugriff back() & { return (*this)[size() - 1]; }
    std::string front() const&& { return std::as_const(*this)[0]; }
    std::string back() const&& { return std::as_const(*this)[size() - 1]; }

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    iterator begin() { return {this, 0}; }
    iterator end() { return {this, size()}; }
    std::reverse_iterator<const_iterator> rbegin() const { return std::reverse_iterator(end()); }
    std::reverse_iterator<const_iterator> rend() const { return std::reverse_iterator(begin()); }

    void push_back(std::string_view zelle);
    template <class... A>
    Zugriff emplace_back(A&&... a) {
        if constexpr (sizeof...(A) == 1 && (std::convertible_to<A, std::string_view> && ...))
            push_back(std::string_view(a...));
        else
            push_back(std::string(std::forward<A>(a)...));
        return back();
    }
    void pop_back() { erase(end() - 1); }
    void resize(std::size_t anzahl, std::string_view wert = {});
    // Room for that many cells and bytes, so that pushing them one by one copies nothing.
    void reserve(std::size_t zellen, std::size_t bytes = 0);
    void clear();
    iterator insert(const_iterator vor, std::string_view zelle);
    iterator insert(const_iterator vor, std::initializer_list<std::string_view> zellen) {
        return insert(vor, zellen.begin(), zellen.end());
    }
    template <std::input_iterator It>
    iterator insert(const_iterator vor, It anfang, It ende) {
        std::vector<std::string> neu;
        for (; anfang != ende; ++anfang) neu.emplace_back(std::string_view(*anfang));
        return einfuegen(vor.index(), neu);
    }
    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
    iterator erase(const_iterator von, const_iterator bis);
    template <std::input_iterator It>
    void assign(It anfang, It ende) {
        *this = Zeile(anfang, ende);
    }
    void swap(Zeile& andere) noexcept { std::swap(block_, andere.block_); }
    // Sets one cell; the views of this row's other cells stay valid only when its size is kept.
    void setzen(std::size_t i, std::string_view wert);
    // The bytes a row holds, for the sizes of tables.
    std::size_t bytes() const { return block_ ? block_->belegt : 0; }

    friend bool operator==(const Zeile& a, const Zeile& b);
    friend std::strong_ordering operator<=>(const Zeile& a, const Zeile& b);

private:
    struct Block {
        std::uint32_t anzahl, zellPlatz;   // cells used and room for
        std::uint32_t belegt, bytePlatz;   // bytes used and room for (each cell with its NUL)
        std::uint32_t imStueck;            // offset into a pool's piece, 0 for a heap block of its own
        std::uint32_t* enden() { return reinterpret_cast<std::uint32_t*>(this + 1); }
        const std::uint32_t* enden() const { return reinterpret_cast<const std::uint32_t*>(this + 1); }
        char* bytes() { return reinterpret_cast<char*>(enden() + zellPlatz); }
        const char* bytes() const { return reinterpret_cast<const char*>(enden() + zellPlatz); }
    };
    static Block* neuerBlock(std::size_t zellen, std::size_t bytes);
    static void freigeben(Block* b) noexcept;
    iterator einfuegen(std::size_t vor, const std::vector<std::string>& zellen);
    Block* block_ = nullptr;
};

inline void swap(Zeile& a, Zeile& b) noexcept { a.swap(b); }

template <>
struct std::hash<Zeile> {
    std::size_t operator()(const Zeile& z) const noexcept;
};
