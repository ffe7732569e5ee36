// The recent prompts list: which days it lists and in which order, how an
// answered row looks, its context menu, and the entry a click or Return
// starts (saved, counted, opened where the preference says).

#include "Quillmark/Templates/QMXRecentPromptsViewController.h"

#include "Quillmark/Windows/tests/FakeManagedWindows.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/entities/Templates/QMPrompt.h"
#include "core/entities/Templates/QMPromptSchedule.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

namespace recent_prompts_test {

// Lists scheduled prompts in a real view and checks its rows, its context menu and the entries it
// starts. Each test gets its own data model, installed as the shared one, and the previous model
// comes back at the end. A test schedules and answers prompts in the main context, where the
// helpers save at once, and then calls open() to build the list. Journal and entry windows are
// fakes that write to a shared log, so a test reads from the log where an entry was opened.
class QMXRecentPromptsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kept for TearDown, because the shared model outlives a single test.
        previous = QMDataModel::sharedDataModel();
        model = std::make_shared<QMDataModel>();
        // Static, so the number goes on rising from test to test and no two share a store path:
        // the first gets recent-prompts-1, the next recent-prompts-2.
        static std::atomic<int> serial = 0;
        // A failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(
            model->prepareStoreAtURL(QUrl::fromLocalFile(QStringLiteral("/dev/null/recent-prompts-%1").arg(++serial)))
                .ok());
        QMDataModel::setSharedDataModel(model);
        // The preference is shared by the whole process. It is set here and again in TearDown, so
        // a test that turns it on does not affect the next one.
        QMXPrefs::s().setShouldOpenEntryInNewWindow(false);
        filter = QMFilteredEntriesResultsController::create(&context());
        filter->addServicePlugin(QMFilteredEntriesSelection::create());
        useFakeWindows(QMXWindowManager::shared(), context(), log, ready);
    }
    // The order matters: the list goes before the filter it uses, and the windows close before
    // settle(), so work queued by closing them runs while this test's model is still the shared
    // one.
    void TearDown() override
    {
        list.reset();
        QMXWindowManager& manager = QMXWindowManager::shared();
        manager.removeAllControllers();
        manager.setJournalWindowFactory({});
        manager.setEntryWindowFactory({});
        settle();
        filter.reset();
        QMDataModel::setSharedDataModel(previous);
        QMXPrefs::s().setShouldOpenEntryInNewWindow(false);
    }

    platform::ManagedObjectContext& context() { return model->mainContext(); }
    static void settle()
    {
        // Queued work can post events, and events can queue more work. Three rounds let such a
        // short chain finish; a longer one would need more.
        for (int i = 0; i < 3; ++i) {
            platform::DispatchQueue::drainMainQueue();
            QApplication::processEvents();
        }
    }
    // A prompt scheduled `daysAgo` days before today.
    QMPrompt* schedule(int daysAgo, const QString& text)
    {
        QMPrompt* prompt = QMPrompt::insertInManagedObjectContext(&context());
        prompt->setId(QStringLiteral("P-%1").arg(daysAgo));
        prompt->setContent(text);
        QMPromptSchedule* made = QMPromptSchedule::insertInManagedObjectContext(&context());
        made->setId(QStringLiteral("S-%1").arg(daysAgo));
        // The day is stored as text and taken from the local date, so the list and the test must
        // agree on the local calendar day.
        made->setDate(QMClock::currentDateLocal().date().addDays(-daysAgo).toString(QStringLiteral("yyyy-MM-dd")));
        made->setPrompt(prompt);
        saveIfPossible(context());
        return prompt;
    }
    // Each call adds one more entry for the prompt, so calling it three times gives three answers.
    QMEntry* answer(QMPrompt* prompt)
    {
        QMEntry* entry = QMEntry::entryFromPrompt(prompt, nullptr, context());
        saveIfPossible(context());
        return entry;
    }
    QMXRecentPromptsViewController& open()
    {
        list.reset(QMXRecentPromptsViewController::controller());
        // The list gets the same filter the tests inspect, which is how a selection made from the
        // context menu can be read back.
        list->setFilter(filter);
        list->view()->show();
        // The window has to be on screen, since isVisible() is false for a child of a hidden
        // window and the click tests need laid-out rows.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(list->view()));
        settle();
        return *list;
    }
    QStringList rowTexts() const
    {
        QStringList texts;
        for (int row = 0; row < list->numberOfRows(); ++row)
            texts.append(list->cellAtRow(row)->promptLabel()->text());
        return texts;
    }
    int entriesOf(QMPrompt* prompt)
    {
        return int(QMEntryQueries::entriesCreatedWithPromptID(prompt->id(), context()).size());
    }

    std::shared_ptr<QMDataModel> previous;
    std::shared_ptr<QMDataModel> model;
    std::shared_ptr<QMFilteredEntriesResultsController> filter;
    std::shared_ptr<FakeWindowLog> log = std::make_shared<FakeWindowLog>();
    std::shared_ptr<bool> ready = std::make_shared<bool>(true);
    std::unique_ptr<QMXRecentPromptsViewController> list;
};

TEST_F(QMXRecentPromptsTest, lists_the_last_ten_days_newest_first)
{
    // Scheduled out of order, so the sorting is tested too. Today counts as the first of the ten
    // days, which makes nine days ago the last one listed and leaves ten days ago out.
    schedule(9, QStringLiteral("Nine days ago"));
    schedule(10, QStringLiteral("Ten days ago"));
    schedule(0, QStringLiteral("Today"));
    schedule(2, QStringLiteral("Two days ago"));
    open();
    EXPECT_EQ(rowTexts(),
        (QStringList { QStringLiteral("Today"), QStringLiteral("Two days ago"), QStringLiteral("Nine days ago") }));
    for (int row = 0; row < list->numberOfRows(); ++row) {
        EXPECT_EQ(list->cellAtRow(row)->delegate(), list.get());
        EXPECT_EQ(list->cellAtRow(row)->objectName(), QStringLiteral("QMXRecentPromptCell"));
        EXPECT_GT(list->cellAtRow(row)->height(), 10) << "the row has room for its text";
    }
}

