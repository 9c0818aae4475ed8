/*
 * Checks that sichern() copies a document into a backup folder under a name made of local time and
 * file name, then deletes the oldest copies of that document beyond a limit. The time is passed
 * in, so the names and the thinning do not depend on the clock. A last test covers reading a
 * file's modification time.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "core/dokumente/DokumentSicherung.h"
#include "tests/hilfe/TestHilfe.h"

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

// Compares just the end of the name, so it also counts files that are not copies of the document
// in question.
std::size_t anzahl(const fs::path& ordner, const std::string& endung) {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(ordner))
        if (e.path().filename().string().ends_with(endung)) ++n;
    return n;
}

}  // namespace

TEST(DokumentSicherung, SichernUndAusduennen) {
    testhilfe::TempOrdner t;
    const fs::path ordner = t / "Sicherungen";
    // A missing source must not even create the folder.
    DokumentSicherung::sichern(t / "fehlt.md", ordner, 50);
    EXPECT_FALSE(fs::exists(ordner));

    testhilfe::dateiSchreiben(t / "Plan.md", "Inhalt");
    // 2026-12-15 10:30:00 in Berlin.
    const auto start = sys_days{year{2026} / 12 / 15} + hours{9} + minutes{30};
    DokumentSicherung::sichern(t / "Plan.md", ordner, 50, start);
    EXPECT_EQ(testhilfe::dateiLesen(ordner / "2026-12-15T10-30-00_Plan.md"), "Inhalt");
    struct stat st {};
    ASSERT_EQ(::stat(ordner.c_str(), &st), 0);
    // The mask drops the file type bits. Folder and copies are open to their owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((ordner / "2026-12-15T10-30-00_Plan.md").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A second copy in the same second keeps the first.
    testhilfe::dateiSchreiben(t / "Plan.md", "neuer");
    DokumentSicherung::sichern(t / "Plan.md", ordner, 50, start);
    EXPECT_EQ(testhilfe::dateiLesen(ordner / "2026-12-15T10-30-00_Plan.md"), "Inhalt");

    // With the first copy this makes 60, and the call below adds the 61st. A limit of 50 removes
    // the oldest eleven, seconds 0 to 10, so 10-30-11 is the first one left.
    for (int i = 1; i < 60; ++i) DokumentSicherung::sichern(t / "Plan.md", ordner, 50, start + seconds{i});
    testhilfe::dateiSchreiben(ordner / "2020-01-01T00-00-00_Notiz.md", "n");
    // This is a copy of another document, "Alt_Plan.md", and the next file has no time stamp.
    // Thinning must spare both, although their names end in "_Plan.md".
    testhilfe::dateiSchreiben(ordner / "2020-01-01T00-00-00_Alt_Plan.md", "alt");
    testhilfe::dateiSchreiben(ordner / "Kopie_Plan.md", "fremd");
    DokumentSicherung::sichern(t / "Plan.md", ordner, 50, start + seconds{60});
    EXPECT_EQ(anzahl(ordner, "_Plan.md"), 50u + 2u);  // the two others only end alike
    EXPECT_FALSE(fs::exists(ordner / "2026-12-15T10-30-10_Plan.md"));
    EXPECT_TRUE(fs::exists(ordner / "2026-12-15T10-30-11_Plan.md"));
    EXPECT_TRUE(fs::exists(ordner / "2026-12-15T10-31-00_Plan.md"));
    EXPECT_TRUE(fs::exists(ordner / "2020-01-01T00-00-00_Notiz.md"));
    EXPECT_TRUE(fs::exists(ordner / "2020-01-01T00-00-00_Alt_Plan.md"));
}

TEST(DokumentSicherung, Aenderungsdatum) {
    testhilfe::TempOrdner t;
    EXPECT_FALSE(DokumentSicherung::aenderungsdatum(t / "fehlt"));
    testhilfe::dateiSchreiben(t / "a", "x");
    const system_clock::time_point zeit = sys_days{year{2024} / 5 / 1} + hours{10};
    // The file system takes its own clock, hence the conversion. Whole seconds let the comparison
    // below be exact.
    fs::last_write_time(t / "a", file_clock::from_sys(time_point_cast<seconds>(zeit)));
    EXPECT_EQ(DokumentSicherung::aenderungsdatum(t / "a"), zeit);
}
