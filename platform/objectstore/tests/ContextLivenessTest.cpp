// Context liveness: handles report the context until destroyed, locks, racing completions, dropped
// blocks, and blocks destroying their own context.
#include "ContextTestSupport.h"
#include "platform/testsupport/WaitUntil.h"

#include <atomic>
#include <thread>

using namespace platform;

namespace {

} // namespace

TEST(ContextLivenessTest, a_handle_reports_the_context_until_it_is_destroyed)
{
    // A default-constructed WeakRef refers to no context, so it gives the same answers as a handle
    // whose context is gone.
    EXPECT_FALSE(ManagedObjectContext::WeakRef().isAlive());
    EXPECT_FALSE(ManagedObjectContext::WeakRef().lock());

    auto context = std::make_unique<ManagedObjectContext>(ManagedObjectContextConcurrencyType::PrivateQueue);
    const ManagedObjectContext::WeakRef ref = context->weakRef();
    const ManagedObjectContext::WeakRef copy = ref;
    EXPECT_TRUE(copy.isAlive());
    {
        // The inner scope drops the lock before context.reset(). Destruction waits for a held
        // lock, so a reset on this thread with the lock still alive would not return.
        ManagedObjectContext::WeakRef::Lock pinned = ref.lock();
        ASSERT_TRUE(pinned);
        EXPECT_EQ(pinned.get(), context.get());
        ManagedObjectContext::WeakRef::Lock moved = std::move(pinned);
        // Moving hands over the pin: the source now converts to false and only the destination has
        // the pointer.
        EXPECT_FALSE(pinned);
        EXPECT_EQ(moved.get(), context.get());
    }
    context.reset();
    EXPECT_FALSE(ref.isAlive());
    EXPECT_FALSE(copy.isAlive());
    EXPECT_FALSE(ref.lock());
}

TEST(ContextLivenessTest, destruction_on_another_thread_waits_for_a_held_lock)
{
    auto context = std::make_unique<ManagedObjectContext>(ManagedObjectContextConcurrencyType::PrivateQueue);
    context->setName(QStringLiteral("pinned"));
    const ManagedObjectContext::WeakRef ref = context->weakRef();
    std::atomic<bool> destroyed = false;

    // Taken before the thread starts, so the reset cannot finish before the checks below.
    ManagedObjectContext::WeakRef::Lock pinned = ref.lock();
    ASSERT_TRUE(pinned);
    std::thread destroyer([&] {
        context.reset();
        destroyed = true;
    });
    // Once destruction has begun no new lock is handed out, but the held
    // one keeps the context usable until it is released.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !ref.isAlive(); }));
    EXPECT_FALSE(ref.lock());
    EXPECT_FALSE(destroyed.load());
    EXPECT_EQ(pinned->name(), QStringLiteral("pinned"));
    int ran = 0;
    // The call blocks until the block has run, so a plain int is enough for the count.
    pinned->performAndWait([&] { ++ran; });
    EXPECT_EQ(ran, 1);

    // Assigning an empty Lock releases the pin. It must come before join(), or this thread would
    // wait for a destroyer that waits for this lock.
    pinned = {};
    destroyer.join();
    EXPECT_TRUE(destroyed.load());
}

TEST(ContextLivenessTest, completions_racing_with_destruction_never_touch_a_dead_context)
{
    // Many threads lock, use and release while the owner destroys the
    // context; under the sanitizer any use after destruction is reported.
    for (int round = 0; round < 20; ++round) {
        auto context = std::make_unique<ManagedObjectContext>(ManagedObjectContextConcurrencyType::PrivateQueue);
        const ManagedObjectContext::WeakRef ref = context->weakRef();
        std::atomic<int> used = 0;
        std::vector<std::thread> completions;
        for (int t = 0; t < 4; ++t) {
            completions.emplace_back([ref, &used] {
                for (int i = 0; i < 50; ++i) {
                    // The lock lives for the whole body of the if, so the context cannot go away
                    // between the check and name().
                    if (ManagedObjectContext::WeakRef::Lock c = ref.lock()) {
                        (void)c->name().size();
                        ++used;
                    }
                }
            });
        }
        // Depending on timing, lock() succeeds many times or not at all, so the count can be
        // anything from 0 to 4 * 50 = 200.
        context.reset();
        for (std::thread& t : completions)
            t.join();
        EXPECT_FALSE(ref.isAlive());
        EXPECT_LE(used.load(), 200);
    }
}

TEST(ContextLivenessTest, queued_blocks_of_a_destroyed_context_are_dropped)
{
    auto context = std::make_unique<ManagedObjectContext>(ManagedObjectContextConcurrencyType::PrivateQueue);
    const ManagedObjectContext::WeakRef ref = context->weakRef();
    std::atomic<bool> started = false;
    std::atomic<bool> release = false;
    std::atomic<int> ran = 0;
    // The first block holds the queue, so the second is still waiting when
    // the context's destruction begins.
    context->perform([&] {
        ++ran;
        started = true;
        EXPECT_TRUE(testsupport::waitUntil([&] { return release.load(); }));
    });
    // After the move below, only the waiting block owns the token. Its expiry proves that the
    // block itself was destroyed, not merely that it has not run yet.
    auto token = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = token;
    context->perform([&ran, token = std::move(token)] { ++ran; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return started.load(); }));
    // Reset on a second thread, because this one still has to set release for the running block.
    std::thread destroyer([&] { context.reset(); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return !ref.isAlive(); }));
    release = true;
    destroyer.join();
    ASSERT_TRUE(testsupport::waitUntil([&] { return watch.expired(); })) << "the queue let go of the waiting block";
    EXPECT_EQ(ran.load(), 1) << "the running block finished; the waiting one was dropped";
}

TEST(ContextLivenessTest, a_block_may_destroy_its_own_context)
{
    // The block shares ownership of the holder, so the holder outlives the context that the block
    // resets through it.
    auto owner = std::make_shared<std::unique_ptr<ManagedObjectContext>>(
        std::make_unique<ManagedObjectContext>(ManagedObjectContextConcurrencyType::PrivateQueue));
    const ManagedObjectContext::WeakRef ref = (*owner)->weakRef();
    std::atomic<bool> done = false;
    (*owner)->perform([owner, &done] {
        // The destructor runs inside a block of the context's own queue. If it waited for that
        // block to end it would wait for itself, and done would stay false.
        owner->reset();
        done = true;
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return done.load(); }));
    EXPECT_FALSE(ref.isAlive());
}
