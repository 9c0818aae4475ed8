#include <gtest/gtest.h>

#include <QString>

#include "Brovane/ansicht/Tooltip.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TooltipText.h"

// Whatever a file holds, the tooltip shows exactly its characters: "&" as "&", markup as
// its letters, line breaks as line breaks.
TEST(Tooltip, ZeigtTextWieGeschrieben) {
    testhilfe::qtAnwendung();
    const QString faelle[] = {
        "Sparplan & Tagesgeld-Zinsen prüfen",
        "Familie › Jonte › Freizeit & Sport",
        "Tom & Jerry.md",
        "Sparplan &amp; Tagesgeld",
        "a &lt; b",
        "<b>Fett</b> & mehr",
        "<img src=\"file:///etc/bild.png\">",
        "Zeile 1\n<b>Zeile 2</b> & 3",
        "<i>kursiv</i>\nzweite  Zeile mit  Abständen",
        "",
    };
    for (const QString& text : faelle) {
        const QString tip = tooltipText(text);
        EXPECT_EQ(testhilfe::tooltipGezeigt(tip), text) << tip.toStdString();
        // Plain text stays plain, so that Qt lays it out as any other tooltip.
        if (!Qt::mightBeRichText(text)) {
            EXPECT_EQ(tip, text);
        }
    }
}
