/*
 * Builds the error values of the vault code: each factory picks a case, a German message and, for
 * some cases, a payload. The constructor is private, so callers go through these factories. The
 * message is handed to the base class at construction, while payloads are filled in afterwards and
 * stay at zero or empty in the cases without one. Code that reacts to an error should use the case
 * and the payload, as the message is only for display.
 */
#include "VaultCore/VaultError.h"

#include <charconv>

namespace {

// Writes n in base 10. The largest 64-bit value has 20 digits, so 24 characters suffice and
// to_chars cannot fail. It adds no terminating zero, which is why the string is built up to the
// end pointer.
std::string decimal(std::uint64_t n) {
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, n);
    (void)ec;
    return std::string(buffer, end);
}

}  // namespace

VaultError VaultError::unsupportedVersion(std::uint16_t majorVersion) {
    VaultError e(Fall::unsupportedVersion,
                 "KDBX " + decimal(majorVersion) +
                     ".x wird nicht unterstützt, bitte in KeePassXC als KDBX 4 speichern");
    e.majorVersion_ = majorVersion;
    return e;
}

VaultError VaultError::unsupportedCipher(std::string name) {
    // The message leaves the cipher's name out; a caller that wants to show it takes it from
    // text().
    VaultError e(Fall::unsupportedCipher, "Bitte in KeePassXC auf ChaCha20 oder AES-256 umstellen");
    e.text_ = std::move(name);
    return e;
}

VaultError VaultError::kdfTooLarge(std::uint64_t memoryKiB) {
    VaultError e(Fall::kdfTooLarge,
                 "Argon2 braucht " + decimal(memoryKiB / 1024) + " MiB, zu viel für diese Umgebung");
    // The payload keeps the exact KiB, while the message rounds down to whole MiB: 1536 KiB reads
    // as "1 MiB".
    e.memoryKiB_ = memoryKiB;
    return e;
}

VaultError VaultError::badXML(std::string detail) {
    VaultError e(Fall::badXML, "Inhalt unlesbar: " + detail);
    // Moved only after the message has been built from it; the other way round the message could
    // lose its detail.
    e.text_ = std::move(detail);
    return e;
}

// The braces in these returns call the private constructor implicitly, which works only as long as
// it is not explicit.
VaultError VaultError::damaged() { return {Fall::damaged, "Datei beschädigt oder verändert"}; }
VaultError VaultError::wrongKey() { return {Fall::wrongKey, "Passwort oder Schlüsseldatei falsch"}; }
VaultError VaultError::wrongKeyOrDamaged() {
    return {Fall::wrongKeyOrDamaged, "Passwort oder Schlüsseldatei falsch – oder Datei beschädigt oder verändert"};
}
VaultError VaultError::notAVault() { return {Fall::notAVault, "Keine Tresor-Datei"}; }
VaultError VaultError::unsupportedKdf() { return {Fall::unsupportedKdf, "Unbekannte Schlüsselableitung"}; }
VaultError VaultError::randomUnavailable() { return {Fall::randomUnavailable, "Zufall nicht verfügbar"}; }
VaultError VaultError::badKeyFile() { return {Fall::badKeyFile, "Schlüsseldatei unlesbar"}; }
VaultError VaultError::notDownloaded() {
    return {Fall::notDownloaded, "Die Tresor-Datei wird aus iCloud geladen – gleich noch einmal versuchen"};
}
VaultError VaultError::changedElsewhere() {
    return {Fall::changedElsewhere, "Der Tresor wurde auf einem anderen Gerät geändert – bitte neu öffnen"};
}
VaultError VaultError::alreadyExists() { return {Fall::alreadyExists, "Hier gibt es schon einen Tresor"}; }
VaultError VaultError::locked() { return {Fall::locked, "Inzwischen gesperrt – nichts gespeichert"}; }
VaultError VaultError::reserveInUse() {
    return {Fall::reserveInUse, "Die Reserve-Datei passt nicht – nichts verändert"};
}
VaultError VaultError::samePassword() {
    return {Fall::samePassword, "Das zweite Master-Passwort muss sich vom ersten unterscheiden"};
}

VaultError VaultError::tooLarge(std::uint64_t limitBytes) {
    // Decimal megabytes, rounded down: 64,500,000 bytes give 64. Message and payload share this
    // number, so two limits within the same megabyte compare equal.
    const std::uint64_t mb = limitBytes / 1'000'000;
    VaultError e(Fall::tooLarge,
                 "Der Tresor ist größer, als dieses Programm öffnet: mehr als " + decimal(mb) + " MB Inhalt.");
    e.limitMB_ = mb;
    return e;
}

// The message is not compared. Unused payloads keep their defaults on both sides, so comparing all
// of them is right for each case.
bool VaultError::operator==(const VaultError& other) const {
    return fall() == other.fall() && majorVersion_ == other.majorVersion_ && memoryKiB_ == other.memoryKiB_ && limitMB_ == other.limitMB_ &&
           text_ == other.text_;
}
