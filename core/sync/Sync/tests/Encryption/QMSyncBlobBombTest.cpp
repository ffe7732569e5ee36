// A hostile server's blob bomb: an entry payload of about a megabyte that
// inflates to a gibibyte. The client refuses it before taking the memory,
// while a blob of the same make that stays within an entry's bound opens.
#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/sync/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "core/sync/NetServices/Transfers/QMNSEntryUploadFile.h"
#include "core/sync/NetServices/Transfers/QMNSWebEntryUpload.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/sync/Sync/Feed/QMSyncFeedEntryDecrypting.h"
#include "core/sync/Sync/tests/QMFakeSyncServerBlobBomb.h"
#include "core/sync/Sync/tests/QMFakeSyncServerTestSupport.h"

#include <QFile>

#include <zlib.h>

namespace blob_bomb_test {

using fake_sync_server_test::await;
using fake_sync_server_test::Device;
using fake_sync_server_test::text;
using testsupport::QMFakeSyncServer;

const QString kBombEntry = QStringLiteral("B0B0B0B0B0B0B0B0B0B0B0B0B0B0B0B0");
constexpr qsizetype kGiB = qsizetype(1) << 30;
constexpr qsizetype kMiB = qsizetype(1) << 20;

// A line of /proc/self/status in bytes ("VmHWM", "VmRSS"); -1 when absent.
qint64 statusBytes(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

// Starts a new peak of the resident size at the current one.
bool resetPeakResidentSize()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

// The length a gzip stream inflates to, counted through a small window.
qint64 inflatedLength(const QByteArray& gzip)
{
    z_stream stream {};
    inflateInit2(&stream, 15 + 16);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzip.constData()));
    stream.avail_in = uInt(gzip.size());
    QByteArray window(kMiB, Qt::Uninitialized);
    qint64 total = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(window.data());
        stream.avail_out = uInt(window.size());
        status = inflate(&stream, Z_NO_FLUSH);
        total += window.size() - qsizetype(stream.avail_out);
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END ? total : -1;
}

QString makeJournal(Device& device)
{
    QMWebJournal journal;
    journal.name = QStringLiteral("Shared");
    std::promise<QString> made;
    auto future = made.get_future();
    device.client->createJournal(
        journal, [&](const QMWebJournal& created) { made.set_value(created.journalID.value_or(QString())); },
        [&](const QMError&) { made.set_value(QString()); });
    return await(future).value_or(QString());
}

TEST(QMSyncBlobBomb, the_bomb_is_a_valid_stream_a_thousand_times_smaller_than_what_it_inflates_to)
{
    const QByteArray bomb = testsupport::QMFakeGzipBomb(kGiB);
    EXPECT_LT(bomb.size(), 2 * kMiB);
    EXPECT_EQ(inflatedLength(bomb), kGiB);
    EXPECT_EQ(inflatedLength(testsupport::QMFakeGzipBomb(3 * kMiB)), 3 * kMiB);
}

TEST(QMSyncBlobBomb, an_entry_that_inflates_to_a_gibibyte_is_refused_without_taking_the_memory)
{
    QMFakeSyncServer server;
    Device device(server);
    const QString journalID = makeJournal(device);
    ASSERT_FALSE(journalID.isEmpty());
    crypto_test::MemoryKeyStore keys;
    const CryptoKeyID journalKey = keys.addNew(CryptoKeyUsage::forJournalID(journalID));
    const QString publicKey = QString::fromLatin1(*keys.existingKeyPairForKeyID(journalKey)->publicKeyPEMData());
    QMTestStore store;
    auto service = std::make_shared<QMSyncCryptoService>(
        store.coordinator(), std::shared_ptr<crypto_test::MemoryKeyStore>(&keys, [](auto*) {}));
    QMSyncCryptoFeedEntryDecryptor decryptor(service);

    // The entry as the client first put it; the server then swaps its
    // payload.
    QMWebRevision revision;
    revision.entryID = kBombEntry;
    revision.type = RevisionType::create;
    revision.entry = std::make_shared<QMWebEntry>(*QMWebEntry::fromJSONData(R"({"id":"B0"})"));
    const QMNSEntryUploadBody body
        = *QMNSMakeEntryUploadBody(QMNSWebUploadRevision(revision), kBombEntry, QString(), nullptr);
    ASSERT_EQ(server.storeEntryUpload(journalID, kBombEntry, body.data, body.boundary), 200);

    // Of the same make and within bounds, it opens with the journal's key.
    server.serveBlobBomb(journalID, kBombEntry, publicKey, 4 * kMiB);
    QMResult<QMWebEntryResponseV2> small = device.client->fetchEntry(kBombEntry, journalID);
    ASSERT_TRUE(small.ok()) << text(small.error()).toStdString();
    const QMResult<QByteArray> opened = service->decryptDataWithEmbeddedKeyInfo(small->entryBlob, true);
    ASSERT_TRUE(opened.ok()) << text(opened.error()).toStdString();
    EXPECT_EQ(*opened, QByteArray(4 * kMiB, '\0'));

    server.serveBlobBomb(journalID, kBombEntry, publicKey, kGiB);
    QMResult<QMWebEntryResponseV2> fetched = device.client->fetchEntry(kBombEntry, journalID);
    ASSERT_TRUE(fetched.ok()) << text(fetched.error()).toStdString();
    const QByteArray& blob = fetched->entryBlob;
    ASSERT_TRUE(QMSyncSymmetricCryptor::isDataEncrypted(blob));
    EXPECT_EQ(Q7BinaryVersion(blob), 2u) << "a compressed blob";
    EXPECT_LT(blob.size(), 2 * kMiB);

    ASSERT_TRUE(resetPeakResidentSize());
    const qint64 residentBefore = statusBytes("VmRSS");
    const QMResult<QMWebEntry> refused = decryptor.decryptedEntry(blob, true);
    const qint64 peak = statusBytes("VmHWM");
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(QMSyncErrorIs(refused.error(), QMSyncError::decryptionFailed)) << text(refused.error()).toStdString();
    ASSERT_GT(residentBefore, 0);
    ASSERT_GT(peak, 0);
    // An entry may inflate to 64 MiB; the gibibyte is never taken.
    EXPECT_LT(peak - residentBefore, 256 * kMiB) << "peak growth " << (peak - residentBefore) / kMiB << " MiB";
}

} // namespace blob_bomb_test
