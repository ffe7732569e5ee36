// The journal colour grid and the location details in real windows on an
// X server, with real clicks and keys (xdotool): a colour chosen from the
// grid under the journal's colour button, a key that closes the grid
// without a change, and a place named from its details popover through the
// naming sheet. What lasts is read back from the store opened again.
// Screenshots go to docs/screenshots/pickers-account/.

#include "QMXKit/EntryActions/QMXLocationPopoverViewController.h"
#include "QMXKit/Pickers/QMXJournalColorOptionsView.h"
#include "QMXKit/Pickers/QMXJournalColorPickerButton.h"
#include "QMXKit/Pickers/QMXJournalColorPickerWindowController.h"
#include "QMXKit/Pickers/QMXNamedRegionEditor.h"
#include "QMXKit/Popovers/QMXHoverPopoverController.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Records/QMNamedRegion.h"

#include "platform/testsupport/TestHome.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/RealClicks.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace journal_colour_place_test {

// Puts two small windows on the X server and drives them with real pointer and key events sent
// through xdotool, so input takes the same way into Qt as a user's. Both tests build their records
// in a store file, save, show the widgets, act, and wait for a visible result after a step before
// taking the next. The inner block then ends, which destroys the widgets and the store, and a
// second store opened on the same path shows what was written. The helpers report a failed tool as
// false, and the tests assert on that, so a broken step stops the test where it happened.
bool xdo(const QStringList& arguments)
{
    return runTool(QStringLiteral("xdotool"), arguments).ok();
}

// Takes screen coordinates, so callers map widget points with mapToGlobal first. With --sync
// xdotool returns after the pointer has moved, so a button press sent next lands at the new place.
bool moveTo(const QPoint& global)
{
    return xdo({ QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
        QString::number(global.y()) });
}

bool clickAt(const QPoint& global)
{
    return clickAtWhenReady(global);
}
bool clickOn(QWidget* widget)
{
    return clickCentreWhenReady(widget);
}
// The text goes to whatever has the keyboard focus, so the caller waits for the field's focus
// first. Keys are 25 ms apart, and "--" ends the options, so a text that starts with a dash is
// still typed.
bool typeText(const QString& text)
{
    return xdo({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("25"), QStringLiteral("--"), text });
}
// Takes an X key name such as "Return". Modifiers held down at that moment are lifted for the
// press, so they cannot turn it into a shortcut.
bool key(const QString& name)
{
    return xdo({ QStringLiteral("key"), QStringLiteral("--clearmodifiers"), name });
}

// Each test passes a file name of its own, so the two stores under the test home do not mix.
QString storePath(const char* name)
{
    return QDir(testsupport::testHome()).filePath(QString::fromLatin1(name));
}

// Picks the journal by its name, "Garden", not by count. A failed fetch is treated as an empty
// list, so it gives nullptr just as a store without that journal does.
QMJournal* onlyJournal(QMManagedObjectContext& context)
{
    const auto fetched = context.executeFetchRequest(QMJournal::fetchRequestWithPredicate(std::nullopt));
    for (platform::ManagedObject* object : fetched ? fetched->objects : QList<platform::ManagedObject*>())
        if (auto* journal = dynamic_cast<QMJournal*>(object); journal && journal->name() == QStringLiteral("Garden"))
            return journal;
    return nullptr;
}

// Gives the window a bare widget as its content; the test puts its own layout and label on it.
class Host : public platform::ViewController {
protected:
    QWidget* loadView() override { return new QWidget; }
};

