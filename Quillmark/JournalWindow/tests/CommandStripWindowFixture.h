/*
 * Opens a full main window through MainWindowController, so tests can drive the command strip by
 * mouse and read back which items it shows. SetUp fixes the starting state in order: no stored
 * journal selection, strip shown, window exposed, criteria set to one journal, focus on the list.
 * The helpers call settle before they look at the strip, because the bar is replaced after changes
 * and a button fetched earlier may be gone. Tests should therefore look buttons up by identifier
 * each time.
 */
#pragma once
// A journal window (showing the journal "Work") with its command strip
// shown and the focus on the entry list, and the strip's buttons by their
// identifiers.

#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/JournalWindow/QMXJournalContentsViewController.h"
#include "Quillmark/JournalWindow/tests/JournalWindowTestSupport.h"
#include "Quillmark/Windows/QMXMainWindow.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "platform/ui/CommandStrip.h"
#include "platform/ui/TouchBar.h"
#include "platform/ui/WindowFrames.h"

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace journalwindowtest {

class CommandStripWindowFixture : public JournalWindowFixture {
protected:
    void SetUp() override
    {
        JournalWindowFixture::SetUp();
        // Cleared before the controller is created, so a selection stored earlier cannot decide
        // what the window opens with.
        QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
        controller = std::make_unique<MainWindowController>(nullptr, &context());
        controller->applyDefaults();
        controller->setSaveDefaultsOnClose(false);
        window = static_cast<QMXMainWindow*>(controller->window());
        window->setCommandStripShown(true);
        window->resize(1100, 680);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        rootController = controller->rootViewController();
        rootController->filterController()->criteria()->setJournals(QSet<QMJournal*> { work });
        settle();
        focusList();
    }
    void TearDown() override
    {
        controller->close();
        controller.reset();
        // Removes the stored window frame, so the next test does not start from this one's size.
        platform::WindowFrames::removeFrame(QMXMainWindowFrameDefaultsName);
        JournalWindowFixture::TearDown();
    }

    void focusList()
    {
        rootController->journalContents()->initialFirstResponder()->setFocus(Qt::OtherFocusReason);
        settle();
    }
    QMFilteredEntriesSelection& selection() { return *rootController->selection(); }
    platform::CommandStrip& strip() { return *window->commandStrip(); }
    QStringList shown()
    {
        settle();
        return strip().shownIdentifiers();
    }
    // Gives null when the strip does not show the item or when its view is not a tool button.
    QToolButton* button(const QString& identifier)
    {
        settle();
        platform::TouchBarItem* item = strip().shownItem(identifier);
        return item ? qobject_cast<QToolButton*>(item->view()) : nullptr;
    }
    void click(const QString& identifier)
    {
        QToolButton* target = button(identifier);
        // A failed assertion here leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(target) << identifier.toStdString();
        ASSERT_TRUE(target->isEnabled()) << identifier.toStdString();
        QTest::mouseClick(target, Qt::LeftButton);
        settle();
    }

    std::unique_ptr<MainWindowController> controller;
    QMXMainWindow* window = nullptr;
    JournalWindowRootViewController* rootController = nullptr;
};

} // namespace journalwindowtest
