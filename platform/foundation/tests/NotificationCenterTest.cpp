// The notification centre: matching, synchronous delivery, executors, changes during a post,
// tokens, concurrent use and the default instance.
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/testsupport/LetTimePass.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using platform::Executor;
using platform::Notification;
using platform::NotificationCenter;
using platform::ObserverToken;

namespace {

// An executor that keeps blocks until the test runs them.
struct ManualExecutor {
    std::deque<std::function<void()>> pending;
    // The returned function keeps a pointer to this object, so the ManualExecutor must outlive the
    // observers that use it. The queue has no lock, so posting and draining belong on one thread.
    Executor executor()
    {
        return [this](std::function<void()> block) { pending.push_back(std::move(block)); };
    }
    void drain()
    {
        while (!pending.empty()) {
            // The block leaves the queue before it runs, so one that posts again appends to a
            // consistent queue and the loop picks up the new entry in the same drain.
            auto block = std::move(pending.front());
            pending.pop_front();
            block();
        }
    }
};

// One worker thread that runs blocks in order.
class WorkerExecutor {
public:
    WorkerExecutor()
        : m_thread([this] { run(); })
    {
    }
    // Stops the worker and waits for it. Blocks already queued still run first, because run()
    // returns only on an empty queue.
    ~WorkerExecutor()
    {
        {
            // The flag changes under the mutex so that it can't slip in between the worker's test
            // of the condition and its going to sleep, which would lose the wake-up and leave
            // join() waiting for good.
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    // Queues from whatever thread calls it and returns without waiting for the block. It holds a
    // pointer to this object, so it must not be called once destruction has begun.
    Executor executor()
    {
        return [this](std::function<void()> block) {
            {
                std::lock_guard lock(m_mutex);
                m_blocks.push_back(std::move(block));
            }
            m_wake.notify_all();
        };
    }
    std::thread::id threadId() const { return m_thread.get_id(); }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stopping || !m_blocks.empty(); });
            // The queue is empty here only when stopping. With two blocks left at shutdown, the
            // loop runs both and returns on the third pass.
            if (m_blocks.empty())
                return;
            auto block = std::move(m_blocks.front());
            m_blocks.pop_front();
            // The lock is released while the block runs, so the block itself or another thread can
            // queue more work without deadlock; it is taken again because wait() needs it held.
            lock.unlock();
            block();
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_blocks;
    bool m_stopping = false;
    // Declared last so that the mutex, condition, queue and flag exist before the thread starts
    // using them in run().
    std::thread m_thread;
};

const QString kSaved = QStringLiteral("QMTestDidSave");
const QString kDeleted = QStringLiteral("QMTestDidDelete");

} // namespace

// An empty name or a null sender in a registration matches anything, and both parts must match for
// a call.
TEST(NotificationCenter, observers_receive_only_matching_names_and_senders)
{
    NotificationCenter center;
    // Senders are told apart by address, not value; both hold 0, so a comparison of contents would
    // mix A with B.
    const int senderA = 0;
    const int senderB = 0;

    struct Observer {
        const char* label;
        QString name;
        const void* object;
        int expectedCalls;
        int calls = 0;
    };
    // Posts below: (saved, A), (saved, B), (deleted, A), (deleted, none).
    std::vector<Observer> observers {
        { "saved from anyone", kSaved, nullptr, 2 },
        { "anything from A", QString(), &senderA, 2 },
        { "saved from A", kSaved, &senderA, 1 },
        { "anything", QString(), nullptr, 4 },
        { "deleted from B", kDeleted, &senderB, 0 },
    };
    // The tokens must live through the posts, since destroying one removes its observer.
    std::vector<ObserverToken> tokens;
    for (Observer& o : observers)
        tokens.push_back(center.addObserver(o.name, o.object, {}, [&o](const Notification&) { ++o.calls; }));

    center.post(kSaved, &senderA);
    center.post(kSaved, &senderB);
    center.post(kDeleted, &senderA);
    center.post(kDeleted);

    for (const Observer& o : observers)
        EXPECT_EQ(o.calls, o.expectedCalls) << o.label;
}

