/*
 * Rates a password in bits as the smallest of three estimates made in a single pass over its
 * user-perceived characters. GraphemeReader cuts the text, rate feeds each character to a Pool and
 * to two Patterns, the second of which sees look-alikes within words as letters, and each Pattern
 * splits its input into Runs of letters, digits or other characters. A Run counts as it goes and
 * is estimated once it ends; its RunKey lets a repeated run cost just one bit. Because no estimate
 * falls as text is added, isWeak can stop once all three reach weakBits.
 */
#include "VaultCore/PasswordStrength.h"

#include <openssl/evp.h>
#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_set>
#include <vector>

#include "VaultCore/ProtectedValue.h"
#include "VaultCore/VaultText.h"

namespace {

using PasswordStrength::Kind;

constexpr double log2of52 = 5.700439718141092;
constexpr double log2of26 = 4.700439718141092;
constexpr double log2of20 = 4.321928094887362;
constexpr double log2of10 = 3.321928094887362;

constexpr std::array<std::string_view, 7> keyboardRows = {
    "abcdefghijklmnopqrstuvwxyz", "qwertzuiop\u00fc", "qwertyuiop", "asdfghjkl\u00f6\u00e4", "yxcvbnm", "zxcvbnm",
    "azertyuiop"};
// No row is longer than this in bytes.
constexpr std::size_t longestRow = 26;

constexpr std::array<char32_t, 17> vowels = {U'a',      U'e',      U'i',      U'o',      U'u',      U'\u00e4',
                                             U'\u00f6', U'\u00fc', U'\u00e9', U'\u00e8', U'\u00ea', U'\u00e1',
                                             U'\u00e0', U'\u00e2', U'\u00ed', U'\u00f3', U'\u00fa'};

struct Leet {
    std::string_view from;
    std::string_view to;
};
constexpr std::array<Leet, 9> leetMap = {{{"4", "a"}, {"@", "a"}, {"3", "e"}, {"1", "i"}, {"!", "i"},
                                          {"0", "o"}, {"5", "s"}, {"$", "s"}, {"7", "t"}}};

// Each look-alike is one byte, so longer characters are turned away before the search. The pointer
// leads into the constant table and stays valid.
const Leet* leetFor(std::string_view character) {
    if (character.size() != 1) return nullptr;
    const auto it = std::find_if(leetMap.begin(), leetMap.end(), [&](const Leet& l) { return l.from == character; });
    return it == leetMap.end() ? nullptr : &*it;
}

// Turns the order of scalars, not bytes, so a two-byte letter such as ü stays whole.
std::string reversed(std::string_view text) {
    auto s = VaultText::scalars(text);
    std::string out;
    for (auto it = s.rbegin(); it != s.rend(); ++it) out += VaultText::fromScalar(*it);
    return out;
}

// The rows backwards, built once on first use.
const std::array<std::string, 7>& reversedRows() {
    static const std::array<std::string, 7> rows = [] {
        std::array<std::string, 7> r;
        for (std::size_t i = 0; i < keyboardRows.size(); ++i) r[i] = reversed(keyboardRows[i]);
        return r;
    }();
    return rows;
}

// Finds the text as a piece of a row in either direction: "tre" lies in "qwertyuiop" backwards. An
// empty text would match as well, so callers first ask for three characters.
bool onKeyboardRow(std::string_view t) {
    for (std::size_t i = 0; i < keyboardRows.size(); ++i)
        if (keyboardRows[i].find(t) != std::string_view::npos || reversedRows()[i].find(t) != std::string::npos)
            return true;
    return false;
}

bool isVowel(char32_t c) { return std::find(vowels.begin(), vowels.end(), c) != vowels.end(); }

char32_t lowered(char32_t c) {
    if (c < 0x80) return c >= U'A' && c <= U'Z' ? c + 32 : c;
    return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
}

bool isUppercase(char32_t c) { return c < 0x80 ? c >= U'A' && c <= U'Z' : VaultText::isUppercase(c); }
bool isLowercase(char32_t c) { return c < 0x80 ? c >= U'a' && c <= U'z' : VaultText::isLowercase(c); }
bool isLetter(char32_t c) { return c < 0x80 ? isUppercase(c) || isLowercase(c) : VaultText::isLetter(c); }
bool isNumber(char32_t c) { return c < 0x80 ? c >= U'0' && c <= U'9' : VaultText::isNumber(c); }

char32_t firstOf(std::string_view character) {
    const auto b = static_cast<unsigned char>(character[0]);
    return b < 0x80 ? b : VaultText::firstScalar(character);
}

// The first scalar decides for the whole character, so a letter with combining marks is a letter.
Kind kindOf(std::string_view character) {
    const char32_t c = firstOf(character);
    if (isLetter(c)) return Kind::letter;
    if (isNumber(c)) return Kind::digit;
    return Kind::other;
}

// ASCII digits only; other numerals are never years or dates.
int numberOf(std::string_view digits) {
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The user-perceived characters of a text, one after another, as views into it.
class GraphemeReader {
public:
    // In ASCII every character stands alone but CR LF.
    GraphemeReader(std::string_view text, bool ascii) : text_(text), ascii_(ascii) {}

    // Returns false at the end of the text. Each character is a view into text_ or its own
    // storage's text, so that text must outlive it.
    bool next(std::string_view& grapheme) {
        if (start_ >= text_.size()) return false;
        if (ascii_) {
            const std::size_t n = text_[start_] == '\r' && start_ + 1 < text_.size() && text_[start_ + 1] == '\n' ? 2 : 1;
            grapheme = text_.substr(start_, n);
            start_ += n;
            return true;
        }
        // Reads ahead until utf8proc reports a break before c, then ends the character there; the
        // next call reads c again as its first scalar. state_ lives on between calls because the
        // break rules for some sequences depend on more than two neighbours.
        std::size_t pos = start_;
        char32_t previous = VaultText::readScalar(text_, pos);
        while (pos < text_.size()) {
            const std::size_t here = pos;
            const char32_t c = VaultText::readScalar(text_, pos);
            if (utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(previous),
                                                 static_cast<utf8proc_int32_t>(c), &state_)) {
                grapheme = text_.substr(start_, here - start_);
                start_ = here;
                return true;
            }
            previous = c;
        }
        grapheme = text_.substr(start_);
        start_ = text_.size();
        return true;
    }

private:
    std::string_view text_;
    bool ascii_;
    std::size_t start_ = 0;
    utf8proc_int32_t state_ = 0;
};

struct DigestFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// The lower-cased text of a run, by which repeated runs are found. Long runs
// keep only their length and SHA-256, so a run of megabytes is never copied.
class RunKey {
public:
    void clear() {
        literal_.clear();
        length_ = 0;
        hashing_ = false;
    }

