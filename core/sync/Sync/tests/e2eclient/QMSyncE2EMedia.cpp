// The media commands of the end-to-end device: attaching files, passes
// until every medium is here and on the server, and the listing of what
// the store holds.

#include "core/sync/Sync/tests/e2eclient/QMSyncE2EDevice.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/foundation/Support/QMMD5.h"
#include "core/sync/Sync/Engine/QMSyncEngine.h"
#include "core/sync/Sync/QMSyncer.h"
#include "core/sync/Sync/tests/e2eclient/QMSyncE2EOutput.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/store/SaveNotification.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QFile>
#include <QJsonArray>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

namespace e2eclient {

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read ") + path);
    return file.readAll();
}

// The digest of the file's bytes; empty when it cannot be read.
QString digestOfFile(const QUrl& url)
{
    QFile file(url.toLocalFile());
    return url.isLocalFile() && file.open(QIODevice::ReadOnly) ? qm_MD5(file.readAll()) : QString();
}

// Entry passes that find no more media work end after this many.
constexpr int kMaxMediaPasses = 8;

} // namespace

void Device::attach(const QString& uuid, const QString& file, const QString& thumbnailFile)
{
    const QByteArray bytes = fileBytes(file);
    // "-": none (recordings have none).
    const std::optional<QByteArray> jpeg
        = thumbnailFile == QStringLiteral("-") ? std::nullopt : std::optional(fileBytes(thumbnailFile));
    main().performAndWait([&] {
        QMEntry* entry = QMEntryQueries::entryForUUID(uuid, main());
        if (!entry)
            fail(QStringLiteral("no entry ") + uuid);
        QMAttachment* attachment = QMAttachment::createFromURL(QUrl::fromLocalFile(file), main());
        if (!attachment)
            fail(QStringLiteral("no attachment kind for ") + file);
        attachment->setEntry(entry);
        // A PDF's own import renders its first-page thumbnail.
        auto* pdf = dynamic_cast<QMPDFAttachment*>(attachment);
        if (const QMStatus imported = pdf ? pdf->importPDFAttachmentData(bytes) : attachment->importDataBytes(bytes);
            !imported)
            fail(QStringLiteral("import: ") + imported.error().description());
        if (jpeg) {
            QMPhotoThumbnail* thumbnail = QMPhotoThumbnail::thumbnailWithThumbnailData(*jpeg, main());
            if (!thumbnail)
                fail(QStringLiteral("no thumbnail from ") + thumbnailFile);
            attachment->setThumbnail(thumbnail);
        }
        save();
        printLine({ { QStringLiteral("attached"), attachment->identifier() } });
    });
}

void Device::loseFile(const QString& identifier)
{
    main().performAndWait([&] {
        QMAttachment* attachment = QMAttachment::fetchAttachment({ {}, {}, identifier }, main());
        if (!attachment || !QFile::remove(attachment->dataURL().toLocalFile()))
            fail(QStringLiteral("no data file of ") + identifier);
    });
    printLine({ { QStringLiteral("lost"), identifier } });
}

QJsonArray Device::media(bool withDigests)
{
    QJsonArray listed;
    std::unique_ptr<QMManagedObjectContext> reader
        = m_model->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    QMManagedObjectContext& context = *reader;
    reader->performAndWait([&] {
        QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(QMAttachment::fetchRequest());
        if (!fetched)
            fail(QStringLiteral("attachments: ") + fetched.error().description());
        for (QMAttachment* attachment : objectsAs<QMAttachment>(fetched->objects)) {
            QMEntry* entry = attachment->entry();
            QMPhotoThumbnail* thumbnail = attachment->thumbnail();
            QMRemoteMoment* remote = entry
                ? QMRemoteMoment::remoteMomentWithIdentifier(attachment->identifier(), entry->uuid(), context)
                : nullptr;
            listed.append(QJsonObject {
                { QStringLiteral("identifier"), attachment->identifier() },
                { QStringLiteral("entry"), entry ? entry->uuid() : QString() },
                { QStringLiteral("type"), attachment->type() },
                { QStringLiteral("md5"), attachment->md5() },
                { QStringLiteral("hasData"), attachment->hasDataValue() },
                { QStringLiteral("dataMD5"),
                    withDigests && attachment->hasDataValue() ? digestOfFile(attachment->dataURL()) : QString() },
                { QStringLiteral("hasThumbnail"), thumbnail != nullptr },
                { QStringLiteral("thumbnailMD5"), thumbnail ? thumbnail->md5() : QString() },
                { QStringLiteral("hasThumbnailData"), thumbnail && thumbnail->hasThumbnailDataValue() },
                { QStringLiteral("thumbnailDataMD5"),
                    withDigests && thumbnail && thumbnail->hasThumbnailDataValue() ? digestOfFile(thumbnail->dataURL())
                                                                                   : QString() },
                // The server has the file, or this device sent it.
                { QStringLiteral("onServer"),
                    remote && (!remote->fileMD5().isEmpty() || remote->lastUploadDate().isValid()) },
            });
        }
    });
    return listed;
}

// Entry passes until every attachment has its file and its thumbnail here
// and every file is on the server.
void Device::syncMedia(std::optional<int> count)
{
    startServices();
    std::shared_ptr<QMSyncer> syncer = m_services->syncer();
    // What the check reads changes only with a save of some context of
    // this process: it looks again after each one, not at every turn of the
    // loop (a store fetch per turn kept the main thread, which the
    // transfers need too, busy).
    auto saved = std::make_shared<std::atomic<bool>>(true);
    const platform::ObserverToken saves
        = platform::NotificationCenter::defaultCenter().addObserver(platform::ManagedObjectContextDidSaveNotification,
            nullptr, {}, [saved](const platform::Notification&) { *saved = true; });
    const auto complete = [this, count, saved] {
        if (!saved->exchange(false))
            return false;
        const QJsonArray listed = media(false);
        int whole = 0;
        for (const QJsonValue& value : listed) {
            const QJsonObject medium = value.toObject();
            if (medium.value(QStringLiteral("hasData")).toBool()
                && (!medium.value(QStringLiteral("hasThumbnail")).toBool()
                    || medium.value(QStringLiteral("hasThumbnailData")).toBool())
                && medium.value(QStringLiteral("onServer")).toBool())
                ++whole;
        }
        return !listed.isEmpty() && whole >= count.value_or(int(listed.size()));
    };
    for (int pass = 1; pass <= kMaxMediaPasses; ++pass) {
        std::atomic<bool> entriesDone = false;
        syncer->syncNow([&](QMSyncCompletionHelperStatus) { entriesDone = true; });
        if (!waitOnMain([&] { return entriesDone.load(); }))
            fail(QStringLiteral("entry pass did not end"));
        waitUntilEngineIdle(*syncer);
        // Transfers run beside the engine's queue; a pass that started
        // none leaves the next one to find the rest.
        if (platform::runMainQueueUntil(complete, std::chrono::seconds(20))) {
            printLine({ { QStringLiteral("mediaSynced"), pass } });
            return;
        }
    }
    fail(QStringLiteral("media did not arrive"));
}

} // namespace e2eclient
