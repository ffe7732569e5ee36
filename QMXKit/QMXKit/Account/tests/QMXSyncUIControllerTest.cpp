// The sync status row and its popover: icon and text per status, errors
// that read as disabled, which error opens the popover by itself (and the
// missing key only once), what a click on the row does in each state, the
// popover's content per error, its buttons, and the details disclosure.

#include "QMXKit/Account/QMXSyncStatusPopover.h"
#include "QMXKit/Account/QMXSyncUIController.h"
#include "QMXKit/Controls/QMXSyncStatusCellView.h"

#include "core/sync/NetServices/Status/QMNetServicesStatus.h"
#include "core/model/Store/QMBundleDecoding.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/sync/WebClient/QMHTTPErrors.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using Status = QMNetServicesStatusValue;

// Tests the sync row, its controller and the popover against a fixture whose fields stand in for
// the status, the error, the upload counts and the sign-in state. The controller reads them
// through callbacks when it gets its cell, when a status notification arrives or when it is told
// to refresh, so a test changes a field and then triggers one of these. Actions flow the other
// way: each appends a word to one list, and comparing the whole list also catches extra calls. The
// popover tests leave the controller out and work on the popover directly.
struct SyncRowFixture {
    Status status = Status::idle();
    std::optional<QMError> error;
    int entryUploads = 0;
    int mediaUploads = 0;
    bool signedIn = false;
    QStringList calls;
    QWidget window;
    QMXSyncStatusCellView* cell = nullptr;

    // The memory of having shown the missing key is static and lasts as long as the process.
    // Without this reset, whether the popover opens by itself would depend on the tests that ran
    // before. The cell is a child of the window, which deletes it, so a plain pointer is enough.
    SyncRowFixture()
    {
        QMXSyncUIController::resetMissingMasterKeyMemory();
        window.resize(300, 200);
        cell = new QMXSyncStatusCellView(&window);
        cell->setGeometry(10, 150, 200, 24);
    }
    // The callbacks hold the fixture's address, so the fixture has to outlive the controller or
    // popover that uses them; tests declare it first. The state callbacks return the field as it
    // is at the time of the call, so later changes are seen without building a new environment.
    QMXSyncUIEnvironment environment()
    {
        QMXSyncUIEnvironment env;
        env.summaryStatus = [this] { return status; };
        env.summaryError = [this] { return error; };
        env.entryUploadCount = [this] { return entryUploads; };
        env.mediaUploadCount = [this] { return mediaUploads; };
        env.signedInAndSyncEnabled = [this] { return signedIn; };
        env.requestAttention = [this](QWidget*) { calls.append(QStringLiteral("attention")); };
        env.popoverActions.syncNow = [this] { calls.append(QStringLiteral("sync now")); };
        env.popoverActions.showSyncPane = [this] { calls.append(QStringLiteral("sync pane")); };
        env.popoverActions.clearAccountError = [this] { calls.append(QStringLiteral("clear error")); };
        env.popoverActions.showEncryptionKeyImport = [this](QWidget*) { calls.append(QStringLiteral("key import")); };
        env.popoverActions.openHelp = [this] { calls.append(QStringLiteral("help")); };
        return env;
    }
    // Sets both fields because the controller can ask for the status and the error through
    // separate callbacks; changing only one would leave the two telling different stories.
    void setError(const QMError& value)
    {
        error = value;
        status = Status::error(value);
    }
};

