#include "VaultCore/XMLTreeReader.h"

// The library is built with DTD support; its header shows the entity
// expansion limits only when told so.
#ifndef XML_DTD
#define XML_DTD
#endif
#include <expat.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <memory>

#include "VaultCore/Digest.h"
#include "VaultCore/KDFProgress.h"
#include "VaultCore/VaultError.h"
#include "VaultCore/VaultText.h"

namespace {

struct ParserFree {
    void operator()(XML_ParserStruct* p) const { XML_ParserFree(p); }
};

void XMLCALL onStart(void* user, const XML_Char* name, const XML_Char** attributes) {
    static_cast<XMLTreeReader*>(user)->guarded([&](XMLTreeReader& r) { r.startElement(name, attributes); });
}
void XMLCALL onEnd(void* user, const XML_Char*) {
    static_cast<XMLTreeReader*>(user)->guarded([](XMLTreeReader& r) { r.endElement(); });
}
void XMLCALL onCharacters(void* user, const XML_Char* data, int length) {
    static_cast<XMLTreeReader*>(user)->guarded([&](XMLTreeReader& r) { r.characters(data, length); });
}

bool onlyWhitespace(std::string_view text) {
    // Fast path for the usual indentation; anything else goes the Unicode way.
    if (std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }))
        return true;
    return VaultText::trimmed(text).empty();
}

// Bytes a string of that length takes beyond its own object: none while it
// fits the short-string buffer, else the block with its header.
std::size_t heapBytes(std::size_t length) { return length < 16 ? 0 : length + 1 + 16; }

bool isTrue(std::string_view value) {
    return value.size() == 4 && (value[0] | 0x20) == 't' && (value[1] | 0x20) == 'r' && (value[2] | 0x20) == 'u' &&
           (value[3] | 0x20) == 'e';
}

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

// The nodes of one document come from large blocks instead of one
// allocation each: far fewer calls, no header per node. A block keeps a count
// of its nodes at its start and goes back to the system with the last of
// them; blocks lie on multiples of their size, so a node finds its block from
// its own address and needs no pointer to it.
class NodeArena {
public:
    static constexpr std::size_t blockSize = std::size_t{2} << 20;
    // Nodes fill a block from front to back, so its pages are mapped a
    // stretch at a time in one call instead of by one fault each, which costs
    // the kernel far less per page. Where the system cannot, faults map them
    // as before.
    static constexpr std::size_t mapStep = std::size_t{256} << 10;

    NodeArena() = default;
    NodeArena(const NodeArena&) = delete;
    NodeArena& operator=(const NodeArena&) = delete;
    ~NodeArena() {
        if (block) release(block);
    }

    void* allocate(std::size_t bytes, std::size_t alignment) {
        used = (used + alignment - 1) / alignment * alignment;
        if (!block || used + bytes > blockSize) {
            if (bytes > blockSize - headerSize) throw std::bad_alloc();
            Header* fresh = newBlock();
            if (block) release(block);
            block = fresh;
            used = headerSize;
            mapped = 0;
        }
        if (used + bytes > mapped) map(used + bytes);
        block->nodes.fetch_add(1, std::memory_order_relaxed);
        void* p = reinterpret_cast<std::byte*>(block) + used;
        used += bytes;
        return p;
    }

    // One node's memory back; the block goes with its last node.
    static void release(void* node) {
        auto* header = reinterpret_cast<Header*>(reinterpret_cast<std::uintptr_t>(node) & ~(blockSize - 1));
        if (header->nodes.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            header->~Header();
            munmap(header, blockSize);
        }
    }

    // The arena the allocator takes from while it is set.
    static thread_local NodeArena* current;

private:
    struct Header {
        // The nodes made from the block, and one while the arena fills it.
        std::atomic<std::size_t> nodes{1};
    };
    static constexpr std::size_t headerSize = 64;

    // Small pages: on virtual machines that hand freed memory back to their
    // host, huge ones cost a fresh process far more. Not cleared: every node
    // is built in its place.
    static Header* newBlock() {
        void* raw = mmap(nullptr, 2 * blockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED) throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(raw);
        const std::uintptr_t aligned = (start + blockSize - 1) & ~(blockSize - 1);
        if (aligned > start) munmap(raw, aligned - start);
        if (start + 2 * blockSize > aligned + blockSize)
            munmap(reinterpret_cast<void*>(aligned + blockSize), start + 2 * blockSize - aligned - blockSize);
        return new (reinterpret_cast<void*>(aligned)) Header;
    }

    void map(std::size_t upTo) {
        static const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        const std::size_t end = std::min(blockSize, std::max(upTo, mapped + mapStep));
        const auto base = reinterpret_cast<std::uintptr_t>(block);
        const std::uintptr_t from = (base + mapped + pageSize - 1) / pageSize * pageSize;
        const std::uintptr_t to = (base + end) / pageSize * pageSize;
        if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
        mapped = end;
    }

    Header* block = nullptr;
    std::size_t used = 0;
    std::size_t mapped = 0;
};

thread_local NodeArena* NodeArena::current = nullptr;

// Without state of its own: the control block of a shared node holds no
// pointer to its arena.
template <typename T>
struct ArenaAllocator {
    using value_type = T;

    ArenaAllocator() = default;
    template <typename U>
    ArenaAllocator(const ArenaAllocator<U>&) {}

    T* allocate(std::size_t n) {
        return static_cast<T*>(NodeArena::current->allocate(n * sizeof(T), alignof(T)));
    }
    void deallocate(T* p, std::size_t) noexcept { NodeArena::release(p); }
    template <typename U>
    bool operator==(const ArenaAllocator<U>&) const {
        return true;
    }
};

// Hands input to the parser so that a token cut off at the end of a piece is
// not read again from its start with each later piece: the installed parser
// scans a partial token whole on every call, which made one long tag,
// comment or value quadratic. Input is held back until it is as long as the
// partial token, so each byte is scanned a few times at most. A single token
// longer than `maxToken` is refused: the parser would hold it several times.
class ParserFeed {
public:
    static constexpr std::size_t holdFrom = std::size_t{64} << 10;
    static constexpr std::size_t unbounded = std::numeric_limits<std::size_t>::max();

    explicit ParserFeed(std::size_t maxToken) : maxToken_(maxToken) {}
    ~ParserFeed() { wipeHeld(); }
    ParserFeed(const ParserFeed&) = delete;
    ParserFeed& operator=(const ParserFeed&) = delete;

    // From now on the parser, which has been given `fed` bytes so far, is fed here.
    void attach(XML_Parser parser, std::uint64_t fed) {
        parser_ = parser;
        fed_ = fed;
        wipeHeld();
        observe();
    }
    bool attached() const { return parser_ != nullptr; }
    bool tooLong() const { return tooLong_; }

