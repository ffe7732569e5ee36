/*
 * Names objects by URI text on the caller's thread, then passes the whole batch to one handler on
 * a private-queue context. The coordinator does the translation, so the identifiers must belong to
 * its stores.
 */
#include "QMCore/Search/QMSearchIndexRequests.h"

#include "QMCore/Search/QMPersistentSearchIndexRequest.h"
#include "QMCore/Store/QMContextSaving.h"

namespace {

const QString kUpdateOperation = QStringLiteral("update");

// Runs on the context's own queue, as the default handler. The save comes once after the loop, so
// a batch of three identifiers gives three inserted requests and one save.
void persistRequests(const QString& kind, const QStringList& identifiers, platform::ManagedObjectContext& context)
{
    for (const QString& identifier : identifiers) {
        QMPersistentSearchIndexRequest* request = QMPersistentSearchIndexRequest::insertInManagedObjectContext(&context);
        request->setIdentifier(identifier);
        request->setKindStringValue(kind);
        request->setOperationStringValue(kUpdateOperation);
    }
    saveIfPossible(context);
}

} // namespace

QMSearchIndexRequests::QMSearchIndexRequests(platform::PersistentStoreCoordinator& coordinator, Handler handler)
    : m_coordinator(coordinator),
      m_handler(handler ? std::move(handler) : Handler(persistRequests)),
      m_context(std::make_unique<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::PrivateQueue))
{
    m_context->setPersistentStoreCoordinator(&m_coordinator);
}

QMSearchIndexRequests::~QMSearchIndexRequests()
{
    // Let queued requests finish before the context goes.
    m_context->performAndWait([] {});
}

void QMSearchIndexRequests::enqueuePendingUpdateRequests(const QString& kind,
                                                         const QSet<platform::ManagedObjectID>& identifiers)
{
    QStringList texts;
    for (const platform::ManagedObjectID& identifier : identifiers) {
        const QUrl uri = m_coordinator.URIRepresentation(identifier);
        if (!uri.isEmpty())
            texts.append(uri.toString(QUrl::FullyEncoded));
    }
    if (texts.isEmpty())
        return;
    // The block holds a bare pointer to this object. That works because the destructor's empty
    // performAndWait lets blocks queued earlier run first.
    m_context->perform([this, kind, texts] { m_handler(kind, texts, *m_context); });
}
