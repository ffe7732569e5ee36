// A search whose caller's context goes while it runs: the run works on its
// own reading context and keeps identifiers, so it never touches the freed
// context, and its results still name the right entries.

#include "QMEntrySearchFixture.h"

#include "core/entities/Entries/Entry/QMEntry.h"

#include "platform/dispatch/OperationQueue.h"

#include <QDeadlineTimer>

#include <future>
#include <thread>

using QMEntrySearchContextTest = QMEntrySearchFixture;

TEST_F(QMEntrySearchContextTest, a_search_never_touches_the_callers_context_and_outlives_it)
{
    // Held on the index until the context that asked is gone: the popover
    // of a window closed mid-search. The text is an attachment's hit, which
    // needs the metadata resolved, and its entry.
    auto windowContext
        = std::make_unique<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::MainQueue);
    windowContext->setPersistentStoreCoordinator(context().persistentStoreCoordinator());
    auto operation = std::make_shared<QMEntrySearchOperation>(
        QStringLiteral("abcdef0123456789abcdef0123456789"), *windowContext, *indexQueue);
    std::promise<void> indexHeld;
    std::promise<void> release;
    std::thread holder([&] {
        indexQueue->inSearchIndex([&](QMSearchIndex*) {
            indexHeld.set_value();
            release.get_future().wait();
        });
    });
    indexHeld.get_future().wait();
    platform::OperationQueue queue(QStringLiteral("entry-search-context-test"));
    queue.addOperation(operation);
    const QDeadlineTimer started(60000);
    while (!operation->isExecuting() && !operation->isFinished() && !started.hasExpired())
        std::this_thread::yield();
    ASSERT_TRUE(operation->isExecuting()) << "the search never started";
    windowContext.reset();
    release.set_value();
    holder.join();
    // Nothing of the run waits for the main thread any more.
    operation->waitUntilFinished();

    QStringList found;
    for (const platform::ManagedObjectID& id : operation->entryResultIDs()) {
        auto* entry = dynamic_cast<QMEntry*>(context().objectWithID(id));
        found.append(entry ? entry->uuid() : QStringLiteral("?"));
    }
    EXPECT_EQ(found, QStringList { "E2" });
    EXPECT_EQ(operation->firstPageIdentifiers(), QStringList { "E2" });
    EXPECT_EQ(operation->unmappedMetadataResults().size(), 1);
}
