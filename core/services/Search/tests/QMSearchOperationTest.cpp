// The search operation: index hits turned into sorted store identifiers,
// a filter, sections as runs of equal values, index paths, cancellation.

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Search/QMSearchIndex.h"
#include "core/services/Search/QMSearchOperation.h"

#include "platform/objectstore/predicate/Expression.h"
#include "platform/testsupport/TestHome.h"

#include "_QMEntry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <stdexcept>

namespace {

// Counts completion callbacks, so a test can tell a run that finished with nothing found (one
// call) from a run that failed (no call).
class SearchRecordingDelegate : public QMSearchOperationDelegate {
public:
    void searchOperationDidComplete(QMSearchOperation&) override { ++calls; }
    int calls = 0;
};

// (uuid, text, month section, day)
struct SearchWritten {
    const char* uuid;
    const char* text;
    const char* month;
    int day;
};

// Puts the same five entries into a store and a search index, joined only by uuid. Tests go
// through run() and turn the object IDs it finds back into uuids with uuidsOf().
class QMSearchOperationTest : public testing::Test {
protected:
    void SetUp() override
    {
        const QString directory = testsupport::makeScratchDirectory(QStringLiteral("search-operation"));
        store = std::make_unique<QMTestStore>(QDir(directory).filePath(QStringLiteral("Quillmark.sqlite")));
        indexPath = QDir(directory).filePath(QStringLiteral("indexes/fts.db"));
        const QMStatus prepared = QMSearchIndex::prepareIndexAtFileURL(indexPath);
        // A path with no index yet may be reported as an error saying an empty one was created, so
        // that error counts as success here.
        ASSERT_TRUE(prepared.ok() || prepared.error().is(kQMSearchIndexDomain, QMSearchIndexErrorCreatedEmpty));
        index = std::make_unique<QMSearchIndex>(indexPath);
        ASSERT_TRUE(index->openAndReturnError().ok());
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&store->mainContext());
        const QList<SearchWritten> written = {
            { "E1", "garden walk", "March", 1 },
            { "E2", "garden party", "March", 2 },
            { "E3", "garden shed", "April", 3 },
            { "E4", "garden again", "March", 4 },
            { "E5", "kitchen", "March", 5 },
        };
        // Days 1 to 5 follow E1 to E5, so ascending creation date gives uuid order and expected
        // lists can be written that way.
        for (const SearchWritten& w : written) {
            QMEntry* entry = QMEntry::insertInManagedObjectContext(&store->mainContext());
            entry->setUuid(QString::fromLatin1(w.uuid));
            entry->setJournal(journal);
            entry->setCreationDate(QDateTime(QDate(2026, 5, w.day), QTime(12, 0), QTimeZone::utc()), QTimeZone::utc());
            // A text attribute standing for the month a list sections by.
            entry->setCreationDevice(QString::fromLatin1(w.month));
            // The text goes to the index alone and is never set on the entry, so a text match has
            // to come from the index.
            ASSERT_TRUE(index->updateEntryWithID(entry->uuid(), QString::fromLatin1(w.text), QString(), std::nullopt));
            ids.insert(entry->uuid(), entry);
        }
        // The operation is given the coordinator, not this context, so the entries must be saved
        // before a search runs.
        QMTestStore::save(store->mainContext());
        ASSERT_TRUE(index->closeAndReturnError().ok());
    }

    // Sets filter, sort order, section key path and delegate before start(). Callers read results
    // as soon as this returns, so they rely on start() finishing the work before it returns.
    std::shared_ptr<QMSearchOperation> run(
        const QString& text, std::optional<platform::Predicate> filter = {}, bool sections = false)
    {
        auto operation = std::make_shared<QMSearchOperation>(text, *index, &store->coordinator());
        operation->setFilterPredicate(std::move(filter));
        operation->setResultSortDescriptors({ platform::SortDescriptor { QMEntryAttributes::creationDate(), true } });
        if (sections)
            operation->setSectionNameKeyPath(QMEntryAttributes::creationDevice());
        // A new delegate for each run starts the count at 0, and the fixture keeps it so the test
        // can read it afterwards.
        delegate = std::make_shared<SearchRecordingDelegate>();
        operation->setDelegate(delegate);
        operation->start();
        return operation;
    }

    // Keeps the order of the found IDs, so comparing the result also checks sorting. An ID that
    // belongs to none of the fixture's entries adds nothing to the list.
    QStringList uuidsOf(const QList<platform::ManagedObjectID>& found)
    {
        QStringList uuids;
        for (const platform::ManagedObjectID& id : found) {
            for (auto it = ids.begin(); it != ids.end(); ++it) {
                if (it.value()->objectID() == id)
                    uuids.append(it.key());
            }
        }
        return uuids;
    }

