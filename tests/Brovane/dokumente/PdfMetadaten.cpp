/*
 * Writes a small PDF with Qt, reads it back through DokumentMetadaten and checks the values found
 * by name in its one section.
 */
#include <gtest/gtest.h>

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <filesystem>
#include <string>
#include <vector>

#include "core/dokumente/DokumentMetadaten.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"

// A PDF as Qt writes it: A4 pages, the document title, and the page count.
TEST(PdfMetadaten, VonQtGeschrieben) {
    testhilfe::qtAnwendung();
    testhilfe::TempOrdner t;
    const std::filesystem::path pdf = t / "Brief.pdf";
    {
        // The inner scope ends the painter first and then the writer, so the PDF is complete on
        // disk before abschnitte() reads it.
        QPdfWriter schreiber(QString::fromStdString(pdf.string()));
        schreiber.setPageSize(QPageSize(QPageSize::A4));
        schreiber.setTitle("Brief an die Bank");
        schreiber.setCreator("Brovane-Test");
        QPainter maler(&schreiber);
        maler.drawText(100, 100, "Seite 1");
        schreiber.newPage();
        maler.drawText(100, 100, "Seite 2");
    }
    const auto a = DokumentMetadaten::abschnitte(pdf);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].abschnitt, "PDF");
    auto wert = [&](const std::string& name) {
        for (const auto& [n, w] : a[0].werte)
            if (n == name) return w;
        // Stands for an absent entry, so a lookup can't mistake it for an empty value; the last
        // check needs it, since an unencrypted file must have no such entry.
        return std::string("<fehlt>");
    };
    EXPECT_EQ(wert("Seiten"), "2");
    EXPECT_EQ(wert("Seitengr\u00f6\u00dfe"), "210 \u00d7 297 mm");
    EXPECT_EQ(wert("Titel"), "Brief an die Bank");
    EXPECT_EQ(wert("Erstellt mit"), "Brovane-Test");
    EXPECT_EQ(wert("Verschl\u00fcsselt"), "<fehlt>");
}
