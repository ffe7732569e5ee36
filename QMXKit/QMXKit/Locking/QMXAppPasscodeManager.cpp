// The application lock's state, its keychain password and its five settings in the kit preferences.
#include "QMXKit/Locking/QMXAppPasscodeManager.h"

#include "QMXKit/Locking/QMXFingerprintReader.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include <QPointer>
#include <QTimer>

namespace {

QMXPrefs& lockPrefs()
{
    return QMXPrefs::s();
}

} // namespace

// Makes the manager in its starting state. The password is read first, because the result decides:
// a password, or a keychain that fails, locks the application if the lock is on; a keychain that
// answers "none" while the lock is on switches the settings off instead. Signals sent in here
// reach nobody, as no one can have connected yet, so the caller has to ask for the locked state
// itself.
std::unique_ptr<QMXAppPasscodeManager> QMXAppPasscodeManager::setupManager(Environment environment)
{
    auto manager = std::make_unique<QMXAppPasscodeManager>(std::move(environment));
    const bool readable = manager->reloadPassword();
    if (manager->haveLockPassword() || !readable) {
        // A password we cannot read may still be there: stay shut.
        if (manager->lockingEnabled())
            manager->setAppLocked(true);
    } else if (manager->lockingEnabled()) {
        manager->resetSettingsForMissingPassword();
    }
    // Covers the paths above on which no setter ran.
    manager->updateSleepAndIdleTimersWithSecurityChange();
    return manager;
}

QMXAppPasscodeManager::QMXAppPasscodeManager(Environment environment)
    : m_environment(std::move(environment))
{
    // enableIdleLockTimer() dereferences the clock without a check, so it must be set from here
    // on.
    if (!m_environment.clock)
        m_environment.clock = &platform::UiClock::system();
}

QMXAppPasscodeManager::~QMXAppPasscodeManager() = default;

// False means the keychain could not be read, not that it holds no password; "none" is a
// successful read with an empty value. After a failure the password known so far stays, and
// m_passwordError makes the later password checks read again.
bool QMXAppPasscodeManager::reloadPassword()
{
    QMResult<std::optional<QMAppLockingPassword>> read = QMAppLockingPassword::lockingPasswordFromKeychain();
    // Taken before the new value replaces the old one, for the comparison below.
    const bool hadPassword = haveLockPassword();
    if (!read) {
        m_passwordError = read.error();
        return false;
    }
    m_passwordError.reset();
    m_lockingPassword = std::move(*read);
    // Silent just when there was no password before and there is none now. A password read again
    // is announced even if it is the same, since the two are not compared.
    if (hadPassword != haveLockPassword() || haveLockPassword())
        emit lockingPasswordChanged();
    return true;
}

void QMXAppPasscodeManager::resetSettingsForMissingPassword()
{
    setMinutesForIdleLock(20);
    setLockingEnabled(false);
    setLockOnIdleEnabled(false);
    setLockOnSleepEnabled(false);
}

// The one place where the locked state changes; password, fingerprint, idle time and sleep all end
// here. Setting the same state again sends no signal and leaves the timers alone.
void QMXAppPasscodeManager::setAppLocked(bool locked)
{
    if (m_appLocked == locked)
        return;
    // Stored before the signal, so a receiver that asks for the state already gets the new one.
    m_appLocked = locked;
    // An unlock by password ends a fingerprint check that is still waiting.
    if (!locked)
        cancelTouchIDAuthentication();
    emit appLockedChanged(locked);
    // Locking takes the idle timer and sleep monitor down; unlocking sets them up again.
    updateSleepAndIdleTimersWithSecurityChange();
}

// Changes the password in memory and does not write the keychain; adoptLockPasswordIfNone() saves
// first and then calls this. An empty value means no password. The known value replaces any
// earlier read error.
void QMXAppPasscodeManager::setLockingPassword(std::optional<QMAppLockingPassword> password)
{
    m_lockingPassword = std::move(password);
    m_passwordError.reset();
    emit lockingPasswordChanged();
    emit lockingEnabledChanged(lockingEnabled());
    updateSleepAndIdleTimersWithSecurityChange();
}

bool QMXAppPasscodeManager::lockingEnabled() const
{
    return lockPrefs().securityPasswordEnabled();
}

void QMXAppPasscodeManager::setLockingEnabled(bool enabled)
{
    lockPrefs().setSecurityPasswordEnabled(enabled);
    emit lockingEnabledChanged(enabled);
    emit settingsChanged();
    updateSleepAndIdleTimersWithSecurityChange();
}

