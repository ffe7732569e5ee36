// On an X server, light and dark: a journal window's timeline shows each
// entry's tags as chips in its row, and a real click on a tag chip opens
// that tag's filter through the application's links, after which the
// timeline lists only the entries with that tag. Screenshots of the rows go
// to docs/screenshots/journal-window/.

#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/JournalWindow/QMXJournalContentsViewController.h"
#include "Quillmark/Shell/QMXJournalWindow.h"
#include "Quillmark/Shell/QMXWindowWiring.h"
#include "Quillmark/Timeline/QMXTimeLineEntryView.h"
#include "Quillmark/Timeline/QMXTimeLineViewController.h"
#include "Quillmark/Timeline/QMXTimelineItemDelegate.h"
#include "Quillmark/Timeline/QMXTimelineMetadataChips.h"
#include "Quillmark/Timeline/QMXTimelineModel.h"
#include "Quillmark/Windows/QMXWindowManager.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/Controls/QMXButtons.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/WindowFrames.h"
#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/TextContrast.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace timeline_tag_filter_window_test {

// One run of the test. The name goes to the desktop look and also becomes the file name of the
// first screenshot; dark decides whether the screenshot of the filtered list is taken as well.
struct Look {
    const char* name;
    bool dark;
};

class TimelineTagFilterWindow : public testing::TestWithParam<Look> { };

// The entries the timeline lists, in row order.
QList<QMEntry*> listed(const QMXTimelineModel& model)
{
    // Rows for which the model gives no entry are skipped, so the size of this list counts entries
    // and can be smaller than rowCount().
    QList<QMEntry*> entries;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (QMEntry* entry = model.entryAtRow(row))
            entries.append(entry);
    }
    return entries;
}

