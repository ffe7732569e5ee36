// The lock's state and settings: the start rules, the password, the idle
// lock on a fake clock with a fake desktop idle time, the sleep lock from an
// injected logind signal, and a keychain that cannot be read.

#include "QMXKit/Locking/QMXAppPasscodeManager.h"
#include "QMXKit/Locking/QMXFingerprintReader.h"
#include "QMXKit/Locking/tests/LockTestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using lock_test::LockTest;

// Each test writes preferences and a password through the LockTest fixture, builds a manager from
// them with the fixture's environment, then moves the fake clock, changes the last input or calls
// the manager directly. What the manager does at its start depends on what is stored at that
// moment, so tests that care about the start write the stored state before calling setupManager().
// The manager's answers, its idle timer, the preferences and the log lines are then compared. The
// keychain backend and the fingerprint reader are shared by the whole process, so a test that
// loops over several setups has to put them back itself.
class QMXAppPasscodeManagerTest : public LockTest { };

// The table crosses three keychain states with the lock setting. With no password an enabled lock
// cannot be opened by anyone, so the setting is switched off at the start; with an unreadable
// keychain a password may exist, so an enabled lock stays on and starts locked.
TEST_F(QMXAppPasscodeManagerTest, the_start_follows_the_stored_password_and_the_lock_setting)
{
    enum class Store { password, none, unavailable };
    const struct {
        Store store;
        bool lockingEnabled;
        bool startsLocked;
        bool lockingEnabledAfter;
        bool unavailable;
    } cases[] = {
        { Store::password, true, true, true, false },
        { Store::password, false, false, false, false },
        { Store::none, true, false, false, false },
        { Store::none, false, false, false, false },
        { Store::unavailable, true, true, true, true },
        { Store::unavailable, false, false, false, true },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << int(test.store) << " enabled " << test.lockingEnabled);
        // Removes the unreachable backend that an earlier row may have installed; savePassword()
        // below needs a keychain that takes writes.
        platform::Keychain::setSharedBackend(nullptr);
        reset();
        // The unavailable rows save a password as well and lose the keychain only afterwards, so
        // there is a real password out of reach.
        if (test.store != Store::none)
            savePassword(QStringLiteral("secret"));
        if (test.store == Store::unavailable)
            makeKeychainUnavailable();
        QMXPrefs::s().setSecurityPasswordEnabled(test.lockingEnabled);
        // These values differ from the ones expected after a reset, 7 minutes against 20 for
        // instance, so a reset and an untouched setting can be told apart.
        QMXPrefs::s().setSecurityIdleLockEnabled(true);
        QMXPrefs::s().setSecurityIdleLockTime(7);
        QMXPrefs::s().setSecuritySleepLockEnabled(true);

        auto manager = QMXAppPasscodeManager::setupManager(environment());
        EXPECT_EQ(manager->appLocked(), test.startsLocked);
        EXPECT_EQ(manager->lockingEnabled(), test.lockingEnabledAfter);
        EXPECT_EQ(manager->passwordUnavailable(), test.unavailable);
        // An unreadable keychain also answers false here. Only passwordUnavailable() separates
        // that case from having no password at all.
        EXPECT_EQ(manager->haveLockPassword(), test.store == Store::password);
        // Just one row resets the settings: the lock is on and no password exists. With the lock
        // already off, a missing password leaves the 7 minutes and both switches as they were.
        if (test.store == Store::none && test.lockingEnabled) {
            EXPECT_FALSE(manager->lockOnIdleEnabled()) << "the settings come back as off";
            EXPECT_FALSE(manager->lockOnSleepEnabled());
            EXPECT_EQ(manager->minutesForIdleLock(), 20);
        } else {
            EXPECT_TRUE(manager->lockOnIdleEnabled()) << "nothing is reset";
            EXPECT_EQ(manager->minutesForIdleLock(), 7);
        }
    }
}

