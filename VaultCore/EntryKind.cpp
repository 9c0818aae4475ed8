/*
 * Describes the kinds of vault entry as fixed data. A constant table gives a kind its stored name,
 * German title, symbol and flags; the small accessors look up the row for their own case, and
 * fromRawValue searches the same table by stored name. fields adds the lists of extra fields,
 * built once and then shared. A new kind needs a table row at the right place and a case in the
 * switch of fields.
 */
#include "VaultCore/EntryKind.h"

namespace {

// The texts are views of string literals, so the table is built at compile time and views handed
// out from it stay valid for the whole run.
struct KindRow {
    EntryKind::Case kind;
    std::string_view raw;
    std::string_view title;
    std::string_view symbol;
    bool hasPassword;
    // True only for password and device; a WLAN has a password but no user.
    bool hasUserName;
    // In the present rows this equals hasPassword, but it is kept as a value of its own.
    bool checksStrength;
};

// Rows must stand in the order of the enum, because row() uses the enumerator's value as index and
// does not look at kind. A misplaced row would give a kind another one's title and flags, while
// fromRawValue would still follow kind.
constexpr KindRow kindTable[] = {
    {EntryKind::password, "password", "Passwort", "person.badge.key.fill", true, true, true},
    {EntryKind::wlan, "wlan", "WLAN", "wifi", true, false, true},
    {EntryKind::card, "card", "Kreditkarte", "creditcard.fill", false, false, false},
    {EntryKind::key, "key", "Verschlüsselungsschlüssel", "key.fill", true, false, true},
    {EntryKind::passkey, "passkey", "Passkey", "person.badge.shield.checkmark.fill", false, false, false},
    {EntryKind::info, "info", "Information", "info.circle.fill", false, false, false},
    {EntryKind::banking, "banking", "Banking", "banknote.fill", true, false, true},
    {EntryKind::identity, "identity", "Identität", "person.text.rectangle.fill", false, false, false},
    {EntryKind::device, "device", "Gerät/Login", "desktopcomputer", true, true, true},
};

// No range check: the value must be one of the nine enumerators.
const KindRow& row(EntryKind::Case k) { return kindTable[static_cast<int>(k)]; }

using F = EntryKind::Field;

}  // namespace

// The comparison is exact, so "wlan" is found but "WLAN", the title, is not. Unknown and empty
// names give nothing, and the caller has to decide what such an entry becomes.
std::optional<EntryKind> EntryKind::fromRawValue(std::string_view raw) {
    for (const KindRow& r : kindTable)
        if (r.raw == raw) return EntryKind(r.kind);
    return std::nullopt;
}

std::string_view EntryKind::rawValue() const { return row(case_).raw; }
std::string_view EntryKind::title() const { return row(case_).title; }
std::string_view EntryKind::symbol() const { return row(case_).symbol; }
bool EntryKind::hasPassword() const { return row(case_).hasPassword; }
bool EntryKind::hasUserName() const { return row(case_).hasUserName; }
bool EntryKind::checksStrength() const { return row(case_).checksStrength; }

const std::vector<std::string>& EntryKind::wifiSecurityChoices() {
    // A static inside the function exists by its first call, so fields() can use it while building
    // its own lists, whatever the order of initialisation elsewhere.
    static const std::vector<std::string> choices{"WPA/WPA2/WPA3", "WEP", "Offen"};
    return choices;
}

// The first call builds all lists, whichever kind asks, since they stand before the switch. Later
// calls only return a reference, which stays valid and must not be treated as a private copy.
const std::vector<EntryKind::Field>& EntryKind::fields() const {
    static const std::vector<Field> none;
    static const std::vector<Field> wlanFields{
        F{"SSID", "Netzwerkname (SSID)", false, {}},
        F{"Sicherheit", "Sicherheit", false, wifiSecurityChoices()},
        F{"Versteckt", "Verstecktes Netz", false, {"Nein", "Ja"}},
    };
    // The first and second texts are separate: "Gültig bis" stays plain while the second adds the
    // format hint "(MM/JJ)". The flag is true for number, CVV and PIN.
    static const std::vector<Field> cardFields{
        F{"Karteninhaber", "Karteninhaber", false, {}}, F{"Kartennummer", "Kartennummer", true, {}},
        F{"Gültig bis", "Gültig bis (MM/JJ)", false, {}}, F{"Prüfnummer", "Prüfnummer (CVV)", true, {}},
        F{"PIN", "PIN", true, {}},
    };
    static const std::vector<Field> keyFields{F{"Verwendung", "Verwendung (z. B. rclone, SSH, Festplatte)", false, {}}};
    // Here the first texts are fixed technical names and not German words, so the readable wording
    // is only in the second.
    static const std::vector<Field> passkeyFields{
        F{"KPEX_PASSKEY_RELYING_PARTY", "Dienst (Relying Party, z. B. github.com)", false, {}},
        F{"KPEX_PASSKEY_USERNAME", "Benutzer beim Dienst", false, {}},
        F{"KPEX_PASSKEY_CREDENTIAL_ID", "Credential-ID", true, {}},
        F{"KPEX_PASSKEY_USER_HANDLE", "User-Handle", true, {}},
        F{"KPEX_PASSKEY_PRIVATE_KEY_PEM", "Privater Schlüssel (PEM)", true, {}},
    };
    static const std::vector<Field> bankingFields{
        F{"Bank", "Bank", false, {}}, F{"Kontoinhaber", "Kontoinhaber", false, {}}, F{"IBAN", "IBAN", true, {}},
        F{"BIC", "BIC", false, {}},   F{"PIN", "PIN", true, {}},
    };
    // The expiry uses "Ausweis gültig bis" as first text, distinct from the card's "Gültig bis",
    // although its second text is the short form.
    static const std::vector<Field> identityFields{
        F{"Vorname", "Vorname", false, {}},
        F{"Nachname", "Nachname", false, {}},
        F{"Geburtsdatum", "Geburtsdatum", false, {}},
        F{"Ausweisart", "Ausweisart", false, {"Personalausweis", "Reisepass", "Führerschein", "Krankenkasse", "Sonstiges"}},
        F{"Ausweisnummer", "Ausweisnummer", true, {}},
        F{"Ausgestellt von", "Ausgestellt von", false, {}},
        F{"Ausweis gültig bis", "Gültig bis", false, {}},
        F{"Adresse", "Adresse", false, {}},
        F{"E-Mail", "E-Mail", false, {}},
        F{"Telefon", "Telefon", false, {}},
    };
    static const std::vector<Field> deviceFields{
        F{"Gerät", "Gerät oder Hostname", false, {}},
        F{"IP-Adresse", "IP-Adresse", false, {}},
        F{"Protokoll", "Zugang", false, {"SSH", "SFTP", "RDP", "VNC", "SMB", "Web", "Konsole", "Sonstiges"}},
        F{"Port", "Port", false, {}},
    };
    switch (case_) {
        case wlan: return wlanFields;
        case card: return cardFields;
        case key: return keyFields;
        case passkey: return passkeyFields;
        case banking: return bankingFields;
        case identity: return identityFields;
        case device: return deviceFields;
        // These two kinds have no extra fields and share the empty list, so callers can loop over
        // the result without a special case.
        case password:
        case info: return none;
    }
    // Only for a value outside the enumerators; the switch names each kind and has no default, so
    // compilers can warn when one is added.
    return none;
}
