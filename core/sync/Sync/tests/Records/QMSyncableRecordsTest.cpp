// The five synced local classes as records: each goes to its envelope and
// comes back onto another object unchanged; an unchanged record changes
// nothing; which objects wait for upload; the envelope's bookkeeping on the
// remote record; tombstones and the shared sync queue.

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/EntryContext/QMVisit.h"
#include "core/entities/Places/Records/QMNamedRegion.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/SyncRecords/Stored/QMSyncSettings.h"
#include "core/model/SyncRecords/RecordSync/QMJuniperSyncQueue.h"
#include "core/sync/Encryption/QMWebRecord.h"
#include "core/model/SyncRecords/RecordSync/QMWebSyncSettings.h"
#include "core/sync/Sync/tests/QMRecordSyncTestSupport.h"
#include "core/entities/Templates/QMTemplate.h"
#include "core/entities/Users/QMDevice.h"
#include "core/sync/WebRecords/Records/QMWebNamedRegion.h"
#include "core/sync/WebRecords/Records/QMWebTemplate.h"
#include "core/sync/WebRecords/Records/QMWebVisit.h"
#include "core/sync/WebRecords/Records/QMWebVisitDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using platform::ManagedObjectContext;
using recordsynctest::FakeCrypto;

namespace {

// Takes local objects along the path an upload and a download follow: object to content, content
// and object to envelope, envelope to bytes and back, and then update onto a target object and its
// remote record. One template runs the whole path per class, with QMSyncableBinding supplying what
// differs between classes; the later tests look at single stages, often with hand-filled envelopes
// or remote records. Each test that needs objects owns its store, so no object carries over. This
// edit date is shared and other dates are offsets from it; its 123 milliseconds make a conversion
// that drops fractions of a second fail the equality checks.
const QDateTime syncableEditDate = QDateTime::fromString(QStringLiteral("2024-03-05T07:08:09.123Z"), Qt::ISODateWithMs);

// Makes a new FakeCrypto on each call. The round trip calls it once to encode and once to decode,
// so the bytes must be readable by another instance than the one that wrote them.
QMWebRecordCodingInfo syncableFakeCrypto()
{
    return QMWebRecordCodingInfo { std::make_shared<FakeCrypto>(), std::nullopt };
}

// The record comes back without an owner and unsaved. The caller fills in just the fields its case
// is about and links it to an object.
QMRemoteRecord* syncableRemoteRecord(ManagedObjectContext& context)
{
    return QMRemoteRecord::insertInManagedObjectContext(&context);
}

// Source object → content → envelope bytes → envelope → another object;
// then the same envelope again changes nothing.
template <class T>
void expectSyncableRoundTrip(const std::function<void(T&)>& fill, const std::function<void(T&, T&)>& compare)
{
    using Binding = QMSyncableBinding<T>;
    using Content = typename Binding::WebContentType;
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    T* source = T::insertInManagedObjectContext(&context);
    fill(*source);
    Binding::setUuid(*source, QStringLiteral("uuid-1"));
    // The edit date is set through the key path because the property is named differently per
    // class: userEditDate on settings and regions, userModifiedDate on devices, visits and
    // templates. The target is later expected to show this very date, so it has to survive the
    // save below.
    source->setValueForKey(Binding::userEditDateKeyPath(), syncableEditDate);
    QMTestStore::save(context);

    const QMWebRecord<Content> record = QMWebRecord<Content>::fromSyncable(*source, Content::fromSyncable(*source));
    EXPECT_EQ(record.kind, Content::kind());
    QMResult<QByteArray> bytes = record.encoded(syncableFakeCrypto());
    // An ASSERT leaves this helper only, so after a failure the calling test still goes on to the
    // next class. It also guards the dereference of bytes on the next line.
    ASSERT_TRUE(bytes) << bytes.error().description().toStdString();
    QMResult<QMWebRecord<Content>> received = QMWebRecord<Content>::decoded(*bytes, syncableFakeCrypto());
    ASSERT_TRUE(received);
    // Checked separately because an envelope without content can still be applied: it would update
    // the uuid and the bookkeeping, and the missing fields would show up only later in compare.
    ASSERT_TRUE(received->content);

    T* target = T::insertInManagedObjectContext(&context);
    QMRemoteRecord* remote = syncableRemoteRecord(context);
    remote->setSyncID(QStringLiteral("server-1"));
    // The remote record has to be linked before the update, since update reaches it through the
    // target and writes the client ID, edit date and kind there.
    Binding::setRemoteRecord(*target, remote);
    // From here on the context behaves as it does when the syncer applies received data. The flag
    // goes on before the target is first saved and comes off after the last check, so that the
    // dates stay as the envelope wrote them.
    setMakesAutomatedChanges(context, true);
    QMTestStore::save(context);
    received->update(*target);
    EXPECT_EQ(Binding::uuid(*target), std::optional<QString>(QStringLiteral("uuid-1")));
    EXPECT_EQ(
        QMSyncableUserEditDate(*target, Binding::userEditDateKeyPath()), std::optional<QDateTime>(syncableEditDate));
    EXPECT_EQ(remote->clientID(), QStringLiteral("uuid-1"));
    EXPECT_EQ(remote->lastKnownUserEditDate(), syncableEditDate);
    EXPECT_EQ(remote->kind(), Content::kind());
    // The source has no remote record, so its envelope carries no sync ID. The target's own ID
    // must stay and not be blanked by the absent one.
    EXPECT_EQ(remote->syncID(), QStringLiteral("server-1"));
    compare(*source, *target);
    // Clears the pending changes of the first update. Without this save the hasChanges checks
    // below would report those and say nothing about the second update.
    QMTestStore::save(context);

    // Applying equal values must not mark anything as changed. The object and its remote record
    // are asked one by one to show where a change came from; the context is asked last and would
    // also reveal a change to some other object.
    received->update(*target);
    EXPECT_FALSE(target->hasChanges());
    EXPECT_FALSE(remote->hasChanges());
    EXPECT_FALSE(context.hasChanges());
    setMakesAutomatedChanges(context, false);
}

} // namespace

