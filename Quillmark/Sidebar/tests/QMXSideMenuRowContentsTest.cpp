// The sidebar's row rules: rows from journals and sign-in facts, journal row equality, the
// selection rule, and where journals drop and reorder.
#include "Quillmark/Sidebar/QMXSideMenuRowContents.h"

#include <gtest/gtest.h>

namespace {

using Kind = QMXSideMenuRowContents::Kind;

// Gives distinct non-null addresses for n from 1 up: 1 becomes 0x1000, 2 becomes 0x2000. An n of 0
// would give a null pointer, which is why the loops and lists here start at 1.
QMJournal* fakeJournal(int n)
{
    // Only compared by address; never dereferenced by the row rules.
    return reinterpret_cast<QMJournal*>(quintptr(0x1000 * n));
}

// Reduces rows to their kinds in order. Which journal a row stands for is lost here, so the
// journals need a check of their own.
QList<Kind> kindsOf(const QMXSideMenuRows& rows)
{
    QList<Kind> kinds;
    for (const QMXSideMenuRowContents& row : rows)
        kinds.append(row.kind);
    return kinds;
}

} // namespace

TEST(QMXSideMenuRowContents, rows_follow_the_journals_and_the_sign_in_facts)
{
    // These two runs of rows are the same in each case below. What varies is the block of journals
    // between them and the tail after them.
    const QList<Kind> head { Kind::today, Kind::onThisDay, Kind::separator };
    const QList<Kind> middle { Kind::newJournal, Kind::separator, Kind::trash, Kind::settings };
    struct Case {
        const char* name;
        int journals;
        bool signedIn;
        bool optedOut;
        QList<Kind> expected;
    };
    // The tail follows two separate facts: Sign In shows while signed out, the sync status while
    // not opted out, and the separator before them goes when neither is left. All Entries appears
    // in the case with two journals and not in those with one or none.
    const QList<Case> cases {
        { "one journal, nobody signed in", 1, false, false,
            head + QList<Kind> { Kind::journal } + middle
                + QList<Kind> { Kind::separator, Kind::signIn, Kind::syncStatus } },
        { "no journals: New Journal follows the first separator", 0, true, false,
            head + middle + QList<Kind> { Kind::separator, Kind::syncStatus } },
        { "two journals bring All Entries", 2, true, false,
            head + QList<Kind> { Kind::allEntries, Kind::journal, Kind::journal } + middle
                + QList<Kind> { Kind::separator, Kind::syncStatus } },
        { "signed out and opted out: Sign In with its separator", 1, false, true,
            head + QList<Kind> { Kind::journal } + middle + QList<Kind> { Kind::separator, Kind::signIn } },
        { "signed in and opted out: neither row nor separator", 1, true, true,
            head + QList<Kind> { Kind::journal } + middle },
    };
    for (const Case& c : cases) {
        QList<QMJournal*> journals;
        for (int i = 1; i <= c.journals; ++i)
            journals.append(fakeJournal(i));
        const QMXSideMenuRows rows = QMXBuildSideMenuRows(journals, c.signedIn, c.optedOut);
        EXPECT_EQ(kindsOf(rows), c.expected) << c.name;
        // Compares the pointers in order, so swapped or repeated journal rows fail even though
        // their kinds match.
        EXPECT_EQ(QMXJournalsInRows(rows), journals) << c.name;
    }
}

TEST(QMXSideMenuRowContents, journal_rows_are_equal_only_for_the_same_journal)
{
    EXPECT_EQ(QMXSideMenuRowContents::forJournal(fakeJournal(1)), QMXSideMenuRowContents::forJournal(fakeJournal(1)));
    EXPECT_FALSE(
        QMXSideMenuRowContents::forJournal(fakeJournal(1)) == QMXSideMenuRowContents::forJournal(fakeJournal(2)));
    EXPECT_EQ(QMXSideMenuRowContents::of(Kind::separator), QMXSideMenuRowContents::of(Kind::separator));
    EXPECT_FALSE(QMXSideMenuRowContents::of(Kind::trash) == QMXSideMenuRowContents::of(Kind::settings));
}