    void add(char32_t c) {
        // ASCII goes straight into the buffer while there is room. At 4096 bytes the next
        // character takes the path below, makes 4097 and starts the hashing.
        if (c < 0x80 && literal_.size() < literalLimit) {
            literal_.push_back(static_cast<char>(c));
            ++length_;
            return;
        }
        utf8proc_uint8_t buffer[4];
        const auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), buffer);
        literal_.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
        length_ += static_cast<std::uint64_t>(n);
        // From here on literal_ is a buffer that is fed to the digest and emptied each time it
        // passes the limit.
        if (literal_.size() > literalLimit) {
            if (!hashing_) {
                if (!context_) context_.reset(EVP_MD_CTX_new());
                EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr);
                hashing_ = true;
            }
            EVP_DigestUpdate(context_.get(), literal_.data(), literal_.size());
            literal_.clear();
        }
    }

    // The whole text while the run is short; empty once it is hashed.
    std::string_view literal() const { return hashing_ ? std::string_view() : std::string_view(literal_); }

    // Byte 0xFF never stands in UTF-8, so hashed keys never equal literal ones.
    std::string finish() {
        if (!hashing_) return literal_;
        // Feeds the tail still in the buffer. The digest is then closed, so finish may be called
        // once between two clears.
        EVP_DigestUpdate(context_.get(), literal_.data(), literal_.size());
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        EVP_DigestFinal_ex(context_.get(), digest, &size);
        std::string key(1, '\xFF');
        key.append(reinterpret_cast<const char*>(digest), size);
        for (int shift = 0; shift < 64; shift += 8) key.push_back(static_cast<char>((length_ >> shift) & 0xFF));
        return key;
    }