// One block per class, each with a trace, so that a failure inside the shared template names the
// class it happened in. The first lambda fills the source and the second compares source and
// target. A field that is missing from the lambdas is not checked, so a newly synced field needs a
// line in both.
TEST(QMSyncableRecords, each_kind_travels_and_lands_unchanged)
{
    {
        SCOPED_TRACE("settings");
        expectSyncableRoundTrip<QMSyncSettings>(
            [](QMSyncSettings& s) {
                s.setUserHasOptedOutOfSyncValue(true);
                s.setOnlyStoreMasterKeyLocallyValue(true);
            },
            [](QMSyncSettings& a, QMSyncSettings& b) {
                EXPECT_TRUE(b.userHasOptedOutOfSyncValue());
                EXPECT_EQ(a.onlyStoreMasterKeyLocallyValue(), b.onlyStoreMasterKeyLocallyValue());
            });
    }
    {
        SCOPED_TRACE("named region");
        expectSyncableRoundTrip<QMNamedRegion>(
            [](QMNamedRegion& r) {
                r.setName(QStringLiteral("Home"));
                r.setLatitudeValue(51.5);
                r.setLongitudeValue(-0.12);
            },
            [](QMNamedRegion& a, QMNamedRegion& b) {
                EXPECT_EQ(b.name(), a.name());
                EXPECT_EQ(b.latitudeValue(), 51.5);
                // EXPECT_EQ compares doubles exactly. 51.5 has an exact binary form but -0.12 has
                // not, so encoding and decoding must give back the same double and not a close
                // neighbour.
                EXPECT_EQ(b.longitudeValue(), -0.12);
            });
    }
    {
        SCOPED_TRACE("device");
        expectSyncableRoundTrip<QMDevice>(
            [](QMDevice& d) {
                d.setDeviceName(QStringLiteral("Desk"));
                d.setDeviceType(QStringLiteral("Mac"));
                d.setIncludeInActivityFeedValue(true);
            },
            [](QMDevice& a, QMDevice& b) {
                EXPECT_EQ(b.deviceName(), a.deviceName());
                EXPECT_EQ(b.deviceType(), a.deviceType());
                EXPECT_TRUE(b.includeInActivityFeedValue());
            });
    }
    {
        SCOPED_TRACE("template");
        expectSyncableRoundTrip<QMTemplate>(
            [](QMTemplate& t) {
                t.setTitle(QStringLiteral("Morning"));
                // The value is itself JSON text with quotes and brackets. It is compared as a
                // string, so it must come back character for character, not merely as equivalent
                // JSON.
                t.setRichTextJSON(QStringLiteral("{\"contents\":[]}"));
                t.setOrderValue(3);
                t.setJournalSyncID(QStringLiteral("J1"));
                t.setJournalName(QStringLiteral("Daily"));
                t.setTags({ QStringLiteral("a"), QStringLiteral("b") });
                t.setDefaultMedia(QStringLiteral("photo"));
            },
            [](QMTemplate& a, QMTemplate& b) {
                EXPECT_EQ(b.title(), a.title());
                EXPECT_EQ(b.richTextJSON(), a.richTextJSON());
                EXPECT_EQ(b.orderValue(), 3);
                EXPECT_EQ(b.journalSyncID(), a.journalSyncID());
                EXPECT_EQ(b.journalName(), a.journalName());
                EXPECT_EQ(b.tags(), a.tags());
                EXPECT_EQ(b.defaultMedia(), a.defaultMedia());
            });
    }
    {
        SCOPED_TRACE("visit");
        expectSyncableRoundTrip<QMVisit>(
            [](QMVisit& v) {
                // The dates differ from each other and from the edit date, so two swapped fields
                // would be noticed: with an edit at 07:08:09.123 the timestamp is 07:07:09.123,
                // the arrival 06:08:09.123 and the departure 07:07:59.123.
                v.setTimestamp(syncableEditDate.addSecs(-60));
                v.setArrivalDate(syncableEditDate.addSecs(-3600));
                v.setDepartureDate(syncableEditDate.addSecs(-10));
                v.setHorizontalAccuracyValue(12.5);
                v.setDeviceIdentifier(QStringLiteral("device-7"));
            },
            [](QMVisit& a, QMVisit& b) {
                EXPECT_EQ(b.timestamp(), a.timestamp());
                EXPECT_EQ(b.arrivalDate(), a.arrivalDate());
                EXPECT_EQ(b.departureDate(), a.departureDate());
                EXPECT_EQ(b.horizontalAccuracyValue(), 12.5);
                EXPECT_EQ(b.deviceIdentifier(), a.deviceIdentifier());
            });
    }
}

