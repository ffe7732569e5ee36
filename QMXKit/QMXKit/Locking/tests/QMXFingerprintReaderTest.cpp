// Fingerprint unlock against a fake fprintd on a private bus: offered only
// with a reader that lists an enrolled finger and the setting on; a match
// unlocks, a mismatch does not, the application's cancel is told apart, and
// the reader is always released.

#include "QMXKit/Locking/QMXAppPasscodeManager.h"
#include "QMXKit/Locking/QMXFingerprintReader.h"
#include "QMXKit/Locking/QMXLockScreenViewController.h"
#include "QMXKit/Locking/tests/LockTestSupport.h"
#include "QMXKit/Preferences/QMXPrefs.h"
#include "platform/testsupport/LetTimePass.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <gtest/gtest.h>

namespace fingerprint_reader_test {

// A fake fprintd on the test's private session bus: its own connection owns
// "net.reactivated.Fprint" and serves the manager (one default device, or
// none) and that device. A test sends the VerifyStatus signals itself; every
// device call is recorded with its argument.
inline const QString devicePath = QStringLiteral("/net/reactivated/Fprint/Device/0");

// Stands in for the reader hardware. Qt exports the public slots under the interface named in the
// class info; without it the name would come from the class and the reader's calls would not
// match. QDBusContext provides sendErrorReply(), which works only while a slot is serving a bus
// call.
class FakeFprintDevice : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.reactivated.Fprint.Device")
public:
    QStringList enrolled;
    QStringList calls;
    bool claimFails = false;

public slots:
    // An empty list is answered with an error, not with an empty reply. Once the error is sent, Qt
    // drops the returned value.
    QStringList ListEnrolledFingers(const QString& user)
    {
        calls.append(QStringLiteral("ListEnrolledFingers ") + user);
        if (enrolled.isEmpty())
            sendErrorReply(
                QStringLiteral("net.reactivated.Fprint.Error.NoEnrolledPrints"), QStringLiteral("No prints enrolled"));
        return enrolled;
    }
    // The call is recorded before it can fail, so a refused claim still shows in the list.
    void Claim(const QString& user)
    {
        calls.append(QStringLiteral("Claim ") + user);
        if (claimFails)
            sendErrorReply(QStringLiteral("net.reactivated.Fprint.Error.AlreadyInUse"),
                QStringLiteral("Device was already claimed"));
    }
    // No status follows by itself. The verification stays open until the test calls sendStatus()
    // or cancels.
    void VerifyStart(const QString& finger) { calls.append(QStringLiteral("VerifyStart ") + finger); }
    void VerifyStop() { calls.append(QStringLiteral("VerifyStop")); }
    void Release() { calls.append(QStringLiteral("Release")); }
};

// Gives the reader the path of its device. With hasDevice off the caller gets the error, and the
// path returned after it is not sent.
class FakeFprintManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.reactivated.Fprint.Manager")
public:
    bool hasDevice = true;

public slots:
    QDBusObjectPath GetDefaultDevice()
    {
        if (!hasDevice)
            sendErrorReply(
                QStringLiteral("net.reactivated.Fprint.Error.NoSuchDevice"), QStringLiteral("No devices available"));
        return QDBusObjectPath(devicePath);
    }
};

// Owns the bus connection, the thread and both served objects. Members go in reverse order, so the
// objects are destroyed before the thread and the connection, and by then the destructor has
// already stopped the thread.
class FakeFprintd {
public:
    // The fake answers on a thread of its own, as the real service does from
    // its own process, while the reader's calls block the test's thread.
    FakeFprintd()
        : connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-fprintd")))
    {
        // The objects move to the thread before they are registered, so that the first incoming
        // call already runs there. On the test's thread a blocking call from the reader would wait
        // for itself.
        thread.start();
        manager.moveToThread(&thread);
        device.moveToThread(&thread);
        // The chain stops at the first step that fails, and SetUp() ends the test if the flag is
        // false.
        connected = connection.isConnected() && connection.registerService(QMXFprintService)
            && connection.registerObject(QMXFprintManagerPath, &manager, QDBusConnection::ExportAllSlots)
            && connection.registerObject(devicePath, &device, QDBusConnection::ExportAllSlots);
    }
    ~FakeFprintd()
    {
        // Taking the objects and the name off the bus first keeps new calls from arriving while
        // the thread winds down.
        connection.unregisterObject(devicePath);
        connection.unregisterObject(QMXFprintManagerPath);
        connection.unregisterService(QMXFprintService);
        // Qt keeps connections by name, so without this the next test would be handed this old
        // connection.
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-fprintd"));
        thread.quit();
        // A QThread must have finished before it is destroyed; destroying a running one aborts the
        // program.
        thread.wait();
    }

    // Sent over the fake's own connection, so it comes from the owner of the service name. The
    // result says only that the signal was queued, not that the reader has seen it. A true `done`
    // marks the end of the scan.
    bool sendStatus(const QString& result, bool done)
    {
        QDBusMessage signal
            = QDBusMessage::createSignal(devicePath, QMXFprintDeviceInterface, QStringLiteral("VerifyStatus"));
        signal << result << done;
        return connection.send(signal);
    }

