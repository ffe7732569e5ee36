/*
 * Checks the device identifier against real files: creation, reuse, replacement of unusable
 * content, and a place that cannot be written. Each test on a path works in a scratch directory.
 * The last one uses the identifier in the container and so shares the value the process computes
 * once.
 */
#include "QMCore/Product/QMDeviceIdentifier.h"
#include "QMCore/Product/QMSystemInfo.h"

#include "QMCore/Files/tests/FilesTestSupport.h"

#include "ProductTestSupport.h"

#include "platform/foundation/Container.h"

#include <QRegularExpression>

#include <sys/stat.h>

namespace {

// Strict on purpose: upper case, hyphens in place, no braces, which is the form the identifier
// functions return.
bool isUpperCaseUUID(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    return pattern.match(text).hasMatch();
}

// A file that cannot be opened gives a null string, which fails the comparison with an identifier.
QString readLatin1(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

} // namespace

TEST(QMDeviceIdentifier, identifier_is_created_once_and_kept_private)
{
    const QString path = testsupport::makeScratchDirectory(QStringLiteral("device")) + QStringLiteral("/id");
    const QString first = QMDeviceIdentifierStoredAt(path);
    EXPECT_TRUE(isUpperCaseUUID(first)) << first.toStdString();
    // Exact equality: the file holds the 36 characters with no line break after them.
    EXPECT_EQ(readLatin1(path), first);
    EXPECT_EQ(filestest::permissions(path), 0600u);
    // This call finds the file written by the first and must return its value instead of making
    // another.
    EXPECT_EQ(QMDeviceIdentifierStoredAt(path), first);
}

TEST(QMDeviceIdentifier, unusable_stored_values_are_replaced)
{
    const QString dir = testsupport::makeScratchDirectory(QStringLiteral("device-bad"));
    // The first three are unusable: no UUID, no content, and a UUID in braces, 38 characters long.
    // The fourth is a proper UUID that differs just in case.
    const char* stored[]
        = { "not a uuid", "", "{6F1C0B4E-0000-4000-8000-00000000ABCD}", "6f1c0b4e-0000-4000-8000-00000000abcd" };
    int index = 0;
    for (const char* content : stored) {
        // A file of its own for each value, so no case reads what an earlier one stored.
        const QString path = dir + QStringLiteral("/id%1").arg(index++);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        const QString identifier = QMDeviceIdentifierStoredAt(path);
        EXPECT_TRUE(isUpperCaseUUID(identifier)) << content;
        // Length 36 singles out the one usable value, which must come back in upper case. For the
        // others the file must now hold the new identifier.
        if (QByteArray(content).size() == 36)
            EXPECT_EQ(identifier, QString::fromLatin1(content).toUpper()); // a stored one in lower case is kept
        else
            EXPECT_EQ(readLatin1(path), identifier) << content;
    }
}

TEST(QMDeviceIdentifier, unwritable_location_still_gives_an_identifier)
{
    const QString dir = testsupport::makeScratchDirectory(QStringLiteral("device-ro"));
    // A plain file stands where a directory is needed, so the write fails whatever rights the
    // tests run with.
    QFile blocker(dir + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    producttest::LogCapture log;
    const QString identifier = QMDeviceIdentifierStoredAt(dir + QStringLiteral("/file/id"));
    EXPECT_TRUE(isUpperCaseUUID(identifier));
    // One message, from the failed write; the failed read before it is not logged, since a missing
    // identifier is normal on a first run.
    ASSERT_EQ(log.messages().size(), 1);
    EXPECT_TRUE(log.messages().first().startsWith(QLatin1String("Unable to store the device identifier - ")));
}

TEST(QMDeviceIdentifier, current_identifier_lives_in_the_container)
{
    const QString identifier = QMCurrentDeviceIdentifier();
    EXPECT_TRUE(isUpperCaseUUID(identifier));
    // The second call must repeat the first, and QMDeviceIdentifier has to agree with both.
    EXPECT_EQ(QMCurrentDeviceIdentifier(), identifier);
    EXPECT_EQ(QMDeviceIdentifier(), identifier);
    const QMResult<QString> root = platform::Container::root();
    ASSERT_TRUE(root.ok());
    EXPECT_EQ(readLatin1(*root + QStringLiteral("/device-identifier")), identifier);
}
