#pragma once
// Pushes the user's journal order during a journal sync pass. Not built yet:
// the operation finishes at once with an empty result and no error, so a
// pass runs through it unchanged.

#include "QMCore/Sync/Journals/JournalSyncResult.h"
#include "QMCore/NetServices/QMAsynchronousSyncOperation.h"

#include <optional>

class QMSyncPushJournalOrderOperation : public QMAsynchronousSyncOperation {
public:
    explicit QMSyncPushJournalOrderOperation(std::shared_ptr<platform::ManagedObjectContext> context)
        : QMAsynchronousSyncOperation(std::move(context))
    {
    }

    JournalSyncResult result() const { return {}; }
    // The network error of the push; only logged by the pass.
    std::optional<QMError> error() const { return std::nullopt; }
    const char* typeName() const override { return "QMSyncPushJournalOrderOperation"; }

protected:
    void main() override { markFinished(); }
};