    QDBusConnection connection;
    QThread thread;
    bool connected = false;
    FakeFprintManager manager;
    FakeFprintDevice device;
};

using Result = QMXAppPasscodeManager::QMXTouchIDAuthResult;

// Puts a shared reader on the private bus in front of a fresh fake for each test, with the setting
// on. Tests choose the enrolled fingers, start an unlock and steer it through `fprintd`.
class FingerprintUnlockTest : public lock_test::LockTest {
protected:
    void SetUp() override
    {
        LockTest::SetUp();
        // TearDown() still runs after a skip; it copes with a null `fprintd`.
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no private session bus";
        fprintd = std::make_unique<FakeFprintd>();
        ASSERT_TRUE(fprintd->connected);
        // The fixed user name makes the recorded calls predictable, whoever runs the test.
        QMXFingerprintReader::setShared(
            std::make_unique<QMXFingerprintReader>(QDBusConnection::sessionBus(), QStringLiteral("ada")));
        QMXPrefs::s().setSecurityBiometricsEnabled(true);
    }
    void TearDown() override
    {
        // The reader goes before the service that it talks to, in the reverse order of SetUp().
        QMXFingerprintReader::setShared(nullptr);
        fprintd.reset();
        QMXPrefs::s().setSecurityBiometricsEnabled(false);
        LockTest::TearDown();
    }

    // Starts an unlock of a locked manager; the answer lands in `answers`.
    std::unique_ptr<QMXAppPasscodeManager> lockedManager()
    {
        // The password and the setting must both be stored before setupManager(), which decides
        // there whether to start locked. The caller then starts the unlock with a callback that
        // appends to `answers`.
        savePassword(QStringLiteral("pw"));
        QMXPrefs::s().setSecurityPasswordEnabled(true);
        auto manager = QMXAppPasscodeManager::setupManager(environment());
        EXPECT_TRUE(manager->appLocked());
        return manager;
    }
    // Keeps the event loop running while it waits, because the bus signals are delivered through
    // it. A timeout is recorded as a failure but does not stop the test.
    void waitForAnswer()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !answers.isEmpty(); }, 5000));
    }

    std::unique_ptr<FakeFprintd> fprintd;
    // A list and not a single value, so that a second answer to the same unlock would make the
    // comparison fail.
    QList<Result> answers;
};

TEST_F(FingerprintUnlockTest, it_is_offered_only_with_an_enrolled_finger_and_the_setting_on)
{
    struct Case {
        const char* name;
        bool device;
        QStringList enrolled;
        bool setting;
        bool supported;
        bool available;
    };
    // Supported depends on the reader alone; available needs the reader, an enrolled finger and
    // the setting together. The third row keeps a finger in the list to show that it counts for
    // nothing without a reader.
    const Case cases[] = {
        { "a finger enrolled", true, { QStringLiteral("right-index-finger") }, true, true, true },
        { "no finger enrolled", true, {}, true, true, false },
        { "no reader", false, { QStringLiteral("right-index-finger") }, true, false, false },
        { "the setting off", true, { QStringLiteral("right-index-finger") }, false, true, false },
    };
    for (const Case& c : cases) {
        fprintd->manager.hasDevice = c.device;
        fprintd->device.enrolled = c.enrolled;
        QMXPrefs::s().setSecurityBiometricsEnabled(c.setting);
        EXPECT_EQ(QMXAppPasscodeManager::deviceSupportsBiometricLocking(), c.supported) << c.name;
        EXPECT_EQ(QMXAppPasscodeManager::biometricLockingCurrentlyAvailable(), c.available) << c.name;
    }
    // The user's own fingers are asked for.
    EXPECT_TRUE(fprintd->device.calls.contains(QStringLiteral("ListEnrolledFingers ada")));
}

TEST_F(FingerprintUnlockTest, a_match_after_a_retry_unlocks_and_releases_the_reader)
{
    fprintd->device.enrolled = { QStringLiteral("right-index-finger") };
    auto manager = lockedManager();
    manager->unlockAppByVerifyingTouchID([&](Result result) { answers.append(result); });
    // True as soon as the call returns, before any status has come.
    EXPECT_TRUE(manager->isEvaluatingTouchID());
    // The false says that the scan goes on, so the reader must stay claimed and the callback
    // silent.
    ASSERT_TRUE(fprintd->sendStatus(QStringLiteral("verify-retry-scan"), false));
    // A retry brings nothing to wait for: an answer wrongly given for it would come within this.
    testsupport::letTimePass(std::chrono::milliseconds(100));
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_TRUE(manager->appLocked());
    ASSERT_TRUE(fprintd->sendStatus(QStringLiteral("verify-match"), true));
    waitForAnswer();
    EXPECT_EQ(answers, QList<Result> { Result::success });
    EXPECT_FALSE(manager->appLocked());
    EXPECT_FALSE(manager->isEvaluatingTouchID());
    // The whole list is compared: one claim, one start, and the stop ahead of the release. It also
    // shows that unlocking does not ask for the enrolled fingers again.
    EXPECT_EQ(fprintd->device.calls,
        (QStringList { QStringLiteral("Claim ada"), QStringLiteral("VerifyStart any"), QStringLiteral("VerifyStop"),
            QStringLiteral("Release") }));
}

