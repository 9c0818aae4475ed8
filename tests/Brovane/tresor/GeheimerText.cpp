// A typed secret on its way to a key leaves no copy behind.
#include "Brovane/tresor/GeheimerText.h"

#include <gtest/gtest.h>

#include <new>
#include <string_view>

#include "VaultCore/CompositeKey.h"

TEST(GeheimerText, HaeltDenTextUndUeberschreibtIhn) {
    // Short enough to live inside the object, so its memory stays ours to look at.
    alignas(GeheimerText) unsigned char speicher[sizeof(GeheimerText)];
    auto* g = new (speicher) GeheimerText(QStringLiteral("Möwe7!"));
    EXPECT_EQ(g->text, "Möwe7!");
    EXPECT_EQ(CompositeKey(g->text), CompositeKey("Möwe7!"));
    g->~GeheimerText();
    const std::string_view rest(reinterpret_cast<const char*>(speicher), sizeof speicher);
    EXPECT_EQ(rest.find("Möwe"), std::string_view::npos);

    // A long one is held at its exact size, so no earlier buffer was left behind.
    const QString lang(200, QChar(u'ß'));
    const GeheimerText l(lang);
    EXPECT_EQ(l.text.size(), 400u);
    EXPECT_EQ(l.text.capacity(), 400u);
}
