// The calendar event store: authorisation by the folder, access making it, readable calendars, a
// day's events, and changed files read again.
#include "platform/calendar/CalendarEventStore.h"

#include "platform/calendar/tests/CalendarFixtures.h"

#include <gtest/gtest.h>

#include <QThread>

#include <unistd.h>

using platform::CalendarAuthorizationStatus;
using platform::CalendarEvent;
using platform::CalendarEventStore;

namespace {

using calendartest::local;
using calendartest::utc;

// The event has no DTEND and so no length: whether a span holds it depends on its start alone.
// Both strings are pasted in as they stand, so a title with a comma, semicolon or backslash would
// need its iCalendar escapes, and `start` needs the trailing Z to mean UTC.
QStringList event(const QString& uid, const QString& title, const QString& start)
{
    return { QStringLiteral("BEGIN:VEVENT"), QStringLiteral("UID:") + uid, QStringLiteral("SUMMARY:") + title,
        QStringLiteral("DTSTART:") + start, QStringLiteral("END:VEVENT") };
}

QStringList titles(const QList<CalendarEvent>& events)
{
    QStringList result;
    for (const CalendarEvent& event : events)
        result.append(event.title);
    return result;
}

// The folder holds four files, of which two count as calendars. Between them they have three
// events on 5 March 2024, and the counts of 3 in the tests below rest on that.
class CalendarEventStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = calendartest::makeCalendarFolder();
        const QDir dir(folder);
        // The later event stands first in the file, so an answer ordered by start cannot come from
        // the file's own order.
        calendartest::writeCalendarFile(dir.filePath(QStringLiteral("work.ics")),
            calendartest::calendarLines(
                event(QStringLiteral("w1"), QStringLiteral("Planning"), QStringLiteral("20240305T140000Z"))
                    + event(QStringLiteral("w2"), QStringLiteral("Retro"), QStringLiteral("20240305T090000Z")),
                QStringLiteral("Work")));
        // Three things at once: a file in a subfolder, a suffix in capitals, and no calendar name,
        // so that the title has to come from the file name.
        calendartest::writeCalendarFile(dir.filePath(QStringLiteral("family/home.ICS")),
            calendartest::calendarLines(
                event(QStringLiteral("h1"), QStringLiteral("Dinner"), QStringLiteral("20240305T180000Z"))));
        // The suffix is right but the content is not, so only parsing can rule this file out.
        calendartest::writeCalendarFile(
            dir.filePath(QStringLiteral("broken.ics")), { QStringLiteral("this is no calendar") });
        // The reverse of the broken file: a sound calendar under another suffix. Were it read, its
        // event at 10:00 would turn the expected three into four.
        calendartest::writeCalendarFile(dir.filePath(QStringLiteral("notes.txt")),
            calendartest::calendarLines(
                event(QStringLiteral("n1"), QStringLiteral("Not read"), QStringLiteral("20240305T100000Z"))));
    }

    QString folder;
};

TEST_F(CalendarEventStoreTest, AuthorisationFollowsTheFolder)
{
    EXPECT_EQ(CalendarEventStore(folder).authorizationStatus(), CalendarAuthorizationStatus::Authorized);
    const QString missing = QDir(folder).filePath(QStringLiteral("missing"));
    // A folder that does not exist yet, or an empty path, leaves the question open; only something
    // that exists and cannot be used as a folder is a denial.
    EXPECT_EQ(CalendarEventStore(missing).authorizationStatus(), CalendarAuthorizationStatus::NotDetermined);
    EXPECT_EQ(CalendarEventStore(QString()).authorizationStatus(), CalendarAuthorizationStatus::NotDetermined);
    const QString file = QDir(folder).filePath(QStringLiteral("work.ics"));
    // The path exists but is a file, which is Denied and not NotDetermined.
    EXPECT_EQ(CalendarEventStore(file).authorizationStatus(), CalendarAuthorizationStatus::Denied);
    // Without a folder the queries give empty lists, so callers need not check the status first.
    EXPECT_TRUE(CalendarEventStore(missing).events(utc(2024, 3, 5), utc(2024, 3, 6)).isEmpty());
    EXPECT_TRUE(CalendarEventStore(missing).calendars().isEmpty());
}

