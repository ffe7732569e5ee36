// Two real processes on one suite: the child is this program in a helper mode
// (HelperModes.cpp).

#include "platform/defaults/UbiquitousKeyValueStore.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/defaults/tests/HelperProcess.h"
#include "platform/defaults/tests/WaitFor.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueRunner.h"
#include "platform/foundation/Notifications/NotificationCenter.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace platform;
using defaults_test::finishHelper;
using defaults_test::runHelper;
using defaults_test::startHelper;
using defaults_test::uniqueSuiteName;
using defaults_test::waitFor;

namespace {

// The suite as a fresh process reads it: "key=value" per stored key.
QStringList readInFreshProcess(const QString& suite)
{
    // A new process holds no copy of the suite in memory, so what it prints comes from the file
    // and not from this process's state.
    QString output;
    EXPECT_TRUE(runHelper(QStringLiteral("print-suite"), { { "QM_HELPER_SUITE", suite } }, &output))
        << qPrintable(output);
    QStringList values;
    // The child is a test run and may print lines of its own; those without the prefix are
    // skipped. mid(6) cuts the six characters of the prefix, so "VALUE:B=2" becomes "B=2".
    for (const QString& line : output.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("VALUE:")))
            values.append(line.mid(6));
    return values;
}

// The parent has the suite open and has written A before the child adds B, so its next writes may
// start from a copy older than B. Writing that copy back whole would lose B; just the keys changed
// here may be applied to the file.
TEST(UserDefaultsProcesses, a_write_never_erases_keys_another_process_wrote_meanwhile)
{
    const QString name = uniqueSuiteName(QStringLiteral("merge"));
    auto suite = UserDefaults::suite(name);
    suite->setObjectForKey(QStringLiteral("1"), QStringLiteral("A"));

    QString output;
    ASSERT_TRUE(runHelper(
        QStringLiteral("set-strings"), { { "QM_HELPER_SUITE", name }, { "QM_HELPER_PAIRS", "B=2" } }, &output))
        << qPrintable(output);
    // Written straight away, without reading first: this process's copy may
    // not hold B yet, and B must survive anyway.
    suite->setObjectForKey(QStringLiteral("3"), QStringLiteral("C"));
    // A removal has to be merged like a write: it takes out A alone and leaves the child's B in
    // place.
    suite->removeObjectForKey(QStringLiteral("A"));

    // The helper walks a QVariantMap, which is sorted by key, so the lines come in a fixed order
    // and the lists can be compared directly.
    EXPECT_EQ(readInFreshProcess(name), (QStringList { "B=2", "C=3" }));
    // The file is known to hold B by now, but this process may take the child's change into its
    // own copy a little later, hence the polling.
    EXPECT_TRUE(waitFor([&] { return suite->stringForKey(QStringLiteral("B")) == QLatin1String("2"); }));
}

// Two children and this process each add 120 keys to one file, under prefixes that cannot collide.
// One write based on a stale copy would drop keys of the others, and the total would fall short of
// 360.
TEST(UserDefaultsProcesses, concurrent_writers_in_three_processes_lose_no_key)
{
    const QString name = uniqueSuiteName(QStringLiteral("stress"));
    constexpr int kCount = 120;
    auto first = startHelper(QStringLiteral("write-many"),
        { { "QM_HELPER_SUITE", name }, { "QM_HELPER_PREFIX", "first-" },
            { "QM_HELPER_COUNT", QString::number(kCount) } });
    auto second = startHelper(QStringLiteral("write-many"),
        { { "QM_HELPER_SUITE", name }, { "QM_HELPER_PREFIX", "second-" },
            { "QM_HELPER_COUNT", QString::number(kCount) } });
    // The children are started but not yet waited for, so this loop can overlap with their writes.
    auto suite = UserDefaults::suite(name);
    for (int i = 0; i < kCount; ++i)
        suite->setInteger(i, QStringLiteral("parent-%1").arg(i));
    QString output;
    // Both children must have ended before the keys are counted, or keys still to be written would
    // look like lost ones.
    ASSERT_TRUE(finishHelper(*first, &output)) << qPrintable(output);
    ASSERT_TRUE(finishHelper(*second, &output)) << qPrintable(output);

    // Reloads the file, so that the map read next includes the last writes of both children.
    ASSERT_TRUE(suite->synchronize());
    const QVariantMap stored = suite->persistentDomainForName(name);
    EXPECT_EQ(stored.size(), 3 * kCount);
    for (const char* prefix : { "first-", "second-", "parent-" })
        for (int i = 0; i < kCount; ++i)
            EXPECT_EQ(stored.value(QString::fromLatin1(prefix) + QString::number(i)).toInt(), i) << prefix << i;
}

