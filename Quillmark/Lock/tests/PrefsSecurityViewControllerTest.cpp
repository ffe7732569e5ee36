// The Security pane and its two sheets on the offscreen platform: turning
// the lock on sets a first password, changing it checks the old one first,
// turning it off asks for the password, and each check of the password
// sheet has its alert and focus.

#include "Quillmark/Lock/PrefsPasswordSheetController.h"
#include "Quillmark/Lock/PrefsPasswordUnlockSheetController.h"
#include "Quillmark/Lock/PrefsSecurityViewController.h"

#include "QMXKit/Locking/QMXAppLockingManager.h"
#include "QMXKit/Locking/QMXAppPasscodeManager.h"
#include "QMXKit/PreferencesWindow/QMXPrefsWC.h"
#include "QMXKit/Locking/tests/LockTestSupport.h"

#include "platform/ui/Alert.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/TextFit.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

using platform::SheetPresenter;

// Drives the real pane in a real window with simulated clicks and keys, then compares the controls
// with the passcode manager and the stored password. The fixture makes a fresh manager, pane and
// window for each test, and its helpers reach the sheet attached to the window and the alert
// attached to that sheet. Most tests start by turning the lock on with a first password, since the
// other paths need one. Sheets end within the click that closes them, so results are checked
// straight afterwards without waiting.
class PrefsSecurityViewControllerTest : public lock_test::LockTest {
protected:
    // The base fixture goes first, because the manager is built on its environment, and the pane
    // in turn needs the manager.
    void SetUp() override
    {
        LockTest::SetUp();
        manager = QMXAppPasscodeManager::setupManager(environment());
        makePane();
    }
    // Taken down from the outside in: the window refers to the pane by plain pointer, and the pane
    // uses the manager.
    void TearDown() override
    {
        window.reset();
        pane.reset();
        manager.reset();
        // Ended sheets are released with deleteLater(), and no event loop runs here to carry that
        // out. Sending the deferred deletions by hand destroys them before the base fixture is
        // taken down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LockTest::TearDown();
    }

    // Can be called again in the middle of a test. The old window goes first, as assigning the new
    // pane destroys the old one that the window still shows. The manager stays, so the password
    // and the lock state carry over to the new pane.
    void makePane()
    {
        window.reset();
        pane = std::make_unique<PrefsSecurityViewController>(manager.get());
        window = std::make_unique<platform::Window>();
        window->setContentViewController(pane.get());
        window->resize(620, 360);
        window->show();
    }

    // Null both when no sheet is attached and when the attached one is of another type, so a test
    // that expects one kind of sheet also fails on the wrong kind.
    template <typename T> T* attachedSheet() const
    {
        return qobject_cast<T*>(SheetPresenter::attachedSheet(window.get()));
    }
    // The alert over `sheet`: its message, after which it is answered.
    static QString takeAlert(QWidget* sheet)
    {
        // With no alert the helper returns a text that matches no expected message, so the
        // comparison fails with a readable reason and nothing is dereferenced. The first button is
        // clicked to close the alert, which would otherwise stay over the sheet for the next step.
        auto* alert = qobject_cast<platform::Alert*>(SheetPresenter::attachedSheet(sheet));
        if (!alert)
            return QStringLiteral("(no alert)");
        const QString message = alert->messageText();
        QTest::mouseClick(alert->buttons().first(), Qt::LeftButton);
        return message;
    }
    // Clears what an earlier round or a prefilled value left, then types key by key as a user
    // would. An empty text just leaves the field empty.
    static void fill(QLineEdit* field, const QString& text)
    {
        field->clear();
        QTest::keyClicks(field, text);
    }
    // A click on the box itself: a stretched checkbox's middle is no button.
    static void clickCheckbox(QCheckBox* box)
    {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }
    void clickLockCheckbox() { clickCheckbox(pane->passwordEnabledButton()); }

