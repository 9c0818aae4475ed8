/*
 * Checks the fixed table of entry kinds and the helpers for the values such entries hold: IBANs,
 * card numbers, expiry dates and Wi-Fi codes. The table test walks the kinds in their declared
 * order and compares names, flags and field counts. The helper tests cover how typed text is
 * cleaned, validated, formatted and masked, including digits from other scripts. They pass text
 * straight to the functions and share no state.
 */
#include <gtest/gtest.h>

#include "VaultCore/CardNumber.h"
#include "VaultCore/EntryKind.h"
#include "VaultCore/IBAN.h"
#include "VaultCore/WiFi.h"

using namespace std::chrono;

TEST(EntryKind, Tabelle) {
    struct Fall {
        EntryKind kind;
        const char* roh;
        const char* titel;
        bool passwort, benutzer, staerke;
        std::size_t felder;
    };
    const Fall faelle[] = {
        {EntryKind::password, "password", "Passwort", true, true, true, 0},
        {EntryKind::wlan, "wlan", "WLAN", true, false, true, 3},
        {EntryKind::card, "card", "Kreditkarte", false, false, false, 5},
        {EntryKind::key, "key", "Verschlüsselungsschlüssel", true, false, true, 1},
        {EntryKind::passkey, "passkey", "Passkey", false, false, false, 5},
        {EntryKind::info, "info", "Information", false, false, false, 0},
        {EntryKind::banking, "banking", "Banking", true, false, true, 5},
        {EntryKind::identity, "identity", "Identität", false, false, false, 10},
        {EntryKind::device, "device", "Gerät/Login", true, true, true, 4},
    };
    // The rows must stand in the order of allCases, because i moves through it in step with the
    // loop.
    std::size_t i = 0;
    for (const Fall& f : faelle) {
        EXPECT_EQ(EntryKind::allCases[i++], f.kind);
        EXPECT_EQ(f.kind.rawValue(), f.roh);
        EXPECT_EQ(EntryKind::fromRawValue(f.roh), f.kind);
        EXPECT_EQ(f.kind.title(), f.titel);
        EXPECT_EQ(f.kind.hasPassword(), f.passwort) << f.roh;
        EXPECT_EQ(f.kind.hasUserName(), f.benutzer) << f.roh;
        EXPECT_EQ(f.kind.checksStrength(), f.staerke) << f.roh;
        EXPECT_EQ(f.kind.fields().size(), f.felder) << f.roh;
    }
    // Raw values are matched with their exact letter case.
    EXPECT_EQ(EntryKind::fromRawValue("Password"), std::nullopt);
    EXPECT_EQ(EntryKind(EntryKind::card).fields()[1], (EntryKind::Field{"Kartennummer", "Kartennummer", true, {}}));
    EXPECT_EQ(EntryKind(EntryKind::identity).fields()[6].label, "Gültig bis");
    EXPECT_EQ(EntryKind(EntryKind::device).fields()[2].choices.size(), 8u);
    EXPECT_EQ(EntryKind(EntryKind::wlan).fields()[1].choices, EntryKind::wifiSecurityChoices());
}