TEST(JournalColourWindow, a_swatch_clicked_under_the_button_becomes_the_journals_colour_and_a_key_changes_nothing)
{
    QM_REQUIRE_XVFB();
    const QString path = storePath("colour.sqlite");
    // The journal starts with the colour at index 0 and ends with the one at index 7, so the list
    // must hold at least eight. The value is copied out here because it is compared again after
    // the first store is gone.
    const QColor chosen = QMJournal::colorOptions().at(7);
    {
        // This block sets the store's lifetime. Its locals go in reverse order, the window with
        // its button before the store, and the file is opened a second time after both are gone.
        QMTestStore store(path);
        QMManagedObjectContext& context = store.mainContext();
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
        journal->setName(QStringLiteral("Garden"));
        journal->setColor(QMJournal::colorOptions().at(0));
        QMTestStore::save(context);

        QWidget window;
        window.setWindowTitle(QStringLiteral("Journal"));
        auto* column = new QVBoxLayout(&window);
        column->addWidget(new QLabel(QStringLiteral("Colour of “Garden”:"), &window));
        auto* button = new QMXJournalColorPickerButton(&window);
        button->setColor(journal->color());
        column->addWidget(button, 0, Qt::AlignLeft);
        column->addStretch();
        // As the journal sheet does: the choice goes into the journal, saved.
        QObject::connect(button, &QMXJournalColorPickerButton::colorPicked, &window, [&](const QColor& color) {
            journal->setColor(color);
            QMTestStore::save(context);
        });
        window.resize(220, 90);
        ASSERT_TRUE(showAndActivate(&window));

        // A key closes the grid and leaves the colour.
        ASSERT_TRUE(clickOn(button));
        // The button has no picker while the grid is closed, so the pointer is tested before its
        // visibility.
        ASSERT_TRUE(waitUntil([&] { return button->colorPicker() && button->colorPicker()->isVisible(); }))
            << "no grid";
        ASSERT_TRUE(key(QStringLiteral("x")));
        ASSERT_TRUE(waitUntil([&] { return button->colorPicker() == nullptr; })) << "a key did not close the grid";
        // In this test the journal is recoloured by the colorPicked handler alone, so the
        // unchanged colour shows that the key did not pass another one on.
        EXPECT_EQ(journal->color(), QMJournal::colorOptions().at(0));

        ASSERT_TRUE(clickOn(button));
        ASSERT_TRUE(waitUntil([&] { return button->colorPicker() && button->colorPicker()->isVisible(); }));
        // Fetched after the second opening, because the first grid went away with its picker. The
        // pointer holds until the choice closes this one, and nothing below uses it after the
        // button is released.
        QMXJournalColorOptionsView* grid = button->colorPicker()->optionsView();
        // A condition that is never true makes this a plain pause of 300 ms; the result is
        // ignored. It gives the grid time to be drawn before the picture is taken.
        waitUntil([] { return false; }, 300);
        // The picker has a frame of its own that can reach beyond the journal window, so the
        // picture covers the rectangle around both.
        const QRect pickerFrame = button->colorPicker()->frameGeometry();
        const Screenshot open = saveScreenshot(grabScreenImage(window.frameGeometry().united(pickerFrame)),
            QStringLiteral("pickers-account"), QStringLiteral("journal-colour-grid"));
        // A failed screenshot is reported without ending the test, as the checks on the colour do
        // not depend on it.
        EXPECT_TRUE(open.ok()) << open.problem.toStdString();
        // Pressed on the first swatch, dragged to the eighth, released there.
        ASSERT_TRUE(moveTo(grid->mapToGlobal(grid->frameForColorCellAtIndex(0).center())));
        ASSERT_TRUE(xdo({ QStringLiteral("mousedown"), QStringLiteral("1") }));
        // A stop on the fifth swatch (indices count from 0) makes the drag pass over a cell that
        // must not end up chosen.
        ASSERT_TRUE(moveTo(grid->mapToGlobal(grid->frameForColorCellAtIndex(4).center())));
        ASSERT_TRUE(moveTo(grid->mapToGlobal(grid->frameForColorCellAtIndex(7).center())));
        // xdotool returns when the pointer has moved, which does not mean that the grid has
        // handled the move. The highlight is checked before the release, so a failure here tells
        // tracking apart from choosing.
        ASSERT_TRUE(waitUntil([&] { return grid->highlightedIndex() == 7; })) << "the highlight did not follow";
        ASSERT_TRUE(xdo({ QStringLiteral("mouseup"), QStringLiteral("1") }));
        ASSERT_TRUE(waitUntil([&] { return button->colorPicker() == nullptr; })) << "the choice did not close the grid";
        // The button shows the new colour by itself; the handler above writes to the journal and
        // does not touch the button.
        EXPECT_EQ(button->color(), chosen);
        const Screenshot after
            = screenshotOfWindow(&window, QStringLiteral("pickers-account"), QStringLiteral("journal-colour-button"));
        EXPECT_TRUE(after.ok()) << after.problem.toStdString();
    }
    // A new store has its own context, so the colour read below comes from the saved file and not
    // from the journal object changed above.
    QMTestStore reopened(path);
    QMJournal* stored = onlyJournal(reopened.mainContext());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->color(), chosen);
}