private:
    static constexpr std::size_t literalLimit = 4096;
    std::string literal_;
    std::uint64_t length_ = 0;
    bool hashing_ = false;
    std::unique_ptr<EVP_MD_CTX, DigestFree> context_;
};

// One run of characters of a kind, read character by character; what its
// estimate needs is counted on the way, nothing of the run is kept.
class Run {
public:
    // Pattern uses one Run for all its runs, so each count must go back to its start here or it
    // would leak into the next run.
    void start(Kind kind, bool ascii) {
        kind_ = kind;
        ascii_ = ascii;
        count_ = 0;
        first_ = {};
        sameRaw_ = true;
        prefix_.clear();
        bytes_ = 0;
        key_.clear();
        capitals_ = 0;
        firstCapital_ = false;
        lowState_ = 0;
        lowPrevious_ = 0;
        loweredCount_ = 0;
        sameLowered_ = true;
        firstLowered_.clear();
        current_ = 0;
        currentFirst_ = 0;
        currentDiffers_ = false;
        vowelCount_ = 0;
        queue_ = 0;
        queued_ = 0;
        consonants_ = 0;
        longestConsonants_ = 0;
    }

    Kind kind() const { return kind_; }
    std::string finishKey() {
        // A lower-cased character ends only when the next begins, so the last one is closed here,
        // before the estimate.
        if (current_ > 0) endLowered();
        return key_.finish();
    }

    void add(std::string_view character) {
        ++count_;
        if (count_ == 1) first_ = character;
        else if (character != first_) sameRaw_ = false;
        bytes_ += character.size();
        // Keeps at most 16 bytes; when bytes_ is larger, digitEstimate knows that the run is not
        // whole here.
        if (prefix_.size() < prefixLimit) prefix_.append(character.substr(0, prefixLimit - prefix_.size()));
        std::size_t pos = 0;
        while (pos < character.size()) {
            const bool leading = pos == 0;
            const char32_t c = VaultText::readScalar(character, pos);
            // Only the leading scalar counts, so capitals_ never exceeds count_ and the two can be
            // compared.
            if (kind_ == Kind::letter && leading && isUppercase(c)) {
                ++capitals_;
                firstCapital_ = firstCapital_ || count_ == 1;
            }
            const char32_t low = lowered(c);
            key_.add(low);
            if (kind_ == Kind::letter) addLowered(low);
        }
    }

    // Call after finishKey.
    double estimate(bool firstRun, bool lastRun) {
        switch (kind_) {
            case Kind::letter: return wordEstimate();
            case Kind::digit: return digitEstimate();
            case Kind::other:
                // "!!!!" costs 5 in all and "?!" 10; a single symbol that begins or ends the text
                // costs 3.
                if (sameRaw_ && count_ >= 2) return 5;
                if (count_ == 1 && (firstRun || lastRun)) return 3;
                return 5.0 * static_cast<double>(count_);
        }
        return 0;
    }

