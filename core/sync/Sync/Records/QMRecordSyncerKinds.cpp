// The record syncer of each synced type, and the set the net services
// register.
#include "core/sync/Sync/Records/QMRecordSyncer.h"
#include "core/sync/Sync/Records/QMRecordSyncerTypes.h"

#include "core/model/SyncRecords/RecordSync/QMRecordSyncAvailability.h"

// Gives every listed synced type its own syncer and builds the set that callers run. The
// constructor passes the base what differs between kinds: the content's kind, the entity name and
// whether a parent record is required. The bodies stand in this unit, so the macro instantiates
// them here for code elsewhere to link against.
template <QMSyncable T>
QMRecordSyncer<T>::QMRecordSyncer(std::shared_ptr<const QMRecordSyncerConfiguration> configuration)
    : QMRecordSyncerBase(std::move(configuration), Content::kind(), T::entityName(),
        // The class of every synced type is its entity's name with the prefix.
        QStringLiteral("QM") + T::entityName(), QMWebRecordRequiresParentRecord<Content>())
{
}

template <QMSyncable T> bool QMRecordSyncer<T>::syncIsAvailable() const
{
    return QMRecordSyncIsAvailable<T>();
}

#define QM_RECORD_SYNCER_KIND(Type)                                                                                    \
    template QMRecordSyncer<Type>::QMRecordSyncer(std::shared_ptr<const QMRecordSyncerConfiguration>);                 \
    template bool QMRecordSyncer<Type>::syncIsAvailable() const;
QM_FOR_EACH_RECORD_SYNCER_TYPE(QM_RECORD_SYNCER_KIND)

std::vector<std::shared_ptr<QMRecordSyncerBase>> QMMakeRecordSyncers(
    const std::shared_ptr<const QMRecordSyncerConfiguration>& configuration, bool withLocationHistory)
{
    // Each call makes new syncers, and all of them share the one configuration. These three are in
    // the set whatever the flag says.
    std::vector<std::shared_ptr<QMRecordSyncerBase>> syncers {
        std::make_shared<QMRecordSyncer<QMTemplate>>(configuration),
        std::make_shared<QMRecordSyncer<QMNamedRegion>>(configuration),
        std::make_shared<QMRecordSyncer<QMSyncSettings>>(configuration),
    };
    // Without location history the set has three syncers, with it five.
    if (withLocationHistory) {
        syncers.push_back(std::make_shared<QMRecordSyncer<QMVisit>>(configuration));
        syncers.push_back(std::make_shared<QMRecordSyncer<QMDevice>>(configuration));
    }
    return syncers;
}
