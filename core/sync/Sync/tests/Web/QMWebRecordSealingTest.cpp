// Envelopes of sealed kinds through the crypto service itself, with real
// key pairs: what leaves is an encrypted blob under the account's active
// content key, what comes back opens with the key the blob names; plain or
// damaged bytes never become content; a blob whose key is not held here
// asks for keys unless they were fetched after the record was stored.

#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/sync/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "core/entities/Places/Records/QMNamedRegion.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/Stored/QMRemoteRecord.h"
#include "core/sync/Encryption/QMWebRecord.h"
#include "core/model/SyncRecords/RecordSync/QMWebSyncSettings.h"
#include "core/sync/Sync/tests/QMRecordSyncTestSupport.h"
#include "core/sync/WebRecords/Records/QMWebNamedRegion.h"
#include "core/sync/WebRecords/Records/QMWebTemplate.h"
#include "core/sync/WebRecords/Records/QMWebVisitDevice.h"

#include <gtest/gtest.h>

#include <array>

using crypto_test::MemoryKeyStore;
using recordsynctest::SyncLogging;

namespace {

// The signed-in user and the key usages in this file are both built from this ID. They have to
// agree for the service to find the account's keys.
const QString sealingUserID = QStringLiteral("42");
// The .123 part lets the tests notice an edit date that loses its milliseconds on the way through
// an envelope.
const QDateTime sealingEdited = QDateTime::fromString(QStringLiteral("2024-03-05T07:08:09.123Z"), Qt::ISODateWithMs);
// The same instant as the sync_date written by sealingRegionEnvelope. The key-fetch cases count
// seconds from it, so the two must be changed together.
const QDateTime sealingStored = QDateTime::fromString(QStringLiteral("2024-03-06T10:00:00.000Z"), Qt::ISODateWithMs);

// Two key pairs for the whole test program: making RSA keys is slow.
std::shared_ptr<CryptoKeyPair> sealingPair(int index)
{
    // The pairs are made on the first call and shared from then on. Index 0 is the account's
    // active content key; index 1 plays the key that is not held until a test adds it. Another
    // index makes at() throw.
    static const std::array<std::shared_ptr<CryptoKeyPair>, 2> pairs { crypto_test::processWidePair(),
        crypto_test::processWidePair() };
    return pairs.at(size_t(index));
}

// The blob bytes of a written envelope; empty when it has none.
QByteArray sealingBlob(const QByteArray& envelope)
{
    const nlohmann::json json = nlohmann::json::parse(envelope.toStdString());
    // The type is checked first because get<std::string>() throws on a value that is not a string.
    if (!json.contains("blob") || !json["blob"].is_string())
        return {};
    return QByteArray::fromBase64(QByteArray::fromStdString(json["blob"].get<std::string>()));
}

// Writes the envelope by hand so that a test can place bytes in it that encoded() would not
// produce. Base64 uses no characters that JSON must escape, so the blob can be pasted between the
// quotes as it is.
QByteArray sealingRegionEnvelope(const QByteArray& blob)
{
    return R"({"user_edit_date":"2024-03-05T07:08:09.123+0000","kind":"namedRegion","client_id":"C",)"
           R"("sync_date":"2024-03-06T10:00:00.000+0000","blob":")"
        + blob.toBase64() + R"("})";
}

class QMWebRecordSealingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The key itself is already in the key store, added while the members were initialised.
        // What remains is to sign the user in and name that key as active. The save matters
        // because the service is built on the store's coordinator, not on this context.
        user = crypto_test::signIn(store, sealingUserID);
        user->setActiveContentKeyFingerprint(contentKey.keyFingerprint);
        QMTestStore::save(store.mainContext());
    }

    // Without an argument the coding info says that no key fetch is known, which is the state in
    // which a missing key is reported as an error.
    QMWebRecordCodingInfo withService(std::optional<QDateTime> keyImport = std::nullopt) const
    {
        return QMWebRecordCodingInfo { service, keyImport };
    }

    // A record of `Content` sealed and read back through the service.
    template <class Content> void expectSealedRoundTrip(const Content& value, const QByteArray& plainMarker)
    {
        QMWebRecord<Content> record(value, sealingEdited);
        record.syncID = QStringLiteral("S");
        QMResult<QByteArray> written = record.encoded(withService());
        ASSERT_TRUE(written) << written.error().description().toStdString();
        const QByteArray blob = sealingBlob(*written);
        // These checks use the blob after base64 decoding. In the encoded text the marker would be
        // unreadable even if nothing had been encrypted.
        EXPECT_TRUE(QMSyncSymmetricCryptor::isDataEncrypted(blob));
        const std::optional<QMSyncLockedKeyInfo> locked = QMSyncSymmetricCryptor::extractLockedKeyInfoFromData(blob);
        ASSERT_TRUE(locked);
        EXPECT_EQ(locked->fingerprint, contentKey.keyFingerprint);
        EXPECT_FALSE(blob.contains(plainMarker));
        // The envelope is searched as well, to catch a readable copy of the content placed beside
        // the blob.
        EXPECT_FALSE(written->contains(plainMarker));

        QMResult<QMWebRecord<Content>> read = QMWebRecord<Content>::decoded(*written, withService());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->content, record.content);
        // The casts select the comparison of the header part, so the sync ID and the other header
        // values are checked apart from the content.
        EXPECT_EQ(static_cast<const QMWebRecordHeader&>(*read), static_cast<const QMWebRecordHeader&>(record));
    }

    // Members are initialised in the order they are declared. The service needs the store and the
    // keys, and contentKey is the result of adding a pair to the keys, so both must stay above
    // them.
    QMTestStore store;
    QMUser* user = nullptr;
    std::shared_ptr<MemoryKeyStore> keys = std::make_shared<MemoryKeyStore>();
    std::shared_ptr<QMSyncCryptoService> service = std::make_shared<QMSyncCryptoService>(store.coordinator(), keys);
    const CryptoKeyID contentKey = keys->add(CryptoKeyUsage::forContentUserID(sealingUserID), sealingPair(0));
};

} // namespace

TEST_F(QMWebRecordSealingTest, sealed_kinds_leave_as_blobs_under_the_active_content_key)
{
    {
        SCOPED_TRACE("named region");
        // The marker has to be text that really occurs in the value. With any other word the "does
        // not contain" checks would pass without proving anything.
        expectSealedRoundTrip(recordsynctest::homeRegion(), "Home");
    }
    {
        SCOPED_TRACE("device");
        QMWebVisitDevice device;
        device.deviceName = QStringLiteral("Kitchen tablet");
        device.includeInActivityFeed = true;
        expectSealedRoundTrip(device, "Kitchen");
    }
    {
        SCOPED_TRACE("template");
        QMWebTemplate morning;
        morning.title = QStringLiteral("Morning pages");
        morning.order = 2;
        morning.tags = QStringList { QStringLiteral("daily") };
        expectSealedRoundTrip(morning, "Morning");
    }

    // The unsealed kind travels as its plain JSON even with a service.
    QMWebRecord<QMWebSyncSettings> settings(QMWebSyncSettings { true, false }, sealingEdited);
    QMResult<QByteArray> written = settings.encoded(withService());
    ASSERT_TRUE(written);
    // Plain JSON is still carried as base64 in the blob member, which is why sealingBlob serves
    // for this kind too.
    EXPECT_EQ(sealingBlob(*written),
        QByteArray(R"({"user_has_opted_out_of_sync":true,"only_store_master_key_locally":false})"));
}

TEST_F(QMWebRecordSealingTest, the_default_coders_find_the_shared_service)
{
    // The shared service outlives this test unless it is taken back. No ASSERT may stand before
    // the reset below, because a failing one leaves the function at once and later tests would
    // find the service still set.
    QMWebRecordCrypting::setShared(service);
    QMWebRecord<QMWebNamedRegion> record(recordsynctest::homeRegion(), sealingEdited);
    QMResult<QByteArray> written = record.encoded();
    QMResult<QMWebRecord<QMWebNamedRegion>> read = written
        ? QMWebRecord<QMWebNamedRegion>::decoded(*written)
        : QMResult<QMWebRecord<QMWebNamedRegion>>(QMSyncErrorMake(QMSyncError::encryptionFailed));
    QMWebRecordCrypting::setShared(nullptr);
    ASSERT_TRUE(written);
    EXPECT_TRUE(QMSyncSymmetricCryptor::isDataEncrypted(sealingBlob(*written)));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->content, record.content);
}