TEST_F(CalendarEventStoreTest, AnUnreadableFolderIsDenied)
{
    // Permission bits do not hold root back, so the folder below would still be readable and the
    // expectation would fail.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    const QString locked = QDir(folder).filePath(QStringLiteral("locked"));
    QDir().mkpath(locked);
    // With only the write bit left, the owner can neither list the folder nor enter it.
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    EXPECT_EQ(CalendarEventStore(locked).authorizationStatus(), CalendarAuthorizationStatus::Denied);
    EXPECT_FALSE(CalendarEventStore(locked).requestAccess());
    // The checks above are EXPECTs, which do not end the test, so the permissions come back even
    // after a failure and the folder can be listed and removed again.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(CalendarEventStoreTest, RequestingAccessMakesTheFolder)
{
    // Two levels are missing, so access has to make the parent as well as the folder itself.
    const QString missing = QDir(folder).filePath(QStringLiteral("new/Calendars"));
    const CalendarEventStore store(missing);
    EXPECT_TRUE(store.requestAccess());
    EXPECT_TRUE(QFileInfo(missing).isDir());
    // The same store object was built before the folder existed, so the status has to be looked up
    // anew and not kept from construction.
    EXPECT_EQ(store.authorizationStatus(), CalendarAuthorizationStatus::Authorized);
    // Asking again when the folder is already there succeeds too.
    EXPECT_TRUE(store.requestAccess());
}

TEST_F(CalendarEventStoreTest, CalendarsAreTheReadableFilesOfAnyCase)
{
    const QList<platform::CalendarInfo> calendars = CalendarEventStore(folder).calendars();
    // The identifier is the path relative to the folder, with its subfolder and the suffix as
    // written. The list comparison fixes the order as well. "home" is the file name without
    // suffix, "Work" the name inside the file.
    EXPECT_EQ(calendars,
        (QList<platform::CalendarInfo> { { QStringLiteral("family/home.ICS"), QStringLiteral("home") },
            { QStringLiteral("work.ics"), QStringLiteral("Work") } }));
    EXPECT_EQ(
        CalendarEventStore(folder).calendarWithIdentifier(QStringLiteral("work.ics"))->title, QStringLiteral("Work"));
    // Files left out of the list cannot be reached by identifier either.
    EXPECT_FALSE(CalendarEventStore(folder).calendarWithIdentifier(QStringLiteral("broken.ics")));
    EXPECT_FALSE(CalendarEventStore(folder).calendarWithIdentifier(QStringLiteral("notes.txt")));
}

TEST_F(CalendarEventStoreTest, EventsOfADayFromEveryCalendarByStart)
{
    const CalendarEventStore store(folder);
    // Starts at 09:00, 14:00 and 18:00: the order runs across files, with both events of work.ics
    // before the one from family/home.ICS.
    EXPECT_EQ(titles(store.events(utc(2024, 3, 5), utc(2024, 3, 5, 23))),
        (QStringList { QStringLiteral("Retro"), QStringLiteral("Planning"), QStringLiteral("Dinner") }));
    // The third argument narrows the query to the calendars it names, so Dinner drops out.
    EXPECT_EQ(titles(store.events(utc(2024, 3, 5), utc(2024, 3, 5, 23), QStringList { QStringLiteral("work.ics") })),
        (QStringList { QStringLiteral("Retro"), QStringLiteral("Planning") }));
    EXPECT_TRUE(store.events(utc(2024, 3, 6), utc(2024, 3, 6, 23)).isEmpty());
    // A span whose end lies before its start gives nothing, though the day itself has events.
    EXPECT_TRUE(store.events(utc(2024, 3, 5, 23), utc(2024, 3, 5)).isEmpty());
}

TEST_F(CalendarEventStoreTest, AChangedFileIsReadAgain)
{
    const CalendarEventStore store(folder);
    // This query comes before the rewrite so that the store has already read the old file; a stale
    // answer would then show below.
    ASSERT_EQ(store.events(utc(2024, 3, 5), utc(2024, 3, 5, 23)).size(), 3);
    // A different size tells the change even within the same second.
    calendartest::writeCalendarFile(QDir(folder).filePath(QStringLiteral("work.ics")),
        calendartest::calendarLines(
            event(QStringLiteral("w3"), QStringLiteral("Offsite all day long"), QStringLiteral("20240305T070000Z")),
            QStringLiteral("Work")));
    // Planning and Retro must be gone, not merely joined by the new event; Dinner comes from a
    // file that was not touched.
    EXPECT_EQ(titles(store.events(utc(2024, 3, 5), utc(2024, 3, 5, 23))),
        (QStringList { QStringLiteral("Offsite all day long"), QStringLiteral("Dinner") }));
    // A broken file that becomes readable shows up.
    calendartest::writeCalendarFile(QDir(folder).filePath(QStringLiteral("broken.ics")),
        calendartest::calendarLines(
            event(QStringLiteral("b1"), QStringLiteral("Mended"), QStringLiteral("20240305T200000Z"))));
    // Offsite, Dinner and now Mended: an earlier failure to parse must not keep a file out for
    // good.
    EXPECT_EQ(store.events(utc(2024, 3, 5), utc(2024, 3, 5, 23)).size(), 3);
}

TEST_F(CalendarEventStoreTest, TheSharedStoreReadsTheConfiguredFolder)
{
    // The variable belongs to the whole process. It is read when the folder is asked for, so
    // setting it here is enough.
    qputenv(platform::kCalendarFolderVariable.toLatin1().constData(), folder.toUtf8());
    EXPECT_EQ(CalendarEventStore::defaultFolder(), folder);
    EXPECT_EQ(CalendarEventStore::authorizationStatusForEvents(), CalendarAuthorizationStatus::Authorized);
    // Cleared before the last check, which needs the fallback folder, and so that later tests in
    // this process do not inherit the scratch path.
    qunsetenv(platform::kCalendarFolderVariable.toLatin1().constData());
    EXPECT_TRUE(CalendarEventStore::defaultFolder().endsWith(QStringLiteral("/Calendars")));
}

TEST_F(CalendarEventStoreTest, QueriesFromSeveralThreadsAgree)
{
    // No query runs before the threads start, so they may meet in the first read of the files as
    // well as in later answers.
    const CalendarEventStore store(folder);
    // The threads only count; the expectation itself is checked on the main thread once all have
    // finished.
    std::atomic<int> mismatches = 0;
    QList<QThread*> threads;
    for (int i = 0; i < 4; ++i) {
        // The lambda holds `store` and `mismatches` by reference, so each thread must end before
        // this test returns. The caller owns the thread that create() returns, and it does not run
        // until start().
        threads.append(QThread::create([&] {
            for (int k = 0; k < 20; ++k) {
                if (store.events(utc(2024, 3, 5), utc(2024, 3, 5, 23)).size() != 3)
                    ++mismatches;
            }
        }));
        threads.last()->start();
    }
    for (QThread* thread : threads) {
        // Waiting comes first because destroying a QThread that still runs aborts the program.
        thread->wait();
        delete thread;
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
