// The record commands of the end-to-end device: templates and named
// regions, and what the device holds of them.

#include "core/sync/Sync/tests/e2eclient/QMSyncE2EDevice.h"

#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/entities/Places/Records/QMNamedRegion.h"
#include "core/sync/Sync/Records/QMRecordSyncer.h"
#include "core/sync/Sync/tests/e2eclient/QMSyncE2EOutput.h"
#include "core/model/SyncRecords/RecordSync/QMJuniperSyncQueue.h"
#include "core/model/SyncRecords/RecordSync/QMSyncable.h"
#include "core/entities/Templates/QMTemplate.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QJsonArray>

#include <atomic>

namespace e2eclient {

void Device::addTemplate(const QString& title)
{
    main().performAndWait([&] {
        QMTemplate* made = QMTemplate::createUserCreatedTemplateWithOrder(main());
        if (!made)
            fail(QStringLiteral("template not made: ") + title);
        made->setTitle(title);
        save();
    });
    printLine({ { QStringLiteral("template"), title } });
}

void Device::addRegion(const QString& name, double latitude, double longitude)
{
    main().performAndWait([&] {
        QMNamedRegion* region = QMNamedRegion::insertInManagedObjectContext(&main());
        region->setName(name);
        region->setLatitudeValue(latitude);
        region->setLongitudeValue(longitude);
        save();
    });
    printLine({ { QStringLiteral("region"), name } });
}

// Template titles and region names, sorted; read on `context`'s queue.
QJsonObject Device::records(QMManagedObjectContext& context)
{
    QStringList titles;
    QStringList names;
    QMResult<platform::FetchRequestResult> templates = context.executeFetchRequest(QMTemplate::fetchRequest());
    QMResult<platform::FetchRequestResult> regions = context.executeFetchRequest(QMNamedRegion::fetchRequest());
    if (!templates || !regions)
        fail(QStringLiteral("records: ") + (templates ? regions.error() : templates.error()).description());
    for (QMTemplate* made : objectsAs<QMTemplate>(templates->objects))
        titles << made->title();
    for (QMNamedRegion* region : objectsAs<QMNamedRegion>(regions->objects))
        names << region->name();
    titles.sort();
    names.sort();
    return { { QStringLiteral("templates"), QJsonArray::fromStringList(titles) },
        { QStringLiteral("regions"), QJsonArray::fromStringList(names) } };
}

QJsonObject Device::syncState()
{
    QJsonObject state = dump();
    std::unique_ptr<QMManagedObjectContext> reader
        = m_model->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    reader->performAndWait([&] {
        state.insert(QStringLiteral("records"), records(*reader));
        const qsizetype unsent = QMSyncableItemsNeedingUpload<QMTemplate>(*reader).size()
            + QMSyncableItemsNeedingUpload<QMNamedRegion>(*reader).size();
        state.insert(QStringLiteral("recordsUnsent"), int(unsent));
    });
    return state;
}

bool Device::allRecordsSent(const QJsonObject& state)
{
    return state.value(QStringLiteral("recordsUnsent")).toInt(-1) == 0;
}

void Device::runRecordPasses()
{
    for (const std::shared_ptr<QMNetService>& service : m_services->netServicesRegister().services()) {
        if (std::shared_ptr<QMRecordSyncerBase> syncer = std::dynamic_pointer_cast<QMRecordSyncerBase>(service))
            runRecordPass(*syncer);
    }
}

// A pass already under way may have read the store before the latest
// edits, so it is waited out and a pass of our own follows. The guard is
// checked and the pass begun in one block on the juniper queue, where
// passes begin and end, so no other pass slips in between.
void Device::runRecordPass(QMRecordSyncerBase& syncer)
{
    enum : int { undecided, busy, started, skipped };
    for (;;) {
        std::atomic<int> outcome = undecided;
        std::atomic<int> before = 0;
        juniperSyncQueue().async([&] {
            if (syncer.isSyncInProgress()) {
                outcome = busy;
                return;
            }
            before = syncer.completedPasses();
            syncer.syncRecords();
            outcome = syncer.isSyncInProgress() ? started : skipped;
        });
        if (!waitOnMain([&] { return outcome.load() != undecided; }))
            fail(QStringLiteral("the juniper queue did not answer"));
        if (outcome.load() == skipped)
            return; // the kind may not sync now: nothing to wait for
        if (outcome.load() == busy) {
            if (!waitOnMain([&] { return !syncer.isSyncInProgress(); }))
                fail(QStringLiteral("the ") + syncer.kind() + QStringLiteral(" pass under way did not end"));
            continue;
        }
        if (!waitOnMain([&] { return syncer.completedPasses() > before.load(); }))
            fail(QStringLiteral("the ") + syncer.kind() + QStringLiteral(" pass did not end"));
        // What the pass queued with its end (the upload status, the
        // deletion save) has run once a later block has.
        std::atomic<bool> drained = false;
        juniperSyncQueue().async([&] { drained = true; });
        if (!waitOnMain([&] { return drained.load(); }))
            fail(QStringLiteral("the juniper queue did not drain"));
        return;
    }
}

} // namespace e2eclient
