// The sync status row and its popover in a real window on an X server, with
// real clicks (xdotool): a passing error is explained on a click and its
// details shown, Sync Now syncs and closes the popover; a rejected session
// opens the popover by itself and Cancel forgets the account error.
// Screenshots go to docs/screenshots/pickers-account/.

#include "QMXKit/Account/QMXSyncStatusPopover.h"
#include "QMXKit/Account/QMXSyncUIController.h"
#include "QMXKit/Controls/QMXSyncStatusCellView.h"

#include "core/sync/WebClient/QMHTTPErrors.h"

#include "platform/ui/testing/RealClicks.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace sync_status_window_test {

// Runs the sync controller against a made-up environment: its closures read local variables, so
// the test changes the sync state by assigning `status` and `error` and then calling
// refreshInterface(). The action closures only append a name to `calls`, which is compared as a
// whole list so that missing, extra or misordered calls all fail. Clicks on the row reach the
// controller through the button's signal, clicks in the popover through its actions. Both phases
// share one controller, so the first popover must be forgotten before the second phase begins.
bool clickOn(QWidget* widget)
{
    return platform::uitest::clickCentreWhenReady(widget);
}

// Matches the exact title and skips hidden buttons, which could not be clicked. The first match
// wins; null means none was found.
QPushButton* buttonTitled(QWidget* root, const QString& title)
{
    for (QPushButton* button : root->findChildren<QPushButton*>()) {
        if (button->text() == title && button->isVisible())
            return button;
    }
    return nullptr;
}

// Follows the chain from popover to content view to native window. Any missing link gives false,
// so it can be polled while the popover is still coming up.
bool exposed(platform::Popover* popover)
{
    QWidget* content
        = popover && popover->contentViewController() ? popover->contentViewController()->viewIfLoaded() : nullptr;
    return content && content->window()->windowHandle() && content->window()->windowHandle()->isExposed();
}

