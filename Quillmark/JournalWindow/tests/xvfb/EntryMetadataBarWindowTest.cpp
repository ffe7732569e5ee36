// On an X server: the bar under an entry in a journal window, driven with
// real pointer moves and clicks. Hovering the word count and the weather
// shows their popovers with the entry's figures; the heart, the journal
// menu and the content menu's activities change the entry, and the change
// is read back from the store file; a click on the place opens the
// location editor; "Add Media from Today" in the paperclip menu offers the
// photo library's pictures of the entry's day, and the one clicked is in
// the stored entry's text with its picture; "Browse Files..." attaches the
// file picked in the dialog with keys. Screenshots go to
// docs/screenshots/journal-window/ (855 and 1440 px wide, dark, 2x and a
// 16-point font).

#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/EntryDisplay/QMXEntryMetadataDetailViewController.h"
#include "Quillmark/EntryDisplay/QMXMetadataFieldRow.h"
#include "Quillmark/EntryDisplay/Pictures/QMXWeatherPopoverPictures.h"
#include "Quillmark/EntryDisplay/QMXWeatherPopoverViewController.h"
#include "Quillmark/EntryDisplay/WordCount/QMXWordCountPopover.h"
#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/Windows/QMXMainWindow.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/Controls/QMXButtons.h"
#include "QMXKit/EditController/QMXEntryEditViewController.h"
#include "QMXKit/EditorView/QMXEntryEditorView.h"
#include "QMXKit/Controls/QMXTextFields.h"
#include "QMXKit/EntryActions/EntryLocationPopoverManager.h"
#include "QMXKit/EntryActions/QMXLocationPopoverViewController.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "Quillmark/Media/QMXPopoverPhotoPicker.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/EntryContext/QMUserActivity.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/photos/PhotoLibrary.h"
#include "platform/photos/tests/PhotoLibraryFixtures.h"
#include "platform/testsupport/ScopedEnvironment.h"
#include "platform/ui/Popover.h"
#include "platform/ui/WindowFrames.h"
#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/TextContrast.h"
#include "platform/ui/testing/XvfbSupport.h"
#include "platform/ui/text/Mnemonics.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace entry_metadata_bar_window_test {

using journalwindowtest::SharedStore;

// The subfolder and group under which the tests below save their screenshots.
const QString screenshotArea = QStringLiteral("journal-window");

// What one look at the store file found, copied into plain values so that it outlives the store it
// was read from. The defaults describe an entry that was not found; check `found` before reading
// meaning into an empty journal or activity.
struct Stored {
    bool found = false;
    bool starred = false;
    QString journal;
    QString activity;
    // Each photo's library identifier, whether its picture is in and
    // whether the entry's text shows it.
    struct Photo {
        // The identifier the photo has in the photo library, which lets a test tell which of
        // several pictures was attached. It is a different one from the photo's own identifier,
        // which the entry's text refers to.
        QString libraryIdentifier;
        bool hasData = false;
        bool inText = false;
    };
    QList<Photo> photos;
    // The creation date as stored, which a picked photo can change.
    QDateTime created;
    // The body as stored, rich text and markdown together.
    QString body;
    QStringList tags; // sorted
};

// The entry as the store file holds it, read through a read-only store of
// its own.
Stored storedEntry(const QString& uuid)
{
    // Stays at its defaults both when the store cannot be opened and when no entry has this
    // identifier, so `found` is false in either case.
    Stored stored;
    const QUrl url = QMDataModel::sharedDataModel()->storeURL();
    auto opened = QMDataModel::prepareReadOnlyBaseContextWithStoreURL(url);
    if (!opened)
        return stored;
    // Keeps the read-only model alive while its context is in use. A new one is opened on every
    // call, so each poll in a waitUntil sees what the file holds at that moment and nothing cached
    // by an earlier read.
    const std::shared_ptr<QMDataModel> model = *opened;
    {
        QMManagedObjectContext& context = model->mainContext();
        if (QMEntry* entry = QMEntryQueries::entryForUUID(uuid, context)) {
            stored.found = true;
            stored.starred = entry->starredValue();
            stored.journal = entry->journal() ? entry->journal()->name() : QString();
            stored.activity = entry->userActivity() ? entry->userActivity()->activityName() : QString();
            stored.created = entry->creationDate();
            // Both forms are joined, so a test can look for typed words with one search, whichever
            // form holds them.
            stored.body = entry->richTextJSON() + entry->markdownText();
            for (QMTag* tag : entry->tags())
                stored.tags.append(tag->name());
            // Sorted so that a test can compare the list with a fixed one; the order in which the
            // entry yields its tags does not matter.
            stored.tags.sort();
            // The identifiers of the attachments that the text refers to. A photo can belong to
            // the entry without being among them, and `inText` tells the two apart.
            const QStringList embedded = entry->embeddedAttachmentIDs();
            for (QMPhoto* photo : entry->photos())
                stored.photos.append(
                    { photo->appleLocalIdentifier(), photo->hasDataValue(), embedded.contains(photo->identifier()) });
        }
    }
    // Runs after the block above has ended, when the context reference is out of scope and
    // everything needed has been copied.
    model->tearDown();
    return stored;
}

// Stores the one entry the tests work on, in the journal Travels, together with a second journal,
// Garden, for it to be moved to. Garden is handed back through the pointer, which must not be
// null. The entry has a star, weather, a place and five tags, so each kind of field in the bar has
// something to show.
QMEntry* fill(QMManagedObjectContext& context, QMJournal** garden)
{
    QMJournal* travels = QMJournal::defaultJournalInContext(context);
    travels->setName(QStringLiteral("Travels"));
    *garden = QMJournal::insertInManagedObjectContext(&context);
    (*garden)->setName(QStringLiteral("Garden"));
    (*garden)->setSortOrderValue(travels->sortOrderValue() + 1);
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
    entry->setJournal(travels);
    entry->setCreationDate(QDateTime(QDate(2024, 6, 3), QTime(8, 15), QTimeZone::utc()), QTimeZone::utc());
    QString body = QStringLiteral("# Harbour walk\n");
    // Ten words, three hundred times: some 3,000 words, enough for the count to need a thousands
    // separator and for the text to be far longer than the window.
    for (int i = 0; i < 300; ++i)
        body += QStringLiteral("The tide was out and boats lay on the mud. ");
    entry->setMarkdownText(body);
    // The heart is visible only for a starred entry, so the star has to be there for the test that
    // clicks it away.
    entry->setStarredValue(true);
    auto* weather = QMWeather::insertInManagedObjectContext(&context);
    // The popover test accepts 19 or 66 in the text, as 19 °C is 66.2 °F.
    weather->setTemperatureCelsius(19.0f);
    weather->setConditionsDescription(QStringLiteral("Partly Cloudy"));
    weather->setMoonPhaseCode(QStringLiteral("waxing-gibbous"));
    // Shown in the popover as ".62", without the leading zero. The code set above names the
    // matching phase.
    weather->setMoonPhase(0.62);
    entry->setWeather(weather);
    auto* location = QMLocation::insertInManagedObjectContext(&context);
    location->setPlaceName(QStringLiteral("Old Harbour"));
    location->setLocalityName(QStringLiteral("Porto"));
    location->setLatitude(41.14);
    location->setLongitude(-8.61);
    entry->setLocation(location);
    // Five tags, a number the tag test relies on when it checks that nothing has been removed yet.
    for (const char* name : { "harbour", "tide", "boats", "walks", "mud" })
        entry->addTagsObject(QMTag::tagWithName(QString::fromLatin1(name), context));
    EXPECT_TRUE(context.save().ok());
    return entry;
}