    XML_Status add(std::string_view data) {
        if (tooLong_) return XML_STATUS_ERROR;
        if (wait_ == 0 && held_.empty()) return parse(data, false);
        held_.insert(held_.end(), data.begin(), data.end());
        if (held_.size() < wait_) return XML_STATUS_OK;
        const XML_Status status = parse(std::string_view(held_.data(), held_.size()), false);
        wipeHeld();
        return status;
    }

    XML_Status finish() {
        if (tooLong_) return XML_STATUS_ERROR;
        const XML_Status status = parse(std::string_view(held_.data(), held_.size()), true);
        wipeHeld();
        return status;
    }

private:
    XML_Status parse(std::string_view data, bool final) {
        XML_Status status = XML_STATUS_OK;
        std::size_t at = 0;
        // The parser takes an int length.
        do {
            const std::size_t n = std::min<std::size_t>(data.size() - at, std::size_t{1} << 30);
            status = XML_Parse(parser_, data.data() + at, static_cast<int>(n), final && at + n == data.size());
            fed_ += n;
            at += n;
        } while (status == XML_STATUS_OK && at < data.size());
        if (status == XML_STATUS_OK && !final) observe();
        return tooLong_ ? XML_STATUS_ERROR : status;
    }

    // After a call the parser's last event is where the token begins that
    // the input ended in.
    void observe() {
        const XML_Index event = XML_GetCurrentByteIndex(parser_);
        const std::uint64_t partial =
            event >= 0 && static_cast<std::uint64_t>(event) <= fed_ ? fed_ - static_cast<std::uint64_t>(event) : 0;
        if (partial > maxToken_) {
            tooLong_ = true;
            XML_StopParser(parser_, XML_FALSE);
        }
        wait_ = partial >= holdFrom ? partial : 0;
    }

    void wipeHeld() {
        ByteTools::wipeMemory(held_.data(), held_.size());
        held_.clear();
    }

    XML_Parser parser_ = nullptr;
    std::size_t maxToken_;
    std::uint64_t fed_ = 0;
    std::uint64_t wait_ = 0;
    std::vector<char> held_;
    bool tooLong_ = false;
};

// In pieces: the parser copies what it is given into its own buffer, and
// that copy should not be a second document.
template <typename BeforePiece>
XML_Status inPieces(ParserFeed& feed, ByteView xml, std::uint8_t* consume, BeforePiece beforePiece) {
    XML_Status status = XML_STATUS_OK;
    std::size_t done = 0;
    // What the parser has not reached is wiped however the parse ends.
    struct WipeRest {
        std::uint8_t* consume;
        ByteView xml;
        std::size_t& done;
        ~WipeRest() {
            if (consume) ByteTools::wipeMemory(consume + done, xml.size() - done);
        }
    } wipeRest{consume, xml, done};
    const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    std::uintptr_t released = consume ? reinterpret_cast<std::uintptr_t>(consume) : 0;
    do {
        const std::size_t chunk = std::min<std::size_t>(xml.size() - done, std::size_t{1} << 20);
        beforePiece(chunk);
        status = feed.add(std::string_view(reinterpret_cast<const char*>(xml.data() + done), chunk));
        if (consume) {
            // The parser keeps no pointer into a piece it has been given:
            // the piece is wiped, and its whole pages go back to the system.
            ByteTools::wipeMemory(consume + done, chunk);
            const std::uintptr_t from = (released + pageSize - 1) / pageSize * pageSize;
            const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(consume) + done + chunk) / pageSize * pageSize;
            if (to > from) {
                madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
                released = to;
            }
        }
        done += chunk;
    } while (status == XML_STATUS_OK && done < xml.size());
    return status == XML_STATUS_OK ? feed.finish() : status;
}

// The parser as parse sets it up: no external or parameter entities, and
// internal ones within a small multiple of the document.
void guard(XML_Parser p) {
    XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(p, 20.0f);
    XML_SetBillionLaughsAttackProtectionActivationThreshold(p, 1024 * 1024);
}

// `lineOffset`: lines read before the parser was given the rest.
[[noreturn]] void throwParseError(XML_Parser p, std::size_t lineOffset = 0) {
    const XML_Error code = XML_GetErrorCode(p);
    if (code == XML_ERROR_AMPLIFICATION_LIMIT_BREACH) throw VaultError::damaged();
    if (code == XML_ERROR_NONE) throw VaultError::badXML("?");
    const XML_LChar* message = XML_ErrorString(code);
    std::string detail = message ? message : "?";
    detail += " (Zeile " + std::to_string(XML_GetCurrentLineNumber(p) + lineOffset) + ")";
    throw VaultError::badXML(detail);
}

// Walks the model along with the parser and decides as parse followed by
// matchesWritten would: each element must be the model's next child, and at
// its end its text, protected value and attributes are checked as the
// reader would have stored them.
class WrittenMatcher {
public:
    WrittenMatcher(const XMLNode& model, ByteView innerStreamKey, XML_Parser parser)
        : model_(model), stream_(ChaCha20::kdbxInnerStream(innerStreamKey)), parser_(parser) {}

    bool matched() const { return !failed_ && finished_; }

    // An exception must not unwind through the C parser: kept, the parser
    // stopped, and thrown afterwards.
    template <typename F>
    void guarded(F&& f) noexcept {
        if (exception) return;
        try {
            f();
        } catch (...) {
            exception = std::current_exception();
            fail();
        }
    }
    std::exception_ptr exception;

