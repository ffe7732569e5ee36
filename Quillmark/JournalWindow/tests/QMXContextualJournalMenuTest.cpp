// The journal context menu and its sort submenu: the items in order, the
// sort submenu only for exactly one journal, the journal a new entry goes
// to, sorting, the export and open-in submenus and the journal settings.

#include "JournalWindowTestSupport.h"

#include "Quillmark/JournalWindow/QMXContextualJournalMenu.h"
#include "Quillmark/JournalWindow/QMXSortJournalMenu.h"
#include "Quillmark/Preferences/QMXPrefsJournalsViewController.h"

#include "QMXKit/EntryActions/QMXMenuExportEntry.h"
#include "QMXKit/EntryActions/QMXMenuOpenWithEntry.h"
#include "QMXKit/PreferencesWindow/QMXPrefsWC.h"

#include <QAction>

using namespace journalwindowtest;

using QMXContextualJournalMenuTest = JournalWindowFixture;

// Builds the context menu straight from a set of journals and reads its items or triggers their
// actions, without ever popping it up. The fixture supplies the journals, the work entries and the
// store's context, and effects are checked on the journals, on new entries and on whether the
// context still has unsaved changes. The set's size steers much of what is expected: one journal,
// several, all visible ones or none.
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
        // The submenu object and the visible item are checked apart, so neither can be present
        // without the other.
        EXPECT_EQ(titles.contains(QStringLiteral("Sort By")), c.sortOffered) << c.name;
        EXPECT_TRUE(titles.contains(QStringLiteral("New Entry"))) << c.name;
    }
}

TEST_F(QMXContextualJournalMenuTest, sorting_changes_and_saves_the_one_journal)
{
    QMXContextualJournalMenu menu({ home });
    QMXSortJournalMenu* sort = menu.sortMenu();
    ASSERT_TRUE(sort);
    // The starting state matters: edit date has to be unchecked here, or the trigger below would
    // prove no change.
    EXPECT_TRUE(sort->entryDateItem()->isChecked());
    EXPECT_FALSE(sort->editDateItem()->isChecked());
    sort->editDateItem()->trigger();
    EXPECT_EQ(home->sortModeValue(), JournalSortMode::editDate);
    // The other journal keeps its mode, so the change reached only the one the menu was made for.
    EXPECT_NE(work->sortModeValue(), JournalSortMode::editDate);
    EXPECT_TRUE(sort->editDateItem()->isChecked());
    EXPECT_FALSE(context().hasChanges()) << "saved";
    // Back again, which shows that the same menu object goes on working after a first change.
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

    // A set holding every visible journal stands for "all journals", where no single one is the
    // obvious target, so the default journal is expected.
    const QList<QMJournal*> visible = QMJournal::allVisibleJournalsInContext(context());
    QMXContextualJournalMenu all(QSet<QMJournal*>(visible.begin(), visible.end()));
    EXPECT_EQ(all.handleAddEntry()->journal(), QMJournal::defaultJournalInContext(context()));
    // The two added are the entry made through `single` and the one made through `all` just above.
    // With 3 work entries the sum would be 5, so the list has to include entries created after the
    // menus were built.
    EXPECT_EQ(all.entries().size(), workEntries.size() + 1 + 1) << "every entry of the journals, fetched once";

    QMXContextualJournalMenu none({});
    // An empty set gives null and not an entry in the default journal, so callers have to check
    // the result.
    EXPECT_EQ(none.handleAddEntry(), nullptr);
}

TEST_F(QMXContextualJournalMenuTest, the_items_come_in_order_with_settings_export_and_open_in)
{
    // Separators become "-", so the comparison below covers the grouping as well as the order of
    // the items.
    const auto titles = [](const QMenu& menu) {
        QStringList shown;
        for (QAction* action : menu.actions())
            shown.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        return shown;
    };
    QMXContextualJournalMenu one({ work });
    EXPECT_EQ(titles(one),
        (QStringList { QStringLiteral("New Entry"), QStringLiteral("-"), QStringLiteral("Journal Settings"),
            QStringLiteral("Sort By"), QStringLiteral("-"), QStringLiteral("Open in New Window"), QStringLiteral("-"),
            QStringLiteral("Export"), QStringLiteral("Open In...") }));
    ASSERT_TRUE(one.exportMenu());
    EXPECT_EQ(one.exportItem()->menu(), one.exportMenu());
    ASSERT_TRUE(one.openWithMenu());
    const QList<QMEntry*> opened = one.openWithMenu()->entries();
    // Compared as sets, because the order of the entries is not what is tested.
    EXPECT_EQ(QSet<QMEntry*>(opened.begin(), opened.end()), QSet<QMEntry*>(workEntries.begin(), workEntries.end()));

    QMXContextualJournalMenu none({});
    EXPECT_TRUE(titles(none).contains(QStringLiteral("Export")));
    // With no journals the Export item stays in the menu but is disabled and has no submenu.
    // Open-in differs: its submenu has to exist even then, as the line below calls it directly,
    // and it is merely empty.
    EXPECT_EQ(none.exportMenu(), nullptr);
    EXPECT_FALSE(none.exportItem()->isEnabled()) << "nothing to export";
    EXPECT_TRUE(none.openWithMenu()->entries().isEmpty());
}

TEST_F(QMXContextualJournalMenuTest, several_journals_export_their_entries_outside_the_trash)
{
    QMJournal* trash = QMJournal::trashJournalInContext(context());
    QMEntry* trashed = makeEntry(trash, day2024(1, 5), QStringLiteral("Gone"));
    QMTestStore::save(context());
    // The trash is handed over explicitly beside an ordinary journal, so leaving its entry out has
    // to come from the export list and not from the choice of journals.
    QMXContextualJournalMenu menu({ work, trash });
    ASSERT_TRUE(menu.exportMenu());
    const QList<QMEntry*> exported = menu.entriesOutsideTrash();
    EXPECT_EQ(QSet<QMEntry*>(exported.begin(), exported.end()), QSet<QMEntry*>(workEntries.begin(), workEntries.end()));
    EXPECT_FALSE(exported.contains(trashed));
    EXPECT_TRUE(menu.entries().contains(trashed)) << "open-in still sees every entry of the journals";
}

TEST_F(QMXContextualJournalMenuTest, journal_settings_opens_the_journals_pane)
{
    // Two journals on purpose: unlike sorting, the settings item also works for more than one.
    QMXContextualJournalMenu several({ work, home });
    several.journalSettingsItem()->trigger();
    settle();
    QMXPrefsWC* window = QMXPrefsWC::shared();
    ASSERT_TRUE(window);
    // The cast gives null for a controller of another type, so the assertion proves which pane is
    // active and not just that the window exists.
    auto* pane = qobject_cast<QMXPrefsJournalsViewController*>(window->activeVC());
    ASSERT_TRUE(pane) << "the journals pane is shown";
    // The window comes from shared() and does not end with this test, so it is closed here and the
    // close is given time to take effect.
    window->close();
    settle();
}
