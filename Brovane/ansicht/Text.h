#pragma once
// The one pair of conversions between the core's UTF-8 text and Qt's strings.
#include <QString>
#include <string>
#include <string_view>

inline QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string utf8(const QString& text) {
    QByteArray b = text.toUtf8();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}