bool QMXAppPasscodeManager::lockOnIdleEnabled() const
{
    return lockPrefs().securityIdleLockEnabled();
}

void QMXAppPasscodeManager::setLockOnIdleEnabled(bool enabled)
{
    lockPrefs().setSecurityIdleLockEnabled(enabled);
    emit settingsChanged();
    updateSleepAndIdleTimersWithSecurityChange();
}

int QMXAppPasscodeManager::minutesForIdleLock() const
{
    return int(lockPrefs().securityIdleLockTime());
}

void QMXAppPasscodeManager::setMinutesForIdleLock(std::optional<int> minutes)
{
    // No value, zero, negative numbers and 1 all become 1 minute; 2 and above are stored as given.
    lockPrefs().setSecurityIdleLockTime(minutes && *minutes >= 2 ? *minutes : 1);
    emit settingsChanged();
    updateSleepAndIdleTimersWithSecurityChange();
}

bool QMXAppPasscodeManager::lockOnSleepEnabled() const
{
    return lockPrefs().securitySleepLockEnabled();
}

void QMXAppPasscodeManager::setLockOnSleepEnabled(bool enabled)
{
    lockPrefs().setSecuritySleepLockEnabled(enabled);
    emit settingsChanged();
    updateSleepAndIdleTimersWithSecurityChange();
}

// After a failed read the keychain is asked again, and while it keeps failing no candidate is
// accepted. If it is known that there is no password, every candidate passes.
bool QMXAppPasscodeManager::verifyLockPassword(const QString& candidate)
{
    if (m_passwordError && !reloadPassword())
        return false;
    if (!m_lockingPassword)
        return true;
    return m_lockingPassword->verifyPassword(candidate);
}

// Returns true when the application ends up unlocked. With the lock switched off the candidate is
// not looked at.
bool QMXAppPasscodeManager::unlockAppByVerifyingPassword(const QString& candidate)
{
    if (!lockingEnabled()) {
        setAppLocked(false);
        return true;
    }
    if (m_passwordError) {
        if (!reloadPassword())
            return false;
        // The keychain answers at last and holds nothing: as at a start
        // without a password, the lock goes off.
        if (!m_lockingPassword) {
            resetSettingsForMissingPassword();
            setAppLocked(false);
            return true;
        }
    }
    if (!verifyLockPassword(candidate))
        return false;
    setAppLocked(false);
    return true;
}

QMStatus QMXAppPasscodeManager::adoptLockPasswordIfNone(const QString& password, const std::optional<QString>& hint)
{
    // Never write over a password that is only out of reach.
    if (m_passwordError && !reloadPassword())
        return *m_passwordError;
    // Nothing to adopt is no error: the status is the same as after a successful adoption, so a
    // caller cannot tell the two apart by it.
    if (haveLockPassword() || password.isEmpty())
        return {};
    QMResult<QMAppLockingPassword> made = QMAppLockingPassword::lockingPasswordWithPassword(password, hint);
    if (!made)
        return made.error();
    // Saved before it is taken over, so a failed save does not leave a password in memory that the
    // next start would not find.
    if (const QMStatus saved = made->save(); !saved)
        return saved;
    setLockingPassword(std::move(*made));
    return {};
}

// The completion, if given, gets one answer for each result the reader delivers, or a failure at
// once when biometrics are off in the preferences.
void QMXAppPasscodeManager::unlockAppByVerifyingTouchID(const std::function<void(QMXTouchIDAuthResult)>& completion)
{
    if (!lockPrefs().securityBiometricsEnabled()) {
        if (completion)
            completion(QMXTouchIDAuthResult::failure);
        return;
    }
    // The reader does not belong to the manager, so its answer may come after the manager is gone.
    // The completion then still runs, but nothing is unlocked.
    QPointer<QMXAppPasscodeManager> weak = this;
    QMXFingerprintReader::shared().verify([weak, completion](QMXFingerprintReader::Result result) {
        QMXTouchIDAuthResult answer = QMXTouchIDAuthResult::failure;
        if (result == QMXFingerprintReader::Result::match) {
            // Unlocks before the completion runs, so the completion finds the application open.
            // Through setAppLocked() this also calls the reader's cancel() from within the
            // reader's own callback.
            if (weak)
                weak->setAppLocked(false);
            answer = QMXTouchIDAuthResult::success;
        } else if (result == QMXFingerprintReader::Result::cancelled) {
            answer = QMXTouchIDAuthResult::appCancelled;
        }
        if (completion)
            completion(answer);
    });
}