TEST(NotificationCenter, delivers_name_sender_and_user_info_synchronously_on_the_posting_thread)
{
    NotificationCenter center;
    const int sender = 0;
    Notification received;
    std::thread::id calledOn;
    ObserverToken token = center.addObserver(kSaved, nullptr, {}, [&](const Notification& n) {
        received = n;
        calledOn = std::this_thread::get_id();
    });

    const QVariantMap info { { QStringLiteral("count"), 3 },
        { QStringLiteral("ids"), QStringList { QStringLiteral("a") } } };
    std::thread poster([&] { center.post(kSaved, &sender, info); });
    // The id is read before join(), after which the thread object no longer has one. join() also
    // makes the plain variables written by the block visible here.
    const std::thread::id posterId = poster.get_id();
    poster.join();

    EXPECT_EQ(received.name, kSaved);
    EXPECT_EQ(received.object, &sender);
    EXPECT_EQ(received.userInfo, info);
    EXPECT_EQ(calledOn, posterId);
}

TEST(NotificationCenter, observers_with_an_executor_run_there_and_not_during_post)
{
    NotificationCenter center;
    ManualExecutor manual;
    int calls = 0;
    ObserverToken token = center.addObserver(kSaved, nullptr, manual.executor(), [&](const Notification&) { ++calls; });

    center.post(kSaved);
    center.post(kSaved);
    EXPECT_EQ(calls, 0);
    ASSERT_EQ(manual.pending.size(), 2u);
    manual.drain();
    EXPECT_EQ(calls, 2);

    // A call already handed to the executor is dropped once the observer is gone.
    center.post(kSaved);
    token.reset();
    manual.drain();
    EXPECT_EQ(calls, 2);

    WorkerExecutor worker;
    std::promise<std::thread::id> ranOn;
    ObserverToken workerToken = center.addObserver(kDeleted, nullptr, worker.executor(),
        [&](const Notification&) { ranOn.set_value(std::this_thread::get_id()); });
    center.post(kDeleted);
    auto future = ranOn.get_future();
    // The time limit turns a lost call into a failure instead of a hang, and the assertion keeps
    // get() from blocking.
    ASSERT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(future.get(), worker.threadId());
}

TEST(NotificationCenter, observers_removed_or_added_during_a_post_take_effect_at_once)
{
    NotificationCenter center;
    std::vector<QString> calls;
    ObserverToken second;
    ObserverToken self;
    ObserverToken addedLater;

    ObserverToken first = center.addObserver(kSaved, nullptr, {}, [&](const Notification&) {
        calls.push_back(QStringLiteral("first"));
        second.reset(); // not reached yet in this post
        // Without this test the second post would replace the token and register again. The new
        // observer sits out the post that added it and is called from the next one on.
        if (!addedLater.isValid())
            addedLater = center.addObserver(
                kSaved, nullptr, {}, [&](const Notification&) { calls.push_back(QStringLiteral("late")); });
    });
    second = center.addObserver(
        kSaved, nullptr, {}, [&](const Notification&) { calls.push_back(QStringLiteral("second")); });
    self = center.addObserver(kSaved, nullptr, {}, [&](const Notification&) {
        calls.push_back(QStringLiteral("self"));
        self.reset(); // removing itself from inside its own block must not deadlock
    });

    center.post(kSaved);
    EXPECT_EQ(calls, (std::vector<QString> { QStringLiteral("first"), QStringLiteral("self") }));

    calls.clear();
    center.post(kSaved);
    EXPECT_EQ(calls, (std::vector<QString> { QStringLiteral("first"), QStringLiteral("late") }));
}

