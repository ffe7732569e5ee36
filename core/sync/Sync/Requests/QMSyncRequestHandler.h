#pragma once
// What a stored sync request turns into for one attempt: a handler built
// from the request's payload and the processor's ingredients, that performs
// the server call and the local update once.
//
// process() blocks until the attempt is over and answers success (the
// server accepted the operation; the local store is updated as far as the
// handler does that) or the error of the failed attempt, after which the
// request stays stored. The processor calls it from its serial worker, one
// request at a time, never on a context's queue; a handler reaches its
// managed context only through that context's perform calls and waits for
// the server outside them.

#include "qmcoresync_export.h"
#include "platform/foundation/QMError.h"

#include <memory>

class QMSyncEncrypting;
class QMWebClient;

namespace platform {
class ManagedObjectContext;
}

// The handler ingredients the processor supplies: its private-queue context
// on the shared store, the signed-in session's web client and the crypto
// service. The context must outlive every handler made from it.
struct SyncRequestContext {
    platform::ManagedObjectContext* managedContext = nullptr;
    std::shared_ptr<QMWebClient> client;
    std::shared_ptr<QMSyncEncrypting> cryptoService;
};

class QMCORESYNC_TESTING_EXPORT SyncRequestHandler {
public:
    virtual ~SyncRequestHandler() = default;
    virtual QMStatus process() = 0;
};
