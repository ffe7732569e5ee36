// Watching a context's changes and calling a handler when a shown attachment gets its file or
// thumbnail.
#include "core/entities/Entries/Media/QMAttachmentDataObserver.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/model/Store/QMChangeNotification.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

namespace {

// A missing key, an invalid value and a stored false all count as no, so only a change that turned
// the flag on qualifies.
bool recordSaysTrue(const QVariantMap& record, const QString& key)
{
    const auto found = record.constFind(key);
    return found != record.constEnd() && found->isValid() && found->toBool();
}

// Only a null identifier becomes nullopt. An empty but non-null string stays a value and does not
// match a missing one.
std::optional<QString> identifierOf(QMAttachment* attachment)
{
    const QString identifier = attachment->identifier();
    return identifier.isNull() ? std::nullopt : std::optional<QString>(identifier);
}

} // namespace

QMAttachmentDataObserver::QMAttachmentDataObserver(
    platform::ManagedObjectContext& context, std::weak_ptr<QMAttachmentDataChangeHandler> handler)
    : m_handler(std::move(handler))
{
    // The callback keeps a bare this, so the observer must stay at one address; the deleted copy
    // operations, which also rule out moves, see to that.
    m_token = platform::NotificationCenter::defaultCenter().addObserver(
        platform::ManagedObjectContextObjectsDidChangeNotification, &context, {},
        [this](const platform::Notification& notification) { objectsDidChange(notification); });
}

std::unique_ptr<QMAttachmentDataObserver> QMAttachmentDataObserver::make(
    const QList<QMAttachment*>& attachments, std::weak_ptr<QMAttachmentDataChangeHandler> handler)
{
    // The first attachment alone supplies the context, so it must not be null; null attachments
    // later in the list are skipped below.
    if (attachments.isEmpty() || !attachments.first() || !attachments.first()->managedObjectContext())
        return nullptr;
    auto observer
        = std::make_unique<QMAttachmentDataObserver>(*attachments.first()->managedObjectContext(), std::move(handler));
    QList<std::optional<QString>> identifiers;
    for (QMAttachment* attachment : attachments)
        if (attachment)
            identifiers.append(identifierOf(attachment));
    // The constructor has already registered, and isWatched() accepts every attachment until this
    // list is set. The list holds at least the first attachment's identifier, so an observer made
    // here never stays in that watch-all state.
    observer->m_identifiers = std::move(identifiers);
    return observer;
}

// The attachment's present identifier is compared with those taken in make(), so one that is given
// a new identifier later no longer matches. Null is refused even when everything is watched, which
// lets callers pass a thumbnail's attachment() unchecked.
bool QMAttachmentDataObserver::isWatched(QMAttachment* attachment) const
{
    if (!attachment)
        return false;
    if (!m_identifiers)
        return true;
    return m_identifiers->contains(identifierOf(attachment));
}

void QMAttachmentDataObserver::notify(QMAttachment* attachment) const
{
    // The lock keeps the handler alive for the length of the call; it may have gone since
    // objectsDidChange() checked it.
    if (const std::shared_ptr<QMAttachmentDataChangeHandler> handler = m_handler.lock())
        handler->entryAttachmentDataLoaded(attachment->entry(), attachment);
}

// Goes through updated attachments, updated thumbnails, refreshed attachments and refreshed
// thumbnails in turn. The passes do not share what they reported: a photo whose hasData and
// hasThumbnailData both turn true in one event is reported twice.
void QMAttachmentDataObserver::objectsDidChange(const platform::Notification& notification)
{
    if (m_handler.expired())
        return;
    const QSet<platform::ManagedObject*> updated = updatedManagedObjects(notification);
    const QSet<platform::ManagedObject*> refreshed = refreshedManagedObjects(notification);
    const QString hasData = QMAttachmentAttributes::hasData();

    for (platform::ManagedObject* object : updated) {
        auto* attachment = dynamic_cast<QMAttachment*>(object);
        if (!attachment || !attachment->entry() || !isWatched(attachment))
            continue;
        const QVariantMap record = attachment->changedValuesForCurrentEvent();
        // Either hasData has just turned true, or md5 changed while the file was already there,
        // which means other content. The else keeps a record holding both changes to one call.
        if (recordSaysTrue(record, hasData))
            notify(attachment);
        else if (record.contains(QMAttachmentAttributes::md5()) && attachment->hasDataValue())
            notify(attachment);
    }
    for (platform::ManagedObject* object : updated) {
        auto* thumbnail = dynamic_cast<QMPhotoThumbnail*>(object);
        if (!thumbnail || !isWatched(thumbnail->attachment()))
            continue;
        if (recordSaysTrue(thumbnail->changedValuesForCurrentEvent(), QMPhotoThumbnailAttributes::hasThumbnailData())
            && thumbnail->attachment()->entry())
            notify(thumbnail->attachment());
    }
    // Refreshed objects are judged by their current values, not by a change record, so an
    // attachment that had its file all along is reported again when it is refreshed.
    for (platform::ManagedObject* object : refreshed) {
        auto* attachment = dynamic_cast<QMAttachment*>(object);
        if (attachment && isWatched(attachment) && attachment->hasDataValue() && attachment->entry())
            notify(attachment);
    }
    for (platform::ManagedObject* object : refreshed) {
        auto* thumbnail = dynamic_cast<QMPhotoThumbnail*>(object);
        if (thumbnail && isWatched(thumbnail->attachment()) && thumbnail->hasThumbnailDataValue()
            && thumbnail->attachment()->entry())
            notify(thumbnail->attachment());
    }
}
