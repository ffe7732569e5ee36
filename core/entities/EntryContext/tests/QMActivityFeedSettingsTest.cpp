// Activity feed settings: exact keys, wrong types as missing, whole-dictionary writes with one
// post, and calendars.
#include "core/entities/EntryContext/QMActivityFeedSettings.h"

#include "platform/calendar/CalendarEventStore.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/testsupport/TestHome.h"
#include "platform/foundation/Notifications/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// Checks how the feed settings are read from and written to the preferences, and how they announce
// changes. The fixture gives each test its own preferences and counts change notifications; these
// travel through the main queue, so a test must drain that queue before it reads the count.
// Setters write the stored dictionary at once, while the calendar list is worked out from the
// identifiers and kept until the next assignment.
class QMActivityFeedSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto made = QMPrefs::createForTesting();
        ASSERT_TRUE(made.ok());
        prefs = *made;
        // The centre is shared by the whole process and the block captures this, so the token must
        // be handed back in TearDown, or a later post would reach a destroyed fixture.
        observer = platform::NotificationCenter::defaultCenter().addObserver(QMActivityFeedSettingsChangedNotification,
            nullptr, nullptr, [this](const platform::Notification&) { ++posted; });
    }
    void TearDown() override
    {
        platform::NotificationCenter::defaultCenter().removeObserver(observer);
        // The variable belongs to the process; left set, the calendar folder of one test would
        // still be in force in the next.
        qunsetenv(platform::kCalendarFolderVariable.toLatin1().constData());
    }

    std::shared_ptr<QMPrefs> prefs;
    platform::ObserverToken observer;
    int posted = 0;
};