    double wordEstimate() {
        if (count_ == 0) return 0;
        // Closes the open character and empties the queue, which holds back up to two characters
        // for the "sch" test; otherwise the end of the word would be missing from the longest row
        // of consonants.
        if (current_ > 0) endLowered();
        while (queued_ > 0) sound(shift() & vowelBit);
        const auto n = static_cast<double>(count_);
        // One letter repeated, in either case, costs as much as a single letter: about 5.7 bits
        // for "aAaA".
        if (sameLowered_) return log2of52;
        const std::string_view t = key_.literal();
        if (loweredCount_ >= 3 && !t.empty() && t.size() <= longestRow && onKeyboardRow(t)) return 4;

        const bool small = capitals_ == 0;
        const bool capitalised = capitals_ == 1 && firstCapital_;
        const bool allCapitals = capitals_ == count_ && count_ >= 4;
        // Capitals anywhere but at the front, or throughout a run of four or more, make the
        // letters count as random: "paSs" gives 4 * 5.7 = 22.8.
        if (!small && !capitalised && !allCapitals) return n * log2of52;
        if (count_ <= 3) return n * (small ? log2of26 : log2of52);
        const double share = static_cast<double>(vowelCount_) / n;
        // Pronounceable letters cost 2.5 each up to 16: "banana" has vowel share 0.5 and no two
        // consonants together, so 15; "Banana" gets 16. "xkcdqz" has no vowel and costs 6 * 4.7 =
        // 28.2.
        if (share >= 0.25 && share <= 0.7 && longestConsonants_ <= 3)
            return std::min(16.0, 2.5 * n) + (capitals_ > 0 ? 1 : 0);
        return n * (capitals_ == 0 ? log2of26 : log2of52);
    }

    double digitEstimate() const {
        if (count_ == 0) return 0;
        const bool whole = bytes_ == prefix_.size();
        // Length does not matter for a repeated digit or a counting run; "1234" costs 4.3.
        if (sameRaw_ || (whole && PasswordStrength::isCountingRun(prefix_))) return log2of20;
        if (count_ == 4) {
            // "1987" costs 7, where four digits without a pattern cost about 13.3.
            const int year = whole ? numberOf(prefix_) : -1;
            if (year >= 1900 && year <= 2099) return 7;
        }
        // "240385" starts with day 24 and month 03 and costs 15 instead of about 19.9. The digits
        // after the month are not looked at.
        if ((count_ == 6 || count_ == 8) && PasswordStrength::isDayMonth(prefix_)) return 15;
        return static_cast<double>(count_) * log2of10;
    }

private:
    // A lower-cased character for the sound count: vowelBit, or the letter s, c or h alone.
    static constexpr unsigned vowelBit = 1, letterS = 2, letterC = 4, letterH = 6;

    // The lower-cased run is split into characters anew: lower-casing may join or part them.
    void addLowered(char32_t c) {
        // In ASCII each scalar is a character; elsewhere utf8proc decides whether c starts a new
        // one, and then the previous one is closed first.
        if (ascii_ && current_ > 0) endLowered();
        else if (!ascii_ && loweredCount_ + current_ > 0 &&
            utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(lowPrevious_),
                                             static_cast<utf8proc_int32_t>(c), &lowState_))
            endLowered();
        lowPrevious_ = c;
        if (current_ == 0) currentFirst_ = c;
        if (loweredCount_ == 0) firstLowered_.push_back(c);
        else if (current_ >= firstLowered_.size() || firstLowered_[current_] != c) currentDiffers_ = true;
        ++current_;
    }

    void endLowered() {
        if (loweredCount_ > 0 && (currentDiffers_ || current_ != firstLowered_.size())) sameLowered_ = false;
        ++loweredCount_;
        const bool single = current_ == 1;
        unsigned s = 0;
        if (single) {
            if (isVowel(currentFirst_)) s = vowelBit;
            else if (currentFirst_ == U's') s = letterS;
            else if (currentFirst_ == U'c') s = letterC;
            else if (currentFirst_ == U'h') s = letterH;
        }
        // The codes for consonants are even, so the mask leaves 1 for a vowel alone.
        vowelCount_ += s & vowelBit;
        current_ = 0;
        currentDiffers_ = false;
        // "sch" is one sound in German and does not make a word unpronounceable.
        queue_ |= s << (8 * queued_++);
        // Three held characters are either "sch", counted as one consonant, or release their
        // oldest. "schreiben" so has at most two consonants in a row instead of four, keeps within
        // the limit of 3 and costs 16 instead of 9 * 4.7 = 42.3.
        if (queued_ == 3) {
            if (queue_ == (letterS | letterC << 8 | letterH << 16)) {
                queue_ = 0;
                queued_ = 0;
                sound(false);
            } else {
                sound(shift() & vowelBit);
            }
        }
    }

    unsigned shift() {
        const unsigned s = queue_ & 0xFF;
        queue_ >>= 8;
        --queued_;
        return s;
    }

    void sound(bool vowel) {
        consonants_ = vowel ? 0 : consonants_ + 1;
        longestConsonants_ = std::max(longestConsonants_, consonants_);
    }

    static constexpr std::size_t prefixLimit = 16;
    Kind kind_ = Kind::other;
    bool ascii_ = false;
    std::size_t count_ = 0;
    std::string_view first_;
    bool sameRaw_ = true;
    std::string prefix_;
    std::size_t bytes_ = 0;
    RunKey key_;
    std::size_t capitals_ = 0;
    bool firstCapital_ = false;
    utf8proc_int32_t lowState_ = 0;
    char32_t lowPrevious_ = 0;
    std::size_t loweredCount_ = 0;
    bool sameLowered_ = true;
    std::u32string firstLowered_;
    std::size_t current_ = 0;
    char32_t currentFirst_ = 0;
    bool currentDiffers_ = false;
    std::size_t vowelCount_ = 0;
    unsigned queue_ = 0;  // up to three characters, the first in the lowest byte
    unsigned queued_ = 0;
    std::size_t consonants_ = 0;
    std::size_t longestConsonants_ = 0;
};

