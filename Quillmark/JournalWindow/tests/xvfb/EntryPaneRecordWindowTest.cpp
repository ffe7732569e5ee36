// The entry pane's record button in a journal window on an X server: real
// clicks on Edit turn it on, its menu's "Record Video…" opens the recorder
// for the entry, which records from a synthetic camera and microphone, and
// Done closes it. While reading, the button is off. Screenshots in
// docs/screenshots/media/.

#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/EntryDisplay/QMXEntryRecordButton.h"
#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/MediaViews/QMXRecordButton.h"
#include "QMXKit/MediaViews/QMXVideoRecorderViewController.h"
#include "QMXKit/MediaViews/tests/SyntheticVideoRecorder.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "QMCore/Attachments/QMAttachment.h"
#include "QMCore/Entries/QMEntry.h"
#include "QMCore/Journals/QMJournal.h"
#include "QMCore/Lists/QMFilteredEntriesResultsController.h"
#include "QMCore/Lists/QMFilteredEntriesSelection.h"

#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace platform::uitest;
using journalwindowtest::clickOn;
using journalwindowtest::SharedStore;

TEST(EntryPaneRecordWindow, edit_turns_the_button_on_and_its_menu_records_video_for_the_entry)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.context());
    entry->setJournal(QMJournal::defaultJournalInContext(store.context()));
    entry->setMarkdownText(QStringLiteral("# Harbour at dawn\nThe boats went out early."));
    ASSERT_TRUE(store.context().save().ok());
    SyntheticVideoRecorder::install({ { QStringLiteral("cam"), QStringLiteral("Built-in Camera") } },
        { { QStringLiteral("mic"), QStringLiteral("Built-in Microphone") } });

    QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
    MainWindowController controller(nullptr);
    controller.applyDefaults();
    controller.window()->resize(1100, 680);
    controller.showWindow();
    ASSERT_TRUE(showAndActivate(controller.window()));
    auto selection = QMFilteredEntriesSelection::selectionForFilter(*controller.filter());
    ASSERT_TRUE(selection);
    selection->selectEntry(entry);
    QMXEntryDisplayViewController* display = controller.rootViewController()->entryDisplayController();
    ASSERT_TRUE(waitUntil([&] { return display->entry() == entry; }));
    QMXEntryRecordButton* record = display->recordButton();
    EXPECT_FALSE(record->isEnabled()) << "nothing is recorded into an entry being read";

    ASSERT_TRUE(clickOn(display->editButton()));
    ASSERT_TRUE(waitUntil([&] { return record->isEnabled(); }));
    // The button's menu runs its own event loop from the press until an
    // item is chosen, so the click on "Record Video…" is sent from inside
    // that loop, by a timer, with a program of its own.
    QMenu* menu = record->menu();
    QAction* video = menu->findChild<QAction*>(QStringLiteral("recordVideoAction"));
    ASSERT_NE(video, nullptr);
    bool chosen = false;
    QTimer chooser;
    chooser.setInterval(150);
    QObject::connect(&chooser, &QTimer::timeout, &chooser, [&] {
        if (chosen || !menu->isVisible() || menu->actionGeometry(video).isEmpty())
            return;
        chosen = true;
        const QPoint at = menu->mapToGlobal(menu->actionGeometry(video).center());
        QProcess::startDetached(QStringLiteral("xdotool"), { QStringLiteral("mousemove"), QStringLiteral("--sync"),
            QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1") });
    });
    chooser.start();
    ASSERT_TRUE(clickOn(record));
    ASSERT_TRUE(waitUntil([&] { return chosen && record->videoRecorder() && record->videoRecorder()->isVisible(); }))
        << "the menu's Record Video… did not open the recorder";
    chooser.stop();
    QMXVideoRecorderViewController* recorder = record->videoRecorder();
    EXPECT_EQ(recorder->entry(), entry) << "the recording goes to the entry being edited";
    ASSERT_TRUE(waitUntil([&] { return recorder->recordButton()->isEnabled(); }));
    ASSERT_TRUE(clickOn(recorder->recordButton()));
    ASSERT_TRUE(waitUntil([&] { return recorder->recordButton()->buttonState() == QMXRecordButton::State::Recording; }));
    SyntheticVideoRecorder::made->advance(1.5);
    QTest::qWait(300);
    const Screenshot shot = screenshotOfWindow(recorder, QStringLiteral("media"), QStringLiteral("entry-pane-recorder"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    ASSERT_TRUE(clickOn(recorder->doneButton()));
    ASSERT_TRUE(waitUntil([&] { return record->videoRecorder() == nullptr; }, 60000)) << "Done did not close the recorder";
    EXPECT_TRUE(record->isEnabled()) << "the button stays on for the next recording";
    const Screenshot pane = screenshotOfWindow(controller.window(), QStringLiteral("media"), QStringLiteral("entry-pane-record-button"));
    EXPECT_TRUE(pane.ok()) << pane.problem.toStdString();
    platform::VideoRecorder::setFactory({});
}