// A 320 by 240 picture of one colour named `name` in `folder`, taken at
// `taken`: its path, or nothing when it could not be written.
QString writeTakenPicture(const QString& folder, const QString& name, const QDateTime& taken, const QColor& colour)
{
    // Starts from a recipe carrying the capture time, which is what the day and time tests depend
    // on; only size and colour are changed.
    photofixtures::PictureRecipe recipe = photofixtures::capturedAt(taken);
    recipe.width = 320;
    recipe.height = 240;
    recipe.colour = colour;
    const QString path = QDir(folder).filePath(name);
    // The folder is checked first because an empty one would make the path relative and put the
    // picture in the working directory. This is what happens when a temporary folder could not be
    // made and its path is empty.
    return !folder.isEmpty() && photofixtures::writePicture(path, recipe) ? path : QString();
}

bool hoverOver(QWidget* widget)
{
    // The middle of the widget in screen coordinates, as xdotool moves the pointer over the whole
    // screen. For a centre of (500, 600) the pointer goes to (500, 520) and then down to (500,
    // 600). With --sync each move is finished before the next begins, and the second is skipped if
    // the first fails.
    const QPoint centre = widget->mapToGlobal(widget->rect().center());
    // From outside the field, so the pointer enters it.
    return journalwindowtest::xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"),
               QString::number(centre.x()), QString::number(centre.y() - 80) })
        && journalwindowtest::xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"),
            QString::number(centre.x()), QString::number(centre.y()) });
}

// Where the pointer is and who has the activation: what a missed hover
// depends on.
QString pointerReport(QWidget* field)
{
    const QPoint pointer = QCursor::pos();
    // Null when the pointer is over no widget of this program, for instance over another window or
    // the bare screen; the report then says "none".
    QWidget* under = QApplication::widgetAt(pointer);
    QWidget* active = QApplication::activeWindow();
    const auto named = [](QWidget* widget) {
        return widget ? QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName()
                      : QStringLiteral("none");
    };
    // Each arg call fills the lowest-numbered marker left, so the calls below must stay in the
    // order of the numbers.
    return QStringLiteral("pointer %1,%2 on %3; field %4 at %5,%6 %7x%8, under the mouse %9; active window %10")
        .arg(pointer.x())
        .arg(pointer.y())
        .arg(named(under))
        .arg(named(field))
        .arg(field->mapToGlobal(QPoint()).x())
        .arg(field->mapToGlobal(QPoint()).y())
        .arg(field->width())
        .arg(field->height())
        .arg(field->underMouse() ? QStringLiteral("yes") : QStringLiteral("no"))
        .arg(named(active));
}

bool clickMenuItem(QMenu* menu, const QString& title)
{
    // Titles are compared as the user sees them, since an action's own text can carry mnemonic
    // marks. The menu must already be on the screen, because the click goes to the item's present
    // place. False means either that no item has the title or that the click could not be made.
    for (QAction* action : menu->actions()) {
        if (platform::titleAsShown(action->text()) == title)
            return journalwindowtest::clickAt(menu->mapToGlobal(menu->actionGeometry(action).center()));
    }
    return false;
}

QMenu* shownMenuWith(const QString& title)
{
    // Every open menu, a submenu included, is a top-level widget, so this finds menus without
    // knowing who made them. Hidden ones are passed over, as a menu that was used earlier may
    // still exist. Null while nothing matches makes the function fit for polling.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* menu = qobject_cast<QMenu*>(widget);
        if (!menu || !menu->isVisible())
            continue;
        for (QAction* action : menu->actions()) {
            if (platform::titleAsShown(action->text()) == title)
                return menu;
        }
    }
    return nullptr;
}

// "Browse Files..." in the bar's content menu, then the file's whole path
// typed into the dialog's name field and Return: `entry` has the file.
void browseFilesFor(QMXEntryMetadataDetailViewController* bar, QMEntry* entry, const QString& path)
{
    // The ASSERT macros leave only this function when they fail, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_TRUE(journalwindowtest::clickOn(bar->contentButton()));
    QMenu* content = nullptr;
    // The menu is assigned inside the condition, so the wait ends with `content` set to the very
    // menu that was found.
    ASSERT_TRUE(waitUntil([&] { return (content = shownMenuWith(QStringLiteral("Browse Files..."))) != nullptr; }))
        << "the content menu has no Browse Files";
    ASSERT_TRUE(clickMenuItem(content, QStringLiteral("Browse Files...")));
    // The dialog may be deleted once it is accepted. The guarded pointer then turns null, which
    // the wait after Return takes as closed, just like a hidden dialog.
    QPointer<QFileDialog> dialog;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* shown = qobject_cast<QFileDialog*>(widget); shown && shown->isVisible())
                dialog = shown;
        }
        // Being visible is not enough: the path is typed as real keys, which go to the active
        // window.
        return dialog && dialog->isActiveWindow();
    })) << "no file dialog";
    ASSERT_TRUE(journalwindowtest::typeText(path));
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Return")));
    ASSERT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); })) << "the dialog stays after Return";
    // Exactly one photo is expected, so the entry must have had none before the call.
    ASSERT_TRUE(waitUntil([&] { return entry->photos().size() == 1; })) << "the picked file was not attached";
}

class EntryMetadataBarWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
        // Switched on explicitly, because the tests read and hover the word count and the
        // preference could have been left off.
        QMXPrefs::s().setShowWordCount(true);
    }
    // Drops the kept window frame, so the next test gets the size it asks for and not the one this
    // test ended with.
    void TearDown() override { platform::WindowFrames::removeFrame(QMXMainWindowFrameDefaultsName); }
};