// Looks at fromSyncable alone, without encoding. The settings object has a remote record and an
// edit date, the device has neither, so the two halves show where each envelope field comes from
// and what it holds when its source is missing.
TEST(QMSyncableRecords, the_envelope_names_the_object_and_its_server_record)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMSyncSettings* settings = QMSyncSettings::cached(context);
    QMRemoteRecord* remote = syncableRemoteRecord(context);
    remote->setSyncID(QStringLiteral("S-1"));
    settings->setRemoteRecord(remote);
    settings->setUserEditDate(syncableEditDate);
    const auto record
        = QMWebRecord<QMWebSyncSettings>::fromSyncable(*settings, QMWebSyncSettings::fromSyncable(*settings));
    // The test sets no uuid, so this one came with the object that cached returned. It serves as
    // both name and client ID, while the device further down has a uuid and still gets no name.
    EXPECT_EQ(record.name, std::optional<QString>(QStringLiteral("syncSettings")));
    EXPECT_EQ(record.clientID, std::optional<QString>(QStringLiteral("syncSettings")));
    EXPECT_EQ(record.syncID, std::optional<QString>(QStringLiteral("S-1")));
    EXPECT_EQ(record.userEditDate, syncableEditDate);
    // An envelope made from a live object leaves these empty. The deletion date is filled by
    // fromTombstone, and the sync date appears in the received envelopes of the next test.
    EXPECT_FALSE(record.parentID);
    EXPECT_FALSE(record.syncDate);
    EXPECT_FALSE(record.deletionRequested);

    // No edit date: the envelope is stamped now, the object keeps none.
    recordsynctest::SyncLogging logging;
    QMDevice* device = QMDevice::insertInManagedObjectContext(&context);
    device->setUuid(QStringLiteral("D"));
    // Taken before the envelope is made, so it is a lower bound for the stamped date, whose exact
    // value cannot be known in advance.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const auto deviceRecord
        = QMWebRecord<QMWebVisitDevice>::fromSyncable(*device, QMWebVisitDevice::fromSyncable(*device));
    EXPECT_GE(deviceRecord.userEditDate, before);
    EXPECT_FALSE(device->userModifiedDate().isValid());
    // The whole message is matched, including class name and uuid, so a change to its wording has
    // to be made here as well.
    EXPECT_TRUE(logging.logged(
        QStringLiteral("Syncable of type QMDevice with uuid: D had no user modified date, one is being added now.")));
    EXPECT_FALSE(deviceRecord.name);
    EXPECT_FALSE(deviceRecord.syncID);
}