TEST(QMXSyncUIController, the_row_shows_an_icon_and_text_for_each_status)
{
    struct Case {
        const char* name;
        Status status;
        int mediaUploads;
        QString icon;
        // When true, the row must show exactly the text given in the case. When false, it is
        // compared with the status's own localized summary, so that wording is not repeated here.
        bool hasText;
        QString text;
    };
    // Active is not decided by the status alone: with 0 media uploads it gives the download icon,
    // with 1 the upload icon. The two errors at the end read as disabled, so they expect no icon
    // and "Sync Disabled" rather than an error text.
    const Case cases[] = {
        { "idle", Status::idle(), 0, "sync-status/complete", true, QString() },
        { "uploading", Status::uploading(3), 0, "sync-status/upload", false, {} },
        { "checking", Status::of(Status::Kind::checking), 0, "sync-status/download", false, {} },
        { "active without uploads", Status::of(Status::Kind::active), 0, "sync-status/download", false, {} },
        { "active with a media upload", Status::of(Status::Kind::active), 1, "sync-status/upload", false, {} },
        { "pending", Status::of(Status::Kind::pending), 0, QString(), false, {} },
        { "disabled", Status::of(Status::Kind::disabled), 0, QString(), true, "Sync Disabled" },
        { "no user signed in", Status::error(QMError(QMSyncErrorDomain, QMSyncError::notSignedIn)), 0, QString(), true,
            "Sync Disabled" },
        { "sync unavailable", Status::error(QMError(QMSyncErrorDomain, QMSyncError::unavailable)), 0, QString(), true,
            "Sync Disabled" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        SyncRowFixture f;
        f.status = test.status;
        f.mediaUploads = test.mediaUploads;
        QMXSyncUIController controller(f.environment());
        controller.setStatusCell(f.cell);
        EXPECT_EQ(controller.iconNameForStatus(controller.synchronizationStatus()), test.icon);
        // An empty icon name must hide the image view. The check uses isHidden, which reflects the
        // widget's own flag; isVisible would be false for each case here, as the window is not
        // shown.
        EXPECT_EQ(f.cell->imageView()->isHidden(), test.icon.isEmpty());
        if (test.hasText)
            EXPECT_EQ(f.cell->textField()->text(), test.text);
        else
            EXPECT_EQ(f.cell->textField()->text(), test.status.localizedSummary());
    }
}

TEST(QMXSyncUIController, the_row_follows_the_status_notification)
{
    SyncRowFixture f;
    QMXSyncUIController controller(f.environment());
    controller.setStatusCell(f.cell);
    EXPECT_EQ(f.cell->textField()->text(), QString());
    f.status = Status::of(Status::Kind::disabled);
    // The changed field does not reach the row by itself; the notification makes the controller
    // read it. Processing events afterwards also covers an update that is queued instead of made
    // during the post.
    platform::NotificationCenter::defaultCenter().post(QMNetServicesStatusChangedNotification);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.cell->textField()->text(), QStringLiteral("Sync Disabled"));
}

TEST(QMXSyncUIController, errors_that_open_the_popover_by_themselves)
{
    // Asked twice on purpose: a rejected session answers true again, while the missing key further
    // down is used up by its first answer.
    EXPECT_TRUE(QMXSyncUIController::shouldAutoShowPopoverForError(QMError(QMWebErrorDomain, QMWebErrorCode(401))));
    EXPECT_TRUE(QMXSyncUIController::shouldAutoShowPopoverForError(QMError(QMWebErrorDomain, QMWebErrorCode(401))))
        << "every time";
    EXPECT_FALSE(QMXSyncUIController::shouldAutoShowPopoverForError(QMError(QMHTTPErrorDomain, QMHTTPStatusCode(500))));
    // Asking about the missing key has a side effect: the first call returns true and records it,
    // the second returns false. An earlier test may already have used up that one answer, hence
    // the reset.
    QMXSyncUIController::resetMissingMasterKeyMemory();
    EXPECT_TRUE(
        QMXSyncUIController::shouldAutoShowPopoverForError(QMError(QMSyncErrorDomain, QMSyncError::masterKeyRequired)));
    EXPECT_FALSE(
        QMXSyncUIController::shouldAutoShowPopoverForError(QMError(QMSyncErrorDomain, QMSyncError::masterKeyRequired)))
        << "once per process";
}

