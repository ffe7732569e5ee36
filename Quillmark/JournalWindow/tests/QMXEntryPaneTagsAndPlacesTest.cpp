// The entry pane's bar and its editor together: "Remove Tag…" on a tag chip
// opens the editor's tag-deletion popover on that chip, whose button takes
// the tag off the entry in the store; a pin picked on the map of the
// location editor scrolls the editor to the photo taken there, and the
// entry's own place scrolls it back to the top.

#include "JournalWindowTestSupport.h"

#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/EntryDisplay/QMXEntryMetadataDetailViewController.h"

#include "QMXKit/Controls/QMXTextFields.h"
#include "QMXKit/EditController/QMXEntryEditViewController.h"
#include "QMXKit/EditController/QMXTagDeletionViewController.h"
#include "QMXKit/EditorText/QMXEditorTextView.h"
#include "QMXKit/EditorView/QMXEntryEditorView.h"
#include "QMXKit/EntryActions/EntryLocationMapPopoverController.h"
#include "QMXKit/EntryActions/EntryLocationPopoverManager.h"
#include "QMXKit/EntryActions/QMXEntryMapAnnotationView.h"
#include "QMXKit/Map/QMMMapView.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/tests/QMPhotoFixtures.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Tags/QMTag.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace journalwindowtest;

namespace {

// The helpers here leave each test with an entry on screen in editing mode, a way to wait for slow
// view changes, and unsaved place objects to attach. A test fills and saves the store first, then
// calls showEntry(), and from there works through the returned display controller.
class QMXEntryPaneTagsAndPlacesTest : public JournalWindowFixture {
protected:
    // The window is shown before the entry is selected, and settle() runs after the selection so
    // that the display has taken the entry before its mode changes. A failed exposure is reported
    // with EXPECT because gtest's ASSERT macros can't be used in a function that returns a value,
    // so the test goes on after it.
    QMXEntryDisplayViewController* showEntry(QMEntry* entry)
    {
        JournalWindowRootViewController& controller = makeRoot({ work });
        controller.view()->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(controller.view()));
        selection().selectEntry(entry);
        settle();
        QMXEntryDisplayViewController* display = controller.entryDisplayController();
        display->setDisplayMode(QMXEntryDisplayModeEditing);
        settle();
        return display;
    }
    // Each poll runs settle() before asking done(), so work queued by the previous step gets a
    // chance to finish between checks. QTest::qWaitFor gives up after its default of five seconds
    // and returns false, which callers must check.
    static bool waitUntil(const std::function<bool()>& done)
    {
        return QTest::qWaitFor([&] {
            settle();
            return done();
        });
    }
    // Inserts a new, unsaved record on each call, so two calls with equal coordinates still give
    // two distinct places. The caller has to save the context.
    QMLocation* place(double latitude, double longitude)
    {
        auto* location = QMLocation::insertInManagedObjectContext(&context());
        location->setLatitude(latitude);
        location->setLongitude(longitude);
        return location;
    }
};

// Matches on the shown text and returns null when no chip has it. Tests call it again after a tag
// change instead of keeping old pointers, since the bar may have replaced its fields.
ClickableTextField* chipOf(QMXEntryMetadataDetailViewController* bar, const QString& name)
{
    for (ClickableTextField* field : bar->tagFields())
        if (field->text() == name)
            return field;
    return nullptr;
}

// The entry is looked up again by its UUID, and an unknown UUID gives the same empty list as an
// entry without tags. Sorting frees the comparison from the order of tags(). The lookup uses the
// test's own context, so a caller that wants proof of a save must also check hasChanges().
QStringList storedTagNames(QMManagedObjectContext& context, const QString& uuid)
{
    QStringList names;
    if (QMEntry* stored = QMEntryQueries::entryForUUID(uuid, context))
        for (QMTag* tag : stored->tags())
            names.append(tag->name());
    names.sort();
    return names;
}

} // namespace

