// What other processes wrote while this one was not running never reaches
// its maintainer as history: the catch-up at the start compares the index
// with the store and writes the new and changed entries, removes the gone
// ones and leaves the rest alone.

#include "QMSearchMaintainerTestSupport.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Search/QMSearchIndex.h"
#include "core/services/Search/QMSearchMaintainer.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QHash>

#include <atomic>

using searchmaintainer::entryHits;

namespace {

class QMSearchMaintainerCatchUpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString directory = testsupport::makeScratchDirectory(QStringLiteral("search-catch-up"));
        indexPath = QDir(directory).filePath(QStringLiteral("indexes/fts.db"));
        (void)QMSearchIndex::prepareIndexAtFileURL(indexPath); // new and empty
    }

    QMEntry* addEntry(const QString& uuid, const QString& markdown)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
        entry->setUuid(uuid);
        entry->setMarkdownText(markdown);
        entry->setModifiedDate(QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC));
        return entry;
    }

    // A maintainer as a new start of the process makes it (the index file
    // is current: no rebuild).
    std::unique_ptr<QMSearchMaintainer> start()
    {
        auto maintainer = QMSearchMaintainer::createSearchMaintainerWithCoordinator(store.coordinator(), indexPath);
        EXPECT_FALSE(maintainer->rebuilding());
        maintainer->startMaintaining();
        return maintainer;
    }

    struct WordHits {
        const char* word;
        QStringList hits;
    };
    static void expectHits(QMSearchMaintainer& maintainer, std::initializer_list<WordHits> cases)
    {
        for (const WordHits& c : cases)
            EXPECT_EQ(entryHits(maintainer, QString::fromLatin1(c.word)), c.hits) << c.word;
    }

    // The index writes a catch-up run now makes.
    static int writesOfACatchUp(QMSearchMaintainer& maintainer)
    {
        std::atomic<int> writes { 0 };
        const platform::ObserverToken observer = platform::NotificationCenter::defaultCenter().addObserver(
            kQMSearchIndexDidChangeNotification, nullptr, {}, [&writes](const platform::Notification&) { ++writes; });
        maintainer.catchUpWithStore();
        maintainer.waitUntilIdle();
        return writes.load();
    }

    QString indexPath;
    QMTestStore store;
};

} // namespace

TEST_F(QMSearchMaintainerCatchUpTest, entries_written_while_no_maintainer_ran_are_indexed_at_the_next_start)
{
    QMEntry* changed = addEntry(QStringLiteral("E1"), QStringLiteral("A heron on the weir"));
    QMEntry* gone = addEntry(QStringLiteral("E3"), QStringLiteral("A bittern in the reeds"));
    addEntry(QStringLiteral("E4"), QStringLiteral("A curlew calling"));
    {
        auto running = start();
        QMTestStore::save(store.mainContext());
        running->waitUntilIdle();
        ASSERT_EQ(entryHits(*running, QStringLiteral("heron")), QStringList { QStringLiteral("E1") });
    }

    // Written while no maintainer follows the store (as by another program
    // while this one was closed).
    addEntry(QStringLiteral("E2"), QStringLiteral("Plovers on the mudflat"));
    changed->setMarkdownText(QStringLiteral("An egret on the weir"));
    changed->setModifiedDate(QDateTime(QDate(2025, 3, 2), QTime(9, 0), Qt::UTC));
    store.mainContext().deleteObject(gone);
    QMTestStore::save(store.mainContext());

    auto restarted = start();
    restarted->waitUntilIdle();
    ASSERT_TRUE(entryHits(*restarted, QStringLiteral("plovers")).isEmpty()) << "nothing else brings the index level";

    restarted->catchUpWithStore();
    restarted->waitUntilIdle();
    expectHits(*restarted,
        {
            { "plovers", { QStringLiteral("E2") } }, // new
            { "egret", { QStringLiteral("E1") } }, // changed
            { "heron", {} }, // its old text
            { "bittern", {} }, // deleted
            { "curlew", { QStringLiteral("E4") } }, // unchanged
        });

    EXPECT_EQ(writesOfACatchUp(*restarted), 0) << "level with the store, a second catch-up writes nothing";
}

// The catch-up reads the entries' values a page at a time; what changed
// while no maintainer ran is found in every page, not only the first.
TEST_F(QMSearchMaintainerCatchUpTest, changes_in_every_page_of_a_large_journal_are_caught_up)
{
    constexpr int kEntries = int(2 * QMSearchMaintainer::kCatchUpPageSize) + 100;
    // A word of its own for the entries the case looks at, by position:
    // one near the start of each page, the other entries alike.
    const QHash<int, QString> words {
        { 5, QStringLiteral("heron") },
        { 6, QStringLiteral("bittern") },
        { 7, QStringLiteral("kestrel") },
        { 1100, QStringLiteral("swift") },
        { 1101, QStringLiteral("curlew") },
        { 2050, QStringLiteral("raven") },
        { 2051, QStringLiteral("lapwing") },
        { 2052, QStringLiteral("merlin") },
    };
    QHash<int, QMEntry*> entries;
    for (int i = 0; i < kEntries; ++i) {
        QMEntry* entry = addEntry(QStringLiteral("E%1").arg(i), QStringLiteral("A quiet day %1").arg(words.value(i)));
        if (words.contains(i))
            entries.insert(i, entry);
    }
    {
        auto running = start();
        QMTestStore::save(store.mainContext());
        running->waitUntilIdle();
        ASSERT_EQ(entryHits(*running, QStringLiteral("merlin")), QStringList { QStringLiteral("E2052") });
    }

    // Written while no maintainer follows the store: in each page one entry
    // changed and one deleted, and new entries at the end.
    const QDateTime later(QDate(2025, 3, 2), QTime(9, 0), Qt::UTC);
    const struct {
        int at;
        const char* text;
    } changes[] = { { 5, "egret" }, { 1100, "martin" }, { 2050, "rook" } };
    for (const auto& change : changes) {
        entries[change.at]->setMarkdownText(QString::fromLatin1(change.text));
        entries[change.at]->setModifiedDate(later);
    }
    for (int at : { 6, 1101, 2051 })
        store.mainContext().deleteObject(entries[at]);
    for (const char* word : { "plover", "dunlin", "godwit" })
        addEntry(QStringLiteral("N-%1").arg(QLatin1String(word)), QString::fromLatin1(word));
    QMTestStore::save(store.mainContext());

    auto restarted = start();
    restarted->catchUpWithStore();
    restarted->waitUntilIdle();
    expectHits(*restarted,
        {
            { "egret", { QStringLiteral("E5") } },
            { "martin", { QStringLiteral("E1100") } },
            { "rook", { QStringLiteral("E2050") } },
            { "heron", {} },
            { "swift", {} },
            { "raven", {} },
            { "bittern", {} },
            { "curlew", {} },
            { "lapwing", {} },
            { "plover", { QStringLiteral("N-plover") } },
            { "dunlin", { QStringLiteral("N-dunlin") } },
            { "godwit", { QStringLiteral("N-godwit") } },
            { "kestrel", { QStringLiteral("E7") } },
            { "merlin", { QStringLiteral("E2052") } },
        });
    EXPECT_EQ(restarted->catchUpPageReadCount(), 3) << "2,100 entries in pages of 1,000";
    // An entry of a page left unread would be taken for gone and written
    // again at every catch-up.
    EXPECT_EQ(writesOfACatchUp(*restarted), 0);
}
