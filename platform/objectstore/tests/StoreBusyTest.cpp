// A healthy store that another program keeps locked is reported as in use,
// after one bounded wait, and never as a file that is no store; which
// SQLite failures mean a busy store and which a damaged one.

#include "StoreTestSupport.h"

#include "platform/objectstore/ObjectStoreError.h"
#include "platform/objectstore/sql/SQLiteConnection.h"
#include "platform/objectstore/store/PersistentStore.h"
#include "platform/objectstore/store/StoreConstants.h"
#include "platform/testsupport/SelfProcess.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace platform;
using namespace storetest;

namespace {

// Locks a store from a second process and checks the errors a coordinator and a metadata read then
// give, and separately feeds hand-made errors to the classifier behind them. The lock holder is a
// disabled test of this same program, started by the locking test with the store path in an
// environment variable. The holder prints a line once it has the lock and lets go when its input
// closes, so the two processes keep in step without timed sleeps. These two strings are the terms
// both sides share.
const char* kLockedStoreVariable = "QM_LOCKED_STORE";
const char* kHoldingLine = "holding the store";

// The result code travels in the user info under ObjectStoreSQLiteCodeKey. The message is the same
// for every code, so a classifier can tell these errors apart only by the number.
QMError sqliteFailure(int code)
{
    QMError error = objectStoreError(SQLiteError, QStringLiteral("SQLite said no"));
    error.userInfo().insert(ObjectStoreSQLiteCodeKey, code);
    return error;
}

// Puts the SQLite failure beneath a store error, so the classifier has to look at the underlying
// error to find the result code.
QMError wrappedFailure(int storeCode, int sqliteCode)
{
    QMError error = persistentStoreError(storeCode, QStringLiteral("The store file cannot be opened."), "/s.sqlite");
    error.setUnderlyingError(sqliteFailure(sqliteCode));
    return error;
}

} // namespace

