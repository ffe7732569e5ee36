// Completions of the metadata fetcher reach the entry's context only while
// it exists; one that arrives after the context was destroyed does nothing.

#include "QMCore/EntryContext/QMEntryMetadataFetcher.h"

#include "QMCore/DataModel/tests/QMTestStore.h"
#include "QMCore/Entries/QMEntry.h"
#include "QMCore/Places/QMWeatherServiceClient.h"
#include "QMCore/Transformers/QMArchiveTransformers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// A flag set from any thread, waited for with a generous bound against hangs.
class StartSignal {
public:
    void set()
    {
        std::lock_guard guard(m_lock);
        ++m_count;
        m_changed.notify_all();
    }
    bool waitFor()
    {
        std::unique_lock lock(m_lock);
        // The predicate looks at the count, so a set() that came before the wait is not missed.
        // The result is false when 20 seconds pass without one.
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_count > 0; });
    }
    // A count instead of a plain flag lets a test assert that a callback ran exactly once.
    int count()
    {
        std::lock_guard guard(m_lock);
        return m_count;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_count = 0;
};

// Holds every request's work until released.
class HeldWorkWithStartSignal {
public:
    HeldWorkWithStartSignal()
    {
        // The hook is static and so applies to every fetcher while this object lives. The work
        // ignores cancellation, so only release() ends it: a test must release before it waits for
        // the fetcher, or it would block for good.
        QMEntryMetadataFetcher::setOperationWork([this](const QMEntryMetadataFetcher::Request&,
                                                        const std::function<bool()>&) {
            // Signalled before blocking, which tells the test that an operation is now inside its
            // work and will stay there.
            started.set();
            std::unique_lock lock(m_lock);
            m_changed.wait(lock, [&] { return m_released; });
        });
    }
    // Releasing here as well lets a held operation finish when a failed ASSERT leaves the test
    // early.
    ~HeldWorkWithStartSignal()
    {
        release();
        QMEntryMetadataFetcher::setOperationWork({});
    }
    void release()
    {
        std::lock_guard guard(m_lock);
        m_released = true;
        m_changed.notify_all();
    }
    StartSignal started;

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_released = false;
};

// Keeps the callbacks of the one lookup it is asked for.
class HeldWeatherClient : public QMWeatherServiceClient {
public:
    // Answers nothing by itself. The test calls one of the stored callbacks later, once the
    // context's fate is settled.
    void weather(double, double, const QDateTime&, Success onSuccess, Failure onFailure) override
    {
        success = std::move(onSuccess);
        failure = std::move(onFailure);
    }
    Success success;
    Failure failure;
};

class QMEntryMetadataFetcherLifetimeTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        QMRegisterValueTransformers();
        context = store.newPrivateContext();
        // The entry belongs to a private context, so it is inserted on that context's queue. The
        // fetcher is made there too, since its constructor takes the entry.
        context->performAndWait([&] {
            QMEntry* entry = QMEntry::insertInManagedObjectContext(context.get());
            ASSERT_NE(entry, nullptr);
            fetcher = std::make_shared<QMEntryMetadataFetcher>(entry);
        });
        // A failed ASSERT inside the lambda leaves only the lambda, so SetUp has to check the
        // result again.
        ASSERT_TRUE(fetcher);
    }

    bool destroysContext() const { return GetParam(); }
    // The case's context fate, decided while a completion is still pending.
    void settleContext()
    {
        // The fixture holds the fetcher separately, so it outlives the context and can still
        // receive a late completion.
        if (destroysContext())
            context.reset();
    }

    // Members are destroyed in reverse order: the fetcher goes first, then the context, then the
    // store the context came from.
    QMTestStore store;
    std::unique_ptr<QMManagedObjectContext> context;
    std::shared_ptr<QMEntryMetadataFetcher> fetcher;
};

TEST_P(QMEntryMetadataFetcherLifetimeTest, queued_request_callback_runs_only_while_the_context_lives)
{
    HeldWorkWithStartSignal work;
    StartSignal callback;
    fetcher->fetchCurrentLocationAndWeather(QDateTime::currentDateTimeUtc(), false, [&] { callback.set(); });
    // Without this wait the context could be settled before the request had started, and the test
    // would cover a different case.
    ASSERT_TRUE(work.started.waitFor());

    settleContext();
    work.release();
    // Once this returns, completions have been handed on. Without it, a count of 0 below could
    // merely mean that it was read too early.
    fetcher->waitUntilAllOperationsAreFinished();

    if (destroysContext()) {
        EXPECT_EQ(callback.count(), 0);
    } else {
        EXPECT_TRUE(callback.waitFor());
        // The empty block takes its turn on the context's queue, giving a wrongly repeated
        // callback the chance to run before the count is compared.
        context->performAndWait([] {});
        EXPECT_EQ(callback.count(), 1);
    }
}

TEST_P(QMEntryMetadataFetcherLifetimeTest, weather_completion_runs_only_while_the_context_lives)
{
    for (const bool succeeds : { true, false }) {
        SCOPED_TRACE(succeeds ? "lookup succeeds" : "lookup fails");
        // When the context is destroyed, the first pass leaves none behind, so the second builds a
        // new context, entry and fetcher. Otherwise both passes share the same ones.
        if (!context)
            SetUp();
        auto client = std::make_shared<HeldWeatherClient>();
        StartSignal completion;
        std::optional<QMError> reported;
        fetcher->fetchWeatherFromCoordinate(QMLocationCoordinate2D{ 48.85, 2.35 }, QDateTime::currentDateTimeUtc(),
                                            client, [&](const std::optional<QMError>& error) {
                                                reported = error;
                                                completion.set();
                                            });
        // Nothing waits here, so the fetcher has to hand its callbacks to the client before the
        // fetch call returns.
        ASSERT_TRUE(client->success && client->failure);

        settleContext();
        // A lookup that finds no record still counts as a success, so the completion is expected
        // without an error.
        if (succeeds)
            client->success(nullptr);
        else
            client->failure(QMError(QStringLiteral("TestDomain"), 3));

        if (destroysContext()) {
            EXPECT_EQ(completion.count(), 0);
        } else {
            ASSERT_TRUE(completion.waitFor());
            // An error is expected only from the failing pass, and code 3 shows that it is the
            // lookup's own error passed through.
            EXPECT_EQ(reported.has_value(), !succeeds);
            if (reported) {
                EXPECT_EQ(reported->code(), 3);
            }
        }
    }
}

// Bool() supplies false and true, so each test runs once per context fate, and the generator puts
// that fate into the test's name.
INSTANTIATE_TEST_SUITE_P(ContextFate, QMEntryMetadataFetcherLifetimeTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "context_destroyed" : "context_alive");
                         });

} // namespace
