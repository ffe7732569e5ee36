// The reminders manager: empty lists when off, no list when nothing is stored, and round-tripped
// lists.
#include "QMXKit/Reminders/RemindersManager.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "platform/foundation/Notifications/DistributedNotificationCenter.h"
#include "platform/foundation/Archives/KeyedArchive.h"
#include "platform/testsupport/ProcessTimeZone.h"
#include "platform/testsupport/SelfProcess.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimeZone>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <vector>

namespace {

using Phase = RemindersManagerChange::Phase;

// Each call without an argument makes a new UUID, so no test finds values that another test
// stored. If the suite can't be created, the failure is recorded here and null comes back.
std::shared_ptr<QMXPrefs> prefsOnFreshSuite(const QString& suite = QUuid::createUuid().toString(QUuid::Id128))
{
    QMResult<std::shared_ptr<QMXPrefs>> prefs = QMPrefsAbstract::createWithSuiteName<QMXPrefs>(
        QStringLiteral("kit-reminders-") + suite, QStringLiteral("QM"));
    EXPECT_TRUE(prefs.ok());
    return prefs ? *prefs : nullptr;
}

// The defaults give an enabled daily reminder. The sorting test passes recurrence 0 for one that
// has no day to fall on. No identifier is set here, so the tests read it back from the object
// instead of assuming a value.
std::shared_ptr<QMReminder> reminderAt(
    int hour, int minute, qint64 recurrence = QMReminderRecurrenceEveryDay, bool enabled = true)
{
    auto reminder = std::make_shared<QMReminder>();
    reminder->setHour(hour);
    reminder->setMinute(minute);
    reminder->setRecurrence(recurrence);
    reminder->setEnabled(enabled);
    return reminder;
}

// Comparing identifiers checks both which reminders a list holds and their order, and a mismatch
// prints as two short string lists.
QStringList identifiers(const QMReminderList& list)
{
    QStringList ids;
    for (const auto& reminder : list)
        ids << reminder->identifier();
    return ids;
}

// Waits by running an event loop, since notices are delivered only while events are processed. The
// condition is tested at once and then every 5 ms, so it may be called many times and must have no
// side effects. The last call decides the result, so a condition met just as time runs out still
// counts.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 20000)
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
    // The loop is the receiver, so when the wait ends early the pending timeout goes away with it.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// Everything posted before (by earlier tests too) has arrived once a marker
// posted now comes back: the bus keeps one sender's order.
void drainEarlierNotifications()
{
    auto& center = platform::DistributedNotificationCenter::defaultCenter();
    // The UUID keeps a marker from another run on the same bus from being taken for this one.
    const QString marker
        = QStringLiteral("com.fernwright.quillmark.test.marker.") + QUuid::createUuid().toString(QUuid::Id128);
    bool arrived = false;
    // The observer has to be in place before the post below, or the marker could pass unseen. It
    // writes to a local variable, so the token is kept in this function too.
    platform::ObserverToken token
        = center.addObserver(marker, {}, [&](const platform::DistributedNotification&) { arrived = true; });
    // A fatal assertion needs a function returning void, and it leaves only this helper, not the
    // test that called it.
    ASSERT_TRUE(center.postNotification(marker).ok());
    ASSERT_TRUE(spinUntil([&] { return arrived; }));
}

// One write gives this whole sequence, whichever value was written: the list's pair is nested
// inside the pair for the switch. The vectors are compared element by element, so a changed order
// fails as surely as a lost notice.
const std::vector<RemindersManagerChange> kNoticeOrder {
    { RemindersManager::remindersAreEnabledKey, Phase::WillChange },
    { RemindersManager::remindersKey, Phase::WillChange },
    { RemindersManager::remindersKey, Phase::DidChange },
    { RemindersManager::remindersAreEnabledKey, Phase::DidChange },
};

} // namespace

// GoogleTest finds this by argument-dependent lookup, so it stands outside the unnamed namespace,
// beside the type it prints. Failures then read "will" or "did" and the key instead of raw bytes.
void PrintTo(const RemindersManagerChange& change, std::ostream* os)
{
    *os << (change.phase == Phase::WillChange ? "will " : "did ") << change.key.toStdString();
}

TEST(RemindersManager, switched_off_answers_empty_lists_whatever_is_stored)
{
    auto prefs = prefsOnFreshSuite();
    RemindersManager manager(*prefs);
    ASSERT_TRUE(manager.setReminders({ reminderAt(8, 0), reminderAt(21, 0) }));
    manager.setRemindersAreEnabled(false);

    // Off is a list that is present but empty, unlike the missing list of the next test. The
    // presence check also guards the dereference below.
    ASSERT_TRUE(manager.enabledReminders().has_value());
    EXPECT_TRUE(manager.enabledReminders()->isEmpty());
    EXPECT_TRUE(manager.sortedEnabledReminders().isEmpty());
    // The switch filters only the enabled lists; reminders() still returns both stored entries.
    EXPECT_EQ(manager.reminders()->size(), 2);
}

