#pragma once
// The application lock of programs on a scratch home: its setting written
// to the home's group preferences (a running program reads the change), the
// lock password stored in the keychain the program of the home reads, and
// the lock window found and typed into through xdotool.

#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"
#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "core/sync/Encryption/Keychain/QMAppLockingPassword.h"

#include "platform/defaults/DomainFile.h"
#include "platform/keychain/Keychain.h"
#include "platform/keychain/KeychainFileBackend.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QDir>
#include <QProcess>

#include <memory>

namespace applocksupport {

using runningcopies::RunningCopies;

// The lock switched on in the home's group preferences.
inline bool presetLockEnabled(const QString& home)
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

// `password` (with a hint) as the home's lock password.
inline bool storeLockPassword(const QString& home, const QString& password)
{
    return withHomeKeychain(home, [&] {
        QMResult<QMAppLockingPassword> made
            = QMAppLockingPassword::lockingPasswordWithPassword(password, QStringLiteral("the pier"));
        return made && made->save().ok();
    });
}

// The process's visible windows narrower than a journal window.
inline QStringList lockWindows(const QProcess* process)
{
    QStringList found;
    for (const QString& window : RunningCopies::windowsOf(process)) {
        if (platform::uitest::windowAreaOnScreen(window).width() < 800)
            found.append(window);
    }
    return found;
}

inline bool journalWindowShown(const QProcess* process)
{
    for (const QString& window : RunningCopies::windowsOf(process)) {
        if (platform::uitest::windowAreaOnScreen(window).width() >= 800)
            return true;
    }
    return false;
}

// The lock window, once it is the process's one window; empty when it is
// not within the time.
inline QString waitForLockWindow(const QProcess* process, int timeoutMs = 30000)
{
    QString lock;
    platform::uitest::waitUntil(
        [&] {
            const QStringList found = lockWindows(process);
            lock = found.size() == 1 && !journalWindowShown(process) ? found.front() : QString();
            return !lock.isEmpty();
        },
        timeoutMs);
    return lock;
}

// `text` typed into the lock window once it is active and drawn, then Return.
inline bool typeIntoLock(const QString& window, const QString& text)
{
    using platform::uitest::runTool;
    runTool(QStringLiteral("xdotool"), { QStringLiteral("windowactivate"), QStringLiteral("--sync"), window });
    if (!platform::uitest::waitUntil([&] {
            return runTool(QStringLiteral("xdotool"), { QStringLiteral("getactivewindow") }).output.trimmed()
                == window.toUtf8();
        }))
        return false;
    EXPECT_TRUE(journalwindowtest::screenSettles(platform::uitest::windowAreaOnScreen(window)))
        << "the lock window keeps changing";
    return runTool(QStringLiteral("xdotool"),
               { QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("--"), text })
               .ok()
        && runTool(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("Return") }).ok();
}

} // namespace applocksupport
