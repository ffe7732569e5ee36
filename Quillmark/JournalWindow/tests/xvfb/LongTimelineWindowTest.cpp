// The program's journal window on a journal longer than the timeline reads
// before it first paints, on a real X server and driven only from outside:
// a click on the newest entry, End and Delete send the oldest entry of the
// whole journal to the Trash, in the store file once the program is gone.

#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"
#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/DataModel/QMDataModel.h"

#include "platform/ui/testing/XvfbSupport.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace platform::uitest;
using runningcopies::RunningCopies;

namespace long_timeline_window_test {

constexpr int kEntries = 300;

// One entry a day back from 1 June 2024 in the store's default journal.
void fillStore(QMManagedObjectContext& context)
{
    QMJournal* journal = QMJournal::defaultJournalInContext(context);
    for (int day = 0; day < kEntries; ++day) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setJournal(journal);
        entry->setMarkdownText(QStringLiteral("# Tide log %1\nLow water at the pier.").arg(day));
        entry->setCreationDate(
            QDateTime(QDate(2024, 6, 1).addDays(-day), QTime(8, 0), QTimeZone::utc()), QTimeZone::utc());
    }
}

TEST_F(RunningCopies, end_and_delete_in_a_long_timeline_send_the_oldest_entry_to_the_trash)
{
    QM_REQUIRE_XVFB();
    ASSERT_TRUE(makeStore());
    ASSERT_TRUE(writeStore(fillStore));

    QProcess* running = startRunningCopy();
    const QString window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty()) << "no journal window";
    const QRect frame = windowGeometry(window);
    // The timeline's column starts 190 points in.
    const QRect timeline(frame.x() + 195, frame.y() + 60, 290, frame.height() - 80);
    EXPECT_TRUE(journalwindowtest::screenSettles(timeline)) << "the timeline keeps changing";

    // The newest entry (below the first month's header), then the last row.
    ASSERT_TRUE(journalwindowtest::clickAt(QPoint(timeline.x() + 150, timeline.y() + 110)));
    EXPECT_TRUE(journalwindowtest::screenSettles(frame)) << "the window keeps changing";
    QImage before = grabScreenImage(timeline);
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("End")));
    ASSERT_TRUE(waitUntil([&] { return grabScreenImage(timeline) != before; }, 20000))
        << "End changed nothing in the timeline";
    EXPECT_TRUE(journalwindowtest::screenSettles(frame)) << "the window keeps changing";

    // Delete; the first trash asks once and Return takes its default, Move
    // to Trash.
    const QStringList shown = windowsOf(running);
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Delete")));
    const bool asked = waitUntil([&] { return windowsOf(running).size() > shown.size(); }, 5000);
    if (asked) {
        EXPECT_TRUE(journalwindowtest::screenSettles()) << "the question keeps changing";
        ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Return")));
    }

    // The store file: only the oldest entry of the journal is in the Trash.
    QStringList trashed;
    QString oldest;
    const auto readTrash = [&] {
        trashed.clear();
        return readStore([&](QMManagedObjectContext& context) {
            QDateTime first;
            for (QMEntry* entry : entriesIn(context)) {
                if (!first.isValid() || entry->creationDate() < first) {
                    first = entry->creationDate();
                    oldest = entry->uuid();
                }
                if (entry->inTrashJournal())
                    trashed.append(entry->uuid());
            }
        });
    };
    EXPECT_TRUE(waitUntil([&] { return readTrash() && !trashed.isEmpty(); }, 30000))
        << "no entry reached the Trash in the store file (asked: " << asked << ")";
    running->terminate();
    ASSERT_TRUE(platform::uitest::processEnds(*running, 60000));
    ASSERT_TRUE(readTrash());
    EXPECT_EQ(trashed.join(QLatin1Char(' ')).toStdString(), oldest.toStdString())
        << "End reached a row before the journal's last";
}

} // namespace long_timeline_window_test