TEST_F(QMXRecentPromptsTest, an_answered_row_is_half_opaque_with_a_check_mark)
{
    answer(schedule(0, QStringLiteral("What went well?")));
    schedule(1, QStringLiteral("What surprised you?"));
    open();
    const struct {
        int row;
        bool answered;
        double alpha;
    } rows[] = { { 0, true, 0.5 }, { 1, false, 1.0 } };
    for (const auto& r : rows) {
        QMXRecentPromptCellView* cell = list->cellAtRow(r.row);
        ASSERT_TRUE(cell) << r.row;
        EXPECT_EQ(cell->isAnswered(), r.answered) << r.row;
        EXPECT_EQ(cell->promptCheckImageView()->isVisible(), r.answered) << r.row;
        // The opacity sits in the text colour and is stored there as a whole number, so 0.5 may
        // not read back exactly: 128 of 255 gives 0.502, which the tolerance allows.
        EXPECT_NEAR(cell->promptLabel()->palette().color(QPalette::WindowText).alphaF(), r.alpha, 0.01) << r.row;
        EXPECT_EQ(cell->promptLabel()->font().pointSize(), 15) << r.row;
    }
}

TEST_F(QMXRecentPromptsTest, the_context_menu_offers_the_answers_only_of_an_answered_prompt)
{
    QMPrompt* answered = schedule(0, QStringLiteral("What went well?"));
    const QList<QMEntry*> answers { answer(answered), answer(answered), answer(answered) };
    schedule(1, QStringLiteral("What surprised you?"));
    open();

    // The caller owns the menu, hence the unique_ptr.
    std::unique_ptr<QMenu> unanswered(list->cellAtRow(1)->makeContextMenu());
    EXPECT_TRUE(unanswered->isEmpty()) << "nothing to show for an unanswered prompt";

    QMXRecentPromptCellView* cell = list->cellAtRow(0);
    std::unique_ptr<QMenu> menu(cell->makeContextMenu());
    EXPECT_EQ(menu->title(), QStringLiteral("Prompt Menu"));
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("View Entry"));
    EXPECT_EQ(menu->actions().at(1)->text(), QStringLiteral("Answer Again"));
    EXPECT_EQ(cell->promptEntries().size(), 3);

    // The first item selects the three answers in the journal window.
    menu->actions().at(0)->trigger();
    const std::shared_ptr<QMFilteredEntriesSelection> selection
        = QMFilteredEntriesSelection::selectionForFilter(*filter);
    ASSERT_TRUE(selection);
    // Compared as sets, because the order of the selected answers does not matter.
    EXPECT_EQ(selection->selected(), QSet<QMEntry*>(answers.begin(), answers.end()));

    // The second answers the prompt once more.
    menu->actions().at(1)->trigger();
    // Three answers from the start and one from the menu. There is no settle() before the count,
    // so the entry must exist by the time trigger() returns.
    EXPECT_EQ(entriesOf(answered), 4);
}

TEST_F(QMXRecentPromptsTest, a_click_or_return_starts_a_saved_entry_opened_where_the_preference_says)
{
    QMPrompt* today = schedule(0, QStringLiteral("What went well?"));
    QMPrompt* earlier = schedule(3, QStringLiteral("Who did you talk to?"));
    QMXWindowManager::shared().openNewWindowForJournal(nullptr);
    // Opening the journal window writes to the log as well. Clearing it leaves only what the click
    // causes.
    log->calls.clear();
    open();

    // A click on the second row: an entry for its prompt, in the default
    // journal window.
    InteractionTableView* table = list->promptsTableView();
    const QRect second = table->visualRect(table->model()->index(1, 0));
    QTest::mouseClick(list->cellAtRow(1), Qt::LeftButton, {}, QPoint(20, second.height() / 2));
    settle();
    ASSERT_EQ(entriesOf(earlier), 1);
    // value(0) gives null for an empty list, which the next line catches.
    QMEntry* made = QMEntryQueries::entriesCreatedWithPromptID(earlier->id(), context()).value(0);
    ASSERT_TRUE(made);
    // An object keeps a temporary id until its first save.
    EXPECT_FALSE(made->objectID().isTemporaryID()) << "saved";
    EXPECT_TRUE(made->markdownText().contains(QStringLiteral("Who did you talk to?")));
    // The whole log is compared, so this also proves that no separate entry window was opened.
    EXPECT_EQ(log->calls, QStringList { QStringLiteral("read ") + made->uuid() });

    // Return on the first row with the new-window preference on: its own
    // window. An answered prompt is answered again.
    answer(today);
    QMXPrefs::s().setShouldOpenEntryInNewWindow(true);
    log->calls.clear();
    table->setFocus();
    // Return acts on the current row, so the table needs both the focus and a current index before
    // the key is sent.
    table->setCurrentIndex(table->model()->index(0, 0));
    QTest::keyClick(table, Qt::Key_Return);
    settle();
    // One answer made above and one started by the key.
    EXPECT_EQ(entriesOf(today), 2);
    EXPECT_TRUE(log->calls.contains(QStringLiteral("entry window shown")))
        << log->calls.join(QLatin1String("; ")).toStdString();
}

} // namespace recent_prompts_test
