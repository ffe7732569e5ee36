// The journal context menu and its sort submenu: the sort submenu only for
// exactly one journal, the journal a new entry goes to, and sorting.

#include "JournalWindowTestSupport.h"

#include "Quillmark/JournalWindow/QMXContextualJournalMenu.h"
#include "Quillmark/JournalWindow/QMXSortJournalMenu.h"

#include <QAction>

using namespace journalwindowtest;

using QMXContextualJournalMenuTest = JournalWindowFixture;

TEST_F(QMXContextualJournalMenuTest, the_sort_submenu_is_offered_for_exactly_one_journal)
{
    struct Case {
        const char* name;
        QSet<QMJournal*> journals;
        bool sortOffered;
    };
    const QList<Case> cases = {
        { "one journal", { work }, true },
        { "two journals", { work, home }, false },
        { "no journal", {}, false },
    };
    for (const Case& c : cases) {
        QMXContextualJournalMenu menu(c.journals);
        EXPECT_EQ(menu.sortMenu() != nullptr, c.sortOffered) << c.name;
        QStringList titles;
        for (QAction* action : menu.actions()) {
            if (!action->isSeparator())
                titles.append(action->text());
        }
        EXPECT_EQ(titles.contains(QStringLiteral("Sort By")), c.sortOffered) << c.name;
        EXPECT_TRUE(titles.contains(QStringLiteral("New Entry"))) << c.name;
    }
}

TEST_F(QMXContextualJournalMenuTest, sorting_changes_and_saves_the_one_journal)
{
    QMXContextualJournalMenu menu({ home });
    QMXSortJournalMenu* sort = menu.sortMenu();
    ASSERT_TRUE(sort);
    EXPECT_TRUE(sort->entryDateItem()->isChecked());
    EXPECT_FALSE(sort->editDateItem()->isChecked());
    sort->editDateItem()->trigger();
    EXPECT_EQ(home->sortModeValue(), JournalSortMode::editDate);
    EXPECT_NE(work->sortModeValue(), JournalSortMode::editDate);
    EXPECT_TRUE(sort->editDateItem()->isChecked());
    EXPECT_FALSE(context().hasChanges()) << "saved";
    sort->entryDateItem()->trigger();
    EXPECT_EQ(home->sortModeValue(), JournalSortMode::entryDate);
}

TEST_F(QMXContextualJournalMenuTest, new_entries_go_to_the_journal_or_for_all_journals_to_the_default_one)
{
    QMXContextualJournalMenu single({ home });
    QMEntry* entry = single.handleAddEntry();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->journal(), home);
    EXPECT_FALSE(context().hasChanges());

    const QList<QMJournal*> visible = QMJournal::allVisibleJournalsInContext(context());
    QMXContextualJournalMenu all(QSet<QMJournal*>(visible.begin(), visible.end()));
    EXPECT_EQ(all.handleAddEntry()->journal(), QMJournal::defaultJournalInContext(context()));
    EXPECT_EQ(all.entries().size(), workEntries.size() + 1 + 1) << "every entry of the journals, fetched once";

    QMXContextualJournalMenu none({});
    EXPECT_EQ(none.handleAddEntry(), nullptr);
}
