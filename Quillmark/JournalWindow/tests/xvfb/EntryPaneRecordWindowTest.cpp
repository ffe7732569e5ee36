// The entry pane's record button in a journal window on an X server: real
// clicks on Edit turn it on, its menu's "Record Video…" opens the recorder
// for the entry, which records from a synthetic camera and microphone, and
// Done closes it and keeps the movie as a video of the entry, which the
// store then holds with its length and its file. While reading, the button
// is off. Screenshots in docs/screenshots/media/.

#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/EntryDisplay/QMXEntryRecordButton.h"
#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "QMXKit/EditController/QMXEntryEditViewController.h"
#include "QMXKit/EditorView/QMXEntryEditorView.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/MediaViews/QMXRecordButton.h"
#include "QMXKit/MediaViews/QMXVideoRecorderViewController.h"
#include "QMXKit/MediaViews/tests/SyntheticVideoRecorder.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Attachments/tests/QMFakePlayer.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"

#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace platform::uitest;
using journalwindowtest::clickOn;
using journalwindowtest::SharedStore;

namespace {

// The program's preferences as its composition installs them (the kit's,
// over the core's defaults): the video import reads its length limit from
// them, and without them every recording read as too long.
struct ProgramPrefs {
    ProgramPrefs()
    {
        if (QMPrefs::sharedPrefs())
            return;
        QMResult<std::shared_ptr<QMXPrefs>> prefs = QMXPrefs::createAndRegisterDefaults(true);
        EXPECT_TRUE(prefs.ok());
        if (prefs.ok()) {
            QMPrefs::setSharedPrefs(*prefs);
            installed = true;
        }
    }
    ~ProgramPrefs()
    {
        if (installed)
            QMPrefs::setSharedPrefs(nullptr);
    }
    bool installed = false;
};

} // namespace

TEST(EntryPaneRecordWindow, edit_turns_the_button_on_and_its_menu_records_video_for_the_entry)
{
    QM_REQUIRE_XVFB();
    ProgramPrefs prefs;
    // The video shown in the editor plays through a fake: Qt's FFmpeg media
    // plugin keeps blocks the leak checker of these runs reports.
    QMFakePlayerFactory players;
    SharedStore store;
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.context());
    entry->setJournal(QMJournal::defaultJournalInContext(store.context()));
    entry->setMarkdownText(QStringLiteral("# Harbour at dawn\nThe boats went out early."));
    ASSERT_TRUE(store.context().save().ok());
    SyntheticVideoRecorder::install({ { QStringLiteral("cam"), QStringLiteral("Built-in Camera") } },
        { { QStringLiteral("mic"), QStringLiteral("Built-in Microphone") } });

    QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
    auto owned = std::make_unique<MainWindowController>(nullptr);
    MainWindowController& controller = *owned;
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
        QProcess::startDetached(QStringLiteral("xdotool"),
            { QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()), QString::number(at.y()),
                QStringLiteral("click"), QStringLiteral("1") });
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
    ASSERT_TRUE(
        waitUntil([&] { return recorder->recordButton()->buttonState() == QMXRecordButton::State::Recording; }));
    SyntheticVideoRecorder::made->advance(1.5);
    EXPECT_TRUE(journalwindowtest::screenSettles(recorder->frameGeometry())) << "the recorder keeps changing";
    const Screenshot shot
        = screenshotOfWindow(recorder, QStringLiteral("media"), QStringLiteral("entry-pane-recorder"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    QList<bool> inserted;
    QObject::connect(recorder, &QMXVideoRecorderViewController::videoInserted, [&](bool ok) { inserted.append(ok); });
    const QString uuid = entry->uuid();
    ASSERT_TRUE(clickOn(recorder->doneButton()));
    ASSERT_TRUE(waitUntil([&] { return record->videoRecorder() == nullptr; }, 60000))
        << "Done did not close the recorder";
    ASSERT_EQ(inserted, QList<bool> { true }) << "Done keeps the recording";
    EXPECT_TRUE(record->isEnabled()) << "the button stays on for the next recording";
    const Screenshot pane
        = screenshotOfWindow(controller.window(), QStringLiteral("media"), QStringLiteral("entry-pane-record-button"));
    EXPECT_TRUE(pane.ok()) << pane.problem.toStdString();
    platform::VideoRecorder::setFactory({});

    // Typing on after the recording keeps both the words and the video.
    QMXEntryEditorView* editor = display->editController()->editorView();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(clickOn(editor));
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("ctrl+End")));
    ASSERT_TRUE(journalwindowtest::typeText(QStringLiteral(" Calm sea.")));
    ASSERT_TRUE(waitUntil([&] { return editor->textStorage().string().contains(QStringLiteral("Calm sea.")); }));

    // Editing ends and the window goes, as on quitting.
    ASSERT_TRUE(clickOn(display->editButton()));
    controller.window()->close();
    owned.reset();

    // Read as another part of the program reads the store.
    std::unique_ptr<QMManagedObjectContext> fresh = QMDataModel::sharedDataModel()->contextWithConcurrencyType(
        platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    int videos = -1;
    double seconds = 0;
    QString file;
    QString body;
    QString identifier;
    ASSERT_TRUE(waitUntil(
        [&] {
            fresh->performAndWait([&] {
                fresh->reset();
                videos = 0;
                QMEntry* again = QMEntryQueries::entryForUUID(uuid, *fresh);
                body = again ? again->richTextJSON() + again->markdownText() : QString();
                for (QMAttachment* attachment : again ? again->attachmentsArray() : QList<QMAttachment*>()) {
                    auto* video = dynamic_cast<QMVideo*>(attachment);
                    if (!video)
                        continue;
                    ++videos;
                    seconds = video->duration().value_or(0);
                    file = video->dataURL().toLocalFile();
                    identifier = video->identifier();
                }
            });
            return videos == 1 && seconds > 0;
        },
        30000))
        << videos << " videos stored, the last " << seconds << " s long";
    EXPECT_NEAR(seconds, 1.5, 0.15) << "the recorded length";
    EXPECT_TRUE(QFileInfo(file).isFile() && QFileInfo(file).size() > 0) << file.toStdString();
    EXPECT_TRUE(!identifier.isEmpty() && body.contains(identifier))
        << "the text shows the video: " << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("Calm sea."))) << body.toStdString();
}
