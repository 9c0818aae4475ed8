/*
 * Checks the error values of the vault code. A table runs factory results through three checks:
 * the kind, the German message and the C string from what(). A second test settles when two errors
 * count as equal: the kind and the carried value both matter, even where the message is the same.
 * It also reads carried values back and, at the end, throws one error and catches it by its base
 * class.
 */
#include <gtest/gtest.h>

#include "VaultCore/VaultError.h"

TEST(VaultError, Texte) {
    struct Fall {
        VaultError fehler;
        VaultErrorCase fall;
        // The complete message, so a change of wording has to be made here too. Sizes are rounded
        // down to whole units: 1048575 KiB divided by 1024 gives 1023 MiB, 512 KiB gives 0 MiB,
        // and 104'857'599 bytes give 104 MB because that unit is 1,000,000 bytes.
        const char* text;
    } faelle[] = {
        {VaultError::unsupportedVersion(3), VaultErrorCase::unsupportedVersion,
         "KDBX 3.x wird nicht unterstützt, bitte in KeePassXC als KDBX 4 speichern"},
        {VaultError::unsupportedVersion(65535), VaultErrorCase::unsupportedVersion,
         "KDBX 65535.x wird nicht unterstützt, bitte in KeePassXC als KDBX 4 speichern"},
        {VaultError::unsupportedCipher("Twofish"), VaultErrorCase::unsupportedCipher,
         "Bitte in KeePassXC auf ChaCha20 oder AES-256 umstellen"},
        {VaultError::kdfTooLarge(1048576), VaultErrorCase::kdfTooLarge,
         "Argon2 braucht 1024 MiB, zu viel für diese Umgebung"},
        {VaultError::kdfTooLarge(1048575), VaultErrorCase::kdfTooLarge,
         "Argon2 braucht 1023 MiB, zu viel für diese Umgebung"},
        {VaultError::kdfTooLarge(512), VaultErrorCase::kdfTooLarge, "Argon2 braucht 0 MiB, zu viel für diese Umgebung"},
        {VaultError::badXML(""), VaultErrorCase::badXML, "Inhalt unlesbar: "},
        {VaultError::badXML("KeePassFile/Root/Group fehlt"), VaultErrorCase::badXML,
         "Inhalt unlesbar: KeePassFile/Root/Group fehlt"},
        {VaultError::damaged(), VaultErrorCase::damaged, "Datei beschädigt oder verändert"},
        {VaultError::wrongKey(), VaultErrorCase::wrongKey, "Passwort oder Schlüsseldatei falsch"},
        {VaultError::wrongKeyOrDamaged(), VaultErrorCase::wrongKeyOrDamaged,
         "Passwort oder Schlüsseldatei falsch \u2013 oder Datei beschädigt oder verändert"},
        {VaultError::notAVault(), VaultErrorCase::notAVault, "Keine Tresor-Datei"},
        {VaultError::unsupportedKdf(), VaultErrorCase::unsupportedKdf, "Unbekannte Schlüsselableitung"},
        {VaultError::randomUnavailable(), VaultErrorCase::randomUnavailable, "Zufall nicht verfügbar"},
        {VaultError::badKeyFile(), VaultErrorCase::badKeyFile, "Schlüsseldatei unlesbar"},
        {VaultError::notDownloaded(), VaultErrorCase::notDownloaded,
         "Die Tresor-Datei wird aus iCloud geladen \u2013 gleich noch einmal versuchen"},
        {VaultError::changedElsewhere(), VaultErrorCase::changedElsewhere,
         "Der Tresor wurde auf einem anderen Gerät geändert \u2013 bitte neu öffnen"},
        {VaultError::alreadyExists(), VaultErrorCase::alreadyExists, "Hier gibt es schon einen Tresor"},
        {VaultError::locked(), VaultErrorCase::locked, "Inzwischen gesperrt \u2013 nichts gespeichert"},
        {VaultError::reserveInUse(), VaultErrorCase::reserveInUse, "Die Reserve-Datei passt nicht \u2013 nichts verändert"},
        {VaultError::samePassword(), VaultErrorCase::samePassword,
         "Das zweite Master-Passwort muss sich vom ersten unterscheiden"},
        {VaultError::tooLarge(104'857'599), VaultErrorCase::tooLarge,
         "Der Tresor ist größer, als dieses Programm öffnet: mehr als 104 MB Inhalt."},
    };
    for (const auto& f : faelle) {
        // The text is added to the failure output because the loop would otherwise not tell which
        // row failed.
        EXPECT_EQ(f.fehler.fall(), f.fall) << f.text;
        EXPECT_EQ(f.fehler.description(), f.text);
        // what() gives a C string, so the characters are compared; EXPECT_EQ would compare two
        // pointers.
        EXPECT_STREQ(f.fehler.what(), f.text);
    }
}

TEST(VaultError, GleichheitMitWert) {
    EXPECT_EQ(VaultError::damaged(), VaultError::damaged());
    // The combined case is a kind of its own and equals neither of the two it joins.
    EXPECT_NE(VaultError::damaged(), VaultError::wrongKeyOrDamaged());
    EXPECT_NE(VaultError::wrongKey(), VaultError::wrongKeyOrDamaged());
    EXPECT_EQ(VaultError::kdfTooLarge(8192), VaultError::kdfTooLarge(8192));
    EXPECT_NE(VaultError::kdfTooLarge(8192), VaultError::kdfTooLarge(8193));
    // Decimal megabytes, rounded down: 1'999'999 / 1'000'000 is 1.
    EXPECT_EQ(VaultError::tooLarge(1'999'999).limitMB(), 1u);
    EXPECT_NE(VaultError::tooLarge(1'000'000), VaultError::tooLarge(2'000'000));
    // The message does not name the cipher, so both texts are equal and only the carried name
    // keeps these two errors apart.
    EXPECT_NE(VaultError::unsupportedCipher("Twofish"), VaultError::unsupportedCipher("Salsa20"));
    EXPECT_EQ(VaultError::unsupportedCipher("Twofish").description(),
              VaultError::unsupportedCipher("Salsa20").description());
    EXPECT_NE(VaultError::unsupportedVersion(3), VaultError::unsupportedVersion(2));
    EXPECT_EQ(VaultError::unsupportedVersion(3).majorVersion(), 3);
    EXPECT_EQ(VaultError::kdfTooLarge(2097152).memoryKiB(), 2097152u);
    EXPECT_EQ(VaultError::badXML("?").text(), "?");
    // Caught through the common base, the German text stays.
    try {
        throw VaultError::badKeyFile();
    } catch (const BrovaneFehler& e) {
        // meldung() of the base must give the same text as description() of the derived error,
        // without the handler knowing VaultError.
        EXPECT_EQ(e.meldung(), "Schlüsseldatei unlesbar");
    }
}
