/*
 * Tests run installManPageIfNeeded on scratch folders and then look at what is on disk. Two
 * helpers write a page and read it back, so each check compares file contents or tests for
 * existence and uses no return value. Source files are named quillmark.1 and destinations
 * quillmark2.1.
 */
#include "Shellwork/Main/ManPageInstall.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace shellwork {

namespace {

    void writeManPageFile(const QString& path, const QByteArray& bytes)
    {
        // The file closes when this function returns, so the bytes are written out before the
        // install reads them.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QByteArray manPageContent(const QString& path)
    {
        // The marker keeps a file that can't be opened distinct from an empty one.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

} // namespace

TEST(ManPageInstall, only_a_missing_page_or_another_size_is_replaced)
{
    // "old page" and "new page" are both 8 bytes, so the differing content stays; the 21-byte page
    // is replaced.
    const struct {
        const char* name;
        std::optional<QByteArray> installed; // none: no file yet
        QByteArray afterwards;
    } cases[] = {
        { "missing", std::nullopt, "new page" },
        { "same size, other content: left alone", QByteArray("old page"), "old page" },
        { "other size", QByteArray("an older, longer page"), "new page" },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        const QString folder = testsupport::makeScratchDirectory(QStringLiteral("man-page"));
        const QString source = folder + QStringLiteral("/quillmark.1");
        const QString destination = folder + QStringLiteral("/quillmark2.1");
        writeManPageFile(source, "new page");
        if (entry.installed)
            writeManPageFile(destination, *entry.installed);
        installManPageIfNeeded(source, destination);
        EXPECT_EQ(manPageContent(destination), entry.afterwards);
    }
}

TEST(ManPageInstall, no_source_or_no_destination_folder_changes_nothing)
{
    const QString folder = testsupport::makeScratchDirectory(QStringLiteral("man-page-none"));
    installManPageIfNeeded(folder + QStringLiteral("/missing.1"), folder + QStringLiteral("/quillmark2.1"));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/quillmark2.1")));

    // With the source now present, only the absent man1 folder can stop the install, which must
    // not create it.
    writeManPageFile(folder + QStringLiteral("/quillmark.1"), "page");
    installManPageIfNeeded(folder + QStringLiteral("/quillmark.1"), folder + QStringLiteral("/man1/quillmark2.1"));
    EXPECT_FALSE(QDir(folder + QStringLiteral("/man1")).exists());
}

} // namespace shellwork
