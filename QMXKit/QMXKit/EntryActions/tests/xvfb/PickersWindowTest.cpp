// The pickers in real windows on an X server, with real clicks and keys
// (xdotool): the tags of three entries edited at once in the tag popover,
// and a place chosen for two entries by a long press on the editor's map,
// each confirmed with Return. What lasts is read back from the store opened
// again. Screenshots go to docs/screenshots/pickers-account/.

#include "QMXKit/EntryActions/EntryLocationMapPopoverController.h"
#include "QMXKit/EntryActions/EntryLocationPopoverManager.h"
#include "QMXKit/EntryActions/QMXMultipleEntryTagEditingController.h"
#include "QMXKit/Map/QMMMapView.h"
#include "QMXKit/Pickers/QMXTagCells.h"
#include "QMXKit/Pickers/QMXRoundedTagsView.h"
#include "QMXKit/Pickers/QMXRoundedTagsViewModel.h"
#include "QMXKit/Pickers/QMXTagsPopover.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/testsupport/TestHome.h"
#include "platform/ui/Alert.h"
#include "platform/ui/testing/RealClicks.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace pickers_window_test {

// Edits several entries at once through the tag popover and through the location editor's map,
// with real input from xdotool. Each test saves its entries, opens the picker from a button in a
// plain window, makes its changes and waits until the entry objects show them. Neither test saves
// after the setup, so the final look at the context shows whether the pickers saved by themselves.
// A second store on the same path is then compared with the expected tags or coordinates.
bool xdo(const QStringList& arguments)
{
    return runTool(QStringLiteral("xdotool"), arguments).ok();
}

// Waits until the pointer has arrived, so the button press of the long press starts at this very
// point.
bool moveTo(const QPoint& global)
{
    return xdo({ QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
        QString::number(global.y()) });
}

bool clickOn(QWidget* widget)
{
    return platform::uitest::clickCentreWhenReady(widget);
}

// Leaves 25 ms between letters and types into the focused widget, so the caller checks the focus
// first.
bool typeText(const QString& text)
{
    return xdo({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("25"), QStringLiteral("--"), text });
}

bool key(const QString& name)
{
    return xdo({ QStringLiteral("key"), QStringLiteral("--clearmodifiers"), name });
}

// Alerts are found by type among all widgets, whichever window they belong to. When one alert
// follows another, the first must have gone before this is asked again, or it would be returned a
// second time.
platform::Alert* visibleAlert()
{
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* alert = qobject_cast<platform::Alert*>(widget);
        if (alert && alert->isVisible())
            return alert;
    }
    return nullptr;
}

// Sorted, so that tag lists compare equal whatever order the entry keeps its tags in.
QStringList sortedTags(QMEntry* entry)
{
    QStringList names;
    for (QMTag* tag : entry->tags())
        names.append(tag->name());
    names.sort();
    return names;
}

// Every entry of the store, in the order of their texts.
QList<QMEntry*> entriesByText(QMManagedObjectContext& context)
{
    // A failed fetch gives an empty list, which the size checks of the callers catch.
    QList<QMEntry*> entries;
    const QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(QMEntry::fetchRequest());
    for (platform::ManagedObject* object : fetched ? fetched->objects : QList<platform::ManagedObject*>()) {
        if (auto* entry = dynamic_cast<QMEntry*>(object))
            entries.append(entry);
    }
    // Compares texts, not numbers: "Entry 0" to "Entry 2" come out in the order they were made,
    // but an "Entry 10" would stand before "Entry 2".
    std::sort(
        entries.begin(), entries.end(), [](QMEntry* a, QMEntry* b) { return a->markdownText() < b->markdownText(); });
    return entries;
}

QString storePath(const char* name)
{
    return QDir(testsupport::testHome()).filePath(QString::fromLatin1(name));
}