// The envelopes here have no content, which leaves only the bookkeeping to observe. A sync ID
// already on the remote record wins over a different or absent one, and the mismatch is logged,
// yet the sync date, edit date and kind are still taken from the envelope.
TEST(QMSyncableRecords, a_received_record_keeps_the_sync_id_it_has)
{
    recordsynctest::SyncLogging logging;
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMNamedRegion* region = QMNamedRegion::insert(context, QStringLiteral("Home"), { 1, 2 });
    QMRemoteRecord* remote = syncableRemoteRecord(context);
    remote->setSyncID(QStringLiteral("old"));
    remote->setClientID(QStringLiteral("C"));
    remote->setSyncDate(syncableEditDate);
    region->setRemoteRecord(remote);

    const struct {
        const char* name;
        std::optional<QString> syncID;
        const char* expectedSyncID;
        // True for the absent sync ID as well: the record holds "old" and the envelope holds
        // nothing, which counts as a mismatch just like "new" does.
        bool complains;
    } cases[] = {
        { "another sync id", QStringLiteral("new"), "old", true },
        { "no sync id", std::nullopt, "old", true },
        { "the same", QStringLiteral("old"), "old", false },
    };
    for (const auto& c : cases) {
        QMWebRecord<QMWebNamedRegion> record;
        record.kind = QStringLiteral("namedRegion");
        record.userEditDate = syncableEditDate.addDays(1);
        record.clientID = QStringLiteral("C");
        record.syncID = c.syncID;
        record.syncDate = syncableEditDate.addDays(2);
        // The log keeps growing over the loop and the first two cases produce the same text.
        // Looking only at messages from this index on keeps the third case from finding the
        // complaints of the earlier ones.
        const int before = logging.messages().size();
        record.update(*region);
        EXPECT_EQ(remote->syncID(), QString::fromLatin1(c.expectedSyncID)) << c.name;
        EXPECT_EQ(remote->syncDate(), syncableEditDate.addDays(2)) << c.name;
        EXPECT_EQ(remote->lastKnownUserEditDate(), syncableEditDate.addDays(1)) << c.name;
        EXPECT_EQ(remote->kind(), QStringLiteral("namedRegion")) << c.name;
        EXPECT_EQ(region->name(), QStringLiteral("Home")) << c.name; // no content: nothing else changes
        const bool complained = logging.messages().mid(before).contains(
            QStringLiteral("Looks like we have a newSyncID for a remote record of kind:namedRegion with clientID:C. "
                           "Record creation date: 2024-03-05 07:08:09 +0000. That's probably not what we want."));
        EXPECT_EQ(complained, c.complains) << c.name;
        // The expected message prints the sync date the remote record had before the update,
        // 2024-03-05, not the envelope's 2024-03-07. Each update overwrites that date, so without
        // this reset the second case would log the 7th and fail to match.
        remote->setSyncDate(syncableEditDate);
    }

    // Without a sync id of its own the remote record takes the received one;
    // an absent client id clears the object's uuid.
    QMRemoteRecord* fresh = syncableRemoteRecord(context);
    // Takes the place of the record used in the loop. Nothing in this test is saved, so update is
    // seen to work on pending objects too.
    region->setRemoteRecord(fresh);
    QMWebRecord<QMWebNamedRegion> record;
    record.kind = QStringLiteral("namedRegion");
    record.userEditDate = syncableEditDate;
    record.syncID = QStringLiteral("S-2");
    record.update(*region);
    EXPECT_EQ(fresh->syncID(), QStringLiteral("S-2"));
    // The envelopes in the loop carried client ID C, so there was a uuid to clear. The check asks
    // for a null string; an empty but non-null one would not pass.
    EXPECT_TRUE(region->uuid().isNull());
}

