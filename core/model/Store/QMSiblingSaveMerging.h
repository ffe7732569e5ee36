#pragma once
// Keeps a context up to date with what the process's other contexts save to
// its store: each such save is merged on the context's own queue (in-memory
// values win property by property). Lasts as long as the token, which must
// go before the context.

#include "qmcoremodel_export.h"
#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

[[nodiscard]] QMCOREMODEL_EXPORT platform::ObserverToken qm_mergeSavesOfOtherContexts(
    platform::ManagedObjectContext& context);
