// How the program ends and what it keeps, on a real X server: a termination
// signal ends it while the first-start question waits for an answer (which
// stays unanswered), and after saving what was just typed; steady typing
// reaches the store while the user types on, so a crash loses at most the
// last seconds; a store that cannot be read is left as it is and the window
// says so; entries another process wrote while the program was closed are
// found by its search; a store moved away while the user writes is told,
// what was written is saved once it is back, and an end that leaves words
// unsaved ends with a failure status; a start that finds the store gone
// asks before it makes a new journal.

#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"
#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "QMXKit/Configuration/QuillmarkConfig.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <csignal>

using namespace platform::uitest;
using runningcopies::RunningCopies;

namespace ending_test {

// The first-start question's title begins so.
const QString offerTitleStart = QStringLiteral("Would you like to enable reminders and quick entry");

class ProgramEnding : public RunningCopies {
protected:
    // The home as on a machine where the program never ran: the offer of
    // the panel helper not answered yet.
    void forgetOfferAnswer()
    {
        ASSERT_TRUE(QFile::remove(QDir(home).filePath(
            QStringLiteral("Preferences/") + QMXGroupIdentifierQuillmarkV2 + QStringLiteral(".plist"))));
    }

    // Makes the store with a scripted launch (it asks nothing and ends).
    void makeStore()
    {
        QProcess* made = start({}, { { QStringLiteral("QUILLMARK_QUIT_AFTER_LAUNCH"), QStringLiteral("1") } });
        ASSERT_TRUE(platform::uitest::processEnds(*made, 60000));
        ASSERT_EQ(made->exitCode(), 0);
        ASSERT_FALSE(storePath().isEmpty());
    }

    // The visible window of the process whose name begins so, or empty.
    QString windowNamed(const QProcess* process, const QString& nameStart) const
    {
        for (const QString& window : windowsOf(process)) {
            if (windowName(window).startsWith(nameStart))
                return window;
        }
        return {};
    }

    static bool endsNormally(QProcess* process, int expectedStatus)
    {
        return platform::uitest::processEnds(*process, 30000) && process->exitStatus() == QProcess::NormalExit
            && process->exitCode() == expectedStatus;
    }

    int entryCount() const
    {
        int count = -1;
        readStore([&](QMManagedObjectContext& context) { count = int(entriesIn(context).size()); });
        return count;
    }

    // The text of the stored entries, joined.
    QString storedText() const
    {
        QString text;
        readStore([&](QMManagedObjectContext& context) {
            for (QMEntry* entry : entriesIn(context))
                text += entry->markdownText() + QLatin1Char('\n');
        });
        return text;
    }

    // The folder of the store file, moved away while the program runs and
    // put back; the path of the store before the move.
    QString moveStoreFolderAway()
    {
        // An empty path's folder is the working folder, which is the
        // build's: never moved.
        const QString path = storePath();
        if (path.isEmpty()) {
            ADD_FAILURE() << "the running copy made no store";
            return {};
        }
        const QString folder = QFileInfo(path).absolutePath();
        EXPECT_TRUE(QDir().rename(folder, folder + QStringLiteral(".moved")));
        return path;
    }
    static void putStoreFolderBack(const QString& path)
    {
        const QString folder = QFileInfo(path).absolutePath();
        ASSERT_TRUE(QDir().rename(folder + QStringLiteral(".moved"), folder));
    }

    // A new entry (Ctrl+N) in the running copy's journal window, in edit.
    void newEntry(const QString& window)
    {
        const int before = entryCount();
        ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+n") }));
        ASSERT_TRUE(waitUntil([&] { return entryCount() == before + 1; }, 30000)) << "no new entry";
    }
};

TEST_F(ProgramEnding, a_termination_signal_ends_the_program_while_the_first_start_question_waits)
{
    QM_REQUIRE_XVFB();
    forgetOfferAnswer();
    for (int launch = 0; launch < 2; ++launch) {
        SCOPED_TRACE(launch);
        QProcess* copy = start({});
        ASSERT_TRUE(waitUntil([&] { return !windowNamed(copy, offerTitleStart).isEmpty(); }, 60000))
            << "the first-start question never showed";
        ::kill(pid_t(copy->processId()), SIGTERM); // as a logout sends it
        EXPECT_TRUE(endsNormally(copy, 0)) << "the program did not end on SIGTERM";
        // Unanswered, it is asked at the next launch (the loop's second turn).
    }
}

TEST_F(ProgramEnding, steady_typing_reaches_the_store_while_the_user_types_and_a_crash_loses_only_the_last_seconds)
{
    QM_REQUIRE_XVFB();
    QProcess* running = startRunningCopy();
    const QString window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty());
    newEntry(window);