TEST(LocationDetailsWindow, a_place_named_from_its_details_is_stored_as_a_region)
{
    QM_REQUIRE_XVFB();
    const QString path = storePath("named-place.sqlite");
    // Used twice: as the entry's coordinates, and at the end as the centre expected of the region.
    const QMLocationCoordinate2D harbour { 54.3233, 10.1394 };
    {
        QMTestStore store(path);
        QMManagedObjectContext& context = store.mainContext();
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
        journal->setName(QStringLiteral("Walks"));
        QMLocation* location = QMLocation::insertInManagedObjectContext(&context);
        location->setLatitudeValue(harbour.latitude);
        location->setLongitudeValue(harbour.longitude);
        // The fields differ so that the details can be told apart: the place name fills the first
        // line, the address the second, and locality and country are joined on the third as "Kiel,
        // Germany".
        location->setPlaceName(QStringLiteral("Kiellinie"));
        location->setAddress(QStringLiteral("Düsternbrooker Weg 2"));
        location->setLocalityName(QStringLiteral("Kiel"));
        location->setCountry(QStringLiteral("Germany"));
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setJournal(journal);
        entry->setMarkdownText(QStringLiteral("Boats at the pier"));
        entry->setLocation(location);
        // No region is inserted before this save, so one found at the end can have come from the
        // naming sheet alone.
        QMTestStore::save(context);

        platform::Window window;
        auto* host = new Host;
        host->setParent(&window);
        window.setContentViewController(host);
        window.setWindowTitle(QStringLiteral("Entry"));
        auto* column = new QVBoxLayout(host->view());
        column->addStretch();
        auto* place = new QLabel(QStringLiteral("Kiellinie, Kiel"), host->view());
        place->setObjectName(QStringLiteral("placeField"));
        column->addWidget(place, 0, Qt::AlignLeft);
        auto* details = new QMXLocationPopoverViewController(host);
        details->setEntry(entry);
        // Declared after the window and therefore destroyed before it, while the label it watches
        // still exists.
        QMXHoverPopoverController hover;
        hover.preferredViewEdge = platform::Popover::Edge::Top;
        hover.associatePopoverContentViewController(details, place);
        window.resize(440, 170);
        // The details open at the top edge of the label, so the window is placed well down the
        // screen to leave room above it.
        window.move(120, 420);
        ASSERT_TRUE(showAndActivate(&window));

        // Resting on the place shows its details without the actions.
        ASSERT_TRUE(moveTo(place->mapToGlobal(place->rect().center())));
        // isViewLoaded is asked first so that the polling does not itself reach for a view that
        // hovering has yet to bring up.
        ASSERT_TRUE(waitUntil([&] { return details->isViewLoaded() && details->view()->isVisible(); }))
            << "no details on hover";
        EXPECT_EQ(details->nameLabel()->text(), QStringLiteral("Kiellinie"));
        EXPECT_EQ(details->firstAddressLabel()->text(), QStringLiteral("Düsternbrooker Weg 2"));
        EXPECT_EQ(details->secondAddressLabel()->text(), QStringLiteral("Kiel, Germany"));
        EXPECT_FALSE(details->menuView()->isVisible());
        // A click pins them with the actions, as the entry's bar does.
        hover.setKeepOpen(true);
        // The popover is set to stay open before the actions appear, because the pointer must
        // leave the label to reach them. The loop that follows passes a default QSize, which is
        // invalid in Qt and so names no size, since the content has just grown by the menu. Models
        // are held by QPointer and may have been deleted, hence the null tests.
        details->setShouldShowMenu(true);
        for (const QPointer<QMXHoverPopoverModel>& model : hover.models())
            if (model && model->popover())
                model->popover()->setContentSize(QSize());
        ASSERT_TRUE(waitUntil([&] { return details->editLocationNameButton()->isVisible(); }));
        waitUntil([] { return false; }, 300);
        const Screenshot shown
            = saveScreenshot(grabScreenImage(window.frameGeometry().united(details->view()->window()->frameGeometry())),
                QStringLiteral("pickers-account"), QStringLiteral("location-details"));
        EXPECT_TRUE(shown.ok()) << shown.problem.toStdString();
        EXPECT_EQ(details->editLocationNameButton()->text(), QStringLiteral("Name This Location"));

        ASSERT_TRUE(clickOn(details->editLocationNameButton()));
        QMXNamedRegionEditor* editor = nullptr;
        // Each poll sets editor anew, and it stays null until a visible sheet holds one. The sheet
        // is looked for on the entry's window, not on the popover that held the button.
        ASSERT_TRUE(waitUntil([&] {
            QDialog* sheet = platform::SheetPresenter::attachedSheet(&window);
            editor = sheet && sheet->isVisible() ? sheet->findChild<QMXNamedRegionEditor*>() : nullptr;
            return editor != nullptr;
        })) << "no naming sheet over the window";
        // xdotool types into the focused widget, so letters sent before this point could go
        // elsewhere.
        ASSERT_TRUE(waitUntil([&] { return editor->textField()->hasFocus(); })) << "the name field takes the keys";
        EXPECT_FALSE(editor->saveButton()->isEnabled());
        ASSERT_TRUE(typeText(QStringLiteral("Harbour")));
        // The button may be enabled from the first letter on. Keys arrive in the order they were
        // sent, so the Return below still comes after the whole name.
        ASSERT_TRUE(waitUntil([&] { return editor->saveButton()->isEnabled(); }));
        waitUntil([] { return false; }, 300);
        // Widens the frame by four pixels on each side, so a frame of 440 by 170 gives a picture
        // of 448 by 178.
        const Screenshot naming = saveScreenshot(grabScreenImage(window.frameGeometry().adjusted(-4, -4, 4, 4)),
            QStringLiteral("pickers-account"), QStringLiteral("name-this-location"));
        EXPECT_TRUE(naming.ok()) << naming.problem.toStdString();
        ASSERT_TRUE(key(QStringLiteral("Return")));
        ASSERT_TRUE(waitUntil([&] { return platform::SheetPresenter::attachedSheet(&window) == nullptr; }))
            << "Return did not save";
        // The test saves nothing after the entry was set up, so a context without changes means
        // that the sheet saved the region itself.
        EXPECT_FALSE(context.hasChanges()) << "the region was saved";
    }
    QMTestStore reopened(path);
    const QList<QMNamedRegion*> regions = QMNamedRegion::allRegionsInContext(reopened.mainContext());
    // Shows that naming made a single region, and guards the first() calls below against an empty
    // list.
    ASSERT_EQ(regions.size(), 1);
    EXPECT_EQ(regions.first()->name(), QStringLiteral("Harbour"));
    // A billionth of a degree of latitude is about a tenth of a millimetre, so the centre must be
    // the entry's own point, with room for rounding alone.
    EXPECT_NEAR(regions.first()->center().latitude, harbour.latitude, 1e-9);
    EXPECT_NEAR(regions.first()->center().longitude, harbour.longitude, 1e-9);
}

} // namespace journal_colour_place_test
