// The engine's media transfer with the real media clients against the fake
// sync server: the upload scan's media reach the object storage sealed, and
// files the server serves come back into their attachments, refused when
// an encrypted journal gets them in the clear.

#include "core/foundation/Support/tests/QMTestImages.h"
#include "core/sync/Sync/Media/QMSyncEngineMediaTransfer.h"

#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/sync/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "core/sync/NetServices/Transfers/QMNSMediaDownloadClient.h"
#include "core/foundation/Support/QMMD5.h"
#include "core/sync/Sync/Engine/QMSyncEngineCollaboratorAdapters.h"
#include "core/sync/Sync/tests/QMFakeSyncServerTestSupport.h"
#include "core/sync/Sync/tests/QMSyncMediaFixture.h"

#include "platform/dispatch/OperationQueue.h"
#include "platform/testsupport/WaitUntil.h"

#include <QBuffer>
#include <QImage>
#include <QThread>

#include <chrono>

namespace media_server_test {

using testsupport::QMFakeSyncServer;

// Sends media through the real upload and download clients to a fake sync server and checks what
// the server holds and what comes back. The transfer and the clients need each other: each client
// is given the transfer when it is created, while the transfer asks for a client through a
// callback only when it needs one. Network requests and queued operations finish on their own
// time, so a test waits for the result it expects and also for idle() before it checks anything.
// Journal 1001 is encrypted throughout, so plain bytes must neither leave for it nor be accepted
// into it.
QByteArray jpegOf(Qt::GlobalColor colour)
{
    return QMTestJPEG(colour);
}

class QMSyncEngineMediaServerTest : public QMSyncMediaFixture {
protected:
    void SetUp() override
    {
        // With one operation at a time, imports and scans run one after another and do not overlap
        // in the engine's context.
        queue.setMaxConcurrentOperationCount(1);
        const CryptoKeyID key = keys->addNew(CryptoKeyUsage::forJournalID(QStringLiteral("1001")));
        QMJournal* sealed = journal(QStringLiteral("1001"));
        sealed->setWantsEncryption(true);
        // The fingerprint ties the journal to the key just added to the key store, so sealing for
        // this journal can find its key.
        sealed->setActiveKeyFingerprint(key.keyFingerprint);
        save();

        engineContext = privateContext();
        QMSyncEngineMediaTransfer::Host host;
        host.context = engineContext;
        host.addOperation = [this](std::shared_ptr<platform::Operation> operation) { queue.addOperation(operation); };
        // The callback captures the fixture and reads uploads and downloads when it is called.
        // Both are still null here, because creating them needs the transfer made below.
        host.mediaClient
            = [this](QMSyncEngineMediaTransfer::ClientKind kind) -> std::shared_ptr<QMSyncEngineMediaClient> {
            return kind == QMSyncEngineMediaTransfer::ClientKind::upload ? uploads : downloads;
        };
        host.cryptoService = [this] { return crypto; };
        host.decryptedMediaDirectory = QDir(directory).filePath(QStringLiteral("DecryptedMedia"));
        transfer = std::make_shared<QMSyncEngineMediaTransfer>(host);
        transfer->setRunning(true);

        QMURLSessionConfiguration configuration;
        configuration.additionalCACertificates = { QMFakeSyncServer::certificate() };
        QMNSMediaClient::Options options;
        // An empty result means that nothing blocks syncing, so requests may start at once.
        options.syncBlocker = [] { return std::optional<QMError>(); };
        uploads = std::make_shared<QMSyncEngineMediaClientAdapter>(QMNSMediaUploadClient::create(
            configuration, device.client, transfer, nullptr, server.mediaUploadBaseURL(), options));
        downloads = std::make_shared<QMSyncEngineMediaClientAdapter>(
            QMNSMediaDownloadClient::create(configuration, device.client, transfer, nullptr, options));
    }
    void TearDown() override
    {
        // The transfer is stopped first, so that requests ended by the cancellation do not queue
        // new imports. Waiting for the queue comes last, because its operations still use members
        // that are destroyed after this method.
        transfer->setRunning(false);
        uploads->invalidateAndCancel();
        downloads->invalidateAndCancel();
        queue.waitUntilAllOperationsAreFinished();
    }

