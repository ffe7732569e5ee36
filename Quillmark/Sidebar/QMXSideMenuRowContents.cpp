// The sidebar's rows built from the store's journals and the sign-in facts, in their fixed order.
#include "Quillmark/Sidebar/QMXSideMenuRowContents.h"

using Kind = QMXSideMenuRowContents::Kind;

// The order here fixes the row numbers. With two journals, signed in and with sync on, All Entries
// is row 3, the journals 4 and 5, New Journal 6, Trash 8, Settings 9 and the sync status 11.
QMXSideMenuRows QMXBuildSideMenuRows(const QList<QMJournal*>& visibleJournals, bool signedIn, bool optedOutOfSync)
{
    QMXSideMenuRows rows { QMXSideMenuRowContents::of(Kind::today), QMXSideMenuRowContents::of(Kind::onThisDay),
        QMXSideMenuRowContents::of(Kind::separator) };
    if (visibleJournals.size() >= 2)
        rows.append(QMXSideMenuRowContents::of(Kind::allEntries));
    for (QMJournal* journal : visibleJournals)
        rows.append(QMXSideMenuRowContents::forJournal(journal));
    rows.append(QMXSideMenuRowContents::of(Kind::newJournal));
    rows.append(QMXSideMenuRowContents::of(Kind::separator));
    rows.append(QMXSideMenuRowContents::of(Kind::trash));
    rows.append(QMXSideMenuRowContents::of(Kind::settings));
    const bool showSignIn = !signedIn;
    const bool showSyncStatus = !optedOutOfSync;
    // The separator comes only when something follows it; signed in and opted out of sync, the
    // list ends at Settings.
    if (showSignIn || showSyncStatus)
        rows.append(QMXSideMenuRowContents::of(Kind::separator));
    if (showSignIn)
        rows.append(QMXSideMenuRowContents::of(Kind::signIn));
    if (showSyncStatus)
        rows.append(QMXSideMenuRowContents::of(Kind::syncStatus));
    return rows;
}

QList<QMJournal*> QMXJournalsInRows(const QMXSideMenuRows& rows)
{
    QList<QMJournal*> journals;
    for (const QMXSideMenuRowContents& row : rows) {
        if (row.kind == Kind::journal)
            journals.append(row.journal);
    }
    return journals;
}

int QMXFirstRowOfKind(const QMXSideMenuRows& rows, Kind kind)
{
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].kind == kind)
            return i;
    }
    return -1;
}

int QMXFirstRowOfJournal(const QMXSideMenuRows& rows, const QMJournal* journal)
{
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].kind == Kind::journal && rows[i].journal == journal)
            return i;
    }
    return -1;
}

// With All Entries at row 3 and journals at 4 and 5, proposing {3, 4, 5} gives {4, 5}, while {3}
// alone stays {3}. Proposing only a separator gives back the current selection.
QSet<int> QMXSideMenuSelectionForProposal(
    const QMXSideMenuRows& rows, const QSet<int>& proposed, const QSet<int>& current)
{
    QSet<int> selectable;
    for (int row : proposed) {
        if (row >= 0 && row < rows.size() && rows[row].isSelectable())
            selectable.insert(row);
    }
    QSet<int> aloneOnly;
    for (Kind kind : { Kind::allEntries, Kind::trash }) {
        const int row = QMXFirstRowOfKind(rows, kind);
        if (row >= 0 && proposed.contains(row))
            aloneOnly.insert(row);
    }
    if (proposed.size() >= 2 && !aloneOnly.isEmpty())
        return selectable - aloneOnly;
    if (selectable.isEmpty())
        return current;
    return selectable;
}

// With journals at rows 4 and 5, the drops 4, 5 and 6 are accepted, 6 meaning after the last one;
// 3 and 7 give -1, as does any row when there are no journals.
int QMXSideMenuJournalDropRow(const QMXSideMenuRows& rows, int proposedRow)
{
    int first = -1;
    int last = -1;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].kind != Kind::journal)
            continue;
        if (first < 0)
            first = i;
        last = i;
    }
    if (first < 0 || proposedRow < first || proposedRow > last + 1)
        return -1;
    return proposedRow;
}

// from counts within journals, while dropRow is a table row. A refused drop (-1) must be filtered
// out by the caller, since here it would be clamped to the first place.
QList<QMJournal*> QMXReorderedJournals(QList<QMJournal*> journals, int from, int dropRow, int firstJournalRow)
{
    if (from < 0 || from >= journals.size())
        return journals;
    int to = dropRow - firstJournalRow;
    // Taking the journal out shifts those after it up by one. With A, B, C from row 4, moving A to
    // drop row 7 gives 3, then 2: B, C, A. Drop row 5 gives 1, then 0, and nothing moves.
    if (from < to)
        --to;
    to = qBound(0, to, int(journals.size()) - 1);
    journals.move(from, to);
    return journals;
}