TEST(QMXSideMenuRowContents, the_selection_rule)
{
    // 0 today, 1 on this day, 2 separator, 3 all entries, 4 A, 5 B, 6 new
    // journal, 7 separator, 8 trash, 9 settings, 10 separator, 11 sign in,
    // 12 sync status.
    const QMXSideMenuRows rows = QMXBuildSideMenuRows({ fakeJournal(1), fakeJournal(2) }, false, false);
    // The cases below name rows by number, so the layout is pinned first: 3 rows at the top, All
    // Entries and 2 journals, 4 rows from New Journal to Settings, and 3 at the end make 13.
    ASSERT_EQ(rows.size(), 13);
    struct Case {
        const char* name;
        QSet<int> proposed;
        QSet<int> current;
        QSet<int> expected;
    };
    // Rows that can't be selected are taken out first, and if that leaves nothing the current
    // selection stays: { 9 } over { 5 } gives { 5 }. All Entries and Trash hold only when alone.
    // Proposed together, { 3, 8 } gives an empty set and not the current { 3 }, so the two ways of
    // ending with nothing differ.
    const QList<Case> cases {
        { "a journal alone", { 4 }, { 3 }, { 4 } },
        { "two journals", { 4, 5 }, { 4 }, { 4, 5 } },
        { "All Entries added to journals drops out", { 3, 4 }, { 4 }, { 4 } },
        { "a journal added to Trash drops Trash", { 8, 5 }, { 8 }, { 5 } },
        { "All Entries and Trash together: nothing left of either", { 3, 8 }, { 3 }, {} },
        { "All Entries alone", { 3 }, { 4, 5 }, { 3 } },
        { "Trash alone", { 8 }, { 4 }, { 8 } },
        { "Settings keeps the selection", { 9 }, { 5 }, { 5 } },
        { "New Journal keeps the selection", { 6 }, { 4 }, { 4 } },
        { "a separator keeps the selection", { 2 }, { 4 }, { 4 } },
        { "the sync status keeps the selection", { 12 }, { 4 }, { 4 } },
        { "Today is selectable", { 0 }, { 4 }, { 0 } },
        { "Sign In is selectable", { 11 }, { 4 }, { 11 } },
        { "unselectable rows leave a multiple selection", { 4, 9, 2 }, { 4 }, { 4 } },
        { "rows outside the table are ignored", { 40 }, { 4 }, { 4 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(QMXSideMenuSelectionForProposal(rows, c.proposed, c.current), c.expected) << c.name;
}

TEST(QMXSideMenuRowContents, journals_drop_only_between_journal_rows)
{
    // 3 all entries, 4..6 journals, 7 new journal.
    const QMXSideMenuRows rows = QMXBuildSideMenuRows({ fakeJournal(1), fakeJournal(2), fakeJournal(3) }, true, true);
    struct Case {
        int proposed;
        int expected;
    };
    // A proposed row means the gap above it. That is why 7, the New Journal row, is accepted: it
    // is the gap below the last journal. The result is the row itself, or -1 for a refusal.
    for (const Case& c :
        QList<Case> { { 0, -1 }, { 3, -1 }, { 4, 4 }, { 5, 5 }, { 6, 6 }, { 7, 7 }, { 8, -1 }, { 11, -1 } })
        EXPECT_EQ(QMXSideMenuJournalDropRow(rows, c.proposed), c.expected) << "row " << c.proposed;
    // Without journals New Journal moves up to row 3, and the gap above it is refused because no
    // journal row borders it.
    EXPECT_EQ(QMXSideMenuJournalDropRow(QMXBuildSideMenuRows({}, true, true), 3), -1) << "no journal rows";
}

TEST(QMXSideMenuRowContents, reordering_journals)
{
    // The arguments after the list are the dragged journal's index in it, the row dropped above,
    // and the row of the first journal. The index counts from 0 while the drop is a table row: row
    // 7 less the first row 4 is gap 3, the one after the last journal.
    const QList<QMJournal*> abc { fakeJournal(1), fakeJournal(2), fakeJournal(3) };
    // Journal rows start at row 4.
    EXPECT_EQ(
        QMXReorderedJournals(abc, 0, 7, 4), (QList<QMJournal*> { fakeJournal(2), fakeJournal(3), fakeJournal(1) }))
        << "the first to after the last";
    EXPECT_EQ(
        QMXReorderedJournals(abc, 2, 4, 4), (QList<QMJournal*> { fakeJournal(3), fakeJournal(1), fakeJournal(2) }))
        << "the last to above the first";
    // Row 5 is gap 1, directly below the journal at index 0, so taking it out and putting it back
    // leaves the order as it was.
    EXPECT_EQ(QMXReorderedJournals(abc, 0, 5, 4), abc) << "just below itself: no change";
    EXPECT_EQ(
        QMXReorderedJournals(abc, 1, 4, 4), (QList<QMJournal*> { fakeJournal(2), fakeJournal(1), fakeJournal(3) }));
}
