// "filesizes.plist": folder trees, file records, folder sizes, hidden items,
// file sizes as text.

#include "core/services/Diagnostics/QMDiagnosticFileStatisticsGenerator.h"

#include "core/services/Diagnostics/QMDiagnosticFileSize.h"

#include "platform/foundation/Archives/PropertyList.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// Checks the text form of byte counts and the property list that mirrors folder trees on disk. The
// tests lay out files of known size in a scratch directory, pass folder URLs to the generator and
// walk the nested maps, either read back from the written plist or taken straight from
// statistics(). In these maps a folder is a map keyed by item name, with its own size record under
// ".", so child() goes down one level and folderSize() reads that record.
void writeFileOfSize(const QString& path, int size)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is flushed and closed when the helper returns, so the size on disk is complete
    // before a generator looks at it.
    file.write(QByteArray(size, 'x'));
}

// A missing key is recorded as a failure and gives an empty map, so nested lookups carry on
// without a crash.
QVariantMap child(const QVariantMap& map, const QString& key)
{
    EXPECT_TRUE(map.contains(key)) << key.toStdString();
    return map.value(key).toMap();
}

QString folderSize(const QVariantMap& folder)
{
    return child(folder, QStringLiteral(".")).value(QStringLiteral("Folder Size")).toString();
}

} // namespace

TEST(QMDiagnosticFileSize, formats_sizes_in_decimal_units)
{
    struct Case {
        qint64 bytes;
        const char* text;
    };
    // Values are rounded to the unit's precision before the unit is settled: 999499 is 999.499 KB
    // and stays "999 KB", while 999500 would round to 1000 KB and becomes "1 MB". Megabytes show
    // up to one decimal and gigabytes up to two, without trailing zeros.
    const Case cases[] = {
        { 0, "Zero KB" },
        { 1, "1 byte" },
        { 999, "999 bytes" },
        { 1000, "1 KB" },
        { 1499, "1 KB" },
        { 12345, "12 KB" },
        { 999499, "999 KB" },
        { 999500, "1 MB" },
        { 1500000, "1.5 MB" },
        { 2000000, "2 MB" },
        { 1234567890, "1.23 GB" },
        { 3000000000000, "3 TB" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(QMDiagnosticFileSizeString(c.bytes), QLatin1String(c.text)) << c.bytes;
}

TEST(QMDiagnosticFileStatistics, mirrors_each_folder_with_file_records_and_sizes)
{
    const QString scratch = testsupport::makeScratchDirectory(QStringLiteral("filestats"));
    const QString root = QDir(scratch).filePath(QStringLiteral("Group"));
    writeFileOfSize(root + QStringLiteral("/top.txt"), 1500);
    writeFileOfSize(root + QStringLiteral("/.hidden"), 500);
    writeFileOfSize(root + QStringLiteral("/Logs/a.log"), 2000);
    writeFileOfSize(root + QStringLiteral("/Logs/Old/b log.txt"), 3000);
    const QString empty = QDir(scratch).filePath(QStringLiteral("Empty"));
    QDir().mkpath(empty);

    // The root directory has no last path component to serve as a key, and the result holds no
    // entry for it.
    QMDiagnosticFileStatisticsGenerator generator(
        { QUrl::fromLocalFile(root), QUrl::fromLocalFile(empty), QUrl::fromLocalFile(QStringLiteral("/")) });
    EXPECT_EQ(generator.fileName(), QStringLiteral("filesizes.plist"));
    // Lies beside the Group folder, not in it, so the output does not add to the sizes being
    // checked.
    const QString plistPath = QDir(scratch).filePath(QStringLiteral("filesizes.plist"));
    ASSERT_TRUE(generator.generateFileAtURL(QUrl::fromLocalFile(plistPath)).ok());
    QMResult<QVariantMap> read = platform::PropertyList::readDictionaryFile(plistPath);
    ASSERT_TRUE(read.ok());
    const QVariantMap result = *read;
    EXPECT_EQ(result.keys(), (QStringList { QStringLiteral("Empty"), QStringLiteral("Group") }));

    EXPECT_EQ(result.value(QStringLiteral("Empty")).toMap(),
        (QVariantMap {
            { QStringLiteral("."), QVariantMap { { QStringLiteral("Folder Size"), QStringLiteral("Zero KB") } } } }));

    const QVariantMap group = child(result, QStringLiteral("Group"));
    EXPECT_EQ(folderSize(group), QStringLiteral("7 KB")); // 1500 + 500 + 2000 + 3000, every depth
    const QVariantMap top = child(group, QStringLiteral("top.txt"));
    // 1500 bytes are 1.5 KB, which rounds up.
    EXPECT_EQ(top.value(QStringLiteral("File Size")).toString(), QStringLiteral("2 KB"));
    EXPECT_TRUE(top.value(QStringLiteral("Modification Date")).toDateTime().isValid());
    EXPECT_TRUE(group.contains(QStringLiteral(".hidden")));

    const QVariantMap logs = child(group, QStringLiteral("Logs"));
    EXPECT_EQ(folderSize(logs), QStringLiteral("2 KB")); // only a.log, not Old/
    const QVariantMap old = child(logs, QStringLiteral("Old"));
    EXPECT_EQ(folderSize(old), QStringLiteral("3 KB"));
    EXPECT_EQ(
        child(old, QStringLiteral("b log.txt")).value(QStringLiteral("File Size")).toString(), QStringLiteral("3 KB"));
}

// A folder that does not exist is still listed under its name, with a size of zero, instead of
// being dropped.
TEST(QMDiagnosticFileStatistics, a_missing_folder_has_an_empty_tree)
{
    QMDiagnosticFileStatisticsGenerator generator({ QUrl::fromLocalFile(QStringLiteral("/nonexistent/quillmark-x")) });
    const QVariantMap result = generator.statistics();
    EXPECT_EQ(folderSize(child(result, QStringLiteral("quillmark-x"))), QStringLiteral("Zero KB"));
}