// The pattern estimate of a text fed character by character. What is summed
// never shrinks, so the sum so far is a lower bound of the estimate.
class Pattern {
public:
    explicit Pattern(bool ascii) : ascii_(ascii) {}

    void add(std::string_view character, Kind kind) {
        if (!open_ || run_.kind() != kind) {
            if (open_) close(false);
            run_.start(kind, ascii_);
            open_ = true;
        }
        run_.add(character);
    }

    double lowerBound() const { return sum_; }

    // The open run is missing from lowerBound until it is closed here as the last, which gives a
    // lone closing symbol the low price.
    double finish() {
        if (open_) close(true);
        open_ = false;
        return sum_;
    }

private:
    void close(bool last) {
        // finishKey has to come first, as it also completes the counts that estimate reads. Keys
        // are lower-cased: in "abc1ABC" the second run of letters costs 1, so the sum is 4 + 4.3 +
        // 1 = 9.3.
        if (!seen_.insert(run_.finishKey()).second) sum_ += 1;
        else sum_ += run_.estimate(runs_ == 0, last);
        ++runs_;
    }

    bool ascii_;
    Run run_;
    bool open_ = false;
    std::size_t runs_ = 0;
    double sum_ = 0;
    std::unordered_set<std::string> seen_;
};

// Multiplies the bits of the character pool by the number of characters, where one whose code is
// at most 1 from the previous counts half: "abc" weighs 2 and gives 2 * 4.7 = 9.4.
class Pool {
public:
    void add(char32_t first) {
        const bool letter = isLetter(first);
        const bool number = isNumber(first);
        const int before = size();
        small_ = small_ || isLowercase(first);
        capital_ = capital_ || isUppercase(first);
        numeric_ = numeric_ || number;
        other_ = other_ || (!letter && !number);
        // The logarithm is taken anew only when the pool has grown. A letter without case adds
        // nothing to size, so 2 keeps the value at one bit or more.
        if (size() != before || count_ == 0) bitsPerCharacter_ = std::log2(static_cast<double>(std::max(size(), 2)));
        if (count_ == 0) weight_ = 1;
        else weight_ += std::abs(static_cast<long>(previous_) - static_cast<long>(first)) <= 1 ? 0.5 : 1;
        previous_ = first;
        ++count_;
    }

