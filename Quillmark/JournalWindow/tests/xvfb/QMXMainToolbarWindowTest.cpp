// The toolbar in a journal window on an X server: a real click on Search
// opens the popover, typed keys search the index, the result row appears
// and a click on it selects the entry in the window; the Filter button pops
// up the filter menu. The screenshots go to docs/screenshots/main-window/.

#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/Toolbar/QMXFilterMenu.h"
#include "Quillmark/Toolbar/QMXMainToolbar.h"
#include "Quillmark/Toolbar/QMXNotificationsToolbarItem.h"
#include "Quillmark/Toolbar/QMXNotificationsViewController.h"
#include "Quillmark/Toolbar/SearchPopoverViewController.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/Pickers/QMXTagsPopover.h"
#include "QMXKit/Pickers/QMXTagsPopoverViewController.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"
#include "core/services/Search/QMSearchIndex.h"
#include "core/services/Search/QMSearchIndexQueue.h"
#include "core/entities/Sharing/QMParticipant.h"
#include "core/entities/Sharing/QMSharedJournalInfo.h"
#include "core/entities/Sharing/QMUserNotification.h"
#include "core/sync/Sync/Requests/QMSyncRequest.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/testsupport/TestHome.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/TextContrast.h"
#include "platform/ui/testing/TextFit.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QApplication>
#include <QTest>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QTimeZone>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

using namespace platform::uitest;

// Named: the window tests build as one unit, and others have helpers of these names.
namespace toolbar_window_test {

using journalwindowtest::clickAt;
using journalwindowtest::clickOn;
using journalwindowtest::SharedStore;
using journalwindowtest::typeText;

// Drives the toolbar's search, filter and notifications with pointer and key events, then checks
// the window's selection, its filter criteria, the store or the pixels on the screen. A test first
// fills the shared store, then builds a ToolbarWindow, whose hook can hand the search controller a
// prepared index before the window shows. From there it acts and polls, because popovers, searches
// and layout settle over several turns of the event loop. Clicks on popover rows wait until the
// row has stopped moving. IndexHolder blocks the index from a second thread to show that typing
// does not depend on it.
const QString screenshotArea = QStringLiteral("main-window");

// A journal window with the toolbar its controller installed.
struct ToolbarWindow {
    // The members are ready before this body runs: the controller is built and its toolbar loaded.
    // The stored journal selection is cleared before the defaults are applied, so that one stored
    // by an earlier test does not decide what this window lists.
    explicit ToolbarWindow(const std::function<void(QMXMainToolbar&)>& configure = {})
    {
        QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
        controller.applyDefaults();
        controller.window()->resize(1100, 680);
        // Runs before the window shows, so hooks such as configureSearchController are set before
        // a click can open the popover. An empty function counts as false and is skipped.
        if (configure)
            configure(toolbar);
        controller.showWindow();
    }
    ~ToolbarWindow()
    {
        // Set before close(), so that closing does not store this window's state for the tests
        // that follow.
        controller.setSaveDefaultsOnClose(false);
        controller.close();
    }
    // Calls window() for its effect: the toolbar is read only after the window has been asked for.
    // It is static because it runs while the members are still being initialised.
    static QMXMainToolbar& loadedToolbar(MainWindowController& controller)
    {
        controller.window();
        return *controller.toolbar();
    }
    // Has to stay above the toolbar reference: members are initialised in the order they are
    // declared, and the reference is taken from this controller.
    MainWindowController controller { nullptr };
    QMXMainToolbar& toolbar = loadedToolbar(controller);
};

struct IndexedEntries {
    // A plain pointer to an object inserted in the store's context, so it is of use only while
    // that store lives.
    QMEntry* harbour = nullptr;
    // Shared with the search controller it is handed to. Null if the queue could not be made,
    // which the search tests check first.
    std::shared_ptr<QMSearchIndexQueue> index;
};

// Fills the store and a separate index by hand with the same three texts, joined by the entries'
// uuids, so a search has matches without waiting for an indexer. Two texts contain "boats", one
// does not, and the tag "boating" sits on the harbour entry alone.
IndexedEntries makeEntries(QMManagedObjectContext& context)
{
    IndexedEntries made;
    QMJournal* journal = QMJournal::defaultJournalInContext(context);
    const struct {
        const char* text;
        int day;
    } rows[] = { { "# Harbour walk\nThe tide was out and the boats lay on the mud.", 3 },
        { "# Market morning\nFigs, bread and a long talk about boats.", 9 },
        { "# Rain\nStayed in and read by the window.", 14 } };
    QList<QMEntry*> entries;
    for (const auto& row : rows) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setJournal(journal);
        entry->setMarkdownText(QString::fromUtf8(row.text));
        entry->setCreationDate(QDateTime(QDate(2024, 6, row.day), QTime(8, 15), QTimeZone::utc()), QTimeZone::utc());
        // Keeps the order of the rows, which the indexing loop below relies on to pair entries[i]
        // with rows[i].
        entries.append(entry);
    }
    entries.first()->addTagsObject(QMTag::createTagWithName(QStringLiteral("boating"), context));
    // Saved before the uuids go into the index, so that the index names entries the store already
    // holds.
    EXPECT_TRUE(context.save().ok());
    made.harbour = entries.first();