// The setter raises low values to the minimum: 0, -5 and a cleared field all become 1, while 2 and
// 45 pass unchanged. The corrected number must reach the preference too, or the next start would
// read the bad one.
TEST_F(QMXAppPasscodeManagerTest, idle_minutes_below_two_or_cleared_are_stored_as_one)
{
    QMXAppPasscodeManager manager(environment());
    const struct {
        std::optional<int> given;
        int stored;
    } cases[] = { { 0, 1 }, { -5, 1 }, { 1, 1 }, { std::nullopt, 1 }, { 2, 2 }, { 45, 45 } };
    for (const auto& test : cases) {
        manager.setMinutesForIdleLock(test.given);
        // The -999 only labels a cleared field in a failure message; no row uses it as an input.
        EXPECT_EQ(manager.minutesForIdleLock(), test.stored) << test.given.value_or(-999);
        EXPECT_EQ(QMXPrefs::s().securityIdleLockTime(), test.stored);
    }
}

TEST_F(QMXAppPasscodeManagerTest, a_wrong_password_keeps_the_lock_and_the_right_one_opens_it)
{
    enableLock(QStringLiteral("open sesame"));
    auto manager = QMXAppPasscodeManager::setupManager(environment());
    ASSERT_TRUE(manager->appLocked());
    int changes = 0;
    // Connected after the start, so locking at the start is not counted. The two refused passwords
    // must emit nothing and the accepted one exactly one change.
    QObject::connect(manager.get(), &QMXAppPasscodeManager::appLockedChanged, [&](bool) { ++changes; });

    // One extra character is enough to be refused, and so is a null string, which must not pass
    // for an absent password.
    EXPECT_FALSE(manager->unlockAppByVerifyingPassword(QStringLiteral("open sesame!")));
    EXPECT_FALSE(manager->unlockAppByVerifyingPassword(QString()));
    EXPECT_TRUE(manager->appLocked());
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(manager->unlockAppByVerifyingPassword(QStringLiteral("open sesame")));
    EXPECT_FALSE(manager->appLocked());
    EXPECT_EQ(changes, 1);

    // With the lock switched off anything unlocks, and the password stays.
    manager->setAppLocked(true);
    manager->setLockingEnabled(false);
    EXPECT_TRUE(manager->unlockAppByVerifyingPassword(QStringLiteral("anything")));
    EXPECT_TRUE(manager->haveLockPassword());
}

// The limit is 300 seconds and the user is already idle for 180 at the unlock, so the first
// wake-up is due after 120. Input at second 60 leaves 60 idle seconds at that wake-up, so the
// manager waits 300 - 60 = 240 more and locks 360 seconds after the unlock.
TEST_F(QMXAppPasscodeManagerTest, the_idle_lock_waits_for_the_missing_idle_time_and_reschedules_after_input)
{
    enableLock(QStringLiteral("pw"), true);
    QMXPrefs::s().setSecurityIdleLockTime(5);
    auto manager = QMXAppPasscodeManager::setupManager(environment());
    ASSERT_TRUE(manager->appLocked());
    // The manager starts locked, and a locked manager has no idle timer. The unlock below creates
    // it.
    EXPECT_EQ(manager->idleTimer(), nullptr);
    // Has to be set before the unlock, which reads the idle time to work out the first wait.
    lastInput = clock.now() - 180s; // idle for 3 minutes when the unlock makes the timer
    ASSERT_TRUE(manager->unlockAppByVerifyingPassword(QStringLiteral("pw")));
    ASSERT_NE(manager->idleTimer(), nullptr);
    // The interval reports the whole limit, 5 * 60, and not the 120 seconds left until the first
    // wake-up.
    EXPECT_DOUBLE_EQ(manager->idleTimer()->timeInterval(), 300.0);

    advance(60s);
    userInput(); // at 4 of the 5 minutes
    advance(59s);
    EXPECT_FALSE(manager->appLocked());
    advance(1s); // the first wake-up finds only one idle minute
    EXPECT_FALSE(manager->appLocked());
    EXPECT_EQ(linesWith(QStringLiteral("Rescheduling idle timer for 240")).size(), 1);
    // Stopping one second short and then adding it pins the lock to the exact end of the new wait.
    advance(239s);
    EXPECT_FALSE(manager->appLocked());
    advance(1s);
    EXPECT_TRUE(manager->appLocked());
    EXPECT_EQ(manager->idleTimer(), nullptr) << "no idle timer runs while locked";
}