    void start(const char* name, const char** atts) {
        const XMLNode* expected = nullptr;
        if (stack_.empty()) {
            if (finished_) return fail();
            expected = &model_;
        } else {
            Open& parent = stack_.back();
            if (parent.seen >= parent.node->children.size()) return fail();
            expected = parent.node->children[parent.seen++].get();
        }
        if (stack_.size() >= XMLTreeReader::maxDepth || expected->name != std::string_view(name)) return fail();
        Open open;
        open.node = expected;
        for (const char** a = atts; a && *a; a += 2) open.attributes.emplace_back(a[0], a[1]);
        std::stable_sort(open.attributes.begin(), open.attributes.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        // A protected value is compared as it comes, by its digest: a long
        // one is never held whole, neither as text nor opened.
        if (expected->protectedValue && std::ranges::any_of(open.attributes, [](const XMLNode::Attribute& a) {
                return a.first == "Protected" && isTrue(a.second);
            }))
            open.streamed = std::make_unique<Streamed>();
        stack_.push_back(std::move(open));
    }

    void characters(const char* data, int length) {
        if (stack_.empty()) return;
        Open& open = stack_.back();
        open.text.append(data, static_cast<std::size_t>(length));
        if (open.streamed && open.text.size() >= 65536) {
            // Whole groups only, and never the last one, which may be padded.
            take(open, (open.text.size() - 4) / 4 * 4);
        }
    }

    void end() {
        if (stack_.empty()) return fail();
        Open open = std::move(stack_.back());
        stack_.pop_back();
        const bool same = check(open);
        ByteTools::wipeMemory(open.text.data(), open.text.size());
        if (!same) return fail();
        if (stack_.empty()) finished_ = true;
    }

    std::optional<std::string> failure;

private:
    struct Streamed {
        Digest::Running digest{Digest::Algorithm::sha256};
        std::size_t size = 0;
        bool bad = false;
    };
    struct Open {
        const XMLNode* node = nullptr;
        std::size_t seen = 0;
        std::vector<XMLNode::Attribute> attributes;
        std::string text;
        std::unique_ptr<Streamed> streamed;
    };

    // Decodes the first `count` characters of the text into the digest.
    void take(Open& open, std::size_t count) {
        Streamed& s = *open.streamed;
        if (!s.bad && count > 0) {
            std::optional<Bytes> decoded = ByteTools::fromBase64(std::string_view(open.text).substr(0, count));
            if (decoded) {
                stream_.applyInPlace(*decoded);
                s.digest.add(*decoded);
                s.size += decoded->size();
                ByteTools::wipe(*decoded);
            } else {
                s.bad = true;
            }
        }
        ByteTools::wipeMemory(open.text.data(), count);
        open.text.erase(0, count);
    }

    // Whether the streamed text, with its rest, is the model's value.
    bool streamedSame(Open& open) {
        const std::string_view rest = VaultText::trimmed(open.text);
        if (rest.size() != open.text.size() && open.streamed->size > 0) return false;
        const std::string kept(rest);
        open.text = kept;
        take(open, open.text.size());
        Streamed& s = *open.streamed;
        if (s.bad || s.size != open.node->protectedValue->size()) return false;
        Digest::Running model(Digest::Algorithm::sha256);
        open.node->protectedValue->requireInPieces(65536, [&](std::span<std::uint8_t> piece) { model.add(piece); });
        return ByteTools::constantTimeEquals(model.finish(), s.digest.finish());
    }

    bool check(Open& open) {
        const XMLNode& node = *open.node;
        if (open.seen != node.children.size()) return false;
        const bool hasChildren = open.seen > 0;
        if (hasChildren && onlyWhitespace(open.text)) open.text.clear();
        const auto marker = std::find_if(open.attributes.begin(), open.attributes.end(),
                                         [](const XMLNode::Attribute& a) { return a.first == "Protected"; });
        const bool isProtected = marker != open.attributes.end() && isTrue(marker->second) && !hasChildren;
        if (open.streamed && !hasChildren) {
            if (!isProtected || !streamedSame(open)) return false;
            open.attributes.erase(marker);
        } else if (open.streamed) {
            return false;
        } else if (isProtected) {
            std::optional<Bytes> decoded = ByteTools::fromBase64(VaultText::trimmed(open.text));
            if (!decoded) {
                failure = "geschützter Wert";
                return false;
            }
            stream_.applyInPlace(*decoded);
            bool same = false;
            if (node.protectedValue) {
                SecureBytes plain = node.protectedValue->requireBytes();
                same = std::ranges::equal(plain, *decoded);
            }
            ByteTools::wipe(*decoded);
            if (!same) return false;
            open.attributes.erase(marker);
        } else {
            if (node.protectedValue) return false;
            if (node.children.empty()) {
                const bool clean = VaultText::isXMLClean(node.text);
                if (clean ? node.text != open.text : VaultText::xmlCleaned(node.text) != open.text) return false;
            } else if (!open.text.empty()) {
                return false;
            }
        }
        if (node.protectedValue || !node.attributes.empty() || !open.attributes.empty())
            if (XMLNode::writtenAttributes(node) != open.attributes) return false;
        return true;
    }

    void fail() {
        failed_ = true;
        XML_StopParser(parser_, XML_FALSE);
    }

    const XMLNode& model_;
    ChaCha20 stream_;
    XML_Parser parser_;
    std::vector<Open> stack_;
    bool failed_ = false;
    bool finished_ = false;
};

}  // namespace

namespace {

// A text beyond a mebibyte grows in blocks of its own and is joined once, at
// the exact size, when its element ends: a string that doubles would hold up
// to three times the text while it grows. Each block goes back to the system
// as soon as it is copied.
class LongText {
public:
    static constexpr std::size_t from = std::size_t{1} << 20;
    static constexpr std::size_t blockSize = std::size_t{1} << 20;

    LongText() = default;
    LongText(LongText&& other) noexcept
        : blocks_(std::move(other.blocks_)), used_(std::exchange(other.used_, 0)), size_(std::exchange(other.size_, 0)) {}
    LongText& operator=(LongText&&) = delete;
    LongText(const LongText&) = delete;
    ~LongText() { release(); }

    bool empty() const { return size_ == 0; }

