#pragma once
// What history replay needs of the data model that owns it: the store stack
// (the coordinator whose history is read, the main context that receives
// other processes' changes, new contexts made the data model's way) and the
// identifier whose own transactions are never replayed. The data model
// implements it; every member must stay valid for the replay's lifetime.

#include "qmcoremodel_export.h"
#include "core/model/Store/QMStoreStack.h"

#include "platform/foundation/Process/Bundle.h"

#include <QString>

class QMCOREMODEL_EXPORT QMHistoryReplayHost : public QMStoreStack {
public:
    // Transactions recorded under this bundle identifier are this
    // application's own. Empty when the main bundle has none.
    virtual QString mainBundleIdentifier() const { return platform::Bundle::main().bundleIdentifier(); }
};