    // Grows with every character.
    double value() const { return bitsPerCharacter_ * weight_; }

private:
    int size() const { return (small_ ? 26 : 0) + (capital_ ? 26 : 0) + (numeric_ ? 10 : 0) + (other_ ? 33 : 0); }

    bool small_ = false, capital_ = false, numeric_ = false, other_ = false;
    double bitsPerCharacter_ = 1;
    double weight_ = 0;
    char32_t previous_ = 0;
    std::size_t count_ = 0;
};

// The rating of an NFC text in one pass: the pool estimate, the pattern
// estimate and the pattern estimate with look-alikes read as letters. Stops
// once every estimate has reached stopAt, returning a value at least that high.
// Thrown out of a rating that was asked to stop.
struct Stopped {};

double rate(std::string_view text, double stopAt, bool ascii, const std::function<bool()>* stop = nullptr) {
    Pool pool;
    Pattern plain(ascii), normal(ascii);
    GraphemeReader reader(text, ascii);
    std::string_view current, next;
    if (!reader.next(current)) return 0;
    Kind currentKind = kindOf(current), previousKind = Kind::other, nextKind = Kind::other;
    bool hasNext = reader.next(next);
    const bool stops = stopAt < std::numeric_limits<double>::infinity();
    for (std::size_t i = 0;; ++i) {
        if (hasNext) nextKind = kindOf(next);
        pool.add(firstOf(current));
        plain.add(current, currentKind);
        std::string_view read = current;
        Kind readKind = currentKind;
        const Leet* leet = leetFor(current);
        // Look-alikes turn into letters only beside letters as written, so in "p4$word" neither is
        // read as one. In "p4ssword" the 4 is, which makes the single run "password" and brings
        // the estimate to 16, where the plain pattern gives about 38.2.
        if (leet && (i > 0 || hasNext)) {
            bool inWord;
            if (i == 0) inWord = nextKind == Kind::letter;
            else if (!hasNext) inWord = previousKind == Kind::letter && current != "!";
            else inWord = previousKind == Kind::letter && nextKind == Kind::letter;
            if (inWord) read = leet->to, readKind = Kind::letter;
        }
        normal.add(read, readKind);
        // None of the three values can fall later, so their minimum is a valid answer to "at least
        // stopAt", though not the final rating.
        if (stops && pool.value() >= stopAt && plain.lowerBound() >= stopAt && normal.lowerBound() >= stopAt)
            return std::min({pool.value(), plain.lowerBound(), normal.lowerBound()});
        if (!hasNext) break;
        // Asks once every 1048576 characters, first at i = 1048575, so shorter texts end without a
        // question.
        if (stop && (i & 0xFFFFF) == 0xFFFFF && (*stop)()) throw Stopped{};
        previousKind = currentKind;
        current = next;
        currentKind = nextKind;
        hasNext = reader.next(next);
    }
    return std::min({pool.value(), plain.finish(), normal.finish()});
}

// Valid UTF-8 below U+0300 is its own NFC (no such character decomposes or
// composes with its neighbour), so the usual password needs no normalised copy.
double rated(std::string_view text, double stopAt, const std::function<bool()>* stop = nullptr) {
    if (text.empty()) return 0;
    // U+0300 starts with the byte 0xCC, so the highest byte tells at once which path the text may
    // take.
    unsigned char highest = 0;
    for (char c : text) highest = std::max(highest, static_cast<unsigned char>(c));
    if (highest < 0x80) return rate(text, stopAt, true, stop);
    // Canonically equal texts rate the same.
    if (highest < 0xCC && VaultText::isValidUTF8(text)) return rate(text, stopAt, false, stop);
    const std::string t = VaultText::nfc(text);
    return rate(t, stopAt, false, stop);
}

}  // namespace