TEST(QMXSyncUIController, a_missing_key_opens_the_popover_once_and_asks_for_attention)
{
    SyncRowFixture f;
    f.window.show();
    QMXSyncUIController controller(f.environment());
    f.setError(QMError(QMSyncErrorDomain, QMSyncError::masterKeyRequired));
    // With no row to attach to, this refresh must not use up the single automatic opening. The
    // proof comes next, when handing over the cell still opens the popover.
    controller.refreshInterface();
    EXPECT_EQ(controller.statusPopover(), nullptr) << "the controller had no row yet: nothing spent";
    controller.setStatusCell(f.cell);
    ASSERT_NE(controller.statusPopover(), nullptr);
    EXPECT_TRUE(controller.statusPopover()->isShown());
    // A popover that opened by itself stays until the program closes it, so a stray click can't
    // dismiss a message the user did not ask for. The one opened by a click further down is
    // semitransient.
    EXPECT_EQ(controller.statusPopover()->behavior(), platform::Popover::Behavior::ApplicationDefined);
    EXPECT_EQ(f.calls, QStringList { "attention" });
    // A click closes and forgets it; later refreshes leave it closed.
    controller.syncButtonClicked();
    EXPECT_EQ(controller.statusPopover(), nullptr);
    controller.refreshInterface();
    EXPECT_EQ(controller.statusPopover(), nullptr) << "the missing key opens it by itself only once";
    // The next click explains the error again, closing when clicked elsewhere.
    controller.syncButtonClicked();
    ASSERT_NE(controller.statusPopover(), nullptr);
    EXPECT_EQ(controller.statusPopover()->behavior(), platform::Popover::Behavior::Semitransient);
    // Idle closes it.
    f.status = Status::idle();
    // Cleared along with the status, undoing both halves of setError.
    f.error.reset();
    controller.refreshInterface();
    EXPECT_EQ(controller.statusPopover(), nullptr);
}

TEST(QMXSyncUIController, a_click_syncs_when_it_can_and_opens_the_sync_pane_otherwise)
{
    struct Case {
        const char* name;
        bool signedIn;
        QStringList calls;
    };
    const Case cases[] = { { "signed in, sync on", true, { "sync now" } }, { "signed out", false, { "sync pane" } } };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        SyncRowFixture f;
        f.signedIn = test.signedIn;
        f.window.show();
        QMXSyncUIController controller(f.environment());
        controller.setStatusCell(f.cell);
        // The fixture's status is idle, so the click is free to sync or to open the pane. With an
        // error present, a click deals with the popover instead, as the test above shows.
        controller.syncButtonClicked();
        EXPECT_EQ(f.calls, test.calls);
        EXPECT_EQ(controller.statusPopover(), nullptr);
    }
}

TEST(QMXSyncStatusPopover, the_content_follows_the_error)
{
    using Kind = QMXSyncStatusPopoverViewController::ViewKind;
    struct Case {
        const char* name;
        QMError error;
        Kind kind;
    };
    // Domain and code decide together. In the web domain 401 leads to the password view and 403 to
    // the fatal one; in the HTTP domain 404 is fatal and 500 transient. The last row shows a sync
    // error without a view of its own falling back to the transient one.
    const Case cases[] = {
        { "offline", QMError(NSURLErrorDomain, QMURLErrorCode(-1009)), Kind::offline },
        { "session rejected", QMError(QMWebErrorDomain, QMWebErrorCode(401)), Kind::password },
        { "web 403", QMError(QMWebErrorDomain, QMWebErrorCode(403)), Kind::fatalError },
        { "http 404", QMError(QMHTTPErrorDomain, QMHTTPStatusCode(404)), Kind::fatalError },
        { "http 500", QMError(QMHTTPErrorDomain, QMHTTPStatusCode(500)), Kind::transientError },
        { "missing key", QMError(QMSyncErrorDomain, QMSyncError::masterKeyRequired), Kind::password },
        { "credentials rejected", QMError(QMSyncErrorDomain, QMSyncError::credentialsProblem), Kind::password },
        { "anything else", QMError(QMSyncErrorDomain, QMSyncError::journalImportInProgress), Kind::transientError },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The static choice and the popover built from the same error are checked separately, so a
        // popover that did not follow the choice would fail at the second check.
        EXPECT_EQ(QMXSyncStatusPopoverViewController::chooseView(test.error), test.kind);
        std::unique_ptr<QMXSyncStatusPopover> popover(QMXSyncStatusPopover::syncStatusPopoverWithError(test.error));
        EXPECT_EQ(popover->controller()->currentKind(), test.kind);
        ASSERT_NE(popover->controller()->currentView(), nullptr);
        EXPECT_FALSE(popover->controller()->currentView()->messageLabel()->text().isEmpty());
        // Transient and fatal errors share one view class, which the offline and password kinds
        // must not use. The cast yields null for a view of another class.
        const bool isErrorView
            = qobject_cast<QMXSyncStatusPopoverErrorView*>(popover->controller()->currentView()) != nullptr;
        EXPECT_EQ(isErrorView, test.kind == Kind::transientError || test.kind == Kind::fatalError);
    }
}

