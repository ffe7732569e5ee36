// The journal picker's rows built from the store: visible journals only,
// the "All Entries" row and its count, the preselection, option flags,
// copies that keep the selection, and the count-updated block.

#include "QMXKit/Pickers/QMXJournalPickerListModel.h"
#include "QMXKit/Pickers/QMXJournalPickerOption.h"
#include "QMXKit/Pickers/QMXJournalPickerViewModel.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>

#include <gtest/gtest.h>

namespace journal_picker_model_test {

// Sets up journals and entries in a test store and checks the rows, counts and selection that the
// picker's models derive from them. Tests that need journals insert them through the fixture, save
// the main context and then build a view model or single options from it. The view model turns
// visible journals into options in sort order, which the tests read back as names, counts and
// indexes. Options are compared as objects, so the copy test looks at pointers besides names. The
// count-block test uses no store and depends on the event loop, because the block runs after the
// setter returns.
class QMXJournalPickerModelTest : public testing::Test {
protected:
    // Nothing is saved here, so a test saves once after its last insert or change. The entries are
    // tied to the journal through setJournal alone, and the option's count must find them through
    // that relation.
    QMJournal* makeJournal(const QString& name, int sortOrder, int entries, bool hidden = false)
    {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&store.mainContext());
        journal->setName(name);
        journal->setSortOrderValue(sortOrder);
        journal->setHiddenValue(hidden);
        for (int i = 0; i < entries; ++i)
            QMEntry::insertInManagedObjectContext(&store.mainContext())->setJournal(journal);
        return journal;
    }
    static QStringList names(const QList<QMXJournalPickerOptionPtr>& options)
    {
        QStringList listed;
        for (const QMXJournalPickerOptionPtr& option : options)
            listed.append(option->name());
        return listed;
    }

    // The framework constructs a new fixture for each test, so journals and entries from one test
    // cannot add to the counts of another. Journal pointers handed out by makeJournal must not be
    // used after it is gone.
    QMTestStore store;
};

} // namespace journal_picker_model_test

using namespace journal_picker_model_test;

TEST_F(QMXJournalPickerModelTest, rows_selection_and_counts_from_the_store)
{
    // Work is created after Travel and follows it in the alphabet, but has the lower sort order (1
    // against 2). The expected order Work, Travel can therefore come from the sort order alone.
    // Secret has the lowest value, 0, and would lead the list if hidden journals were let in.
    QMJournal* travel = makeJournal(QStringLiteral("Travel"), 2, 3);
    QMJournal* work = makeJournal(QStringLiteral("Work"), 1, 2);
    QMJournal* secret = makeJournal(QStringLiteral("Secret"), 0, 5, true);
    QMTestStore::save(store.mainContext());

    struct Case {
        const char* name;
        QList<QMJournal*> selected;
        bool includeAll;
        QStringList rows;
        QStringList chosen;
    };
    // The fourth case passes travel before work and expects Work before Travel, so the chosen
    // options come out in row order, not in the order given. In the last case the selected journal
    // has no row, and the selection stays empty instead of falling to another row.
    const Case cases[] = {
        { "all row chosen when nothing is", {}, true, { "All Entries", "Work", "Travel" }, { "All Entries" } },
        { "a chosen journal leaves the all row out", { travel }, true, { "All Entries", "Work", "Travel" },
            { "Travel" } },
        { "no all row, nothing chosen", {}, false, { "Work", "Travel" }, {} },
        { "several chosen, in list order", { travel, work }, false, { "Work", "Travel" }, { "Work", "Travel" } },
        { "a hidden journal selects nothing", { secret }, false, { "Work", "Travel" }, {} },
    };
    for (const Case& c : cases) {
        const QMXJournalPickerViewModel model
            = QMXJournalPickerViewModel::viewModelWithContext(store.mainContext(), c.selected, c.includeAll);
        EXPECT_EQ(names(model.options()), c.rows) << c.name;
        EXPECT_EQ(names(model.selectedOptions()), c.chosen) << c.name;
        if (c.includeAll) {
            // Travel's 3 entries and Work's 2 make 5. Counting Secret as well would give 10.
            EXPECT_EQ(model.options().first()->count(), 5u) << "the hidden journal's entries are not counted";
            EXPECT_FALSE(model.options().first()->showCount());
            EXPECT_EQ(model.allEntriesIndex(), 0);
        } else {
            // Without the row there is no index to give, and -1 says so; callers must test for it
            // before using the value as a row.
            EXPECT_EQ(model.allEntriesIndex(), -1);
        }
    }
    const QMXJournalPickerViewModel model
        = QMXJournalPickerViewModel::viewModelWithContext(store.mainContext(), {}, false);
    // With no "All Entries" row the journals start at index 0: Work with 2 entries, then Travel
    // with 3.
    EXPECT_EQ(model.options().at(0)->count(), 2u);
    EXPECT_EQ(model.options().at(1)->count(), 3u);
    EXPECT_EQ(model.journalForOption(model.options().at(1).get()), travel);
}

