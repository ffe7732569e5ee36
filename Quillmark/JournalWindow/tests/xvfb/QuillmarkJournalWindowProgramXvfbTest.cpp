// The program's journal window on a real X server and a generated store of
// two journals, driven only from outside: a click on an entry of the
// timeline changes the detail column and Down changes it again; rows of the
// sidebar clicked from the top choose a journal (the window takes its name,
// the timeline changes) and further down the Sign In row opens the sign-in
// window.

#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"
#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QImage>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace platform::uitest;
using runningcopies::RunningCopies;

namespace journal_window_program_test {

const QString otherJournal = QStringLiteral("Garden");

// `count` entries in the store's default journal and as many in a second
// journal, a day apart.
void fillStore(QMManagedObjectContext& context, int count)
{
    QMJournal* first = QMJournal::defaultJournalInContext(context);
    QMJournal* second = QMJournal::insertInManagedObjectContext(&context);
    second->setName(otherJournal);
    second->setSortOrderValue(first->sortOrderValue() + 1);
    for (int i = 0; i < 2 * count; ++i) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        const bool inFirst = i < count;
        entry->setJournal(inFirst ? first : second);
        entry->setCreationDate(
            QDateTime(QDate(2024, 6, 1).addDays(-i), QTime(8, 0), QTimeZone::utc()), QTimeZone::utc());
        entry->setMarkdownText(inFirst ? QStringLiteral("# Harbour %1\nThe tide came in over the slipway.").arg(i)
                                       : QStringLiteral("# Beds %1\nSowed beans along the fence.").arg(i));
    }
}

TEST_F(RunningCopies, the_windows_columns_answer_clicks_and_keys)
{
    QM_REQUIRE_XVFB();
    ASSERT_TRUE(makeStore());
    ASSERT_TRUE(writeStore([](QMManagedObjectContext& context) { fillStore(context, 30); }));

    QProcess* running = startRunningCopy();
    const QString window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty()) << "no journal window";
    const QString firstName = windowName(window);
    ASSERT_NE(firstName, otherJournal);
    const QRect frame = windowGeometry(window);
    // The columns start 190 and 490 points in.
    const QRect timeline(frame.x() + 195, frame.y() + 60, 290, frame.height() - 80);
    const QRect detail(frame.x() + 500, frame.y() + 60, frame.width() - 520, frame.height() - 80);

    // A click on an entry of the timeline (below the first month's header)
    // reads it in the detail column; Down reads the next one.
    QImage before = grabScreenImage(detail);
    ASSERT_TRUE(journalwindowtest::clickAt(QPoint(timeline.x() + 150, timeline.y() + 110)));
    ASSERT_TRUE(waitUntil([&] { return grabScreenImage(detail) != before; }, 20000))
        << "the click on the timeline changed nothing in the detail column";
    EXPECT_TRUE(journalwindowtest::screenSettles(detail)) << "the window keeps changing";
    before = grabScreenImage(detail);
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Down")));
    ASSERT_TRUE(waitUntil([&] { return grabScreenImage(detail) != before; }, 20000))
        << "Down changed nothing in the detail column";

    // Down the sidebar, row by row: first the other journal …
    const QImage firstTimeline = grabScreenImage(timeline);
    int y = frame.y() + 50;
    const int sidebarX = frame.x() + 70;
    bool chosen = false;
    for (; y < frame.bottom() - 10 && !chosen; y += 12) {
        ASSERT_TRUE(journalwindowtest::clickAt(QPoint(sidebarX, y)));
        chosen = waitUntil([&] { return windowName(window) == otherJournal; }, 400);
    }
    ASSERT_TRUE(chosen) << "no sidebar row chose " << otherJournal.toStdString();
    EXPECT_TRUE(waitUntil([&] { return grabScreenImage(timeline) != firstTimeline; }, 10000))
        << "the timeline still shows the first journal";

    // … then, further down, Sign In opens its window.
    QString signIn;
    for (; y < frame.bottom() - 10 && signIn.isEmpty(); y += 12) {
        ASSERT_TRUE(journalwindowtest::clickAt(QPoint(sidebarX, y)));
        waitUntil(
            [&] {
                // The settings row above it opens the preferences window.
                for (const QString& shown : windowsOf(running)) {
                    if (shown != window && windowName(shown) == QStringLiteral("Sign In"))
                        signIn = shown;
                }
                return !signIn.isEmpty();
            },
            400);
    }
    ASSERT_FALSE(signIn.isEmpty()) << "no row opened the sign-in window";
    EXPECT_EQ(windowName(signIn), QStringLiteral("Sign In"));
    const Screenshot shot = saveScreenshot(
        grabScreenImage(windowGeometry(signIn)), QStringLiteral("main-window"), QStringLiteral("sign-in"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
}

} // namespace journal_window_program_test