TEST_F(QMXAppPasscodeManagerTest, locking_stops_the_idle_and_sleep_locks_and_the_unlock_restarts_them)
{
    enableLock(QStringLiteral("pw"), true, true);
    QMXPrefs::s().setSecurityIdleLockTime(10);
    auto manager = QMXAppPasscodeManager::setupManager(environment());
    ASSERT_TRUE(manager->unlockAppByVerifyingPassword(QStringLiteral("pw")));
    ASSERT_NE(manager->idleTimer(), nullptr);
    ASSERT_TRUE(manager->isObservingSleep());

    // The monitor is checked before it is used. A logind signal carrying true means that the
    // computer is about to sleep; after waking it carries false.
    ASSERT_TRUE(sleepMonitor);
    sleepMonitor->prepareForSleep(true);
    EXPECT_TRUE(manager->appLocked()) << "the computer going to sleep locks";
    EXPECT_EQ(manager->idleTimer(), nullptr);
    EXPECT_FALSE(manager->isObservingSleep());
    EXPECT_EQ(linesWith(QStringLiteral("Workspace is about to sleep, attempting to lock")).size(), 1);

    // Both watches must come back from this single call, with no setting written again.
    ASSERT_TRUE(manager->unlockAppByVerifyingPassword(QStringLiteral("pw")));
    EXPECT_NE(manager->idleTimer(), nullptr);
    EXPECT_TRUE(manager->isObservingSleep());

    // Switching a setting off while unlocked takes effect at once, without a lock or a new
    // manager.
    manager->setLockOnSleepEnabled(false);
    EXPECT_FALSE(manager->isObservingSleep());
    manager->setLockOnIdleEnabled(false);
    EXPECT_EQ(manager->idleTimer(), nullptr);
}

TEST_F(QMXAppPasscodeManagerTest, nothing_locks_without_a_password_or_with_the_lock_off)
{
    QMXPrefs::s().setSecurityIdleLockEnabled(true);
    QMXPrefs::s().setSecurityIdleLockTime(2);
    QMXPrefs::s().setSecuritySleepLockEnabled(true);
    // The lock is asked for although no password is stored, so setupManager() switches it off
    // again.
    QMXPrefs::s().setSecurityPasswordEnabled(true);
    auto noPassword = QMXAppPasscodeManager::setupManager(environment());
    EXPECT_EQ(noPassword->idleTimer(), nullptr);
    // Calling the two handlers directly skips the timer and the signal, neither of which would run
    // here. It shows that the handlers refuse to lock by themselves.
    noPassword->workspaceWillSleep();
    noPassword->idleTimerFired();
    EXPECT_FALSE(noPassword->appLocked());

    // enableLock() also turns the lock on, so the preference has to be cleared after it and not
    // before.
    enableLock(QStringLiteral("pw"), true, true);
    QMXPrefs::s().setSecurityPasswordEnabled(false);
    auto lockOff = QMXAppPasscodeManager::setupManager(environment());
    EXPECT_EQ(lockOff->idleTimer(), nullptr);
    EXPECT_FALSE(lockOff->isObservingSleep());
    advance(10min);
    EXPECT_FALSE(lockOff->appLocked());
}

TEST_F(QMXAppPasscodeManagerTest, an_unreadable_idle_time_gives_no_idle_lock)
{
    idleReadable = false;
    enableLock(QStringLiteral("pw"), true);
    // Starting with the lock off gives an unlocked manager. Enabling it afterwards would normally
    // start the idle timer, with no password to type first.
    QMXPrefs::s().setSecurityPasswordEnabled(false);
    auto manager = QMXAppPasscodeManager::setupManager(environment());
    manager->setLockingEnabled(true);
    // Without an idle time there is nothing to compare with the limit, so no timer is made and
    // time passing alone does not lock.
    EXPECT_EQ(manager->idleTimer(), nullptr);
    advance(2h);
    EXPECT_FALSE(manager->appLocked());
}