TEST_F(QMActivityFeedSettingsTest, stored_values_load_by_their_exact_keys_and_wrong_types_count_as_missing)
{
    const QDateTime seen = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    // The key for the reminder is spelt "VistReminderEnabled". Stored data depends on that
    // spelling, so a false under "VisitReminderEnabled" leaves the default true. No conversion is
    // tried either: the text "NO" and the number 0 do not count as false.
    const struct {
        const char* name;
        std::optional<QVariantMap> stored;
        bool visits, reminder, photos;
        std::optional<QDateTime> lastSeen;
        std::optional<QStringList> calendars;
    } cases[] = {
        { "nothing stored", std::nullopt, true, true, true, std::nullopt, std::nullopt },
        { "all stored",
            QVariantMap { { "LastSeen", seen }, { "VisitsEnabled", false }, { "VistReminderEnabled", false },
                { "PhotoMoments", false }, { "CalendarIdentifiers", QStringList { "a", "b" } } },
            false, false, false, seen, QStringList { "a", "b" } },
        { "the reminder under the correctly spelt key is not read", QVariantMap { { "VisitReminderEnabled", false } },
            true, true, true, std::nullopt, std::nullopt },
        { "wrong types",
            QVariantMap { { "LastSeen", "yesterday" }, { "VisitsEnabled", "NO" }, { "PhotoMoments", 0 },
                { "CalendarIdentifiers", "a" } },
            true, true, true, std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No stored value at all is a row of its own, and must give the same defaults as a
        // dictionary without usable keys.
        prefs->setActivityFeedSettings(c.stored);
        // Built after the write and anew for each row, so no value of the previous row can survive
        // in it.
        QMActivityFeedSettings settings(*prefs);
        EXPECT_EQ(settings.visitsEnabled(), c.visits);
        EXPECT_EQ(settings.visitReminderEnabled(), c.reminder);
        EXPECT_EQ(settings.photoMomentsEnabled(), c.photos);
        EXPECT_EQ(settings.activityFeedLastSeenDate(), c.lastSeen);
        EXPECT_EQ(settings.calendarIdentifiers(), c.calendars);
    }
    // Posts arrive by the main queue, so a zero count proves nothing until it is drained. Loading
    // settings must not announce a change.
    platform::DispatchQueue::drainMainQueue();
    EXPECT_EQ(posted, 0);
}

TEST_F(QMActivityFeedSettingsTest, each_assignment_writes_the_whole_dictionary_and_posts_once_from_the_main_queue)
{
    QMActivityFeedSettings settings(*prefs);
    settings.setVisitsEnabled(true); // unchanged still counts
    settings.setVisitReminderEnabled(false);
    settings.setCalendarIdentifiers(QStringList { QStringLiteral("work") });
    // Nothing is delivered from inside a setter; observers hear of it when the main queue runs.
    EXPECT_EQ(posted, 0);
    platform::DispatchQueue::drainMainQueue();
    // Three assignments give three posts: they are not merged, although they were drained
    // together.
    EXPECT_EQ(posted, 3);
    const QVariantMap stored = prefs->activityFeedSettings();
    EXPECT_EQ(stored.value("VisitsEnabled"), QVariant(true));
    EXPECT_EQ(stored.value("VistReminderEnabled"), QVariant(false));
    // This value was never assigned. It is stored because each write puts down the defaults too,
    // while the last-seen date, which has no default, stays out.
    EXPECT_EQ(stored.value("PhotoMoments"), QVariant(true));
    EXPECT_EQ(stored.value("CalendarIdentifiers").toStringList(), QStringList { QStringLiteral("work") });
    EXPECT_FALSE(stored.contains("LastSeen"));

    const QDateTime seen = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    // The date is stored at once like the others but posts nothing, so the count stays at 3 after
    // the drain.
    settings.setActivityFeedLastSeenDate(seen);
    EXPECT_EQ(prefs->activityFeedSettings().value("LastSeen").toDateTime(), seen);
    platform::DispatchQueue::drainMainQueue();
    EXPECT_EQ(posted, 3);

    // A second object on the same preferences shows that the values come from the store and not
    // from the first object's memory.
    QMActivityFeedSettings reloaded(*prefs);
    EXPECT_FALSE(reloaded.visitReminderEnabled());
    EXPECT_EQ(reloaded.activityFeedLastSeenDate(), seen);
}

TEST_F(QMActivityFeedSettingsTest, calendars_are_the_known_identifiers_and_none_without_a_store)
{
    const QDir scratch(testsupport::makeScratchDirectory(QStringLiteral("feed-calendars")));
    // The path is only named here. The folder itself is made by the first writeCalendar call, so
    // the store is unreadable until then.
    const QString folder = scratch.filePath(QStringLiteral("Calendars"));
    qputenv(platform::kCalendarFolderVariable.toLatin1().constData(), folder.toUtf8());
    QMActivityFeedSettings settings(*prefs);
    settings.setCalendarIdentifiers(QStringList { "home.ics", "gone.ics", "work.ics" });
    EXPECT_FALSE(settings.calendars().has_value()) << "no folder: the store may not be read";

    // The file name serves as the calendar's identifier and X-WR-CALNAME as its title. An ASSERT
    // in here leaves just the lambda, not the test.
    const auto writeCalendar = [&](const QString& name, const QString& title) {
        QDir().mkpath(folder);
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-WR-CALNAME:%1\r\nEND:VCALENDAR\r\n")
                       .arg(title)
                       .toUtf8());
    };
    writeCalendar(QStringLiteral("home.ics"), QStringLiteral("Home"));
    writeCalendar(QStringLiteral("work.ics"), QStringLiteral("Work"));
    writeCalendar(QStringLiteral("other.ics"), QStringLiteral("Other"));
    // Assigned again because the earlier answer is kept until the next assignment. The result
    // follows the order of this list: work, then home, with the unknown "gone.ics" dropped and the
    // unlisted "other.ics" left out.
    settings.setCalendarIdentifiers(QStringList { "work.ics", "gone.ics", "home.ics" });
    const auto calendars = settings.calendars();
    ASSERT_TRUE(calendars.has_value());
    EXPECT_EQ(*calendars, (QList<QMActivityFeedCalendar> { { "work.ics", "Work" }, { "home.ics", "Home" } }));

    QFile::remove(QDir(folder).filePath(QStringLiteral("work.ics")));
    EXPECT_EQ(settings.calendars(), calendars) << "resolved once per assignment";
    // The new assignment makes the list be resolved afresh, and now the deleted work file is
    // missed.
    settings.setCalendarIdentifiers(QStringList { "work.ics", "home.ics" });
    EXPECT_EQ(settings.calendars(), (QList<QMActivityFeedCalendar> { { "home.ics", "Home" } }));

    // When none of the identifiers is known the answer is no value, not an empty list.
    settings.setCalendarIdentifiers(QStringList { "gone.ics" });
    EXPECT_FALSE(settings.calendars().has_value());
    // The setters above left posts in the main queue; undrained, they could be delivered in a
    // later test and raise its count.
    platform::DispatchQueue::drainMainQueue();
}

} // namespace