TEST_F(EntryMetadataBarWindowTest, the_bar_shows_details_on_hover_and_its_clicks_change_the_stored_entry)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    QMJournal* garden = nullptr;
    QMEntry* entry = fill(store.context(), &garden);
    // Taken before the entry is moved, since moving it changes its identifier; the test later
    // shows that nothing is stored under this one any more.
    const QString uuid = entry->uuid();
    MainWindowController controller(nullptr);
    // Wide enough for the weather next to the journal and the count.
    ASSERT_TRUE(journalwindowtest::openJournalWindow(controller, QSize(1180, 640)));
    QWidget* window = controller.window();
    JournalWindowRootViewController* root = controller.rootViewController();
    root->selection()->selectEntry(entry);
    QMXEntryMetadataDetailViewController* bar = root->entryDisplayController()->metadataController();
    ASSERT_TRUE(waitUntil([&] { return bar->journalTextField()->isVisible(); }));
    EXPECT_EQ(bar->journalTextField()->text(), QStringLiteral("Travels"));
    EXPECT_TRUE(bar->favoriteButton()->isVisible());

    // Hovering the word count shows the words and characters (hover
    // popovers open only in the active window). The pointer goes where the
    // field is once the bar is laid out whole: the window at its size and
    // the weather and the place in the bar (fields that come in later move
    // the count away from under a pointer sent to its first place).
    ASSERT_TRUE(bar->wordCountTextField()->isVisible());
    ASSERT_TRUE(waitUntil([&] {
        return window->size() == QSize(1180, 640) && bar->weatherTextField()->isVisible()
            && bar->placeTextField()->isVisible() && window->isActiveWindow();
    })) << "the bar never showed its fields in the active window; "
        << pointerReport(bar->wordCountTextField()).toStdString();
    ASSERT_TRUE(hoverOver(bar->wordCountTextField()));
    // Separates a pointer that missed the field from a popover that failed to open, so the two
    // failures carry different messages.
    ASSERT_TRUE(waitUntil([&] { return bar->wordCountTextField()->underMouse(); }))
        << "the pointer is not on the count; " << pointerReport(bar->wordCountTextField()).toStdString();
    QMXWordCountPopover* counts = QMXWordCountPopover::view();
    // The popover can be visible a moment before its figures are filled in, so the wait asks for
    // text as well.
    ASSERT_TRUE(waitUntil([&] { return counts->isVisible() && !counts->wordCountTextfield()->text().isEmpty(); }))
        << "no word count popover on hover; " << pointerReport(bar->wordCountTextField()).toStdString();
    // Built with the locale's digit grouping, as the field shows it: a count of 3002 reads "3,002
    // Words" in an English locale. The bar and the popover must show the same string.
    const QString words = QLocale().toString(qint64(entry->wordCount())) + QStringLiteral(" Words");
    EXPECT_EQ(counts->wordCountTextfield()->text(), words);
    EXPECT_EQ(bar->wordCountTextField()->text(), words);
    EXPECT_EQ(counts->characterCountTextField()->text(),
        QLocale().toString(qint64(entry->characterCount())) + QStringLiteral(" Characters"));
    // The screenshot is taken from the screen itself, so anything still moving or fading would be
    // caught halfway.
    EXPECT_TRUE(journalwindowtest::screenSettles(window->frameGeometry())) << "the window keeps changing";
    const Screenshot countShot = saveScreenshot(
        grabScreenImage(window->frameGeometry()), screenshotArea, QStringLiteral("metadata-word-count-popover"));
    EXPECT_TRUE(countShot.ok()) << countShot.problem.toStdString();

    // … and the weather its rows.
    ASSERT_TRUE(bar->weatherTextField()->isVisible());
    ASSERT_TRUE(hoverOver(bar->weatherTextField()));
    ASSERT_TRUE(waitUntil([&] {
        // Fetched again on each poll, as the controller may not exist before the first hover.
        // viewIfLoaded is null until the view has been made, so it is tested before the
        // visibility.
        QMXWeatherPopoverViewController* weather = bar->weatherPopoverViewController();
        return weather && weather->viewIfLoaded() && weather->viewIfLoaded()->isVisible();
    })) << "no weather popover on hover";
    QMXWeatherPopoverViewController* weather = bar->weatherPopoverViewController();
    EXPECT_EQ(weather->weatherConditionsTextField()->text(), QStringLiteral("Partly Cloudy"));
    // The unit depends on the settings, so either is accepted: 19 °C, or the 66 of 66.2 °F.
    EXPECT_TRUE(weather->temperatureTextField()->text().contains(QStringLiteral("19"))
        || weather->temperatureTextField()->text().contains(QStringLiteral("66")));
    EXPECT_TRUE(weather->moonPhaseStackView()->isVisible());
    EXPECT_EQ(weather->moonPhaseValueTextField()->text(), QStringLiteral(".62"));
    // The moon of its phase is pictured beside it.
    const QImage moon = weather->moonPhaseImageView()->pixmap().toImage();
    ASSERT_FALSE(moon.isNull()) << "no moon picture";
    EXPECT_EQ(moon.pixelColor(moon.width() / 2, moon.height() / 2).rgb(),
        QMXWeatherPopoverPictures::moonLitColor(weather->moonPhaseImageView()->palette()).rgb())
        << "a waxing gibbous moon is lit in its middle";
    EXPECT_TRUE(journalwindowtest::screenSettles(window->frameGeometry())) << "the window keeps changing";
    const Screenshot weatherShot = saveScreenshot(
        grabScreenImage(window->frameGeometry()), screenshotArea, QStringLiteral("metadata-weather-popover"));
    EXPECT_TRUE(weatherShot.ok()) << weatherShot.problem.toStdString();
    // Moves the pointer to a spot 120 pixels below the window's top edge, away from the bar. The
    // popovers must be gone before the next clicks, or they could lie over the fields that are
    // clicked.
    journalwindowtest::xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"),
        QString::number(window->frameGeometry().center().x()), QString::number(window->frameGeometry().top() + 120) });
    ASSERT_TRUE(waitUntil([&] { return !counts->isVisible() && !weather->viewIfLoaded()->isVisible(); }))
        << "the popovers stay after the pointer left";

    // The heart takes the star away.
    ASSERT_TRUE(journalwindowtest::clickOn(bar->favoriteButton()));
    // Waits for the change in memory; the store is then read once, without waiting, so the save
    // has to have happened by the time the star is gone.
    ASSERT_TRUE(waitUntil([&] { return !entry->starredValue(); }));
    EXPECT_FALSE(bar->favoriteButton()->isVisible());
    EXPECT_FALSE(storedEntry(uuid).starred) << "the unstarring was not saved";

    // A click on the journal moves the entry through the journal menu.
    ASSERT_TRUE(journalwindowtest::clickOn(bar->journalTextField()));
    // Filled by the condition below. "Garden" identifies the menu because it is the journal that
    // the entry is not in.
    QMenu* journals = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (journals = shownMenuWith(QStringLiteral("Garden"))) != nullptr; }))
        << "the journal menu did not open";
    ASSERT_TRUE(clickMenuItem(journals, QStringLiteral("Garden")));
    ASSERT_TRUE(waitUntil([&] { return entry->journal() == garden; })) << "the entry was not moved";
    // A move to another journal gives the entry a new identity.
    const QString movedUUID = entry->uuid();
    // The two reads belong together: the entry is in Garden under its new identifier, and the old
    // one finds nothing, so the move left no copy behind.
    EXPECT_EQ(storedEntry(movedUUID).journal, QStringLiteral("Garden"));
    EXPECT_FALSE(storedEntry(uuid).found) << "the old identity is gone";

    // The paperclip's Activity submenu records what the user did.
    EXPECT_TRUE(journalwindowtest::screenSettles()) << "the window keeps changing";
    ASSERT_TRUE(journalwindowtest::clickOn(bar->contentButton()));
    QMenu* content = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (content = shownMenuWith(QStringLiteral("Activity"))) != nullptr; }))
        << "the content menu did not open";
    // The menu is a window of its own and can reach beyond the journal window, so the picture
    // covers the rectangle around both.
    const Screenshot menuShot
        = saveScreenshot(grabScreenImage(window->frameGeometry().united(content->frameGeometry())), screenshotArea,
            QStringLiteral("metadata-content-menu"));
    EXPECT_TRUE(menuShot.ok()) << menuShot.problem.toStdString();
    // A click on an item with a submenu opens the submenu, which then shows up as another
    // top-level menu and is found by one of its own titles.
    ASSERT_TRUE(clickMenuItem(content, QStringLiteral("Activity")));
    QMenu* activities = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (activities = shownMenuWith(QStringLiteral("Walking"))) != nullptr; }))
        << "the activity submenu did not open";
    ASSERT_TRUE(clickMenuItem(activities, QStringLiteral("Walking")));
    // Again the change is awaited in memory and then read from the file, this time under the
    // identifier the entry got from its move.
    ASSERT_TRUE(waitUntil([&] { return entry->userActivity() != nullptr; }));
    EXPECT_EQ(storedEntry(movedUUID).activity, QStringLiteral("Walking"));

    // A click on the place pins its details open with their actions; their
    // Edit opens the location editor.
    EXPECT_TRUE(journalwindowtest::screenSettles()) << "the window keeps changing";
    ASSERT_TRUE(bar->placeTextField()->isVisible());
    ASSERT_TRUE(journalwindowtest::clickOn(bar->placeTextField()));
    // Fetched once, after the click; the wait tests it for null before asking for its menu.
    QMXLocationPopoverViewController* details = bar->locationPopoverViewController();
    ASSERT_TRUE(waitUntil([&] { return details && details->menuView()->isVisible(); })) << "no location details";
    EXPECT_TRUE(
        journalwindowtest::screenSettles(window->frameGeometry().united(details->view()->window()->frameGeometry())))
        << "the window keeps changing";
    const Screenshot detailsShot
        = saveScreenshot(grabScreenImage(window->frameGeometry().united(details->view()->window()->frameGeometry())),
            screenshotArea, QStringLiteral("metadata-location-details"));
    EXPECT_TRUE(detailsShot.ok()) << detailsShot.problem.toStdString();
    // The button is asked for by an action name and not by its label, so the test does not hang on
    // the wording.
    ASSERT_TRUE(journalwindowtest::clickOn(details->actionButton(QStringLiteral("editLocation"))));
    ASSERT_TRUE(waitUntil([&] { return bar->locationPopoverManager() && bar->locationPopoverManager()->shown(); }))
        << "no location editor";
    // The editor is anchored to the paperclip button, even though it was reached through the place
    // field.
    EXPECT_EQ(bar->locationPopoverManager()->positioningView, bar->contentButton());
    EXPECT_TRUE(journalwindowtest::screenSettles(window->frameGeometry())) << "the window keeps changing";
    const Screenshot placeShot = saveScreenshot(
        grabScreenImage(window->frameGeometry()), screenshotArea, QStringLiteral("metadata-location-editor"));
    EXPECT_TRUE(placeShot.ok()) << placeShot.problem.toStdString();
    // The location editor is still open here and is closed before the window it is anchored in.
    bar->closePopoversIfNecessary();
    controller.close();
}