TEST(RemindersManager, switched_on_with_nothing_stored_answers_no_list)
{
    auto prefs = prefsOnFreshSuite();
    RemindersManager manager(*prefs);
    manager.setRemindersAreEnabled(true);

    EXPECT_FALSE(manager.reminders().has_value());
    EXPECT_FALSE(manager.enabledReminders().has_value());
    // The sorted form has no way to say "no list", so a missing list comes out as an empty one.
    EXPECT_TRUE(manager.sortedEnabledReminders().isEmpty());

    // An empty stored list is a list (a migration counts it as done).
    ASSERT_TRUE(manager.setReminders({}));
    ASSERT_TRUE(manager.reminders().has_value());
    EXPECT_TRUE(manager.reminders()->isEmpty());
}

TEST(RemindersManager, stored_list_round_trips_and_enabled_keeps_the_stored_order)
{
    auto prefs = prefsOnFreshSuite();
    RemindersManager manager(*prefs);
    manager.setRemindersAreEnabled(true);
    // The times are deliberately out of order and the middle entry is disabled. The enabled list
    // must be 21:00, then 8:00; sorting by time would turn them round, and skipping the filter
    // would leave three.
    const QMReminderList stored { reminderAt(21, 0), reminderAt(7, 0, QMReminderRecurrenceEveryDay, false),
        reminderAt(8, 0) };
    // The list is const but holds shared pointers, so the reminders themselves can still be
    // changed before they are stored.
    stored[0]->setMessage(QStringLiteral("Evening pages"));
    stored[0]->setTagNames(QStringList { QStringLiteral("evening") });
    ASSERT_TRUE(manager.setReminders(stored));

    // A second object over the same suite reads what the first wrote.
    RemindersManager other(*prefs);
    const std::optional<QMReminderList> read = other.reminders();
    ASSERT_TRUE(read.has_value());
    // Fatal, because the loop below indexes three entries.
    ASSERT_EQ(read->size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE((*read)[i]->isEqual(*stored[i])) << i;
    EXPECT_EQ((*read)[0]->message(), QStringLiteral("Evening pages"));
    EXPECT_EQ(
        identifiers(*other.enabledReminders()), (QStringList { stored[0]->identifier(), stored[2]->identifier() }));
}

TEST(RemindersManager, damaged_or_foreign_data_reads_as_no_list)
{
    auto prefs = prefsOnFreshSuite();
    RemindersManager manager(*prefs);
    manager.setRemindersAreEnabled(true);

    // Goes straight to the preferences, past the manager's own encoding, to plant bytes that
    // setReminders() would not write.
    prefs->setSavedReminders(QByteArray("not an archive"));
    EXPECT_FALSE(manager.reminders().has_value());
    EXPECT_FALSE(manager.enabledReminders().has_value());

    // A well-formed archive of a class the reminders do not allow.
    class Foreign : public platform::Codable {
    public:
        QString className() const override { return QStringLiteral("QMForeign"); }
        void encode(platform::KeyedArchiver& archiver) const override
        {
            archiver.encode(QStringLiteral("x"), QVariant(42));
        }
    };
    QMResult<QByteArray> foreign = platform::KeyedArchive::encode(Foreign());
    ASSERT_TRUE(foreign);
    prefs->setSavedReminders(*foreign);
    EXPECT_FALSE(manager.reminders().has_value());

    // Writing a list over it mends it.
    ASSERT_TRUE(manager.setReminders({ reminderAt(9, 0) }));
    // The switch has stayed on throughout, so the new reminder shows in the enabled list.
    EXPECT_EQ(manager.enabledReminders()->size(), 1);
}

TEST(RemindersManager, sorted_enabled_reminders_go_by_next_occurrence)
{
    // The reminders carry only wall-clock hours, and the cases below are given in Berlin time.
    // Fixing the process zone to match keeps the result the same on a machine set to any other
    // zone.
    testsupport::ScopedProcessTimeZone zone("Europe/Berlin");
    auto prefs = prefsOnFreshSuite();
    RemindersManager manager(*prefs);
    manager.setRemindersAreEnabled(true);
    const auto morning = reminderAt(8, 0);
    const auto evening = reminderAt(21, 0);
    // With no recurrence day there is no next occurrence, yet the reminder stays in the sorted
    // list, at the end.
    const auto never = reminderAt(10, 0, 0);
    // Disabled, so it appears in none of the expected lists.
    const auto off = reminderAt(12, 30, QMReminderRecurrenceEveryDay, false);
    const auto sundays = reminderAt(12, 30, QMReminderRecurrenceSunday);
    // This stored order matches none of the expected ones, so returning the list unsorted can't
    // pass.
    ASSERT_TRUE(manager.setReminders({ never, morning, off, sundays, evening }));

    const QTimeZone berlin("Europe/Berlin");
    const struct {
        const char* name;
        QDateTime now;
        QStringList expected;
    } cases[] = {
        // Wednesday noon: tonight, tomorrow morning, Sunday; never last.
        { "noon", QDateTime(QDate(2024, 1, 10), QTime(12, 0), berlin),
            { evening->identifier(), morning->identifier(), sundays->identifier(), never->identifier() } },
        { "early morning", QDateTime(QDate(2024, 1, 10), QTime(6, 0), berlin),
            { morning->identifier(), evening->identifier(), sundays->identifier(), never->identifier() } },
        { "sunday just before", QDateTime(QDate(2024, 1, 14), QTime(12, 0), berlin),
            { sundays->identifier(), evening->identifier(), morning->identifier(), never->identifier() } },
    };
    // The time is passed in, so the real clock plays no part. On Sunday at 12:00 the 12:30
    // reminder is half an hour off, 21:00 follows the same day, and 8:00 has passed and moves to
    // Monday, behind both. At 6:00 on Wednesday, 8:00 and 21:00 are both still to come that day.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(identifiers(manager.sortedEnabledReminders(c.now)), c.expected);
    }
}