TEST(NotificationCenter, tokens_remove_on_destruction_and_survive_moves)
{
    NotificationCenter center;
    int calls = 0;
    ObserverToken kept;
    {
        ObserverToken token = center.addObserver(kSaved, nullptr, {}, [&](const Notification&) { ++calls; });
        EXPECT_TRUE(token.isValid());
        // The registration moves to kept, so the end of the scope, which destroys the emptied
        // token, must not remove it.
        kept = std::move(token);
        EXPECT_FALSE(token.isValid());
    }
    center.post(kSaved);
    EXPECT_EQ(calls, 1);

    center.removeObserver(kept);
    EXPECT_FALSE(kept.isValid());
    center.post(kSaved);
    EXPECT_EQ(calls, 1);

    {
        ObserverToken scoped = center.addObserver(kSaved, nullptr, {}, [&](const Notification&) { ++calls; });
    }
    center.post(kSaved);
    EXPECT_EQ(calls, 1);

    // A token that outlives its centre is harmless.
    auto shortLived = std::make_unique<NotificationCenter>();
    ObserverToken orphan = shortLived->addObserver(kSaved, nullptr, {}, [](const Notification&) {});
    shortLived.reset();
    orphan.reset();
    EXPECT_FALSE(orphan.isValid());
}

TEST(NotificationCenter, removal_waits_for_a_call_running_on_another_thread)
{
    NotificationCenter center;
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> blockFinished { false };
    std::atomic<bool> finishedBeforeRemovalReturned { false };

    ObserverToken token = center.addObserver(kSaved, nullptr, {}, [&](const Notification&) {
        entered.set_value();
        released.wait();
        blockFinished = true;
    });
    std::thread poster([&] { center.post(kSaved); });
    entered.get_future().wait();

    // Removal blocks until the call ends, so it needs its own thread: this one must stay free to
    // release the block. Reading the flag right after reset() shows whether the block had finished
    // by then.
    std::thread remover([&] {
        token.reset();
        finishedBeforeRemovalReturned = blockFinished.load();
    });
    // Give a faulty removal time to return early; a sound one cannot.
    testsupport::letTimePassBlocked(std::chrono::milliseconds(100));
    // Must come before the joins: both threads depend on the block ending.
    release.set_value();
    remover.join();
    poster.join();
    EXPECT_TRUE(finishedBeforeRemovalReturned);
}

TEST(NotificationCenter, concurrent_posts_and_registrations_lose_nothing)
{
    NotificationCenter center;
    constexpr int kThreads = 8;
    constexpr int kPostsPerThread = 2000;
    std::atomic<int> saved { 0 };
    std::atomic<int> any { 0 };
    ObserverToken savedToken = center.addObserver(kSaved, nullptr, {}, [&](const Notification&) { ++saved; });
    ObserverToken anyToken = center.addObserver({}, nullptr, {}, [&](const Notification&) { ++any; });

    std::atomic<bool> stop { false };
    // Registers and removes an observer in a loop so that posts meet a changing list. Its block
    // counts nothing, so the totals stay predictable.
    std::thread churn([&] {
        while (!stop) {
            ObserverToken transient = center.addObserver(kSaved, nullptr, {}, [](const Notification&) {});
            transient.reset();
        }
    });
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied so that the thread doesn't read the changing loop variable; its address then
        // serves as a sender that no observer filters on.
        posters.emplace_back([&, t] {
            for (int i = 0; i < kPostsPerThread; ++i)
                center.post(i % 2 == 0 ? kSaved : kDeleted, &t, { { QStringLiteral("i"), i } });
        });
    }
    for (std::thread& poster : posters)
        poster.join();
    stop = true;
    churn.join();

    // 8 threads of 2000 posts make 16000, and the even-numbered half, 8000, carry the saved name.
    // Delivery is synchronous, so the counts are final after the joins.
    EXPECT_EQ(saved.load(), kThreads * kPostsPerThread / 2);
    EXPECT_EQ(any.load(), kThreads * kPostsPerThread);
}

TEST(NotificationCenter, default_center_is_one_shared_instance)
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    EXPECT_EQ(&center, &NotificationCenter::defaultCenter());
    int calls = 0;
    // The default centre outlives this test, so the token, declared after calls, must remove the
    // observer before calls goes out of scope.
    ObserverToken token = center.addObserver(kSaved, nullptr, {}, [&](const Notification&) { ++calls; });
    NotificationCenter::defaultCenter().post(kSaved);
    EXPECT_EQ(calls, 1);
}
