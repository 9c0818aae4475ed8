#include <gtest/gtest.h>

#include "core/basis/Geteilt.h"
#include "core/basis/Tabelle.h"

TEST(Geteilt, KopienTeilenBisZurAenderung) {
    Geteilt<Tabelle> leer;
    EXPECT_TRUE(leer->zeilen.empty());
    EXPECT_EQ(leer, Tabelle());

    Tabelle t;
    t.zeilen = {{"a", "1"}, {"b", "2"}};
    Geteilt<Tabelle> a(t);
    Geteilt<Tabelle> b = a;
    EXPECT_EQ(&*a, &*b);

    // A change goes to a copy of its own; the other holder keeps the old value.
    b.bearbeiten().zeilen[0][1] = "9";
    EXPECT_NE(&*a, &*b);
    EXPECT_EQ(a->zeilen[0][1], "1");
    EXPECT_EQ(b->zeilen[0][1], "9");
    EXPECT_NE(a, b);

    // Sole holder: changed in place. Equal contents compare equal in separate instances.
    const Tabelle* vorher = &*b;
    b.bearbeiten().zeilen[0][1] = "1";
    EXPECT_EQ(&*b, vorher);
    EXPECT_EQ(a, b);

    leer.bearbeiten().kopf = {"x"};
    EXPECT_EQ(leer->kopf, Zeile{"x"});
    EXPECT_TRUE(Geteilt<Tabelle>()->kopf.empty());
}
