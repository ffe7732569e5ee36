// The entry link observer: timing decides opening or a notice, other entries keep it waiting.
#include "Quillmark/Links/QMXEntryURLObserver.h"
#include "Quillmark/Shell/QMXUserNotificationCenterDelegate.h"

#include "QMXKit/Foundation/tests/FakeNotificationServer.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace entryurlobservertest {

// Runs the work that a save leaves queued. One round may queue more for the next, such as an
// insertion handled on the main queue that posts an event, so four rounds are made before a test
// checks its results.
void settle()
{
    for (int i = 0; i < 4; ++i) {
        platform::DispatchQueue::drainMainQueue();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// A fixed start in UTC: the tests move the clock by hand, so no result depends on the real time or
// the machine's zone.
const QDateTime linkTime = QDateTime(QDate(2026, 5, 1), QTime(9, 0), QTimeZone::utc());

class QMXEntryURLObserverTest : public testing::Test {
protected:
    void SetUp() override
    {
        // These callbacks capture the fixture, so the environment must not outlive it; TearDown
        // replaces it with an empty one.
        QMXEntryURLObserver::Environment environment;
        environment.now = [this] { return now; };
        environment.dispatch = [this](const QUrl& url) { dispatched << url; };
        // Body and identifier are joined into one string, as in "Your entry is now
        // available.|ENTRY2", so a single comparison checks both.
        environment.postNotification
            = [this](const QString& body, const QString& entryID) { notices << (body + '|' + entryID); };
        environment.ensureNotificationSettings = [this] { ++permissionsAsked; };
        environment.mainContext = [this]() -> platform::ManagedObjectContext* { return &store.mainContext(); };
        QMXEntryURLObserver::setEnvironment(environment);
    }
    void TearDown() override
    {
        // The waits end first, while their callbacks are still set. Settling comes last, so that
        // work already queued runs before the store and lists are destroyed.
        QMXEntryURLObserver::removeAll();
        QMXEntryURLObserver::setEnvironment({});
        settle();
    }
    void insertEntry(const QString& uuid)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
        // The identifier is set before the save, so the saved entry already carries the one a link
        // waits for.
        entry->setUuid(uuid);
        QMTestStore::save(store.mainContext());
        settle();
    }
    static QUrl link(const QString& entryID) { return QUrl(QStringLiteral("quillmark2://view?entryId=") + entryID); }

    QMTestStore store;
    QDateTime now = linkTime;
    QList<QUrl> dispatched;
    QStringList notices;
    int permissionsAsked = 0;
};

TEST_F(QMXEntryURLObserverTest, the_time_the_entry_takes_decides_between_opening_a_notice_and_nothing)
{
    struct Case {
        const char* title;
        double seconds;
        bool opens;
        bool notice;
    };
    // The two exact cases fix the borders: at 5 seconds the link no longer opens but gives a
    // notice, and at 300 the notice is no longer given. Each limit thus belongs to the later
    // outcome.
    const QList<Case> cases = {
        { "2 seconds", 2, true, false },
        { "exactly 5 seconds", 5.0, false, true },
        { "4 minutes", 240, false, true },
        { "exactly 300 seconds", 300.0, false, false },
        { "6 minutes", 360, false, false },
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        dispatched.clear();
        notices.clear();
        now = linkTime;
        // All cases share one store, so each needs its own identifier, ENTRY1 to ENTRY5; a reused
        // one would already be present when its link is observed.
        const QString id = QStringLiteral("ENTRY%1").arg(++index);
        QMXEntryURLObserver::observeURL(link(id), store.mainContext());
        ASSERT_EQ(QMXEntryURLObserver::waiting().size(), 1);
        // The clock moves between observing and inserting, so the observer sees exactly this wait:
        // 2 seconds becomes 2000 milliseconds.
        now = linkTime.addMSecs(qint64(c.seconds * 1000));
        insertEntry(id);
        EXPECT_EQ(dispatched, c.opens ? QList<QUrl> { link(id) } : QList<QUrl> {});
        EXPECT_EQ(
            notices, c.notice ? QStringList { QStringLiteral("Your entry is now available.|") + id } : QStringList {});
        EXPECT_TRUE(QMXEntryURLObserver::waiting().isEmpty()) << "handled, the observer is gone";
    }
    // Leave is asked once for each observed link, whatever becomes of it: five cases, five
    // requests.
    EXPECT_EQ(permissionsAsked, cases.size());
}

TEST_F(QMXEntryURLObserverTest, other_entries_leave_it_waiting_and_a_link_without_an_entry_is_only_logged)
{
    QMXEntryURLObserver::observeURL(QUrl(QStringLiteral("quillmark2://view?journal=1")), store.mainContext());
    EXPECT_TRUE(QMXEntryURLObserver::waiting().isEmpty());
    EXPECT_EQ(permissionsAsked, 1) << "asked before the link is read";

    QMXEntryURLObserver::observeURL(link(QStringLiteral("AWAITED")), store.mainContext());
    // The same link twice makes two observers; they are not merged, so one insertion later
    // dispatches it twice.
    QMXEntryURLObserver::observeURL(link(QStringLiteral("AWAITED")), store.mainContext());
    insertEntry(QStringLiteral("SOMEONE-ELSE"));
    EXPECT_EQ(QMXEntryURLObserver::waiting().size(), 2);
    EXPECT_TRUE(dispatched.isEmpty());
    // One second is inside the opening limit, so both links are dispatched rather than turned into
    // notices.
    now = linkTime.addSecs(1);
    insertEntry(QStringLiteral("AWAITED"));
    EXPECT_EQ(dispatched.size(), 2) << "each waiting observer is handled on its own";
    EXPECT_TRUE(QMXEntryURLObserver::waiting().isEmpty());
}

TEST(
    QMXUserNotificationCenterDelegate, the_notice_shows_a_second_later_and_its_click_opens_the_entry_unless_it_has_gone)
{
    agenttest::FakeNotificationServer server;
    ASSERT_TRUE(server.isRunning());
    QStringList existing { QStringLiteral("KEPT"), QStringLiteral("GONE") };
    QStringList opened;
    QMXUserNotificationCenterDelegate::Environment environment;
    environment.entryExists = [&](const QString& id) { return existing.contains(id); };
    environment.openEntry = [&](const QString& id) { opened << id; };
    // Shortens the delay for the test, yet leaves it long enough to check that nothing is shown at
    // once.
    environment.delayMilliseconds = 50;
    QMXDesktopNotificationCenter center(QStringLiteral("quillmark"));
    QMXUserNotificationCenterDelegate delegate(environment, &center);

    delegate.postEntryAvailable(QStringLiteral("Your entry is now available."), QStringLiteral("KEPT"));
    delegate.postEntryAvailable(QStringLiteral("Your entry is now available."), QStringLiteral("GONE"));
    settle();
    EXPECT_TRUE(server.shown().isEmpty()) << "not before its time";
    // The 10 seconds are only an upper limit; the wait ends as soon as both notices are shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.shown().size() == 2; }, 10000));
    const agenttest::ShownNotification notice = server.shown().first();
    EXPECT_EQ(notice.body, QStringLiteral("Your entry is now available."));
    EXPECT_TRUE(notice.actions.contains(QStringLiteral("Open")));

    // The entry disappears after its notice is shown, so the test proves that existence is checked
    // at the click and not only when posting.
    existing.removeAll(QStringLiteral("GONE"));
    // The notice of the deleted entry is clicked first. Once the second click has opened KEPT, the
    // first has had its turn too, so a wrongly opened GONE would show in the list.
    server.click(server.shown().at(1).identifier);
    server.click(notice.identifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 10000));
    settle();
    EXPECT_EQ(opened, QStringList { QStringLiteral("KEPT") }) << "the entry deleted meanwhile opens nothing";
    delegate.didReceiveResponse(4242);
    EXPECT_EQ(opened.size(), 1) << "another notification opens nothing";
}

} // namespace entryurlobservertest