TEST_F(QMXEntryPaneTagsAndPlacesTest, remove_tag_on_a_chip_takes_that_tag_off_the_entry_in_the_store)
{
    QMEntry* entry = workEntries.at(0);
    for (const char* name : { "harbour", "travel" })
        entry->addTagsObject(QMTag::tagWithName(QString::fromUtf8(name), context()));
    // Saving here leaves the context without changes, so the later hasChanges() check speaks for
    // the tag removal alone.
    QMTestStore::save(context());
    QMXEntryDisplayViewController* display = showEntry(entry);
    QMXEntryMetadataDetailViewController* bar = display->metadataController();
    ClickableTextField* chip = chipOf(bar, QStringLiteral("travel"));
    ASSERT_NE(chip, nullptr);

    // The chip's context menu, as a right click asks for it.
    QContextMenuEvent click(QContextMenuEvent::Mouse, chip->rect().center(), chip->mapToGlobal(chip->rect().center()));
    ASSERT_TRUE(chip->clickMenuHandler);
    // Calling the handler directly returns the menu without popping it up, so no nested menu loop
    // blocks the test. Triggering the action then stands for the user's choice.
    QMenu* menu = chip->clickMenuHandler(chip, &click);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Remove Tag…"));
    menu->actions().first()->trigger();
    settle();

    // findChild() follows QObject parentage, so this also requires the popover's content to be a
    // descendant of the edit controller.
    auto* popoverContent = display->editController()->findChild<QMXTagDeletionViewController*>();
    ASSERT_NE(popoverContent, nullptr) << "the tag-deletion popover opened";
    EXPECT_EQ(popoverContent->tagName(), QStringLiteral("travel"));
    EXPECT_EQ(display->editController()->tagProposedForDeletion()->name(), QStringLiteral("travel"));
    EXPECT_TRUE(storedTagNames(context(), entry->uuid()).contains(QStringLiteral("travel"))) << "nothing yet";
    QPushButton* remove = popoverContent->deleteButton();
    ASSERT_NE(remove, nullptr);
    EXPECT_FALSE(remove->accessibleName().isEmpty());
    // The popover may need several turns of the event loop to appear, and a simulated click needs
    // a visible button to land on.
    ASSERT_TRUE(waitUntil([&] { return remove->isVisible(); }));
    QTest::mouseClick(remove, Qt::LeftButton);
    settle();

    EXPECT_FALSE(context().hasChanges()) << "the removal was saved";
    EXPECT_EQ(storedTagNames(context(), entry->uuid()), QStringList { QStringLiteral("harbour") });
    EXPECT_TRUE(waitUntil([&] { return !remove->isVisible(); })) << "the popover closed";
    EXPECT_TRUE(waitUntil([&] { return chipOf(bar, QStringLiteral("travel")) == nullptr; })) << "the chip went";
    ClickableTextField* other = chipOf(bar, QStringLiteral("harbour"));
    ASSERT_NE(other, nullptr);

    // A popover still open when its window goes takes nothing with it.
    QMenu* again = other->clickMenuHandler(other, &click);
    ASSERT_NE(again, nullptr);
    again->actions().first()->trigger();
    settle();
    // Proves that a popover is open again for "harbour" before the window goes; otherwise the last
    // check would hold for the wrong reason.
    ASSERT_NE(display->editController()->findChild<QMXTagDeletionViewController*>(), nullptr);
    // Frees the window's controllers, so display, bar and other must not be used below this line.
    // The entry and the context belong to the store and stay usable.
    root.reset();
    settle();
    EXPECT_EQ(storedTagNames(context(), entry->uuid()), QStringList { QStringLiteral("harbour") });
}

TEST_F(QMXEntryPaneTagsAndPlacesTest, a_pin_picked_on_the_location_map_scrolls_the_editor_to_its_photo_or_the_top)
{
    QMEntry* entry = workEntries.at(0);
    // The entry and its photo get separate place objects far enough apart to have a pin each.
    // pinOf() tells the pins apart by object identity, not by coordinates.
    entry->setLocation(place(38.7, -9.1));
    auto* photo = QMPhoto::insertInManagedObjectContext(&context());
    photo->setEntry(entry);
    ASSERT_TRUE(photo->importPhotoData(phototest::encodedImage(phototest::bandedImage(240, 160), "PNG")).ok());
    photo->setLocation(place(41.1, -8.6));
    QString body = QStringLiteral("A long day\n");
    // Eighty lines, numbered 0 to 79, push the photo below the first screenful, so reaching it
    // requires a scroll offset above zero.
    for (int i = 0; i < 80; ++i)
        body += QStringLiteral("Line %1 of the walk along the river\n").arg(i);
    entry->setMarkdownText(body + QStringLiteral("![](%1)\n").arg(photo->momentURL().toString()));
    QMTestStore::save(context());
    QMXEntryDisplayViewController* display = showEntry(entry);
    QMXEditorTextView* text = display->editController()->editorView()->textView();
    // The photo's view has to exist in the editor before a pin can scroll to it, and it may arrive
    // after the text.
    ASSERT_TRUE(waitUntil([&] { return display->editController()->editorView()->findViewForAttachment(photo); }));
    // Starting at the top is what gives the later "greater than zero" check its meaning.
    ASSERT_EQ(text->contentOffset().y(), 0);

    QMXEntryMetadataDetailViewController* bar = display->metadataController();
    bar->showLocationEditor(bar->placeTextField());
    settle();
    ASSERT_TRUE(bar->locationPopoverManager());
    EntryLocationMapPopover* popover = bar->locationPopoverManager()->currentPopover();
    ASSERT_NE(popover, nullptr);
    QMMMapView* map = popover->controller()->mapView();
    ASSERT_NE(map, nullptr);
    // Annotations of other kinds fail the dynamic_cast and are passed over. The result is null
    // when the place has no pin.
    const auto pinOf = [&](QMLocation* location) -> QMMAnnotationRef {
        for (const QMMAnnotationRef& annotation : map->annotations()) {
            auto* located = dynamic_cast<QMXLocationAnnotation*>(annotation.get());
            if (located && located->location() == location)
                return annotation;
        }
        return nullptr;
    };
    // The user moves the map to a place's pin and picks it.
    const auto pick = [&](QMLocation* location) {
        const QMMAnnotationRef pin = pinOf(location);
        if (!pin)
            return false;
        // A map may hold no view for a pin outside its visible region, so the map is centred on
        // the place first and the pin is selected once its view exists.
        map->setCenterCoordinate(location->coordinate(), false);
        if (!waitUntil([&] { return map->viewForAnnotation(pin) != nullptr; }))
            return false;
        map->selectAnnotation(pin, false);
        return true;
    };
    ASSERT_TRUE(pick(photo->location())) << "the photo's place has its pin";
    EXPECT_TRUE(waitUntil([&] { return text->contentOffset().y() > 0; })) << "the editor went down to the photo";

    // The editor is scrolled down at this point, so a return to offset zero must come from this
    // second pick.
    ASSERT_TRUE(pick(entry->location()));
    EXPECT_TRUE(waitUntil([&] { return text->contentOffset().y() == 0; })) << "and back to the top";
    bar->closePopoversIfNecessary();
    settle();
}
