/*
 * Applies feed entities for entry comments and reactions. Both handlers are built from the entity,
 * a crypto service and a store context. Either upsert returns missingJournalEncryptionKey at once
 * and leaves the store as it is. Removing a comment finds it by journal and uuid and deletes it in
 * the context, without saving.
 */
#include "QMCore/Sync/QMEntryCommentFeedHandler.h"

#include "QMCore/Sharing/QMEntryComment.h"
#include "QMCore/Sync/QMSyncLog.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/predicate/Expression.h"

namespace {

// The comment `uuid` of journal `journalID`; null when none or the fetch fails.
QMEntryComment* storedComment(const QString& journalID, const QString& uuid, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = QMEntryComment::fetchRequest();
    // Both attributes must match, so a comment with the same uuid in another journal is not found.
    request.predicate = platform::Predicate::andPredicate(
        { platform::Expression::keyPath(QMEntryCommentAttributes::journalID()).equalTo(journalID),
            platform::Expression::keyPath(QMEntryCommentAttributes::uuid()).equalTo(uuid) });
    request.fetchLimit = 1;
    const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result || result->objects.isEmpty())
        return nullptr;
    // An object of another class gives null here, which reads as not found.
    return dynamic_cast<QMEntryComment*>(result->objects.first());
}

} // namespace

EntryCommentFeedHandler::EntryCommentFeedHandler(const QMWebUnifiedEntity& entity,
    std::shared_ptr<QMSyncEncrypting> cryptoService, platform::ManagedObjectContext& managedContext)
    : m_entity(entity)
    , m_cryptoService(std::move(cryptoService))
    , m_managedContext(managedContext)
{
}

QMStatus EntryCommentFeedHandler::upsert() { return SyncFeedErrorMake(SyncFeedError::missingJournalEncryptionKey); }

void EntryCommentFeedHandler::remove()
{
    // The lookup needs a journal, so without one the comment stays and only the log tells of it.
    // The dereference below relies on this check.
    if (!m_entity.journalID) {
        QMSyncEngineLogError("ENTRY COMMENT FEED - JournalID for Comment %@ Not Found!", m_entity.externalID);
        return;
    }
    if (QMEntryComment* comment = storedComment(*m_entity.journalID, m_entity.externalID, m_managedContext)) {
        m_managedContext.deleteObject(comment);
        return;
    }
    // A failed fetch also ends here, because storedComment returns null for it just as for no
    // match.
    QMSyncEngineLogInfo("ENTRY COMMENT FEED - Comment cannot be deleted, it's already gone =)");
}

EntryReactionFeedHandler::EntryReactionFeedHandler(const QMWebUnifiedEntity& entity,
    std::shared_ptr<QMSyncEncrypting> cryptoService, platform::ManagedObjectContext& managedContext)
    : m_entity(entity)
    , m_cryptoService(std::move(cryptoService))
    , m_managedContext(managedContext)
{
}

QMStatus EntryReactionFeedHandler::upsert() { return SyncFeedErrorMake(SyncFeedError::missingJournalEncryptionKey); }
