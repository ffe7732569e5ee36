#pragma once
// Shared journals belong to the signed-in account: with nobody signed in,
// the shared journals left in a store belong to nobody on this device, and
// this removes them.

#include "qmcoresync_export.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

class QMCORESYNC_TESTING_EXPORT QMSharedJournalCleanupManager {
public:
    explicit QMSharedJournalCleanupManager(platform::ManagedObjectContext& context)
        : m_context(context)
    {
    }
    QMSharedJournalCleanupManager() = delete;

    // No signed-in user in the context and at least one shared journal.
    // Runs on the context's queue; the caller waits.
    bool shouldRemoveSharedJournals();
    // When shouldRemoveSharedJournals: deletes every shared journal and
    // saves (a failed save is logged, the deletions stay pending). Otherwise
    // nothing. Runs on the context's queue; the caller waits.
    void removeSharedJournalsIfNeeded();

    platform::ManagedObjectContext& context() const { return m_context; }

private:
    platform::ManagedObjectContext& m_context;
};
