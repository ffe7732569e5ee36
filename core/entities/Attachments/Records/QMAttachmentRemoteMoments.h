// Attachments fetched together with the server's records of them: the
// repairs and the library import both ask which attachments the server
// already holds media for.

#pragma once

#include "qmcoreentities_export.h"
#include "platform/foundation/QMError.h"

#include "platform/objectstore/predicate/Predicate.h"

#include <QHash>
#include <QList>
#include <QString>

class QMAttachment;
class QMRemoteMoment;

namespace platform {
class ManagedObjectContext;
}

struct QMAttachmentsWithRemoteMoments {
    QList<QMAttachment*> attachments;
    // The server's records of those attachments, by their moment identifier.
    QHash<QString, QList<QMRemoteMoment*>> momentsByID;
};

// The attachments matching the predicate, and the remote moments named by
// their identifiers (none is fetched when no attachment has one).
QMCOREENTITIES_EXPORT QMResult<QMAttachmentsWithRemoteMoments> QMFetchAttachmentsWithRemoteMoments(
    platform::ManagedObjectContext& context, const platform::Predicate& predicate);