    const QString directory = testsupport::makeScratchDirectory(QStringLiteral("toolbar-search-index"));
    const QString path = QDir(directory).filePath(QStringLiteral("fts.db"));
    const QMStatus prepared = QMSearchIndex::prepareIndexAtFileURL(path);
    // A fresh index is reported as an error that says it was created empty. In a new scratch
    // directory that is the expected outcome, so it passes as well.
    EXPECT_TRUE(prepared.ok() || prepared.error().is(kQMSearchIndexDomain, QMSearchIndexErrorCreatedEmpty));
    made.index = QMSearchIndexQueue::queueWithIndexFileURL(path);
    // EXPECT and an explicit return, because the ASSERT macros return without a value and so
    // cannot be used in a function that returns one.
    EXPECT_TRUE(made.index);
    if (!made.index)
        return made;
    // The ASSERT inside leaves only this lambda, not makeEntries.
    made.index->inSearchIndex([&](QMSearchIndex* index) {
        ASSERT_NE(index, nullptr);
        for (int i = 0; i < entries.size(); ++i)
            EXPECT_TRUE(
                index->updateEntryWithID(entries[i]->uuid(), QString::fromUtf8(rows[i].text), QString(), std::nullopt));
        EXPECT_TRUE(index->updateMetadata(QStringLiteral("boating"), kQMSearchIndexMetadataTypeTag));
        // Checks the index itself before a window is involved: the harbour and market texts match,
        // the rain text does not. A later search that finds nothing is then not down to the test
        // data.
        EXPECT_EQ(index->uuidsForSearchString(QStringLiteral("boats*")).size(), 2);
    });
    return made;
}

