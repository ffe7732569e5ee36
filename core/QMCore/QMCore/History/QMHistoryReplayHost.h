#pragma once
// What history replay needs of the data model that owns it: the store
// coordinator whose history is read, the main context that receives other
// processes' changes, new contexts made the data model's way, and the
// identifier whose own transactions are never replayed. The data model
// implements it; every member must stay valid for the replay's lifetime.

#include "QMCore/Store/QMManagedObjectContext.h"
#include "platform/foundation/Bundle.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <QString>

#include <memory>

class QMHistoryReplayHost {
public:
    virtual ~QMHistoryReplayHost() = default;

    virtual platform::PersistentStoreCoordinator& coordinator() = 0;
    // A main-queue context on coordinator().
    virtual platform::ManagedObjectContext& mainContext() = 0;
    // A new context of `type` on coordinator(), configured as the data
    // model configures all of its contexts. Never null.
    virtual std::unique_ptr<QMManagedObjectContext>
    contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType type) = 0;
    // Transactions recorded under this bundle identifier are this
    // application's own. Empty when the main bundle has none.
    virtual QString mainBundleIdentifier() const { return platform::Bundle::main().bundleIdentifier(); }
};
