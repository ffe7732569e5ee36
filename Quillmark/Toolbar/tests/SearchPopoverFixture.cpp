// The search popover tests' store: two journals, entries, tags and a search index, with helpers to
// make the controller and wait.
#include "SearchPopoverFixture.h"

#include "Quillmark/Toolbar/SearchPopoverViewController.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Search/QMSearchIndex.h"
#include "core/entities/Tags/QMTag.h"
#include "core/model/Store/QMStoreWork.h"

#include "platform/testsupport/TestHome.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTimeZone>

// Registers both read commands and records each one received as selector plus uuid, in order of
// arrival, for example "handleReadForEntry:E2". Tests compare the whole list, so an extra command
// shows as well as a missing one.
FakeEntryResponder::FakeEntryResponder()
{
    for (const char* selector : { "handleReadForEntry:", "handleReadWithoutDismissalForEntry:" }) {
        const QString name = QString::fromLatin1(selector);
        // The name is captured by value because the action runs long after the loop's own string
        // is gone.
        registerAction(name, [this, name](const platform::ActionSender& sender) {
            // The sender may carry no entry, or a null one; "?" is recorded then, so the command
            // still counts.
            QMEntry* const* entry = sender.value<QMEntry*>();
            received.append(name + (entry && *entry ? (*entry)->uuid() : QStringLiteral("?")));
        });
    }
}

// Builds the store and the index side by side with the same texts. The index has to exist before
// its queue is made, and the journals before the entries that point to them.
void SearchPopoverFixture::SetUp()
{
    directory = testsupport::makeScratchDirectory(QStringLiteral("search-popover"));
    store = std::make_unique<QMTestStore>(QDir(directory).filePath(QStringLiteral("store.sqlite")));
    const QString indexPath = QDir(directory).filePath(QStringLiteral("index/fts.db"));
    const QMStatus prepared = QMSearchIndex::prepareIndexAtFileURL(indexPath);
    // A newly made index file is reported as the error CreatedEmpty, which is the expected outcome
    // in a fresh directory; other errors stop the test.
    ASSERT_TRUE(prepared.ok() || prepared.error().is(kQMSearchIndexDomain, QMSearchIndexErrorCreatedEmpty));
    indexQueue = QMSearchIndexQueue::queueWithIndexFileURL(indexPath);
    ASSERT_NE(indexQueue, nullptr);

    auto& ctx = context();
    int order = 0;
    for (const char* name : { "Work", "Home" }) {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&ctx);
        journal->setName(QString::fromUtf8(name));
        journal->setSortOrderValue(order++);
        journals.insert(QString::fromUtf8(name), journal);
    }
    travel = QMTag::createTagWithName(QStringLiteral("travel"), ctx);
    // The months do not follow the uuids: newest first the entries are E4, E2, E3, E1. Three texts
    // hold "garden" (E1, E2, E4), which gives the order E4, E2, E1 that the tests expect.
    const struct {
        const char* uuid;
        const char* journal;
        int month;
        const char* text;
    } rows[] = { { "E1", "Work", 1, "walk in the garden" }, { "E2", "Home", 3, "garden party with travel friends" },
        { "E3", "Work", 2, "quarterly report" }, { "E4", "Home", 4, "garden again" } };
    for (const auto& r : rows) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&ctx);
        entry->setUuid(QString::fromUtf8(r.uuid));
        entry->setJournal(journals.value(QString::fromUtf8(r.journal)));
        entry->setCreationDate(QDateTime(QDate(2024, r.month, 1), QTime(12, 0), QTimeZone::utc()), QTimeZone::utc());
        // The store holds what the index was written with: excerpts are
        // made from the store's text.
        entry->setMarkdownText(QString::fromUtf8(r.text));
        entries.insert(QString::fromUtf8(r.uuid), entry);
    }
    // E2 has the tag and also the word "travel" in its text, so one search for it yields both a
    // tag row and an entry row.
    entries.value(QStringLiteral("E2"))->addTagsObject(travel);
    QMTestStore::save(ctx);

    // An ASSERT inside the block leaves only the block. SetUp goes on, but the failure is
    // recorded.
    indexQueue->inSearchIndex([&](QMSearchIndex* index) {
        ASSERT_NE(index, nullptr);
        for (const auto& r : rows)
            ASSERT_TRUE(index->updateEntryWithID(
                QString::fromUtf8(r.uuid), QString::fromUtf8(r.text), QString(), std::nullopt));
        ASSERT_TRUE(index->updateMetadata(QStringLiteral("travel"), kQMSearchIndexMetadataTypeTag));
    });
}

// Derived fixtures must let go of their controller before calling this, as the store and the index
// queue end here.
void SearchPopoverFixture::TearDown()
{
    // As a program's end does: a search still running stops and is waited
    // for before the store goes.
    QMStoreWork::beginEnd();
    // An EXPECT, so that a search that hangs still lets the remaining steps run.
    EXPECT_TRUE(QMStoreWork::waitForHolds(std::chrono::minutes(1)));
    QMStoreWork::finishEnd();
    indexQueue.reset();
    // The pointers in journals, entries and travel must not be used from here on.
    store.reset();
}

// Gives the controller the store's main context and the shared index queue, with no criteria set;
// a test that filters by journal adds its own.
std::unique_ptr<SearchPopoverViewController> SearchPopoverFixture::makeController()
{
    auto controller = std::make_unique<SearchPopoverViewController>();
    controller->setSearchContext(&context());
    controller->setSearchIndexQueue(indexQueue);
    // Without a rebuild under way searches may start. Tests replace this function to hold them
    // back.
    controller->indexIsRebuilding = [] { return false; };
    return controller;
}

// Runs the event loop until the controller's queue is empty. It must be called on the main thread,
// because the searches hand their results over there; merely sleeping would leave them waiting.
void SearchPopoverFixture::waitForSearches(SearchPopoverViewController& controller)
{
    // Generous bound: only guards against a hang.
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (controller.searchQueue().operationCount() == 0) {
            // The last report is posted to the main queue after the operation ends.
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            return;
        }
    }
    // A non-fatal failure: the caller goes on and its own checks then show which rows were there.
    ADD_FAILURE() << "searches never ended";
}

// Turns the result list into texts that compare in one step. A group is tested first, then entry,
// then tag; the last part of a group is "all" when applying it lifts the journal filter, so
// "group:All Entries:3:all" appears beside a chosen journal and "group:All Entries:3:one" without
// one.
QStringList SearchPopoverFixture::rows(const SearchPopoverViewController& controller)
{
    QStringList result;
    for (const auto& row : controller.searchResults()) {
        if (row.group)
            result.append(QStringLiteral("group:%1:%2:%3")
                              .arg(row.group->title)
                              .arg(row.group->resultCount)
                              .arg(row.group->appliesToAllJournals ? QStringLiteral("all") : QStringLiteral("one")));
        else if (row.entry())
            result.append(QStringLiteral("entry:") + row.entry()->uuid());
        else if (row.tag())
            result.append(QStringLiteral("tag:") + row.tag()->name());
        else
            result.append(QStringLiteral("other"));
    }
    return result;
}
