// A test that registers a font and removes its file fails, by name, and the
// test after it does not; one whose file stays for the process passes.

#include "platform/testsupport/FontDatabaseGuard.h"
#include "platform/testsupport/SelfProcess.h"
#include "platform/testsupport/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The file the generic sans-serif family resolves to here (fonts-dejavu-core).
const QString kDejaVuSans = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

// Copies the font into `folder` and registers the copy, so that a test can remove the file without
// touching the installed one. False when the copy fails, which includes a Copy.ttf already there,
// or when Qt refuses the font: addApplicationFont answers -1 then, and ids from 0 otherwise.
bool registerCopyIn(const QString& folder)
{
    const QString copy = QDir(folder).filePath(QStringLiteral("Copy.ttf"));
    return QFile::copy(kDejaVuSans, copy) && QFontDatabase::addApplicationFont(copy) >= 0;
}

// Run only as children of the test below.
TEST(FontDatabaseGuardHelper, DISABLED_registers_a_font_whose_file_then_goes)
{
    // The folder and the copy in it are deleted when the test body ends, while the font is still
    // registered.
    QTemporaryDir folder;
    ASSERT_TRUE(registerCopyIn(folder.path()));
}

TEST(FontDatabaseGuardHelper, DISABLED_reads_the_fonts_as_they_are)
{
    EXPECT_FALSE(testsupport::FontDatabaseGuard::resolvedFamily(QStringLiteral("Sans Serif")).isEmpty());
}

TEST(FontDatabaseGuardHelper, DISABLED_registers_a_font_whose_file_stays)
{
    // Unlike a QTemporaryDir, the scratch directory is not removed at the end of the test body.
    ASSERT_TRUE(registerCopyIn(testsupport::makeScratchDirectory(QStringLiteral("kept-font"))));
}

TEST(FontDatabaseGuard, a_test_that_leaves_a_registered_font_without_its_file_fails_by_name)
{
    // The helpers show nothing unless this file exists and the generic family resolves to it, so
    // both are checked first.
    ASSERT_TRUE(QFile::exists(kDejaVuSans));
    ASSERT_EQ(
        testsupport::FontDatabaseGuard::resolvedFamily(QStringLiteral("Sans Serif")), QStringLiteral("DejaVu Sans"))
        << "the generic family resolves elsewhere on this machine";

    // Both helpers run in one child, in the order they are defined, so the second meets the font
    // database the first one left.
    const testsupport::SelfRun gone
        = testsupport::runSelf(QStringLiteral("FontDatabaseGuardHelper.DISABLED_registers_a_font_whose_file_then_goes:"
                                              "FontDatabaseGuardHelper.DISABLED_reads_the_fonts_as_they_are"));
    ASSERT_TRUE(gone.finished) << gone.output.toStdString();
    // The first helper's own assertion holds; the failure comes from the guard.
    EXPECT_NE(gone.exitCode, 0) << gone.output.toStdString();
    EXPECT_TRUE(gone.output.contains(QStringLiteral("FontDatabaseGuardHelper.DISABLED_registers_a_font_whose_file_then_"
                                                    "goes left the font database resolving \"Sans Serif\" to")))
        << gone.output.toStdString();
    EXPECT_TRUE(gone.output.contains(
        QStringLiteral("[       OK ] FontDatabaseGuardHelper.DISABLED_reads_the_fonts_as_they_are")))
        << "the next test is not blamed: " << gone.output.toStdString();

    // A child of its own, so the font lost in the run above has no bearing on this one.
    const testsupport::SelfRun kept
        = testsupport::runSelf(QStringLiteral("FontDatabaseGuardHelper.DISABLED_registers_a_font_whose_file_stays"));
    EXPECT_TRUE(kept.succeeded()) << kept.output.toStdString();
    EXPECT_TRUE(kept.helperPassed()) << kept.output.toStdString();
}

} // namespace