    // About 16 s of steady typing, a key every 250 ms (xdotool waits half
    // its delay after the press and half after the release).
    const QString typed = QStringLiteral("Sandpipers ran along the tideline while the gulls wheeled above us");
    QProcess typist;
    typist.start(QStringLiteral("xdotool"),
        { QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("500"), QStringLiteral("--"), typed });
    ASSERT_TRUE(typist.waitForStarted());
    QElapsedTimer typing;
    typing.start();
    bool savedWhileTyping = false;
    while (typist.state() != QProcess::NotRunning) {
        if (storedText().contains(typed.left(8)))
            savedWhileTyping = true;
        typist.waitForFinished(500);
    }
    ASSERT_EQ(typist.exitCode(), 0) << typist.readAllStandardError().toStdString();
    ASSERT_GE(typing.elapsed(), 12000) << "the typing was not steady";
    EXPECT_TRUE(savedWhileTyping) << "nothing typed reached the store while the typing went on";

    // A crash right after the last key: what was typed up to the save that
    // came while typing (at least the first seconds' words) is in the store.
    ::kill(pid_t(running->processId()), SIGKILL);
    running->waitForFinished(20000);
    const QString stored = storedText();
    EXPECT_TRUE(stored.contains(typed.left(12))) << stored.toStdString();
}

TEST_F(ProgramEnding, a_termination_signal_saves_what_was_just_typed)
{
    QM_REQUIRE_XVFB();
    QProcess* running = startRunningCopy();
    const QString window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty());
    newEntry(window);
    const QString typed = QStringLiteral("Terns at dusk");
    ASSERT_TRUE(journalwindowtest::typeText(typed));
    ::kill(pid_t(running->processId()), SIGTERM); // well within the 10 s of the save
    EXPECT_TRUE(endsNormally(running, 0));
    EXPECT_TRUE(storedText().contains(typed)) << "the typed words were lost";
}

// The title of the alert of a save that failed.
const QString saveFailedTitle = QStringLiteral("Quillmark can’t save what you wrote");

TEST_F(ProgramEnding, a_store_moved_away_while_writing_is_told_and_the_words_are_saved_once_it_is_back)
{
    QM_REQUIRE_XVFB();
    QProcess* running = startRunningCopy();
    const QString window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty());
    newEntry(window);
    const QString path = moveStoreFolderAway();
    ASSERT_FALSE(path.isEmpty());
    const QString typed = QStringLiteral("Herons stood in the reeds");
    ASSERT_TRUE(journalwindowtest::typeText(typed));
    QString alert;
    ASSERT_TRUE(waitUntil(
        [&] {
            alert = windowNamed(running, saveFailedTitle);
            return !alert.isEmpty();
        },
        40000))
        << "the failed save was not told";
    const Screenshot shot = saveScreenshot(
        grabScreenImage(windowGeometry(alert)), QStringLiteral("store-error"), QStringLiteral("save-failed"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    putStoreFolderBack(path);
    EXPECT_TRUE(waitUntil([&] { return storedText().contains(typed); }, 40000))
        << "the kept words never reached the store once it was back";
    EXPECT_TRUE(waitUntil([&] { return windowNamed(running, saveFailedTitle).isEmpty(); }, 10000))
        << "the alert stayed after the save succeeded";
    ::kill(pid_t(running->processId()), SIGTERM);
    EXPECT_TRUE(endsNormally(running, 0));
    EXPECT_TRUE(storedText().contains(typed));
}

TEST_F(ProgramEnding, an_end_that_leaves_words_unsaved_ends_with_a_failure_status)
{
    QM_REQUIRE_XVFB();
    QProcess* running = startRunningCopy();
    const QString window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty());
    newEntry(window);
    const QString path = moveStoreFolderAway();
    ASSERT_FALSE(path.isEmpty());
    const QString typed = QStringLiteral("Curlews called");
    ASSERT_TRUE(journalwindowtest::typeText(typed));
    ::kill(pid_t(running->processId()), SIGTERM); // the save before the end fails
    EXPECT_TRUE(endsNormally(running, 1))
        << "the end reported success: " << (running->exitStatus() == QProcess::NormalExit ? "status " : "signal ")
        << running->exitCode();
    putStoreFolderBack(path);
    EXPECT_EQ(storePath(), path);
}

