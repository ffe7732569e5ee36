// A window whose context goes while its popover's search runs on a worker,
// the popover following while the search hands its first page over: the
// search never reaches the freed context or the popover, and what it
// reports afterwards is dropped.

#include "SearchPopoverFixture.h"

#include "Quillmark/Toolbar/SearchPopoverViewController.h"

#include "core/services/Search/QMEntrySearchOperation.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <future>
#include <thread>

using SearchPopoverClosingTest = SearchPopoverFixture;

TEST_F(SearchPopoverClosingTest, a_window_closed_mid_search_is_never_touched_by_the_search)
{
    auto windowContext
        = std::make_unique<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::MainQueue);
    windowContext->setPersistentStoreCoordinator(context().persistentStoreCoordinator());
    auto controller = makeController();
    controller->setSearchContext(windowContext.get());
    controller->view();
    // The search waits on the index, held by a latch, until the context is
    // gone. "travel" is a tag's name and an entry's word: its metadata are
    // resolved before the first page.
    std::promise<void> indexHeld;
    std::promise<void> release;
    std::thread holder([&] {
        indexQueue->inSearchIndex([&](QMSearchIndex*) {
            indexHeld.set_value();
            release.get_future().wait();
        });
    });
    indexHeld.get_future().wait();
    controller->updateSearchText(QStringLiteral("travel"), 6);
    const std::vector<std::shared_ptr<platform::Operation>> queued = controller->searchQueue().operations();
    ASSERT_EQ(queued.size(), 1u);
    const auto search = std::dynamic_pointer_cast<QMEntrySearchOperation>(queued.front());
    ASSERT_NE(search, nullptr);
    const QDeadlineTimer deadline(60000);
    while (!search->isExecuting() && !deadline.hasExpired())
        std::this_thread::yield();
    ASSERT_TRUE(search->isExecuting()) << "the search never started";
    windowContext.reset();
    release.set_value();
    holder.join();

    // Once the page's identifiers are known the search hands the page to
    // the main thread and waits for it to be taken; this thread does not
    // take it before the popover goes too.
    while (search->firstPageIdentifiers().isEmpty() && !search->isFinished() && !deadline.hasExpired())
        std::this_thread::yield();
    EXPECT_EQ(search->firstPageIdentifiers(), QStringList { "E2" });
    controller.reset();
    // The search needs the main thread no more: it ends on its own.
    search->waitUntilFinished();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(search->entryResultIDs().isEmpty()) << "the search of a closed popover read on";
}