namespace PasswordStrength {

Kind kind(std::string_view character) { return character.empty() ? Kind::other : kindOf(character); }

double bits(std::string_view text) { return rated(text, std::numeric_limits<double>::infinity()); }

// An empty password counts as not weak. Stopping at weakBits does not change the answer, as a
// rating cut short is at least that high.
bool isWeak(std::string_view password) { return !password.empty() && rated(password, weakBits) < weakBits; }

std::optional<bool> isWeak(const ProtectedValue& password, const std::function<bool()>& stop) {
    const SecureBytes plain = password.bytes();
    return isWeak(ByteTools::text(plain), stop);
}

std::optional<bool> isWeak(std::string_view text, const std::function<bool()>& stop) {
    if (text.empty()) return false;
    // Calling an empty std::function throws, so it is passed on as null.
    const std::function<bool()>* s = stop ? &stop : nullptr;
    // Rated where it lies; only text that is no UTF-8 is repaired into a copy first.
    std::string repairedCopy;
    if (!VaultText::isValidUTF8(text)) {
        repairedCopy = VaultText::repaired(text);
        text = repairedCopy;
    }
    std::optional<bool> weak;
    // Only a requested stop is caught; weak then stays empty and the caller gets nullopt.
    try {
        weak = rated(text, weakBits, s) < weakBits;
    } catch (const Stopped&) {
    }
    // Placed behind the try so that the copy is wiped after a stop as well.
    ByteTools::wipeMemory(repairedCopy.data(), repairedCopy.size());
    return weak;
}

// Takes the text as given, without the NFC step that rated makes.
double poolEstimate(std::string_view text) {
    Pool pool;
    GraphemeReader reader(text, false);
    std::string_view c;
    while (reader.next(c)) pool.add(firstOf(c));
    return pool.value();
}

double patternEstimate(std::string_view text) {
    Pattern pattern(false);
    GraphemeReader reader(text, false);
    std::string_view c;
    while (reader.next(c)) pattern.add(c, kind(c));
    return pattern.finish();
}

// The run of one kind, read character by character.
Run runOf(std::string_view text, Kind k) {
    Run r;
    r.start(k, false);
    GraphemeReader reader(text, false);
    std::string_view c;
    while (reader.next(c)) r.add(c);
    return r;
}

double wordEstimate(std::string_view run) { return runOf(run, Kind::letter).wordEstimate(); }

double digitEstimate(std::string_view run) { return runOf(run, Kind::digit).digitEstimate(); }

bool isKeyboardRun(std::string_view t) { return VaultText::graphemes(t).size() >= 3 && onKeyboardRow(t); }

bool isCountingRun(std::string_view digits) {
    // The digit behind 9 is 0, so "7890" counts, as does "4321"; a run may start anywhere but not
    // go past 11 digits.
    return digits.size() >= 3 && (std::string_view("01234567890").find(digits) != std::string_view::npos ||
                                  std::string_view("09876543210").find(digits) != std::string_view::npos);
}

// Reads the first four bytes as day and month and ignores the rest. The day is not matched to the
// month, so "3102" passes.
bool isDayMonth(std::string_view digits) {
    if (digits.size() < 4) return false;
    const int day = numberOf(digits.substr(0, 2));
    const int month = numberOf(digits.substr(2, 2));
    return day >= 1 && day <= 31 && month >= 1 && month <= 12;
}

// Writes out the text with look-alikes replaced by the same neighbour rule that rate applies.
// Neighbours are judged by the characters as written, not by letters already put in.
std::string normalized(std::string_view text) {
    const auto g = VaultText::graphemes(text);
    auto isLetterAt = [&](std::size_t i) { return i < g.size() && kind(g[i]) == Kind::letter; };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < g.size(); ++i) {
        const Leet* leet = leetFor(g[i]);
        bool inWord = false;
        if (leet && g.size() >= 2) {
            if (i == 0) inWord = isLetterAt(1);
            else if (i + 1 == g.size()) inWord = isLetterAt(i - 1) && g[i] != "!";
            else inWord = isLetterAt(i - 1) && isLetterAt(i + 1);
        }
        out += inWord ? leet->to : g[i];
    }
    return out;
}

}  // namespace PasswordStrength