TEST(QMSyncableRecords, objects_wait_for_upload_until_the_server_saw_their_edit)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    setMakesAutomatedChanges(context, true); // keep the dates the test sets
    // The first and last values are different states: none leaves the object without a remote
    // record, while acknowledgedNothing gives it one whose last known edit date is unset.
    enum Remote { none, acknowledgedEarlier, acknowledgedSame, acknowledgedNothing };
    const struct {
        const char* name;
        bool hasEditDate;
        Remote remote;
        bool listed;
    } cases[] = {
        { "never uploaded", true, none, true },
        { "never uploaded, no edit date", false, none, true },
        { "edited after the server's date", true, acknowledgedEarlier, true },
        { "equal dates", true, acknowledgedSame, false },
        { "remote record without date", true, acknowledgedNothing, true },
        { "no edit date, acknowledged", false, acknowledgedSame, false },
    };
    QList<QMNamedRegion*> regions;
    QList<QMDevice*> devices;
    for (const auto& c : cases) {
        QMNamedRegion* region = QMNamedRegion::insertInManagedObjectContext(&context);
        QMDevice* device = QMDevice::insertInManagedObjectContext(&context);
        // A default QDateTime is invalid and means no date. It is written explicitly, so the case
        // does not depend on what a newly inserted object starts with.
        region->setUserEditDate(c.hasEditDate ? syncableEditDate : QDateTime());
        device->setUserModifiedDate(c.hasEditDate ? syncableEditDate : QDateTime());
        // The casts give the braced list a single element type, so both classes share the code
        // that links a remote record. Each object gets a record of its own.
        for (QMSyncableManagedObject* object :
            { static_cast<QMSyncableManagedObject*>(region), static_cast<QMSyncableManagedObject*>(device) }) {
            // Skips only the linking of this object. The appends after the inner loop still run,
            // so index i stands for case i in both lists and in the table.
            if (c.remote == none)
                continue;
            QMRemoteRecord* remote = syncableRemoteRecord(context);
            if (c.remote == acknowledgedEarlier)
                remote->setLastKnownUserEditDate(syncableEditDate.addSecs(-1));
            if (c.remote == acknowledgedSame)
                remote->setLastKnownUserEditDate(syncableEditDate);
            object->setRemoteRecord(remote);
        }
        regions.append(region);
        devices.append(device);
    }
    QMTestStore::save(context);
    const QList<QMNamedRegion*> listedRegions = QMSyncableItemsNeedingUpload<QMNamedRegion>(context);
    const QList<QMDevice*> listedDevices = QMSyncableItemsNeedingUpload<QMDevice>(context);
    for (qsizetype i = 0; i < regions.size(); ++i) {
        EXPECT_EQ(listedRegions.contains(regions[i]), cases[i].listed) << cases[i].name;
        EXPECT_EQ(listedDevices.contains(devices[i]), cases[i].listed) << cases[i].name;
    }
}

