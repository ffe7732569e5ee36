// File naming: next names filling gaps, unreadable directories, missing arguments aborting and
// subpath comparison.
#include "core/foundation/Files/QMFileNaming.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// Creates an empty file for each name, since only the names matter to the naming code. The check
// is EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
QString directoryWith(const QStringList& names)
{
    const QString dir = testsupport::makeScratchDirectory(QStringLiteral("names"));
    for (const QString& name : names) {
        QFile file(QDir(dir).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    }
    return dir;
}

} // namespace

// A file blocks a candidate when its full name, or its name less one extension, equals it. With
// "Report.txt" and "Report (2).txt", "Report" is taken and "Report (1)" is the first gap.
// "Report.tar.gz" loses only ".gz", so "Report" stays free. The "aXb (c)" and "[x]+" rows require
// the prefix to match literally, not as a pattern.
TEST(QMFileNaming, next_name_fills_gaps_and_ignores_one_extension)
{
    const struct {
        QString prefix;
        QStringList present;
        QString expected;
    } cases[] = {
        { "Report", {}, "Report" },
        { "Report", { "Report.txt" }, "Report (1)" },
        { "Report", { "Report.txt", "Report (2).txt" }, "Report (1)" },
        { "Report", { "Report", "Report (1)", "Report (2)" }, "Report (3)" },
        { "Report", { "Report (1).txt" }, "Report" },
        { "Report", { "Report.pdf", "Report (1).txt" }, "Report (2)" },
        { "Report", { "Report.tar.gz", "Reports.txt", "My Report" }, "Report" },
        { "Report", { "Report (x)", "Report(1)" }, "Report" },
        { "a.b (c)", { "a.b (c)", "aXb (c) (1)" }, "a.b (c) (1)" },
        { "a.b (c)", { "aXb (c)" }, "a.b (c)" },
        { "[x]+", { "[x]+.txt", "[x]+ (1).txt" }, "[x]+ (2)" },
    };
    for (const auto& c : cases) {
        const QString dir = directoryWith(c.present);
        EXPECT_EQ(qm_nextFileNameWithPrefix(c.prefix, dir), c.expected)
            << c.prefix.toStdString() << " with " << c.present.join(QStringLiteral(", ")).toStdString();
    }
}

// The scratch folder exists but its child "nothing" is never created, so listing it fails and the
// plain prefix comes back.
TEST(QMFileNaming, unreadable_directory_counts_as_empty)
{
    const QString missing = testsupport::makeScratchDirectory(QStringLiteral("gone")) + QStringLiteral("/nothing");
    EXPECT_EQ(qm_nextFileNameWithPrefix(QStringLiteral("Report"), missing), QStringLiteral("Report"));
}

TEST(QMFileNamingDeathTest, missing_arguments_abort)
{
    // The threadsafe style runs the dying statement in a freshly started copy of the test program,
    // so threads already running here cannot upset it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(qm_nextFileNameWithPrefix(QString(), QStringLiteral("/tmp")), "requires a prefix");
    EXPECT_DEATH(qm_nextFileNameWithPrefix(QStringLiteral("Report"), QString()), "requires a prefix");
}

// A path lies within itself, and ".." is resolved first: "/data/folder/../other/file.txt" becomes
// "/data/other/file.txt", which is outside. "/data/folderish" shares the leading text but not the
// whole component, and case counts.
TEST(QMFileNaming, subpath_compares_whole_standardised_components)
{
    const struct {
        const char* receiver;
        const char* other;
        bool expected;
    } cases[] = {
        { "/data/folder", "/data/folder", true },
        { "/data/folder/", "/data/folder", true },
        { "/data/folder/file.txt", "/data/folder", true },
        { "/data/folder/sub/../file.txt", "/data/folder", true },
        { "/data/folder/../other/file.txt", "/data/folder", false },
        { "/data/folderish", "/data/folder", false },
        { "/data/Folder/file", "/data/folder", false },
        { "/data", "/data/folder", false },
        { "/data/./folder/x", "/data/folder/.", true },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isSubpathOfURL(QUrl::fromLocalFile(QString::fromUtf8(c.receiver)),
                      QUrl::fromLocalFile(QString::fromUtf8(c.other))),
            c.expected)
            << c.receiver << " in " << c.other;
    }
    // An empty URL contains nothing, not even an absolute path.
    EXPECT_FALSE(isSubpathOfURL(QUrl::fromLocalFile(QStringLiteral("/data")), QUrl()));
}
