// Filling missing local or cloud photo-library identifiers of attachments, and resetting local ones
// when the device has changed.
#include "core/entities/Attachments/PhotoLibrary/QMAppleMediaIdentifiersUpdater.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/entities/Users/QMDevice.h"
#include "core/entities/Users/QMUser.h"

#include "platform/objectstore/store/BatchRequests.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <QHash>

using platform::Expression;
using platform::Predicate;

namespace {

// Null without a coordinator or without stores. A store that is returned therefore implies a
// coordinator, which is why the callers use the coordinator without checking it again.
std::shared_ptr<platform::PersistentStore> firstPersistentStore(platform::ManagedObjectContext& context)
{
    platform::PersistentStoreCoordinator* coordinator = context.persistentStoreCoordinator();
    if (!coordinator)
        return nullptr;
    const QList<std::shared_ptr<platform::PersistentStore>> stores = coordinator->persistentStores();
    return stores.isEmpty() ? nullptr : stores.first();
}

const QMErrorDomainOf<LastKnownDeviceIdentifier::Error> kLastKnownDeviceIdentifierErrorDomain
    = QStringLiteral("QMCore.LastKnownDeviceIdentifierError");

QMError missingStoreError()
{
    return QMError::withDescription(kLastKnownDeviceIdentifierErrorDomain,
        LastKnownDeviceIdentifier::Error::missingStore,
        QStringLiteral("The context has no store to remember the device in."));
}

} // namespace