// The four settings of a desktop look plus the window's width before scaling. The name goes to
// DesktopLook, names the screenshot and, with underscores for hyphens, names the test case.
struct Look {
    const char* name;
    int width;
    bool dark;
    double points;
    int ratio;
};

// Takes the preferences and the frame clean-up from the fixture above and adds the parameter
// through WithParamInterface, since the fixture already is a testing::Test.
class EntryMetadataBarLookTest : public EntryMetadataBarWindowTest, public testing::WithParamInterface<Look> { };

TEST_P(EntryMetadataBarLookTest, the_bar_fits_its_pane_and_cuts_nothing)
{
    QM_REQUIRE_XVFB();
    const Look look = GetParam();
    // Must come before the controller: the look has to be in force when the window is built and,
    // being declared earlier, it ends only after the window is gone.
    const DesktopLookScope desktopLook(DesktopLook { look.name, look.dark, look.points, look.ratio });
    SharedStore store;
    QMJournal* garden = nullptr;
    QMEntry* entry = fill(store.context(), &garden);
    MainWindowController controller(nullptr);
    // A window grows with the text size, as the program opens it.
    ASSERT_TRUE(journalwindowtest::openJournalWindow(controller, journalwindowtest::scaledWindowSize(look.width)));
    QWidget* window = controller.window();
    JournalWindowRootViewController* root = controller.rootViewController();
    root->selection()->selectEntry(entry);
    QMXEntryMetadataDetailViewController* bar = root->entryDisplayController()->metadataController();
    ASSERT_TRUE(waitUntil([&] { return bar->journalTextField()->isVisible(); }));
    EXPECT_TRUE(journalwindowtest::screenSettles(window->frameGeometry())) << "the window keeps changing";

    // Drawn at the look's ratio instead of grabbed from the screen, which gives a 2x picture with
    // twice the pixels in each direction for the same layout.
    const QImage picture = renderedAt(window, look.ratio);
    const Screenshot shot = saveScreenshot(picture, screenshotArea, QString::fromLatin1(look.name));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    // Every shown field has the room its text needs and lies inside the bar.
    QWidget* barView = bar->view();
    for (QWidget* field : bar->fieldRow()->fields()) {
        // The bar hides fields that do not fit, so a hidden one is no fault here; the checks below
        // concern only what the user can see.
        if (!field->isVisible())
            continue;
        // The cast is used unchecked, so every field in the row has to be a QLabel. The text
        // serves only to name the field in a failure.
        const QString text = qobject_cast<QLabel*>(field)->text();
        EXPECT_GE(field->width(), field->sizeHint().width()) << text.toStdString();
        // The field's rectangle in the bar's own coordinates, since its direct parent may be a
        // widget in between. It must lie inside the bar on all four sides.
        const QRect inBar(field->mapTo(barView, QPoint(0, 0)), field->size());
        EXPECT_TRUE(barView->rect().contains(inBar)) << text.toStdString();
    }
    EXPECT_FALSE(bar->editorButton()->isVisible()) << "no format menu while reading";
    // The element type is spelled out because the two buttons may be of different classes, from
    // which no common pointer type would be deduced.
    for (QWidget* button : std::initializer_list<QWidget*> { bar->contentButton(), bar->tagButton() }) {
        EXPECT_TRUE(button->isVisible());
        EXPECT_TRUE(barView->rect().contains(QRect(button->mapTo(barView, QPoint(0, 0)), button->size())));
    }
    EXPECT_TRUE(bar->journalTextField()->isVisible()) << "the journal is the last field to go";
    // Asked only of the wide looks. At the default width the tags may be hidden or shown, and the
    // test accepts both.
    if (look.width >= 1440) {
        EXPECT_FALSE(bar->tagFields().isEmpty() || !bar->tagFields().first()->isVisible()) << "a wide pane shows tags";
    }

    // The text read off the bar reaches 4.5:1.
    QImage flat = picture;
    // The areas are in picture pixels, so the picture must not scale them a second time. With a
    // ratio of 2, a bar at (300, 600) is read from (600, 1200).
    flat.setDevicePixelRatio(1);
    const QRect area(barView->mapTo(window, QPoint(0, 0)) * look.ratio, barView->size() * look.ratio);
    QStringList weak;
    for (const TextRun& run : textRunsIn(flat, area)) {
        if (run.ratio < 4.5)
            weak.append(describeRun(run));
    }
    EXPECT_TRUE(weak.isEmpty()) << weak.join(QLatin1Char('\n')).toStdString();
    controller.close();
}

