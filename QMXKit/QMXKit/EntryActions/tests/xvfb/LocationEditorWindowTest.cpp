// The location editor of one entry in a real window on an X server, with
// real keys and clicks (xdotool), opened as the metadata panel opens it (a
// list of one): its header shows the entry's place, Return on a chosen
// search result asks about "this entry" and writes the place, and its ×
// asks the same way and removes it. What lasts is read from the store
// opened again.

#include "QMXKit/EntryActions/EntryLocationMapPopoverController.h"
#include "QMXKit/EntryActions/EntryLocationPopoverManager.h"
#include "QMXKit/EntryActions/QMXEntryLocationTableProvider.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Geocoding/QMLocationGeocoder.h"
#include "core/entities/Places/Records/QMLocation.h"

#include "platform/testsupport/TestHome.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/RealClicks.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace location_editor_window_test {

// Opens the location editor on one entry and answers its questions with real keys and clicks sent
// by xdotool. A fixture builds the store, the entry and the window, and its open() shows the
// popover and hands back the table that the tests work on. Both tests change the entry's place
// through a confirming alert, then let the fixture go out of scope. After that storedPlaceName
// opens the same file again and looks the entry up by the UUID copied out beforehand, so no object
// of the first store is used twice.
bool xdo(const QStringList& arguments)
{
    return runTool(QStringLiteral("xdotool"), arguments).ok();
}

bool clickOn(QWidget* widget)
{
    return platform::uitest::clickCentreWhenReady(widget);
}

// Lifts held modifiers for the press, so that "Down" or "Return" arrives plain.
bool key(const QString& name)
{
    return xdo({ QStringLiteral("key"), QStringLiteral("--clearmodifiers"), name });
}

// Sends the letters 25 ms apart to the focused widget; the caller must have put the focus in the
// search field already.
bool typeText(const QString& text)
{
    return xdo({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("25"), QStringLiteral("--"), text });
}

// A shown alert of the given window or of any other (the confirmation of
// a place is a sheet of the popover's window).
platform::Alert* shownAlert()
{
    // Goes through every widget of the application, as the alert may hang on the popover's window
    // or on the entry's. Hidden alerts are passed over. The order of the list is not defined, so
    // the answer is certain while a single alert is shown.
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* alert = qobject_cast<platform::Alert*>(widget);
        if (alert && alert->isVisible())
            return alert;
    }
    return nullptr;
}

// An empty content view; the fixture adds the place label to it.
class Host : public platform::ViewController {
protected:
    QWidget* loadView() override { return new QWidget; }
};

// A store with a journal place "Harbour" (on another entry) and the entry
// under test at "Market Square"; the metadata panel's window and place
// field around it.
struct LocationEditorFixture {
    explicit LocationEditorFixture(const QString& path)
        : store(path)
    {
        // The shared service is one for the whole process, so it is set before the editor or the
        // entries can ask for names, and the destructor takes it back for the tests that follow.
        QMReverseGeocodingService::setShared(QMReverseGeocodingService::builtIn());
        QMManagedObjectContext& context = store.mainContext();
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
        journal->setName(QStringLiteral("Walks"));
        QMEntry* other = QMEntry::insertInManagedObjectContext(&context);
        other->setJournal(journal);
        // "Harbour" belongs to another entry of the same journal, so the search can offer it while
        // the entry under test is still somewhere else, a tenth of a degree away on both axes.
        other->setLocation(place(QStringLiteral("Harbour"), 47.5, 8.5));
        entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setJournal(journal);
        entry->setMarkdownText(QStringLiteral("Coffee on the square"));
        entry->setLocation(place(QStringLiteral("Market Square"), 47.4, 8.4));
        QMTestStore::save(context);
        // Copied as a string because the entry pointer ends with this store, while the check on
        // the reopened file still needs to find the entry.
        uuid = entry->uuid();

        host = new Host;
        host->setParent(&window);
        window.setContentViewController(host);
        window.setWindowTitle(QStringLiteral("Entry"));
        auto* column = new QVBoxLayout(host->view());
        column->addStretch();
        field = new QLabel(QStringLiteral("Market Square"), host->view());
        column->addWidget(field, 0, Qt::AlignLeft);
        window.resize(520, 200);
        // Low on the screen, since the editor opens at the top edge of the label and needs the
        // room above.
        window.move(80, 560);
    }
    ~LocationEditorFixture()
    {
        // Runs before the members are destroyed, so the popover closes while its window, label and
        // store are all still there.
        manager.close();
        QMReverseGeocodingService::setShared(nullptr);
    }
    // Inserts the place without saving; the constructor saves once when both entries are complete.
    // Both places get the same locality, which leaves the name and the coordinates to tell them
    // apart.
    QMLocation* place(const QString& name, double latitude, double longitude)
    {
        QMLocation* location = QMLocation::insertInManagedObjectContext(&store.mainContext());
        location->setLatitudeValue(latitude);
        location->setLongitudeValue(longitude);
        location->setPlaceName(name);
        location->setLocalityName(QStringLiteral("Zurich"));
        return location;
    }
    // The editor as the metadata panel opens it: for a list of one.
    QMXEntryLocationTableProvider* open()
    {
        // GoogleTest's ASSERT macros need a function that returns void, so this one uses EXPECT
        // and goes on. If no popover came up it returns null, and the callers assert on that
        // before using the table.
        EXPECT_TRUE(showAndActivate(&window));
        manager.positioningView = field;
        manager.preferredEdge = platform::Popover::Edge::Top;
        manager.showPopoverForEditingLocationOfEntries({ entry });
        EXPECT_TRUE(waitUntil([&] { return manager.shown(); }));
        EntryLocationMapPopover* popover = manager.currentPopover();
        QMXEntryLocationTableProvider* table = popover ? popover->controller()->tableviewProvider() : nullptr;
        EXPECT_NE(table, nullptr);
        if (table) {
            EXPECT_TRUE(waitUntil([&] { return table->isVisible(); }));
        }
        return table;
    }
    // The entry's fetches started by a new place end before the store goes.
    void waitForFetches()
    {
        // The flag is shared and captured by value because the block may still run after the wait
        // has given up at 15 seconds, when this function's locals are gone.
        auto done = std::make_shared<bool>(false);
        entry->addFetchingDoneCompletionBlock([done] { *done = true; });
        EXPECT_TRUE(waitUntil([&] { return *done; }, 15000));
    }

