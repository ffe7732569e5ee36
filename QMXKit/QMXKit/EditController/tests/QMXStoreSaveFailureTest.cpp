// The words a person gets when what they wrote cannot be saved.

#include "QMXKit/EditController/QMXStoreSaveFailure.h"

#include "platform/objectstore/ObjectStoreError.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <gtest/gtest.h>

namespace {

// Checks the text that QMXDescribeStoreSaveFailure makes of a failed save. Two helpers build
// errors of different shapes, a third error carries no path, and one table pairs each error with
// phrases its explanation must and must not contain. The loop also asks QMXStoreFileVanished about
// the same error, since the wording goes with that answer: a vanished store promises a save once
// the store is back, while a full disk promises a retry every few seconds.
QMError vanished(const QString& path)
{
    QMError error = platform::persistentStoreError(
        platform::NSPersistentStoreSaveError, QStringLiteral("The store file was moved."), path);
    error.userInfo().insert(platform::StoreFileVanishedKey, true);
    return error;
}

QMError diskFull()
{
    // What the writer reports for SQLITE_FULL (13), wrapped as a failed save.
    QMError sqlite = platform::objectStoreError(platform::SQLiteError, QStringLiteral("database or disk is full."));
    sqlite.userInfo().insert(platform::ObjectStoreSQLiteCodeKey, 13);
    QMError error = platform::persistentStoreError(platform::NSPersistentStoreSaveError,
        QStringLiteral("The save failed."), QStringLiteral("/home/u/.local/share/q/Quillmark.sqlite"));
    // The outer error holds the path and the inner one the cause. The disk-full row wants both in
    // one sentence, with the inner message minus its full stop, and without the outer "The save
    // failed".
    error.setUnderlyingError(sqlite);
    return error;
}

} // namespace

TEST(QMXStoreSaveFailure, the_words_say_the_text_is_kept_what_happened_and_what_to_do)
{
    // The first row passes its path with a double slash, "q//Quillmark.sqlite", and expects
    // "q/Quillmark.sqlite", so it covers tidying the path too.
    const struct {
        const char* name;
        QMError error;
        bool vanished;
        QStringList said;
        // Phrases that must be absent: raw codes and keys, wording that belongs to another case,
        // and, when no path is known, the opening quotation mark that would precede one.
        QStringList notSaid;
    } cases[] = {
        { "store folder removed", vanished(QStringLiteral("/home/u/.local/share/q//Quillmark.sqlite")), true,
            { QStringLiteral("The store “/home/u/.local/share/q/Quillmark.sqlite” was moved or removed"),
                QStringLiteral("kept in this window"), QStringLiteral("as soon as the store is back"),
                QStringLiteral("Put the journal’s folder back"), QStringLiteral("copy it elsewhere") },
            { QStringLiteral("tries again"), QStringLiteral("134030"), QStringLiteral("QMStoreFileVanished") } },
        { "disk full", diskFull(), false,
            { QStringLiteral("could not write to the store “/home/u/.local/share/q/Quillmark.sqlite” (database or "
                             "disk is full)"),
                QStringLiteral("kept in this window"), QStringLiteral("tries again every 10 seconds"),
                QStringLiteral("Free some disk space"), QStringLiteral("writable") },
            { QStringLiteral("The save failed"), QStringLiteral("134030"), QStringLiteral("moved or removed") } },
        { "no path known", platform::objectStoreError(platform::SQLiteError, QStringLiteral("disk I/O error")), false,
            { QStringLiteral("could not write to the store (disk I/O error)"), QStringLiteral("kept in this window") },
            { QStringLiteral("“") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QMXStoreFileVanished(c.error), c.vanished);
        // The 10 is the retry interval in seconds and comes back in the disk-full row as "tries
        // again every 10 seconds", so the two must change together.
        const QMXStoreSaveFailure failure = QMXDescribeStoreSaveFailure(c.error, 10);
        EXPECT_EQ(failure.title, QStringLiteral("Quillmark can’t save what you wrote"));
        for (const QString& words : c.said)
            EXPECT_TRUE(failure.explanation.contains(words))
                << words.toStdString() << "\nin: " << failure.explanation.toStdString();
        for (const QString& words : c.notSaid)
            EXPECT_FALSE(failure.explanation.contains(words))
                << words.toStdString() << "\nin: " << failure.explanation.toStdString();
    }
}
