#pragma once
// A stored "PossibleDeletedMediaFulfillmentMatch" record: one server key of
// media that may supply local attachments whose files are missing. The
// fulfilment-list fetcher stores them, the server media matchmaker works
// them off and deletes each when done with it.

#include "qmcoreentities_export.h"
#include "_QMPossibleDeletedMediaFulfillmentMatch.h"

#include "platform/foundation/QMError.h"

#include <QStringList>

class QMCOREENTITIES_EXPORT QMPossibleDeletedMediaFulfillmentMatch : public _QMPossibleDeletedMediaFulfillmentMatch {
public:
    // The row of that identifier; null for none. Call on the context's queue.
    static QMResult<QMPossibleDeletedMediaFulfillmentMatch*> match(
        const QString& identifier, platform::ManagedObjectContext& context);
    // The identifiers of at most `limit` rows (unsaved ones included), in no
    // particular order. Runs synchronously on the context's queue.
    static QMResult<QStringList> fetchMatchBatch(int limit, platform::ManagedObjectContext& context);
};
