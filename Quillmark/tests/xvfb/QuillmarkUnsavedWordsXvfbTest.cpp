// Words the store refuses at the end, in the real program on an X server: with the store held by
// another program (sqlite3 in an exclusive transaction) while the user types, Quit asks first, and
// keeping the window saves the words once the store is let go, quitting without saving tries no
// save on the way out; a termination signal, which cannot ask, keeps them in a recovery file beside
// the store (owner-only), and the next start names that file once.

#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"
#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "core/entities/Entries/Entry/QMEntry.h"

#include "platform/testsupport/LetTimePass.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>

using runningcopies::RunningCopies;

namespace unsaved_words_test {

const QString questionTitle = QStringLiteral("Quit without saving what you wrote?");
const QString noticeTitle = QStringLiteral("Words Quillmark could not save were kept in a file");

// Another program holding the store in an exclusive transaction until let go.
class StoreHolder {
public:
    explicit StoreHolder(const QString& store)
    {
        m_sqlite.setProcessChannelMode(QProcess::MergedChannels);
        m_sqlite.start(QStringLiteral("sqlite3"), { store });
        m_sqlite.waitForStarted();
        m_sqlite.write("BEGIN EXCLUSIVE;\nSELECT 'held';\n");
    }
    ~StoreHolder() { letGo(); }
    // True once the transaction holds the store.
    bool holds()
    {
        return platform::uitest::waitUntil([&] {
            m_sqlite.waitForReadyRead(100);
            m_said += m_sqlite.readAll();
            return m_said.contains("held") || m_sqlite.state() == QProcess::NotRunning;
        }) && m_said.contains("held");
    }
    void letGo()
    {
        if (m_sqlite.state() == QProcess::NotRunning)
            return;
        m_sqlite.write("COMMIT;\n.quit\n");
        m_sqlite.closeWriteChannel();
        if (!platform::uitest::processEnds(m_sqlite, 20000))
            m_sqlite.kill();
        m_sqlite.waitForFinished();
    }

private:
    QProcess m_sqlite;
    QByteArray m_said;
};

class UnsavedWords : public RunningCopies {
protected:
    int entryCount() const
    {
        int count = -1;
        readStore([&](QMManagedObjectContext& context) { count = int(entriesIn(context).size()); });
        return count;
    }
    QString storedText() const
    {
        QString text;
        readStore([&](QMManagedObjectContext& context) {
            for (QMEntry* entry : entriesIn(context))
                text += entry->markdownText() + QLatin1Char('\n');
        });
        return text;
    }
    // The program with its journal window and a new entry in edit, saved.
    QProcess* runningWithNewEntry(QString& window)
    {
        QProcess* running = startRunningCopy();
        window = waitForJournalWindow(running);
        EXPECT_FALSE(window.isEmpty());
        const int before = entryCount();
        EXPECT_TRUE(keysTo(window, { QStringLiteral("ctrl+n") }));
        EXPECT_TRUE(platform::uitest::waitUntil([&] { return entryCount() == before + 1; }, 30000)) << "no new entry";
        return running;
    }
    QStringList recoveryFiles() const
    {
        const QDir folder = QFileInfo(storePath()).absoluteDir();
        QStringList files;
        for (const QString& name :
            folder.entryList({ QStringLiteral("Quillmark unsaved words *.txt") }, QDir::Files, QDir::Name))
            files.append(folder.filePath(name));
        return files;
    }
    static bool endsWith(QProcess* process, int status)
    {
        return platform::uitest::processEnds(*process, 90000) && process->exitStatus() == QProcess::NormalExit
            && process->exitCode() == status;
    }
};

TEST_F(UnsavedWords, quit_asks_first_and_the_kept_window_saves_the_words_once_the_store_is_let_go)
{
    QM_REQUIRE_XVFB();
    QString window;
    QProcess* running = runningWithNewEntry(window);
    ASSERT_FALSE(window.isEmpty());
    StoreHolder holder(storePath());
    ASSERT_TRUE(holder.holds()) << "sqlite3 did not take the store";
    const QString typed = QStringLiteral("Avocets sifting the mud at low tide");
    ASSERT_TRUE(journalwindowtest::typeText(typed));

    ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+q") }));
    // The save Quit tries first waits out the store's busy time.
    const QString question = waitForWindowNamed(running, questionTitle, 90000);
    ASSERT_FALSE(question.isEmpty()) << "Quit ended the program without a question";
    EXPECT_EQ(running->state(), QProcess::Running);
    const platform::uitest::Screenshot shot = platform::uitest::saveScreenshot(
        drawnWindowImage(question), QStringLiteral("store-error"), QStringLiteral("quit-with-unsaved-words"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    // Return answers its first button, Keep Window Open.
    ASSERT_TRUE(keysTo(question, { QStringLiteral("Return") }));
    EXPECT_TRUE(platform::uitest::waitUntil([&] { return waitForWindowNamed(running, questionTitle, 0).isEmpty(); }))
        << "the question stayed";
    EXPECT_EQ(running->state(), QProcess::Running) << "keeping the window ended the program";
    EXPECT_FALSE(storedText().contains(typed)) << "the store took the words while it was held";

    holder.letGo();
    EXPECT_TRUE(platform::uitest::waitUntil([&] { return storedText().contains(typed); }, 60000))
        << "the kept words never reached the store once it was let go";
    // Nothing is left unsaved now: Quit ends the program at once, well.
    ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+q") }));
    EXPECT_TRUE(endsWith(running, 0));
    EXPECT_TRUE(storedText().contains(typed));
    EXPECT_TRUE(recoveryFiles().isEmpty()) << "a recovery file of words that were saved";
}

TEST_F(UnsavedWords, quit_without_saving_lets_the_words_go_as_chosen)
{
    QM_REQUIRE_XVFB();
    QString window;
    QProcess* running = runningWithNewEntry(window);
    ASSERT_FALSE(window.isEmpty());
    StoreHolder holder(storePath());
    ASSERT_TRUE(holder.holds());
    const QString typed = QStringLiteral("Godwits");
    ASSERT_TRUE(journalwindowtest::typeText(typed));
    ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+q") }));
    const QString question = waitForWindowNamed(running, questionTitle, 90000);
    ASSERT_FALSE(question.isEmpty());
    // Tab to the second button, Quit Without Saving, and press it.
    ASSERT_TRUE(keysTo(question, { QStringLiteral("Tab"), QStringLiteral("space") }));
    // The store is let go as soon as the answer is taken: a save tried on
    // the way out, which would wait for it, then writes the words.
    EXPECT_TRUE(platform::uitest::waitUntil([&] {
        return running->state() != QProcess::Running || waitForWindowNamed(running, questionTitle, 0).isEmpty();
    })) << "the question stayed";
    holder.letGo();
    EXPECT_TRUE(endsWith(running, 1)) << "the end reported all as kept";
    EXPECT_FALSE(storedText().contains(typed)) << "a save was tried after the words were let go";
    EXPECT_TRUE(recoveryFiles().isEmpty()) << "words let go on purpose were kept after all";
}

TEST_F(UnsavedWords, a_termination_signal_keeps_the_words_in_a_recovery_file_the_next_start_names_once)
{
    QM_REQUIRE_XVFB();
    QString window;
    QProcess* running = runningWithNewEntry(window);
    ASSERT_FALSE(window.isEmpty());
    StoreHolder holder(storePath());
    ASSERT_TRUE(holder.holds());
    const QString typed = QStringLiteral("Knots wheeling over the sandbar");
    ASSERT_TRUE(journalwindowtest::typeText(typed));

    ::kill(pid_t(running->processId()), SIGTERM); // as the end of the session sends it
    EXPECT_TRUE(endsWith(running, 1)) << "the end reported all as kept";
    holder.letGo();
    EXPECT_FALSE(storedText().contains(typed));
    const QStringList files = recoveryFiles();
    ASSERT_EQ(files.size(), 1) << "no recovery file beside the store";
    QFile file(files.front());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(typed)) << "the file lacks the words";
    EXPECT_EQ(QFileInfo(file).permissions()
            & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther | QFile::ExeGroup
                | QFile::ExeOther),
        QFile::Permissions())
        << "others may read the words";

    // The next start names the file.
    QProcess* again = start({});
    const QString notice = waitForWindowNamed(again, noticeTitle, 60000);
    ASSERT_FALSE(notice.isEmpty()) << "the next start did not name the recovery file";
    const platform::uitest::Screenshot shot = platform::uitest::saveScreenshot(
        drawnWindowImage(notice), QStringLiteral("store-error"), QStringLiteral("unsaved-words-kept"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    ASSERT_TRUE(keysTo(notice, { QStringLiteral("Return") }));
    ASSERT_FALSE(waitForJournalWindow(again).isEmpty());
    ::kill(pid_t(again->processId()), SIGTERM);
    EXPECT_TRUE(endsWith(again, 0));

    // Named once: the start after that asks nothing, and the file stays.
    QProcess* third = start({});
    ASSERT_FALSE(waitForJournalWindow(third).isEmpty());
    // The notice would come right after the window; nothing marks its
    // absence, so a moment is let pass.
    testsupport::letTimePass(std::chrono::seconds(3));
    EXPECT_TRUE(waitForWindowNamed(third, noticeTitle, 0).isEmpty()) << "the file was named again";
    EXPECT_TRUE(QFileInfo::exists(files.front()));
    ::kill(pid_t(third->processId()), SIGTERM);
    EXPECT_TRUE(endsWith(third, 0));
}

} // namespace unsaved_words_test