    void append(std::string_view data, MemoryBudget& budget) {
        while (!data.empty()) {
            if (blocks_.empty() || used_ == blockSize) {
                budget.take(blockSize);
                void* block = mmap(nullptr, blockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                if (block == MAP_FAILED) throw std::bad_alloc();
                blocks_.push_back(static_cast<char*>(block));
                used_ = 0;
            }
            const std::size_t n = std::min(blockSize - used_, data.size());
            std::memcpy(blocks_.back() + used_, data.data(), n);
            used_ += n;
            size_ += n;
            data.remove_prefix(n);
        }
    }

    // Appends the text to `out`, which is sized once.
    void moveInto(std::string& out, MemoryBudget& budget) {
        budget.take(out.size() + size_ + 16);
        out.reserve(out.size() + size_);
        for (std::size_t i = 0; i < blocks_.size(); ++i) {
            out.append(blocks_[i], i + 1 == blocks_.size() ? used_ : blockSize);
            munmap(blocks_[i], blockSize);
            blocks_[i] = nullptr;
        }
        blocks_.clear();
        used_ = size_ = 0;
    }

private:
    void release() {
        for (char* b : blocks_)
            if (b) munmap(b, blockSize);
        blocks_.clear();
    }

    std::vector<char*> blocks_;
    std::size_t used_ = 0;
    std::size_t size_ = 0;
};

}  // namespace

struct XMLTreeReader::Arena {
    NodeArena nodes;
    // The long text of each open element, by depth.
    std::vector<LongText> texts;
};

XMLTreeReader::XMLTreeReader(ByteView innerStreamKey)
    : stream(ChaCha20::kdbxInnerStream(innerStreamKey)), arena(std::make_unique<Arena>()),
      progress(KDFProgress::current()) {}

void XMLTreeReader::checkCancelled() const {
    if (progress) progress->check();
}

XMLTreeReader::~XMLTreeReader() = default;

void XMLTreeReader::stop() { XML_StopParser(static_cast<XML_Parser>(parser), XML_FALSE); }

void XMLTreeReader::startElement(const char* name, const char** atts) {
    if (stack.size() >= maxDepth || elementsLeft == 0) {
        (elementsLeft == 0 ? tooMany : overLimit) = true;
        stop();
        return;
    }
    --elementsLeft;
    if ((elementsLeft & 4095) == 0) checkCancelled();
    // What the node will hold: its block with the shared count and the
    // arena, and its place in the parent's list (gathered first in one list
    // for all open elements, then copied at its exact size). Names of KeePass
    // files are shared; only other names take memory of their own.
    XMLName elementName(name);
    budget->take(sizeof(XMLNode) + 24 + 2 * sizeof(XMLNodePtr) +
                 (elementName.owned() ? sizeof(std::string) + 16 + heapBytes(elementName.view().size()) : 0));
    struct Taking {
        explicit Taking(NodeArena& a) { NodeArena::current = &a; }
        ~Taking() { NodeArena::current = nullptr; }
    } taking(arena->nodes);
    auto node = std::allocate_shared<XMLNode>(ArenaAllocator<XMLNode>{});
    node->name = std::move(elementName);
    if (atts && atts[0]) {
        std::size_t count = 0;
        std::size_t bytes = 16;
        for (const char** a = atts; *a; a += 2, ++count)
            bytes += sizeof(XMLNode::Attribute) + heapBytes(std::strlen(a[0])) + heapBytes(std::strlen(a[1]));
        budget->take(bytes);
        node->attributes.reserve(count);
        // A tag may hold a great many: the work stops here too once cancelled.
        for (const char** a = atts; *a; a += 2) {
            if ((node->attributes.size() & 65535) == 65535) checkCancelled();
            node->attributes.emplace_back(a[0], a[1]);
        }
        checkCancelled();
        std::stable_sort(node->attributes.begin(), node->attributes.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
    }
    stack.push_back({std::move(node), pending.size()});
    if (blanks.size() < stack.size()) blanks.resize(stack.size());
    if (arena->texts.size() < stack.size()) arena->texts.resize(stack.size());
}

namespace {

// A text that outgrows its buffer gets one at least twice as large.
void appendCharged(std::string& text, std::string_view data, MemoryBudget& budget) {
    if (text.size() + data.size() > text.capacity())
        budget.take(std::max(2 * text.capacity(), text.size() + data.size()) + 16);
    text.append(data);
}

bool blankRun(std::string_view data) {
    return std::all_of(data.begin(), data.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

}  // namespace

[[gnu::always_inline]] inline void XMLTreeReader::appendText(std::string_view data) {
    std::string& text = stack.back().node->text;
    LongText& rest = arena->texts[stack.size() - 1];
    if (rest.empty() && text.size() + data.size() <= LongText::from)
        appendCharged(text, data, *budget);
    else
        rest.append(data, *budget);
}

void XMLTreeReader::characters(const char* data, int length) {
    if (stack.empty()) return;
    const std::string_view run(data, static_cast<std::size_t>(length));
    // Blanks are held aside in a buffer of their depth, which the next
    // element there takes over: the indentation around children would
    // otherwise grow a text of each parent only to be dropped at its end.
    // Any other text takes them first, in their place, and so does the text
    // when they grow long (it drops them at the end all the same).
    std::string& held = blanks[stack.size() - 1];
    if (blankRun(run) && held.size() + run.size() <= LongText::from) {
        appendCharged(held, run, *budget);
        return;
    }
    if (!held.empty()) {
        appendText(held);
        held.clear();
    }
    appendText(run);
}

void XMLTreeReader::endElement() {
    if (stack.empty()) return;
    std::string& held = blanks[stack.size() - 1];
    LongText& rest = arena->texts[stack.size() - 1];
    XMLNode& node = *stack.back().node;
    // Blanks at the end belong to the text, unless it stays blank beside children.
    if (!held.empty()) {
        if (pending.size() == stack.back().firstChild || !node.text.empty() || !rest.empty()) appendText(held);
        held.clear();
    }
    if (!rest.empty()) rest.moveInto(node.text, *budget);
    Open open = std::move(stack.back());
    stack.pop_back();
    // The children were gathered in one list for all open elements; each
    // node gets its own at the exact size.
    const auto first = pending.begin() + static_cast<std::ptrdiff_t>(open.firstChild);
    node.children.assign(std::make_move_iterator(first), std::make_move_iterator(pending.end()));
    pending.erase(first, pending.end());
    if (!node.children.empty()) {
        budget->take(16);
        if (onlyWhitespace(node.text)) std::string().swap(node.text);
    }
    if (node.text.capacity() > node.text.size() + 64) node.text.shrink_to_fit();

    // Protected marks a value: on an element with children (a group, a
    // field, a time block) it is an ordinary attribute, and the subtree stays.
    auto marker = std::find_if(node.attributes.begin(), node.attributes.end(),
                               [](const XMLNode::Attribute& a) { return a.first == "Protected"; });
    if (marker != node.attributes.end() && isTrue(marker->second) && node.children.empty()) {
        if (node.text.size() > (std::size_t{1} << 20)) checkCancelled();
        std::optional<Bytes> decoded = ByteTools::fromBase64(VaultText::trimmed(node.text));
        if (!decoded) {
            failure = "geschützter Wert";
            stop();
            return;
        }
        budget->take(decoded->size() + 28 + 16);
        // The text goes before the value is sealed: a long one would
        // otherwise stand beside both.
        ByteTools::wipeMemory(node.text.data(), node.text.size());
        std::string().swap(node.text);
        stream.applyInPlace(*decoded);
        node.protectedValue.emplace(ByteView(*decoded));
        ByteTools::wipe(*decoded);
        node.attributes.erase(marker);
    }
    if (stack.empty())
        root = std::move(open.node);
    else
        pending.push_back(std::move(open.node));
}

XMLNodePtr XMLTreeReader::parse(ByteView xml, ByteView innerStreamKey, std::size_t maxElements,
                                 MemoryBudget* budget) {
    return run(xml, innerStreamKey, maxElements, budget, nullptr);
}

XMLNodePtr XMLTreeReader::parseConsuming(std::span<std::uint8_t> xml, ByteView innerStreamKey,
                                         std::size_t maxElements, MemoryBudget* budget) {
    return run(xml, innerStreamKey, maxElements, budget, xml.data());
}

namespace {

// Bytes of character data the fast reader copies as they are: printable
// ASCII but markup, tab and line feed.
constexpr std::array<bool, 256> plainTextBytes = [] {
    std::array<bool, 256> t{};
    for (int b = 0x20; b < 0x80; ++b) t[static_cast<std::size_t>(b)] = b != '<' && b != '&' && b != ']';
    t['\t'] = t['\n'] = true;
    return t;
}();

bool isUtf8Name(std::string_view encoding) {
    return encoding.size() == 5 && (encoding[0] | 0x20) == 'u' && (encoding[1] | 0x20) == 't' &&
           (encoding[2] | 0x20) == 'f' && encoding[3] == '-' && encoding[4] == '8';
}

// ASCII name characters: 1 may begin a name, 2 may follow.
constexpr std::array<std::uint8_t, 256> nameBytes = [] {
    std::array<std::uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
        const bool start = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_' || b == ':';
        const bool follow = start || (b >= '0' && b <= '9') || b == '-' || b == '.';
        t[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>((start ? 1 : 0) | (follow ? 2 : 0));
    }
    return t;
}();

bool nameStart(unsigned char b) { return (nameBytes[b] & 1) != 0; }
bool nameByte(unsigned char b) { return (nameBytes[b] & 2) != 0; }

// Line feeds in a stretch, sixteen bytes at a time: each match subtracts
// one from its byte lane, and the lanes are summed before any can overflow.
std::size_t lineFeeds(std::string_view data) {
    std::size_t count = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i feed = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    while (i + 16 <= data.size()) {
        __m128i lanes = zero;
        for (int round = 0; round < 255 && i + 16 <= data.size(); ++round, i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data.data() + i));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(bytes, feed));
        }
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        count += static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
#endif
    for (; i < data.size(); ++i) count += data[i] == '\n' ? 1 : 0;
    return count;
}

// What the fast reader makes of the bytes at a place.
enum class Step { done, incomplete, unknown };

// A UTF-8 sequence from its lead byte (0x80 and above) that XML allows as a
// character: its length, 0 when it is none, -1 when the bytes end within it.
int xmlCharacterLength(const unsigned char* p, std::size_t available) {
    const unsigned char b = p[0];
    int length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        if (b == 0xE0) low = 0xA0;
        if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        if (static_cast<std::size_t>(i) >= available) return -1;
        const unsigned char c = p[i];
        if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF)) return 0;
    }
    // U+FFFE and U+FFFF are no characters.
    if (b == 0xEF && p[1] == 0xBF && p[2] >= 0xBE) return 0;
    return length;
}

void appendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A reference at `at` ('&'): the five named ones and character references
// to characters XML allows, appended to `out`; `end` is after its ';'.
Step reference(std::string_view data, std::size_t at, std::string& out, std::size_t& end) {
    constexpr std::size_t longest = 12;
    const std::size_t semicolon = data.substr(at, longest).find(';');
    if (semicolon == std::string_view::npos) return data.size() - at < longest ? Step::incomplete : Step::unknown;
    const std::string_view name = data.substr(at + 1, semicolon - 1);
    end = at + semicolon + 1;
    static constexpr std::pair<std::string_view, char> named[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& [n, c] : named)
        if (name == n) {
            out += c;
            return Step::done;
        }
    if (name.size() < 2 || name[0] != '#') return Step::unknown;
    const bool hex = name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 8) return Step::unknown;
    std::uint32_t c = 0;
    for (const char d : digits) {
        std::uint32_t v = 0;
        if (d >= '0' && d <= '9')
            v = static_cast<std::uint32_t>(d - '0');
        else if (hex && d >= 'a' && d <= 'f')
            v = static_cast<std::uint32_t>(d - 'a' + 10);
        else if (hex && d >= 'A' && d <= 'F')
            v = static_cast<std::uint32_t>(d - 'A' + 10);
        else
            return Step::unknown;
        c = c * (hex ? 16 : 10) + v;
    }
    const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
    if (!allowed) return Step::unknown;
    appendUtf8(out, c);
    return Step::done;
}

}  // namespace

// The parser takes the prologue up to the document element's start tag.
// After it, a document in the plain form KeePass programs write (UTF-8,
// ASCII names, no declarations, comments, instructions or CDATA) is read by a
// reader of its own, several times faster, which hands the same events to
// the tree. At the first thing it does not know, with everything before it
// taken, the rest goes to a second parser, set to the same open elements and
// line: what it accepts, reports and refuses is the parser's own.
struct XMLTreeReader::Builder::State {
    enum class Mode { prologue, fast, parser };

    State(ByteView innerStreamKey, std::size_t maxElements, MemoryBudget* budget, bool fast = false)
        : reader(innerStreamKey), ownBudget(MemoryBudget::forTree()), mode(fast ? Mode::prologue : Mode::parser) {
        reader.elementsLeft = maxElements;
        reader.budget = budget ? budget : &ownBudget;
        parser.reset(XML_ParserCreate(nullptr));
        if (!parser) throw VaultError::damaged();
        reader.parser = parser.get();
        if (!fast) input.attach(parser.get(), 0);
        if (fast) {
            XML_SetUserData(parser.get(), this);
            XML_SetElementHandler(parser.get(), firstStart, firstEnd);
            XML_SetCharacterDataHandler(parser.get(), firstCharacters);
            XML_SetXmlDeclHandler(parser.get(), [](void* u, const XML_Char*, const XML_Char* encoding, int) {
                if (encoding && !isUtf8Name(encoding))
                    static_cast<State*>(u)->otherEncoding = true;
            });
            XML_SetStartDoctypeDeclHandler(parser.get(),
                                           [](void* u, const XML_Char*, const XML_Char*, const XML_Char*, int) {
                                               static_cast<State*>(u)->declarations = true;
                                           });
        } else {
            XML_SetUserData(parser.get(), &reader);
            XML_SetElementHandler(parser.get(), onStart, onEnd);
            XML_SetCharacterDataHandler(parser.get(), onCharacters);
        }
        // No handler for external entities and no parameter entities: nothing
        // outside the document is ever read. Internal entities may expand to at
        // most a small multiple of the document.
        guard(parser.get());
    }

    void earn(std::size_t chunk) { reader.budget->earn(chunk); }
    bool stopped() const {
        return reader.exception || reader.overLimit || reader.tooMany || reader.failure || input.tooLong() || status != XML_STATUS_OK;
    }
    XML_Parser current() const { return second ? second.get() : parser.get(); }

    XMLNodePtr verdict() {
        if (reader.exception) std::rethrow_exception(reader.exception);
        if (reader.failure) throw VaultError::badXML(*reader.failure);
        if (input.tooLong()) throw VaultError::tooLarge(maxToken);
        if (reader.tooMany) throw VaultError::tooLarge(reader.budget->granted());
        if (reader.overLimit) throw VaultError::damaged();
        if (status == XML_STATUS_OK && reader.root) return reader.root;
        throwParseError(current(), second ? leadLines : 0);
    }

    void feed(std::span<std::uint8_t> chunk) {
        const std::string_view data(reinterpret_cast<const char*>(chunk.data()), chunk.size());
        switch (mode) {
            case Mode::prologue: prologue(data); break;
            case Mode::fast: fastFeed(data); break;
            case Mode::parser: status = input.add(data); break;
        }
    }

    void end() {
        if (mode == Mode::fast && !stopped() && !carry.empty()) {
            carryWait = 0;
            fastFeed({});
        }
        if (mode == Mode::fast && !stopped()) {
            if (!open.empty() || !carry.empty()) handOver(std::string_view(carry.data(), carry.size()));
        }
        if (mode != Mode::fast && status == XML_STATUS_OK)
            status = input.attached() ? input.finish() : XML_Parse(current(), nullptr, 0, XML_TRUE);
        wipeCarry();
    }

    // ---- The prologue

