// The entry pane's record button in a journal window on an X server: real
// clicks open its menu and "Record Video…", record from a synthetic camera
// and microphone, and Done; the store keeps the movie as a video of the
// entry. While reading, the button is off. Screenshots in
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
#include "QMCore/Entries/QMEntryQueries.h"
#include "QMCore/Journals/QMJournal.h"
#include "QMCore/Lists/QMFilteredEntriesResultsController.h"
#include "QMCore/Lists/QMFilteredEntriesSelection.h"

#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform::uitest;
using journalwindowtest::clickOn;
using journalwindowtest::SharedStore;

TEST(EntryPaneRecordWindow, a_video_recorded_from_the_entry_pane_is_kept_with_the_entry)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.context());
    entry->setJournal(QMJournal::defaultJournalInContext(store.context()));
    entry->setMarkdownText(QStringLiteral("# Harbour at dawn\nThe boats went out early."));
    ASSERT_TRUE(store.context().save().ok());
    const QString uuid = entry->uuid();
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
    ASSERT_TRUE(clickOn(record));
    QMenu* menu = record->menu();
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    QAction* video = menu->findChild<QAction*>(QStringLiteral("recordVideoAction"));
    ASSERT_NE(video, nullptr);
    const QRect item = menu->actionGeometry(video);
    ASSERT_TRUE(journalwindowtest::clickAt(menu->mapToGlobal(item.center())));
    ASSERT_TRUE(waitUntil([&] { return record->videoRecorder() && record->videoRecorder()->isVisible(); }));
    QMXVideoRecorderViewController* recorder = record->videoRecorder();
    ASSERT_TRUE(waitUntil([&] { return recorder->recordButton()->isEnabled(); }));
    ASSERT_TRUE(clickOn(recorder->recordButton()));
    ASSERT_TRUE(waitUntil([&] { return recorder->recordButton()->buttonState() == QMXRecordButton::State::Recording; }));
    SyntheticVideoRecorder::made->advance(1.5);
    ASSERT_TRUE(clickOn(recorder->doneButton()));
    ASSERT_TRUE(waitUntil([&] { return record->videoRecorder() == nullptr; }, 60000)) << "the recorder closes once the video is kept";

    std::unique_ptr<QMManagedObjectContext> fresh = QMDataModel::sharedDataModel()->contextWithConcurrencyType(
        platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    int videos = 0;
    double duration = 0;
    ASSERT_TRUE(waitUntil([&] {
        fresh->performAndWait([&] {
            fresh->reset();
            videos = 0;
            if (QMEntry* stored = QMEntryQueries::entryForUUID(uuid, *fresh))
                for (QMAttachment* attachment : stored->attachments())
                    if (attachment->momentType() == QLatin1String("video") && attachment->hasDataValue()) {
                        ++videos;
                        duration = attachment->duration().value_or(0);
                    }
        });
        return videos == 1;
    }, 30000)) << "the store keeps one video";
    EXPECT_NEAR(duration, 1.5, 0.15);
    const Screenshot shot = screenshotOfWindow(controller.window(), QStringLiteral("media"), QStringLiteral("entry-pane-record-button"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    platform::VideoRecorder::setFactory({});
}
