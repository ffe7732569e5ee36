// A caller that waits for a sync pass hears the end of it as soon as every
// kind of work it waits for is done, even when there is nothing to do: the
// engine runs its real collaborators against the fake server, and the
// observers' clock never moves, so a completion that only the time-out
// could bring never comes.

#include "core/sync/Sync/tests/QMSyncEngineDevice.h"

#include "platform/dispatch/DispatchQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

using testsupport::QMFakeSyncServer;

namespace engine_completion_test {

class QMSyncEngineCompletion : public ::testing::Test {
protected:
    QMSyncEngineCompletion()
    {
        session = QMWebSession { server.baseURL(),
            QMWebAuthToken { engine_device_test::kDeviceUserID, QString::fromLatin1(QMFakeSyncServer::defaultToken),
                std::nullopt } };
        QMWebClient::clientForWebSession(session)->addCertificateAuthorities({ QMFakeSyncServer::certificate() });
    }

    // Lets the engine and the main queue work, the clock standing still,
    // until `done` holds or nothing moves any more.
    template <typename Done> void workWithoutTime(engine_device_test::Device& device, Done done)
    {
        for (int round = 0; round < 20 && !done(); ++round) {
            device.settle(0);
            platform::DispatchQueue::drainMainQueue();
        }
    }

    QMFakeSyncServer server;
    QMWebSession session;
};

} // namespace engine_completion_test

using namespace engine_completion_test;

TEST_F(QMSyncEngineCompletion, a_pass_with_nothing_to_do_completes_without_the_time_out)
{
    struct Case {
        const char* name;
        bool journals;
        bool entries;
    };
    const std::vector<Case> cases = {
        { "entry pass", false, true },
        { "journal pass", true, false },
        { "journal and entry pass", true, true },
    };
    engine_device_test::Device device(session, crypto_test::newPair());
    ASSERT_TRUE(device.engine->start().ok());
    device.settle(0);
    for (const Case& c : cases) {
        std::atomic<int> calls = 0;
        std::optional<QMSyncCompletionHelperStatus> status;
        device.engine->trackCompletion(
            [&] {
                if (c.journals)
                    device.engine->syncJournalsNow(false);
                if (c.entries)
                    device.engine->syncEntriesNow(std::nullopt, std::nullopt);
            },
            [&](QMSyncCompletionHelperStatus answer) {
                status = answer;
                ++calls;
            });
        workWithoutTime(device, [&] { return calls.load() > 0; });
        ASSERT_EQ(calls.load(), 1) << c.name << ": the pass never reported its end";
        EXPECT_EQ(*status, QMSyncCompletionHelperStatus::noData) << c.name;
    }
}
