// Fetching attachments together with the server's records of them, for the repairs and the library
// import.
#include "core/entities/Attachments/Records/QMAttachmentRemoteMoments.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QStringList>

// Uses two fetches in all instead of one per attachment. If either fails, its error is returned
// and the attachments already gathered are dropped. The result holds plain pointers to the
// context's objects, so use it on the context's queue and while the context lives.
QMResult<QMAttachmentsWithRemoteMoments> QMFetchAttachmentsWithRemoteMoments(
    platform::ManagedObjectContext& context, const platform::Predicate& predicate)
{
    platform::FetchRequest request = QMAttachment::fetchRequest();
    request.predicate = predicate;
    const QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(request);
    if (!fetched)
        return fetched.error();
    QMAttachmentsWithRemoteMoments found;
    QStringList identifiers;
    for (platform::ManagedObject* object : fetched->objects) {
        // The static_cast relies on the request coming from QMAttachment::fetchRequest(); a
        // request for another entity would make it invalid.
        auto* attachment = static_cast<QMAttachment*>(object);
        found.attachments.append(attachment);
        // An attachment without an identifier stays in the list but can't have an entry in the
        // map.
        if (!attachment->identifier().isEmpty())
            identifiers.append(attachment->identifier());
    }
    if (identifiers.isEmpty())
        return found;
    platform::FetchRequest moments = QMRemoteMoment::fetchRequest();
    moments.predicate = platform::Expression::keyPath(QMRemoteMomentAttributes::momentID()).in(identifiers);
    const QMResult<platform::FetchRequestResult> records = context.executeFetchRequest(moments);
    if (!records)
        return records.error();
    // Several records may carry the same identifier, so they are collected in lists. With
    // attachments A and B and two records for A, the map holds A with two records and no key for
    // B; a missing key means that no record was found.
    for (platform::ManagedObject* object : records->objects) {
        auto* moment = static_cast<QMRemoteMoment*>(object);
        if (!moment->momentID().isEmpty())
            found.momentsByID[moment->momentID()].append(moment);
    }
    return found;
}