TEST(PickersWindow, the_tags_of_three_entries_are_edited_at_once_with_real_keys)
{
    QM_REQUIRE_XVFB();
    const QString path = storePath("tags.sqlite");
    {
        QMTestStore store(path);
        QMManagedObjectContext& context = store.mainContext();
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
        journal->setName(QStringLiteral("Walks"));
        QList<QMEntry*> entries;
        // "gulls" is on all three entries, "harbour" just on the first and "rain" just on the
        // last. The last two are the partly chosen tags that the state button and the removal
        // question below need.
        const QList<QStringList> tags { { "harbour", "gulls" }, { "gulls" }, { "gulls", "rain" } };
        for (int i = 0; i < 3; ++i) {
            QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
            entry->setJournal(journal);
            entry->setMarkdownText(QStringLiteral("Entry %1").arg(i));
            entry->addTagsWithTagNames(tags.at(i));
            entries.append(entry);
        }
        QMTestStore::save(context);

        // Declared after the store, so the window and its tag views are destroyed while the
        // entries they show still exist.
        QWidget window;
        window.setWindowTitle(QStringLiteral("Entries"));
        auto* column = new QVBoxLayout(&window);
        for (QMEntry* entry : entries) {
            auto* line = new QLabel(entry->markdownText(), &window);
            column->addWidget(line);
            auto* chips = new QMXRoundedTagsView(&window);
            chips->setDisplayJournal(true);
            chips->setWraps(true);
            // The view is the model's parent, so the model is deleted together with it.
            chips->setViewModel(new QMXRoundedTagsViewModel(entry, chips));
            column->addWidget(chips);
        }
        auto* edit = new QPushButton(QStringLiteral("Edit Tags of All"), &window);
        column->addWidget(edit);
        // Held outside the handler, because an editor owned by the handler alone would be
        // destroyed as soon as the click had been dealt with, and its popover is still needed.
        std::shared_ptr<QMXMultipleEntryTagEditingController> editor;
        QObject::connect(edit, &QPushButton::clicked, &window, [&] {
            editor = std::make_shared<QMXMultipleEntryTagEditingController>(
                QSet<QMEntry*>(entries.begin(), entries.end()));
            editor->presentEditorRelativeToRect(edit->rect(), edit, platform::Popover::Edge::Bottom);
        });
        window.resize(360, 300);
        ASSERT_TRUE(showAndActivate(&window));
        const Screenshot before
            = screenshotOfWindow(&window, QStringLiteral("pickers-account"), QStringLiteral("rounded-tags"));
        EXPECT_TRUE(before.ok()) << before.problem.toStdString();

        ASSERT_TRUE(clickOn(edit));
        // The tests run from left to right: no editor exists before the click has been handled,
        // and it may not have a popover at once.
        ASSERT_TRUE(waitUntil([&] { return editor && editor->popover() && editor->popover()->isShown(); }));
        // Kept for the whole edit and used again near the end for Escape; it must not be touched
        // once the popover has closed.
        QWidget* field = editor->popover()->tagsController()->searchTextField();
        ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); })) << "the search field takes the keys";
        // A new tag goes on every entry.
        ASSERT_TRUE(typeText(QStringLiteral("lighthouse")));
        ASSERT_TRUE(key(QStringLiteral("Return")));
        // Typing returns before the tag has been applied, so the entries themselves are polled
        // until the last of them has it.
        ASSERT_TRUE(waitUntil([&] {
            return std::all_of(entries.begin(), entries.end(),
                [](QMEntry* e) { return sortedTags(e).contains(QStringLiteral("lighthouse")); });
        }));
        // The state button of a partly chosen tag puts it on every entry.
        const auto rowOf = [&](const QString& name) -> QMXTagCellSelectedView* {
            // Searches the table afresh on each call, so no row pointer is kept across a change of
            // tags that may rebuild the rows. Hidden rows are skipped, and null means that no such
            // row is shown at the moment.
            for (auto* row :
                editor->popover()->tagsController()->selectedTagsTableView()->findChildren<QMXTagCellSelectedView*>()) {
                if (row->isVisible() && row->tagTitleTextField()->text() == name)
                    return row;
            }
            return nullptr;
        };
        // The row must be there before it is used below, where its button is taken without a null
        // test.
        ASSERT_TRUE(waitUntil([&] { return rowOf(QStringLiteral("rain")) != nullptr; }));
        // "rain" is on one entry of three here; the click must add it to the other two and not
        // take it from the one that has it.
        ASSERT_TRUE(clickOn(rowOf(QStringLiteral("rain"))->stateButton()));
        ASSERT_TRUE(waitUntil([&] {
            return std::all_of(entries.begin(), entries.end(),
                [](QMEntry* e) { return sortedTags(e).contains(QStringLiteral("rain")); });
        }));
        // The popover's content sits in a window of its own, and the picture is cut to that
        // window's frame.
        QWidget* popoverWindow = editor->popover()->contentViewController()->view()->window();
        const Screenshot picker = saveScreenshot(grabScreenImage(popoverWindow->frameGeometry()),
            QStringLiteral("pickers-account"), QStringLiteral("multi-entry-tags"));
        EXPECT_TRUE(picker.ok()) << picker.problem.toStdString();
        // Taking a partly chosen tag away asks first; Return confirms.
        ASSERT_TRUE(waitUntil([&] { return rowOf(QStringLiteral("harbour")) != nullptr; }));
        ASSERT_TRUE(clickOn(rowOf(QStringLiteral("harbour"))->deselectButton()));
        ASSERT_TRUE(waitUntil([] { return visibleAlert() != nullptr; }));
        EXPECT_TRUE(visibleAlert()->informativeText().contains(QStringLiteral("'harbour'")));
        ASSERT_TRUE(key(QStringLiteral("Return")));
        // Looking at the first entry is enough, as it alone had "harbour"; the comparison after
        // reopening covers the other two.
        ASSERT_TRUE(waitUntil([&] { return !sortedTags(entries.at(0)).contains(QStringLiteral("harbour")); }));
        // Escape in the search field closes the picker.
        ASSERT_TRUE(clickOn(field));
        ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
        ASSERT_TRUE(key(QStringLiteral("Escape")));
        // A closed popover may be gone or merely hidden, and either will do.
        ASSERT_TRUE(waitUntil([&] { return !editor->popover() || !editor->popover()->isShown(); }));
        EXPECT_FALSE(context.hasChanges()) << "each change was saved";
    }
    QMTestStore reopened(path);
    const QList<QMEntry*> sorted = entriesByText(reopened.mainContext());
    ASSERT_EQ(sorted.size(), 3);
    // The first entry goes from harbour and gulls to gulls, lighthouse and rain: two tags added,
    // one taken away. The second gains lighthouse and rain, the third just lighthouse. The names
    // are in sorted order because sortedTags returns them so.
    const QList<QStringList> expected { { "gulls", "lighthouse", "rain" }, { "gulls", "lighthouse", "rain" },
        { "gulls", "lighthouse", "rain" } };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sortedTags(sorted.at(i)), expected.at(i)) << "entry " << i;
}