    // Turns the lock on through the pane with a first password.
    void turnOnWith(const QString& password, const QString& hint)
    {
        // Works while no password is stored yet; with one, the click turns the lock on without a
        // sheet and the first assertion fails. A failed ASSERT leaves this helper only, and the
        // calling test goes on.
        clickLockCheckbox();
        auto* sheet = attachedSheet<PrefsPasswordSheetController>();
        ASSERT_NE(sheet, nullptr);
        fill(sheet->createPasswordField(), password);
        fill(sheet->verifyPasswordField(), password);
        fill(sheet->passwordHintField(), hint);
        QTest::mouseClick(sheet->actionButton(), Qt::LeftButton);
        ASSERT_EQ(SheetPresenter::attachedSheet(window.get()), nullptr);
    }

    // Declared so that the implicit destruction, which runs in reverse, also takes the window
    // first, then the pane, then the manager.
    std::unique_ptr<QMXAppPasscodeManager> manager;
    std::unique_ptr<PrefsSecurityViewController> pane;
    std::unique_ptr<platform::Window> window;
};

TEST_F(PrefsSecurityViewControllerTest, a_first_password_sheet_checks_its_fields_in_order_and_turns_the_lock_on)
{
    EXPECT_EQ(PrefsSecurityViewController::prefLocalizedDisplayName(), QStringLiteral("Security"));
    EXPECT_FALSE(pane->biometricsContainer()->isVisibleTo(pane->view())) << "no biometric hardware here";
    clickLockCheckbox();
    auto* sheet = attachedSheet<PrefsPasswordSheetController>();
    ASSERT_NE(sheet, nullptr);
    // A first password has no predecessor, so the row for the current one must be hidden.
    EXPECT_FALSE(sheet->currentPasswordContainer()->isVisibleTo(sheet));
    EXPECT_EQ(sheet->actionButton()->text(), PrefsPasswordSheetController::savePasswordTitle());

    using Field = QLineEdit* (PrefsPasswordSheetController::*)() const;
    // Each row gets past the checks of the rows before it and fails at the next one. The first
    // leaves both password fields empty, so they match and only the blank check can object; the
    // second has differing passwords; the third has a matching pair and lacks just the hint. The
    // member pointer names the field that must have the focus afterwards.
    const struct {
        QString password, verify, hint;
        QString alert;
        Field focused;
    } cases[] = {
        { {}, {}, QStringLiteral("h"), QStringLiteral("Blank passwords are not allowed"),
            &PrefsPasswordSheetController::createPasswordField },
        { QStringLiteral("secret1"), QStringLiteral("secret2"), QStringLiteral("h"),
            QStringLiteral("Your password does not match the verify password"),
            &PrefsPasswordSheetController::verifyPasswordField },
        { QStringLiteral("secret1"), QStringLiteral("secret1"), {},
            QStringLiteral("You did not enter a password hint."), &PrefsPasswordSheetController::passwordHintField },
    };
    // The rows share one open sheet, so they also show that a refused attempt leaves it usable for
    // the next.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.alert.toStdString());
        fill(sheet->createPasswordField(), test.password);
        fill(sheet->verifyPasswordField(), test.verify);
        fill(sheet->passwordHintField(), test.hint);
        sheet->actionButton()->setFocus(); // as the click would
        QTest::mouseClick(sheet->actionButton(), Qt::LeftButton);
        EXPECT_EQ(takeAlert(sheet), test.alert);
        // focusWidget() gives the child that last received the focus within the sheet, which does
        // not depend on the window being active on the desktop.
        EXPECT_EQ(sheet->focusWidget(), (sheet->*test.focused)());
        EXPECT_EQ(attachedSheet<PrefsPasswordSheetController>(), sheet) << "the sheet stays open";
        // Nothing may be stored or switched on by a refused attempt, not even in part.
        EXPECT_FALSE(manager->haveLockPassword());
        EXPECT_FALSE(manager->lockingEnabled());
    }

    // With the three fields valid, the same sheet closes, and its completion turns the lock on
    // without a further click.
    fill(sheet->createPasswordField(), QStringLiteral("secret1"));
    fill(sheet->verifyPasswordField(), QStringLiteral("secret1"));
    fill(sheet->passwordHintField(), QStringLiteral("the number one"));
    QTest::mouseClick(sheet->actionButton(), Qt::LeftButton);
    EXPECT_EQ(SheetPresenter::attachedSheet(window.get()), nullptr);
    EXPECT_TRUE(manager->lockingEnabled());
    EXPECT_TRUE(pane->passwordEnabledButton()->isChecked());
    ASSERT_TRUE(manager->haveLockPassword());
    EXPECT_TRUE(manager->verifyLockPassword(QStringLiteral("secret1")));
    // Read back from the keychain and not from the manager, which proves that the password and its
    // hint were really stored. The outer check covers a failed read, the inner one an empty
    // keychain.
    const QMResult<std::optional<QMAppLockingPassword>> stored = QMAppLockingPassword::lockingPasswordFromKeychain();
    ASSERT_TRUE(stored.ok() && stored->has_value());
    EXPECT_EQ((*stored)->hint(), QStringLiteral("the number one"));
    EXPECT_TRUE((*stored)->verifyPassword(QStringLiteral("secret1")));
}

