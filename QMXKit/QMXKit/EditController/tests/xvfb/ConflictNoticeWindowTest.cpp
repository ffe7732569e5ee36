// The version-conflict notice in a real window: typing leaves unsaved
// edits, sync stores another device's version, the notice shows above the
// editor, and a real click on its close button keeps this device's text.

#include "QMXKit/EditController/tests/xvfb/EditorWindowTestSupport.h"

#include "QMXKit/Alerts/QMEntryVersionConflictHeaderView.h"
#include "QMXKit/Alerts/QMEntryVersionConflictView.h"
#include "QMXKit/EditController/QMXEntryConflictAlertPresenter.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/ModelExtensions/QMDeviceName.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/Store/QMEntryNotificationNames.h"

#include "platform/ui/testing/RealClicks.h"
#include "platform/ui/testing/Screenshots.h"

#include <QAbstractButton>
#include <QTest>

using namespace editorwindowtest;

namespace {

// Sets an edit typed in a real editor window against a version saved through a second context that
// bears the sync engine's name, then follows the conflict notice until it is closed. One helper
// clicks, one plays the part of sync, and one reads the entry back through a new context, so the
// last check sees the stored text and not the editor's own copy. The typing must have reached the
// text before the sync save, or there would be no unsaved edit to conflict with.
bool conflictNoticeClickAt(QWidget* widget)
{
    return platform::uitest::clickCentreWhenReady(widget);
}

void conflictNoticeSyncStores(QMEntry* entry, const QString& markdown)
{
    auto sync = QMDataModel::sharedDataModel()->contextWithConcurrencyType(
        platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    // The name and the automated mark go on before the save, so that the save is already made
    // under them.
    setContextName(*sync, QMSyncEngineContextName);
    setMakesAutomatedChanges(*sync, true);
    sync->performAndWait([&] {
        // A managed object belongs to its own context, so the entry is looked up again by its ID
        // and not changed through the caller's pointer.
        auto* stored = static_cast<QMEntry*>(sync->objectWithID(entry->objectID()));
        stored->setMarkdownText(markdown);
        stored->setLastEditingDeviceName(QStringLiteral("Studio Desktop"));
        stored->setLastEditingDeviceID(QStringLiteral("OTHER-DEVICE"));
        // Inside a lambda a failed ASSERT leaves only the lambda: the test is marked as failed but
        // goes on after this helper.
        ASSERT_TRUE(sync->save().ok());
    });
}

// The editor writes its text as rich-text JSON.
QString conflictNoticeStoredRichText(QMEntry* entry)
{
    auto fresh = QMDataModel::sharedDataModel()->contextWithConcurrencyType(
        platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    QString text;
    fresh->performAndWait(
        [&] { text = static_cast<QMEntry*>(fresh->objectWithID(entry->objectID()))->richTextJSON(); });
    return text;
}

} // namespace

TEST(ConflictNoticeWindow, the_notice_shows_above_the_editor_and_its_close_button_keeps_this_version)
{
    if (!xvfbRequired())
        GTEST_SKIP() << xvfbUnavailableReason().toStdString();
    QMDeviceName::setCurrent(QStringLiteral("This Laptop"));
    EditorStore store;
    QMEntry* entry = store.newEntry(QStringLiteral("Morning walk\nThe river was high after the rain."));
    EditorWindow w(entry);
    // An empty range at the text's length puts the caret at the end, so the typed words follow
    // "after the rain.".
    w.editor().textView()->setSelectedRange(platform::TextRange(w.editor().textStorage().length(), 0));
    ASSERT_TRUE(typeText(QStringLiteral(" Herons too.")));
    ASSERT_TRUE(waitUntil([&] { return w.editor().textStorage().string().contains(QStringLiteral("Herons too.")); }));

    conflictNoticeSyncStores(entry, QStringLiteral("Morning walk\nWritten on the desktop."));
    QMXEntryConflictAlertPresenter* presenter = w.controller.editor->conflictAlertPresenter();
    ASSERT_NE(presenter, nullptr);
    // isPresenting is asked first, so the alert view is used only once there is a notice to show.
    ASSERT_TRUE(waitUntil([&] { return presenter->isPresenting() && presenter->alertView()->isVisible(); }));
    const Screenshot shot = settledScreenshotOfWindow(w.window, editorScreenshots, QStringLiteral("conflict-header"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    // The button is found by its object name, so renaming it in the view breaks this lookup.
    QAbstractButton* close = presenter->alertView()->findChild<QAbstractButton*>(QStringLiteral("restoreCancelButton"));
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(conflictNoticeClickAt(close));
    ASSERT_TRUE(waitUntil([&] { return !presenter->isPresenting(); }));
    EXPECT_FALSE(w.controller.editor->isConflictAlertPresenting());
    EXPECT_TRUE(w.editor().textStorage().string().contains(QStringLiteral("Herons too.")));
    EXPECT_TRUE(conflictNoticeStoredRichText(entry).contains(QStringLiteral("Herons too.")))
        << conflictNoticeStoredRichText(entry).toStdString();
    // The device name is static state; it is cleared here so that it does not reach later tests in
    // the same process.
    QMDeviceName::setCurrent(std::nullopt);
}