TEST(QMXSyncStatusPopover, the_buttons_act_and_close_the_popover)
{
    SyncRowFixture f;
    f.window.show();
    struct Case {
        const char* name;
        QMError error;
        QString button;
        QStringList calls;
    };
    // The 401 error is listed twice because its view has two buttons with different effects: one
    // leads to the sync pane, the other clears the account error. Buttons are found by their exact
    // text, so the labels include the ellipsis character.
    const Case cases[] = {
        { "sync now", QMError(QMHTTPErrorDomain, QMHTTPStatusCode(500)), "Sync Now", { "sync now" } },
        { "contact support", QMError(QMHTTPErrorDomain, QMHTTPStatusCode(404)), "Contact Support", { "help" } },
        { "sign in", QMError(QMWebErrorDomain, QMWebErrorCode(401)), "Sign In…", { "sync pane" } },
        { "cancel forgets the account error", QMError(QMWebErrorDomain, QMWebErrorCode(401)), "Cancel",
            { "clear error" } },
        { "enter the key", QMError(QMSyncErrorDomain, QMSyncError::masterKeyRequired), "Enter Encryption Key…",
            { "key import" } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // One fixture serves all the rows, so the previous row's calls have to go before the whole
        // list is compared.
        f.calls.clear();
        std::unique_ptr<QMXSyncStatusPopover> popover(QMXSyncStatusPopover::syncStatusPopover());
        // With no controller involved, the test supplies the actions itself. They come from a
        // temporary environment but point at the fixture, so they stay usable after the temporary
        // is gone.
        popover->controller()->actions = f.environment().popoverActions;
        popover->controller()->setError(test.error);
        popover->show(f.cell->rect(), f.cell, platform::Popover::Edge::Bottom);
        QCoreApplication::processEvents();
        // The search covers the current view only, so a null result means that the error led to a
        // view without the expected button.
        QPushButton* chosen = nullptr;
        for (QPushButton* button : popover->controller()->currentView()->findChildren<QPushButton*>()) {
            if (button->text() == test.button)
                chosen = button;
        }
        ASSERT_NE(chosen, nullptr);
        QTest::mouseClick(chosen, Qt::LeftButton);
        EXPECT_EQ(f.calls, test.calls);
        // Contact Support is the exception: it opens help and leaves the explanation on screen,
        // while the other buttons close the popover. The close at the end of the loop ends that
        // case before the next popover is made.
        const bool staysOpen = test.button == QStringLiteral("Contact Support");
        EXPECT_EQ(popover->isShown(), staysOpen);
        popover->close();
    }
}

TEST(QMXSyncStatusPopover, the_details_disclosure_grows_and_shrinks_the_popover)
{
    std::unique_ptr<QMXSyncStatusPopover> popover(QMXSyncStatusPopover::syncStatusPopoverWithError(
        QMError::withDescription(QMHTTPErrorDomain, QMHTTPStatusCode(500), QStringLiteral("Server sad"))));
    auto* view = qobject_cast<QMXSyncStatusPopoverErrorView*>(popover->controller()->currentView());
    ASSERT_NE(view, nullptr);
    // The description must already be in the details text before the disclosure is clicked; the
    // click only reveals it.
    EXPECT_TRUE(view->detailsTextView()->toPlainText().contains(QStringLiteral("Server sad")));
    // Fits the view to its collapsed content, so the size stored next is a sound base for both
    // toggles.
    view->adjustSize();
    const QSize first = view->size();
    view->disclosureTriangleButton()->click();
    EXPECT_FALSE(view->detailsTextView()->isHidden());
    // Opening adds the height of the details plus 10: a view 120 high with details 80 high becomes
    // 210.
    EXPECT_EQ(view->height(), first.height() + view->detailsTextView()->height() + 10);
    // The popover keeps a content size of its own, which has to follow the view or the opened
    // details would not fit.
    EXPECT_EQ(popover->contentSize(), view->size());
    view->disclosureTriangleButton()->click();
    EXPECT_TRUE(view->detailsTextView()->isHidden());
    EXPECT_EQ(view->size(), first) << "two toggles: the first size again";
}

} // namespace
