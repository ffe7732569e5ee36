// The application lock of the real program on an X server: a home with a
// stored lock password starts locked; a wrong password leaves the journal
// window hidden, the right one brings it back; Journal > Lock Quillmark,
// chosen with its key, covers it again, and the password opens it again.
// The password and the setting are still there for the next launch.

#include "Quillmark/tests/xvfb/AppLockSupport.h"

#include "platform/testsupport/LetTimePass.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace quillmark_lock_test {

const QString lockPassword = QStringLiteral("harbour light");

using namespace applocksupport;

class QuillmarkLockTest : public RunningCopies { };

TEST_F(QuillmarkLockTest, the_lock_from_the_journal_menu_covers_the_window_until_the_password)
{
    QM_REQUIRE_XVFB();
    QProcess* made = start({}, { { QStringLiteral("QUILLMARK_QUIT_AFTER_LAUNCH"), QStringLiteral("1") } });
    ASSERT_TRUE(platform::uitest::processEnds(*made, 60000) && made->exitCode() == 0);
    ASSERT_TRUE(presetLockEnabled(home));
    ASSERT_TRUE(storeLockPassword(home, lockPassword));

    QProcess* running = startRunningCopy();
    // A stored password with the lock on: the launch is locked.
    QString lock = waitForLockWindow(running);
    ASSERT_FALSE(lock.isEmpty()) << "the program did not start locked";
    ASSERT_TRUE(typeIntoLock(lock, QStringLiteral("wrong")));
    // A lock that opened wrongly shows nothing sooner than its window.
    testsupport::letTimePass(std::chrono::milliseconds(1500));
    EXPECT_FALSE(journalWindowShown(running)) << "a wrong password opened the lock";
    const Screenshot shot = saveScreenshot(
        grabScreenImage(windowGeometry(lock)), QStringLiteral("pickers-account"), QStringLiteral("lock-window"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    runTool(
        QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace") });
    ASSERT_TRUE(typeIntoLock(lock, lockPassword));
    const QString journal = waitForJournalWindow(running);
    ASSERT_FALSE(journal.isEmpty()) << "the password did not bring the journal window back";

    // Journal > Lock Quillmark through the item's key, Ctrl+Shift+L.
    ASSERT_TRUE(keysTo(journal, { QStringLiteral("ctrl+shift+l") }));
    lock = waitForLockWindow(running);
    ASSERT_FALSE(lock.isEmpty()) << "Lock Quillmark did not cover the journal window";
    ASSERT_TRUE(typeIntoLock(lock, lockPassword));
    EXPECT_FALSE(waitForJournalWindow(running).isEmpty()) << "the password did not open the lock taken from the menu";

    running->terminate();
    ASSERT_TRUE(platform::uitest::processEnds(*running, 30000));
    // What the next launch needs is still there.
    EXPECT_TRUE(withHomeKeychain(home, [] {
        const QMResult<std::optional<QMAppLockingPassword>> stored
            = QMAppLockingPassword::lockingPasswordFromKeychain();
        return stored && *stored && (*stored)->verifyPassword(lockPassword);
    }));
}

} // namespace quillmark_lock_test