    static void XMLCALL firstStart(void* u, const XML_Char* name, const XML_Char** atts) {
        auto* s = static_cast<State*>(u);
        s->reader.guarded([&](XMLTreeReader& r) { r.startElement(name, atts); });
        if (s->decided) return;
        s->decided = true;
        if (s->mode == Mode::parser || s->otherEncoding || s->declarations || s->sawReturn ||
            s->reader.stack.size() != 1 || s->stopped()) {
            s->mode = Mode::parser;
            return;
        }
        s->handOverAt = XML_GetCurrentByteIndex(s->parser.get()) + XML_GetCurrentByteCount(s->parser.get());
        s->rootName = std::string(s->reader.stack.back().node->name.view());
        XML_StopParser(s->parser.get(), XML_TRUE);
    }
    static void XMLCALL firstEnd(void* u, const XML_Char*) {
        auto* s = static_cast<State*>(u);
        s->reader.guarded([](XMLTreeReader& r) { r.endElement(); });
        if (s->reader.stack.empty()) s->rootClosed = true;
    }
    static void XMLCALL firstCharacters(void* u, const XML_Char* data, int length) {
        static_cast<State*>(u)->reader.guarded([&](XMLTreeReader& r) { r.characters(data, length); });
    }

    void prologue(std::string_view data) {
        // The first bytes tell UTF-8 apart from UTF-16 and the like, which
        // the parser may find without a declaration.
        if (fedBefore == 0 && !data.empty()) {
            const auto b = static_cast<unsigned char>(data[0]);
            if (b != '<' && b != 0xEF && b != ' ' && b != '\t' && b != '\n') otherEncoding = true;
        }
        for (XML_Index i = fedBefore; i < 4 && static_cast<std::size_t>(i - fedBefore) < data.size(); ++i)
            if (data[static_cast<std::size_t>(i - fedBefore)] == '\0') otherEncoding = true;
        status = XML_Parse(parser.get(), data.data(), static_cast<int>(data.size()), XML_FALSE);
        if (status != XML_STATUS_SUSPENDED) {
            sawReturn = sawReturn || data.find('\r') != std::string_view::npos;
            lines += lineFeeds(data);
            fedBefore += static_cast<XML_Index>(data.size());
            // Not the plain form, or a long token before the document
            // element: the parser reads on, fed so that it never rescans.
            if (status == XML_STATUS_OK && mode == Mode::prologue &&
                XML_GetCurrentByteIndex(parser.get()) + static_cast<XML_Index>(ParserFeed::holdFrom) <= fedBefore)
                mode = Mode::parser;
            if (mode == Mode::parser) input.attach(parser.get(), static_cast<std::uint64_t>(fedBefore));
            return;
        }
        const XML_Index at = handOverAt - fedBefore;
        fedBefore += static_cast<XML_Index>(data.size());
        if (!rootClosed && at >= 0 && static_cast<std::size_t>(at) <= data.size() &&
            data.substr(0, static_cast<std::size_t>(at)).find('\r') == std::string_view::npos) {
            const std::string_view before = data.substr(0, static_cast<std::size_t>(at));
            lines += lineFeeds(before);
            status = XML_STATUS_OK;
            mode = Mode::fast;
            open.push_back(rootName);
            fastFeed(data.substr(static_cast<std::size_t>(at)));
            return;
        }
        mode = Mode::parser;
        status = XML_ResumeParser(parser.get());
        if (status == XML_STATUS_OK) input.attach(parser.get(), static_cast<std::uint64_t>(fedBefore));
    }

    // ---- The fast reader

    void fastFeed(std::string_view data) {
        if (stopped()) return;
        std::string_view work = data;
        if (!carry.empty()) {
            carry.insert(carry.end(), data.begin(), data.end());
            chargeBuffers();
            if (stopped()) return;
            // A token cut off at the end is read again only once it has
            // doubled: read from its start with every piece, a long one
            // would cost the square of its length.
            if (carry.size() < carryWait && carry.size() <= maxCarry) return;
            work = std::string_view(carry.data(), carry.size());
        }
        const std::size_t taken = readFast(work);
        if (mode != Mode::fast) {
            wipeCarry();
            return;
        }
        lines += lineFeeds(work.substr(0, taken));
        std::vector<char> rest(work.begin() + static_cast<std::ptrdiff_t>(taken), work.end());
        wipeCarry();
        carry.swap(rest);
        carryWait = carry.size() >= ParserFeed::holdFrom ? 2 * carry.size() : 0;
        // A token this long is no longer the plain form.
        if (carry.size() > maxCarry) {
            std::vector<char> held;
            held.swap(carry);
            handOver(std::string_view(held.data(), held.size()));
            ByteTools::wipeMemory(held.data(), held.size());
        }
    }

    // Reads what it can; returns how much is taken. Hands over and returns 0
    // at the first thing it does not know.
    std::size_t readFast(std::string_view data) {
        std::size_t at = 0;
        while (at < data.size() && !stopped()) {
            std::size_t next = at;
            Step step = Step::done;
            if (open.empty()) {
                const char c = data[at];
                if (c == ' ' || c == '\t' || c == '\n')
                    next = at + 1;
                else
                    step = Step::unknown;
            } else if (data[at] != '<') {
                step = text(data, at, next);
            } else if (at + 1 >= data.size()) {
                step = Step::incomplete;
            } else if (data[at + 1] == '/') {
                step = endTag(data, at, next);
            } else {
                step = startTag(data, at, next);
            }
            if (step == Step::incomplete) return next;
            if (step == Step::unknown) {
                lines += lineFeeds(data.substr(0, next));
                handOver(data.substr(next));
                return 0;
            }
            at = next;
        }
        return stopped() ? data.size() : at;
    }

    void emit(const char* data, std::size_t length) {
        if (length > 0)
            reader.guarded([&](XMLTreeReader& r) { r.characters(data, static_cast<int>(length)); });
    }

    // Character data up to the next tag; what is read is handed on even when
    // the step ends early. `next` is where reading goes on.
    Step text(std::string_view data, std::size_t at, std::size_t& next) {
        std::size_t from = at;
        const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
        const auto stopAt = [&](std::size_t i, Step step) {
            emit(data.data() + from, i - from);
            next = i;
            return step;
        };
        std::size_t i = at;
        while (i < data.size()) {
            const unsigned char b = bytes[i];
            if (plainTextBytes[b]) {
                ++i;
                continue;
            }
            if (b == '<') break;
            if (b == ']') {
                if (i + 2 >= data.size()) return stopAt(i, Step::incomplete);
                if (data[i + 1] == ']' && data[i + 2] == '>') return stopAt(i, Step::unknown);
                ++i;
                continue;
            }
            if (b >= 0x80) {
                const int length = xmlCharacterLength(bytes + i, data.size() - i);
                if (length < 0) return stopAt(i, Step::incomplete);
                if (length == 0) return stopAt(i, Step::unknown);
                i += static_cast<std::size_t>(length);
                continue;
            }
            if (b != '&') return stopAt(i, Step::unknown);
            emit(data.data() + from, i - from);
            from = i;
            scratch.clear();
            std::size_t end = i;
            const Step step = reference(data, i, scratch, end);
            if (step != Step::done) return stopAt(i, step);
            emit(scratch.data(), scratch.size());
            i = from = end;
            if (stopped()) break;
        }
        return stopAt(i, Step::done);
    }