std::optional<QString> LastKnownDeviceIdentifier::lastKnownIdentifier() const
{
    const std::shared_ptr<platform::PersistentStore> store = firstPersistentStore(m_context);
    if (!store)
        return std::nullopt;
    const QVariant value = m_context.persistentStoreCoordinator()->metadataForPersistentStore(store).value(
        QMKnownDeviceIdentifierMetadataKey);
    // A missing key yields an invalid QVariant, which fails this test too, so "never saved" and
    // "saved as something else" both read as no known device.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

QMStatus LastKnownDeviceIdentifier::save(const QString& identifier)
{
    const std::shared_ptr<platform::PersistentStore> store = firstPersistentStore(m_context);
    if (!store)
        return missingStoreError();
    platform::PersistentStoreCoordinator& coordinator = *m_context.persistentStoreCoordinator();
    // The metadata is read, extended and written back whole, because setting just a map with this
    // one key would drop the store's other entries.
    QVariantMap metadata = coordinator.metadataForPersistentStore(store);
    metadata.insert(QMKnownDeviceIdentifierMetadataKey, identifier);
    return coordinator.setMetadata(metadata, store);
}

// The shared photo library plays both roles here, access check and identifier lookup; the other
// constructor takes them apart so that each can be supplied separately.
QMAppleMediaIdentifiersUpdater::QMAppleMediaIdentifiersUpdater(platform::ManagedObjectContext& context)
    : QMAppleMediaIdentifiersUpdater(
        context, QMDevice::currentDeviceIdentifier(), QMPhotoLibrary::shared(), QMPhotoLibrary::shared())
{
}

QMAppleMediaIdentifiersUpdater::QMAppleMediaIdentifiersUpdater(platform::ManagedObjectContext& context,
    QString currentDeviceIdentifier, std::shared_ptr<const PhotoLibraryAccessChecker> accessChecker,
    std::shared_ptr<const PhotoLibraryIdentifierProvider> identifierProvider, Clock now)
    : m_context(context)
    , m_currentDeviceIdentifier(std::move(currentDeviceIdentifier))
    , m_accessChecker(std::move(accessChecker))
    , m_identifierProvider(std::move(identifierProvider))
    , m_now(now ? std::move(now) : Clock([] { return QMClock::currentDateUtc(); }))
{
}

// For log lines only; an attachment without a complete sync identity still gets a readable text.
QString QMAppleMediaIdentifiersUpdater::attachmentDescription(QMAttachment& attachment)
{
    const std::optional<QMSyncAttachmentIdentifier> sync = attachment.syncIdentifier();
    if (!sync)
        return QStringLiteral("unknown attachment");
    return sync->journalID + QLatin1Char('/') + sync->entryID + QLatin1Char('/') + sync->attachmentID;
}

// Without library access nothing is touched, not even the remembered device, so a device change is
// still noticed on the first run that has access. The reset comes before the update because it
// turns attachments with both identifiers into ones that lack the local one, which the update then
// looks up on this device.
void QMAppleMediaIdentifiersUpdater::fixAppleMediaIdentifiers(const std::optional<QStringList>& identifiers)
{
    if (!m_accessChecker || !m_accessChecker->canAccess()) {
        QMLogWarn("%@",
            QStringLiteral("QMUpdateMediaIdentifiersOperation: operation interrupted because the user has "
                           "not granted access to their photo library."));
        return;
    }
    resetLocalIdentifiersIfDeviceChanged();
    m_context.performAndWait([&] { updateIdentifiers(identifiers); });
}

// Takes the context in separate short blocks instead of one, so this must be called from outside
// performAndWait, as fixAppleMediaIdentifiers() does.
void QMAppleMediaIdentifiersUpdater::resetLocalIdentifiersIfDeviceChanged()
{
    std::optional<QString> stored;
    m_context.performAndWait([&] { stored = LastKnownDeviceIdentifier(m_context).lastKnownIdentifier(); });
    // No stored device compares unequal to any identifier, so a first run passes this test and
    // goes on to save the current one.
    if (stored == m_currentDeviceIdentifier)
        return;
    // Without a remembered device there is no evidence that the local identifiers came from
    // elsewhere, so they are kept and only the device is recorded.
    if (stored) {
        QMStatus cleared;
        m_context.performAndWait([&] { cleared = clearLocalIdentifiers(); });
        if (!cleared.ok()) {
            // The device stays unsaved, so the next run clears again.
            QMLogError(
                "%@", QStringLiteral("Error clearing appleLocalIdentifiers. Error: ") + cleared.error().description());
            return;
        }
    }
    saveCurrentDeviceIdentifier();
}

// Updates the stores directly for all attachments, without loading them. Must run inside the
// context's performAndWait, since it also refreshes the context.
QMStatus QMAppleMediaIdentifiersUpdater::clearLocalIdentifiers()
{
    QMLogInfo("%@", QStringLiteral("Resetting apple local identifiers for device: ") + m_currentDeviceIdentifier);
    platform::PersistentStoreCoordinator* coordinator = m_context.persistentStoreCoordinator();
    if (!coordinator)
        return missingStoreError();
    platform::BatchUpdateRequest request;
    request.entityName = QMAttachment::entityName();
    request.propertiesToUpdate.insert(QMAttachmentAttributes::appleLocalIdentifier(), QVariant());
    // The failure dates belong to lookups made on the former device. Clearing them lifts the
    // 24-hour wait, so an attachment that failed an hour ago is tried again at once.
    request.propertiesToUpdate.insert(QMAttachmentAttributes::lastAppleIdentifierUpdateErrorDate(), QVariant());
    const QMResult<platform::BatchResult> updated = coordinator->executeBatchUpdate(request);
    if (!updated)
        return updated.error();
    // The update went around the context: what it holds is stale now.
    m_context.refreshAllObjects();
    return {};
}

// A failure is only logged: the old value stays in the metadata, and the next run compares against
// it again.
void QMAppleMediaIdentifiersUpdater::saveCurrentDeviceIdentifier()
{
    QMStatus saved;
    m_context.performAndWait([&] { saved = LastKnownDeviceIdentifier(m_context).save(m_currentDeviceIdentifier); });
    if (!saved.ok())
        QMLogError("%@", QStringLiteral("Error saving last known device ID: ") + saved.error().description());
}

// Fetches the attachments that have exactly one of the two identifiers, asks the library for the
// other in one call per direction, writes back what was found and saves once. Must run inside the
// context's performAndWait, as it reads and changes managed objects.
void QMAppleMediaIdentifiersUpdater::updateIdentifiers(const std::optional<QStringList>& identifiers)
{
    const QString local = QMAttachmentAttributes::appleLocalIdentifier();
    const QString cloud = QMAttachmentAttributes::appleCloudIdentifier();
    const QString failed = QMAttachmentAttributes::lastAppleIdentifierUpdateErrorDate();
    // Taken once, so the waiting period and all failure dates of this run go by the same moment.
    const QDateTime now = m_now();
    // Both conditions must hold: one identifier is present while the other is null, and the last
    // failure is absent or at least 86400 seconds old. An attachment that failed at 10:00 is left
    // out until 10:00 the next day.
    QList<Predicate> conditions {
        (Expression::keyPath(local).equalTo(QVariant()) && Expression::keyPath(cloud).notEqualTo(QVariant()))
            || (Expression::keyPath(cloud).equalTo(QVariant()) && Expression::keyPath(local).notEqualTo(QVariant())),
        Expression::keyPath(failed).lessThanOrEqualTo(now.addSecs(-86400))
            || Expression::keyPath(failed).equalTo(QVariant()),
    };
    if (identifiers && !identifiers->isEmpty())
        conditions.append(Expression::keyPath(QMAttachmentAttributes::identifier()).in(*identifiers));
    // With a known user, only attachments of entries this user created are considered. Without a
    // user, or with an empty user ID, the condition is left out and the creator does not matter.
    if (QMUser* user = QMUser::currentUserInContext(m_context); user && !user->userID().isEmpty())
        conditions.append(
            Expression::keyPath(QStringLiteral("entry.remoteEntry.creatorUserID")).equalTo(user->userID()));
    platform::FetchRequest request = QMAttachment::fetchRequest();
    request.predicate = Predicate::andPredicate(conditions);
    request.fetchBatchSize = 100;
    const QMResult<platform::FetchRequestResult> fetched = m_context.executeFetchRequest(request);
    if (!fetched || fetched->objects.isEmpty())
        return;

    // A later attachment of the same identifier replaces an earlier one; the
    // other waits for the next run.
    QHash<QString, QMAttachment*> byLocal;
    // The order lists hold each identifier once, in fetch order, while the hashes hold the
    // attachment to update. If A and then B share the local identifier "x", "x" is asked for once
    // and B gets the answer. Once B has both identifiers, or a failure date, it no longer matches
    // the fetch and A gets its turn.
    QHash<QString, QMAttachment*> byCloud;
    QStringList localOrder;
    QStringList cloudOrder;
    for (platform::ManagedObject* object : fetched->objects) {
        auto* attachment = static_cast<QMAttachment*>(object);
        // The fetch guarantees that one identifier is set, so an attachment without a local one is
        // known to have a cloud one. The test is for null, as in the predicate, not for empty.
        if (!attachment->appleLocalIdentifier().isNull()) {
            if (!byLocal.contains(attachment->appleLocalIdentifier()))
                localOrder.append(attachment->appleLocalIdentifier());
            byLocal.insert(attachment->appleLocalIdentifier(), attachment);
        } else {
            if (!byCloud.contains(attachment->appleCloudIdentifier()))
                cloudOrder.append(attachment->appleCloudIdentifier());
            byCloud.insert(attachment->appleCloudIdentifier(), attachment);
        }
    }
    QList<platform::PhotoCloudIdentifier> cloudList;
    for (const QString& identifier : cloudOrder) {
        // Empty cloud identifiers are not worth a question to the library. They stay in
        // cloudOrder, where the lookup below finds no answer and passes over them.
        if (!identifier.isEmpty())
            cloudList.append(platform::PhotoCloudIdentifier { identifier });
    }
    const auto clouds = m_identifierProvider->cloudIdentifierMappings(localOrder);
    const auto locals = m_identifierProvider->localIdentifierMappings(cloudList);

    for (const QString& identifier : localOrder) {
        QMAttachment* attachment = byLocal.value(identifier);
        const auto found = clouds.constFind(identifier);
        // No answer at all is not a failure: the attachment stays as it was, without a failure
        // date, and is asked for again on the next run.
        if (found == clouds.constEnd())
            continue;
        if (found->ok()) {
            attachment->setAppleCloudIdentifier(
                found->value().stringValue.isNull() ? QString(QLatin1String("")) : found->value().stringValue);
        } else {
            // This date is what keeps the attachment out of the fetch for the next 24 hours.
            attachment->setLastAppleIdentifierUpdateErrorDate(now);
            QMLogError("%@",
                QStringLiteral("cloudIdentifierMappings failed for ") + attachmentDescription(*attachment)
                    + QStringLiteral(" with error: ") + found->error().description());
        }
    }
    for (const QString& identifier : cloudOrder) {
        QMAttachment* attachment = byCloud.value(identifier);
        const auto found = locals.constFind(platform::PhotoCloudIdentifier { identifier });
        // Same rule as for the cloud identifiers: without an answer the attachment is left
        // unmarked and stays eligible.
        if (found == locals.constEnd())
            continue;
        if (found->ok()) {
            attachment->setAppleLocalIdentifier(found->value());
        } else {
            attachment->setLastAppleIdentifierUpdateErrorDate(now);
            QMLogError("%@",
                QStringLiteral("localIdentifierMappings failed for ") + attachmentDescription(*attachment)
                    + QStringLiteral(" with error: ") + found->error().description());
        }
    }
    // One save covers found identifiers and failure dates alike; without it the waiting period
    // would not reach the store.
    saveIfPossible(m_context);
}