TEST_F(QMWebRecordSealingTest, without_an_active_content_key_nothing_is_written)
{
    // The key stays in the key store and just the fingerprint naming it is removed. The service
    // must report that no key is active rather than pick one it happens to hold.
    user->setActiveContentKeyFingerprint(QString());
    QMTestStore::save(store.mainContext());
    QMResult<QByteArray> written
        = QMWebRecord<QMWebNamedRegion>(recordsynctest::homeRegion(), sealingEdited).encoded(withService());
    ASSERT_FALSE(written);
    EXPECT_TRUE(QMSyncErrorIs(written.error(), QMSyncError::noActiveContentKey));
}

TEST_F(QMWebRecordSealingTest, a_blob_under_a_key_not_held_here_asks_for_keys_unless_they_were_just_fetched)
{
    SyncLogging logging;
    const QByteArray plain = R"({"name":"Elsewhere","latitude":1,"longitude":2})";
    // Sealed correctly, but with the second pair, which the key store does not hold yet. The blob
    // is intact and merely cannot be opened here.
    QMResult<QByteArray> foreign = QMSyncCryptoService::encrypt(plain, *sealingPair(1), true);
    ASSERT_TRUE(foreign);
    const QByteArray json = sealingRegionEnvelope(*foreign);
    const QString skipped = QStringLiteral(
        "Error decoding namedRegion web record due a missing key, but we've already checked for the latest keys and "
        "it's not there. Just skipping it and moving on to the next one");
    enum Outcome { missingKey, skippedWithoutContent };
    // The fetch has to be strictly later than the stored date of 10:00:00. Keys fetched at
    // 09:59:59 or at 10:00:00 still give the missing-key error, while 10:00:01 gives the skip.
    const struct {
        const char* name;
        std::optional<QDateTime> keyImport;
        Outcome outcome;
    } cases[] = {
        { "keys never fetched", std::nullopt, missingKey },
        { "keys fetched before the record was stored", sealingStored.addSecs(-1), missingKey },
        { "keys fetched when it was stored", sealingStored, missingKey },
        { "keys fetched after it was stored", sealingStored.addSecs(1), skippedWithoutContent },
    };
    for (const auto& c : cases) {
        const int before = logging.messages().size();
        QMResult<QMWebRecord<QMWebNamedRegion>> read
            = QMWebRecord<QMWebNamedRegion>::decoded(json, withService(c.keyImport));
        if (c.outcome == missingKey) {
            ASSERT_FALSE(read) << c.name;
            EXPECT_TRUE(QMSyncErrorIs(read.error(), QMSyncError::journalKeyNotDownloaded)) << c.name;
        } else {
            // A skip is a success without content, so a caller must look at the content and not
            // just at the result.
            ASSERT_TRUE(read) << c.name;
            EXPECT_FALSE(read->content) << c.name;
        }
        EXPECT_EQ(logging.messages().mid(before).contains(skipped), c.outcome == skippedWithoutContent) << c.name;
    }

    // Once the key has arrived, the same record opens.
    keys->add(CryptoKeyUsage::forContentUserID(sealingUserID), sealingPair(1));
    // The envelope and the service object are the same as before, so the service has to notice a
    // key added to its store after it was built. No fetch date is passed, and none is needed once
    // the key is held.
    QMResult<QMWebRecord<QMWebNamedRegion>> opened = QMWebRecord<QMWebNamedRegion>::decoded(json, withService());
    ASSERT_TRUE(opened);
    ASSERT_TRUE(opened->content);
    EXPECT_EQ(opened->content->name, Lenient<QString>(QStringLiteral("Elsewhere")));
}