    // First among the members and so the last to be destroyed: the manager and the window, which
    // work on its entry, go before it.
    QMTestStore store;
    QMEntry* entry = nullptr;
    QString uuid;
    platform::Window window;
    Host* host = nullptr;
    QLabel* field = nullptr;
    EntryLocationPopoverManager manager;
};

QString storePath(const char* name)
{
    return QDir(testsupport::testHome()).filePath(QString::fromLatin1(name));
}

// The place name the reopened store holds for the entry; "<none>" without one.
QString storedPlaceName(const QString& path, const QString& uuid)
{
    // Opens a store of its own, so it is called after the fixture's block has ended. A lost entry
    // and an entry without a place give different texts, so a removal test cannot pass because the
    // entry itself has gone.
    QMTestStore reopened(path);
    QMEntry* entry = QMEntryQueries::entryForUUID(uuid, reopened.mainContext());
    if (!entry)
        return QStringLiteral("<no entry>");
    return entry->location() ? entry->location()->placeName() : QStringLiteral("<none>");
}

TEST(LocationEditorWindow, return_on_a_chosen_search_result_asks_about_this_entry_and_writes_the_place)
{
    QM_REQUIRE_XVFB();
    const QString path = storePath("location-return.sqlite");
    QString uuid;
    {
        LocationEditorFixture fixture(path);
        // Taken out of the block, as the fixture and its entry are gone when the stored name is
        // read.
        uuid = fixture.uuid;
        QMXEntryLocationTableProvider* table = fixture.open();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->selectedLocationTitle()->text(), QStringLiteral("Market Square"))
            << "the header shows the entry's place";
        const Screenshot shown = saveScreenshot(
            settledScreenImage(table->window()->frameGeometry().united(fixture.window.frameGeometry())),
            QStringLiteral("pickers-account"), QStringLiteral("location-editor-one-entry"));
        EXPECT_TRUE(shown.ok()) << shown.problem.toStdString();

        // A click that comes before the window manager has made the popover
        // the active window is lost; a hand clicks again.
        bool searching = false;
        // At most three clicks with up to four seconds of waiting each; the loop ends as soon as
        // one has taken effect.
        for (int click = 0; click < 3 && !searching; ++click) {
            ASSERT_TRUE(clickOn(table->searchInputTF()));
            // Focus alone is not enough: the table must also have changed to its search results,
            // the rows the next steps read.
            searching
                = waitUntil([&] { return table->searchInputTF()->hasFocus() && table->showsSearchResults(); }, 4000);
        }
        ASSERT_TRUE(searching) << "three clicks on the search field did not put the keys there";
        // The start of the name in small letters, so the match must not depend on case to find
        // "Harbour".
        ASSERT_TRUE(typeText(QStringLiteral("harb")));
        int harbour = -1;
        ASSERT_TRUE(waitUntil(
            [&] {
                // A row counts when it is a search result with the right title, so a row of
                // another kind that shows the same name is not taken for it. The index proves the
                // row is there and is not used further, as later results may move it.
                for (int row = 0; row < table->rows().size(); ++row)
                    if (table->rows().at(row).ident == QMXELTPDataRow::CellIdent::SearchResult
                        && table->rows().at(row).title == QStringLiteral("Harbour"))
                        harbour = row;
                return harbour >= 0;
            },
            15000))
            << "the journal's place is offered";
        // Down, a key at a time, until the journal's place is chosen; each
        // press is waited for before the next.
        const auto chosenTitle = [&] {
            // The table reports -1 when nothing is chosen. The upper bound covers a moment when
            // the view and the rows differ in length; both cases give an empty title, which
            // matches no place.
            const int row = table->tableView()->currentRow();
            return row >= 0 && row < table->rows().size() ? table->rows().at(row).title : QString();
        };
        // Stops on the right title or after six presses, and the assertion below tells the two
        // apart. From row 0 with the place at row 2, for example, two presses of one row each are
        // enough.
        for (int step = 0; step < 6 && chosenTitle() != QStringLiteral("Harbour"); ++step) {
            const int before = table->tableView()->currentRow();
            ASSERT_TRUE(key(QStringLiteral("Down")));
            // Without this wait the title could be read before the last press was handled, and one
            // press too many would run past the place.
            ASSERT_TRUE(waitUntil([&] { return table->tableView()->currentRow() != before; }));
        }
        ASSERT_EQ(chosenTitle(), QStringLiteral("Harbour"));
        ASSERT_TRUE(key(QStringLiteral("Return")));

        // The alert may be deleted when it is answered. QPointer then turns null, so the wait
        // after the click accepts a deleted alert as well as a hidden one.
        QPointer<platform::Alert> question;
        ASSERT_TRUE(waitUntil([&] { return (question = shownAlert()) != nullptr; })) << "Return asked nothing";
        // Lists the row titles for the failure message; GoogleTest evaluates the streamed text
        // just when the expectation fails.
        const auto listed = [&] {
            QStringList titles;
            for (const QMXELTPDataRow& row : table->rows())
                titles << row.title;
            return titles.join(QStringLiteral(" | ")).toStdString();
        };
        EXPECT_EQ(question->messageText(),
            QStringLiteral("Are you sure you want to set 'Harbour' as the location for this entry?"))
            << question->messageText().toStdString() << " of " << listed() << ", row "
            << table->tableView()->currentRow();
        EXPECT_TRUE(fixture.manager.shown()) << "the editor stays while its question is open";
        // A click sent before the X server shows the window would not reach the button.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(question));
        ASSERT_TRUE(clickOn(question->buttons().at(0)));
        ASSERT_TRUE(waitUntil([&] { return !question || !question->isVisible(); })) << "Continue was not taken";
        ASSERT_TRUE(waitUntil([&] { return !fixture.manager.shown(); })) << "Return closes the editor once answered";
        // Stops here if the place is gone, since the next line reads its name.
        ASSERT_NE(fixture.entry->location(), nullptr);
        EXPECT_EQ(fixture.entry->location()->placeName(), QStringLiteral("Harbour"));
        // The new place starts fetches that write to the entry. They have to end before the block
        // does, and the context is checked for unsaved changes after them, because their results
        // need saving too.
        fixture.waitForFetches();
        EXPECT_TRUE(waitUntil([&] { return !fixture.store.mainContext().hasChanges(); }));
    }
    // Read from a second store, so it tests the save and not the object in memory checked above.
    EXPECT_EQ(storedPlaceName(path, uuid), QStringLiteral("Harbour"));
}

