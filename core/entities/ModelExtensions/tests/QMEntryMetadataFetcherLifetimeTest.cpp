// Work of the metadata fetcher that outlives the entry's context: it still
// finishes, its callbacks run once, and nothing reaches the dead context.

#include "core/entities/Entries/Metadata/QMEntryMetadataFetcher.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/ModelExtensions/QMEntryWeatherOperationError.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Weather/QMWeatherServiceClient.h"
#include "core/model/Transformers/QMArchiveTransformers.h"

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
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_count > 0; });
    }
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
        QMEntryMetadataFetcher::setOperationWork(
            [this](const QMEntryMetadataFetcher::Request&, const std::function<bool()>&) {
                started.set();
                std::unique_lock lock(m_lock);
                m_changed.wait(lock, [&] { return m_released; });
            });
    }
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

// Keeps the callbacks of the one lookup it is asked for (asked on the
// entry's context queue, read by the test thread).
class HeldWeatherClient : public QMWeatherServiceClient {
public:
    void weather(double, double, const QDateTime&, Success onSuccess, Failure onFailure) override
    {
        {
            std::lock_guard guard(lock);
            success = std::move(onSuccess);
            failure = std::move(onFailure);
        }
        asked.set();
    }
    std::mutex lock;
    Success success;
    Failure failure;
    StartSignal asked;
};

class QMEntryMetadataFetcherLifetimeTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        QMRegisterValueTransformers();
        context = store.newPrivateContext();
        context->performAndWait([&] {
            QMEntry* entry = QMEntry::insertInManagedObjectContext(context.get());
            ASSERT_NE(entry, nullptr);
            fetcher = std::make_shared<QMEntryMetadataFetcher>(entry);
            auto* place = static_cast<QMLocation*>(QMLocation::insertInManagedObjectContext(context.get()));
            place->setLatitudeValue(48.85);
            place->setLongitudeValue(2.35);
            entry->setLocation(place, false, true);
            entry->setCreationDate(QDateTime::currentDateTimeUtc().addSecs(-3600));
        });
        ASSERT_TRUE(fetcher);
    }

    bool destroysContext() const { return GetParam(); }
    // The case's context fate, decided while a completion is still pending.
    void settleContext()
    {
        if (destroysContext())
            context.reset();
    }

    QMTestStore store;
    std::unique_ptr<QMManagedObjectContext> context;
    std::shared_ptr<QMEntryMetadataFetcher> fetcher;
};

// The caller's callback belongs to the caller, not to the entry: it runs
// once whether or not the entry's context survived the capture.
TEST_P(QMEntryMetadataFetcherLifetimeTest, queued_request_callback_runs_once_whatever_the_context_fate)
{
    HeldWorkWithStartSignal work;
    StartSignal callback;
    fetcher->fetchCurrentLocationAndWeather(QDateTime::currentDateTimeUtc(), false, [&] { callback.set(); });
    ASSERT_TRUE(work.started.waitFor());

    settleContext();
    work.release();
    fetcher->waitUntilAllOperationsAreFinished();

    ASSERT_TRUE(callback.waitFor());
    EXPECT_EQ(callback.count(), 1);
    EXPECT_FALSE(fetcher->hasQueuedOperations());
}

// A lookup that answers after the context died writes nothing (the entry
// is gone with it) and reports the missing context; a failure reports the
// service's error either way.
TEST_P(QMEntryMetadataFetcherLifetimeTest, weather_completion_reports_what_became_of_the_lookup)
{
    for (const bool succeeds : { true, false }) {
        SCOPED_TRACE(succeeds ? "lookup succeeds" : "lookup fails");
        if (!context)
            SetUp();
        auto client = std::make_shared<HeldWeatherClient>();
        StartSignal completion;
        std::mutex reportedLock;
        std::optional<QMError> reported;
        fetcher->fetchWeatherFromCoordinate(QMLocationCoordinate2D { 48.85, 2.35 }, QDateTime::currentDateTimeUtc(),
            client, [&](const std::optional<QMError>& error) {
                {
                    std::lock_guard guard(reportedLock);
                    reported = error;
                }
                completion.set();
            });
        ASSERT_TRUE(client->asked.waitFor());

        settleContext();
        QMWeatherServiceClient::Success success;
        QMWeatherServiceClient::Failure failure;
        {
            std::lock_guard guard(client->lock);
            success = client->success;
            failure = client->failure;
        }
        if (succeeds)
            success(nullptr);
        else
            failure(QMError::fromRecord(QStringLiteral("TestDomain"), 3));

        ASSERT_TRUE(completion.waitFor());
        fetcher->waitUntilAllOperationsAreFinished();
        EXPECT_EQ(completion.count(), 1);
        std::lock_guard guard(reportedLock);
        if (!succeeds) {
            ASSERT_TRUE(reported.has_value());
            EXPECT_EQ(reported->code(), 3);
        } else if (destroysContext()) {
            ASSERT_TRUE(reported.has_value());
            EXPECT_EQ(reported->domain(), QMEntryWeatherOperationErrorDomain);
            EXPECT_EQ(reported->code(), int(QMEntryWeatherOperationError::missingEntryManagedObjectContext));
        } else {
            EXPECT_FALSE(reported.has_value());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    ContextFate, QMEntryMetadataFetcherLifetimeTest, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
        return std::string(info.param ? "context_destroyed" : "context_alive");
    });

} // namespace