TEST(QMXMainToolbarWindow, a_word_typed_into_search_finds_the_entry_and_a_click_selects_it)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    IndexedEntries made = makeEntries(store.context());
    ASSERT_TRUE(made.index);

    // The lambdas refer to `made`, which is declared before the window and so outlives it. The
    // inner one sets up the search controller with this test's index in place of the
    // application's.
    ToolbarWindow shown([&](QMXMainToolbar& toolbar) {
        toolbar.configureSearchController = [&](SearchPopoverViewController* search) {
            search->setSearchIndexQueue(made.index);
            // A fixed answer, so that the search does not depend on what the application's own
            // index is doing.
            search->indexIsRebuilding = [] { return false; };
        };
    });
    MainWindowController& controller = shown.controller;
    QMXMainToolbar& toolbar = shown.toolbar;
    ASSERT_TRUE(showAndActivate(controller.window()));

    QToolButton* searchButton = toolbar.buttonWithIdentifier(QMXMainToolbar::searchIdentifier);
    ASSERT_NE(searchButton, nullptr);
    ASSERT_TRUE(clickOn(searchButton));
    ASSERT_TRUE(waitUntil([&] { return toolbar.searchPopover() && toolbar.searchPopover()->isShown(); }));
    SearchPopoverViewController* search = toolbar.searchController();
    // Keys go to the widget that has the focus; typed too early they would miss the field.
    ASSERT_TRUE(waitUntil([&] { return search->searchField()->hasFocus(); }));
    // Counted only for the failure message, where it tells a search that never reported from one
    // with the wrong results.
    int reports = 0;
    QObject::connect(search, &SearchPopoverViewController::searchResultsChanged, [&] { ++reports; });
    ASSERT_TRUE(typeText(QStringLiteral("boats")));
    // Looks the row up afresh at each call, because each new result list can move it. Gives -1
    // while the entry is not among the results.
    auto harbourRow = [&] {
        for (int i = 0; i < search->searchResults().size(); ++i) {
            if (search->searchResults()[i].entry() == made.harbour)
                return i;
        }
        return -1;
    };
    // The last text's results: no tag matches the whole word, so a group comes first.
    ASSERT_TRUE(waitUntil(
        [&] {
            // Five keys can start several searches, and results for a shorter text may appear
            // first. "boat*" would match the tag "boating" while "boats*" does not, so the
            // searched text, an empty queue, the entry's row and a leading group are all required
            // together.
            return search->searchText() == QStringLiteral("boats*") && search->searchQueue().operationCount() == 0
                && harbourRow() >= 0 && search->searchResults().first().isGroup();
        },
        20000))
        << "field: " << search->searchField()->text().toStdString() << " results: " << search->searchResults().size()
        << " searched: " << search->searchText().toStdString() << " started: " << search->searchesStarted()
        << " reports: " << reports << " queued: " << search->searchQueue().operationCount();

    // The whole screen area of the window and its popover.
    QWidget* popoverWindow = toolbar.searchPopover()->popoverWindow();
    // Results can be in the model before the popover has grown to show them; the picture waits for
    // the height.
    ASSERT_TRUE(waitUntil([&] { return search->tableView()->isVisible() && popoverWindow->height() > 200; }));
    // The popover is a window of its own and may reach beyond the main one, so the grab covers
    // both frames.
    const QRect area = controller.window()->frameGeometry().united(popoverWindow->frameGeometry());
    const Screenshot shot = saveScreenshot(grabScreenImage(area), screenshotArea, QStringLiteral("search-popover"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    // Kept for the failure message, to be compared there with the row at that later time.
    const int row = harbourRow();
    QListView* table = search->tableView();
    QRect rect = table->visualRect(table->model()->index(row, 0));
    // The popover settles its size and place after the results arrive: the
    // click waits until the row stays where it is on the screen.
    auto rowOnScreen = [&] {
        // With no such row the index is invalid and the rectangle empty, which the wait below does
        // not count as still.
        const QRect visual = table->visualRect(table->model()->index(harbourRow(), 0));
        return QRect(table->viewport()->mapToGlobal(visual.topLeft()), visual.size());
    };
    QRect settled = rowOnScreen();
    int stillLooks = 0;
    ASSERT_TRUE(waitUntil([&] {
        const QRect now = rowOnScreen();
        // Any move starts the count again. Looks at A, A, B, B give 1, 2, 0, 1, so five equal
        // looks in a row after the last move are needed.
        stillLooks = now == settled && !now.isEmpty() ? stillLooks + 1 : 0;
        settled = now;
        // Still over several looks, with the events run between them.
        return stillLooks >= 5;
    }));
    // Taken again after the wait: the earlier rectangle may date from before the popover settled.
    rect = table->visualRect(table->model()->index(harbourRow(), 0));
    ASSERT_TRUE(clickAt(table->viewport()->mapToGlobal(rect.center())));
    // Found through the controller's own filter, so it is the selection that belongs to this
    // window's list.
    auto selection = QMFilteredEntriesSelection::selectionForFilter(*controller.filter());
    ASSERT_TRUE(waitUntil([&] { return selection->selected() == QSet<QMEntry*> { made.harbour }; }))
        << "selected " << selection->selected().size() << " shown " << toolbar.searchPopover()->isShown() << " row "
        << row << " of " << search->searchResults().size() << " at " << rect.y() << " table "
        << table->viewport()->mapToGlobal(QPoint(0, 0)).y() << " now row " << harbourRow();
    // Choosing a result also closes the popover.
    EXPECT_TRUE(waitUntil([&] { return !toolbar.searchPopover()->isShown(); }));
}

// Holds an index queue from a thread of its own, as a long search would,
// until let go or for `longestMs` at most; lets go however the test ends.
struct IndexHolder {
    // Atomic, like `holding`, because the test's thread and the reader's both use them without a
    // lock.
    std::atomic<bool> release { false };
    std::atomic<bool> holding { false };
    std::thread reader;
    // Returns once the reader is inside the index, so whatever the caller does next meets a held
    // index. The thread keeps a reference to the queue, which therefore has to live until letGo()
    // has joined.
    void hold(QMSearchIndexQueue& queue, int longestMs = 20000)
    {
        // Ends an earlier hold first: assigning to a std::thread that is still joinable terminates
        // the program.
        letGo();
        release = false;
        reader = std::thread([this, &queue, longestMs] {
            queue.inSearchIndex([&](QMSearchIndex*) {
                holding = true;
                // The time limit frees the index even if the test's own thread is stuck waiting
                // for it and can never call letGo(). The steady clock is not affected by changes
                // to the system time.
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(longestMs);
                while (!release && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                // Cleared while still inside the index, so `holding` is not true at a moment when
                // another reader could have it.
                holding = false;
            });
        });
        while (!holding && reader.joinable() && !release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void letGo()
    {
        // Set before the join, which would otherwise last until the time limit. A second call
        // finds nothing to join and does no harm.
        release = true;
        if (reader.joinable())
            reader.join();
    }
    // Needed when an ASSERT leaves the test early: destroying a joinable std::thread terminates
    // the program.
    ~IndexHolder() { letGo(); }
};

// The share of a picture's pixels that are black or nearly so.
double blackShare(const QImage& image)
{
    qint64 black = 0;
    // One known layout of 32 bits a pixel, so that the scan lines can be read as QRgb.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            black += qRed(line[x]) < 16 && qGreen(line[x]) < 16 && qBlue(line[x]) < 16;
    }
    // A grab that failed counts as wholly black, so it fails the check instead of passing it, and
    // a division by zero is avoided. A picture of 100 by 50 with 1000 black pixels gives 0.2.
    return rgb.isNull() ? 1.0 : double(black) / (qint64(rgb.width()) * rgb.height());
}

TEST(QMXMainToolbarWindow, typed_keys_show_in_the_field_while_the_search_waits_and_the_popover_is_never_black)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    IndexedEntries made = makeEntries(store.context());
    ASSERT_TRUE(made.index);

    ToolbarWindow shown([&](QMXMainToolbar& toolbar) {
        toolbar.configureSearchController = [&](SearchPopoverViewController* search) {
            search->setSearchIndexQueue(made.index);
            search->indexIsRebuilding = [] { return false; };
        };
    });
    MainWindowController& controller = shown.controller;
    QMXMainToolbar& toolbar = shown.toolbar;
    ASSERT_TRUE(showAndActivate(controller.window()));

    QToolButton* searchButton = toolbar.buttonWithIdentifier(QMXMainToolbar::searchIdentifier);
    ASSERT_NE(searchButton, nullptr);
    ASSERT_TRUE(clickOn(searchButton));
    ASSERT_TRUE(waitUntil([&] { return toolbar.searchPopover() && toolbar.searchPopover()->isShown(); }));
    QWidget* popoverWindow = toolbar.searchPopover()->popoverWindow();
    // The first frames the screen shows of the popover: never a black box.
    double blackest = 0;
    ASSERT_TRUE(waitUntil([&] {
        const QRect area(popoverWindow->mapToGlobal(QPoint(0, 0)), popoverWindow->size());
        // Grabbed before the test for visibility, so the frames seen while the popover is still
        // being mapped count too. The maximum keeps a single black frame from being lost among
        // good ones.
        blackest = std::max(blackest, blackShare(grabScreenImage(area)));
        return popoverWindow->isVisible() && popoverWindow->testAttribute(Qt::WA_Mapped);
    }));
    SearchPopoverViewController* search = toolbar.searchController();
    ASSERT_TRUE(waitUntil([&] { return search->searchField()->hasFocus(); }));
    QLineEdit* field = search->searchField();
    // Fixed here and used for each later grab of the field, so that the pictures have the same
    // size and can be compared pixel by pixel.
    const QRect fieldArea(field->mapToGlobal(QPoint(0, 0)), field->size());
    // The empty field as drawn (its caret blinks: only a larger change is text).
    QImage emptyField;
    ASSERT_TRUE(waitUntil([&] {
        emptyField = grabScreenImage(fieldArea).convertToFormat(QImage::Format_RGB32);
        return !emptyField.isNull() && field->isVisible();
    }));
    // Counts the pixels that differ. Pictures of unequal size count as different all over, which
    // gives the area of the first.
    auto differingPixels = [](const QImage& a, const QImage& b) {
        if (a.size() != b.size())
            return qint64(a.width()) * a.height();
        qint64 differing = 0;
        for (int y = 0; y < a.height(); ++y) {
            const auto* left = reinterpret_cast<const QRgb*>(a.constScanLine(y));
            const auto* right = reinterpret_cast<const QRgb*>(b.constScanLine(y));
            for (int x = 0; x < a.width(); ++x)
                differing += left[x] != right[x];
        }
        return differing;
    };
    blackest = std::max(
        blackest, blackShare(grabScreenImage(QRect(popoverWindow->mapToGlobal(QPoint(0, 0)), popoverWindow->size()))));
    EXPECT_LT(blackest, 0.5);

    // The index is held by another reader: every search waits for it.
    IndexHolder holder;
    // Declared after the window, the holder is destroyed before it, so the index is let go before
    // the window is taken down.
    holder.hold(*made.index);
    ASSERT_TRUE(waitUntil([&] { return holder.holding.load(); }));
    ASSERT_TRUE(typeText(QStringLiteral("boats")));
    // What the screen shows in the field once the keys are in, the search
    // still waiting: the typed word, not the empty field.
    const bool echoed = waitUntil([&] {
        // The field's text is tested first, but it can be right before anything is painted; only
        // the pixels show what a user sees.
        if (field->text() != QStringLiteral("boats"))
            return false;
        const QImage now = grabScreenImage(fieldArea).convertToFormat(QImage::Format_RGB32);
        // A caret is a few dozen pixels; five letters are hundreds.
        return differingPixels(now, emptyField) > 200;
    });
    // Read before letGo(), since the waiting search may finish at once afterwards. No results and
    // a busy queue show that the word was painted without the search's help.
    const bool stillSearching = search->searchResults().isEmpty() && search->searchQueue().operationCount() > 0;
    // Has to come before the wait for results, which the held index would otherwise keep back.
    holder.letGo();
    EXPECT_TRUE(echoed) << "field: " << field->text().toStdString();
    EXPECT_TRUE(stillSearching);
    // Then the search ends with the matches, and the popover grown to them is painted.
    ASSERT_TRUE(waitUntil(
        [&] { return search->searchQueue().operationCount() == 0 && !search->searchResults().isEmpty(); }, 20000));
    ASSERT_TRUE(waitUntil([&] { return search->tableView()->isVisible() && popoverWindow->height() > 100; }));
    // Every frame from there on, while the popover settles its size.
    double blackestGrown = 0;
    int frames = 0;
    // Used as a loop, not as a check: it takes twenty frames with events run between them, or as
    // many as fit in five seconds. Its result is therefore not looked at.
    waitUntil(
        [&] {
            const QRect area(popoverWindow->mapToGlobal(QPoint(0, 0)), popoverWindow->size());
            blackestGrown = std::max(blackestGrown, blackShare(grabScreenImage(area)));
            return ++frames >= 20;
        },
        5000);
    EXPECT_LT(blackestGrown, 0.5);

    // A search whose rows are shown just as another reader takes the index
    // for a while: drawing those rows waits for nothing, so keys typed then
    // show in the field while the index is still held.
    const QImage before = grabScreenImage(fieldArea).convertToFormat(QImage::Format_RGB32);
    IndexHolder later;
    // Lets the slot take the index once. Without it each further report would call hold() again,
    // which ends the running hold and starts another.
    bool armed = true;
    // A direct connection runs the slot inside the signal, and hold() returns only with the index
    // taken. The rows of this search are thus painted, once the event loop goes on, with the index
    // already held.
    const QMetaObject::Connection taking = QObject::connect(
        search, &SearchPopoverViewController::searchResultsChanged, search,
        [&] {
            if (std::exchange(armed, false))
                later.hold(*made.index, 4000);
        },
        Qt::DirectConnection);
    // Setting the text puts the cursor at its end, so the keys typed below continue it to "boats
    // tide mud".
    field->setText(QStringLiteral("boats tide"));
    ASSERT_TRUE(waitUntil([&] { return !armed; }, 20000));
    ASSERT_TRUE(typeText(QStringLiteral(" mud")));
    // Read at the same look as the picture, so it tells whether the index was still held when the
    // text was seen. The 4000 ms hold is longer than the 3000 ms wait, and it ends by itself if
    // the window's thread should block on the index.
    bool heldAtEcho = false;
    const bool echoedWhileHeld = waitUntil(
        [&] {
            if (field->text() != QStringLiteral("boats tide mud"))
                return false;
            const QImage now = grabScreenImage(fieldArea).convertToFormat(QImage::Format_RGB32);
            heldAtEcho = later.holding;
            return differingPixels(now, before) > 200;
        },
        3000);
    // The slot refers to `armed` and `later`, which go away before the window does.
    QObject::disconnect(taking);
    later.letGo();
    EXPECT_TRUE(echoedWhileHeld) << "field: " << field->text().toStdString();
    EXPECT_TRUE(heldAtEcho) << "the keys showed only once the index was let go";
}

TEST(QMXMainToolbarWindow, the_filter_button_pops_up_the_filter_menu_and_a_choice_filters)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    // The index goes unused here; the test needs the tag on the harbour entry.
    IndexedEntries made = makeEntries(store.context());
    ToolbarWindow shown;
    MainWindowController& controller = shown.controller;
    QMXMainToolbar& toolbar = shown.toolbar;
    ASSERT_TRUE(showAndActivate(controller.window()));

    // Every shown button lies inside the window.
    QToolButton* newEntry = toolbar.buttonWithIdentifier(QMXMainToolbar::newEntryIdentifier);
    ASSERT_NE(newEntry, nullptr);
    EXPECT_TRUE(newEntry->isVisible());
    // Brought into the window's own coordinates, where the window's rectangle starts at 0, 0. A
    // button pushed off by a toolbar too wide for the 1100 pixels would fail.
    const QRect inWindow(newEntry->mapTo(controller.window(), QPoint(0, 0)), newEntry->size());
    EXPECT_TRUE(controller.window()->rect().contains(inWindow))
        << inWindow.x() << "," << inWindow.width() << " in " << controller.window()->width();
    ASSERT_TRUE(clickOn(toolbar.buttonWithIdentifier(QMXMainToolbar::filterIdentifier)));
    ASSERT_TRUE(waitUntil([&] { return toolbar.lastFilterMenu() && toolbar.lastFilterMenu()->isVisible(); }));
    QMenu* menu = toolbar.lastFilterMenu();
    const QRect area = controller.window()->frameGeometry().united(menu->frameGeometry());
    const Screenshot shot = saveScreenshot(grabScreenImage(area), screenshotArea, QStringLiteral("filter-menu"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    QAction* favorite = nullptr;
    for (QAction* action : menu->actions()) {
        // Found by the text the user reads, so the test depends on the menu being in English.
        if (action->text() == QStringLiteral("Favorite"))
            favorite = action;
    }
    ASSERT_NE(favorite, nullptr);
    // A menu entry is an action and no widget, so its place comes from the menu.
    ASSERT_TRUE(clickAt(menu->mapToGlobal(menu->actionGeometry(favorite).center())));
    EXPECT_TRUE(waitUntil([&] { return controller.filter()->criteria()->starred(); }));

    // Tags opens the tag picker, which stays and writes the window's tags.
    ASSERT_TRUE(clickOn(toolbar.buttonWithIdentifier(QMXMainToolbar::filterIdentifier)));
    ASSERT_TRUE(waitUntil([&] { return toolbar.lastFilterMenu() && toolbar.lastFilterMenu()->isVisible(); }));
    // Asked for again after the second click, since the pointer from the first opening need not be
    // the menu now shown.
    auto* filterMenu = qobject_cast<QMXFilterMenu*>(toolbar.lastFilterMenu());
    ASSERT_NE(filterMenu, nullptr);
    QAction* tags = filterMenu->filterMenuItems().value(FilterMenuItems::tag);
    ASSERT_TRUE(clickAt(filterMenu->mapToGlobal(filterMenu->actionGeometry(tags).center())));
    // Becomes null by itself if the popover is destroyed while the test waits.
    QPointer<QMXTagsPopover> picker;
    ASSERT_TRUE(waitUntil([&] {
        for (QMXTagsPopover* popover :
            toolbar.buttonWithIdentifier(QMXMainToolbar::filterIdentifier)->findChildren<QMXTagsPopover*>()) {
            // Popovers of this kind are looked for among the filter button's children, and a
            // hidden one does not count.
            if (popover->isShown())
                picker = popover;
        }
        return picker != nullptr;
    }));
    QWidget* pickerWindow = picker->popoverWindow();
    ASSERT_TRUE(waitUntil([&] { return pickerWindow->isVisible(); }));
    const QRect pickerArea = controller.window()->frameGeometry().united(pickerWindow->frameGeometry());
    const Screenshot pickerShot
        = saveScreenshot(grabScreenImage(pickerArea), screenshotArea, QStringLiteral("tags-popover"));
    EXPECT_TRUE(pickerShot.ok()) << pickerShot.problem.toStdString();
    QListWidget* all = picker->tagsController()->allTagsTableView();
    // The store's single tag, "boating", makes the one row, so item 0 below is known to be that
    // tag.
    ASSERT_EQ(all->count(), 1);
    ASSERT_TRUE(clickAt(all->viewport()->mapToGlobal(all->visualItemRect(all->item(0)).center())));
    EXPECT_TRUE(waitUntil([&] {
        // The criteria may hold no tags at all, hence the test before the size. The chosen tag is
        // then compared with those of the harbour entry.
        const auto chosen = controller.filter()->criteria()->tags();
        return chosen && chosen->size() == 1 && made.harbour->tags().contains(*chosen->begin());
    }));
}

TEST(QMXMainToolbarWindow, a_click_on_a_notification_reads_it_and_shows_its_entry)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    QMManagedObjectContext& context = store.context();
    IndexedEntries made = makeEntries(context);
    QMJournal* journal = made.harbour->journal();
    // The ids tie the records together: the notification's metadata names J1 and U1, which are set
    // on the journal and the participant here, and the uuid of the harbour entry.
    journal->setSyncJournalID(QStringLiteral("J1"));
    auto* info = QMSharedJournalInfo::insertInManagedObjectContext(&context);
    journal->setSharedJournalInfo(info);
    auto* ada = QMParticipant::insertInManagedObjectContext(&context);
    ada->setUserID(QStringLiteral("U1"));
    ada->setName(QStringLiteral("Ada"));
    info->addParticipantSetObject(ada);
    QMUserNotification* added = QMUserNotification::insertInManagedObjectContext(&context);
    added->setNotificationID(QStringLiteral("n1"));
    added->setEvent(QStringLiteral("shared_journal_entry_added"));
    added->setMetadata(
        QStringLiteral(R"({"journal_id":"J1","user_id":"U1","entry_id":"%1"})").arg(made.harbour->uuid()));
    added->setCreationDate(QDateTime::currentDateTimeUtc().addSecs(-3600));
    // Saved before the window is built, so that the notification counts as unread from the start.
    ASSERT_TRUE(context.save().ok());

    ToolbarWindow shown;
    MainWindowController& controller = shown.controller;
    QMXMainToolbar& toolbar = shown.toolbar;
    ASSERT_TRUE(showAndActivate(controller.window()));
    QToolButton* button = toolbar.buttonWithIdentifier(QMXMainToolbar::notificationsIdentifier);
    ASSERT_NE(button, nullptr);
    // The button's text is the number of unread notifications, here the one made above.
    EXPECT_EQ(button->text(), QStringLiteral("1"));
    ASSERT_TRUE(clickOn(button));
    QMXNotificationsToolbarItem* item = toolbar.notificationsItem();
    ASSERT_TRUE(waitUntil([&] { return item->popover() && item->popover()->isShown(); }));
    QListWidget* rows = item->listController()->listWidget();
    ASSERT_TRUE(waitUntil([&] { return rows->isVisible() && rows->count() == 1; }));
    {
        QWidget* popoverWindow = item->popover()->popoverWindow();
        const QRect area = controller.window()->frameGeometry().united(popoverWindow->frameGeometry());
        const Screenshot shot = saveScreenshot(grabScreenImage(area), screenshotArea, QStringLiteral("notifications"));
        EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    }
    // The popover settles its place first: click where the row stays.
    auto rowOnScreen = [&] {
        // Measured on the screen, because the popover's window can move while the row keeps its
        // place within the list.
        const QRect visual = rows->visualItemRect(rows->item(0));
        return QRect(rows->viewport()->mapToGlobal(visual.topLeft()), visual.size());
    };
    QRect settled = rowOnScreen();
    int stillLooks = 0;
    ASSERT_TRUE(waitUntil([&] {
        const QRect now = rowOnScreen();
        stillLooks = now == settled && !now.isEmpty() ? stillLooks + 1 : 0;
        settled = now;
        // Still over several looks, with the events run between them.
        return stillLooks >= 5;
    }));
    // `settled` is in screen coordinates already and needs no mapping.
    ASSERT_TRUE(clickAt(settled.center()));

    auto selection = QMFilteredEntriesSelection::selectionForFilter(*controller.filter());
    ASSERT_TRUE(waitUntil([&] { return selection->selected() == QSet<QMEntry*> { made.harbour }; }));
    EXPECT_TRUE(waitUntil([&] { return !item->popover()->isShown(); }));
    // With nothing unread the text is empty, not "0".
    EXPECT_TRUE(waitUntil([&] { return button->text().isEmpty(); })) << "nothing is left unread";

    // The store, read afresh, holds the mark and the request for the server.
    std::unique_ptr<QMManagedObjectContext> reader = QMDataModel::sharedDataModel()->contextWithConcurrencyType(
        platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    // The context has a queue of its own, so its objects are used inside this block, and the test
    // waits for it. An ASSERT in here leaves the block only.
    reader->performAndWait([&] {
        QMUserNotification* stored = QMUserNotification::fetchNotification(QStringLiteral("n1"), *reader);
        ASSERT_NE(stored, nullptr);
        EXPECT_TRUE(stored->readDate().isValid());
        EXPECT_TRUE(stored->seenDate().isValid());
        const QList<QMSyncRequest*> requests
            = QMSyncRequest::fetchRequests(QMSyncRequestKind::notificationMarkAsRead, std::nullopt, *reader);
        // Exactly one: a click that queued the request twice would fail.
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests.first()->decodeMetadata<NotificationMarkAsReadRequest>()->notificationIDs,
            QStringList { QStringLiteral("n1") });
    });
}

// The notifications list with an unread and a read notification, dark, at
// 2x and in a large font: every text has its room and reads against its
// row, the selected one too.
TEST(QMXMainToolbarWindow, the_notifications_list_reads_well_dark_at_2x_and_with_a_large_font)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    QMManagedObjectContext& context = store.context();
    QMJournal* journal = QMJournal::defaultJournalInContext(context);
    journal->setSyncJournalID(QStringLiteral("J1"));
    auto* info = QMSharedJournalInfo::insertInManagedObjectContext(&context);
    journal->setSharedJournalInfo(info);
    auto* ada = QMParticipant::insertInManagedObjectContext(&context);
    ada->setUserID(QStringLiteral("U1"));
    ada->setName(QStringLiteral("Ada"));
    info->addParticipantSetObject(ada);
    // One notification an hour old that stays unread and one thirty hours old that is marked as
    // read, so the list shows both kinds of row.
    for (const auto& [id, hoursAgo] : { std::pair("n1", 1), std::pair("n2", 30) }) {
        QMUserNotification* added = QMUserNotification::insertInManagedObjectContext(&context);
        added->setNotificationID(QString::fromLatin1(id));
        added->setEvent(QStringLiteral("shared_journal_entry_added"));
        added->setMetadata(QStringLiteral(R"({"journal_id":"J1","user_id":"U1"})"));
        added->setCreationDate(QDateTime::currentDateTimeUtc().addSecs(-3600 * hoursAgo));
        if (hoursAgo > 1)
            added->markAsReadIfNeeded(QDateTime::currentDateTimeUtc());
    }
    ASSERT_TRUE(context.save().ok());
    for (const DesktopLook& look : otherLooks) {
        SCOPED_TRACE(look.name);
        // Declared before the window, so the window is built under the look and destroyed before
        // the look ends.
        const DesktopLookScope scope(look);
        ToolbarWindow shown;
        ASSERT_TRUE(showAndActivate(shown.controller.window()));
        QMXNotificationsToolbarItem* item = shown.toolbar.notificationsItem();
        // Opened directly: this test is about how the list is drawn, not about the click.
        item->togglePopover();
        ASSERT_TRUE(waitUntil([&] { return item->popover() && item->popover()->isShown(); }));
        QListWidget* rows = item->listController()->listWidget();
        ASSERT_TRUE(waitUntil([&] { return rows->isVisible() && rows->count() == 2; }));
        QWidget* window = item->popover()->popoverWindow();
        // The popover's picture once it stops changing (it may still be opening).
        const QImage picture
            = settledImage([&] { return renderedAt(window, look.ratio, window->palette().color(QPalette::Window)); });
        const Screenshot shot = saveScreenshot(
            picture, screenshotArea, QStringLiteral("notifications-") + QString::fromLatin1(look.name));
        EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
        EXPECT_TRUE(cutTextsIn(window).isEmpty()) << cutTextsIn(window).join(u'\n').toStdString();
        // A copy whose ratio is set to 1, so that its coordinates are plain pixels. The picture
        // saved above keeps its own ratio.
        QImage flat = picture;
        flat.setDevicePixelRatio(1);
        for (int row = 0; row < rows->count(); ++row) {
            // Inside the selection's edge, which is drawn as a frame of its own.
            const QRect visual = rows->visualItemRect(rows->item(row)).adjusted(3, 3, -3, -3);
            // The row is measured in widget units and the picture in pixels. At a ratio of 2 a row
            // at 0, 40 of 300 by 60 becomes the area at 0, 80 of 600 by 120.
            const QRect area(
                rows->viewport()->mapTo(window, visual.topLeft()) * look.ratio, visual.size() * look.ratio);
            QStringList weak;
            for (const TextRun& run : textRunsIn(flat, area)) {
                // Weak runs are gathered first, so that a failure names each one in the row and
                // not just the first.
                if (run.ratio < 4.5)
                    weak.append(describeRun(run));
            }
            EXPECT_TRUE(weak.isEmpty()) << "row " << row << ":\n" << weak.join(u'\n').toStdString();
        }
        // The first row, unread and selected, keeps a mark that stands out
        // from the selection.
        auto* marker = rows->itemWidget(rows->item(0))->findChild<QLabel*>(QStringLiteral("unreadMarker"));
        ASSERT_NE(marker, nullptr);
        const QImage dot = marker->pixmap().toImage();
        ASSERT_FALSE(dot.isNull()) << "no mark on the unread row";
        // The middle of the mark has its full colour; at the edge it could be blended or
        // transparent.
        const QColor mark = dot.pixelColor(dot.width() / 2, dot.height() / 2);
        EXPECT_GE(platform::contrastRatio(mark, rows->palette().color(QPalette::Highlight)), 3.0)
            << mark.name().toStdString();
        // Closed before the window goes, so that the next look starts with a popover of its own.
        item->popover()->close();
    }
}

} // namespace toolbar_window_test
