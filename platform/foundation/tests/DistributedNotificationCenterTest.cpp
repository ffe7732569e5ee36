// Distributed notifications: own and other processes' posts, executors and removed observers,
// refused user info, and no session bus.
#include "platform/foundation/Notifications/DistributedNotificationCenter.h"

#include "platform/testsupport/SelfProcess.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

using platform::DistributedNotification;
using platform::DistributedNotificationCenter;
using platform::DistributedNotificationSenders;
using platform::ObserverToken;

namespace {

// Runs the main thread's event loop until `done` or the (generous) timeout.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 30000)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// Keeps the notifications an observer received.
struct Inbox {
    std::mutex mutex;
    std::vector<DistributedNotification> received;
    std::vector<QThread*> threads;

    DistributedNotificationCenter::Block block()
    {
        return [this](const DistributedNotification& n) {
            std::lock_guard lock(mutex);
            received.push_back(n);
            threads.push_back(QThread::currentThread());
        };
    }
    size_t count()
    {
        std::lock_guard lock(mutex);
        return received.size();
    }
};

QString uniqueName(const char* label)
{
    return QStringLiteral("com.fernwright.quillmark.test.%1.%2.%3")
        .arg(QString::fromLatin1(label))
        .arg(::getpid())
        .arg(QDateTime::currentMSecsSinceEpoch());
}

class DistributedNotificationCenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "no session bus (the test suite normally runs under dbus-run-session)";
        ASSERT_TRUE(center().isConnected()) << "a session bus address is set but the connection failed";
    }
    static DistributedNotificationCenter& center() { return DistributedNotificationCenter::defaultCenter(); }
};

} // namespace

TEST_F(DistributedNotificationCenterTest, own_notifications_arrive_with_their_user_info_on_the_main_thread)
{
    const QString name = uniqueName("own");
    Inbox any;
    Inbox othersOnly;
    Inbox otherName;
    ObserverToken anyToken = center().addObserver(name, {}, any.block());
    ObserverToken othersToken
        = center().addObserver(name, {}, othersOnly.block(), DistributedNotificationSenders::OtherProcesses);
    ObserverToken otherNameToken = center().addObserver(name + QStringLiteral(".other"), {}, otherName.block());

    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1'700'000'123'456, Qt::UTC);
    const QVariantMap info {
        { QStringLiteral("text"), QStringLiteral("Grüße 🎉") },
        { QStringLiteral("negative"), qint64(-5) },
        { QStringLiteral("huge"), std::numeric_limits<quint64>::max() },
        { QStringLiteral("real"), 2.5 },
        { QStringLiteral("flag"), true },
        { QStringLiteral("data"), QByteArray("\0\1\xff", 3) },
        { QStringLiteral("date"), when },
        { QStringLiteral("list"), QVariantList { qint64(1), QStringLiteral("two"), QVariantList {} } },
        { QStringLiteral("map"),
            QVariantMap { { QStringLiteral("inner"), QVariantMap {} }, { QStringLiteral("when"), when } } },
    };
    // Posted from another thread: delivery still happens on the main thread.
    std::thread poster([&] { EXPECT_TRUE(center().postNotification(name, info).ok()); });
    poster.join();

    ASSERT_TRUE(spinUntil([&] { return any.count() == 1; }));
    const DistributedNotification& received = any.received.front();
    EXPECT_EQ(received.name, name);
    EXPECT_EQ(received.senderProcessIdentifier, qint64(::getpid()));
    EXPECT_TRUE(received.fromThisProcess);
    EXPECT_EQ(received.userInfo, info);
    EXPECT_EQ(received.userInfo.value(QStringLiteral("huge")).metaType(), QMetaType::fromType<quint64>());
    EXPECT_EQ(any.threads.front(), QCoreApplication::instance()->thread());

    // Both filtered observers had the same chance: the bus delivers one signal.
    EXPECT_EQ(othersOnly.count(), 0u);
    EXPECT_EQ(otherName.count(), 0u);
}

TEST_F(DistributedNotificationCenterTest, observers_with_an_executor_and_removed_observers)
{
    const QString name = uniqueName("executor");
    std::vector<std::function<void()>> handed;
    Inbox viaExecutor;
    Inbox removed;
    Inbox witness;
    ObserverToken executorToken = center().addObserver(
        name, [&](std::function<void()> block) { handed.push_back(std::move(block)); }, viaExecutor.block());
    ObserverToken removedToken = center().addObserver(name, {}, removed.block());
    ObserverToken witnessToken = center().addObserver(name, {}, witness.block());

    ASSERT_TRUE(center().postNotification(name).ok());
    removedToken.reset(); // before the signal is dispatched
    ASSERT_TRUE(spinUntil([&] { return witness.count() == 1; }));

    EXPECT_EQ(removed.count(), 0u);
    EXPECT_EQ(viaExecutor.count(), 0u);
    ASSERT_EQ(handed.size(), 1u);
    handed.front()();
    EXPECT_EQ(viaExecutor.count(), 1u);
    EXPECT_TRUE(viaExecutor.received.front().userInfo.isEmpty());
}

