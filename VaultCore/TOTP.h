#pragma once
// Time-based one-time codes (RFC 6238 over the truncation of RFC 4226) from an
// otpauth URI or a bare Base32 secret, as other managers export them.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "VaultCore/Bytes.h"
#include "VaultCore/Digest.h"

struct TOTP {
    // sha1, sha256, sha512.
    using Algorithm = Digest::Algorithm;
    // Seconds since 1970 with their fraction; a system_clock::time_point converts implicitly.
    using Moment = std::chrono::time_point<std::chrono::system_clock, std::chrono::duration<double>>;

    SecureBytes secret;  // never empty after parsing
    int digits = 6;      // 6 to 8 after parsing
    int period = 30;     // 1 to 300 seconds after parsing
    Algorithm algorithm = Algorithm::sha1;

    // "SHA1", "SHA256", "SHA512", exactly.
    static std::optional<Algorithm> algorithmFromRawValue(std::string_view raw);
    static std::string_view rawValue(Algorithm algorithm);

    // Nothing when the text is no usable seed; never throws.
    static std::optional<TOTP> parse(std::string_view text);
    // RFC 4648 alphabet, any case; "=", blanks and "-" are skipped.
    static std::optional<SecureBytes> base32Decode(std::string_view text);

    // Exactly `digits` decimal digits.
    std::string code(Moment moment) const;
    // Whole seconds until the next code, 1 to `period`.
    int secondsRemaining(Moment moment) const;

    bool operator==(const TOTP&) const = default;
};