TEST_F(QMXJournalPickerModelTest, an_empty_store_has_only_the_all_row_chosen_with_no_count)
{
    const QMXJournalPickerViewModel model
        = QMXJournalPickerViewModel::viewModelWithContext(store.mainContext(), {}, true);
    ASSERT_EQ(model.options().size(), 1);
    EXPECT_EQ(model.options().first()->name(), QStringLiteral("All Entries"));
    EXPECT_EQ(model.options().first()->count(), 0u);
    // The "All Entries" option stands for no journal, so a null result is a normal answer for it
    // and not a failed lookup.
    EXPECT_EQ(model.journalForOption(model.options().first().get()), nullptr);
    // The row is preselected even though there is no journal beside it, because nothing was passed
    // as selected.
    EXPECT_EQ(model.selectedIndexes(), std::vector<int>({ 0 }));
}

TEST_F(QMXJournalPickerModelTest, option_flags_follow_the_journal)
{
    QMJournal* hidden = makeJournal(QStringLiteral("Hidden"), 0, 1, true);
    QMJournal* encrypted = makeJournal(QStringLiteral("Vault"), 1, 0);
    // The flags are set after the insert, so the save has to follow them, not just makeJournal.
    encrypted->setWantsEncryptionValue(true);
    QMJournal* placeholder = makeJournal(QStringLiteral("Locked"), 2, 0);
    placeholder->setPlaceholderForEncryptedJournalValue(true);
    QMTestStore::save(store.mainContext());

    struct Case {
        QMJournal* journal;
        bool checked;
        bool showCount;
        bool encrypted;
    };
    // Checked is the reverse of hidden. The count is shown for the encrypted journal, but neither
    // for the hidden one nor for the placeholder. The placeholder also reads as not encrypted:
    // that flag follows the wish for encryption, which was set on Vault alone.
    const Case cases[]
        = { { hidden, false, false, false }, { encrypted, true, true, true }, { placeholder, true, false, false } };
    for (const Case& c : cases) {
        const QMXJournalPickerOptionPtr option = QMXJournalPickerOption::optionWithJournal(c.journal);
        ASSERT_NE(option, nullptr);
        EXPECT_EQ(option->isChecked(), c.checked) << qPrintable(c.journal->name());
        EXPECT_EQ(option->showCount(), c.showCount) << qPrintable(c.journal->name());
        EXPECT_EQ(option->isEncrypted(), c.encrypted) << qPrintable(c.journal->name());
        EXPECT_EQ(option->representedObject(), c.journal);
        EXPECT_EQ(option->color(), c.journal->color());
    }
    // The count is filled in even where showCount is false, so a hidden journal still reports its
    // 1 entry.
    EXPECT_EQ(QMXJournalPickerOption::optionWithJournal(hidden)->count(), 1u);
    EXPECT_EQ(QMXJournalPickerOption::optionWithJournal(nullptr), nullptr);
}

