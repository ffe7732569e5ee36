#pragma once
// Shared journals belong to the signed-in account: with nobody signed in,
// the shared journals left in a store belong to nobody on this device, and
// this removes them, except those that hold entries not uploaded yet (a
// store that lost its user row would lose them for good): those stay until
// an account takes them up.

#include "qmcoresync_export.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

class QMCORESYNC_TESTING_EXPORT QMSharedJournalCleanupManager {
public:
    explicit QMSharedJournalCleanupManager(platform::ManagedObjectContext& context)
        : m_context(context)
    {
    }
    QMSharedJournalCleanupManager() = delete;

    // No signed-in user in the context and at least one shared journal
    // whose entries are all uploaded. Runs on the context's queue; the
    // caller waits.
    bool shouldRemoveSharedJournals();
    // With no signed-in user: deletes every shared journal whose entries
    // are all uploaded and saves (a failed save is logged, the deletions
    // stay pending); the log names each journal removed or kept. Otherwise
    // nothing. Runs on the context's queue; the caller waits.
    void removeSharedJournalsIfNeeded();

    platform::ManagedObjectContext& context() const { return m_context; }

private:
    platform::ManagedObjectContext& m_context;
};