void QMXAppPasscodeManager::cancelTouchIDAuthentication()
{
    QMXFingerprintReader::shared().cancel();
}

bool QMXAppPasscodeManager::isEvaluatingTouchID() const
{
    return QMXFingerprintReader::shared().isVerifying();
}

bool QMXAppPasscodeManager::deviceSupportsBiometricLocking()
{
    return QMXFingerprintReader::shared().hasDevice();
}

bool QMXAppPasscodeManager::biometricLockingCurrentlyAvailable()
{
    return lockPrefs().securityBiometricsEnabled() && QMXFingerprintReader::shared().hasEnrolledFinger();
}

// Brings the idle timer and sleep monitor in line with the settings, the password and the locked
// state. They run while the lock is on, a password exists and the application is unlocked;
// otherwise both go. Every setter that touches one of these conditions must end with this call, or
// a timer keeps following the old settings.
void QMXAppPasscodeManager::updateSleepAndIdleTimersWithSecurityChange()
{
    if (lockingEnabled() && haveLockPassword() && !m_appLocked) {
        if (lockOnSleepEnabled())
            enableSleepLockTimer();
        else
            disableSleepLockTimer();
        if (lockPrefs().securityIdleLockEnabled() && lockPrefs().securityIdleLockTime() > 0) {
            // The preference is in minutes and the timer takes seconds: 20 becomes 1200.
            enableIdleLockTimer(double(lockPrefs().securityIdleLockTime()) * 60.0);
        } else {
            QMXLogInfo("System idle timer disabled");
            dropIdleTimer();
        }
        return;
    }
    QMXLogInfo("System idle timer disabled");
    dropIdleTimer();
    disableSleepLockTimer();
}

void QMXAppPasscodeManager::enableSleepLockTimer()
{
    QMXLogInfo("Sleep timer enabled");
    m_sleepMonitor.reset(); // never observed twice
    // Without a factory for the monitor, sleep does not lock the application.
    if (!m_environment.makeSleepMonitor)
        return;
    m_sleepMonitor = m_environment.makeSleepMonitor();
    if (m_sleepMonitor)
        connect(m_sleepMonitor.get(), &platform::SystemSleepMonitor::willSleep, this,
            &QMXAppPasscodeManager::workspaceWillSleep);
}

void QMXAppPasscodeManager::disableSleepLockTimer()
{
    QMXLogInfo("Sleep timer disabled");
    m_sleepMonitor.reset();
}

void QMXAppPasscodeManager::enableIdleLockTimer(double seconds)
{
    // At most one idle timer exists, so a changed interval replaces the old timer instead of
    // adding a second.
    dropIdleTimer();
    m_idleTimer = QMXSystemIdleTimer::create(
        seconds, [this](QMXSystemIdleTimer*) { idleTimerFired(); }, this, *m_environment.clock, m_environment.idleTime);
    QMXLogInfo("System idle timer enabled: %@", QString::number(seconds));
}

void QMXAppPasscodeManager::dropIdleTimer()
{
    if (!m_idleTimer)
        return;
    // It may be the timer whose callback is running: let it go afterwards.
    std::shared_ptr<QMXSystemIdleTimer> old(std::move(m_idleTimer));
    // Stopped at once, while the object itself lives on in the lambda until control is back in the
    // event loop.
    old->invalidate();
    QTimer::singleShot(0, [old] {});
}

// Locks within the signal handler, before it returns. The conditions are checked again because the
// settings are read live from the preferences, which may have changed since the monitor was made.
void QMXAppPasscodeManager::workspaceWillSleep()
{
    if (!lockingEnabled() || !haveLockPassword())
        return;
    QMXLogInfo("Workspace is about to sleep, attempting to lock");
    setAppLocked(true);
}

// Runs inside the idle timer's callback. Locking leads through setAppLocked() and the timer update
// to dropIdleTimer(), which drops this very timer; that is why its deletion is put off there.
void QMXAppPasscodeManager::idleTimerFired()
{
    if (!lockingEnabled() || !haveLockPassword())
        return;
    QMXLogInfo("System idle timer fired. Attempting to lock.");
    setAppLocked(true);
}