TEST(LocationEditorWindow, the_cross_asks_about_this_entry_and_removes_its_place)
{
    QM_REQUIRE_XVFB();
    const QString path = storePath("location-remove.sqlite");
    QString uuid;
    {
        LocationEditorFixture fixture(path);
        uuid = fixture.uuid;
        QMXEntryLocationTableProvider* table = fixture.open();
        ASSERT_NE(table, nullptr);
        // Checked before the click, as a click on a disabled button does nothing and the test
        // would end in a wait for an alert that cannot come.
        ASSERT_TRUE(table->removeButton()->isEnabled()) << "an entry with a place can lose it";
        ASSERT_TRUE(clickOn(table->removeButton()));
        // A plain pointer is enough here: it is not used again after the click that answers the
        // alert.
        platform::Alert* question = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (question = shownAlert()) != nullptr; })) << "the × asked nothing";
        EXPECT_EQ(
            question->messageText(), QStringLiteral("Are you sure you want to remove the location from this entry?"));
        // Removal asks on the entry's own window, unlike the question about a new place, which
        // belongs to the popover's window.
        EXPECT_EQ(platform::SheetPresenter::attachedSheet(&fixture.window), question)
            << "a sheet of the entry's window";
        // The button is taken by position, so its text is asserted first; otherwise a change of
        // order would click the wrong answer.
        ASSERT_EQ(question->buttons().at(0)->text(), QStringLiteral("Remove"));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(question));
        ASSERT_TRUE(clickOn(question->buttons().at(0)));
        ASSERT_TRUE(waitUntil([&] { return fixture.entry->location() == nullptr; })) << "Remove took the place";
        EXPECT_TRUE(waitUntil([&] { return !fixture.store.mainContext().hasChanges(); }));
        // The editor is closed by the time the place is gone; nothing in the test closes it.
        EXPECT_FALSE(fixture.manager.shown());
    }
    EXPECT_EQ(storedPlaceName(path, uuid), QStringLiteral("<none>"));
}

} // namespace location_editor_window_test
