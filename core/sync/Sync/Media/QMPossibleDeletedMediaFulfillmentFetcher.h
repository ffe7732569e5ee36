#pragma once
// Downloads the server's list of possible fulfilment matches for media it
// counts as possibly deleted (GET "/api/media/possible-fulfillment-matches")
// and stores every media identifier it names, once, as a local
// QMPossibleDeletedMediaFulfillmentMatch row, which the server media
// matchmaker works off. Rows already stored are not looked at: each run
// inserts one row per distinct identifier of the reply.
//
// Made for one run. A transport failure, an HTTP error (a 404 while the
// server has yet to prepare the list arrives as the web error of code 404)
// or an unreadable body leaves the context untouched; a failed save leaves
// the inserted rows as unsaved changes.

#include "qmcoresync_export.h"
#include "platform/foundation/QMError.h"

#include <memory>

class QMWebClient;

namespace platform {
class ManagedObjectContext;
}

class QMCORESYNC_EXPORT QMPossibleDeletedMediaFulfillmentFetcher {
public:
    // `context` must outlive the fetcher.
    QMPossibleDeletedMediaFulfillmentFetcher(
        platform::ManagedObjectContext& context, std::shared_ptr<QMWebClient> client);
    virtual ~QMPossibleDeletedMediaFulfillmentFetcher() = default;

    // Blocking: the number of distinct media identifiers stored. The store
    // work runs on the context's queue, the caller waiting; so call it
    // neither on that queue nor on the client's delegate queue.
    virtual QMResult<int> fetchPossibleFulfillmentMatches();

private:
    platform::ManagedObjectContext& m_context;
    std::shared_ptr<QMWebClient> m_client;
};