// The default width is tried light, dark and in the large font, the wide window at both pixel
// ratios, so a failure in one case points to the setting that differs.
INSTANTIATE_TEST_SUITE_P(Looks, EntryMetadataBarLookTest,
    testing::Values(Look { "metadata-bar-855", QMXMainWindowDefaultWidth, false, 0, 1 },
        Look { "metadata-bar-1440", 1440, false, 0, 1 },
        Look { "metadata-bar-855-dark", QMXMainWindowDefaultWidth, true, 0, 1 },
        Look { "metadata-bar-1440-2x", 1440, false, 0, 2 },
        Look { "metadata-bar-855-large-font", QMXMainWindowDefaultWidth, false, 16, 1 }),
    [](const testing::TestParamInfo<Look>& info) {
        // Turns "metadata-bar-855" into "metadata_bar_855", as GoogleTest takes no hyphens in
        // parameter names.
        QString name = QString::fromLatin1(info.param.name);
        return name.replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
    });

TEST_F(EntryMetadataBarWindowTest, record_video_in_the_paperclip_menu_opens_the_recorder_for_the_entry)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    QMJournal* garden = nullptr;
    QMEntry* entry = fill(store.context(), &garden);
    MainWindowController controller(nullptr);
    ASSERT_TRUE(journalwindowtest::openJournalWindow(controller, journalwindowtest::scaledWindowSize()));
    JournalWindowRootViewController* root = controller.rootViewController();
    root->selection()->selectEntry(entry);
    QMXEntryMetadataDetailViewController* bar = root->entryDisplayController()->metadataController();
    // Waits for the button to be enabled as well as visible, because a click on a disabled button
    // would be lost and no menu would open.
    ASSERT_TRUE(waitUntil([&] { return bar->contentButton()->isVisible() && bar->contentButton()->isEnabled(); }));
    EXPECT_TRUE(journalwindowtest::screenSettles()) << "the window keeps changing";
    ASSERT_TRUE(journalwindowtest::clickOn(bar->contentButton()));
    QMenu* content = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (content = shownMenuWith(QStringLiteral("Record Video..."))) != nullptr; }))
        << "the content menu has no Record Video";
    ASSERT_TRUE(clickMenuItem(content, QStringLiteral("Record Video...")));
    ASSERT_TRUE(waitUntil([&] { return bar->videoRecorder() && bar->videoRecorder()->isVisible(); }))
        << "no recorder window";
    // The recorder has to hold this very entry object, as it is the one the recording would go to.
    EXPECT_EQ(bar->videoRecorder()->entry(), entry);
    EXPECT_TRUE(journalwindowtest::screenSettles(bar->videoRecorder()->frameGeometry())) << "the window keeps changing";
    const Screenshot shot = saveScreenshot(grabScreenImage(bar->videoRecorder()->frameGeometry()), screenshotArea,
        QStringLiteral("metadata-video-recorder"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    // A guarded pointer, as closing may delete the recorder. The bar is asked for its recorder
    // again afterwards and must answer null, so that it does not keep hold of a closed window.
    QPointer<QWidget> recorder = bar->videoRecorder();
    recorder->close();
    EXPECT_TRUE(waitUntil([&] { return !bar->videoRecorder(); })) << "the closed recorder is still held";
    controller.close();
}

TEST_F(EntryMetadataBarWindowTest, remove_tag_on_a_chip_opens_its_popover_and_return_takes_the_tag_off_the_stored_entry)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    QMJournal* garden = nullptr;
    QMEntry* entry = fill(store.context(), &garden);
    const QString uuid = entry->uuid();
    MainWindowController controller(nullptr);
    // Wide enough for the tags after the other fields.
    ASSERT_TRUE(journalwindowtest::openJournalWindow(controller, QSize(1600, 640)));
    JournalWindowRootViewController* root = controller.rootViewController();
    root->selection()->selectEntry(entry);
    QMXEntryMetadataDetailViewController* bar = root->entryDisplayController()->metadataController();
    // Finds the tag's field in the bar, or null when there is none or it is hidden. It reads the
    // bar's list on each call, because the fields can be replaced when the tags change; no pointer
    // to a chip is kept across the removal.
    const auto chip = [&](const QString& name) -> ClickableTextField* {
        for (ClickableTextField* field : bar->tagFields())
            if (field->text() == name && field->isVisible())
                return field;
        return nullptr;
    };
    // The lambda called in the message runs only if the assertion fails. It lists each chip with
    // "shown" or "hidden", which tells a missing tag from one that had no room.
    ASSERT_TRUE(waitUntil([&] { return chip(QStringLiteral("boats")) != nullptr; })) << [&] {
        QStringList chips;
        for (ClickableTextField* field : bar->tagFields())
            chips << field->text() + (field->isVisible() ? QStringLiteral(" shown") : QStringLiteral(" hidden"));
        return chips.join(u',').toStdString();
    }();
    EXPECT_TRUE(journalwindowtest::screenSettles()) << "the window keeps changing";

    // A right click on the chip, then the menu's item.
    const QPoint centre = chip(QStringLiteral("boats"))->mapToGlobal(chip(QStringLiteral("boats"))->rect().center());
    // Button 3 is the right mouse button in X.
    ASSERT_TRUE(platform::uitest::pressAtWhenReady(centre, { .button = 3 }));
    QMenu* menu = nullptr;
    // This title ends in a single ellipsis character, while "Browse Files..." and "Record
    // Video..." end in three dots. Titles are compared exactly, so the two must not be mixed up.
    ASSERT_TRUE(waitUntil([&] { return (menu = shownMenuWith(QStringLiteral("Remove Tag…"))) != nullptr; }))
        << "the chip has no Remove Tag";
    ASSERT_TRUE(clickMenuItem(menu, QStringLiteral("Remove Tag…")));
    QPushButton* remove = nullptr;
    // The button is searched for by object name in all top-level windows, as the test has no
    // pointer to the popover. It must have the focus too, since the Return sent below goes to
    // whatever widget has it.
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* button = widget->findChild<QPushButton*>(QStringLiteral("deleteTagButton"));
                button && button->isVisible())
                remove = button;
        return remove && remove->hasFocus();
    })) << "the popover did not open with its button focused";
    // Opening the popover must change nothing: all five tags from the fill are still in the file.
    EXPECT_EQ(storedEntry(uuid).tags.size(), 5) << "nothing is removed before the button";
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Return")));
    // In alphabetical order, because the stored tags are sorted when they are read.
    const QStringList kept { QStringLiteral("harbour"), QStringLiteral("mud"), QStringLiteral("tide"),
        QStringLiteral("walks") };
    // Every poll opens the store file anew, so the wait ends only when the removal has been
    // written and not merely made in memory.
    EXPECT_TRUE(waitUntil([&] { return storedEntry(uuid).tags == kept; }))
        << storedEntry(uuid).tags.join(u',').toStdString();
    EXPECT_TRUE(waitUntil([&] { return chip(QStringLiteral("boats")) == nullptr; })) << "the chip stays";
    controller.close();

    // Read once more after the window has closed, to make sure that closing it did not write the
    // old tags back.
    EXPECT_EQ(storedEntry(uuid).tags, kept);
}