TEST(SyncStatusWindow, errors_are_explained_and_acted_on_with_real_clicks)
{
    QM_REQUIRE_XVFB();
    // A static call made before the controller exists, so that nothing remembered from an earlier
    // test in the same process affects this one.
    QMXSyncUIController::resetMissingMasterKeyMemory();
    QMNetServicesStatusValue status = QMNetServicesStatusValue::idle();
    std::optional<QMError> error;
    QStringList calls;
    QMXSyncUIEnvironment environment;
    // Captured by reference: even a copy of the environment sees later assignments to `status` and
    // `error`.
    environment.summaryStatus = [&] { return status; };
    environment.summaryError = [&] { return error; };
    environment.entryUploadCount = [] { return 0; };
    environment.mediaUploadCount = [] { return 0; };
    environment.signedInAndSyncEnabled = [] { return true; };
    environment.requestAttention = [&](QWidget*) { calls.append(QStringLiteral("attention")); };
    environment.popoverActions.syncNow = [&] { calls.append(QStringLiteral("sync now")); };
    environment.popoverActions.clearAccountError = [&] { calls.append(QStringLiteral("clear error")); };
    environment.popoverActions.showSyncPane = [&] { calls.append(QStringLiteral("sync pane")); };

    QWidget window;
    window.setWindowTitle(QStringLiteral("Sidebar"));
    auto* column = new QVBoxLayout(&window);
    column->addStretch();
    auto* row = new QPushButton(&window);
    row->setFlat(true);
    row->setAccessibleName(QStringLiteral("Sync status"));
    auto* cell = new QMXSyncStatusCellView(row);
    auto* inside = new QVBoxLayout(row);
    inside->addWidget(cell);
    // A push button takes its size hint from its own text and icon, not from a layout placed
    // inside it. Without this minimum the column could make the row too low for the cell.
    row->setMinimumHeight(cell->sizeHint().height() + 8);
    column->addWidget(row);
    window.resize(260, 320);
    QMXSyncUIController controller(environment);
    controller.setStatusCell(cell);
    QObject::connect(row, &QPushButton::clicked, &controller, &QMXSyncUIController::syncButtonClicked);
    ASSERT_TRUE(showAndActivate(&window));

    // A passing server error: the row says so; a click explains it.
    error = QMError::withDescription(
        QMHTTPErrorDomain, QMHTTPStatusCode(500), QStringLiteral("The server answered 500."));
    // Status and error are read through separate closures, so both are set to the same error
    // before the refresh.
    status = QMNetServicesStatusValue::error(*error);
    controller.refreshInterface();
    EXPECT_EQ(controller.statusPopover(), nullptr) << "a passing error does not open the popover by itself";
    ASSERT_TRUE(clickOn(row));
    ASSERT_TRUE(waitUntil([&] { return controller.statusPopover() && exposed(controller.statusPopover()); }));
    QWidget* content = controller.statusPopover()->contentViewController()->view();
    auto* errorView
        = qobject_cast<QMXSyncStatusPopoverErrorView*>(controller.statusPopover()->controller()->currentView());
    // The cast gives null if the popover shows another kind of view; stop here rather than use it
    // below.
    ASSERT_NE(errorView, nullptr);
    ASSERT_TRUE(clickOn(errorView->disclosureTriangleButton()));
    ASSERT_TRUE(waitUntil([&] { return errorView->detailsTextView()->isVisible(); }));
    // The condition is never true, so this runs the event loop for the whole timeout and gives the
    // opened details time to be painted before the capture.
    waitUntil([] { return false; }, 200);
    // Grabs the popover window's area of the screen, so the picture shows what the X server really
    // displays.
    const Screenshot details = saveScreenshot(grabScreenImage(content->window()->frameGeometry()),
        QStringLiteral("pickers-account"), QStringLiteral("sync-status-details"));
    EXPECT_TRUE(details.ok()) << details.problem.toStdString();
    ASSERT_TRUE(clickOn(buttonTitled(content, QStringLiteral("Sync Now"))));
    ASSERT_TRUE(waitUntil([&] { return !controller.statusPopover()->isShown(); }));
    EXPECT_EQ(calls, QStringList { "sync now" });
    // The closed popover stays recorded: the next click only forgets it.
    ASSERT_TRUE(clickOn(row));
    // Starting the second phase from null ensures that the popover found there is a new one.
    ASSERT_TRUE(waitUntil([&] { return controller.statusPopover() == nullptr; }));

    // A rejected session opens the popover by itself; Cancel forgets the error.
    calls.clear();
    error = QMError(QMWebErrorDomain, QMWebErrorCode(401));
    status = QMNetServicesStatusValue::error(*error);
    controller.refreshInterface();
    // No click comes before this: the refresh alone has to open the popover.
    ASSERT_TRUE(waitUntil([&] { return controller.statusPopover() && exposed(controller.statusPopover()); }));
    // The list was cleared above, so this is exactly one request for attention. The passing error
    // made none, as the first phase recorded only "sync now".
    EXPECT_EQ(calls, QStringList { "attention" });
    // `content` still points into the first popover, which the controller has let go, so the view
    // is fetched again.
    content = controller.statusPopover()->contentViewController()->view();
    waitUntil([] { return false; }, 200);
    const Screenshot signIn = saveScreenshot(grabScreenImage(content->window()->frameGeometry()),
        QStringLiteral("pickers-account"), QStringLiteral("sync-status-sign-in"));
    EXPECT_TRUE(signIn.ok()) << signIn.problem.toStdString();
    ASSERT_TRUE(clickOn(buttonTitled(content, QStringLiteral("Cancel"))));
    ASSERT_TRUE(waitUntil([&] { return !controller.statusPopover()->isShown(); }));
    // Not cleared since the popover opened, so the list also proves the order: attention first,
    // then the cancelled error.
    EXPECT_EQ(calls, (QStringList { "attention", "clear error" }));
    // The clear action only records its name and leaves `error` and `status` as they were, so the
    // row must still have text after Cancel.
    EXPECT_FALSE(cell->textField()->text().isEmpty()) << "the row names the error";
}

} // namespace sync_status_window_test
