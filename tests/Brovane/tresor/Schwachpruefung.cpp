// Long passwords are rated away from the window: the verdict comes later, once, and a lock
// drops what is under way.
#include "Brovane/tresor/Schwachpruefung.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>
#include <string>

#include "VaultCore/PasswordStrength.h"
#include "VaultCore/ProtectedValue.h"
#include "tests/hilfe/QtUmgebung.h"

TEST(Schwachpruefung, LangePasswoerterImHintergrund) {
    testhilfe::qtAnwendung();
    struct Fall {
        const char* name;
        std::string passwort;
        bool schwach;
    };
    std::string gemischt;
    for (std::size_t i = 0; gemischt.size() < Schwachpruefung::imHintergrundAb * 2; ++i)
        gemischt += static_cast<char>('!' + (i * 7919 % 94));
    const Fall faelle[] = {
        {"ein Buchstabe", std::string(Schwachpruefung::imHintergrundAb * 8, 'a'), true},
        {"aussprechbar", [] {
             std::string s;
             while (s.size() < Schwachpruefung::imHintergrundAb * 4) s += "banane";
             return s;
         }(), true},
        {"gemischt", gemischt, false},
        {"kurz und schwach", "passwort", true},
        {"kurz und stark", "x7#Kq9!vR2&mLp4$", false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        ASSERT_EQ(PasswordStrength::isWeak(f.passwort), f.schwach);
        Schwachpruefung p;
        QSignalSpy fertig(&p, &Schwachpruefung::fertig);
        const auto v = std::make_shared<const ProtectedValue>(f.passwort);
        const bool lang = f.passwort.size() >= Schwachpruefung::imHintergrundAb;
        // A long one answers later; the window is never kept waiting for it.
        const std::optional<bool> sofort = p.schwach(v);
        if (!lang) {
            EXPECT_EQ(sofort, f.schwach);
            continue;
        }
        EXPECT_EQ(sofort, std::nullopt);
        EXPECT_EQ(p.schwach(v), std::nullopt);
        ASSERT_TRUE(testhilfe::warteBis([&] { return fertig.count() > 0; }, 60000));
        EXPECT_EQ(p.schwach(v), f.schwach);
        // Rated once.
        testhilfe::warteBis([] { return false; }, 50);
        EXPECT_EQ(fertig.count(), 1);
        // The same text sealed anew is another value; its verdict is its own.
        EXPECT_EQ(p.schwach(std::make_shared<const ProtectedValue>(f.passwort)), std::nullopt);
        ASSERT_TRUE(testhilfe::warteBis([&] { return fertig.count() > 1; }, 60000));
    }
}

// Locking drops what is under way: no verdict comes for it, and the next ask rates anew.
TEST(Schwachpruefung, VergessenWaehrendEsLaeuft) {
    testhilfe::qtAnwendung();
    Schwachpruefung p;
    QSignalSpy fertig(&p, &Schwachpruefung::fertig);
    const auto v = std::make_shared<const ProtectedValue>(std::string(std::size_t{16} << 20, 'a'));
    EXPECT_EQ(p.schwach(v), std::nullopt);
    p.vergessen();
    EXPECT_FALSE(p.laeuft());
    testhilfe::warteBis([] { return false; }, 100);
    EXPECT_EQ(p.schwach(v), std::nullopt);
    ASSERT_TRUE(testhilfe::warteBis([&] { return fertig.count() > 0; }, 120000));
    EXPECT_EQ(fertig.count(), 1);
    EXPECT_EQ(p.schwach(v), true);
}