TEST(RemindersManager, every_write_reaches_every_manager_as_four_notices_in_order)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "needs a session bus";
    // Notices left over from earlier tests would otherwise add to the counts below.
    drainEarlierNotifications();
    auto prefs = prefsOnFreshSuite();
    RemindersManager writer(*prefs);
    RemindersManager reader(*prefs);
    std::vector<RemindersManagerChange> writerNotices;
    std::vector<RemindersManagerChange> readerNotices;
    // Three outcomes stay apart: unset if the observer never saw the list change, -1 if it saw no
    // list, otherwise the number of reminders.
    std::optional<int> countSeenByReader;
    auto writerToken
        = writer.addChangeObserver({}, [&](const RemindersManagerChange& c) { writerNotices.push_back(c); });
    auto readerToken = reader.addChangeObserver({}, [&](const RemindersManagerChange& c) {
        readerNotices.push_back(c);
        // Reads from inside the notice: by the time DidChange for the list arrives, the other
        // manager must already see the new value.
        if (c.phase == Phase::DidChange && c.key == RemindersManager::remindersKey)
            countSeenByReader = reader.reminders() ? int(reader.reminders()->size()) : -1;
    });

    ASSERT_TRUE(writer.setReminders({ reminderAt(9, 0) }));
    // Waiting for at least four lets a surplus notice end the wait and then show up in the
    // comparison, instead of running into the timeout.
    ASSERT_TRUE(spinUntil([&] { return writerNotices.size() >= 4 && readerNotices.size() >= 4; }));
    EXPECT_EQ(writerNotices, kNoticeOrder);
    EXPECT_EQ(readerNotices, kNoticeOrder);
    EXPECT_EQ(countSeenByReader, 1);

    writer.setRemindersAreEnabled(true);
    // Four more notices for the second write make eight.
    ASSERT_TRUE(spinUntil([&] { return readerNotices.size() >= 8; }));
    EXPECT_TRUE(reader.remindersAreEnabled());

    // A dropped token ends the notices.
    readerToken.reset();
    writer.notifyRemindersChanged();
    // Waits on the writer, whose observer is still registered: three rounds of four make twelve,
    // while the reader must stay at eight.
    ASSERT_TRUE(spinUntil([&] { return writerNotices.size() >= 12; }));
    EXPECT_EQ(readerNotices.size(), 8u);
}

TEST(RemindersManager, a_list_written_by_another_process_reaches_the_shared_manager)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "needs a session bus";
    RemindersManager& manager = RemindersManager::sharedManager();
    EXPECT_EQ(&manager, &RemindersManager::sharedManager());
    // Tells this run's list from one that an earlier run left in the shared storage.
    const QString message = QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool sawIt = false;
    auto token = manager.addChangeObserver({}, [&](const RemindersManagerChange& c) {
        if (c.phase != Phase::DidChange || c.key != RemindersManager::remindersKey)
            return;
        const std::optional<QMReminderList> list = manager.reminders();
        if (list && list->size() == 1 && list->first()->message() == message)
            sawIt = true;
    });

    // Runs this same test binary again with only the helper test below. The observer is registered
    // first, so the child's write can't come before it.
    const testsupport::SelfRun child = testsupport::runSelf(QStringLiteral("RemindersManagerHelper.DISABLED_write"),
        { { QStringLiteral("QM_TEST_REMINDER_MESSAGE"), message } });
    // A child that failed to write would otherwise look like a notice that never came, so its
    // output is shown here.
    ASSERT_TRUE(child.helperPassed()) << child.output.toStdString();
    EXPECT_TRUE(spinUntil([&] { return sawIt; }));
}

// The writing half of the test above, run in the child process. The DISABLED_ prefix makes
// GoogleTest pass over it in an ordinary run, where the message variable would not be set.
TEST(RemindersManagerHelper, DISABLED_write)
{
    auto reminder = reminderAt(20, 30, QMReminderRecurrenceMonday | QMReminderRecurrenceThursday);
    reminder->setMessage(qEnvironmentVariable("QM_TEST_REMINDER_MESSAGE"));
    ASSERT_TRUE(RemindersManager::sharedManager().setReminders({ reminder }));
}