    // Reads through the engine's context, so an import shows up without a refresh of the main
    // context. The result is nullopt for an unknown attachment, one without data or a file that
    // cannot be opened; an empty file would give an empty array instead.
    std::optional<QByteArray> dataOf(const QString& identifier)
    {
        std::optional<QByteArray> data;
        engineContext->performAndWait([&] {
            QMAttachment* attachment = QMAttachment::fetchAttachment({ {}, {}, identifier }, *engineContext);
            if (!attachment || !attachment->hasDataValue())
                return;
            QFile file(attachment->dataURL().toLocalFile());
            if (file.open(QIODevice::ReadOnly))
                data = file.readAll();
        });
        return data;
    }
    // A finished request can hand an import to the queue, so empty clients alone do not mean that
    // the work is done. The queue has to be empty as well.
    bool idle()
    {
        return uploads->requestCount() == 0 && downloads->requestCount() == 0 && queue.operationCount() == 0;
    }

    QMFakeSyncServer server;
    fake_sync_server_test::Device device { server };
    std::shared_ptr<crypto_test::MemoryKeyStore> keys = std::make_shared<crypto_test::MemoryKeyStore>();
    std::shared_ptr<QMSyncCryptoService> crypto = std::make_shared<QMSyncCryptoService>(store.coordinator(), keys);
    std::shared_ptr<platform::ManagedObjectContext> engineContext;
    platform::OperationQueue queue { QStringLiteral("media-server-test") };
    std::shared_ptr<QMSyncEngineMediaTransfer> transfer;
    std::shared_ptr<QMSyncEngineMediaClient> uploads;
    std::shared_ptr<QMSyncEngineMediaClient> downloads;
};

TEST_F(QMSyncEngineMediaServerTest, promised_media_go_up_sealed_and_come_back_into_a_waiting_attachment)
{
    const QByteArray photoBytes = jpegOf(Qt::darkGreen);
    QMEntry* owner = entry(QStringLiteral("1001"), QStringLiteral("E1"));
    photo(owner, QStringLiteral("M1"), photoBytes);
    moment(owner, QStringLiteral("M1"));
    // A file deleted under its attachment keeps only that one back.
    QMPhoto* lost = photo(owner, QStringLiteral("M0"), jpegOf(Qt::red));
    moment(owner, QStringLiteral("M0"));
    save();
    // The file goes after the save, so the record still claims to have data while the disk has
    // none. The scan must pass over M0 and still send M1.
    ASSERT_TRUE(QFile::remove(lost->dataURL().toLocalFile()));

    queue.addOperation(transfer->makeMediaUploadScan(std::nullopt));
    // The first upload alone would not settle what happens to M0. Once everything is idle as well,
    // the count of one below is final.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !server.mediaUploads().isEmpty() && idle(); }));
    ASSERT_EQ(server.mediaUploads().size(), 1);
    const QMFakeSyncServer::MediaUpload upload = server.mediaUploads().value(0);
    EXPECT_EQ(upload.journalID, QStringLiteral("1001"));
    EXPECT_EQ(upload.entryID, QStringLiteral("E1"));
    EXPECT_EQ(upload.momentID, QStringLiteral("M1"));
    EXPECT_EQ(upload.contentType, QByteArray("vnd/quillmark-encrypted"));
    const QByteArray held = server.mediaFiles().value(upload.md5);
    ASSERT_FALSE(held.isEmpty());
    // Forty bytes from inside the plain picture serve as a sample: if the blob contained them, the
    // picture would have gone up unsealed.
    EXPECT_FALSE(held.contains(photoBytes.mid(20, 40))) << "the server holds only the sealed blob";
    EXPECT_TRUE(held.startsWith("Q7"));
    // The hash sent with the upload belongs to the sealed blob. The hash of the plain picture
    // would reveal which picture it is.
    EXPECT_NE(upload.md5, qm_MD5(photoBytes));
    // The date is recorded by later work in the engine's context, not by the upload itself, so it
    // needs a wait of its own.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        bool recorded = false;
        engineContext->performAndWait([&] {
            QMRemoteMoment* remote = QMRemoteMoment::remoteMomentWithIdentifier(QStringLiteral("M1"), *engineContext);
            recorded = remote && remote->lastUploadDate().isValid();
        });
        return recorded;
    })) << "the upload's date waits out the server's grace period";

    // Another device's attachment of the same medium, without its data.
    QMEntry* other = entry(QStringLiteral("1001"), QStringLiteral("E2"));
    QMPhoto* waiting = photo(other, QStringLiteral("M2"), std::nullopt);
    // The attachment knows the digest of the plain picture, since that is what it will hold after
    // the import.
    waiting->setMd5(qm_MD5(photoBytes));
    save();
    // The request carries both hashes: the sealed one names the file on the server, the plain one
    // finds the attachment that waits for the opened bytes.
    downloads->addRequest(std::make_shared<QMNSMediaDownloadClientRequest>(upload.md5, qm_MD5(photoBytes),
        QStringLiteral("M2"), QStringLiteral("E2"), QStringLiteral("1001"), QMNSMediaDownloadType::attachment, false));
    ASSERT_TRUE(testsupport::waitUntil([&] { return dataOf(QStringLiteral("M2")).has_value() && idle(); }));
    EXPECT_EQ(dataOf(QStringLiteral("M2")), std::optional<QByteArray>(photoBytes));
    // The blob was opened by way of a file in this folder. Nothing may remain there once the
    // import is done.
    EXPECT_EQ(QDir(QDir(directory).filePath(QStringLiteral("DecryptedMedia"))).entryList(QDir::Files), QStringList());
}

