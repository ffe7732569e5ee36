// The application lock of the real program on an X server: a home with a
// stored lock password starts locked; a wrong password leaves the journal
// window hidden, the right one brings it back; Journal > Lock Quillmark,
// chosen with its key, covers it again, and the password opens it again.
// The password and the setting are still there for the next launch.

#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"
#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "core/sync/Encryption/Keychain/QMAppLockingPassword.h"

#include "platform/defaults/DomainFile.h"
#include "platform/keychain/Keychain.h"
#include "platform/keychain/KeychainFileBackend.h"
#include "platform/testsupport/LetTimePass.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace platform::uitest;
using runningcopies::RunningCopies;

namespace quillmark_lock_test {

const QString lockPassword = QStringLiteral("harbour light");

// The lock switched on in the home's group preferences.
bool presetLockEnabled(const QString& home)
{
    platform::detail::DomainFile suite(
        QDir(home).filePath(QStringLiteral("Preferences/") + QMXGroupIdentifierQuillmarkV2 + QStringLiteral(".plist")));
    QMStatus written;
    suite.apply({ { QStringLiteral("QMSecurityPasswordEnabled"), QVariant(true) } }, &written);
    return static_cast<bool>(written);
}

// Runs `work` against the keychain the program of `home` reads.
template <typename Work> auto withHomeKeychain(const QString& home, Work work)
{
    platform::Keychain::setSharedBackend(
        std::make_shared<platform::KeychainFileBackend>(QDir(home).filePath(QStringLiteral("Keychains"))));
    auto result = work();
    platform::Keychain::setSharedBackend(nullptr);
    return result;
}

class QuillmarkLockTest : public RunningCopies {
protected:
    // The process's visible windows narrower than a journal window.
    QStringList lockWindows(const QProcess* process) const
    {
        QStringList found;
        for (const QString& window : windowsOf(process)) {
            if (windowGeometry(window).width() < 800)
                found.append(window);
        }
        return found;
    }
    bool journalWindowShown(const QProcess* process) const
    {
        for (const QString& window : windowsOf(process)) {
            if (windowGeometry(window).width() >= 800)
                return true;
        }
        return false;
    }
    QString waitForLockWindow(const QProcess* process) const
    {
        QString lock;
        waitUntil(
            [&] {
                const QStringList found = lockWindows(process);
                lock = found.size() == 1 && !journalWindowShown(process) ? found.front() : QString();
                return !lock.isEmpty();
            },
            30000);
        return lock;
    }
    bool typeInto(const QString& window, const QString& text)
    {
        runTool(QStringLiteral("xdotool"), { QStringLiteral("windowactivate"), QStringLiteral("--sync"), window });
        if (!waitUntil([&] {
                return runTool(QStringLiteral("xdotool"), { QStringLiteral("getactivewindow") }).output.trimmed()
                    == window.toUtf8();
            }))
            return false;
        EXPECT_TRUE(journalwindowtest::screenSettles(windowGeometry(window))) << "the lock window keeps changing";
        return runTool(QStringLiteral("xdotool"),
                   { QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("--"),
                       text })
                   .ok()
            && runTool(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("Return") }).ok();
    }
};

TEST_F(QuillmarkLockTest, the_lock_from_the_journal_menu_covers_the_window_until_the_password)
{
    QM_REQUIRE_XVFB();
    QProcess* made = start({}, { { QStringLiteral("QUILLMARK_QUIT_AFTER_LAUNCH"), QStringLiteral("1") } });
    ASSERT_TRUE(platform::uitest::processEnds(*made, 60000) && made->exitCode() == 0);
    ASSERT_TRUE(presetLockEnabled(home));
    ASSERT_TRUE(withHomeKeychain(home, [] {
        QMResult<QMAppLockingPassword> password
            = QMAppLockingPassword::lockingPasswordWithPassword(lockPassword, QStringLiteral("the pier"));
        return password && password->save().ok();
    }));

    QProcess* running = startRunningCopy();
    // A stored password with the lock on: the launch is locked.
    QString lock = waitForLockWindow(running);
    ASSERT_FALSE(lock.isEmpty()) << "the program did not start locked";
    ASSERT_TRUE(typeInto(lock, QStringLiteral("wrong")));
    // A lock that opened wrongly shows nothing sooner than its window.
    testsupport::letTimePass(std::chrono::milliseconds(1500));
    EXPECT_FALSE(journalWindowShown(running)) << "a wrong password opened the lock";
    const Screenshot shot = saveScreenshot(
        grabScreenImage(windowGeometry(lock)), QStringLiteral("pickers-account"), QStringLiteral("lock-window"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    runTool(
        QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace") });
    ASSERT_TRUE(typeInto(lock, lockPassword));
    const QString journal = waitForJournalWindow(running);
    ASSERT_FALSE(journal.isEmpty()) << "the password did not bring the journal window back";

    // Journal > Lock Quillmark through the item's key, Ctrl+Shift+L.
    ASSERT_TRUE(keysTo(journal, { QStringLiteral("ctrl+shift+l") }));
    lock = waitForLockWindow(running);
    ASSERT_FALSE(lock.isEmpty()) << "Lock Quillmark did not cover the journal window";
    ASSERT_TRUE(typeInto(lock, lockPassword));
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
