// The persisted index requests: storing updates and deletions while the index cannot be written,
// and handing them back in pages.
#include "core/services/Search/QMSearchIndexRequests.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/services/Search/QMPersistentSearchIndexRequest.h"

#include "platform/objectstore/context/FetchRequest.h"
#include "platform/objectstore/predicate/Expression.h"
#include "platform/objectstore/store/SaveRequest.h"

#include <QStringList>

QMSearchIndexRequests::QMSearchIndexRequests(platform::PersistentStoreCoordinator& coordinator)
    : m_coordinator(coordinator)
{
}

QMSearchIndexRequests::~QMSearchIndexRequests()
{
    if (m_context)
        m_context->performAndWait([] {});
}

QMManagedObjectContext& QMSearchIndexRequests::context()
{
    std::call_once(m_contextOnce, [this] {
        m_context
            = std::make_unique<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
        m_context->setPersistentStoreCoordinator(&m_coordinator);
        m_context->setName(QStringLiteral("Search index requests"));
    });
    return *m_context;
}

void QMSearchIndexRequests::enqueuePendingUpdateRequestsWithKind(
    QMPersistentSearchIndexRequestKind kind, const QSet<platform::ManagedObjectID>& identifiers)
{
    QStringList texts;
    for (const platform::ManagedObjectID& identifier : identifiers) {
        const QUrl uri = m_coordinator.URIRepresentation(identifier);
        if (!uri.isEmpty())
            texts.append(uri.toString(QUrl::FullyEncoded));
    }
    if (texts.isEmpty())
        return;
    context().perform(
        [this, kind, texts] { insertRequests(kind, QMPersistentSearchIndexRequestOperationUpdate, texts); });
}

void QMSearchIndexRequests::enqueuePendingDeleteRequestsWithKind(
    QMPersistentSearchIndexRequestKind kind, const QSet<QString>& identifiers)
{
    if (identifiers.isEmpty())
        return;
    const QStringList texts(identifiers.begin(), identifiers.end());
    context().perform(
        [this, kind, texts] { insertRequests(kind, QMPersistentSearchIndexRequestOperationDelete, texts); });
}

// A batch insert: the rows go to the store in one transaction, without
// managed objects, so deferring a large import costs little.
void QMSearchIndexRequests::insertRequests(
    QMPersistentSearchIndexRequestKind kind, const QString& operation, const QStringList& identifiers)
{
    const platform::EntityDescription* entity
        = m_coordinator.managedObjectModel().entityNamed(QMPersistentSearchIndexRequest::entityName());
    Q_ASSERT(entity);
    const QString kindText = QMPersistentSearchIndexRequestKindText(kind);
    platform::SaveRequest request;
    request.contextName = m_context->name();
    for (const QString& identifier : identifiers) {
        platform::RowSnapshot row { platform::ManagedObjectID::temporary(entity->name()), 0,
            platform::PropertyValues(entity->propertyKeys()) };
        row.values.insert(QMPersistentSearchIndexRequestAttributes::identifier(), identifier);
        row.values.insert(QMPersistentSearchIndexRequestAttributes::kindStringValue(), kindText);
        row.values.insert(QMPersistentSearchIndexRequestAttributes::operationStringValue(), operation);
        request.inserted.append(row);
    }
    const QMResult<platform::SaveResult> saved = m_coordinator.executeSave(request);
    if (!saved)
        QMLogError("Error thrown while trying to insert Index Batch Requests %@", saved.error().description());
}

void QMSearchIndexRequests::enumerateAndDequeuePendingRequestsWithKind(
    QMPersistentSearchIndexRequestKind kind, PageCallback callback)
{
    context().perform([this, kind, callback = std::move(callback)] { dequeueRequests(kind, callback); });
}

// A page at a time, each fetched once the one before is deleted, and read
// as values, not objects: a large import leaves a request per entry, and
// the pass holds one page of them, not all. The records go by one write of
// the store (inserted at version 1, never changed), not a save of a
// context, which every other context would merge.
void QMSearchIndexRequests::dequeueRequests(QMPersistentSearchIndexRequestKind kind, const PageCallback& callback)
{
    platform::ManagedObjectContext& context = *m_context;
    const QString kindText = QMPersistentSearchIndexRequestKindText(kind);
    const QString recordKey = QStringLiteral("record");
    platform::FetchRequest fetch = QMPersistentSearchIndexRequest::fetchRequest();
    fetch.predicate = platform::Expression::keyPath(QMPersistentSearchIndexRequestAttributes::kindStringValue())
                          .equalTo(platform::Expression::constant(kindText));
    fetch.fetchLimit = int(pageSize);
    fetch.resultType = platform::FetchRequestResultType::Dictionaries;
    fetch.expressions = { platform::ExpressionDescription { recordKey, platform::Expression::evaluatedObject() } };
    fetch.propertiesToFetch = { QMPersistentSearchIndexRequestAttributes::identifier(),
        QMPersistentSearchIndexRequestAttributes::operationStringValue() };
    bool delivered = false;
    for (;;) {
        const QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(fetch);
        // A failed fetch reads as an empty queue.
        if (!fetched || fetched->dictionaries.isEmpty())
            break;
        delivered = true;
        QMLogVerbose("## Enumerate Pending Index Requests. PageSize %@ Entity %@",
            QString::number(fetched->dictionaries.size()), kindText);
        QSet<platform::ManagedObjectID> updates;
        QSet<QString> deletes;
        platform::SaveRequest removal;
        removal.contextName = context.name();
        for (const QVariantMap& record : fetched->dictionaries) {
            const QVariant id = record.value(recordKey);
            if (id.canConvert<platform::ManagedObjectID>())
                removal.deleted.append({ id.value<platform::ManagedObjectID>(), 1 });
            const QString identifier = record.value(QMPersistentSearchIndexRequestAttributes::identifier()).toString();
            if (record.value(QMPersistentSearchIndexRequestAttributes::operationStringValue()).toString()
                == QMPersistentSearchIndexRequestOperationDelete) {
                if (!identifier.isNull())
                    deletes.insert(identifier);
            } else if (std::optional<platform::ManagedObjectID> target
                = QMPersistentSearchIndexRequest::managedObjectIDOfIdentifier(m_coordinator, identifier)) {
                updates.insert(*target);
            }
        }
        callback(updates, deletes);
        // A failed write is logged; the records come back at the next pass,
        // and this one ends rather than fetch them again.
        const QMResult<platform::SaveResult> removed = m_coordinator.executeSave(removal);
        if (!removed) {
            QMLogError("Error thrown while trying to remove Index Batch Requests %@", removed.error().description());
            break;
        }
    }
    if (!delivered)
        callback({}, {});
}
