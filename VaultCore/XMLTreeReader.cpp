#include "VaultCore/XMLTreeReader.h"

// The library is built with DTD support; its header shows the entity
// expansion limits only when told so.
#ifndef XML_DTD
#define XML_DTD
#endif
#include <expat.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <memory>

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

// The nodes of one document come from large blocks instead of one
// allocation each: far fewer calls, no header per node. The blocks stay
// until the last node made from them is gone.
class NodeArena {
public:
    static constexpr std::size_t blockSize = std::size_t{2} << 20;

    void* allocate(std::size_t bytes, std::size_t alignment) {
        used = (used + alignment - 1) / alignment * alignment;
        if (blocks.empty() || used + bytes > blockSize) {
            const std::size_t size = (std::max(blockSize, bytes) + blockSize - 1) / blockSize * blockSize;
            // Not cleared: every node is built in its place. Small pages: on virtual machines
            // that hand freed memory back to their host, huge ones cost a fresh process far more.
            void* block = std::malloc(size);
            if (!block) throw std::bad_alloc();
            blocks.emplace_back(static_cast<std::byte*>(block));
            used = 0;
        }
        void* p = blocks.back().get() + used;
        used += bytes;
        return p;
    }
    void hold() { users.fetch_add(1, std::memory_order_relaxed); }
    void release() {
        if (users.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }

private:
    struct Free {
        void operator()(std::byte* p) const { std::free(p); }
    };
    std::vector<std::unique_ptr<std::byte, Free>> blocks;
    std::size_t used = 0;
    std::atomic<std::size_t> users{0};
};

template <typename T>
struct ArenaAllocator {
    using value_type = T;
    NodeArena* arena;

    explicit ArenaAllocator(NodeArena* a) : arena(a) { arena->hold(); }
    ArenaAllocator(const ArenaAllocator& other) : ArenaAllocator(other.arena) {}
    template <typename U>
    ArenaAllocator(const ArenaAllocator<U>& other) : ArenaAllocator(other.arena) {}
    ArenaAllocator& operator=(const ArenaAllocator&) = delete;
    ~ArenaAllocator() { arena->release(); }

    T* allocate(std::size_t n) { return static_cast<T*>(arena->allocate(n * sizeof(T), alignof(T))); }
    // Memory goes back with the whole arena.
    void deallocate(T*, std::size_t) noexcept {}
    template <typename U>
    bool operator==(const ArenaAllocator<U>& other) const {
        return arena == other.arena;
    }
};

// In pieces: the parser copies what it is given into its own buffer, and
// that copy should not be a second document.
template <typename BeforePiece>
XML_Status inPieces(XML_Parser p, ByteView xml, std::uint8_t* consume, BeforePiece beforePiece) {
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
        const bool last = done + chunk == xml.size();
        beforePiece(chunk);
        status = XML_Parse(p, reinterpret_cast<const char*>(xml.data() + done), static_cast<int>(chunk),
                           last ? XML_TRUE : XML_FALSE);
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
    return status;
}

// The parser as parse sets it up: no external or parameter entities, and
// internal ones within a small multiple of the document.
void guard(XML_Parser p) {
    XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(p, 20.0f);
    XML_SetBillionLaughsAttackProtectionActivationThreshold(p, 1024 * 1024);
}

[[noreturn]] void throwParseError(XML_Parser p) {
    const XML_Error code = XML_GetErrorCode(p);
    if (code == XML_ERROR_AMPLIFICATION_LIMIT_BREACH) throw VaultError::damaged();
    if (code == XML_ERROR_NONE) throw VaultError::badXML("?");
    const XML_LChar* message = XML_ErrorString(code);
    std::string detail = message ? message : "?";
    detail += " (Zeile " + std::to_string(XML_GetCurrentLineNumber(p)) + ")";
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
        stack_.push_back(std::move(open));
    }

