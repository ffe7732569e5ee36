// Which failures to open the store mean a file that is there but cannot be
// read, and the words a person gets for them.

#include "QMXKit/DataModel/QMXStoreOpenFailure.h"

#include "core/entities/Journals/QMErrorDomain.h"

#include "platform/objectstore/ObjectStoreError.h"
#include "platform/objectstore/store/StoreConstants.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// Builds the error of a failed open: a store code, the file's path and, where a case needs it, the
// SQLite error that caused it, nested as the underlying error.
QMError storeError(int code, const QString& path, std::optional<QMError> underlying = std::nullopt)
{
    QMError error = platform::persistentStoreError(code, QStringLiteral("The store file cannot be opened."), path);
    if (underlying)
        error.setUnderlyingError(*underlying);
    return error;
}

// The SQLite code is put into the user info under its own key, separate from the object-store code
// SQLiteError, which is the same for every case.
QMError sqliteError(int code)
{
    QMError error = platform::objectStoreError(platform::SQLiteError, QStringLiteral("SQLite said no"));
    error.userInfo().insert(platform::ObjectStoreSQLiteCodeKey, code);
    return error;
}

} // namespace

TEST(QMXStoreOpenFailure, only_a_store_file_that_is_there_but_unreadable_counts_as_unreadable)
{
    const QString folder = testsupport::makeScratchDirectory(QStringLiteral("store-open-failure"));
    const QString there = QDir(folder).filePath(QStringLiteral("Quillmark.sqlite"));
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement. The file at this path exists and the one named below does not, which is the
    // difference the "file is gone" case rests on.
    ASSERT_TRUE(QFile(there).open(QIODevice::WriteOnly));
    const QString missing = QDir(folder).filePath(QStringLiteral("Gone.sqlite"));
    // The store code alone does not decide. NSPersistentStoreOpenError is unreadable with SQLite
    // code 26 or 11 but not with 5, which means locked. The extended code 11 | (1 << 8) is 267;
    // its low byte is still 11, so it has to count as damaged too. An invalid type counts while
    // the file exists and not when it is gone.
    const struct {
        const char* name;
        QMError error;
        bool unreadable;
    } cases[] = {
        { "empty or not a store", storeError(platform::NSPersistentStoreInvalidTypeError, there), true },
        { "not a database", storeError(platform::NSPersistentStoreOpenError, there, sqliteError(26)), true },
        { "damaged (extended code)",
            storeError(platform::NSPersistentStoreOpenError, there, sqliteError(11 | (1 << 8))), true },
        { "locked", storeError(platform::NSPersistentStoreOpenError, there, sqliteError(5)), false },
        { "a newer version", storeError(platform::NSPersistentStoreIncompatibleVersionHashError, there), false },
        { "the file is gone", storeError(platform::NSPersistentStoreInvalidTypeError, missing), false },
        { "no store yet", QMError(QMErrorDomain, QMErrorCode(13)), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> path = QMXUnreadableStorePath(c.error);
        EXPECT_EQ(path.has_value(), c.unreadable);
        const QMXStoreOpenFailure words = QMXDescribeStoreOpenFailure(c.error, there);
        EXPECT_FALSE(words.title.isEmpty());
        EXPECT_FALSE(words.line.contains(QLatin1Char('\n'))) << "one line";
        // The path is demanded of the unreadable cases; for the others the search text is empty,
        // which any line contains.
        EXPECT_TRUE(words.line.contains(c.unreadable ? there : QString())) << words.line.toStdString();
        if (c.unreadable) {
            EXPECT_EQ(*path, there);
            // A person with an unreadable store must learn that the file has not been altered and
            // be pointed to a backup.
            EXPECT_TRUE(words.explanation.contains(QStringLiteral("left as it is")));
            EXPECT_TRUE(words.explanation.contains(QStringLiteral("backup")));
        }
    }
}

TEST(QMXStoreOpenFailure, a_store_in_use_by_another_program_is_told_as_busy_and_never_as_damaged)
{
    const QString folder = testsupport::makeScratchDirectory(QStringLiteral("store-busy"));
    const QString there = QDir(folder).filePath(QStringLiteral("Quillmark.sqlite"));
    ASSERT_TRUE(QFile(there).open(QIODevice::WriteOnly));
    // The two busy rows pass a lock error, SQLite code 5 or 6, through busyStoreErrorOr together
    // with the path. The damaged row is a plain store error and serves as the contrast.
    const struct {
        const char* name;
        QMError error;
        bool busy;
    } cases[] = {
        { "kept locked",
            platform::busyStoreErrorOr(storeError(platform::NSPersistentStoreOpenError, there, sqliteError(5)), there),
            true },
        { "locked while its metadata was read",
            platform::busyStoreErrorOr(
                storeError(platform::NSPersistentStoreInvalidTypeError, there, sqliteError(6)), there),
            true },
        { "damaged", storeError(platform::NSPersistentStoreOpenError, there, sqliteError(11)), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QMXStoreWasBusy(c.error), c.busy);
        const QMXStoreOpenFailure words = QMXDescribeStoreOpenFailure(c.error, there);
        EXPECT_FALSE(words.line.contains(QLatin1Char('\n'))) << "one line";
        EXPECT_TRUE(words.line.contains(there)) << words.line.toStdString();
        // Comparing with the flag tests both directions: the busy words must appear for a busy
        // store and be absent for a damaged one. The advice about a backup is the reverse.
        EXPECT_EQ(words.title.contains(QStringLiteral("in use")), c.busy) << words.title.toStdString();
        EXPECT_EQ(words.explanation.contains(QStringLiteral("another program")), c.busy);
        EXPECT_EQ(words.explanation.contains(QStringLiteral("backup")), !c.busy) << words.explanation.toStdString();
        if (c.busy) {
            // This matters most for the second row. An invalid-type error on an existing file
            // counts as unreadable in the test above, so being busy has to take precedence.
            EXPECT_FALSE(QMXUnreadableStorePath(c.error).has_value());
            EXPECT_TRUE(words.explanation.contains(QStringLiteral("not damaged")));
        }
    }
}

TEST(QMXStoreOpenFailure, a_store_that_cannot_be_written_or_that_a_newer_version_made_is_told_so)
{
    const QString folder = testsupport::makeScratchDirectory(QStringLiteral("store-not-writable"));
    const QString there = QDir(folder).filePath(QStringLiteral("Quillmark.sqlite"));
    ASSERT_TRUE(QFile(there).open(QIODevice::WriteOnly));
    // The store's own wording of a folder it may read but not write.
    const QMError readOnly = platform::persistentStoreError(
        platform::NSPersistentStoreOpenError, QStringLiteral("The store cannot be read."), there);
    QMError readOnlyFolder = readOnly;
    // 8 | (5 << 8) is 1288, an extended code whose low byte 8 is SQLite's read-only error. The
    // store code and the outer text still speak of opening and reading, so the cause has to be
    // found in the underlying error.
    readOnlyFolder.setUnderlyingError(sqliteError(8 | (5 << 8)));
    const struct {
        const char* name;
        QMError error;
        const char* title;
        const char* says;
    } cases[] = {
        { "a read-only folder", readOnlyFolder, "Quillmark cannot write to its store",
            "cannot be written: its folder \u201C%2\u201D" },
        { "a newer version", storeError(platform::NSPersistentStoreIncompatibleVersionHashError, there),
            "Quillmark\u2019s store was made by a newer version", "was made by a newer version of Quillmark" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QMXStoreOpenFailure words = QMXDescribeStoreOpenFailure(c.error, there);
        EXPECT_EQ(words.title, QString::fromUtf8(c.title));
        // The scratch folder is known only at run time, so "%2" stands for it in the table. The
        // second row has no such mark and stays as it is.
        const QString says = QString::fromUtf8(c.says).replace(QStringLiteral("%2"), folder);
        EXPECT_TRUE(words.line.contains(says)) << words.line.toStdString();
        EXPECT_TRUE(words.explanation.contains(says)) << words.explanation.toStdString();
        EXPECT_TRUE(words.line.contains(there)) << words.line.toStdString();
        EXPECT_FALSE(words.line.contains(QLatin1Char('\n'))) << "one line";
        // These words belong to other failures. "cannot be read" is also the text of the read-only
        // error itself, so this shows that the raw message is not passed on to the person.
        for (const char* wrong : { "cannot be read", "upgrade", "backup" }) {
            EXPECT_FALSE(words.line.contains(QLatin1String(wrong))) << words.line.toStdString();
            EXPECT_FALSE(words.explanation.contains(QLatin1String(wrong))) << words.explanation.toStdString();
        }
        EXPECT_FALSE(QMXUnreadableStorePath(c.error).has_value());
    }
    // The cases are picked by position, 0 for the read-only folder and 1 for the newer version, so
    // reordering the table means changing these lines too.
    EXPECT_TRUE(QMXStoreIsOfNewerVersion(cases[1].error));
    EXPECT_FALSE(QMXStoreIsOfNewerVersion(cases[0].error));
    // The result is the folder and not the store file, since the folder is what refuses the
    // writing.
    EXPECT_EQ(QMXUnwritableStoreFolder(cases[0].error, there), std::optional<QString>(folder));
    EXPECT_FALSE(
        QMXUnwritableStoreFolder(storeError(platform::NSPersistentStoreOpenError, there, sqliteError(5)), there))
        << "a locked store is no unwritable one";
}