TEST(UserDefaultsProcesses, a_change_by_another_process_is_announced_on_the_chosen_queue)
{
    const QString name = uniqueSuiteName(QStringLiteral("external"));
    auto suite = UserDefaults::suite(name);

    std::atomic<bool> observedOnMain { false };
    // Needs no lock: the callback goes through the main queue's executor, and this thread is the
    // one that pumps that queue below.
    QVariant observedValue;
    auto keyToken = suite->observeKey(QStringLiteral("ext"), DispatchQueue::main().executor(), [&](const QVariant& v) {
        observedValue = v;
        observedOnMain = DispatchQueue::isMainThread();
    });
    std::mutex mutex;
    std::optional<Notification> notification;
    // The empty executor leaves this callback on the thread that noticed the change, so
    // notification is read and written under the mutex, unlike observedValue.
    auto noteToken = NotificationCenter::defaultCenter().addObserver(
        UserDefaultsDidChangeNotification, suite.get(), {}, [&](const Notification& n) {
            std::lock_guard lock(mutex);
            notification = n;
        });

    QString output;
    ASSERT_TRUE(runHelper(
        QStringLiteral("set-strings"), { { "QM_HELPER_SUITE", name }, { "QM_HELPER_PAIRS", "ext=hello" } }, &output))
        << qPrintable(output);

    // Nothing here reads the suite: the change must be noticed on its own.
    ASSERT_TRUE(runMainQueueUntil([&] { return observedValue.isValid(); }, std::chrono::seconds(60)));
    EXPECT_EQ(observedValue.toString(), QStringLiteral("hello"));
    EXPECT_TRUE(observedOnMain.load());
    // The two callbacks arrive on different threads in no fixed order, so having seen the key's
    // value does not mean that the notification is there too.
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(mutex);
        return notification.has_value();
    }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(notification->userInfo.value(UserDefaultsChangedKeysKey).toStringList(), QStringList { "ext" });
    EXPECT_TRUE(notification->userInfo.value(UserDefaultsChangeIsExternalKey).toBool());
}

// A local write is followed by a child's write, and one notification naming the child's key alone
// must result. The store is shared by the whole process, so both keys get unique names.
TEST(UbiquitousKeyValueStoreProcesses, only_changes_of_other_processes_are_announced)
{
    auto& store = UbiquitousKeyValueStore::defaultStore();
    const QString localKey = uniqueSuiteName(QStringLiteral("kvsLocal"));
    const QString remoteKey = uniqueSuiteName(QStringLiteral("kvsRemote"));

    std::mutex mutex;
    std::vector<Notification> received;
    auto token = NotificationCenter::defaultCenter().addObserver(
        UbiquitousKeyValueStoreDidChangeExternallyNotification, &store, {}, [&](const Notification& n) {
            std::lock_guard lock(mutex);
            received.push_back(n);
        });

    store.setObjectForKey(QStringLiteral("mine"), localKey);
    QString output;
    ASSERT_TRUE(runHelper(QStringLiteral("kvs-set"), { { "QM_HELPER_PAIRS", remoteKey + "=theirs" } }, &output))
        << qPrintable(output);
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(mutex);
        return !received.empty();
    }));
    EXPECT_EQ(store.objectForKey(remoteKey).toString(), QStringLiteral("theirs"));
    EXPECT_EQ(store.objectForKey(localKey).toString(), QStringLiteral("mine"));

    std::lock_guard lock(mutex);
    // A second entry would mean that the local write, made earlier, had been announced as well.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(
        received[0].userInfo.value(UbiquitousKeyValueStoreChangedKeysKey).toStringList(), QStringList { remoteKey });
    EXPECT_EQ(received[0].userInfo.value(UbiquitousKeyValueStoreChangeReasonKey).toInt(),
        int(UbiquitousKeyValueStoreServerChange));
}

} // namespace
