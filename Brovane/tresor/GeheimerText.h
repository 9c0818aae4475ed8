#pragma once
// A typed secret as UTF-8 on its way to a key. Every copy made on the way is
// overwritten before its memory goes back: the conversion's own buffer at
// once, the text itself when the last holder lets go.
#include <QString>

#include <memory>
#include <string>

#include "VaultCore/Bytes.h"

struct GeheimerText {
    std::string text;

    explicit GeheimerText(const QString& q) {
        QByteArray b = q.toUtf8();
        // Exactly the size, so the text never moves to a larger buffer.
        text.reserve(static_cast<std::size_t>(b.size()));
        text.assign(b.constData(), static_cast<std::size_t>(b.size()));
        // b is the only holder of its buffer: data() does not copy it.
        ByteTools::wipeMemory(b.data(), static_cast<std::size_t>(b.size()));
    }
    ~GeheimerText() { ByteTools::wipeMemory(text.data(), text.capacity()); }

    GeheimerText(const GeheimerText&) = delete;
    GeheimerText& operator=(const GeheimerText&) = delete;
};

// Shared by the background tasks that need it; wiped when the last one ends.
using Geheim = std::shared_ptr<const GeheimerText>;
