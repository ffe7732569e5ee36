#pragma once
// The rows of a journal window's sidebar and the pure rules over them: the
// order the rows are built in, which rows a proposed selection keeps, and
// where a dragged journal row may land. The sidebar controller feeds them
// the store's journals and sign-in facts.

#include <QList>
#include <QSet>

class QMJournal;

struct QMXSideMenuRowContents {
    enum class Kind {
        journal,
        separator,
        allEntries,
        newJournal,
        settings,
        trash,
        today,
        onThisDay,
        signIn,
        syncStatus
    };

    Kind kind = Kind::separator;
    // Only for journal rows.
    QMJournal* journal = nullptr;

    static QMXSideMenuRowContents of(Kind kind) { return { kind, nullptr }; }
    static QMXSideMenuRowContents forJournal(QMJournal* journal) { return { Kind::journal, journal }; }

    // Same kind; journal rows also the same journal.
    bool operator==(const QMXSideMenuRowContents& other) const
    {
        return kind == other.kind && (kind != Kind::journal || journal == other.journal);
    }

    // Rows whose row view shows the source-list selection highlight.
    bool showsSelectionHighlight() const
    {
        return kind == Kind::journal || kind == Kind::allEntries || kind == Kind::trash;
    }
    // Rows a selection may hold at all.
    bool isSelectable() const
    {
        return kind != Kind::settings && kind != Kind::separator && kind != Kind::newJournal
            && kind != Kind::syncStatus;
    }
};

using QMXSideMenuRows = QList<QMXSideMenuRowContents>;

// Today, On This Day, separator, All Entries (two or more journals), the
// journals in the given order, New Journal, separator, Trash, Settings, then
// a separator before Sign In (when nobody is signed in) and the sync status
// (unless the user opted out of sync), when either of those is there.
QMXSideMenuRows QMXBuildSideMenuRows(const QList<QMJournal*>& visibleJournals, bool signedIn, bool optedOutOfSync);

// The journals of the journal rows, in row order.
QList<QMJournal*> QMXJournalsInRows(const QMXSideMenuRows& rows);
// The first row of that kind, or of that journal; -1 when none.
int QMXFirstRowOfKind(const QMXSideMenuRows& rows, QMXSideMenuRowContents::Kind kind);
int QMXFirstRowOfJournal(const QMXSideMenuRows& rows, const QMJournal* journal);

// What a proposed selection becomes: unselectable rows drop out, All
// Entries and Trash leave any multiple selection, and a proposal with no
// selectable row keeps `current`.
QSet<int> QMXSideMenuSelectionForProposal(
    const QMXSideMenuRows& rows, const QSet<int>& proposed, const QSet<int>& current);

// Where a dragged journal may go: above a row from the first journal row to
// the row after the last one. -1 refuses the drop.
int QMXSideMenuJournalDropRow(const QMXSideMenuRows& rows, int proposedRow);

// The order of `journals` after moving the one at `from` to the drop above
// table row `dropRow`, with the journal rows starting at `firstJournalRow`.
QList<QMJournal*> QMXReorderedJournals(QList<QMJournal*> journals, int from, int dropRow, int firstJournalRow);