// None of these objects has a remote record, so the general rule alone would list them all.
// Whatever is left out is held back by the condition of its class: the suggested and placeholder
// flags for templates, the two dates for visits.
TEST(QMSyncableRecords, templates_and_visits_narrow_the_upload_query)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    const struct {
        const char* name;
        bool suggested, placeholder;
        bool listed;
    } templateCases[] = {
        { "own template", false, false, true },
        { "suggested", true, false, false },
        { "placeholder", false, true, false },
    };
    QList<QMTemplate*> templates;
    for (const auto& c : templateCases) {
        QMTemplate* t = QMTemplate::insertInManagedObjectContext(&context);
        t->setIsSuggestedValue(c.suggested);
        t->setIsPlaceholderValue(c.placeholder);
        templates.append(t);
    }
    const struct {
        const char* name;
        // Both dates must be set before a visit is listed, so a stay that is still going on is not
        // uploaded until it has a departure. The closed visit here lasts 600 seconds, from
        // 07:08:09.123 to 07:18:09.123.
        bool arrived, departed;
        bool listed;
    } visitCases[] = {
        { "closed visit", true, true, true },
        { "open visit", true, false, false },
        { "no arrival", false, true, false },
    };
    QList<QMVisit*> visits;
    for (const auto& c : visitCases) {
        QMVisit* v = QMVisit::insertInManagedObjectContext(&context);
        if (c.arrived)
            v->setArrivalDate(syncableEditDate);
        if (c.departed)
            v->setDepartureDate(syncableEditDate.addSecs(600));
        visits.append(v);
    }
    QMTestStore::save(context);
    const QList<QMTemplate*> listedTemplates = QMSyncableItemsNeedingUpload<QMTemplate>(context);
    // Asks for membership object by object and not for an equal list, so the order of the query
    // result does not matter.
    for (qsizetype i = 0; i < templates.size(); ++i)
        EXPECT_EQ(listedTemplates.contains(templates[i]), templateCases[i].listed) << templateCases[i].name;
    const QList<QMVisit*> listedVisits = QMSyncableItemsNeedingUpload<QMVisit>(context);
    for (qsizetype i = 0; i < visits.size(); ++i)
        EXPECT_EQ(listedVisits.contains(visits[i]), visitCases[i].listed) << visitCases[i].name;
}

// The lookup does not need uuids to be unique. With two devices called "same" either may come
// back, so callers cannot count on a particular one. No match gives nullptr, and the search stays
// within the requested class: "other" belongs to a device, so asking for a region finds nothing.
TEST(QMSyncableRecords, items_are_found_by_uuid)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMDevice* first = QMDevice::insertInManagedObjectContext(&context);
    first->setUuid(QStringLiteral("same"));
    QMDevice* second = QMDevice::insertInManagedObjectContext(&context);
    second->setUuid(QStringLiteral("same"));
    QMDevice* other = QMDevice::insertInManagedObjectContext(&context);
    other->setUuid(QStringLiteral("other"));
    QMTestStore::save(context);
    QMDevice* shared = QMSyncableItem<QMDevice>(QStringLiteral("same"), context);
    EXPECT_TRUE(shared == first || shared == second);
    EXPECT_EQ(QMSyncableItem<QMDevice>(QStringLiteral("other"), context), other);
    EXPECT_EQ(QMSyncableItem<QMDevice>(QStringLiteral("missing"), context), nullptr);
    EXPECT_EQ(QMSyncableItem<QMNamedRegion>(QStringLiteral("other"), context), nullptr);
}