TEST_F(DistributedNotificationCenterTest, notifications_from_another_process_reach_all_observers)
{
    const QString name = uniqueName("cross");
    Inbox any;
    Inbox othersOnly;
    ObserverToken anyToken = center().addObserver(name, {}, any.block());
    ObserverToken othersToken
        = center().addObserver(name, {}, othersOnly.block(), DistributedNotificationSenders::OtherProcesses);

    const testsupport::SelfRun child
        = testsupport::runSelf(QStringLiteral("DistributedNotificationHelper.DISABLED_post"),
            { { QStringLiteral("QM_TEST_DNC_POST"), name } });
    ASSERT_TRUE(child.helperPassed()) << child.output.toStdString();

    ASSERT_TRUE(spinUntil([&] { return any.count() == 1 && othersOnly.count() == 1; }));
    for (Inbox* inbox : { &any, &othersOnly }) {
        const DistributedNotification& received = inbox->received.front();
        EXPECT_EQ(received.name, name);
        EXPECT_FALSE(received.fromThisProcess);
        EXPECT_NE(received.senderProcessIdentifier, qint64(::getpid()));
        EXPECT_EQ(received.senderProcessIdentifier, child.processIdentifier);
        EXPECT_EQ(received.userInfo,
            (QVariantMap { { QStringLiteral("from"), QStringLiteral("child") }, { QStringLiteral("n"), qint64(7) } }));
    }
}

TEST(DistributedNotificationCenter, user_info_outside_the_property_list_types_is_refused)
{
    DistributedNotificationCenter& center = DistributedNotificationCenter::defaultCenter();
    QVariant deep = QVariantList {};
    for (int i = 0; i < 20; ++i)
        deep = QVariantList { deep };
    const QVariantMap cases[] = {
        { { QStringLiteral("null"), QVariant() } },
        { { QStringLiteral("url"), QUrl(QStringLiteral("https://example.com")) } },
        { { QStringLiteral("int keys"), QVariant::fromValue(QMap<int, QString> { { 1, QStringLiteral("x") } }) } },
        { { QStringLiteral("bad date"), QDateTime() } },
        { { QStringLiteral("deep"), deep } },
    };
    for (const QVariantMap& info : cases) {
        const QMStatus status = center.postNotification(QStringLiteral("com.fernwright.quillmark.test.invalid"), info);
        ASSERT_FALSE(status.ok()) << info.firstKey().toStdString();
        EXPECT_TRUE(status.error().is(QMCocoaErrorDomain, QMPropertyListWriteInvalidError))
            << info.firstKey().toStdString();
    }
}

TEST(DistributedNotificationCenter, without_a_session_bus_everything_is_a_silent_no_op)
{
    struct Case {
        const char* what;
        QString address; // null: variable removed
    };
    const Case cases[] = {
        { "no bus address", QString() },
        { "unreachable bus", QStringLiteral("unix:path=/nonexistent/quillmark-test-bus") },
    };
    for (const Case& c : cases) {
        const testsupport::SelfRun child
            = testsupport::runSelf(QStringLiteral("DistributedNotificationHelper.DISABLED_noBus"),
                { { QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), c.address },
                    { QStringLiteral("QM_TEST_DNC_NO_BUS"), QStringLiteral("1") } });
        EXPECT_TRUE(child.helperPassed()) << c.what << "\n" << child.output.toStdString();
    }
}

// Helpers run as child processes by the tests above.

TEST(DistributedNotificationHelper, DISABLED_post)
{
    const QString name = qEnvironmentVariable("QM_TEST_DNC_POST");
    if (name.isEmpty())
        GTEST_SKIP() << "helper for notifications_from_another_process_reach_all_observers";
    DistributedNotificationCenter& center = DistributedNotificationCenter::defaultCenter();
    ASSERT_TRUE(center.isConnected());
    EXPECT_TRUE(
        center
            .postNotification(name, { { QStringLiteral("from"), QStringLiteral("child") }, { QStringLiteral("n"), 7 } })
            .ok());
}

TEST(DistributedNotificationHelper, DISABLED_noBus)
{
    if (qEnvironmentVariableIsEmpty("QM_TEST_DNC_NO_BUS"))
        GTEST_SKIP() << "helper for without_a_session_bus_everything_is_a_silent_no_op";
    DistributedNotificationCenter& center = DistributedNotificationCenter::defaultCenter();
    EXPECT_FALSE(center.isConnected());
    int calls = 0;
    ObserverToken token = center.addObserver(QString(), {}, [&](const DistributedNotification&) { ++calls; });
    EXPECT_TRUE(center
                    .postNotification(QStringLiteral("com.fernwright.quillmark.test.nobus"),
                        { { QStringLiteral("k"), QStringLiteral("v") } })
                    .ok());
    spinUntil([] { return false; }, 200);
    EXPECT_EQ(calls, 0);
    center.removeObserver(token);
    EXPECT_FALSE(token.isValid());
}