TEST_F(PrefsSecurityViewControllerTest, cancelling_the_first_password_leaves_the_lock_off)
{
    clickLockCheckbox();
    auto* sheet = attachedSheet<PrefsPasswordSheetController>();
    ASSERT_NE(sheet, nullptr);
    // The click had already checked the box, so finding it unchecked below shows that the
    // completion put it back from the manager's state.
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(SheetPresenter::attachedSheet(window.get()), nullptr);
    EXPECT_FALSE(manager->lockingEnabled());
    EXPECT_FALSE(pane->passwordEnabledButton()->isChecked());
    EXPECT_FALSE(manager->haveLockPassword());
}

TEST_F(PrefsSecurityViewControllerTest, changing_the_password_checks_the_current_one_before_anything_else)
{
    // With a password stored, the same sheet class opens with the row for the current password and
    // with the old hint filled in.
    turnOnWith(QStringLiteral("old pw"), QStringLiteral("old hint"));
    QTest::mouseClick(pane->changePasswordButton(), Qt::LeftButton);
    auto* sheet = attachedSheet<PrefsPasswordSheetController>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->currentPasswordContainer()->isVisibleTo(sheet));
    EXPECT_EQ(sheet->passwordHintField()->text(), QStringLiteral("old hint"));

    // Two things are wrong at once here: the current password, and the new fields that are still
    // blank. The alert names the current password, so that check comes before the blank check.
    fill(sheet->currentPasswordField(), QStringLiteral("wrong"));
    sheet->actionButton()->setFocus();
    QTest::mouseClick(sheet->actionButton(), Qt::LeftButton); // new fields still empty
    EXPECT_EQ(takeAlert(sheet), QStringLiteral("The current password is not correct"));
    EXPECT_EQ(sheet->focusWidget(), sheet->currentPasswordField());

    fill(sheet->currentPasswordField(), QStringLiteral("old pw"));
    fill(sheet->createPasswordField(), QStringLiteral("new pw"));
    fill(sheet->verifyPasswordField(), QStringLiteral("new pw"));
    fill(sheet->passwordHintField(), QStringLiteral("new hint"));
    QTest::mouseClick(sheet->actionButton(), Qt::LeftButton);
    EXPECT_EQ(SheetPresenter::attachedSheet(window.get()), nullptr);
    // Both directions are checked: the new password must work and the old one must have stopped
    // working.
    EXPECT_FALSE(manager->verifyLockPassword(QStringLiteral("old pw")));
    EXPECT_TRUE(manager->verifyLockPassword(QStringLiteral("new pw")));
}