TEST(PickersWindow, a_long_press_on_the_map_sets_the_place_of_two_entries)
{
    QM_REQUIRE_XVFB();
    const QString path = storePath("places.sqlite");
    // Outside the block because it is worked out from the live map and compared after the store
    // has been opened again.
    QMLocationCoordinate2D expected;
    {
        QMTestStore store(path);
        QMManagedObjectContext& context = store.mainContext();
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
        journal->setName(QStringLiteral("Walks"));
        QList<QMEntry*> entries;
        for (int i = 0; i < 2; ++i) {
            QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
            entry->setJournal(journal);
            entry->setMarkdownText(QStringLiteral("Entry %1").arg(i));
            entries.append(entry);
        }
        QMTestStore::save(context);

        QWidget window;
        window.setWindowTitle(QStringLiteral("Entries"));
        auto* column = new QVBoxLayout(&window);
        auto* open = new QPushButton(QStringLiteral("Location…"), &window);
        column->addWidget(open);
        column->addStretch();
        // Comes after the window and its button, so it is destroyed before the view it is
        // positioned on.
        EntryLocationPopoverManager manager;
        QObject::connect(open, &QPushButton::clicked, &window, [&] {
            manager.positioningView = open;
            manager.showPopoverForEditingLocationOfEntries(entries);
        });
        window.resize(520, 160);
        ASSERT_TRUE(showAndActivate(&window));
        ASSERT_TRUE(clickOn(open));
        ASSERT_TRUE(waitUntil([&] { return manager.shown(); }));
        EntryLocationMapPopoverController* controller = manager.currentPopover()->controller();
        QMMMapView* map = controller->mapView();
        // Being visible does not mean being laid out; a width above 100 shows that the map has
        // been given real room.
        ASSERT_TRUE(waitUntil([&] { return map->isVisible() && map->width() > 100; }));
        // The editor settles its size first.
        waitUntil([] { return false; }, 500);
        // Shows 4000 by 4000 metres around a known point, without animation. It has to follow the
        // pause, since a later change of size would move the ground under the point converted
        // below.
        map->setRegion(MKCoordinateRegionMakeWithDistance({ 47.3769, 8.5417 }, 4000, 4000), false);
        QApplication::processEvents();
        // A third of the way across, so the press is off the centre. On a map 600 wide and 400
        // high it is at (200, 200), 100 pixels left of the middle, and a picker that stored the
        // map's centre would fail the final check.
        const QPoint press = map->mapToGlobal(QPoint(map->width() / 3, map->height() / 2));
        // Converted from the same whole pixel that the pointer is sent to, and before the press,
        // so later movement of the map cannot change what is expected.
        expected = map->convertPointToCoordinate(QPointF(map->mapFromGlobal(press)));
        const Screenshot editorShot = saveScreenshot(grabScreenImage(map->window()->frameGeometry()),
            QStringLiteral("pickers-account"), QStringLiteral("location-editor"));
        EXPECT_TRUE(editorShot.ok()) << editorShot.problem.toStdString();

        // Held still for more than a second: the point is chosen.
        ASSERT_EQ(QApplication::widgetAt(press), map);
        ASSERT_TRUE(moveTo(press));
        ASSERT_TRUE(xdo({ QStringLiteral("mousedown"), QStringLiteral("1") }));
        // A pause of 1.4 seconds with the button held and the pointer still; the release follows
        // after it.
        waitUntil([] { return false; }, 1400);
        ASSERT_TRUE(xdo({ QStringLiteral("mouseup"), QStringLiteral("1") }));
        ASSERT_TRUE(waitUntil([] { return visibleAlert() != nullptr; })) << "the change is confirmed first";
        EXPECT_TRUE(visibleAlert()->messageText().contains(QStringLiteral("for all selected entries")));
        const Screenshot askShot = saveScreenshot(grabScreenImage(map->window()->frameGeometry()),
            QStringLiteral("pickers-account"), QStringLiteral("location-confirmation"));
        EXPECT_TRUE(askShot.ok()) << askShot.problem.toStdString();
        // Remembered to tell this alert from the next, and as a QPointer because it may be deleted
        // once answered.
        QPointer<platform::Alert> first = visibleAlert();
        ASSERT_TRUE(key(QStringLiteral("Return")));
        // Both entries must have a place, so one answer has served for the whole selection.
        ASSERT_TRUE(waitUntil([&] { return entries.at(0)->location() && entries.at(1)->location(); }));
        // The first alert has to be gone before the next search, which would otherwise find it
        // again and take it for the second.
        ASSERT_TRUE(waitUntil([&] { return !first || !first->isVisible(); }));
        // The point's names arrive after it and are confirmed again, here with a click.
        ASSERT_TRUE(waitUntil([] { return visibleAlert() != nullptr; })) << "the named place asks too";
        QPointer<platform::Alert> second = visibleAlert();
        // Clicked once the window system shows it.
        ASSERT_TRUE(waitUntil([&] { return second && second->windowHandle() && second->windowHandle()->isExposed(); }));
        ASSERT_TRUE(clickOn(second->buttons().first()));
        ASSERT_TRUE(waitUntil([&] { return !second || !second->isVisible(); }));
        // Here the timeout is the wanted result, so a passing run spends the full 1.5 seconds on
        // it.
        EXPECT_FALSE(waitUntil([] { return visibleAlert() != nullptr; }, 1500)) << "nothing more is asked";
        for (QMEntry* entry : entries) {
            // Shared with the block, which may still run after a failed wait has left this
            // function.
            const auto done = std::make_shared<bool>(false);
            entry->addFetchingDoneCompletionBlock([done] { *done = true; });
            ASSERT_TRUE(waitUntil(
                [&] {
                    // Work queued for the main queue is run on each poll, so that a fetch whose
                    // end is reported there can finish during the wait.
                    platform::DispatchQueue::drainMainQueue();
                    return *done;
                },
                20000));
        }
        // Closed before the last look at the context, so a change left behind by closing would be
        // noticed too. The short pause gives the closing time to finish.
        manager.close();
        waitUntil([] { return false; }, 200);
        EXPECT_FALSE(context.hasChanges());
    }
    QMTestStore reopened(path);
    const QList<QMEntry*> fetched = entriesByText(reopened.mainContext());
    ASSERT_EQ(fetched.size(), 2);
    for (QMEntry* entry : fetched) {
        ASSERT_NE(entry->location(), nullptr);
        // A ten-thousandth of a degree is about 11 metres of latitude and some 7.5 metres of
        // longitude here, small beside the 4000 metres shown but enough to absorb rounding to a
        // pixel.
        EXPECT_NEAR(entry->location()->coordinate().latitude, expected.latitude, 1e-4);
        EXPECT_NEAR(entry->location()->coordinate().longitude, expected.longitude, 1e-4);
    }
    // Compares the pointers: within one context, both entries must refer to the same record and
    // not to two records with equal coordinates.
    EXPECT_EQ(fetched.at(0)->location(), fetched.at(1)->location()) << "one stored place for both";
}

} // namespace pickers_window_test
