// The stored "SyncRequest": its kind and metadata, inserting requests and fetching them.
#include "core/sync/Sync/Requests/QMSyncRequest.h"

#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/foundation/Types/QMUUID.h"
#include "core/model/SyncRecords/QMSyncLog.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/predicate/Expression.h"

#include <QStringDecoder>

namespace {

// Writes, reads and looks up stored sync requests in a managed object context. A typed record
// enters through one of the public insert overloads, and the private overload copies its kind,
// JSON and key into a new object. Reading goes the other way: the stored kind text selects the
// record type that the metadata text is decoded as. Both public fetches turn their filters into
// predicates and share one helper, which joins them with AND and gives an empty list for a failed
// fetch as well as for no match. Inserting does not save the context, so that is left to the
// caller.
QList<QMSyncRequest*> fetchMatching(
    const QList<platform::Predicate>& conditions, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = QMSyncRequest::fetchRequest();
    if (!conditions.isEmpty())
        request.predicate = platform::Predicate::andPredicate(conditions);
    const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result)
        return {};
    return objectsAs<QMSyncRequest>(result->objects);
}

platform::Predicate runningIs(bool running)
{
    return platform::Expression::keyPath(QMSyncRequestAttributes::running()).equalTo(running);
}

} // namespace

QMSyncRequestKind QMSyncRequest::requestKind()
{
    return QMSyncRequestKindFromRawValue(kind()).value_or(QMSyncRequestKind::unsupported);
}

void QMSyncRequest::setRequestKind(QMSyncRequestKind kind)
{
    setKind(rawValue(kind));
}

std::optional<QByteArray> QMSyncRequest::metadataBytes()
{
    const QString text = metadata();
    // Only null text means "no payload"; empty text goes on to the decoder as zero bytes.
    if (text.isNull())
        return std::nullopt;
    return text.toUtf8();
}

std::optional<SyncRequestMetadata> QMSyncRequest::requestMetadata()
{
    const QMSyncRequestKind kind = requestKind();
    if (kind == QMSyncRequestKind::unsupported) {
        // The local `kind` hides the member function, hence `this->`. The raw text is logged
        // because the enum has already collapsed every unknown text into `unsupported`.
        const QString stored = this->kind();
        QMSyncEngineLogError("[QMSyncRequest] Unsupported metadata type for request %@",
            stored.isNull() ? QString(QLatin1String("")) : stored);
        return std::nullopt;
    }
    const std::optional<QByteArray> json = metadataBytes();
    if (!json)
        return std::nullopt;
    return QMSyncRequestMetadataDecode(kind, *json);
}

QMSyncRequest* QMSyncRequest::insertRequest(
    const SyncRequestMetadata& metadata, platform::ManagedObjectContext& context)
{
    // The lambda sees the concrete record type, so the template overload is the exact match and
    // this overload does not call itself.
    return std::visit([&context](const auto& record) { return insertRequest(record, context); }, metadata);
}

QMSyncRequest* QMSyncRequest::insertRequest(QMSyncRequestKind kind, const QMResult<QByteArray>& encoded,
    const std::optional<QString>& uniqueCustomKey, platform::ManagedObjectContext& context)
{
    QMSyncRequest* request = insertInManagedObjectContext(&context);
    if (!request)
        return nullptr;
    request->setUuid(QMHyphenatedUUIDString());
    request->setRequestKind(kind);
    // A record that fails to encode still yields a request, with its kind and creation date but no
    // payload; requestMetadata() then gives nothing for it.
    if (encoded) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        // The decoder converts lazily, when its result becomes a QString. Naming the type here
        // forces that, so hasError() below reports on this text; with `auto` it would be asked too
        // early.
        const QString text = utf8(*encoded);
        if (!utf8.hasError())
            request->setMetadata(text);
    }
    request->setCreationDate(QMClock::currentDateUtc());
    if (uniqueCustomKey)
        request->setUniqueCustomKey(*uniqueCustomKey);
    return request;
}

QList<QMSyncRequest*> QMSyncRequest::fetchRequests(
    std::optional<QMSyncRequestKind> kind, std::optional<bool> running, platform::ManagedObjectContext& context)
{
    QList<platform::Predicate> conditions;
    // Compares the stored text, so `unsupported` finds just the rows that hold "unsupported", not
    // those with unknown text that requestKind() also reads as unsupported.
    if (kind)
        conditions.append(platform::Expression::keyPath(QMSyncRequestAttributes::kind()).equalTo(rawValue(*kind)));
    if (running)
        conditions.append(runningIs(*running));
    return fetchMatching(conditions, context);
}

QList<QMSyncRequest*> QMSyncRequest::fetchRequests(
    const QList<platform::ManagedObjectID>& objectIDs, bool running, platform::ManagedObjectContext& context)
{
    return fetchMatching({ platform::Expression::evaluatedObject().in(objectIDs), runningIs(running) }, context);
}