TEST_F(PrefsSecurityViewControllerTest, turning_the_lock_off_asks_for_the_password_and_on_again_asks_nothing)
{
    turnOnWith(QStringLiteral("pw"), QStringLiteral("hint"));

    // The box is unchecked by the click while the manager still has the lock on; that difference
    // is what opens the unlock sheet.
    clickLockCheckbox(); // off: the unlock sheet
    auto* unlock = attachedSheet<PrefsPasswordUnlockSheetController>();
    ASSERT_NE(unlock, nullptr);
    EXPECT_EQ(unlock->hintText()->text(), QStringLiteral("hint"));
    QTest::mouseClick(unlock->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(manager->lockingEnabled()) << "a cancelled unlock sheet leaves the lock on";
    EXPECT_TRUE(pane->passwordEnabledButton()->isChecked());

    clickLockCheckbox();
    unlock = attachedSheet<PrefsPasswordUnlockSheetController>();
    ASSERT_NE(unlock, nullptr);
    // Differs from the real password in one letter and has the same length, so a check of length
    // or first letter alone would let it pass.
    fill(unlock->passwordText(), QStringLiteral("pq"));
    QTest::mouseClick(unlock->unlockButton(), Qt::LeftButton);
    EXPECT_EQ(takeAlert(unlock), QStringLiteral("The current password is not correct"));
    EXPECT_TRUE(manager->lockingEnabled());
    // The sheet is still the same one: a wrong password gives an alert and leaves it open for
    // another try.
    fill(unlock->passwordText(), QStringLiteral("pw"));
    QTest::mouseClick(unlock->unlockButton(), Qt::LeftButton);
    EXPECT_EQ(SheetPresenter::attachedSheet(window.get()), nullptr);
    EXPECT_FALSE(manager->lockingEnabled());
    EXPECT_FALSE(pane->passwordEnabledButton()->isChecked());
    EXPECT_TRUE(manager->haveLockPassword()) << "the password stays in the keychain";

    // The password was kept and the application is not locked, so neither sheet is needed and the
    // manager is changed within the click itself.
    clickLockCheckbox(); // on again: no sheet at all
    EXPECT_EQ(SheetPresenter::attachedSheet(window.get()), nullptr);
    EXPECT_TRUE(manager->lockingEnabled());
    EXPECT_TRUE(manager->verifyLockPassword(QStringLiteral("pw")));
}

TEST_F(PrefsSecurityViewControllerTest, a_failed_keychain_save_shows_its_alert_and_keeps_the_old_password)
{
    turnOnWith(QStringLiteral("kept"), QStringLiteral("hint"));
    QTest::mouseClick(pane->changePasswordButton(), Qt::LeftButton);
    auto* sheet = attachedSheet<PrefsPasswordSheetController>();
    ASSERT_NE(sheet, nullptr);
    // The hint is not typed here, since the sheet opens with the stored one, so the entries are
    // valid and the attempt gets as far as saving.
    fill(sheet->currentPasswordField(), QStringLiteral("kept"));
    fill(sheet->createPasswordField(), QStringLiteral("lost"));
    fill(sheet->verifyPasswordField(), QStringLiteral("lost"));
    // Called after turnOnWith(), whose own save must succeed, and right before the click, so that
    // the change of password is the write that fails.
    failWrites();
    QTest::mouseClick(sheet->actionButton(), Qt::LeftButton);
    EXPECT_EQ(takeAlert(sheet), QStringLiteral("Unknown error attempting to save password."));
    // Clears the hooks again, so that later file writes are not affected. The checks that follow
    // look at both copies of the password: the manager's and the one in the keychain.
    platform::AtomicFile::setHooks({});
    EXPECT_EQ(attachedSheet<PrefsPasswordSheetController>(), sheet);
    EXPECT_TRUE(manager->verifyLockPassword(QStringLiteral("kept")));
    const QMResult<std::optional<QMAppLockingPassword>> stored = QMAppLockingPassword::lockingPasswordFromKeychain();
    ASSERT_TRUE(stored.ok() && stored->has_value());
    EXPECT_TRUE((*stored)->verifyPassword(QStringLiteral("kept")));
}

TEST_F(PrefsSecurityViewControllerTest, the_idle_sleep_and_quote_controls_write_the_settings_and_follow_changes)
{
    turnOnWith(QStringLiteral("pw"), QStringLiteral("hint"));
    clickCheckbox(pane->idleLockEnabledButton());
    EXPECT_TRUE(manager->lockOnIdleEnabled());
    // setValue() emits valueChanged as typing would, so the new number reaches the manager through
    // the pane's handler.
    pane->idleLockTimeField()->setValue(15);
    EXPECT_EQ(manager->minutesForIdleLock(), 15);
    clickCheckbox(pane->sleepLockEnabledButton());
    EXPECT_TRUE(manager->lockOnSleepEnabled());
    clickCheckbox(pane->showInspirationalQuotesButton());
    EXPECT_TRUE(QMXPrefs::s().showInspirationalQuotes());

    // Changed on the manager directly, as another part of the application would do it. The pane
    // hears lockingEnabledChanged, unchecks the box and greys the options without being clicked.
    manager->setLockingEnabled(false); // from elsewhere
    EXPECT_FALSE(pane->passwordEnabledButton()->isChecked());
    EXPECT_FALSE(pane->idleLockEnabledButton()->isEnabled()) << "the options wait for the lock";
    // The spin box has a range of 1 to 999, so it shows 1 here, whatever the manager makes of the
    // 0.
    manager->setMinutesForIdleLock(0);
    EXPECT_EQ(pane->idleLockTimeField()->value(), 1);
}

TEST_F(PrefsSecurityViewControllerTest, in_the_preferences_window_the_pane_works_on_the_window_coordinator)
{
    // The password is saved before the coordinator's manager is set up, so that this manager finds
    // it stored.
    savePassword(QStringLiteral("pw"));
    // Declared before the preferences window that is handed its address, so it is destroyed after
    // it. The fixture's own pane and manager play no part in this test.
    QMXAppLockingManager locking(QMXAppPasscodeManager::setupManager(environment()), clock);
    QMXPrefsWC preferences({ QMXPrefPaneClass::of<PrefsSecurityViewController>() }, &locking);
    preferences.showForPrefPaneIdentifier(QStringLiteral("PrefsSecurityViewController"));
    // The window created this pane itself, without passing a manager, so the next check covers the
    // fallback in securityManager() that goes through the window.
    auto* shown = qobject_cast<PrefsSecurityViewController*>(preferences.activeVC());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->securityManager(), locking.passcodeManager());
    EXPECT_TRUE(shown->changePasswordButton()->isEnabled()) << "the stored password is the coordinator's";
    EXPECT_FALSE(shown->passwordEnabledButton()->isChecked());
    // Shows that the pane is also subscribed to the manager it found that way: the box follows
    // with no click on it.
    locking.passcodeManager()->setLockingEnabled(true);
    EXPECT_TRUE(shown->passwordEnabledButton()->isChecked());
    preferences.close();
}

