// Finding attachments of any kind by identifier, photo-library identifier
// or sync identifier.

#include "core/entities/Attachments/Records/QMAttachment.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"

#include "platform/objectstore/context/FetchRequest.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QHash>

// Searches across all entries, so the same identifier may turn up more than once. Null means
// either no match or a failed fetch; only the failure is logged.
QMAttachment* QMAttachment::existingAttachmentWithIdentifier(
    const QString& identifier, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = fetchRequest();
    request.predicate = platform::Expression::keyPath(QMAttachmentAttributes::identifier()).equalTo(identifier);
    const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result) {
        QMLogError("Failed to fetch attachment with identifier %@: %@", identifier, result.error().description());
        return nullptr;
    }
    QMAttachment* first = nullptr;
    for (QMAttachment* attachment : objectsAs<QMAttachment>(result->objects)) {
        // An inserted attachment wins wherever it stands in the result: with a saved one first and
        // an unsaved one second, the second is returned. Only when none is inserted does the first
        // fetched one count.
        if (attachment->isInserted())
            return attachment;
        if (!first)
            first = attachment;
    }
    return first;
}

// Narrows the search to the entry with this uuid, which keeps apart attachments that share an
// identifier across entries. Unlike the overload without entryID, it takes the first match and
// gives inserted ones no preference.
QMAttachment* QMAttachment::existingAttachmentWithIdentifier(
    const QString& identifier, const QString& entryID, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = fetchRequest();
    request.predicate = platform::Expression::keyPath(QMAttachmentAttributes::identifier()).equalTo(identifier)
        && platform::Expression::keyPath(
            QMAttachmentRelationships::entry() + QLatin1Char('.') + QMEntryAttributes::uuid())
               .equalTo(entryID);
    const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result) {
        QMLogError("Failed to fetch attachment with identifier %@ of entry %@: %@", identifier, entryID,
            result.error().description());
        return nullptr;
    }
    const QList<QMAttachment*> found = objectsAs<QMAttachment>(result->objects);
    return found.isEmpty() ? nullptr : found.first();
}

// One fetch serves the whole list, and the result then follows the order of identifiers, not that
// of the store. Unknown identifiers are left out and repeated ones repeat: asking for c, a, x, a
// when only a and c exist gives c, a, a. Positions in the result therefore need not line up with
// those in the argument.
QList<QMAttachment*> QMAttachment::existingAttachments(
    const QStringList& identifiers, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = fetchRequest();
    request.predicate = platform::Expression::keyPath(QMAttachmentAttributes::identifier())
                            .in(platform::Expression::constant(QVariant(identifiers)));
    const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    // A failed fetch looks to the caller just like no matches, and nothing is logged.
    if (!result)
        return {};
    QHash<QString, QMAttachment*> byIdentifier;
    // insert() replaces an earlier value, so of several attachments with one identifier the last
    // fetched stays.
    for (QMAttachment* attachment : objectsAs<QMAttachment>(result->objects))
        byIdentifier.insert(attachment->identifier(), attachment);
    QList<QMAttachment*> found;
    for (const QString& identifier : identifiers) {
        if (QMAttachment* attachment = byIdentifier.value(identifier))
            found.append(attachment);
    }
    return found;
}

namespace {

// Shared by the two lookups below. It fetches a single object without a sort order, so the
// predicate has to be narrow enough that any match will do. No match, a failed fetch and an object
// of another class all give null without a log line.
QMAttachment* firstAttachmentMatching(const platform::Predicate& predicate, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = QMAttachment::fetchRequest();
    request.predicate = predicate;
    request.fetchLimit = 1;
    const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result || result->objects.isEmpty())
        return nullptr;
    return dynamic_cast<QMAttachment*>(result->objects.first());
}

QString attachmentEntryUUIDKeyPath()
{
    return QMAttachmentRelationships::entry() + QLatin1Char('.') + QMEntryAttributes::uuid();
}

} // namespace

// The entry is part of the condition because one photo-library item can be attached to several
// entries; the local identifier alone would not tell which attachment is meant.
QMAttachment* QMAttachment::existingAttachmentWithAssetLocalIdentifier(
    const QString& localIdentifier, const QString& entryID, platform::ManagedObjectContext& context)
{
    return firstAttachmentMatching(
        platform::Expression::keyPath(QMAttachmentAttributes::appleLocalIdentifier()).equalTo(localIdentifier)
            && platform::Expression::keyPath(attachmentEntryUUIDKeyPath()).equalTo(entryID),
        context);
}

// Takes the kind of value syncIdentifier() builds. That method fills in all three parts or returns
// nothing, so its results always go through the entry and journal conditions here.
QMAttachment* QMAttachment::fetchAttachment(
    const QMSyncAttachmentIdentifier& syncIdentifier, platform::ManagedObjectContext& context)
{
    platform::Predicate predicate
        = platform::Expression::keyPath(QMAttachmentAttributes::identifier()).equalTo(syncIdentifier.attachmentID);
    // Only when both IDs are empty does the attachment identifier decide alone, across all
    // entries. As soon as one is set, both are compared: with an entry ID but no journal ID, the
    // journal's syncJournalID must still equal the empty one given.
    if (!syncIdentifier.entryID.isEmpty() || !syncIdentifier.journalID.isEmpty()) {
        const QString journalKeyPath = QMAttachmentRelationships::entry() + QLatin1Char('.')
            + QMEntryRelationships::journal() + QLatin1Char('.') + QMJournalAttributes::syncJournalID();
        predicate = predicate
            && platform::Expression::keyPath(attachmentEntryUUIDKeyPath()).equalTo(syncIdentifier.entryID)
            && platform::Expression::keyPath(journalKeyPath).equalTo(syncIdentifier.journalID);
    }
    return firstAttachmentMatching(predicate, context);
}