    void characters(const char* data, int length) {
        if (!stack_.empty()) stack_.back().text.append(data, static_cast<std::size_t>(length));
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
    struct Open {
        const XMLNode* node = nullptr;
        std::size_t seen = 0;
        std::vector<XMLNode::Attribute> attributes;
        std::string text;
    };

    bool check(Open& open) {
        const XMLNode& node = *open.node;
        if (open.seen != node.children.size()) return false;
        const bool hasChildren = open.seen > 0;
        if (hasChildren && onlyWhitespace(open.text)) open.text.clear();
        const auto marker = std::find_if(open.attributes.begin(), open.attributes.end(),
                                         [](const XMLNode::Attribute& a) { return a.first == "Protected"; });
        const bool isProtected = marker != open.attributes.end() && isTrue(marker->second) && !hasChildren;
        if (isProtected) {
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

struct XMLTreeReader::Arena {
    ArenaAllocator<XMLNode> allocator{new NodeArena};
};

XMLTreeReader::XMLTreeReader(ByteView innerStreamKey)
    : stream(ChaCha20::kdbxInnerStream(innerStreamKey)), arena(std::make_unique<Arena>()) {}

XMLTreeReader::~XMLTreeReader() = default;

void XMLTreeReader::stop() { XML_StopParser(static_cast<XML_Parser>(parser), XML_FALSE); }

void XMLTreeReader::startElement(const char* name, const char** atts) {
    if (stack.size() >= maxDepth || elementsLeft == 0) {
        overLimit = true;
        stop();
        return;
    }
    --elementsLeft;
    // What the node will hold: its block with the shared count and the
    // arena, and its place in the parent's list (gathered first in one list
    // for all open elements, then copied at its exact size). Names of KeePass
    // files are shared; only other names take memory of their own.
    XMLName elementName(name);
    budget->take(sizeof(XMLNode) + 24 + 2 * sizeof(XMLNodePtr) +
                 (elementName.owned() ? sizeof(std::string) + 16 + heapBytes(elementName.view().size()) : 0));
    auto node = std::allocate_shared<XMLNode>(arena->allocator);
    node->name = std::move(elementName);
    if (atts && atts[0]) {
        std::size_t count = 0;
        std::size_t bytes = 16;
        for (const char** a = atts; *a; a += 2, ++count)
            bytes += sizeof(XMLNode::Attribute) + heapBytes(std::strlen(a[0])) + heapBytes(std::strlen(a[1]));
        budget->take(bytes);
        node->attributes.reserve(count);
        for (const char** a = atts; *a; a += 2) node->attributes.emplace_back(a[0], a[1]);
        std::stable_sort(node->attributes.begin(), node->attributes.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
    }
    stack.push_back({std::move(node), pending.size()});
}

void XMLTreeReader::characters(const char* data, int length) {
    if (stack.empty()) return;
    const auto n = static_cast<std::size_t>(length);
    std::string& text = stack.back().node->text;
    // A text that outgrows its buffer gets one at least twice as large.
    if (text.size() + n > text.capacity()) budget->take(std::max(2 * text.capacity(), text.size() + n) + 16);
    text.append(data, n);
}

void XMLTreeReader::endElement() {
    if (stack.empty()) return;
    Open open = std::move(stack.back());
    stack.pop_back();
    XMLNode& node = *open.node;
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
        std::optional<Bytes> decoded = ByteTools::fromBase64(VaultText::trimmed(node.text));
        if (!decoded) {
            failure = "geschützter Wert";
            stop();
            return;
        }
        budget->take(decoded->size() + 28 + 16);
        stream.applyInPlace(*decoded);
        node.protectedValue.emplace(ByteView(*decoded));
        ByteTools::wipe(*decoded);
        ByteTools::wipeMemory(node.text.data(), node.text.size());
        std::string().swap(node.text);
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

XMLNodePtr XMLTreeReader::run(ByteView xml, ByteView innerStreamKey, std::size_t maxElements, MemoryBudget* budget,
                              std::uint8_t* consume) {
    XMLTreeReader reader(innerStreamKey);
    reader.elementsLeft = maxElements;
    MemoryBudget ownBudget = MemoryBudget::forTree();
    reader.budget = budget ? budget : &ownBudget;
    std::unique_ptr<XML_ParserStruct, ParserFree> p(XML_ParserCreate(nullptr));
    if (!p) throw VaultError::damaged();
    reader.parser = p.get();
    XML_SetUserData(p.get(), &reader);
    XML_SetElementHandler(p.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(p.get(), onCharacters);
    // No handler for external entities and no parameter entities: nothing
    // outside the document is ever read. Internal entities may expand to at
    // most a small multiple of the document.
    guard(p.get());

    const XML_Status status = inPieces(p.get(), xml, consume, [&](std::size_t chunk) { reader.budget->earn(chunk); });

    if (reader.exception) std::rethrow_exception(reader.exception);
    if (reader.failure) throw VaultError::badXML(*reader.failure);
    if (reader.overLimit) throw VaultError::damaged();
    if (status == XML_STATUS_OK && reader.root) return reader.root;
    throwParseError(p.get());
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
    const XML_Status status = inPieces(p.get(), xml, xml.data(), [](std::size_t) {});
    return matcherVerdict(p.get(), matcher, status);
}

struct XMLTreeReader::WrittenCheck::State {
    std::unique_ptr<XML_ParserStruct, ParserFree> parser;
    std::unique_ptr<WrittenMatcher> matcher;
    XML_Status status = XML_STATUS_OK;
    bool finished = false;
};

XMLTreeReader::WrittenCheck::WrittenCheck(const XMLNode& model, ByteView innerStreamKey)
    : state_(std::make_unique<State>()) {
    state_->parser.reset(XML_ParserCreate(nullptr));
    if (!state_->parser) throw VaultError::damaged();
    state_->matcher = std::make_unique<WrittenMatcher>(model, innerStreamKey, state_->parser.get());
    matcherHandlers(state_->parser.get(), *state_->matcher);
}

XMLTreeReader::WrittenCheck::~WrittenCheck() = default;

void XMLTreeReader::WrittenCheck::add(std::span<std::uint8_t> piece) {
    // The parser takes an int length: pieces of at most a mebibyte.
    while (!piece.empty()) {
        const std::span<std::uint8_t> part = piece.first(std::min<std::size_t>(piece.size(), std::size_t{1} << 20));
        if (state_->status == XML_STATUS_OK && !state_->finished)
            state_->status = XML_Parse(state_->parser.get(), reinterpret_cast<const char*>(part.data()),
                                       static_cast<int>(part.size()), XML_FALSE);
        ByteTools::wipeMemory(part.data(), part.size());
        piece = piece.subspan(part.size());
    }
}

bool XMLTreeReader::WrittenCheck::finish() {
    if (state_->status == XML_STATUS_OK && !state_->finished)
        state_->status = XML_Parse(state_->parser.get(), nullptr, 0, XML_TRUE);
    state_->finished = true;
    return matcherVerdict(state_->parser.get(), *state_->matcher, state_->status);
}
