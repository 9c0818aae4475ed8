/*
 * Checks how task rows look, partly through the roles of the model and partly through the pixels
 * that are really painted. A list view is shown with a few chosen tasks, the table's viewport is
 * grabbed as an image, and the cell of a task is searched for a colour. The view must be shown and
 * laid out before row heights and pixels mean anything. The last steps change the application's
 * palette, restore it and open the editor beside the list.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QTableView>
#include <cstdlib>
#include <map>

#include "Brovane/aufgaben/AufgabeBlatt.h"
#include "Brovane/aufgaben/AufgabeZeileDelegat.h"
#include "Brovane/aufgaben/AufgabenAnsicht.h"
#include "tests/Brovane/aufgaben/BlattAufbau.h"

using blatthilfe::Aufbau;
using blatthilfe::heute;

namespace {

Aufgabe aufgabe(std::string id, std::string titel, std::optional<Tag> datum) {
    return Aufgabe::init(Aufgabe{.id = std::move(id), .titel = std::move(titel), .datum = datum}, std::nullopt);
}

// Each task stands for one look: "w" has both levels at 3, a colour and a check list, "u" lies
// before today, "x" has a colour number without a matching colour, and "o" has neither date nor
// marks.
std::vector<Aufgabe> liste() {
    Aufgabe steuer = aufgabe("w", "Steuer abgeben", heute.plusTage(3));
    steuer.wichtigkeit = 3;
    steuer.dringlichkeit = 3;
    steuer.details = "Belege sammeln\n- [x] Quittungen\n- [ ] Kontoausz\xC3\xBC" "ge";
    steuer.farbe = 2;
    Aufgabe alt = aufgabe("u", "Reifen wechseln", Tag{2026, 12, 14});
    alt.dringlichkeit = 3;
    alt.wichtigkeit = 2;
    Aufgabe farbig = aufgabe("x", "Farbe 40 aus der Datei", heute);
    farbig.farbe = 40;
    return {steuer, alt, farbig, aufgabe("o", "Ideen sammeln", std::nullopt)};
}

// The pointers lead into the Aufbau, which therefore has to be declared before the view and
// outlive it.
AufgabenAnsicht::Umgebung umgebung(Aufbau& a) {
    AufgabenAnsicht::Umgebung u;
    u.undo = &a.undo;
    u.einstellungen = &a.einstellungen;
    u.heute = [] { return heute; };
    u.melder = a.melder();
    return u;
}

// Whether a pixel of the rectangle is close to the colour.
bool hatFarbe(const QImage& bild, const QRect& r, const QColor& farbe) {
    // Both bounds are inclusive, because QRect::bottom() and right() name the last pixel inside.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            // The coordinates must lie inside the image, so callers first cut the cell to the
            // image's rectangle.
            const QColor c = bild.pixelColor(x, y);
            // Each channel may differ by up to 29, which leaves room for blended edges. For 220,
            // 50, 47 a red channel from 191 to 249 passes, so pure red with 255 does not.
            if (std::abs(c.red() - farbe.red()) < 30 && std::abs(c.green() - farbe.green()) < 30 &&
                std::abs(c.blue() - farbe.blue()) < 30)
                return true;
        }
    // An empty rectangle also ends here, since the loops never run.
    return false;
}

}  // namespace

TEST(AufgabeZeileDelegat, MarkenPunktUndEinheitlicheHoehe) {
    Aufbau a(liste());
    AufgabenAnsicht::Eingaben e;
    e.sicht = AufgabenSicht{AufgabenSicht::Art::alle, std::nullopt, {}};
    AufgabenAnsicht ansicht(*a.tiloma, e, umgebung(a));
    ansicht.resize(1180, 700);
    ansicht.show();
    blatthilfe::warten();
    QTableView* t = ansicht.tabelle();
    // The table must use the AufgabenModell directly. With a proxy in between, the row numbers of
    // model and view could differ.
    AufgabenModell* m = qobject_cast<AufgabenModell*>(t->model());
    ASSERT_TRUE(m);
    // The marks are the stored levels of 3 or more, no effective day.
    std::map<std::string, int> marken;
    for (int r = 0; r < m->rowCount(); ++r)
        marken[m->index(r, 0).data(AufgabenModell::idRolle).toString().toStdString()] =
            m->index(r, AufgabenModell::prioritaet).data(AufgabenModell::markenRolle).toInt();
    EXPECT_EQ(marken["w"], AufgabenModell::wichtigMarke | AufgabenModell::dringlichMarke);
    // The importance of "u" is 2 and stays below the limit, so only the urgency of 3 leaves a
    // mark.
    EXPECT_EQ(marken["u"], AufgabenModell::dringlichMarke);
    EXPECT_EQ(marken["o"], 0);
    // Every row has the same height, tall enough for the details line.
    const int h = AufgabeZeileDelegat::zeilenHoehe(t->font());
    for (int r = 0; r < m->rowCount(); ++r) EXPECT_EQ(t->rowHeight(r), h);
    EXPECT_GT(h, 2 * QFontMetrics(t->font()).height());

    // The dot of colour 2 is painted in the title cell; colour 40 shows none.
    const QImage bild = t->viewport()->grab().toImage();
    // visualRect speaks in coordinates of the viewport, so the viewport is grabbed and not the
    // whole table with its header.
    const auto zelle = [&](const std::string& id) {
        const int r = m->zeileVon(id);
        return t->visualRect(m->index(r, AufgabenModell::titel));
    };
    // The expected colour is taken from the model, so the search compares the painting with the
    // role it is based on.
    const QColor orange = m->index(m->zeileVon("w"), 0).data(AufgabenModell::farbeRolle).value<QColor>();
    ASSERT_TRUE(orange.isValid());
    EXPECT_TRUE(hatFarbe(bild, zelle("w").intersected(bild.rect()), orange));
    EXPECT_FALSE(m->index(m->zeileVon("x"), 0).data(AufgabenModell::farbeRolle).value<QColor>().isValid());
    // The overdue title is red, a title due today is not.
    EXPECT_TRUE(hatFarbe(bild, zelle("u").intersected(bild.rect()), QColor(220, 50, 47)));
    EXPECT_FALSE(hatFarbe(bild, zelle("x").intersected(bild.rect()), QColor(220, 50, 47)));

    // A dark appearance shows at the next repaint, without new rows.
    const QPalette vorher = QApplication::palette();
    QPalette dunkel = vorher;
    dunkel.setColor(QPalette::Window, QColor(30, 30, 30));
    dunkel.setColor(QPalette::WindowText, Qt::white);
    QApplication::setPalette(dunkel);
    // The colour is worked out when it is asked for, so the same row answers differently as soon
    // as the palette changes.
    EXPECT_EQ(m->index(m->zeileVon("w"), 0).data(AufgabenModell::farbeRolle).value<QColor>(), QColor(240, 163, 60));
    // The palette belongs to the whole application and would carry over into later tests. The
    // check before it is an EXPECT, so a failure doesn't skip this line.
    QApplication::setPalette(vorher);

    // One chosen task: the editor in the pane.
    ansicht.auswahlSetzen({"w"});
    blatthilfe::warten();
    ASSERT_TRUE(ansicht.seite()->blatt());
    EXPECT_EQ(ansicht.seite()->blatt()->id(), "w");
    blatthilfe::bild(ansicht, "aufgaben_zeilen_und_editor.png");
}