// The helper process: takes the store file exclusively, as another program
// of the user might, and keeps it until its input closes.
TEST(StoreLockHolder, DISABLED_holdTheStoreUntilInputCloses)
{
    // Without the variable there is no store to lock, so a run that merely includes disabled tests
    // skips this one instead of waiting on its input.
    const QString path = qEnvironmentVariable(kLockedStoreVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "only runs as a helper process";
    QMResult<std::unique_ptr<SQLiteConnection>> connection
        = SQLiteConnection::open(path, SQLiteConnection::OpenMode::ReadWrite);
    ASSERT_TRUE(connection.ok());
    // The locking mode by itself takes no lock until the file is next used; BEGIN EXCLUSIVE takes
    // it at once. In WAL mode BEGIN EXCLUSIVE alone would still let other connections read, which
    // the locking mode prevents.
    ASSERT_TRUE((*connection)->execute(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE")).ok());
    std::printf("%s\n", kHoldingLine);
    // Output to a pipe is buffered in blocks, so without the flush the line would stay here while
    // the other process waits for it.
    std::fflush(stdout);
    // Blocks until the parent closes its end of the pipe; the characters themselves do not matter.
    while (std::getchar() != EOF) { }
    EXPECT_TRUE((*connection)->execute(QStringLiteral("ROLLBACK")).ok());
}

TEST(StoreBusy, a_store_another_process_keeps_locked_is_reported_in_use_and_opens_once_let_go)
{
    const QString path = newStorePath("busy");
    // Declared outside the block because the same row is looked up again at the very end, after
    // the lock is gone.
    ManagedObjectID journal;
    {
        // This coordinator goes out of scope before the holder starts, so its own connection does
        // not stand in the way of the exclusive lock.
        PersistentStoreCoordinator coordinator(journalModel());
        ASSERT_TRUE(addStore(coordinator, path));
        journal = insertRow(coordinator, "Journal", { { "name", QStringLiteral("Kept") } });
    }

    // The name has to match the helper test above exactly, or the child process runs no holder.
    std::unique_ptr<QProcess> holder = testsupport::startSelf(
        QStringLiteral("StoreLockHolder.DISABLED_holdTheStoreUntilInputCloses"), { { kLockedStoreVariable, path } });
    QByteArray said;
    // Output may arrive in pieces, so it is gathered until the line is complete. The loop also
    // ends when the child exits or stays silent for 60 seconds, and the check below then shows
    // what it did say.
    while (!said.contains(kHoldingLine) && holder->state() != QProcess::NotRunning && holder->waitForReadyRead(60000))
        said += holder->readAll();
    ASSERT_TRUE(said.contains(kHoldingLine)) << said.constData();

    {
        // As the programs open it: a migration check first, then the store.
        PersistentStoreCoordinator coordinator(journalModel());
        const QMResult<std::shared_ptr<PersistentStore>> added = coordinator.addPersistentStore(SQLiteStoreType, path,
            { { NSMigratePersistentStoresAutomaticallyOption, true },
                { NSInferMappingModelAutomaticallyOption, true } });
        ASSERT_FALSE(added.ok());
        EXPECT_TRUE(added.error().is(QMCocoaErrorDomain, NSPersistentStoreTimeoutError))
            << added.error().description().toStdString();
        EXPECT_EQ(added.error().userInfo().value(QMFilePathErrorKey).toString(), path);
        EXPECT_TRUE(added.error().localizedDescription().contains(QStringLiteral("in use by another program")))
            << added.error().localizedDescription().toStdString();

        // Reading the metadata goes by path without a coordinator, and has to report the lock with
        // the same code.
        const QMResult<QVariantMap> metadata = PersistentStore::metadataForStoreAtPath(path);
        ASSERT_FALSE(metadata.ok());
        EXPECT_TRUE(metadata.error().is(QMCocoaErrorDomain, NSPersistentStoreTimeoutError))
            << metadata.error().description().toStdString();
    }

    // Closing the pipe ends the holder's read loop, and it rolls back. Waiting for it to finish
    // makes sure the lock is gone before the store is opened again.
    holder->closeWriteChannel();
    const testsupport::SelfRun held = testsupport::finishSelf(*holder);
    EXPECT_TRUE(held.helperPassed()) << held.output.toStdString();

    PersistentStoreCoordinator coordinator(journalModel());
    ASSERT_TRUE(addStore(coordinator, path));
    // The row saved before the lock is still there, so neither the lock nor the refused attempts
    // cost any data.
    EXPECT_EQ(rowOf(coordinator, journal).values.value("name").toString(), QStringLiteral("Kept"));
}

TEST(StoreBusy, only_a_busy_or_locked_database_makes_a_store_in_use)
{
    // An extended SQLite code keeps its primary code in the low byte: 5 | (1 << 8) is 261, and 261
    // & 0xFF is 5 again, so it counts as busy. The damaged and not-a-database cases carry other
    // primary codes and keep the store error they came with.
    const struct {
        const char* name;
        QMError error;
        int expectedCode;
    } cases[] = {
        { "busy", wrappedFailure(NSPersistentStoreOpenError, 5), NSPersistentStoreTimeoutError },
        { "locked", wrappedFailure(NSPersistentStoreInvalidTypeError, 6), NSPersistentStoreTimeoutError },
        { "busy, extended code", wrappedFailure(NSPersistentStoreOpenError, 5 | (1 << 8)),
            NSPersistentStoreTimeoutError },
        { "bare SQLite busy", sqliteFailure(5), NSPersistentStoreTimeoutError },
        { "damaged", wrappedFailure(NSPersistentStoreOpenError, 11), NSPersistentStoreOpenError },
        { "not a database", wrappedFailure(NSPersistentStoreInvalidTypeError, 26), NSPersistentStoreInvalidTypeError },
        { "no SQLite failure", persistentStoreError(NSPersistentStoreIncompatibleVersionHashError, "newer"),
            NSPersistentStoreIncompatibleVersionHashError },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QMError classified = busyStoreErrorOr(c.error, QStringLiteral("/store.sqlite"));
        EXPECT_EQ(classified.code(), c.expectedCode) << classified.description().toStdString();
        if (c.expectedCode == NSPersistentStoreTimeoutError) {
            EXPECT_EQ(classified.domain(), QMCocoaErrorDomain);
            EXPECT_EQ(classified.userInfo().value(QMFilePathErrorKey).toString(), QStringLiteral("/store.sqlite"));
            ASSERT_TRUE(classified.underlyingError().has_value()) << "the SQLite failure stays behind it";
            // The primary code must read the same before and after, whether the SQLite failure
            // came bare or already wrapped.
            EXPECT_EQ(sqlitePrimaryResultCode(classified), sqlitePrimaryResultCode(c.error));
            // Classifying a second time with another path must keep the first path, so callers at
            // several levels may each apply it.
            EXPECT_TRUE(
                busyStoreErrorOr(classified, QStringLiteral("/other.sqlite")).userInfo().value(QMFilePathErrorKey)
                == QStringLiteral("/store.sqlite"))
                << "classified once";
        } else {
            // An error that is not about a busy store comes back equal to the one passed in, not
            // just with the same code.
            EXPECT_TRUE(classified == c.error);
        }
    }
}
