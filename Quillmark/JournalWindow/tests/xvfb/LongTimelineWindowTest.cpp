// The journal window on a journal longer than the timeline reads before it
// first paints, on a real X server: the newest rows come first and the
// rest below them once painted; End, a real key, then reaches the oldest
// entry, and Delete there sends that very entry to the Trash in the store
// file.

#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/JournalWindow/QMXJournalContentsViewController.h"
#include "Quillmark/Shell/QMXJournalWindow.h"
#include "Quillmark/Shell/QMXWindowWiring.h"
#include "Quillmark/Timeline/QMXTimeLineViewController.h"
#include "Quillmark/Timeline/QMXTimelineModel.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/Controls/InteractionTableView.h"
#include "QMXKit/EntryActions/QMXDeleteEntriesConfirmationAlert.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/DataModel/QMDataModel.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"

#include "platform/ui/testing/XvfbSupport.h"

#include <QApplication>
#include <QSet>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace platform::uitest;

namespace long_timeline_window_test {

constexpr int kEntries = 300;

// Whether the store file holds the entry in the Trash; none when it holds no such entry.
std::optional<bool> storedInTrash(const QString& uuid)
{
    auto opened = QMDataModel::prepareReadOnlyBaseContextWithStoreURL(QMDataModel::sharedDataModel()->storeURL());
    if (!opened)
        return std::nullopt;
    const std::shared_ptr<QMDataModel> model = *opened;
    std::optional<bool> inTrash;
    if (QMEntry* entry = QMEntryQueries::entryForUUID(uuid, model->mainContext()))
        inTrash = entry->inTrashJournal();
    model->tearDown();
    return inTrash;
}

// The journal window as the program makes it, closed again whatever the
// test's outcome.
class LongTimelineWindow : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        if (journalWindow)
            journalWindow->window()->close();
        journalWindow.reset();
        // The controller goes with the next turn of the loop, before the store.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    journalwindowtest::SharedStore store;
    std::unique_ptr<QMXJournalWindow> journalWindow;
};

TEST_F(LongTimelineWindow, end_reaches_the_oldest_entry_and_delete_sends_it_to_the_trash_in_the_store)
{
    QM_REQUIRE_XVFB();
    QMManagedObjectContext& context = store.context();
    QMJournal* journal = QMJournal::defaultJournalInContext(context);
    // One entry a day back from 1 June 2024, August 2023 to June 2024.
    QMEntry* oldest = nullptr;
    QSet<int> months;
    for (int day = 0; day < kEntries; ++day) {
        const QDate date = QDate(2024, 6, 1).addDays(-day);
        months.insert(date.year() * 100 + date.month());
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setJournal(journal);
        entry->setMarkdownText(QStringLiteral("# Tide log %1\nLow water at the pier.").arg(day));
        entry->setCreationDate(QDateTime(date, QTime(8, 0), QTimeZone::utc()), QTimeZone::utc());
        oldest = entry;
    }
    ASSERT_TRUE(context.save().ok());
    const QString oldestUUID = oldest->uuid();

    QMXWindowWiring::installWindowOpeners();
    QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
    QMXPrefs::sharedPrefs().setTimelineScrollPosition(0);
    QMXPrefs::sharedPrefs().setOpenEntryIDs(std::nullopt);
    journalWindow = std::make_unique<QMXJournalWindow>(new MainWindowController(nullptr));
    journalWindow->applyDefaults();
    journalWindow->setSaveDefaultsOnClose(false);
    QWidget* window = journalWindow->window();
    window->setGeometry(30, 40, 1100, 680);
    journalWindow->showWindow();
    ASSERT_TRUE(showAndActivate(window));
    JournalWindowRootViewController* root = journalWindow->controller()->rootViewController();
    QMXTimeLineViewController* timeline = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            timeline = root->journalContents()->timeline();
            return timeline && timeline->model() && timeline->model()->rowCount() > 0;
        },
        30000))
        << "the timeline shows no rows";
    ASSERT_EQ(months.size(), 11);
    const int rows = kEntries + int(months.size());
    // Every entry and a header for each month, once painted.
    ASSERT_TRUE(waitUntil([&] { return timeline->model()->rowCount() == rows; }, 30000))
        << "the timeline still lists " << timeline->model()->rowCount() << " rows";

    // A click on the newest entry, then End: the last row, the oldest entry.
    InteractionTableView* table = timeline->table();
    const QRect newest = table->visualRect(timeline->model()->index(1));
    ASSERT_TRUE(journalwindowtest::clickAt(table->viewport()->mapToGlobal(newest.center())));
    ASSERT_TRUE(waitUntil([&] { return table->hasFocus() && table->selectionModel()->isRowSelected(1, {}); }))
        << "the click chose no row";
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("End")));
    ASSERT_TRUE(waitUntil([&] { return root->entryDisplayController()->entry() == oldest; }))
        << "End did not reach the oldest entry";
    EXPECT_EQ(table->currentIndex().row(), rows - 1);

    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Delete")));
    // The first trash asks once; Return takes its default, Move to Trash.
    const auto asking = [] {
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* alert = qobject_cast<QMXDeleteEntriesConfirmationAlert*>(widget); alert && alert->isVisible())
                return true;
        return false;
    };
    ASSERT_TRUE(waitUntil([&] { return asking() || oldest->inTrashJournal(); })) << "Delete did nothing";
    if (asking()) {
        ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Return")));
    }
    EXPECT_TRUE(waitUntil([&] { return storedInTrash(oldestUUID) == true; }))
        << "the store file does not have the oldest entry in the Trash";
}

} // namespace long_timeline_window_test
