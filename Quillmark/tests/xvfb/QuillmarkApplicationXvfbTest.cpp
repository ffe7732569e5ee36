// The whole application on a real X server: the program on a generated
// store opens its journal window with the toolbar; Find opens the search,
// typed keys find an entry of the store and Down shows it in the detail
// column; New Entry and typed text reach the store through the editor's
// save. The window's screenshot goes to docs/screenshots/main-window/.

#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"
#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QElapsedTimer>
#include <QImage>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace platform::uitest;
using runningcopies::RunningCopies;

namespace application_window_test {

const QString rareWord = QStringLiteral("cormorant");

// Entries of the first visible journal, one a month back from June 2024;
// the one of `rareIndex` names the rare word.
void fillStore(QMManagedObjectContext& context, int count, int rareIndex)
{
    QMJournal* journal = QMJournal::defaultJournalInContext(context);
    for (int i = 0; i < count; ++i) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setJournal(journal);
        const QDateTime date(QDate(2024, 6, 1).addDays(-3 * i), QTime(8, 0).addSecs(60 * i), QTimeZone::utc());
        entry->setCreationDate(date, QTimeZone::utc());
        entry->setMarkdownText(i == rareIndex
                ? QStringLiteral("# Cliff path\nA %1 dried its wings on the rocks below the lighthouse.").arg(rareWord)
                : QStringLiteral("# Day %1\nWalked along the harbour and wrote a few lines.").arg(i));
    }
}

// The result list shows under the field once the index answered; every
// typed letter searches, so the list of the whole word is the one that
// stays. False when no list stayed within the time limit.
bool waitForSearchResults(const QString& popover, int emptyHeight)
{
    int height = 0;
    QElapsedTimer unchanged;
    unchanged.start();
    return waitUntil(
        [&] {
            const int now = windowAreaOnScreen(popover).height();
            if (now != height) {
                height = now;
                unchanged.restart();
            }
            return height > emptyHeight + 40 && unchanged.elapsed() > 1500;
        },
        60000);
}

TEST_F(RunningCopies, the_program_finds_an_entry_of_its_store_and_saves_a_new_one)
{
    QM_REQUIRE_XVFB();
    // The program makes its store, which is then filled as another process
    // would; a second start builds the index afresh (searches typed while it
    // is rebuilding wait for the next change of the text) and finishes that
    // before it ends.
    const auto launchAndQuit = [&] {
        QProcess* copy = start({}, { { QStringLiteral("QUILLMARK_QUIT_AFTER_LAUNCH"), QStringLiteral("1") } });
        return platform::uitest::processEnds(*copy, 60000) && copy->exitStatus() == QProcess::NormalExit
            && copy->exitCode() == 0;
    };
    ASSERT_TRUE(launchAndQuit());
    ASSERT_FALSE(storePath().isEmpty());
    const int generated = 240;
    ASSERT_TRUE(writeStore([&](QMManagedObjectContext& context) { fillStore(context, generated, 37); }));
    removeSearchIndexes(home);
    ASSERT_TRUE(launchAndQuit());

    QProcess* running = startRunningCopy();
    const QString window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty()) << "no journal window";
    EXPECT_EQ(windowName(window), QMJournal::defaultJournalName());
    const QRect frame = windowGeometry(window);

    // Find (Ctrl+F) opens the search popover, a window of its own.
    const QString popover = openSearch(running, window);
    ASSERT_FALSE(popover.isEmpty()) << "Find opened no search";
    const int emptyHeight = windowGeometry(popover).height();
    ASSERT_TRUE(journalwindowtest::typeText(rareWord));
    ASSERT_TRUE(waitForSearchResults(popover, emptyHeight)) << "no results for " << rareWord.toStdString();

    // The result chosen with Down shows in the detail column while the
    // search stays open; Escape closes the search.
    const QRect detail(
        frame.x() + frame.width() / 2, frame.y() + frame.height() / 4, frame.width() / 2 - 20, frame.height() / 2);
    const QImage before = grabScreenImage(detail);
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Down")));
    ASSERT_TRUE(waitUntil([&] { return grabScreenImage(detail) != before; }, 20000))
        << "the detail column did not change";
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Escape")));
    ASSERT_TRUE(waitUntil([&] { return windowsOf(running) == QStringList { window }; }, 20000))
        << "Escape left the search open";
    const Screenshot shot = saveScreenshot(
        grabScreenImage(windowGeometry(window)), QStringLiteral("main-window"), QStringLiteral("window"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    // New Entry (Ctrl+N) saves an empty entry and edits it; the editor saves the text.
    ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+n") }));
    int entries = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            readStore([&](QMManagedObjectContext& context) { entries = int(entriesIn(context).size()); });
            return entries == generated + 1;
        },
        30000))
        << "entries in the store: " << entries;
    const QString typed = QStringLiteral("Kittiwakes nest on the ledges");
    ASSERT_TRUE(journalwindowtest::typeText(typed));
    bool found = false;
    ASSERT_TRUE(waitUntil(
        [&] {
            readStore([&](QMManagedObjectContext& context) {
                for (QMEntry* entry : entriesIn(context))
                    found = found || entry->markdownText().contains(typed);
            });
            return found;
        },
        40000))
        << "the typed text never reached the store";
}

// Libraries the settled journal window never calls stay unmapped: the QR
// decoder and ZBar under it load when a code is first read.
TEST_F(RunningCopies, the_settled_journal_window_maps_no_qr_decoder)
{
    QM_REQUIRE_XVFB();
    QProcess* running = startRunningCopy();
    const QString window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty()) << "no journal window";
    QFile maps(QStringLiteral("/proc/%1/maps").arg(running->processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    // The window's own libraries are there, so the list is the program's.
    ASSERT_TRUE(mapped.contains("libQMXKit.so")) << mapped.left(2000).toStdString();
    for (const char* unneeded : { "libQMXKitQRDecoding.so", "libzbar.so" })
        EXPECT_FALSE(mapped.contains(unneeded)) << unneeded << " is mapped";
}

// The program indexes what it saves; what another process wrote while it
// was not running reaches its index through the catch-up of its start, which
// waits for the first window: Find at once after the window shows still
// finds such an entry.
TEST_F(RunningCopies, a_search_typed_at_start_finds_an_entry_another_process_wrote_before)
{
    QM_REQUIRE_XVFB();
    ASSERT_TRUE(makeStore());
    // Enough entries that the start's counts and catch-up take a while.
    ASSERT_TRUE(writeStore([](QMManagedObjectContext& context) { fillStore(context, 3000, 1234); }));

    QProcess* running = startRunningCopy();
    const QString window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty()) << "no journal window";
    const QString popover = openSearch(running, window);
    ASSERT_FALSE(popover.isEmpty()) << "Find opened no search";
    const int emptyHeight = windowGeometry(popover).height();
    ASSERT_TRUE(journalwindowtest::typeText(rareWord));
    EXPECT_TRUE(waitForSearchResults(popover, emptyHeight)) << "no results for " << rareWord.toStdString();
}

} // namespace application_window_test