TEST_F(QMWebRecordSealingTest, plain_or_damaged_bytes_never_become_the_content_of_a_sealed_kind)
{
    SyncLogging logging;
    const QByteArray plain = R"({"name":"Injected","latitude":1,"longitude":2})";
    QMResult<QByteArray> sealed = QMSyncCryptoService::encrypt(plain, *sealingPair(0), true);
    ASSERT_TRUE(sealed);
    QByteArray flipped = *sealed;
    // Flipping one bit always yields a byte different from the original, so the changed copy can
    // never equal the sealed one by chance.
    flipped[flipped.size() - 40] = char(flipped[flipped.size() - 40] ^ 0x01);
    // The first row is the telling one: its bytes are a perfectly readable region, and they must
    // be refused because this kind has to arrive sealed.
    const struct {
        const char* name;
        QByteArray blob;
    } cases[] = {
        { "plain JSON", plain },
        { "a ciphertext byte changed", flipped },
        { "cut short", sealed->left(60) },
        { "magic only", QByteArray("Q7") },
    };

    QMNamedRegion* region = QMNamedRegion::insert(store.mainContext(), QStringLiteral("Home"), { 10, 20 });
    QMTestStore::save(store.mainContext());
    for (const auto& c : cases) {
        const int before = logging.messages().size();
        QMResult<QMWebRecord<QMWebNamedRegion>> read
            = QMWebRecord<QMWebNamedRegion>::decoded(sealingRegionEnvelope(c.blob), withService());
        // Unlike a key that is not held, bytes that cannot be opened are no error for the caller.
        // The record decodes, has no content and leaves a warning.
        ASSERT_TRUE(read) << c.name;
        EXPECT_FALSE(read->content) << c.name;
        // The text after the prefix differs from case to case, so just the start is compared. Its
        // colon also keeps it apart from the missing-key message, which goes on with "due a
        // missing key".
        bool warned = false;
        for (const QString& message : logging.messages().mid(before))
            warned = warned || message.startsWith(QStringLiteral("Error decoding namedRegion web record: "));
        EXPECT_TRUE(warned) << c.name;
        // Updating from a record without content must leave the region's fields alone, so all four
        // rounds can share one region.
        read->update(*region);
        EXPECT_EQ(region->name(), QStringLiteral("Home")) << c.name;
        EXPECT_EQ(region->latitudeValue(), 10) << c.name;
    }
}

TEST_F(QMWebRecordSealingTest, a_sealed_record_received_twice_changes_nothing_the_second_time)
{
    platform::ManagedObjectContext& context = store.mainContext();
    QMNamedRegion* region = QMNamedRegion::insert(context, QStringLiteral("Old name"), { 1, 2 });
    QMRemoteRecord* remote = QMRemoteRecord::insertInManagedObjectContext(&context);
    // The same sync ID as the record sent below, so that the record belongs to this region's
    // remote record.
    remote->setSyncID(QStringLiteral("S-7"));
    region->setRemoteRecord(remote);
    // While this mark is set, a save stamps nothing of its own. What hasChanges reports in the
    // loop then comes from update alone.
    setMakesAutomatedChanges(context, true);
    QMTestStore::save(context);

    QMWebRecord<QMWebNamedRegion> sent(recordsynctest::homeRegion(), sealingEdited);
    sent.syncID = QStringLiteral("S-7");
    sent.clientID = QStringLiteral("C-7");
    sent.syncDate = sealingStored;
    QMResult<QByteArray> bytes = sent.encoded(withService());
    ASSERT_TRUE(bytes);

    // The first pass has to change the region and the save clears those changes. The second pass
    // decodes the same bytes afresh and must find nothing to write.
    for (int pass = 0; pass < 2; ++pass) {
        QMResult<QMWebRecord<QMWebNamedRegion>> received
            = QMWebRecord<QMWebNamedRegion>::decoded(*bytes, withService());
        ASSERT_TRUE(received) << pass;
        ASSERT_TRUE(received->content) << pass;
        received->update(*region);
        EXPECT_EQ(context.hasChanges(), pass == 0) << pass;
        QMTestStore::save(context);
    }
    EXPECT_EQ(region->name(), QStringLiteral("Home"));
    EXPECT_EQ(region->latitudeValue(), 51.5);
    // The envelope's header is applied along with the content: the client ID becomes the region's
    // uuid, and the sync and edit dates go to the remote record.
    EXPECT_EQ(region->uuid(), QStringLiteral("C-7"));
    EXPECT_EQ(remote->syncDate(), sealingStored);
    EXPECT_EQ(remote->lastKnownUserEditDate(), sealingEdited);
    setMakesAutomatedChanges(context, false);
}