TEST_F(ProgramEnding, an_empty_store_file_is_left_as_it_is_and_the_window_says_so)
{
    QM_REQUIRE_XVFB();
    ASSERT_NO_FATAL_FAILURE(makeStore());
    const QString path = storePath();
    {
        QFile emptied(path);
        ASSERT_TRUE(emptied.open(QIODevice::WriteOnly | QIODevice::Truncate)); // as a full disk leaves it
    }
    QProcess* copy = start({});
    const QString title = QStringLiteral("Quillmark could not read its store");
    QString alert;
    ASSERT_TRUE(waitUntil(
        [&] {
            alert = windowNamed(copy, title);
            return !alert.isEmpty();
        },
        60000))
        << "the window never said what happened";
    EXPECT_EQ(windowsOf(copy).size(), 1) << "a journal window opened on no store";
    const Screenshot shot = saveScreenshot(
        grabScreenImage(windowGeometry(alert)), QStringLiteral("store-error"), QStringLiteral("unreadable-store"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    // Its one button, Quit (Return).
    ASSERT_TRUE(keysTo(alert, { QStringLiteral("Return") }));
    EXPECT_TRUE(endsNormally(copy, 1)) << "the program did not report the failure: "
                                       << (copy->exitStatus() == QProcess::NormalExit ? "status " : "crashed, signal ")
                                       << copy->exitCode() << "\n"
                                       << copy->readAllStandardError().right(3000).toStdString();
    EXPECT_EQ(QFileInfo(path).size(), 0) << "the store file was written over";
    EXPECT_EQ(storePath(), path);
}

TEST_F(ProgramEnding, a_start_that_finds_the_store_gone_asks_and_starts_a_new_journal_only_when_chosen)
{
    QM_REQUIRE_XVFB();
    ASSERT_NO_FATAL_FAILURE(makeStore());
    const QString path = storePath();
    ASSERT_FALSE(path.isEmpty()); // else its folder would be the working folder
    ASSERT_TRUE(QDir(QFileInfo(path).absolutePath()).removeRecursively());
    const QString title = QStringLiteral("Quillmark’s store is missing");
    // Return answers Quit, the first button; Tab and Space the other,
    // Start a New Journal.
    const struct {
        const char* name;
        QStringList keys;
        int status;
        bool newJournal;
    } answers[] = {
        { "Quit", { QStringLiteral("Return") }, 1, false },
        { "Start a New Journal", { QStringLiteral("Tab"), QStringLiteral("space") }, 0, true },
    };
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.name);
        QProcess* copy = start({});
        QString alert;
        ASSERT_TRUE(waitUntil(
            [&] {
                alert = windowNamed(copy, title);
                return !alert.isEmpty();
            },
            60000))
            << "the start did not say the store is missing";
        EXPECT_EQ(windowsOf(copy).size(), 1) << "a journal window opened before the answer";
        EXPECT_FALSE(QFileInfo::exists(path)) << "a store was made before the answer";
        if (!answer.newJournal) {
            const Screenshot shot = saveScreenshot(
                grabScreenImage(windowGeometry(alert)), QStringLiteral("store-error"), QStringLiteral("missing-store"));
            EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
        }
        ASSERT_TRUE(keysTo(alert, answer.keys));
        if (!answer.newJournal) {
            EXPECT_TRUE(endsNormally(copy, answer.status));
            EXPECT_FALSE(QFileInfo::exists(path)) << "Quit made a store";
            continue;
        }
        EXPECT_FALSE(waitForJournalWindow(copy).isEmpty()) << "no journal window after Start a New Journal";
        EXPECT_TRUE(waitUntil([&] { return storePath() == path; }, 30000)) << "no new store";
        ::kill(pid_t(copy->processId()), SIGTERM);
        EXPECT_TRUE(endsNormally(copy, answer.status));
    }
}

TEST_F(ProgramEnding, entries_another_program_wrote_while_the_window_was_closed_are_found)
{
    QM_REQUIRE_XVFB();
    ASSERT_NO_FATAL_FAILURE(makeStore());
    // Five entries, written as another program writes them while this one
    // is not running.
    {
        auto opened = QMDataModel::prepareBaseContextWithStoreURL(QUrl::fromLocalFile(storePath()));
        ASSERT_TRUE(opened);
        const std::shared_ptr<QMDataModel> model = *opened;
        QMManagedObjectContext& context = model->mainContext();
        QMJournal* journal = QMJournal::defaultJournalInContext(context);
        for (int i = 0; i < 5; ++i) {
            QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
            entry->setJournal(journal);
            entry->setCreationDate(QDateTime(QDate(2025, 5, 1 + i), QTime(7, 30), QTimeZone::utc()), QTimeZone::utc());
            entry->setMarkdownText(QStringLiteral("Morning %1\nA dipper bobbed on the stones by the weir.").arg(i));
        }
        ASSERT_TRUE(context.save().ok());
        model->tearDown();
    }

    QProcess* running = startRunningCopy();
    const QString window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty());
    const QString popover = openSearch(running, window);
    ASSERT_FALSE(popover.isEmpty()) << "Find opened no search";
    const int emptyHeight = windowGeometry(popover).height();
    ASSERT_TRUE(journalwindowtest::typeText(QStringLiteral("dipper")));
    // The result list opens under the field once the index answers.
    EXPECT_TRUE(waitUntil([&] { return windowGeometry(popover).height() > emptyHeight + 40; }, 60000))
        << "the search found none of the entries";
}

} // namespace ending_test
