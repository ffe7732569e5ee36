// The engine's media transfer on a real store and crypto service: which
// transfers start, the upload file, what a finished download imports, where
// the opened bytes lie meanwhile, and what a stopped engine leaves alone.

#include "core/foundation/Support/tests/QMTestImages.h"
#include "core/sync/Sync/Media/QMSyncEngineMediaTransfer.h"

#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/sync/NetServices/Status/QMNetServicesStatus.h"
#include "core/sync/Encryption/tests/QMBlobTestSupport.h"
#include "core/sync/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "core/foundation/Support/QMMD5.h"
#include "core/sync/Sync/Engine/QMSyncEngineCollaborators.h"
#include "core/sync/Sync/Media/QMSyncRemoveMissingPhotoOperation.h"
#include "core/sync/Sync/tests/QMSyncMediaFixture.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/foundation/Scheduling/tests/QMFakeClock.h"
#include "core/sync/WebClient/QMHTTPErrors.h"

#include "platform/dispatch/OperationQueue.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>

#include <sys/stat.h>

namespace media_transfer_test {

using crypto_test::MemoryKeyStore;

// Drives the media transfer directly, without a network: clients that only record requests take
// the place of the real ones, and the tests call handleCompletedRequest themselves with prepared
// responses. Such a call may queue operations that change the engine's context, so a test calls
// finishQueue(), which waits and saves, before dataOf() reads the result through the main context.
// One journal is encrypted and one is plain, which lets the same bytes be tried against both
// rules. Time comes from a fake clock shared by the transfer and the status board.
QByteArray jpegOf(Qt::GlobalColor colour)
{
    return QMTestJPEG(colour);
}

// Keeps what the transfer hands to a media client.
class KeepingClient : public QMSyncEngineMediaClient {
public:
    // Nothing is sent. The request is kept and a new progress object is returned, so a completion
    // only ever comes from the test itself.
    std::shared_ptr<QMNSProgress> addRequest(const std::shared_ptr<QMNSMediaClientRequest>& request) override
    {
        std::lock_guard lock(mutex);
        added.append(request);
        return std::make_shared<QMNSProgress>(1);
    }
    // Returns a copy made under the lock, so the caller can go through it while other threads add
    // requests.
    QList<std::shared_ptr<QMNSMediaClientRequest>> requests() const
    {
        std::lock_guard lock(mutex);
        return added;
    }

private:
    mutable std::mutex mutex;
    QList<std::shared_ptr<QMNSMediaClientRequest>> added;
};

// Uses lstat, so a link is reported as itself and not as its target. The mask removes the file
// type and keeps the permission bits: a folder with mode 040700 gives 0700. A path that cannot be
// read gives -1, which no real mode can equal.
int modeOf(const QString& path)
{
    struct stat status { };
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 07777);
}

class QMSyncEngineMediaTransferTest : public QMSyncMediaFixture {
protected:
    void SetUp() override
    {
        // One operation at a time keeps the engine's imports in the order in which they were
        // queued.
        queue.setMaxConcurrentOperationCount(1);
        const CryptoKeyID key = keys->addNew(CryptoKeyUsage::forJournalID(QStringLiteral("SEALED")));
        QMJournal* sealedJournal = journal(QStringLiteral("SEALED"));
        sealedJournal->setWantsEncryption(true);
        sealedJournal->setActiveKeyFingerprint(key.keyFingerprint);
        journal(QStringLiteral("PLAIN"));
        // The journals have to be in the store before the engine's own context looks for them.
        save();

        engineContext = privateContext();
        QMSyncEngineMediaTransfer::Host host;
        host.context = engineContext;
        host.addOperation = [this](std::shared_ptr<platform::Operation> operation) {
            {
                // The lock covers only the list of names. It is released before the operation is
                // queued, so it is not held while the queue takes over.
                std::lock_guard lock(namesMutex);
                // The name is read before the pointer is moved into the queue, since the pointer
                // is empty afterwards.
                queuedNames << QString::fromLatin1(typeid(*operation).name());
            }
            queue.addOperation(std::move(operation));
        };
        host.mediaClient
            = [this](QMSyncEngineMediaTransfer::ClientKind kind) -> std::shared_ptr<QMSyncEngineMediaClient> {
            return kind == QMSyncEngineMediaTransfer::ClientKind::upload ? uploads : downloads;
        };
        // Returns whatever the fixture holds at the time of the call, so a test can take the
        // service away by resetting crypto after the transfer has been built.
        host.cryptoService = [this] { return crypto; };
        host.statusBoard = [this] { return board.get(); };
        host.clock = clock;
        host.decryptedMediaDirectory = decryptedFolder;
        transfer = std::make_shared<QMSyncEngineMediaTransfer>(host);
        transfer->setRunning(true);
    }
    // Operations still running use the context and other members of the fixture, so they have to
    // end before those are destroyed.
    void TearDown() override { queue.waitUntilAllOperationsAreFinished(); }