TEST_F(FingerprintUnlockTest, a_mismatch_or_a_cancel_leaves_the_lock_and_says_which)
{
    struct Case {
        const char* name;
        // Takes both sides, since a status comes from the fake and a cancel from the manager.
        std::function<void(QMXAppPasscodeManager&, FakeFprintd&)> act;
        Result expected;
    };
    const Case cases[] = {
        { "no match",
            [](QMXAppPasscodeManager&, FakeFprintd& fake) { fake.sendStatus(QStringLiteral("verify-no-match"), true); },
            Result::failure },
        { "done without a match",
            [](QMXAppPasscodeManager&, FakeFprintd& fake) {
                // A finished scan that is neither a match nor a plain mismatch must still end the
                // unlock, as a failure.
                fake.sendStatus(QStringLiteral("verify-unknown-error"), true);
            },
            Result::failure },
        { "the application cancels",
            [](QMXAppPasscodeManager& manager, FakeFprintd&) { manager.cancelTouchIDAuthentication(); },
            Result::appCancelled },
    };
    for (const Case& c : cases) {
        fprintd->device.enrolled = { QStringLiteral("right-index-finger") };
        // Cleared for each row, or the release recorded in the row before would satisfy the last
        // check.
        fprintd->device.calls.clear();
        answers.clear();
        auto manager = lockedManager();
        manager->unlockAppByVerifyingTouchID([&](Result result) { answers.append(result); });
        c.act(*manager, *fprintd);
        waitForAnswer();
        EXPECT_EQ(answers, QList<Result> { c.expected }) << c.name;
        EXPECT_TRUE(manager->appLocked()) << c.name;
        // The release is already recorded when the answer has come, on the cancel path as well.
        EXPECT_TRUE(fprintd->device.calls.endsWith(QStringLiteral("Release"))) << c.name;
    }
}

TEST_F(FingerprintUnlockTest, without_the_setting_or_with_a_busy_reader_it_fails_without_a_match)
{
    fprintd->device.enrolled = { QStringLiteral("right-index-finger") };
    auto manager = lockedManager();
    // Changed after the manager was built, so the setting has to be read when the unlock is asked
    // for.
    QMXPrefs::s().setSecurityBiometricsEnabled(false);
    manager->unlockAppByVerifyingTouchID([&](Result result) { answers.append(result); });
    // Checked without waiting: with the setting off the callback runs before the call returns, and
    // the reader is never claimed.
    EXPECT_EQ(answers, QList<Result> { Result::failure });
    EXPECT_TRUE(fprintd->device.calls.isEmpty());

    QMXPrefs::s().setSecurityBiometricsEnabled(true);
    fprintd->device.claimFails = true;
    answers.clear();
    manager->unlockAppByVerifyingTouchID([&](Result result) { answers.append(result); });
    waitForAnswer();
    EXPECT_EQ(answers, QList<Result> { Result::failure });
    EXPECT_TRUE(manager->appLocked());
    // A refused claim ends the attempt before any scan is started.
    EXPECT_FALSE(fprintd->device.calls.contains(QStringLiteral("VerifyStart any")));
}

TEST_F(FingerprintUnlockTest, the_lock_screen_shows_the_fingerprint_line_instead_of_the_padlock)
{
    struct Case {
        const char* name;
        QStringList enrolled;
        bool lineShown;
    };
    const Case cases[] = {
        { "enrolled", { QStringLiteral("left-thumb") }, true },
        { "nothing enrolled", {}, false },
    };
    for (const Case& c : cases) {
        fprintd->device.enrolled = c.enrolled;
        fprintd->device.calls.clear();
        // Declared ahead of the screen, so it outlives the screen that holds a pointer to it.
        auto manager = lockedManager();
        QMXLockScreenViewController screen;
        screen.setPasscodeManager(manager.get());
        QWidget* view = screen.view();
        // A child counts as visible only when its parents are shown, and the padlock check below
        // relies on that.
        view->show();
        // With an enrolled finger this starts the fingerprint unlock by itself; nothing is
        // clicked.
        screen.lockScreenDidBecomeVisible();
        EXPECT_EQ(screen.authenticationView() != nullptr, c.lineShown) << c.name;
        EXPECT_EQ(screen.unlockButton()->isVisible(), !c.lineShown) << c.name;
        EXPECT_EQ(manager->isEvaluatingTouchID(), c.lineShown) << c.name;
        if (c.lineShown) {
            fprintd->sendStatus(QStringLiteral("verify-match"), true);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !manager->appLocked(); }, 5000)) << c.name;
        }
        // Called in both rows, so it must also accept that there is no authentication view to
        // clear.
        screen.clearCurrentAuthenticationView();
        EXPECT_EQ(screen.authenticationView(), nullptr);
    }
}

} // namespace fingerprint_reader_test

#include "QMXFingerprintReaderTest.moc"
