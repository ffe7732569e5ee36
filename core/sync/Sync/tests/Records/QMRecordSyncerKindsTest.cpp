// Every kind's syncer, not only the template's: a new local object goes up
// once under its kind, sealed, and comes down on a second store as it was.
#include "core/sync/Sync/tests/Records/QMRecordSyncerFixture.h"
#include "platform/testsupport/WaitUntil.h"

#include <nlohmann/json.hpp>

namespace record_syncer_test {

namespace {

// One filled object of each kind and the value that must survive the
// round trip.
template <class T> struct KindSample;
// The test reads value() once before the save and once on the second store, so each specialization
// must return something fill() has set: a field left at its default would compare equal even if
// the sync lost it.
template <> struct KindSample<QMNamedRegion> {
    static void fill(QMNamedRegion& region)
    {
        region.setUuid(QStringLiteral("region-1"));
        region.setName(QStringLiteral("Home"));
        region.setLatitude(51.5);
        region.setLongitude(-0.25);
    }
    static QString value(QMNamedRegion& region) { return region.name(); }
};
template <> struct KindSample<QMVisit> {
    static void fill(QMVisit& visit)
    {
        visit.setUuid(QStringLiteral("visit-1"));
        visit.setArrivalDate(QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC));
        // The departure is 600000 ms, ten minutes, after the arrival, and it is the value
        // compared, in ISO form with milliseconds, so a lost fraction or a swap of the two dates
        // would show.
        visit.setDepartureDate(QDateTime::fromMSecsSinceEpoch(1700000600000, Qt::UTC));
        visit.setLatitude(52.5);
        visit.setLongitude(13.4);
    }
    static QString value(QMVisit& visit) { return visit.departureDate().toString(Qt::ISODateWithMs); }
};
template <> struct KindSample<QMDevice> {
    static void fill(QMDevice& device)
    {
        device.setUuid(QStringLiteral("device-1"));
        device.setDeviceName(QStringLiteral("Desk"));
    }
    static QString value(QMDevice& device) { return device.deviceName(); }
};

// The base depends on T, so the typed test has to reach the fixture's members through this->.
template <class T> class RecordKindTest : public RecordSyncerFixture<T> {
};

} // namespace

using Kinds = ::testing::Types<QMNamedRegion, QMVisit, QMDevice>;
TYPED_TEST_SUITE(RecordKindTest, Kinds);

TYPED_TEST(RecordKindTest, a_new_object_goes_up_sealed_once_and_comes_down_elsewhere_as_it_was)
{
    using T = TypeParam;
    const QString kind = QMRecordSyncer<T>::Content::kind();
    QString sent;
    this->edit([&](QMManagedObjectContext& context) {
        T* object = T::insertInManagedObjectContext(&context);
        KindSample<T>::fill(*object);
        // The value is copied out while the object's context is still open, as the object itself
        // should not be used after the edit.
        sent = KindSample<T>::value(*object);
    });
    this->start();
    EXPECT_EQ(this->requestsTo("POST", "/api/v4/sync"), 1) << this->requestLog();
    const QStringList ids = this->server.recordIDs(kind);
    ASSERT_EQ(ids.size(), 1);
    // The server keeps a JSON envelope whose blob is base64 text, so the blob is decoded before
    // its first bytes are compared.
    const nlohmann::json envelope = nlohmann::json::parse(this->server.record(ids.first())->toStdString());
    const QByteArray blob = QByteArray::fromBase64(QByteArray::fromStdString(envelope["blob"].get<std::string>()));
    EXPECT_TRUE(blob.startsWith("Q7K")) << "a " << kind.toStdString() << " travels sealed";

    this->pass();
    // The requests were not cleared, so a count still at 1 means that the second pass added no
    // create.
    EXPECT_EQ(this->requestsTo("POST", "/api/v4/sync"), 1) << "confirmed, so not sent again";

    // A second device's store pulls it.
    QMTestStore secondStore;
    // A copy, so that pointing the coordinator at the second store leaves the fixture's syncer on
    // its own store.
    auto secondConfiguration = std::make_shared<QMRecordSyncerConfiguration>(*this->configuration);
    secondConfiguration->coordinator = &secondStore.coordinator();
    auto second = std::make_shared<QMRecordSyncer<T>>(secondConfiguration);
    second->start(this->otherDevice.session, {});
    ASSERT_TRUE(testsupport::waitUntil([&] { return second->completedPasses() == 1; }));
    // The empty block makes the test wait until the sync queue has got to it, behind what was
    // queued earlier.
    juniperSyncQueue().sync([] {});
    std::unique_ptr<QMManagedObjectContext> reader = secondStore.newPrivateContext();
    // A failed ASSERT in here leaves just the lambda, so the stop below still runs.
    reader->performAndWait([&] {
        QMResult<platform::FetchRequestResult> found = reader->executeFetchRequest(T::fetchRequest());
        ASSERT_TRUE(found);
        ASSERT_EQ(found->objects.size(), 1);
        T* received = static_cast<T*>(found->objects.first());
        EXPECT_EQ(KindSample<T>::value(*received), sent);
        ASSERT_TRUE(received->remoteRecord());
        EXPECT_EQ(received->remoteRecord()->syncID(), ids.first());
    });
    std::promise<void> stopped;
    // stop() reports through its callback, so the test waits for that before secondStore, whose
    // coordinator the configuration points to, goes out of scope.
    second->stop([&] { stopped.set_value(); });
    std::future<void> done = stopped.get_future();
    EXPECT_EQ(done.wait_for(std::chrono::seconds(60)), std::future_status::ready);
}

} // namespace record_syncer_test