TEST_F(QMSyncEngineMediaServerTest, one_refused_or_missing_file_does_not_stop_the_others)
{
    const QByteArray good = jpegOf(Qt::blue), clear = jpegOf(Qt::yellow);
    QMEntry* owner = entry(QStringLiteral("1001"), QStringLiteral("E1"));
    photo(owner, QStringLiteral("GOOD"), std::nullopt)->setMd5(qm_MD5(good));
    photo(owner, QStringLiteral("CLEAR"), std::nullopt)->setMd5(qm_MD5(clear));
    photo(owner, QStringLiteral("GONE"), std::nullopt)->setMd5(qm_MD5(jpegOf(Qt::black)));
    save();
    const QByteArray sealed = crypto->encryptedMediaObject(good, QStringLiteral("1001")).value();
    // The server files are stored under the hash of the bytes it holds, so the sealed blob goes
    // under its own hash and not under that of the plain picture. Nothing is stored for GONE.
    server.putMediaFile(qm_MD5(sealed), sealed);
    server.putMediaFile(qm_MD5(clear), clear);

    // The two downloads that must fail are requested before the good one, so an error that stopped
    // the rest would leave GOOD without data.
    const struct {
        const char* momentID;
        QString remoteHash;
        QByteArray plain;
    } cases[] = {
        { "GONE", QStringLiteral("00000000000000000000000000000000"), jpegOf(Qt::black) },
        { "CLEAR", qm_MD5(clear), clear },
        { "GOOD", qm_MD5(sealed), good },
    };
    for (const auto& c : cases)
        downloads->addRequest(std::make_shared<QMNSMediaDownloadClientRequest>(c.remoteHash, qm_MD5(c.plain),
            QString::fromLatin1(c.momentID), QStringLiteral("E1"), QStringLiteral("1001"),
            QMNSMediaDownloadType::attachment, false));
    // GOOD may arrive while the others still run. Only when everything is idle do the two checks
    // for missing data mean a refusal and not a delay.
    ASSERT_TRUE(testsupport::waitUntil([&] { return dataOf(QStringLiteral("GOOD")).has_value() && idle(); }));
    EXPECT_EQ(dataOf(QStringLiteral("GOOD")), std::optional<QByteArray>(good));
    EXPECT_EQ(dataOf(QStringLiteral("CLEAR")), std::nullopt) << "an encrypted journal takes no plain media";
    EXPECT_EQ(dataOf(QStringLiteral("GONE")), std::nullopt);
}

} // namespace media_server_test