    std::unique_ptr<QMTestStore> store;
    QString indexPath;
    std::unique_ptr<QMSearchIndex> index;
    std::shared_ptr<SearchRecordingDelegate> delegate;
    // Uuid to entry, as plain pointers that don't own the entries; they are usable only while the
    // store lives.
    QHash<QString, QMEntry*> ids;
};

} // namespace

TEST_F(QMSearchOperationTest, hits_filtered_and_sorted_by_the_store)
{
    struct Case {
        const char* text;
        std::optional<platform::Predicate> filter;
        QStringList expected;
    };
    const platform::Predicate notE2 = platform::Expression::keyPath(QMEntryAttributes::uuid())
                                          .notEqualTo(platform::Expression::constant(QStringLiteral("E2")));
    // E5 holds "kitchen" and so is in no expected list. The last two cases end empty for different
    // reasons: a filter that rejects each hit, and a text with no hits. Both must still notify the
    // delegate once.
    const QList<Case> cases = {
        { "garden", std::nullopt, { "E1", "E2", "E3", "E4" } },
        { "garden", notE2, { "E1", "E3", "E4" } },
        { "garden", platform::Predicate::falsePredicate(), {} },
        { "nothing", std::nullopt, {} },
    };
    for (const Case& c : cases) {
        auto operation = run(QString::fromLatin1(c.text), c.filter);
        EXPECT_EQ(uuidsOf(operation->fetchedObjectIDs()), c.expected) << c.text;
        EXPECT_TRUE(operation->sections().isEmpty()) << "no key path, no sections";
        EXPECT_EQ(delegate->calls, 1) << c.text;
    }
}

TEST_F(QMSearchOperationTest, sections_are_runs_of_equal_values)
{
    // By date the hits read E1 March, E2 March, E3 April, E4 March, giving runs of 2, 1 and 1.
    // Grouping by distinct value would give only two sections.
    auto operation = run(QStringLiteral("garden"), std::nullopt, true);
    const QList<QMSearchResultsSectionInfo> sections = operation->sections();
    // Must stop the test on a mismatch, because the loop below uses the same index into the
    // expected list.
    ASSERT_EQ(sections.size(), 3);
    const QList<std::pair<QString, quint64>> expected = { { "March", 2 }, { "April", 1 }, { "March", 1 } };
    for (qsizetype i = 0; i < sections.size(); ++i) {
        EXPECT_EQ(sections[i].name(), expected[i].first);
        EXPECT_EQ(sections[i].numberOfObjects(), expected[i].second);
    }
    const platform::ManagedObjectID fourth = ids.value(QStringLiteral("E4"))->objectID();
    // A path is section, then position within it: { 2, 0 } is the first object of the second March
    // run, fourth in the flat list.
    EXPECT_EQ(operation->objectIDAtIndexPath({ 2, 0 }), fourth);
    EXPECT_EQ(operation->indexPathForObjectID(fourth), (QList<qsizetype> { 2, 0 }));
    // E5 is in the store but isn't a hit, so it has no index path.
    EXPECT_EQ(operation->indexPathForObjectID(ids.value(QStringLiteral("E5"))->objectID()), std::nullopt);
    // A path with three parts is rejected by an exception, not cut down to its first two.
    EXPECT_THROW(operation->objectIDAtIndexPath({ 0, 0, 0 }), std::invalid_argument);
}

TEST_F(QMSearchOperationTest, an_index_that_cannot_open_gives_no_results_and_tells_no_delegate)
{
    const QString blocker = QDir(testsupport::makeScratchDirectory(QStringLiteral("search-operation-blocked")))
                                .filePath(QStringLiteral("file"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The index would live below a plain file: it cannot be opened.
    QMSearchIndex unusable(blocker + QStringLiteral("/indexes/fts.db"));
    // Built by hand because run() always searches the fixture's own index.
    auto operation = std::make_shared<QMSearchOperation>(QStringLiteral("garden"), unusable, &store->coordinator());
    auto told = std::make_shared<SearchRecordingDelegate>();
    operation->setDelegate(told);
    operation->start();
    // Zero calls sets this failure apart from a search without hits, which also has an empty
    // result but notifies once.
    EXPECT_EQ(told->calls, 0);
    EXPECT_TRUE(operation->fetchedObjectIDs().isEmpty());
}
