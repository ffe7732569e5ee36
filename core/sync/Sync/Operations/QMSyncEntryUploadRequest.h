#pragma once
// The sync information an entry upload carries in its request's user
// information: which local change it uploads ("changeID") and what kind of
// revision it proposes ("proposedRevisionType"). The engine reads the change
// back when the upload reply arrives, to record what the server accepted.

#include "qmcoresync_export.h"
#include "core/sync/NetServices/Transfers/QMNSEntryUploadRequest.h"
#include "core/sync/Sync/QMSyncIdentifiers.h"
#include "core/sync/WebRecords/Entries/QMWebRevision.h"

#include <QString>

#include <memory>
#include <optional>

inline const QString QMSyncEntryUploadChangeIDKey = QStringLiteral("changeID");
inline const QString QMSyncEntryUploadProposedRevisionTypeKey = QStringLiteral("proposedRevisionType");

// The upload of `proposedRevision` for the entry `entryID` names, with a
// user information of exactly the two entries above. Null when the request
// cannot be made (an empty identifier).
QMCORESYNC_TESTING_EXPORT std::shared_ptr<QMNSEntryUploadRequest> QMSyncEntryUploadRequest(
    const QMSyncEntryIdentifier& entryID, QMWebRevision proposedRevision, std::optional<qint64> parentRevisionID,
    const QString& changeID);

// The change identifier a request carries: the "changeID" text of its user
// information; none when it lacks one or holds something else there.
QMCORESYNC_TESTING_EXPORT std::optional<QString> QMSyncEntryUploadRequestChangeID(
    const QMNSEntryUploadRequest& request);