TEST_F(EntryMetadataBarWindowTest, browse_files_in_the_paperclip_menu_attaches_the_file_picked_in_the_dialog)
{
    QM_REQUIRE_XVFB();
    // The folder is deleted with this object, so it is declared first and outlasts the window that
    // reads the picture from it.
    QTemporaryDir scratch;
    // Outside any photo library: the dialog is the only way it comes in.
    const QString picture = writeTakenPicture(scratch.path(), QStringLiteral("Lighthouse.jpg"),
        QDateTime(QDate(2024, 6, 3), QTime(8, 5)), QColor(0x30, 0x70, 0xB0));
    ASSERT_FALSE(picture.isEmpty());

    SharedStore store;
    QMJournal* garden = nullptr;
    QMEntry* entry = fill(store.context(), &garden);
    const QString uuid = entry->uuid();
    // The starting point for the counts below: with no photo at first, a single one afterwards
    // must be the file that was picked.
    ASSERT_TRUE(storedEntry(uuid).photos.isEmpty());
    MainWindowController controller(nullptr);
    ASSERT_TRUE(journalwindowtest::openJournalWindow(controller, journalwindowtest::scaledWindowSize()));
    JournalWindowRootViewController* root = controller.rootViewController();
    root->selection()->selectEntry(entry);
    QMXEntryMetadataDetailViewController* bar = root->entryDisplayController()->metadataController();
    ASSERT_TRUE(waitUntil([&] { return bar->contentButton()->isVisible() && bar->contentButton()->isEnabled(); }));
    EXPECT_TRUE(journalwindowtest::screenSettles()) << "the window keeps changing";

    // Stops this test if any step in the helper failed; the helper's own assertions would only
    // have ended the helper.
    ASSERT_NO_FATAL_FAILURE(browseFilesFor(bar, entry, picture));
    // The photo appears in the entry before this, but its picture data may reach the file later,
    // so both are polled for in the same read.
    ASSERT_TRUE(waitUntil([&] {
        const Stored stored = storedEntry(uuid);
        return stored.photos.size() == 1 && stored.photos.first().hasData;
    })) << "the photo never reached the store";
    controller.close();

    // The same checks on a new read after closing, now with the reference in the text, so the
    // photo is neither lost on closing nor attached without being shown.
    const Stored stored = storedEntry(uuid);
    ASSERT_EQ(stored.photos.size(), 1);
    EXPECT_TRUE(stored.photos.first().hasData);
    EXPECT_TRUE(stored.photos.first().inText) << "the photo is not in the entry's text";
}

TEST_F(EntryMetadataBarWindowTest, files_browsed_while_editing_join_the_text_being_edited_and_keep_the_edits)
{
    QM_REQUIRE_XVFB();
    QTemporaryDir scratch;
    const QString picture = writeTakenPicture(scratch.path(), QStringLiteral("Pier.jpg"),
        QDateTime(QDate(2024, 6, 3), QTime(8, 10)), QColor(0xB0, 0x60, 0x30));
    ASSERT_FALSE(picture.isEmpty());

    SharedStore store;
    QMJournal* garden = nullptr;
    QMEntry* entry = fill(store.context(), &garden);
    const QString uuid = entry->uuid();
    MainWindowController controller(nullptr);
    ASSERT_TRUE(journalwindowtest::openJournalWindow(controller, journalwindowtest::scaledWindowSize()));
    QWidget* window = controller.window();
    JournalWindowRootViewController* root = controller.rootViewController();
    root->selection()->selectEntry(entry);
    QMXEntryDisplayViewController* display = root->entryDisplayController();
    QMXEntryMetadataDetailViewController* bar = display->metadataController();
    // The display has to have switched to this entry before the edit button is clicked, or the
    // editing could begin on whatever was shown before.
    ASSERT_TRUE(waitUntil([&] { return display->entry() == entry && bar->contentButton()->isVisible(); }));

    // Editing, with words typed just before the file is chosen.
    ASSERT_TRUE(journalwindowtest::clickOn(display->editButton()));
    ASSERT_TRUE(waitUntil([&] { return display->displayMode() == QMXEntryDisplayModeEditing; }));
    // Taken once editing has begun and kept for the rest of the test, so choosing a file must not
    // replace the editor.
    QMXEntryEditorView* editor = display->editController()->editorView();
    ASSERT_NE(editor, nullptr);
    // The click gives the editor the keyboard focus but puts the caret wherever it lands in the
    // long text; ctrl+End then takes the caret to the end, so the words do not break up a
    // sentence.
    ASSERT_TRUE(journalwindowtest::clickOn(editor));
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("ctrl+End")));
    ASSERT_TRUE(journalwindowtest::typeText(QStringLiteral(" Foghorn at dawn.")));
    // Waits until the keys have arrived, so the file is chosen with text in the editor that the
    // test has not told it to save.
    ASSERT_TRUE(waitUntil([&] { return editor->textStorage().string().contains(QStringLiteral("Foghorn at dawn.")); }));

    ASSERT_NO_FATAL_FAILURE(browseFilesFor(bar, entry, picture));
    // Dereferences the first photo without a check, which is allowed because browseFilesFor has
    // just asserted that there is exactly one.
    const QString photoID = (*entry->photos().begin())->identifier();
    // Goes through everything embedded in the editor's text and looks for a reference with the
    // photo's identifier. The range is worked out from the present length on each call, as the
    // text grows when the photo is put in.
    const auto editorShowsPhoto = [&] {
        for (const auto& shown :
            editor->contentAnalyzer().embeddedContentsInRange(platform::TextRange(0, editor->textStorage().length())))
            for (const QMEmbeddedURLRef& url : shown->embeddedURLs())
                if (url->identifier() == photoID)
                    return true;
        return false;
    };
    ASSERT_TRUE(waitUntil(editorShowsPhoto)) << "the photo is not in the text being edited";
    // Putting the photo in must not reload the editor from the stored entry, which would lose the
    // words typed just before.
    EXPECT_TRUE(editor->textStorage().string().contains(QStringLiteral("Foghorn at dawn.")));
    EXPECT_EQ(display->displayMode(), QMXEntryDisplayModeEditing) << "choosing a file ended the editing";

    // Typing on, then Done: the store keeps the words and the photo.
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeModalWidget() == nullptr && window->isActiveWindow(); }));
    // The dialog took the focus away, so the editor is clicked again and the caret sent to the
    // end, now behind the photo if that was put last.
    ASSERT_TRUE(journalwindowtest::clickOn(editor));
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("ctrl+End")));
    ASSERT_TRUE(journalwindowtest::typeText(QStringLiteral(" Gulls.")));
    ASSERT_TRUE(waitUntil([&] { return editor->textStorage().string().contains(QStringLiteral("Gulls.")); }));
    // The same button that began the editing ends it.
    ASSERT_TRUE(journalwindowtest::clickOn(display->editButton()));
    // One read serves all three conditions, so the photo, its data and the last words typed have
    // to be in the file together. "Gulls." was typed last and stands for the edits as a whole.
    ASSERT_TRUE(waitUntil([&] {
        const Stored stored = storedEntry(uuid);
        return stored.photos.size() == 1 && stored.photos.first().hasData
            && stored.body.contains(QStringLiteral("Gulls."));
    })) << "the edits never reached the store";
    controller.close();

    // After closing, both pieces of typing are looked for: the one from before the file was chosen
    // and the one from after it.
    const Stored stored = storedEntry(uuid);
    ASSERT_EQ(stored.photos.size(), 1);
    EXPECT_TRUE(stored.photos.first().inText) << "the photo is not in the entry's text";
    EXPECT_TRUE(stored.body.contains(QStringLiteral("Foghorn at dawn.")));
    EXPECT_TRUE(stored.body.contains(QStringLiteral("Gulls.")));
}