TEST_F(QMXAppPasscodeManagerTest, an_unreadable_keychain_keeps_the_lock_until_it_answers)
{
    enableLock(QStringLiteral("pw"));
    // The handle is kept so that the attempts to write to this backend can be counted below.
    auto unavailable = makeKeychainUnavailable();
    auto manager = QMXAppPasscodeManager::setupManager(environment());
    ASSERT_TRUE(manager->appLocked());
    EXPECT_TRUE(manager->passwordUnavailable());
    // Even the right password is refused, because there is nothing to compare it with.
    EXPECT_FALSE(manager->unlockAppByVerifyingPassword(QStringLiteral("pw")));
    EXPECT_FALSE(manager->verifyLockPassword(QStringLiteral("anything"))) << "never taken for no password";
    // Adoption must fail here: treating an unreadable keychain as an empty one would replace the
    // user's password.
    EXPECT_FALSE(manager->adoptLockPasswordIfNone(QStringLiteral("other"), std::nullopt).ok());
    EXPECT_EQ(unavailable->changeAttempts(), 0) << "nothing is written over a password out of reach";
    EXPECT_TRUE(manager->appLocked());

    platform::Keychain::setSharedBackend(nullptr); // the keyring answers again
    // A try makes the manager read the keychain again. The password is wrong, yet
    // passwordUnavailable() clears, since the keychain did answer.
    EXPECT_FALSE(manager->unlockAppByVerifyingPassword(QStringLiteral("wrong")));
    EXPECT_FALSE(manager->passwordUnavailable());
    EXPECT_TRUE(manager->unlockAppByVerifyingPassword(QStringLiteral("pw")));
}

TEST_F(QMXAppPasscodeManagerTest, an_old_password_is_adopted_only_when_none_is_set)
{
    auto manager = QMXAppPasscodeManager::setupManager(environment());
    ASSERT_FALSE(manager->haveLockPassword());
    ASSERT_TRUE(manager->adoptLockPasswordIfNone(QStringLiteral("legacy"), QStringLiteral("old hint")).ok());
    EXPECT_TRUE(manager->haveLockPassword());
    EXPECT_FALSE(manager->lockingEnabled()) << "adopting sets only the password";
    EXPECT_TRUE(manager->verifyLockPassword(QStringLiteral("legacy")));
    EXPECT_EQ(manager->lockingPassword()->hint(), QStringLiteral("old hint"));
    // Reads the keychain apart from the manager, which proves that the adopted password was stored
    // and not merely held in memory.
    const QMResult<std::optional<QMAppLockingPassword>> stored = QMAppLockingPassword::lockingPasswordFromKeychain();
    // ok() says that the keychain answered, has_value() that it held a password; both are needed
    // before the double dereference below.
    ASSERT_TRUE(stored.ok() && stored->has_value());
    EXPECT_TRUE((*stored)->verifyPassword(QStringLiteral("legacy")));

    // The call succeeds although it changes nothing, so ok() does not mean that the given password
    // was taken.
    ASSERT_TRUE(manager->adoptLockPasswordIfNone(QStringLiteral("newer"), std::nullopt).ok());
    EXPECT_TRUE(manager->verifyLockPassword(QStringLiteral("legacy"))) << "a set password is left alone";
    EXPECT_FALSE(manager->verifyLockPassword(QStringLiteral("newer")));
}

TEST_F(QMXAppPasscodeManagerTest, without_a_fingerprint_reader_biometric_unlock_is_unavailable_and_fails)
{
    enableLock(QStringLiteral("pw"));
    // No fprintd to reach.
    QMXFingerprintReader::setShared(std::make_unique<QMXFingerprintReader>(QDBusConnection(QStringLiteral("no bus"))));
    // The setting must make no difference when the service cannot be reached.
    for (bool allowed : { false, true }) {
        QMXPrefs::s().setSecurityBiometricsEnabled(allowed);
        auto manager = QMXAppPasscodeManager::setupManager(environment());
        // Empty until the callback runs, so a missing answer is not mistaken for a failure.
        std::optional<QMXAppPasscodeManager::QMXTouchIDAuthResult> result;
        manager->unlockAppByVerifyingTouchID(
            [&](QMXAppPasscodeManager::QMXTouchIDAuthResult answer) { result = answer; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 2000));
        EXPECT_EQ(result, QMXAppPasscodeManager::QMXTouchIDAuthResult::failure);
        EXPECT_TRUE(manager->appLocked());
        EXPECT_FALSE(QMXAppPasscodeManager::biometricLockingCurrentlyAvailable());
        EXPECT_FALSE(QMXAppPasscodeManager::deviceSupportsBiometricLocking());
        EXPECT_FALSE(manager->isEvaluatingTouchID());
    }
    // The reader is shared by the process and would otherwise stay in place for later tests.
    QMXFingerprintReader::setShared(nullptr);
}

} // namespace