// Pins the constants that each class gives the sync code. Settings stand apart twice: theirs is
// the one override that is true, and their content is the one that does not require encryption.
TEST(QMSyncableRecords, only_the_settings_sync_while_the_user_opted_out)
{
    EXPECT_TRUE(QMSyncableBinding<QMSyncSettings>::overrideIsSyncDownloadAvailable());
    EXPECT_FALSE(QMSyncableBinding<QMNamedRegion>::overrideIsSyncDownloadAvailable());
    EXPECT_FALSE(QMSyncableBinding<QMDevice>::overrideIsSyncDownloadAvailable());
    EXPECT_FALSE(QMSyncableBinding<QMVisit>::overrideIsSyncDownloadAvailable());
    EXPECT_FALSE(QMSyncableBinding<QMTemplate>::overrideIsSyncDownloadAvailable());
    const struct {
        const char* kind;
        QString contentKind;
        QString editKey;
    } kinds[] = {
        { "settings", QMWebSyncSettings::kind(), QMSyncableBinding<QMSyncSettings>::userEditDateKeyPath() },
        { "region", QMWebNamedRegion::kind(), QMSyncableBinding<QMNamedRegion>::userEditDateKeyPath() },
        { "device", QMWebVisitDevice::kind(), QMSyncableBinding<QMDevice>::userEditDateKeyPath() },
        { "visit", QMWebVisit::kind(), QMSyncableBinding<QMVisit>::userEditDateKeyPath() },
        { "template", QMWebTemplate::kind(), QMSyncableBinding<QMTemplate>::userEditDateKeyPath() },
    };
    // Both lists run parallel to the kinds table, so the rows must keep the same order in all
    // three. The loop bound of 5 is written out and has to grow along with them.
    const QStringList expectedKinds = { "syncSettings", "namedRegion", "device", "visit", "template" };
    const QStringList expectedKeys
        = { "userEditDate", "userEditDate", "userModifiedDate", "userModifiedDate", "userModifiedDate" };
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(kinds[i].contentKind, expectedKinds[i]) << kinds[i].kind;
        EXPECT_EQ(kinds[i].editKey, expectedKeys[i]) << kinds[i].kind;
    }
    EXPECT_FALSE(QMWebSyncSettings::requiresEncryption());
    EXPECT_TRUE(QMWebNamedRegion::requiresEncryption() && QMWebVisitDevice::requiresEncryption()
        && QMWebVisit::requiresEncryption() && QMWebTemplate::requiresEncryption());
}

// Three deletions give one tombstone: the two devices with client ID A share it, and B leaves none
// because its remote record has no sync ID, so there is no server record to delete.
TEST(QMSyncTombstone, deletions_leave_one_tombstone_per_record)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    // Gives each device a separate remote record, even when the IDs are equal. The identifiers are
    // put on the remote record only and the device's own uuid is not set, so the tombstone's uuid
    // A checked below is the remote record's client ID.
    auto syncedDevice = [&](const QString& clientID, const QString& syncID) {
        QMDevice* device = QMDevice::insertInManagedObjectContext(&context);
        QMRemoteRecord* remote = syncableRemoteRecord(context);
        remote->setClientID(clientID);
        remote->setSyncID(syncID);
        remote->setKind(QStringLiteral("device"));
        device->setRemoteRecord(remote);
        return device;
    };
    QMDevice* a = syncedDevice(QStringLiteral("A"), QStringLiteral("S-A"));
    QMDevice* twin = syncedDevice(QStringLiteral("A"), QStringLiteral("S-A"));
    QMDevice* unsynced = syncedDevice(QStringLiteral("B"), QString());
    QMTestStore::save(context);
    context.deleteObject(a);
    // Saved before the twin is deleted, so the second deletion meets a tombstone that is already
    // stored and must not add another.
    QMTestStore::save(context);
    context.deleteObject(twin);
    context.deleteObject(unsynced);
    QMTestStore::save(context);

    const QList<QMSyncTombstone*> all = QMSyncTombstone::tombstonesInContext(context);
    ASSERT_EQ(all.size(), 1);
    QMSyncTombstone* tombstone = all.first();
    EXPECT_EQ(tombstone->uuid(), QStringLiteral("A"));
    EXPECT_EQ(tombstone->syncID(), QStringLiteral("S-A"));
    EXPECT_EQ(tombstone->kind(), QStringLiteral("device"));
    EXPECT_TRUE(tombstone->deletionRequested().isValid());
    EXPECT_EQ(QMSyncTombstone::tombstoneWithUUID(QStringLiteral("A"), context), tombstone);
    EXPECT_EQ(QMSyncTombstone::tombstoneWithUUID(QStringLiteral("B"), context), nullptr);

    // Its deletion envelope.
    const auto deletion = QMWebRecord<QMWebVisitDevice>::fromTombstone(*tombstone);
    EXPECT_EQ(deletion.kind, QStringLiteral("device"));
    EXPECT_EQ(deletion.clientID, std::optional<QString>(QStringLiteral("A")));
    EXPECT_EQ(deletion.syncID, std::optional<QString>(QStringLiteral("S-A")));
    EXPECT_EQ(deletion.deletionRequested, std::optional<QDateTime>(tombstone->deletionRequested()));
    // The moment of deletion doubles as the edit date, so a deletion envelope has a date to be
    // compared by although it carries no content.
    EXPECT_EQ(deletion.userEditDate, tombstone->deletionRequested());
    EXPECT_FALSE(deletion.content || deletion.name);

    // Automated contexts (the syncer applying a server deletion) leave none.
    QMDevice* serverDeleted = syncedDevice(QStringLiteral("C"), QStringLiteral("S-C"));
    QMTestStore::save(context);
    // C has a sync ID and would leave a tombstone just as A did. The flag covers both the deletion
    // and the save, so the result does not depend on which of the two would create the tombstone.
    setMakesAutomatedChanges(context, true);
    context.deleteObject(serverDeleted);
    QMTestStore::save(context);
    setMakesAutomatedChanges(context, false);
    EXPECT_EQ(QMSyncTombstone::tombstoneWithUUID(QStringLiteral("C"), context), nullptr);
}