TEST_P(TimelineTagFilterWindow, a_click_on_a_rows_tag_chip_lists_only_that_tags_entries)
{
    QM_REQUIRE_XVFB();
    const Look look = GetParam();
    // Declared before the store and the window, so the look is set before either exists and is the
    // last of them to be undone when the test returns.
    const DesktopLookScope desktopLook(DesktopLook { look.name, look.dark, 0, 1 });
    journalwindowtest::SharedStore store;
    QMManagedObjectContext& context = store.context();
    QMJournal* journal = QMJournal::defaultJournalInContext(context);
    struct Made {
        const char* text;
        QStringList tags;
    };
    const Made made[] = {
        { "# Harbour at dawn\nBoats on the mud, gulls over the slipway.",
            { QStringLiteral("harbour"), QStringLiteral("birds") } },
        { "# Allotment\nBeans up the canes, onions in.", { QStringLiteral("garden") } },
        { "# Pier\nA heron on the last post.", { QStringLiteral("harbour") } },
        { "# Words only\nNo tags today.", {} },
    };
    // Filled in the order of made, so entries[0] and entries[2] are the two tagged harbour; the
    // checks below rely on those positions.
    QList<QMEntry*> entries;
    for (int i = 0; i < 4; ++i) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setJournal(journal);
        // Each entry is a day older than the one before: i = 0 gives 10 June, i = 3 gives 7 June.
        // The explicit UTC keeps the days the same whatever the machine's time zone.
        entry->setCreationDate(QDateTime(QDate(2024, 6, 10 - i), QTime(9, 0), QTimeZone::utc()), QTimeZone::utc());
        entry->setMarkdownText(QString::fromUtf8(made[i].text));
        entry->addTagsWithTagNames(made[i].tags);
        entries.append(entry);
    }
    ASSERT_TRUE(context.save().ok());
    QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
    // The pane is a shared preference that outlives the window, so the old value is kept here and
    // put back in the last line. The new value has to be stored before the window is created.
    const QString lastPane = QMXPrefs::sharedPrefs().lastSelectedLeftPaneView();
    QMXPrefs::sharedPrefs().setLastSelectedLeftPaneView(QStringLiteral("timeline"));

    // The window is the manager's, so the application's links reach it.
    QMXWindowManager& manager = QMXWindowManager::shared();
    QMXWindowWiring::install(manager);
    // The first callback reports ready at once and the second runs its block on the spot, so
    // nothing handed to the manager waits for a start-up that this test never performs.
    manager.setReadiness({ [] { return true; }, [](std::function<void()> block) { block(); } });
    auto* journalWindow = dynamic_cast<QMXJournalWindow*>(manager.addMainWindowController());
    ASSERT_TRUE(journalWindow);
    MainWindowController& controller = *journalWindow->controller();
    controller.setSaveDefaultsOnClose(false);
    controller.window()->setGeometry(0, 0, 1180, 760);
    controller.showWindow();
    ASSERT_TRUE(showAndActivate(controller.window()));
    QMXTimeLineViewController* timeline = controller.rootViewController()->journalContents()->timeline();
    ASSERT_TRUE(timeline);
    // The model is fetched again on each poll and tested before use, since it may not be there
    // yet. Exactly four entries must be listed before a row is looked up or a picture taken.
    ASSERT_TRUE(waitUntil([&] { return timeline->model() && listed(*timeline->model()).size() == 4; }))
        << "the timeline does not list the four entries";
    EXPECT_TRUE(journalwindowtest::screenSettles()) << "the screen keeps changing";

    QWidget* viewport = timeline->table()->viewport();
    const Screenshot shot
        = saveScreenshot(grabScreenImage(QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size())),
            QStringLiteral("journal-window"), QString::fromLatin1(look.name));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    // The "harbour" chip of the pier's row, where the list painted it.
    QMXTimelineItemDelegate* cells = timeline->cellDelegate();
    // The row is looked up through the model rather than taken as 2, because the model may hold
    // rows without an entry.
    const QModelIndex pier = timeline->model()->index(timeline->model()->rowOfEntry(entries[2]));
    const QMXTimeLineEntryView* cell = cells->cellForIndex(pier);
    ASSERT_TRUE(cell);
    // With exactly one tag on the cell, the single chip required below can only be the harbour
    // chip.
    ASSERT_EQ(cell->tags().names, QStringList { QStringLiteral("harbour") });
    const QRect row = timeline->table()->visualRect(pier);
    const QRectF tags = cell->metadataLine(row, cells->chips()).tags;
    ASSERT_FALSE(tags.isEmpty()) << "the row shows no tag chips";
    // Called for its effect on the chips object, not for a result: it is given this cell's tags
    // and width first, so that the buttons read from its tags view next are laid out for the
    // pier's row.
    cells->chips().tagsSize(cell->tags(), tags.width());
    const QList<QMXFlatButton*> chips = cells->chips().tagsView().tagViews();
    ASSERT_EQ(chips.size(), 1);
    // The chip's geometry is relative to the tags area, and that area is in viewport coordinates,
    // so the two are added. A chip centred at (20, 8) in an area starting at (60, 70) is clicked
    // at (80, 78) in the viewport, which mapToGlobal then turns into a screen position.
    const QPoint onChip = chips.first()->geometry().center() + tags.topLeft().toPoint();
    ASSERT_TRUE(journalwindowtest::clickAt(viewport->mapToGlobal(onChip)));

    // The comparison is by pointer and by order: the entry of 10 June first, then the one of 8
    // June. An extra, missing or swapped entry keeps the wait going until it fails.
    EXPECT_TRUE(waitUntil([&] {
        return timeline->model() && listed(*timeline->model()) == QList<QMEntry*> { entries[0], entries[2] };
    })) << "the timeline does not list only the entries tagged harbour";
    EXPECT_TRUE(timeline->currentlySelectedEntriesInTable().isEmpty()) << "the chip's click chose the row";
    // The file name below does not contain the look's name, so a second picture from the dark run
    // would replace the light one.
    if (!look.dark) {
        EXPECT_TRUE(journalwindowtest::screenSettles()) << "the screen keeps changing";
        const Screenshot filtered
            = saveScreenshot(grabScreenImage(QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size())),
                QStringLiteral("journal-window"), QStringLiteral("timeline-tag-filtered"));
        EXPECT_TRUE(filtered.ok()) << filtered.problem.toStdString();
    }

    // A QPointer turns null when its object is destroyed, which lets the wait below see the real
    // end of the controller. The plain pointers and references taken from the window must not be
    // used after the removal.
    const QPointer<QObject> window = journalWindow->controller();
    manager.removeAllControllers();
    // The window goes before the store does.
    EXPECT_TRUE(waitUntil([&] {
        // Qt does not deliver deferred deletions through an ordinary processEvents call, so they
        // are sent by hand here; otherwise an object released with deleteLater could stay alive
        // for the whole wait.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull();
    })) << "the closed window outlives its store";
    // For a second and a half both Qt events and blocks on the main queue are run, so work still
    // pending after the close finishes while the store exists; the store goes only when this
    // function returns.
    QDeadlineTimer grace(1500);
    while (!grace.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        platform::DispatchQueue::drainMainQueue();
    }
    platform::WindowFrames::removeFrame(QMXMainWindowFrameDefaultsName);
    QMXPrefs::sharedPrefs().setLastSelectedLeftPaneView(lastPane);
}

// The last argument names the runs light and dark. GoogleTest accepts no hyphens in such names, so
// the look's own name could not serve.
INSTANTIATE_TEST_SUITE_P(Looks, TimelineTagFilterWindow,
    testing::Values(Look { "timeline-tags-light", false }, Look { "timeline-tags-dark", true }),
    [](const testing::TestParamInfo<Look>& info) { return std::string(info.param.dark ? "dark" : "light"); });

} // namespace timeline_tag_filter_window_test