TEST_F(QMXJournalPickerModelTest, a_copy_selects_its_own_options)
{
    makeJournal(QStringLiteral("A"), 0, 0);
    QMJournal* b = makeJournal(QStringLiteral("B"), 1, 0);
    QMTestStore::save(store.mainContext());
    const QMXJournalPickerViewModel source
        = QMXJournalPickerViewModel::viewModelWithContext(store.mainContext(), { b }, false);
    const QMXJournalPickerViewModel copied = source.copy();
    ASSERT_EQ(copied.selectedOptions().size(), 1);
    // Copying makes new option objects, so the selection has to be moved over to the new ones. If
    // it kept the source's pointers, an identity lookup in the copied rows would find nothing.
    EXPECT_EQ(copied.selectedOptions().first(), copied.options().at(1));
    EXPECT_NE(copied.selectedOptions().first(), source.options().at(1)) << "options are compared by identity";
    EXPECT_EQ(copied.selectedIndexes(), std::vector<int>({ 1 }));

    // A selection of a foreign option selects no row.
    QMXJournalPickerViewModel foreign
        = QMXJournalPickerViewModel::viewModelWithOptions(copied.options(), { source.options().at(1) });
    // The foreign option has the same name as row 1 but is a different object, so it matches no
    // row. Copying the model then has nothing to carry over, and the selection stays empty.
    EXPECT_TRUE(foreign.selectedIndexes().empty());
    EXPECT_TRUE(foreign.copy().selectedOptions().isEmpty());
}

TEST(QMXJournalPickerOption, the_count_block_runs_later_on_the_main_queue_and_is_not_copied)
{
    auto option = QMXJournalPickerOption::create();
    option->setCount(4);
    EXPECT_EQ(option->count(), 4u) << "without a block the count is only stored";

    QList<quint64> heard;
    // The block gets the option as its argument and reads the count when it runs. It captures the
    // list by reference, so the list must outlive any block still waiting in the event loop.
    option->setCountUpdated([&heard](QMXJournalPickerOption& updated) { heard.append(updated.count()); });
    option->setCount(9);
    EXPECT_TRUE(heard.isEmpty()) << "the block is scheduled, not called inside the setter";
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, QList<quint64>({ 9 }));

    const QMXJournalPickerOptionPtr copied = option->copy();
    // A copy takes the count but not the block, so setting a count on it does not call back to the
    // original's listener.
    EXPECT_FALSE(copied->countUpdated());
    EXPECT_EQ(copied->count(), 9u);

    // An option gone before the block runs is never called.
    option->setCount(10);
    // The copy is a separate object, so this lets go of the last reference held here while a block
    // for 10 is still waiting. That waiting block must not keep the option alive, or 10 would be
    // heard.
    option.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, QList<quint64>({ 9 }));
}

TEST_F(QMXJournalPickerModelTest, the_list_model_passes_the_item_model_checks)
{
    makeJournal(QStringLiteral("A"), 0, 2);
    makeJournal(QStringLiteral("B"), 1, 0);
    QMTestStore::save(store.mainContext());
    const QMXJournalPickerViewModel model
        = QMXJournalPickerViewModel::viewModelWithContext(store.mainContext(), {}, true);
    QMXJournalPickerListModel list;
    // Attached before the options are set, so the tester sees the change from no rows to three and
    // later back to none. In fatal mode a broken model signal ends the test program at once.
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    list.setOptions(model.options());
    ASSERT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.data(list.index(1), Qt::DisplayRole).toString(), QStringLiteral("A"));
    EXPECT_EQ(list.data(list.index(1), QMXJournalPickerListModel::CountRole).toULongLong(), 2u);
    // An invalid value, not 0, tells the view to draw no count for "All Entries". Journal B, with
    // no entries, is a different case from this.
    EXPECT_FALSE(list.data(list.index(0), QMXJournalPickerListModel::CountRole).isValid());
    EXPECT_FALSE(list.data(list.index(0), QMXJournalPickerListModel::HasJournalRole).toBool());
    EXPECT_EQ(list.data(list.index(2), Qt::SizeHintRole).toSize().height(), 40);
    list.setOptions({});
    EXPECT_EQ(list.rowCount(), 0);
}
