#pragma once
// The one error type of the vault code, with the German texts the views show.
#include <cstdint>
#include <string>

#include "plattform/Fehler.h"

enum class VaultErrorCase {
    unsupportedVersion,
    unsupportedCipher,
    kdfTooLarge,
    badXML,
    damaged,
    wrongKey,
    wrongKeyOrDamaged,
    notAVault,
    unsupportedKdf,
    randomUnavailable,
    badKeyFile,
    notDownloaded,
    changedElsewhere,
    alreadyExists,
    locked,
    reserveInUse,
    samePassword,
    tooLarge,
};

class VaultError : public FehlerMitFall<VaultErrorCase> {
public:
    static VaultError unsupportedVersion(std::uint16_t majorVersion);
    static VaultError unsupportedCipher(std::string name);
    static VaultError kdfTooLarge(std::uint64_t memoryKiB);
    static VaultError badXML(std::string detail);
    static VaultError damaged();
    static VaultError wrongKey();
    static VaultError wrongKeyOrDamaged();
    static VaultError notAVault();
    static VaultError unsupportedKdf();
    static VaultError randomUnavailable();
    static VaultError badKeyFile();
    static VaultError notDownloaded();
    static VaultError changedElsewhere();
    static VaultError alreadyExists();
    static VaultError locked();
    static VaultError reserveInUse();
    static VaultError samePassword();
    // Beyond what opening a vault may take: the limit reached, in bytes.
    static VaultError tooLarge(std::uint64_t limitBytes);

    std::string description() const { return what(); }

    // Payloads; zero or empty for the cases that carry none.
    std::uint16_t majorVersion() const { return majorVersion_; }
    std::uint64_t memoryKiB() const { return memoryKiB_; }
    // The limit a tooLarge reached, in whole MB.
    std::uint64_t limitMB() const { return limitMB_; }
    const std::string& text() const { return text_; }

    // Same case and, where there is one, equal payload.
    bool operator==(const VaultError& other) const;

private:
    VaultError(Fall fall, const std::string& message) : FehlerMitFall(fall, message) {}
    std::uint16_t majorVersion_ = 0;
    std::uint64_t memoryKiB_ = 0;
    std::uint64_t limitMB_ = 0;
    std::string text_;
};
