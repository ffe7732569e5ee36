// The full-text index: opening, both queries and failed queries.

#include "QMCore/Search/QMSearchIndex.h"
#include "QMCore/Search/QMSearchIndexQueue.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <sqlite3.h>

#include <QDir>
#include <QFile>

TEST(QMSearchIndexTest, rows_survive_reopening_and_metadata_comes_in_order)
{
    // The folders "a/b" are not made here, so opening has to make them.
    const QString path = QDir(testsupport::makeScratchDirectory(QStringLiteral("index"))).filePath("a/b/index.sqlite");
    {
        // The first index is closed at the end of the block, so what the second one finds has come
        // from the file.
        auto opened = QMSearchIndex::openAtPath(path);
        ASSERT_TRUE(opened.ok());
        ASSERT_TRUE((*opened)->addMetadata(QStringLiteral("Travel"), kQMSearchIndexMetadataTypeTag).ok());
        ASSERT_TRUE((*opened)->addMetadata(QStringLiteral("Travel Journal"), kQMSearchIndexMetadataTypeJournal).ok());
        ASSERT_TRUE((*opened)->addMetadata(QStringLiteral("Home"), kQMSearchIndexMetadataTypeJournal).ok());
        ASSERT_TRUE((*opened)->addEntry(QStringLiteral("x"), QStringLiteral("E1"), {}).ok());
    }
    auto reopened = QMSearchIndex::openAtPath(path);
    ASSERT_TRUE(reopened.ok());
    QMSearchIndex& index = **reopened;
    // Lower-case "travel" finds both titles holding the word and leaves out "Home"; comparing
    // whole lists checks the order as well.
    EXPECT_EQ(index.metadataForSearchString(QStringLiteral("travel")),
              (QList<QMSearchMetadataResult>{ { QStringLiteral("Travel"), kQMSearchIndexMetadataTypeTag },
                                              { QStringLiteral("Travel Journal"), kQMSearchIndexMetadataTypeJournal } }));
    EXPECT_EQ(index.uuidsForSearchString(QStringLiteral("x")), QStringList{ "E1" });
    EXPECT_FALSE(index.hasHadError());

    // A failed metadata query answers empty; only entry queries set the flag.
    EXPECT_TRUE(index.metadataForSearchString(QStringLiteral("\"open")).isEmpty());
    // Must be checked before the entry query below, which sets the flag. The unclosed quote makes
    // both queries fail.
    EXPECT_FALSE(index.hasHadError());
    EXPECT_TRUE(index.uuidsForSearchString(QStringLiteral("\"open")).isEmpty());
    EXPECT_TRUE(index.hasHadError());
}

TEST(QMSearchIndexTest, opening_where_no_database_can_be_fails)
{
    const QString dir = testsupport::makeScratchDirectory(QStringLiteral("index-bad"));
    // A plain file stands where the path needs a folder.
    QFile notADirectory(QDir(dir).filePath("file"));
    ASSERT_TRUE(notADirectory.open(QIODevice::WriteOnly));
    notADirectory.close();
    // No folder can be made for it.
    const auto underFile = QMSearchIndex::openAtPath(QDir(dir).filePath("file/index.sqlite"));
    ASSERT_FALSE(underFile.ok());
    EXPECT_TRUE(underFile.error().is(QMSearchIndexErrorDomain, SQLITE_CANTOPEN)) << underFile.error().description().toStdString();

    QFile garbage(QDir(dir).filePath("garbage.sqlite"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // SQLite reads a file only when a statement needs it, so opening these bytes can succeed and
    // the failure shows at the first statement.
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    // Not a database: making the tables fails.
    const auto notDatabase = QMSearchIndex::openAtPath(garbage.fileName());
    ASSERT_FALSE(notDatabase.ok());
    // The expected code is the general SQLITE_ERROR, not SQLITE_NOTADB.
    EXPECT_TRUE(notDatabase.error().is(QMSearchIndexErrorDomain, SQLITE_ERROR)) << notDatabase.error().description().toStdString();

    // The queue must pass on the same error and stay closed.
    QMSearchIndexQueue queue;
    const QMStatus queued = queue.openIndexAtPath(garbage.fileName());
    ASSERT_FALSE(queued.ok());
    EXPECT_TRUE(queued.error().is(QMSearchIndexErrorDomain, SQLITE_ERROR));
    EXPECT_FALSE(queue.isOpen());
    // Starts as true, so a false afterwards proves that the callback ran, was given null, and did
    // so before inSearchIndex returned.
    bool sawIndex = true;
    queue.inSearchIndex([&](QMSearchIndex* index) { sawIndex = index != nullptr; });
    EXPECT_FALSE(sawIndex);
}

TEST(QMSearchIndexTest, default_path_lies_in_the_process_application_support)
{
    const QMResult<QString> path = QMSearchIndexQueue::defaultIndexPath();
    ASSERT_TRUE(path.ok());
    // The path must follow the home folder set in the environment, which keeps test runs out of
    // the user's own data.
    EXPECT_TRUE(path->startsWith(QString::fromLocal8Bit(qgetenv("QUILLMARK_HOME"))));
    EXPECT_TRUE(path->endsWith(QStringLiteral("/Library/Application Support/indexes/fts.db"))) << path->toStdString();
    // The folder that is to hold the file must exist already, though no index has been opened
    // here.
    EXPECT_TRUE(QFileInfo(QFileInfo(*path).absolutePath()).isDir());
}
