// The entry pane's hook into the version history: the popover shows each
// loaded revision in the pane and the pane's own entry again after a
// restore or when it closes.

#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"

#include "Quillmark/EntryDisplay/QMXVersionsPopover.h"

#include "QMCore/Entries/QMEntry.h"
#include "QMCore/Journals/QMJournal.h"

#include <QPointer>

// Opens a transient popover on the revisions of the entry in the pane and wires its callbacks to
// setEntry. It opens only for an entry with a UUID in a journal with a sync ID, because the
// popover is built from those two IDs. The entry is captured at opening, since each picked
// revision replaces m_entry. Closing ends with deleteLater.
QMXVersionsPopover* QMXEntryDisplayViewController::versionsPopover() const
{
    return m_versionsPopover.data();
}

bool QMXEntryDisplayViewController::canShowVersions() const
{
    QMEntry* entry = m_entry;
    return entry && !entry->uuid().isEmpty() && entry->journal() && !entry->journal()->syncJournalID().isEmpty();
}

void QMXEntryDisplayViewController::showVersionsPopover(QWidget* anchor)
{
    QMEntry* entry = m_entry;
    if (!canShowVersions())
        return;
    if (m_versionsPopover)
        m_versionsPopover->close();
    // Revisions are shown read-only.
    setDisplayMode(QMXEntryDisplayModeReading);
    auto* popover = new QMXVersionsPopover(entry->uuid(), entry->journal()->syncJournalID(), this);
    popover->setBehavior(platform::Popover::Behavior::Transient);
    QPointer<QMXEntryDisplayViewController> weakSelf(this);
    QPointer<QMXVersionsPopover> weakPopover(popover);
    popover->onDidChangeRevision = [weakSelf](QMEntry* revision) {
        if (weakSelf)
            weakSelf->setEntry(revision);
    };
    // The entry goes back before the popover closes, so the dismiss callback finds m_entry equal
    // to the captured entry and does not set it a second time.
    popover->onDidRestoreRevision = [weakSelf, weakPopover, entry] {
        if (weakSelf)
            weakSelf->setEntry(entry);
        if (weakPopover)
            weakPopover->close();
    };
    popover->onWillDismiss = [weakSelf, entry](QMXVersionsPopover*) {
        if (weakSelf && weakSelf->m_entry != entry)
            weakSelf->setEntry(entry);
    };
    // Deletion waits for the event loop, so the popover is not destroyed inside its own close
    // signal.
    connect(popover, &platform::Popover::didClose, popover, &QObject::deleteLater);
    m_versionsPopover = popover;
    QWidget* positioning = anchor ? anchor : view();
    popover->show(QRect(), positioning, platform::Popover::Edge::Bottom);
}