    QByteArray sealed(const QByteArray& plain)
    {
        return crypto->encryptedMediaObject(plain, QStringLiteral("SEALED")).value();
    }
    // A downloaded file holding `bytes`, as the download client leaves it.
    QString downloaded(const QByteArray& bytes)
    {
        // The counter gives every call its own file, download-1, download-2 and so on, so two
        // downloads in a test never share a path.
        const QString path = QDir(directory).filePath(QStringLiteral("download-%1").arg(++m_downloads));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    std::shared_ptr<QMNSMediaDownloadClientResponse> responseWithFile(const QString& path)
    {
        auto response = std::make_shared<QMNSMediaDownloadClientResponse>();
        response->downloadedFilePath = path;
        return response;
    }
    // The remote name is only a label made from the moment. What counts for the import is the
    // digest of the plain bytes, even when the file that is served is sealed.
    std::shared_ptr<QMNSMediaDownloadClientRequest> downloadOf(
        const QString& journalID, const QString& entryID, const QString& momentID, const QByteArray& plain)
    {
        return std::make_shared<QMNSMediaDownloadClientRequest>(QStringLiteral("remote-%1").arg(momentID),
            qm_MD5(plain), momentID, entryID, journalID, QMNSMediaDownloadType::attachment, false);
    }
    // The photo's data as the main context sees it after the engine's save.
    std::optional<QByteArray> dataOf(const QString& identifier)
    {
        // Objects already loaded in the main context would keep their old values. The refresh
        // makes them read what the engine's context has saved.
        context().refreshAllObjects();
        QMAttachment* attachment = QMAttachment::fetchAttachment({ {}, {}, identifier }, context());
        if (!attachment || !attachment->hasDataValue())
            return std::nullopt;
        QFile file(attachment->dataURL().toLocalFile());
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    }
    void finishQueue()
    {
        queue.waitUntilAllOperationsAreFinished();
        // Imported data stays in the engine's context until it is saved. Without this step
        // dataOf() would not see it in the main context.
        engineContext->performAndWait([&] { ASSERT_TRUE(engineContext->save().ok()); });
    }
    QStringList decryptedFiles() const
    {
        // Hidden and system files are listed too, so a leftover cannot escape by its name. A
        // folder that was never created also gives an empty list.
        return QDir(decryptedFolder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    std::shared_ptr<timing_test::FakeClock> clock = std::make_shared<timing_test::FakeClock>();
    std::shared_ptr<QMNetServicesStatus> board
        = std::make_shared<QMNetServicesStatus>(QMNetServicesStatus::Environment { [] { return true; },
            [] { return std::optional<QDateTime>(); }, {}, [] { return std::optional<bool>(); }, clock });
    std::shared_ptr<MemoryKeyStore> keys = std::make_shared<MemoryKeyStore>();
    std::shared_ptr<QMSyncCryptoService> crypto = std::make_shared<QMSyncCryptoService>(store.coordinator(), keys);
    std::shared_ptr<platform::ManagedObjectContext> engineContext;
    platform::OperationQueue queue { QStringLiteral("media-transfer-test") };
    std::shared_ptr<KeepingClient> uploads = std::make_shared<KeepingClient>();
    std::shared_ptr<KeepingClient> downloads = std::make_shared<KeepingClient>();
    QString decryptedFolder = QDir(directory).filePath(QStringLiteral("DecryptedMedia"));
    std::shared_ptr<QMSyncEngineMediaTransfer> transfer;
    std::mutex namesMutex;
    QStringList queuedNames;

private:
    int m_downloads = 0;
};

TEST_F(QMSyncEngineMediaTransferTest, an_upload_starts_only_while_the_server_lacks_the_file_and_none_is_recent)
{
    QMEntry* owner = entry(QStringLiteral("PLAIN"), QStringLiteral("E1"));
    // M1 is held back because the server already has its file, and M2 because it was uploaded 10
    // minutes ago. An upload 31 minutes old no longer holds M3 back, and M4 was never uploaded.
    // When the clock moves on by 21 minutes, M2 reaches the same 31 minutes as M3.
    const struct {
        const char* momentID;
        const char* fileMD5;
        int uploadedMinutesAgo; // -1: never
        bool starts;
    } cases[] = {
        { "M1", "0123456789abcdef0123456789abcdef", -1, false },
        { "M2", "", 10, false },
        { "M3", "", 31, true },
        { "M4", "", -1, true },
    };
    for (const auto& c : cases) {
        QMRemoteMoment* remote = moment(owner, QString::fromLatin1(c.momentID));
        remote->setFileMD5(QString::fromLatin1(c.fileMD5));
        // A negative value leaves the date unset, which is not the same as an upload long ago. The
        // date is taken from the fake clock, the one the transfer compares with.
        if (c.uploadedMinutesAgo >= 0)
            remote->setLastUploadDate(clock->now().addSecs(-60 * c.uploadedMinutesAgo));
    }
    save();
    for (const auto& c : cases) {
        const QMNSMediaUploadClientRequest request(QString::fromLatin1(c.momentID), QStringLiteral("E1"),
            QStringLiteral("PLAIN"), QStringLiteral("image"), std::nullopt);
        EXPECT_EQ(transfer->shouldStartRequest(request), c.starts) << c.momentID;
    }
    // 21 minutes on, the 10-minute-old upload is past its grace period on
    // the engine's clock too.
    clock->advance(std::chrono::minutes(21));
    EXPECT_TRUE(transfer->shouldStartRequest(QMNSMediaUploadClientRequest(
        QStringLiteral("M2"), QStringLiteral("E1"), QStringLiteral("PLAIN"), QStringLiteral("image"), std::nullopt)));
}

TEST_F(QMSyncEngineMediaTransferTest, only_an_upload_the_storage_answered_dates_its_moment)
{
    QMEntry* owner = entry(QStringLiteral("PLAIN"), QStringLiteral("E1"));
    moment(owner, QStringLiteral("HELD"));
    moment(owner, QStringLiteral("SENT"));
    save();
    const auto upload = [](const char* momentID) {
        return std::make_shared<QMNSMediaUploadClientRequest>(QString::fromLatin1(momentID), QStringLiteral("E1"),
            QStringLiteral("PLAIN"), QStringLiteral("image"), std::nullopt);
    };
    // Held back before its task was built: reported with an empty response.
    transfer->handleCompletedRequest(1, upload("HELD"), std::make_shared<QMNSMediaClientResponse>());
    auto answered = std::make_shared<QMNSMediaClientResponse>();
    // The HTTP response is all that sets this completion apart from the one before, so it alone
    // decides that SENT gets a date and HELD does not.
    answered->HTTPResponse = QMHTTPResponse { 200, {}, {} };
    transfer->handleCompletedRequest(0, upload("SENT"), answered);
    finishQueue();
    engineContext->performAndWait([&] {
        QMRemoteMoment* held = QMRemoteMoment::remoteMomentWithIdentifier(QStringLiteral("HELD"), *engineContext);
        QMRemoteMoment* sent = QMRemoteMoment::remoteMomentWithIdentifier(QStringLiteral("SENT"), *engineContext);
        // Both records must exist before they are used. A failure here leaves only the lambda, so
        // the checks below it are skipped.
        ASSERT_TRUE(held && sent);
        EXPECT_FALSE(held->lastUploadDate().isValid());
        EXPECT_EQ(sent->lastUploadDate(), clock->now()) << "dated by the engine's clock";
    });
}

TEST_F(
    QMSyncEngineMediaTransferTest, the_media_state_is_active_until_the_last_request_ends_then_idle_by_the_engines_clock)
{
    // Held back before its task was built: nothing else happens.
    const auto upload = std::make_shared<QMNSMediaUploadClientRequest>(
        QStringLiteral("M1"), QStringLiteral("E1"), QStringLiteral("PLAIN"), QStringLiteral("image"), std::nullopt);
    const auto empty = std::make_shared<QMNSMediaClientResponse>();
    // The first argument is the number of requests still running. With two left the state must not
    // turn idle yet.
    transfer->handleCompletedRequest(2, upload, empty);
    EXPECT_EQ(board->summaryStatus().kind(), QMNetServicesStatusValue::Kind::unknown) << "others still run";

    // Moving the clock between the two completions shows which of them supplies the idle date: it
    // has to be the time of the last one.
    clock->advance(std::chrono::minutes(5));
    transfer->handleCompletedRequest(0, upload, empty);
    finishQueue();
    const QMNetServicesStatusValue media = board->summaryStatus();
    EXPECT_EQ(media.kind(), QMNetServicesStatusValue::Kind::idle);
    EXPECT_EQ(media.date(), std::optional<QDateTime>(clock->now()));
}

TEST_F(QMSyncEngineMediaTransferTest, a_download_starts_while_some_attachment_of_its_digest_lacks_data)
{
    QMEntry* owner = entry(QStringLiteral("PLAIN"), QStringLiteral("E1"));
    photo(owner, QStringLiteral("HAVE"), QByteArray("present"));
    QMPhoto* never = photo(owner, QStringLiteral("NEVER"), std::nullopt);
    never->setMd5(qm_MD5("flag never set"));
    // Clears the flag to no value at all, which is neither true nor false. A search for
    // attachments whose flag is false could pass over this one, although it has no data.
    never->setPrimitiveValueForKey(QMAttachmentAttributes::hasData(), QVariant());
    save();
    EXPECT_FALSE(transfer->shouldStartRequest(*downloadOf("PLAIN", "E1", "HAVE", "present")));
    EXPECT_TRUE(transfer->shouldStartRequest(*downloadOf("PLAIN", "E1", "NEVER", "flag never set")))
        << "an attachment whose flag was never set lacks its data";
}

TEST_F(QMSyncEngineMediaTransferTest, the_upload_file_is_sealed_for_an_encrypted_journal_and_typed_for_a_plain_one)
{
    // The length is given explicitly: one byte for the escape and fifteen for the text after it,
    // 16 in all. The readable part is searched for later in the sealed file.
    const QByteArray bytes("\x89PNG image bytes", 16);
    QMPhoto* plainPhoto
        = photo(entry(QStringLiteral("PLAIN"), QStringLiteral("E1")), QStringLiteral("P1"), std::nullopt);
    // The type is set by hand before the import, because the expected content type image/png is
    // built from it.
    plainPhoto->setType(QStringLiteral("png"));
    ASSERT_TRUE(plainPhoto->importDataBytes(bytes).ok());
    photo(entry(QStringLiteral("SEALED"), QStringLiteral("E2")), QStringLiteral("S1"), bytes);
    save();

    const QMResult<QMMediaUploadContents> plain = transfer->contentsForUploadRequest(
        { QStringLiteral("P1"), QStringLiteral("E1"), QStringLiteral("PLAIN"), QStringLiteral("image"), std::nullopt });
    ASSERT_TRUE(plain.ok()) << plain.error().description().toStdString();
    EXPECT_EQ(plain->contentType(), QStringLiteral("image/png"));
    EXPECT_EQ(plain->md5(), qm_MD5(bytes));
    EXPECT_TRUE(plain->deleteAfterUpload());

    const QMResult<QMMediaUploadContents> sealedUpload = transfer->contentsForUploadRequest({ QStringLiteral("S1"),
        QStringLiteral("E2"), QStringLiteral("SEALED"), QStringLiteral("image"), std::nullopt });
    ASSERT_TRUE(sealedUpload.ok()) << sealedUpload.error().description().toStdString();
    EXPECT_EQ(sealedUpload->contentType(), QStringLiteral("vnd/quillmark-encrypted"));
    QFile file(sealedUpload->sourcePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray sent = file.readAll();
    EXPECT_FALSE(sent.contains("PNG image bytes")) << "the plain bytes never leave in an encrypted journal";
    // The MD5 describes the bytes that are sent, so for a sealed file it is that of the blob. For
    // the plain photo above it is that of the picture.
    EXPECT_EQ(sealedUpload->md5(), qm_MD5(sent));
    // Opening the blob again shows that it was sealed with the journal's key and still holds the
    // complete picture.
    EXPECT_EQ(crypto->decryptedMediaObject(sent, QStringLiteral("SEALED")).value(), bytes);

    const QMResult<QMMediaUploadContents> missing = transfer->contentsForUploadRequest({ QStringLiteral("NONE"),
        QStringLiteral("E1"), QStringLiteral("PLAIN"), QStringLiteral("image"), std::nullopt });
    ASSERT_FALSE(missing.ok());
    // A moment without a photo gives this particular error, not just any failure, so a caller can
    // tell missing data from other problems.
    EXPECT_TRUE(QMSyncErrorIs(missing.error(), QMSyncError::photoDataNotFound));
}

TEST_F(
    QMSyncEngineMediaTransferTest, without_a_crypto_service_an_encrypted_journals_file_is_refused_and_a_plain_one_goes)
{
    const QByteArray bytes("\x89PNG image bytes", 16);
    photo(entry(QStringLiteral("PLAIN"), QStringLiteral("E1")), QStringLiteral("P1"), bytes);
    photo(entry(QStringLiteral("SEALED"), QStringLiteral("E2")), QStringLiteral("S1"), bytes);
    save();
    // The transfer asks the fixture for the service on each use, so from here on it gets a null
    // pointer.
    crypto.reset();

    const QMResult<QMMediaUploadContents> sealedUpload = transfer->contentsForUploadRequest({ QStringLiteral("S1"),
        QStringLiteral("E2"), QStringLiteral("SEALED"), QStringLiteral("image"), std::nullopt });
    ASSERT_FALSE(sealedUpload.ok()) << "an encrypted journal's file never goes up in the clear";
    EXPECT_TRUE(QMSyncErrorIs(sealedUpload.error(), QMSyncError::encryptionKeyNotFound));

    // The same transfer still prepares the plain journal's file, so a missing service stops only
    // those uploads that need sealing.
    const QMResult<QMMediaUploadContents> plain = transfer->contentsForUploadRequest(
        { QStringLiteral("P1"), QStringLiteral("E1"), QStringLiteral("PLAIN"), QStringLiteral("image"), std::nullopt });
    ASSERT_TRUE(plain.ok()) << plain.error().description().toStdString();
    EXPECT_EQ(plain->md5(), qm_MD5(bytes));
}

TEST_F(QMSyncEngineMediaTransferTest, content_types_follow_the_moment_type)
{
    // For images and videos the moment type becomes the prefix, so "video" and "mov" give
    // "video/mov". A type that already has a slash stays as it is, and an image without a type
    // counts as image/jpeg. For PDF and audio moments the attachment type is passed on unchanged.
    const struct {
        const char* momentType;
        const char* attachmentType;
        const char* expected;
    } cases[] = {
        { "image", "png", "image/png" },
        { "image", "image/heic", "image/heic" },
        { "video", "mov", "video/mov" },
        { "image", "", "image/jpeg" },
        { "pdfAttachment", "pdf", "pdf" },
        { "audio", "m4a", "m4a" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMSyncEngineMediaTransfer::contentType(
                      QString::fromLatin1(c.momentType), QString::fromLatin1(c.attachmentType)),
            QString::fromLatin1(c.expected))
            << c.momentType << " " << c.attachmentType;
}

TEST_F(QMSyncEngineMediaTransferTest, a_sealed_download_is_opened_in_the_private_folder_imported_and_unlinked)
{
    const QByteArray plain = jpegOf(Qt::darkCyan);
    QMPhoto* waiting = photo(entry(QStringLiteral("SEALED"), QStringLiteral("E1")), QStringLiteral("S1"), std::nullopt);
    // The photo waits for the digest of the plain picture, so a match is only possible after the
    // blob has been opened.
    waiting->setMd5(qm_MD5(plain));
    save();

    const QString path = downloaded(sealed(plain));
    transfer->handleCompletedRequest(0, downloadOf("SEALED", "E1", "S1", plain), responseWithFile(path));
    // Checked before the queue has finished: the folder already exists, with access for its owner
    // only, when the call returns.
    EXPECT_EQ(modeOf(decryptedFolder), 0700);
    finishQueue();

    EXPECT_EQ(dataOf(QStringLiteral("S1")), std::optional<QByteArray>(plain));
    EXPECT_FALSE(QFileInfo::exists(path)) << "the downloaded blob is removed once opened";
    EXPECT_EQ(decryptedFiles(), QStringList()) << "the opened bytes are unlinked after the import";
}

TEST_F(QMSyncEngineMediaTransferTest, an_encrypted_journal_refuses_plain_bytes_and_a_damaged_tag)
{
    const QByteArray plain = jpegOf(Qt::magenta);
    QMEntry* owner = entry(QStringLiteral("SEALED"), QStringLiteral("E1"));
    photo(owner, QStringLiteral("CLEAR"), std::nullopt)->setMd5(qm_MD5(plain));
    photo(owner, QStringLiteral("TAG"), std::nullopt)->setMd5(qm_MD5(plain));
    save();

    QByteArray flipped = sealed(plain);
    // One bit is changed before withDigest is applied, so the digest is taken over the altered
    // bytes. The refusal then has to come from the check of the tag and not from a digest that no
    // longer fits.
    flipped[flipped.size() - 32] = char(flipped[flipped.size() - 32] ^ 0x01);
    flipped = encryption_test::withDigest(flipped);
    const struct {
        const char* momentID;
        QByteArray served;
    } cases[] = { { "CLEAR", plain }, { "TAG", flipped } };
    // Both photos wait for the digest of the same picture, so a digest match alone is not enough
    // to let the bytes in.
    for (const auto& c : cases) {
        transfer->handleCompletedRequest(0, downloadOf("SEALED", "E1", QString::fromLatin1(c.momentID), plain),
            responseWithFile(downloaded(c.served)));
    }
    finishQueue();
    for (const auto& c : cases)
        EXPECT_EQ(dataOf(QString::fromLatin1(c.momentID)), std::nullopt) << c.momentID;
    // Refused downloads leave no opened bytes behind either.
    EXPECT_EQ(decryptedFiles(), QStringList());

    // The same plain bytes in a journal without encryption are its data.
    photo(entry(QStringLiteral("PLAIN"), QStringLiteral("E2")), QStringLiteral("OPEN"), std::nullopt)
        ->setMd5(qm_MD5(plain));
    // The new photo has to be in the store before the engine's context can find it for the next
    // download.
    save();
    transfer->handleCompletedRequest(0, downloadOf("PLAIN", "E2", "OPEN", plain), responseWithFile(downloaded(plain)));
    finishQueue();
    EXPECT_EQ(dataOf(QStringLiteral("OPEN")), std::optional<QByteArray>(plain));
}

TEST_F(QMSyncEngineMediaTransferTest, the_private_folder_is_refused_when_open_to_others_or_a_link)
{
    ASSERT_TRUE(QDir().mkpath(decryptedFolder));
    // The mode is set explicitly, because the one mkpath gives depends on the umask of the
    // process.
    ASSERT_EQ(::chmod(QFile::encodeName(decryptedFolder).constData(), 0755), 0);
    EXPECT_FALSE(transfer->newDecryptedMediaFile().ok()) << "an existing folder others can read";

    // The folder has to go completely, so that a link can take its name.
    ASSERT_TRUE(QDir(decryptedFolder).removeRecursively());
    const QString elsewhere = QDir(directory).filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // The target gets exactly the mode that would be accepted for a real folder. The refusal below
    // can then only be due to the link.
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0700), 0);
    ASSERT_TRUE(QFile::link(elsewhere, decryptedFolder));
    EXPECT_FALSE(transfer->newDecryptedMediaFile().ok()) << "a link to another folder";

    // Removes the link itself and leaves the target in place. With nothing at the path, the next
    // call has to create the folder.
    ASSERT_TRUE(QFile::remove(decryptedFolder));
    const QMResult<QString> made = transfer->newDecryptedMediaFile();
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(modeOf(decryptedFolder), 0700);
    // The file is closed to others by its own mode as well, and does not depend on the folder
    // alone.
    EXPECT_EQ(modeOf(*made), 0600);
    EXPECT_EQ(QFileInfo(*made).absolutePath(), QFileInfo(decryptedFolder).absoluteFilePath());
}

TEST_F(QMSyncEngineMediaTransferTest, a_missing_server_file_queues_its_removal_and_a_stopped_engine_imports_nothing)
{
    const QByteArray plain = jpegOf(Qt::gray);
    // A photo that really waits for these bytes, so that without the stop the later download would
    // have something to import.
    photo(entry(QStringLiteral("PLAIN"), QStringLiteral("E1")), QStringLiteral("LATE"), std::nullopt)
        ->setMd5(qm_MD5(plain));
    save();

    auto notFound = std::make_shared<QMNSMediaDownloadClientResponse>();
    notFound->error = QMError(QMWebErrorDomain, QMWebErrorCode(404));
    transfer->handleCompletedRequest(0, downloadOf("PLAIN", "E1", "GONE", "x"), notFound);
    queue.waitUntilAllOperationsAreFinished();
    {
        std::lock_guard lock(namesMutex);
        // The recorded name comes from typeid and may carry extra characters around the class
        // name, so the check searches for it instead of comparing.
        EXPECT_TRUE(queuedNames.join(' ').contains(QStringLiteral("QMSyncRemoveMissingPhotoOperation")))
            << queuedNames.join(' ').toStdString();
        // Clears the names from the first half, so that the last check sees only what the stopped
        // transfer queued.
        queuedNames.clear();
    }

    transfer->setRunning(false);
    const QString path = downloaded(plain);
    // The response is complete and its digest matches, so only the stopped state can keep the data
    // out.
    transfer->handleCompletedRequest(0, downloadOf("PLAIN", "E1", "LATE", plain), responseWithFile(path));
    finishQueue();
    EXPECT_EQ(dataOf(QStringLiteral("LATE")), std::nullopt);
    std::lock_guard lock(namesMutex);
    // No operation may be queued at all. An import that was queued and then gave up would also
    // leave the photo empty, and the check on the data could not tell the difference.
    EXPECT_TRUE(queuedNames.isEmpty()) << queuedNames.join(' ').toStdString();
}

} // namespace media_transfer_test