    // An ASCII name at `at`; its end in `end`.
    static Step name(std::string_view data, std::size_t at, std::size_t& end) {
        if (at >= data.size()) return Step::incomplete;
        if (!nameStart(static_cast<unsigned char>(data[at]))) return Step::unknown;
        end = at + 1;
        while (end < data.size() && nameByte(static_cast<unsigned char>(data[end]))) ++end;
        if (end == data.size()) return Step::incomplete;
        return static_cast<unsigned char>(data[end]) >= 0x80 ? Step::unknown : Step::done;
    }

    // Blanks: space, tab and line feed; a carriage return is left to the parser.
    static std::size_t blanks(std::string_view data, std::size_t at) {
        while (at < data.size() && (data[at] == ' ' || data[at] == '\t' || data[at] == '\n')) ++at;
        return at;
    }

    Step startTag(std::string_view data, std::size_t at, std::size_t& next) {
        next = at;
        std::size_t i = 0;
        if (const Step s = name(data, at + 1, i); s != Step::done) return s;
        scratch.assign(data.substr(at + 1, i - at - 1));
        scratch += '\0';
        ends.clear();
        bool empty = false;
        for (;;) {
            const std::size_t after = blanks(data, i);
            if (after >= data.size()) return Step::incomplete;
            if (data[after] == '>') {
                i = after + 1;
                break;
            }
            if (data[after] == '/') {
                if (after + 1 >= data.size()) return Step::incomplete;
                if (data[after + 1] != '>') return Step::unknown;
                i = after + 2;
                empty = true;
                break;
            }
            if (after == i) return Step::unknown;
            std::size_t nameEnd = 0;
            if (const Step s = name(data, after, nameEnd); s != Step::done) return s;
            const std::size_t attributeAt = scratch.size();
            scratch.append(data.substr(after, nameEnd - after));
            scratch += '\0';
            i = blanks(data, nameEnd);
            if (i >= data.size()) return Step::incomplete;
            if (data[i] != '=') return Step::unknown;
            i = blanks(data, i + 1);
            if (i >= data.size()) return Step::incomplete;
            const char quote = data[i];
            if (quote != '"' && quote != '\'') return Step::unknown;
            ++i;
            for (;;) {
                if (i >= data.size()) return Step::incomplete;
                const auto b = static_cast<unsigned char>(data[i]);
                if (b == static_cast<unsigned char>(quote)) {
                    ++i;
                    break;
                }
                if (b == '\t' || b == '\n') {
                    scratch += ' ';
                    ++i;
                } else if (b == '&') {
                    std::size_t end = i;
                    if (const Step s = reference(data, i, scratch, end); s != Step::done) return s;
                    i = end;
                } else if (b >= 0x80) {
                    const int length = xmlCharacterLength(reinterpret_cast<const unsigned char*>(data.data()) + i,
                                                          data.size() - i);
                    if (length <= 0) return length < 0 ? Step::incomplete : Step::unknown;
                    scratch.append(data.substr(i, static_cast<std::size_t>(length)));
                    i += static_cast<std::size_t>(length);
                } else if (b < 0x20 || b == '<') {
                    return Step::unknown;
                } else {
                    scratch += static_cast<char>(b);
                    ++i;
                }
            }
            scratch += '\0';
            ends.push_back(attributeAt);
            ends.push_back(attributeAt + std::strlen(scratch.data() + attributeAt) + 1);
        }
        if (ends.size() > 2 && repeatedName()) return Step::unknown;
        pointers.clear();
        for (const std::size_t e : ends) pointers.push_back(scratch.data() + e);
        pointers.push_back(nullptr);
        next = i;
        chargeBuffers();
        const char* elementName = scratch.data();
        reader.guarded([&](XMLTreeReader& r) { r.startElement(elementName, pointers.data()); });
        if (empty)
            reader.guarded([](XMLTreeReader& r) { r.endElement(); });
        else
            open.emplace_back(elementName);
        return Step::done;
    }

    // The same attribute name twice in the tag just read: the parser's to
    // refuse. A tag may hold any number of attributes, so beyond a few they
    // are looked up in a set.
    bool repeatedName() {
        const auto nameAt = [&](std::size_t k) { return std::string_view(scratch.data() + ends[k]); };
        const std::size_t count = ends.size() / 2;
        if (count <= 8) {
            for (std::size_t i = 0; i < count; ++i)
                for (std::size_t j = 0; j < i; ++j)
                    if (nameAt(2 * i) == nameAt(2 * j)) return true;
            return false;
        }
        std::unordered_set<std::string_view> seen;
        seen.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            if (!seen.insert(nameAt(2 * i)).second) return true;
        return false;
    }

    Step endTag(std::string_view data, std::size_t at, std::size_t& next) {
        next = at;
        std::size_t i = 0;
        if (const Step s = name(data, at + 2, i); s != Step::done) return s;
        const std::string_view tagName = data.substr(at + 2, i - at - 2);
        i = blanks(data, i);
        if (i >= data.size()) return Step::incomplete;
        if (data[i] != '>' || tagName != open.back()) return Step::unknown;
        next = i + 1;
        open.pop_back();
        reader.guarded([](XMLTreeReader& r) { r.endElement(); });
        return Step::done;
    }

    // The rest goes to a second parser, first brought to the same open
    // elements and line without telling the tree.
    void handOver(std::string_view rest) {
        second.reset(XML_ParserCreate(nullptr));
        mode = Mode::parser;
        if (!second) {
            status = XML_STATUS_ERROR;
            reader.exception = std::make_exception_ptr(VaultError::damaged());
            return;
        }
        guard(second.get());
        XML_SetUserData(second.get(), &reader);
        // The lines read so far are added to the parser's line numbers
        // instead of being handed to it as line feeds it would have to hold.
        leadLines = lines;
        std::string lead = "<" + (open.empty() ? rootName : open.front());
        lead += open.empty() ? "/>" : ">";
        for (std::size_t k = 1; k < open.size(); ++k) lead += "<" + open[k] + ">";
        status = XML_Parse(second.get(), lead.data(), static_cast<int>(lead.size()), XML_FALSE);
        if (status != XML_STATUS_OK) return;
        XML_SetElementHandler(second.get(), onStart, onEnd);
        XML_SetCharacterDataHandler(second.get(), onCharacters);
        reader.parser = second.get();
        input.attach(second.get(), lead.size());
        status = input.add(rest);
    }