TEST_F(EntryMetadataBarWindowTest, add_media_from_today_offers_the_days_pictures_and_the_one_clicked_is_kept)
{
    QM_REQUIRE_XVFB();
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString folder = QDir(scratch.path()).filePath(QStringLiteral("Pictures"));
    const QDate day(2024, 6, 3);
    // Two pictures of the entry's morning, one of the evening before.
    struct Picture {
        const char* name;
        QTime taken;
        int dayOffset;
        QColor colour;
    };
    // The times are local ones. For an entry of 3 June the picker should offer IMG_0001 from 8:05
    // and then IMG_0002 from 8:25. IMG_0000 was taken at 21:00 on 2 June and must be left out,
    // although its name sorts first.
    const Picture pictures[] = { { "IMG_0001.jpg", QTime(8, 5), 0, QColor(0xC0, 0x30, 0x30) },
        { "IMG_0002.jpg", QTime(8, 25), 0, QColor(0x30, 0x90, 0x40) },
        { "IMG_0000.jpg", QTime(21, 0), -1, QColor(0x30, 0x40, 0xC0) } };
    for (const Picture& picture : pictures) {
        ASSERT_FALSE(writeTakenPicture(folder, QString::fromLatin1(picture.name),
            QDateTime(day.addDays(picture.dayOffset), picture.taken), picture.colour)
                         .isEmpty());
    }
    // Points the photo library at the folder just filled. This has to come before the library is
    // read in the loop below and before the window uses it.
    const testsupport::ScopedEnvironment library("QUILLMARK_PHOTO_LIBRARY", QFile::encodeName(folder));
    std::optional<platform::PhotoAsset> chosen;
    // Keeps the library's own record of the second picture. Its identifier and date are the
    // expected values further down, so they need not be worked out from the file.
    for (const platform::PhotoAsset& asset : platform::PhotoLibrary::shared().allAssets()) {
        if (asset.originalFilename() == QStringLiteral("IMG_0002.jpg"))
            chosen = asset;
    }
    ASSERT_TRUE(chosen);

    SharedStore store;
    QMJournal* garden = nullptr;
    QMEntry* entry = fill(store.context(), &garden);
    // Written at a quarter past eight of that morning, here.
    entry->setCreationDate(QDateTime(day, QTime(8, 15)), QTimeZone::systemTimeZone());
    // The new date has to be in the store before the window opens, as the picker chooses its
    // pictures by the entry's day.
    ASSERT_TRUE(store.context().save().ok());
    const QString uuid = entry->uuid();
    MainWindowController controller(nullptr);
    ASSERT_TRUE(journalwindowtest::openJournalWindow(controller, journalwindowtest::scaledWindowSize()));
    QWidget* window = controller.window();
    JournalWindowRootViewController* root = controller.rootViewController();
    root->selection()->selectEntry(entry);
    QMXEntryMetadataDetailViewController* bar = root->entryDisplayController()->metadataController();
    ASSERT_TRUE(waitUntil([&] { return bar->contentButton()->isVisible() && bar->contentButton()->isEnabled(); }));
    EXPECT_TRUE(journalwindowtest::screenSettles()) << "the window keeps changing";

    ASSERT_TRUE(journalwindowtest::clickOn(bar->contentButton()));
    QMenu* content = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (content = shownMenuWith(QStringLiteral("Add Media from Today"))) != nullptr; }))
        << "the content menu has no Add Media from Today";
    ASSERT_TRUE(clickMenuItem(content, QStringLiteral("Add Media from Today")));
    ASSERT_TRUE(waitUntil([&] { return bar->photoPicker() && bar->photoPicker()->isShown(); })) << "no picker";
    QMXPopoverPhotoPicker* picker = bar->photoPicker();
    // Two of the three pictures. The next check fixes their order: index 1 is the later of the
    // two, which is the one the test picks.
    ASSERT_EQ(picker->imageAssets().size(), 2) << "only the entry's day is offered";
    EXPECT_EQ(picker->imageAssets().at(1).localIdentifier, chosen->localIdentifier) << "oldest first";
    QMXPopoverPhotoPickerItem* item = picker->pickerController()->itemAtIndex(1);
    ASSERT_TRUE(item);
    ASSERT_TRUE(waitUntil([&] { return item->isVisible(); }));
    // The picker's own top-level window, found through one of its items; the journal window's
    // frame does not include it.
    QWidget* pickerWindow = item->window();
    EXPECT_TRUE(journalwindowtest::screenSettles(window->frameGeometry().united(pickerWindow->frameGeometry())))
        << "the window keeps changing";
    const Screenshot shot
        = saveScreenshot(grabScreenImage(window->frameGeometry().united(pickerWindow->frameGeometry())), screenshotArea,
            QStringLiteral("metadata-media-from-today"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    // The picker opens above the paperclip and lies on the screen.
    EXPECT_LE(pickerWindow->frameGeometry().bottom(), bar->contentButton()->mapToGlobal(QPoint(0, 0)).y());
    EXPECT_TRUE(window->screen()->geometry().contains(pickerWindow->frameGeometry()));

    ASSERT_TRUE(journalwindowtest::clickOn(item));
    // A picker that has been dropped and one that is merely hidden both count as closed.
    ASSERT_TRUE(waitUntil([&] { return !bar->photoPicker() || !bar->photoPicker()->isShown(); }))
        << "the picker stays after the pick";
    ASSERT_TRUE(waitUntil([&] { return entry->photos().size() == 1; })) << "the entry did not get the photo";
    // Taken ten minutes after the entry was begun: the entry takes its time
    // without asking.
    ASSERT_TRUE(waitUntil([&] {
        // Adding the photo and storing its picture are separate steps, so the file is polled until
        // the data is there.
        const Stored stored = storedEntry(uuid);
        return stored.photos.size() == 1 && stored.photos.first().hasData;
    })) << "the photo's picture never reached the store";
    controller.close();

    const Stored stored = storedEntry(uuid);
    ASSERT_EQ(stored.photos.size(), 1);
    // The picker's list holds two pictures, so having one photo is not enough: its library
    // identifier shows that it is the one that was clicked.
    EXPECT_EQ(stored.photos.first().libraryIdentifier, chosen->localIdentifier) << "another picture was added";
    EXPECT_TRUE(stored.photos.first().inText) << "the photo is not in the entry's text";
    // The entry began at 8:15 and the picture was taken at 8:25, so the stored date must have
    // moved forward by ten minutes.
    EXPECT_EQ(stored.created, *chosen->creationDate) << "the entry did not take the picture's time";
}

// The same fixture and the same kind of parameter as the bar's look test, but kept as a class of
// its own so that it can have its own list of looks.
class EntryMediaPickerLookTest : public EntryMetadataBarWindowTest, public testing::WithParamInterface<Look> { };

TEST_P(EntryMediaPickerLookTest, the_pictures_of_the_day_show_whole_above_the_paperclip)
{
    QM_REQUIRE_XVFB();
    const Look look = GetParam();
    const DesktopLookScope desktopLook(DesktopLook { look.name, look.dark, look.points, look.ratio });
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString folder = QDir(scratch.path()).filePath(QStringLiteral("Pictures"));
    // Four pictures of the morning: a second row under the first.
    const QColor colours[]
        = { QColor(0xC0, 0x30, 0x30), QColor(0x30, 0x90, 0x40), QColor(0x30, 0x40, 0xC0), QColor(0xD0, 0xA0, 0x20) };
    // Four pictures taken at 7:00, 7:10, 7:20 and 7:30, each in its own colour, so they can be
    // told apart in the screenshot.
    for (int i = 0; i < 4; ++i) {
        ASSERT_FALSE(writeTakenPicture(
            folder, QStringLiteral("IMG_%1.jpg").arg(i), QDateTime(QDate(2024, 6, 3), QTime(7, 10 * i)), colours[i])
                         .isEmpty());
    }
    // Set before the window is made, so that the picker finds these four pictures and no library
    // of the machine's.
    const testsupport::ScopedEnvironment library("QUILLMARK_PHOTO_LIBRARY", QFile::encodeName(folder));
    SharedStore store;
    QMJournal* garden = nullptr;
    QMEntry* entry = fill(store.context(), &garden);
    // The pictures carry local times, so the entry gets a local one too. The fill gives it 8:15
    // UTC, which nine hours west of UTC is 23:15 on 2 June, and the picker would then look for
    // another day's pictures.
    entry->setCreationDate(QDateTime(QDate(2024, 6, 3), QTime(8, 15)), QTimeZone::systemTimeZone());
    ASSERT_TRUE(store.context().save().ok());
    MainWindowController controller(nullptr);
    ASSERT_TRUE(journalwindowtest::openJournalWindow(controller, journalwindowtest::scaledWindowSize(look.width)));
    QWidget* window = controller.window();
    JournalWindowRootViewController* root = controller.rootViewController();
    root->selection()->selectEntry(entry);
    QMXEntryMetadataDetailViewController* bar = root->entryDisplayController()->metadataController();
    ASSERT_TRUE(waitUntil([&] { return bar->contentButton()->isVisible(); }));
    // Called directly and not through the menu, since this test is about the picker's layout; the
    // way through the menu is covered by the test above.
    bar->addPhotoOrVideo();
    ASSERT_TRUE(waitUntil([&] { return bar->photoPicker() && bar->photoPicker()->isShown(); })) << "no picker";
    QMXPopoverPhotoPickerCollectionView* grid = bar->photoPicker()->pickerController();
    ASSERT_EQ(grid->numberOfItems(), 4);
    // The picker is a window of its own, and this is the one that is watched, drawn and measured
    // below.
    QWidget* pickerWindow = grid->view()->window();
    EXPECT_TRUE(journalwindowtest::screenSettles(pickerWindow->frameGeometry())) << "the window keeps changing";

    const QImage picture = renderedAt(pickerWindow, look.ratio);
    const Screenshot shot = saveScreenshot(picture, screenshotArea, QString::fromLatin1(look.name));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    // Every picture lies whole in the picker, and the picker on the screen.
    const QRect inside = grid->view()->rect();
    // Each item is mapped into the grid's view and must lie within it entirely. A picture in the
    // second row that hangs over the lower edge fails with its index.
    for (int i = 0; i < 4; ++i) {
        QWidget* item = grid->itemAtIndex(i);
        EXPECT_TRUE(inside.contains(QRect(item->mapTo(grid->view(), QPoint(0, 0)), item->size()))) << i;
    }
    EXPECT_TRUE(window->screen()->geometry().contains(pickerWindow->frameGeometry()));
    // The picker is closed before the journal window from which it was opened.
    bar->photoPicker()->close();
    controller.close();
}

// The 2x look uses the wide window, the other two the default width.
INSTANTIATE_TEST_SUITE_P(Looks, EntryMediaPickerLookTest,
    testing::Values(Look { "metadata-media-picker-dark", QMXMainWindowDefaultWidth, true, 0, 1 },
        Look { "metadata-media-picker-2x", 1440, false, 0, 2 },
        Look { "metadata-media-picker-large-font", QMXMainWindowDefaultWidth, false, 16, 1 }),
    [](const testing::TestParamInfo<Look>& info) {
        // The hyphens that suit the screenshot's name are not allowed in a GoogleTest parameter
        // name.
        QString name = QString::fromLatin1(info.param.name);
        return name.replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
    });

} // namespace entry_metadata_bar_window_test
