#pragma once
// Reads the XML document of a KDBX 4 file into a tree of XMLNode, opening
// protected values with the inner random stream and sealing them at once.
#include <exception>
#include <cstdint>
#include <memory>
#include <span>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VaultCore/Bytes.h"
#include "VaultCore/ChaCha20.h"
#include "VaultCore/MemoryBudget.h"
#include "VaultCore/XMLNode.h"

class XMLTreeReader {
public:
    // The document element. Malformed XML and a protected value that is no
    // base64 are VaultError::badXML; a document with more than maxElements
    // elements or a longer token than maxToken is VaultError::tooLarge; one
    // nested deeper than maxDepth or whose entities expand beyond bounds is
    // VaultError::damaged. External entities are never loaded.
    // Nodes, attributes, texts and protected values are taken from the
    // budget (MemoryBudget::forTree when none is given), which earns its
    // share of each piece of the document before the piece is read; a
    // document that needs more is VaultError::tooLarge. A cancelled
    // KDFProgress of the thread stops the reading with its Cancelled.
    static XMLNodePtr parse(ByteView xml, ByteView innerStreamKey, std::size_t maxElements = defaultMaxElements,
                            MemoryBudget* budget = nullptr);

    // The same for a document that is not needed afterwards: each piece is
    // wiped once the parser is through with it and its memory given back, so
    // that the document and the tree never stand side by side in full.
    static XMLNodePtr parseConsuming(std::span<std::uint8_t> xml, ByteView innerStreamKey,
                                     std::size_t maxElements = defaultMaxElements, MemoryBudget* budget = nullptr);

    // The same for a document that arrives in pieces: add each as it comes
    // (it is wiped once read), then finish gives the tree or throws what
    // parse would. add throws nothing: what goes wrong is told by finish,
    // so that damage found later in the file is reported before it.
    class Builder {
    public:
        explicit Builder(ByteView innerStreamKey, std::size_t maxElements = defaultMaxElements,
                         MemoryBudget* budget = nullptr);
        ~Builder();
        Builder(const Builder&) = delete;
        Builder& operator=(const Builder&) = delete;
        void add(std::span<std::uint8_t> piece);
        XMLNodePtr finish();

    private:
        friend class XMLTreeReader;
        struct State;
        std::unique_ptr<State> state_;
    };

    // Whether `xml`, read as parse reads it, gives a tree that
    // model.matchesWritten accepts, compared while the parser walks the
    // document, without a second tree. Each piece is wiped once read.
    // Malformed XML is VaultError::badXML as in parse.
    static bool matchesWritten(const XMLNode& model, std::span<std::uint8_t> xml, ByteView innerStreamKey);

    // The same for a document that arrives in pieces: add each as it comes
    // (it is wiped once read), then finish gives the verdict.
    class WrittenCheck {
    public:
        WrittenCheck(const XMLNode& model, ByteView innerStreamKey);
        ~WrittenCheck();
        WrittenCheck(const WrittenCheck&) = delete;
        WrittenCheck& operator=(const WrittenCheck&) = delete;
        void add(std::span<std::uint8_t> piece);
        bool finish();

    private:
        struct State;
        std::unique_ptr<State> state_;
    };

    static constexpr std::size_t maxDepth = 512;
    // A node costs far more memory than its few bytes of markup: a payload
    // of tiny elements would take the process down long before the payload
    // limit. Ten thousand entries with ten history versions each stay well
    // below this.
    static constexpr std::size_t defaultMaxElements = 10'000'000;
    // Longest single piece of markup (a tag with its attributes, a comment,
    // an instruction): KeePass programs write a few bytes there, and the
    // parser holds such a token several times over while it reads it. A
    // longer one is VaultError::tooLarge. Texts are not bounded by it.
    static constexpr std::size_t maxToken = std::size_t{16} << 20;

    // The handlers of the parser; public for its C callbacks only.
    void startElement(const char* name, const char** attributes);
    void characters(const char* data, int length);
    void endElement();
    // Runs a handler; an exception must not unwind through the C parser, so
    // it is kept, the parser stopped, and the exception thrown afterwards.
    template <typename F>
    void guarded(F&& f) noexcept {
        if (exception) return;
        try {
            f(*this);
        } catch (...) {
            exception = std::current_exception();
            stop();
        }
    }

    ~XMLTreeReader();

private:
    // KDFProgress::Cancelled once the work of this thread is cancelled.
    void checkCancelled() const;
    struct Arena;
    static XMLNodePtr run(ByteView xml, ByteView innerStreamKey, std::size_t maxElements, MemoryBudget* budget,
                          std::uint8_t* consume);
    void stop();
    void appendText(std::string_view data);
    explicit XMLTreeReader(ByteView innerStreamKey);

    struct Open {
        XMLNodePtr node;
        // Where its children begin in `pending`.
        std::size_t firstChild = 0;
    };
    std::vector<Open> stack;
    // The finished children of all open elements, in document order.
    std::vector<XMLNodePtr> pending;
    // Blanks read at each depth and not yet known to belong to a text.
    std::vector<std::string> blanks;
    XMLNodePtr root;
    MemoryBudget* budget = nullptr;
    ChaCha20 stream;
    std::unique_ptr<Arena> arena;
    std::optional<std::string> failure;
    bool overLimit = false;
    bool tooMany = false;
    std::size_t elementsLeft = 0;
    std::exception_ptr exception;
    void* parser = nullptr;
    class KDFProgress* progress = nullptr;
};