TEST_F(PrefsSecurityViewControllerTest, the_pane_with_the_lock_on_draws_its_controls)
{
    turnOnWith(QStringLiteral("pw"), QStringLiteral("hint"));
    manager->setLockOnIdleEnabled(true);
    manager->setMinutesForIdleLock(15);
    // The order matters: this goes past the pane, which connects to no signal for it. The sleep
    // setting that follows goes through the manager, whose signal makes the pane read every
    // control again, this one included.
    QMXPrefs::s().setShowInspirationalQuotes(true);
    manager->setLockOnSleepEnabled(true); // refreshes the quote box too
    EXPECT_TRUE(pane->idleLockEnabledButton()->isChecked());
    EXPECT_TRUE(pane->showInspirationalQuotesButton()->isChecked());
    EXPECT_TRUE(pane->changePasswordButton()->isEnabled());
    // isVisibleTo() asks whether the label would show with the pane, so a label hidden on purpose
    // is told apart from one whose parent is hidden.
    EXPECT_FALSE(pane->unavailableMessage()->isVisibleTo(pane->view()));
    const platform::uitest::Screenshot shot = platform::uitest::screenshotOfWindow(
        window.get(), QStringLiteral("prefs-helper"), QStringLiteral("security-pane"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
}

// The sheets' widths follow the desktop's font: at a large font they hold
// about as many characters across as at the design's font (a font's average
// character grows a little faster than its point size), and keep every text
// whole. A width fixed in pixels holds little more than half.
TEST_F(PrefsSecurityViewControllerTest, at_a_large_font_the_password_sheets_keep_their_room)
{
    // Width measured in average characters, so sizes at different fonts can be compared. For
    // example, 400 pixels at 8 per character hold 50. At 11 per character the limit of 0.85 asks
    // for 42.5: a sheet grown to 500 pixels holds about 45 and passes, while one left at 400 holds
    // about 36 and fails.
    const auto charactersAcross
        = [](const QWidget* sheet) { return double(sheet->width()) / sheet->fontMetrics().averageCharWidth(); };
    // Both sheets once at the design's font: the first password, then the
    // unlock sheet that turns the lock off again.
    clickLockCheckbox();
    // Measured before turnOnWith(), as a click on the lock box opens this sheet only while no
    // password is stored.
    auto* first = attachedSheet<PrefsPasswordSheetController>();
    ASSERT_NE(first, nullptr);
    const double designFirst = charactersAcross(first);
    QTest::mouseClick(first->cancelButton(), Qt::LeftButton);
    turnOnWith(QStringLiteral("pw"), QStringLiteral("hint"));
    clickLockCheckbox();
    auto* unlock = attachedSheet<PrefsPasswordUnlockSheetController>();
    ASSERT_NE(unlock, nullptr);
    const double designUnlock = charactersAcross(unlock);
    // The lock is turned off for real, so that the pane built next starts with the lock off and a
    // password in store.
    fill(unlock->passwordText(), QStringLiteral("pw"));
    QTest::mouseClick(unlock->unlockButton(), Qt::LeftButton);
    ASSERT_FALSE(manager->lockingEnabled());

    // The look holds until the end of the test. The pane and window are rebuilt right after it, so
    // their widgets are made under the large font and not adapted from the old one.
    const platform::uitest::DesktopLookScope largeFont({ "large-font", false, 16, 1 });
    makePane();
    clickLockCheckbox(); // on again with the kept password: no sheet
    ASSERT_TRUE(manager->lockingEnabled());
    clickLockCheckbox();
    unlock = attachedSheet<PrefsPasswordUnlockSheetController>();
    ASSERT_NE(unlock, nullptr);
    EXPECT_GE(charactersAcross(unlock), designUnlock * 0.85) << unlock->width() << " pixels";
    EXPECT_EQ(platform::uitest::cutTextsIn(unlock), QStringList());
    const platform::uitest::Screenshot unlockShot = platform::uitest::screenshotOfWindow(
        unlock, QStringLiteral("prefs-helper"), QStringLiteral("password-unlock-sheet-large-font"));
    EXPECT_TRUE(unlockShot.ok()) << unlockShot.problem.toStdString();
    // Cancelling leaves the lock on and frees the window, so the next sheet can be attached to it.
    QTest::mouseClick(unlock->cancelButton(), Qt::LeftButton);

    // A password exists by now, so this sheet is reached through the change button. It then has
    // the extra row for the current password, but just its width is compared with the first
    // measurement.
    QTest::mouseClick(pane->changePasswordButton(), Qt::LeftButton);
    first = attachedSheet<PrefsPasswordSheetController>();
    ASSERT_NE(first, nullptr);
    EXPECT_GE(charactersAcross(first), designFirst * 0.85) << first->width() << " pixels";
    EXPECT_EQ(platform::uitest::cutTextsIn(first), QStringList());
    const platform::uitest::Screenshot firstShot = platform::uitest::screenshotOfWindow(
        first, QStringLiteral("prefs-helper"), QStringLiteral("password-sheet-large-font"));
    EXPECT_TRUE(firstShot.ok()) << firstShot.problem.toStdString();
    QTest::mouseClick(first->cancelButton(), Qt::LeftButton);
}

} // namespace