TEST(EntryKind, IbanUndKarte) {
    EXPECT_TRUE(IBAN::isValid("DE89 3704 0044 0532 0130 00"));
    EXPECT_TRUE(IBAN::isValid("de89370400440532013000"));
    // A valid IBAN leaves the remainder 1 when divided by 97; lowering the check digits from 89 to
    // 88 leaves 0.
    EXPECT_FALSE(IBAN::isValid("DE88 3704 0044 0532 0130 00"));
    EXPECT_FALSE(IBAN::isValid("DE89370400440"));
    EXPECT_FALSE(IBAN::isValid("89DE370400440532013000"));
    EXPECT_FALSE(IBAN::isValid("DE89" + std::string(31, '0')));
    EXPECT_EQ(IBAN::formatted("de89370400440532013000"), "DE89 3704 0044 0532 0130 00");
    EXPECT_EQ(IBAN::masked("DE89 3704 0044 0532 0130 00"), "DE•• •••• 3000");
    // Only the five characters DE893 remain after cleaning. Showing the first two and last four
    // would reveal them all, so everything is masked.
    EXPECT_EQ(IBAN::masked("DE-89.3"), "••••");
    // Cleaning keeps letters outside ASCII, so a normalized text is not yet a valid IBAN.
    EXPECT_EQ(IBAN::normalized("de 89-ä"), "DE89Ä");
    // Digits of other scripts count with their value; letters only in ASCII.
    EXPECT_TRUE(IBAN::isValid("DE89 \uFF13\uFF17\uFF10\uFF14 0044 0532 0130 00"));
    EXPECT_FALSE(IBAN::isValid("D\u00C989 3704 0044 0532 0130 00"));
    EXPECT_FALSE(IBAN::isValid("DE89 3704 0044 0532 0130 0\u00BD"));

    EXPECT_TRUE(CardNumber::isValid("4111 1111 1111 1111"));
    // The Luhn sum of the number above is 30, a multiple of 10; the changed last digit makes it
    // 31.
    EXPECT_FALSE(CardNumber::isValid("4111 1111 1111 1112"));
    EXPECT_FALSE(CardNumber::isValid("4111 1111 111"));
    // Arabic-Indic digits, and monospace digits from a run of several digit sets.
    EXPECT_TRUE(CardNumber::isValid("\u0664\u0661\u0661\u0661 1111 1111 1111"));
    // The run starts at U+1D7CE and repeats 0 to 9, so a digit's value is its distance from there
    // modulo 10: U+1D7FA is 44 places on and counts as 4.
    EXPECT_TRUE(CardNumber::isValid("\U0001D7FA\U0001D7F7\U0001D7F7\U0001D7F7 1111 1111 1111"));
    EXPECT_FALSE(CardNumber::isValid("\U0001D7FA\U0001D7F7\U0001D7F7\U0001D7F8 1111 1111 1111"));
    EXPECT_FALSE(CardNumber::isValid("4111 1111 1111 111\u00BD"));
    EXPECT_EQ(CardNumber::formatted("4111-1111-1111-1111"), "4111 1111 1111 1111");
    EXPECT_EQ(CardNumber::masked("4111 1111 1111 1111"), "•••• 1111");
    EXPECT_EQ(CardNumber::masked("123"), "••••");
    struct Marke {
        const char* nummer;
        std::optional<std::string> marke;
    };
    // The brand comes from the leading digits and does not require a valid checksum. The
    // Mastercard range from 2221 to 2720 is tested at both ends and just above.
    for (const Marke& m : {Marke{"4111 1111 1111 1111", "Visa"}, Marke{"5555 5555 5555 4444", "Mastercard"},
                           Marke{"2221 0000 0000 0009", "Mastercard"}, Marke{"2720 0000 0000 0000", "Mastercard"},
                           Marke{"2721 0000 0000 0000", std::nullopt}, Marke{"3782 822463 10005", "American Express"},
                           Marke{"", std::nullopt}})
        EXPECT_EQ(CardNumber::brand(m.nummer), m.marke) << m.nummer;

    // The date is passed in, so the results do not depend on the day the test runs.
    const year_month_day heute{year(2026), month(1), day(15)};
    struct Ablauf {
        const char* text;
        std::optional<bool> abgelaufen;
    };
    // A card lasts through its printed month, so 01/26 is still good on 15 January. Two-digit
    // years count from 2000, and text that is no month and year gives nullopt, which callers must
    // keep apart from false.
    for (const Ablauf& a : {Ablauf{"12/25", true}, Ablauf{"01/26", false}, Ablauf{"1.2026", false},
                            Ablauf{"02-2026", false}, Ablauf{" 12 / 2025 ", true}, Ablauf{"+1/+26", false}, Ablauf{"13/26", std::nullopt},
                            Ablauf{"12/25/1", std::nullopt}, Ablauf{"abc", std::nullopt}, Ablauf{"12//", std::nullopt}})
        EXPECT_EQ(CardNumber::isExpired(a.text, heute), a.abgelaufen) << a.text;
}

TEST(EntryKind, WlanCode) {
    EXPECT_EQ(WiFi::qrPayload("Cafe", "", "Offen", false), "WIFI:T:nopass;S:Cafe;;");
    EXPECT_EQ(WiFi::qrPayload("Cafe", "", "Offen", true), "WIFI:T:nopass;S:Cafe;H:true;;");
    // Semicolons and colons separate the parts of the code, so those inside a name or password
    // need a backslash.
    EXPECT_EQ(WiFi::qrPayload("Home;Net", "a:b", "WPA/WPA2/WPA3", false), "WIFI:T:WPA;S:Home\\;Net;P:a\\:b;;");
    EXPECT_EQ(WiFi::qrPayload("N", "p", "WEP", false), "WIFI:T:WEP;S:N;P:p;;");
    // Only the exact spelling WEP selects that type; the lower-case form is treated as WPA.
    EXPECT_EQ(WiFi::qrPayload("N", "p", "wep", false), "WIFI:T:WPA;S:N;P:p;;");
    // The input is three characters, a backslash, a comma and a quote; each gains a backslash,
    // which makes six.
    EXPECT_EQ(WiFi::escape("\\,\""), "\\\\\\,\\\"");
}