    // The fast reader's own buffers are charged as they grow: a tag with
    // many attributes or a long cut-off token is held there.
    void chargeBuffers() {
        const std::size_t held =
            scratch.capacity() + (ends.capacity() + pointers.capacity()) * sizeof(void*) + carry.capacity();
        if (held <= chargedBuffers) return;
        reader.guarded([&](XMLTreeReader& r) { r.budget->take(held - chargedBuffers); });
        chargedBuffers = held;
    }

    void wipeCarry() {
        ByteTools::wipeMemory(carry.data(), carry.size());
        carry.clear();
    }

    XMLTreeReader reader;
    MemoryBudget ownBudget;
    std::unique_ptr<XML_ParserStruct, ParserFree> parser;
    std::unique_ptr<XML_ParserStruct, ParserFree> second;
    // Feeds the parser that reads, once one does.
    ParserFeed input{maxToken};
    XML_Status status = XML_STATUS_OK;
    Mode mode;
    bool finished = false;

    // The prologue.
    bool decided = false;
    bool otherEncoding = false;
    bool declarations = false;
    bool sawReturn = false;
    bool rootClosed = false;
    XML_Index fedBefore = 0;
    XML_Index handOverAt = 0;
    std::string rootName;

    // The fast reader: line feeds taken so far, the names of the open
    // elements, a token cut off at the end of the last piece, and buffers.
    std::size_t lines = 0;
    std::size_t leadLines = 0;
    std::size_t chargedBuffers = 0;
    std::vector<std::string> open;
    std::vector<char> carry;
    // The size the carry must reach before it is read again.
    std::size_t carryWait = 0;
    static constexpr std::size_t maxCarry = std::size_t{1} << 20;
    std::string scratch;
    std::vector<std::size_t> ends;
    std::vector<const char*> pointers;
};

XMLTreeReader::Builder::Builder(ByteView innerStreamKey, std::size_t maxElements, MemoryBudget* budget)
    : state_(std::make_unique<State>(innerStreamKey, maxElements, budget, true)) {}

XMLTreeReader::Builder::~Builder() {
    if (state_) state_->wipeCarry();
}

void XMLTreeReader::Builder::add(std::span<std::uint8_t> piece) {
    // The parser takes an int length: steps of at most a mebibyte, each
    // earning its share of the budget before it is read.
    for (std::size_t at = 0; at < piece.size() && !state_->stopped() && !state_->finished;) {
        const std::span<std::uint8_t> chunk = piece.subspan(at, std::min<std::size_t>(piece.size() - at, std::size_t{1} << 20));
        state_->reader.guarded([](XMLTreeReader& r) { r.checkCancelled(); });
        if (state_->stopped()) break;
        state_->earn(chunk.size());
        state_->feed(chunk);
        at += chunk.size();
    }
    ByteTools::wipeMemory(piece.data(), piece.size());
    if (!state_->scratch.empty()) ByteTools::wipeMemory(state_->scratch.data(), state_->scratch.size());
}

XMLNodePtr XMLTreeReader::Builder::finish() {
    state_->reader.guarded([](XMLTreeReader& r) { r.checkCancelled(); });
    if (!state_->finished) state_->end();
    state_->finished = true;
    return state_->verdict();
}

XMLNodePtr XMLTreeReader::run(ByteView xml, ByteView innerStreamKey, std::size_t maxElements, MemoryBudget* budget,
                              std::uint8_t* consume) {
    Builder::State state(innerStreamKey, maxElements, budget);
    state.status = inPieces(state.input, xml, consume, [&](std::size_t chunk) { state.earn(chunk); });
    return state.verdict();
}

namespace {

void matcherHandlers(XML_Parser p, WrittenMatcher& matcher) {
    XML_SetUserData(p, &matcher);
    XML_SetElementHandler(
        p,
        [](void* u, const XML_Char* name, const XML_Char** atts) {
            auto* m = static_cast<WrittenMatcher*>(u);
            m->guarded([&] { m->start(name, atts); });
        },
        [](void* u, const XML_Char*) {
            auto* m = static_cast<WrittenMatcher*>(u);
            m->guarded([&] { m->end(); });
        });
    XML_SetCharacterDataHandler(p, [](void* u, const XML_Char* data, int length) {
        auto* m = static_cast<WrittenMatcher*>(u);
        m->guarded([&] { m->characters(data, length); });
    });
    guard(p);
}

bool matcherVerdict(XML_Parser p, const WrittenMatcher& matcher, XML_Status status) {
    if (matcher.exception) std::rethrow_exception(matcher.exception);
    if (matcher.failure) throw VaultError::badXML(*matcher.failure);
    if (matcher.matched() && status == XML_STATUS_OK) return true;
    // A mismatch stops the parser; a parse error is reported as parse does.
    if (XML_GetErrorCode(p) != XML_ERROR_ABORTED && XML_GetErrorCode(p) != XML_ERROR_NONE) throwParseError(p);
    return false;
}

}  // namespace

bool XMLTreeReader::matchesWritten(const XMLNode& model, std::span<std::uint8_t> xml, ByteView innerStreamKey) {
    std::unique_ptr<XML_ParserStruct, ParserFree> p(XML_ParserCreate(nullptr));
    if (!p) throw VaultError::damaged();
    WrittenMatcher matcher(model, innerStreamKey, p.get());
    matcherHandlers(p.get(), matcher);
    ParserFeed feed(ParserFeed::unbounded);
    feed.attach(p.get(), 0);
    const XML_Status status = inPieces(feed, xml, xml.data(), [](std::size_t) {});
    return matcherVerdict(p.get(), matcher, status);
}

struct XMLTreeReader::WrittenCheck::State {
    std::unique_ptr<XML_ParserStruct, ParserFree> parser;
    std::unique_ptr<WrittenMatcher> matcher;
    ParserFeed feed{ParserFeed::unbounded};
    XML_Status status = XML_STATUS_OK;
    bool finished = false;
};

XMLTreeReader::WrittenCheck::WrittenCheck(const XMLNode& model, ByteView innerStreamKey)
    : state_(std::make_unique<State>()) {
    state_->parser.reset(XML_ParserCreate(nullptr));
    if (!state_->parser) throw VaultError::damaged();
    state_->matcher = std::make_unique<WrittenMatcher>(model, innerStreamKey, state_->parser.get());
    matcherHandlers(state_->parser.get(), *state_->matcher);
    state_->feed.attach(state_->parser.get(), 0);
}

XMLTreeReader::WrittenCheck::~WrittenCheck() = default;

void XMLTreeReader::WrittenCheck::add(std::span<std::uint8_t> piece) {
    if (state_->status == XML_STATUS_OK && !state_->finished)
        state_->status = state_->feed.add(std::string_view(reinterpret_cast<const char*>(piece.data()), piece.size()));
    ByteTools::wipeMemory(piece.data(), piece.size());
}

bool XMLTreeReader::WrittenCheck::finish() {
    if (state_->status == XML_STATUS_OK && !state_->finished) state_->status = state_->feed.finish();
    state_->finished = true;
    return matcherVerdict(state_->parser.get(), *state_->matcher, state_->status);
}