// Selection goes by the class of each object. The tombstones are inserted but neither filled in
// nor saved, so nothing else about them can play a part.
TEST(QMSyncTombstone, tombstones_are_picked_out_of_changed_objects)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMSyncTombstone* tombstone = QMSyncTombstone::insertInManagedObjectContext(&context);
    QMSyncTombstone* second = QMSyncTombstone::insertInManagedObjectContext(&context);
    QMDevice* device = QMDevice::insertInManagedObjectContext(&context);
    QMTemplate* localTemplate = QMTemplate::insertInManagedObjectContext(&context);
    const struct {
        const char* name;
        QSet<platform::ManagedObject*> objects;
        QSet<QMSyncTombstone*> expected;
    } cases[] = {
        { "empty", {}, {} },
        { "no tombstones", { device, localTemplate }, {} },
        { "one among others", { tombstone, device, localTemplate }, { tombstone } },
        { "two", { tombstone, second, device }, { tombstone, second } },
    };
    for (const auto& c : cases) {
        const QList<QMSyncTombstone*> found = QMSyncTombstone::tombstonesAmong(c.objects);
        // The size is compared before the set, because turning the list into a set would hide a
        // tombstone that was returned twice. The set comparison then ignores order, which a QSet
        // input does not define.
        EXPECT_EQ(found.size(), c.expected.size()) << c.name;
        EXPECT_EQ(QSet<QMSyncTombstone*>(found.begin(), found.end()), c.expected) << c.name;
    }
}

// Calls the accessor from two threads that may arrive at the same moment, then checks that both
// hold the same queue and that it runs blocks one by one in the order they were added.
TEST(QMJuniperSyncQueue, every_thread_gets_the_same_serial_queue)
{
    std::optional<platform::DispatchQueue> fromThread;
    std::thread other([&] { fromThread = juniperSyncQueue(); });
    const platform::DispatchQueue here = juniperSyncQueue();
    // The other thread writes fromThread without a lock, so it may be read only after the join.
    other.join();
    ASSERT_TRUE(fromThread);
    EXPECT_EQ(*fromThread, here);
    EXPECT_EQ(here.label(), QStringLiteral("com.fernwright.juniper-sync"));

    // One block at a time: the blocks see each other's writes in order.
    QList<int> order;
    for (int i = 0; i < 20; ++i)
        here.async([&order, i] { order.append(i); });
    // This empty block waits behind the twenty queued ones, so once it returns all the appends are
    // done. That has to happen before order is read, and before it goes out of scope, as the
    // blocks hold a reference to it. The appends take no lock and rely on the queue being serial.
    here.sync([] {});
    QList<int> expected;
    for (int i = 0; i < 20; ++i)
        expected.append(i);
    EXPECT_EQ(order, expected);
}
