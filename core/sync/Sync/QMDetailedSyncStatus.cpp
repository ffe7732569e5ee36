// The diagnostic sync snapshot: collecting entry and attachment states, their weights and order,
// and its text and JSON.
#include "core/sync/Sync/QMDetailedSyncStatus.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/sync/NetServices/Status/QMNetServicesStatus.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/Store/QMStoreStack.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <charconv>

namespace {

using ItemStatus = QMDetailedSyncStatus::ItemStatus;

// The four type strings are compared with momentType() as exact, case-sensitive text. A type
// outside them is still collected and listed, but has no missing-by-type counter of its own.
const QString imageType = QStringLiteral("image");
const QString videoType = QStringLiteral("video");
const QString audioType = QStringLiteral("audio");
const QString pdfType = QStringLiteral("pdfAttachment");

// Shortest round-trip form with at least one fractional digit: 640 -> "640.0".
QString shortestWithFraction(double value)
{
    // to_chars picks the shorter of plain and exponent notation, so 12.5 gives "12.5" and 100000
    // gives "1e+05". Text with an exponent, and infinity or NaN, gets no ".0" added, since that
    // would spoil it. QString::number is the fallback should the buffer not suffice.
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = error == std::errc() ? QString::fromLatin1(buffer, int(end - buffer)) : QString::number(value);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1String("inf"))
        && !text.contains(QLatin1String("nan")))
        text += QLatin1String(".0");
    return text;
}

// Decides from two facts: whether the data is here and whether the server's record names a file by
// its MD5. Without a remote moment, local data still has to go up; with no local data either,
// neither side is known to hold the file, which is the heaviest state.
ItemStatus fileStatusOf(QMAttachment& attachment, QMRemoteMoment* remote, const QMDetailedSyncStatus::Environment& env)
{
    const bool hasData = attachment.hasDataValue();
    if (!remote)
        return hasData ? ItemStatus::awaitingUpload : ItemStatus::missingOnServer;
    // A non-empty MD5 stands for a file the server has. If the data is not here, the storage
    // preference decides whether that is a settled state (availableOnServer, weight 0) or work
    // still to do (awaitingDownload, weight 100).
    if (!remote->fileMD5().isEmpty()) {
        if (hasData)
            return ItemStatus::synced;
        return env.optimizesDeviceStorage() ? ItemStatus::availableOnServer : ItemStatus::awaitingDownload;
    }
    // From here the remote moment exists but has no MD5. Local data that went up recently is only
    // waiting for the server's word; once wasUploadedRecently turns false, the same attachment
    // reads as awaitingUpload again.
    if (!hasData)
        return ItemStatus::missingOnServer;
    return remote->wasUploadedRecently(env.now()) ? ItemStatus::awaitingServerAcknowledgement
                                                  : ItemStatus::awaitingUpload;
}

// Gives no status at all for audio without a thumbnail, since none is expected there, and unknown
// for other types without one. The difference shows in the sort weight (0 against 10) and in the
// JSON, where an absent status is left out or null.
std::optional<ItemStatus> thumbnailStatusOf(
    QMAttachment& attachment, QMPhotoThumbnail* thumbnail, QMRemoteMoment* remote)
{
    if (!thumbnail)
        return attachment.momentType() == audioType ? std::nullopt : std::optional(ItemStatus::unknown);
    const bool hasData = thumbnail->hasThumbnailDataValue();
    // An absent remote moment and an empty thumbnail MD5 are treated alike. Unlike the file, a
    // thumbnail that only the server has is awaitingDownload whatever the storage preference says.
    if (remote && !remote->thumbnailMD5().isEmpty())
        return hasData ? ItemStatus::synced : ItemStatus::awaitingDownload;
    return hasData ? ItemStatus::awaitingUpload : ItemStatus::missingOnServer;
}

QMRemoteMoment* remoteMomentOf(QMRemoteEntry* remoteEntry, const QString& identifier)
{
    return remoteEntry ? remoteEntry->momentWithID(identifier) : nullptr;
}

// Seconds since 2001-01-01 UTC, the plain encoder's date form.
double referenceDateSeconds(const QDateTime& date)
{
    // The reference is fixed in UTC, so the result does not depend on the device's time zone. Half
    // a second past 00:01:00 UTC on that first day gives 60.5; earlier dates give negative
    // numbers.
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return double(reference.msecsTo(date)) / 1000.0;
}

// Converts to UTF-8, as the JSON library expects. A null QString becomes an empty JSON string, not
// JSON null, so a missing change ID is written as "".
nlohmann::ordered_json text(const QString& value)
{
    return value.toStdString();
}

// Every object of the request with its values, in one read of the store:
// a status over the whole store would otherwise fault each object alone.
template <typename T> QList<T*> loadedObjects(platform::ManagedObjectContext& context, platform::FetchRequest request)
{
    // Batching is switched off along with faulting, so that one fetch brings all rows with their
    // values. A failed fetch gives an empty list, which callers here cannot tell from an empty
    // store.
    request.fetchBatchSize = 0;
    request.returnsObjectsAsFaults = false;
    const QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(request);
    return fetched ? objectsAs<T>(fetched->objects) : QList<T*>();
}

// How many of one entry's media wait for their upload, and how many lack
// their thumbnail or their file on the server.
struct EntryMediaCounts {
    // One attachment can raise more than one of these: with both its file and its thumbnail
    // missing on the server it adds one to missingMedia and one to missingThumbnails. A thumbnail
    // awaiting upload adds nothing to pendingMedia, which follows the file alone.
    qint64 pendingMedia = 0;
    qint64 missingThumbnails = 0;
    qint64 missingMedia = 0;
};

QMDetailedSyncStatus::AttachmentStatus attachmentStatusOf(
    QMAttachment& attachment, QMRemoteEntry* remoteEntry, const QMDetailedSyncStatus::Environment& env)
{
    // The remote moment is looked up by the attachment's real identifier. The "(missing)"
    // placeholder goes only into the report and must not be used for the lookup.
    const QString identifier = attachment.identifier();
    QMRemoteMoment* remote = remoteMomentOf(remoteEntry, identifier);
    QMPhotoThumbnail* thumbnail = attachment.thumbnail();
    QMDetailedSyncStatus::AttachmentStatus item;
    item.type = attachment.momentType();
    item.identifier = identifier.isEmpty() ? QStringLiteral("(missing)") : identifier;
    item.fileStatus = fileStatusOf(attachment, remote, env);
    item.thumbnailStatus = thumbnailStatusOf(attachment, thumbnail, remote);
    item.thumbnailIsOversized = thumbnail && thumbnail->isOversized();
    const double width = thumbnail ? thumbnail->widthValue() : 0;
    const double height = thumbnail ? thumbnail->heightValue() : 0;
    // The size is filled in even without a thumbnail, then as "0.0 x 0.0". A thumbnail of 640 by
    // 480 gives "640.0 x 480.0".
    item.thumbnailSize = shortestWithFraction(width) + QStringLiteral(" x ") + shortestWithFraction(height);
    return item;
}

// Counts one attachment into the entry's counts and the store's totals.
void countAttachment(
    const QMDetailedSyncStatus::AttachmentStatus& item, EntryMediaCounts& counts, QMDetailedSyncStatus& status)
{
    if (item.fileStatus == ItemStatus::awaitingUpload)
        ++counts.pendingMedia;
    // missingMedia counts every missing file, while the type counters below take only the four
    // known types. Their sum can therefore be lower than missingMediaCount.
    if (item.fileStatus == ItemStatus::missingOnServer) {
        ++counts.missingMedia;
        if (item.type == imageType)
            ++status.missingPhotoCount;
        else if (item.type == videoType)
            ++status.missingVideoCount;
        else if (item.type == audioType)
            ++status.missingAudioCount;
        else if (item.type == pdfType)
            ++status.missingPDFCount;
    }
    // An absent thumbnail status compares unequal to every value, so audio without a thumbnail is
    // not counted as missing one.
    if (item.thumbnailStatus == ItemStatus::missingOnServer)
        ++counts.missingThumbnails;
    if (item.thumbnailIsOversized)
        ++status.oversizedThumbnailCount;
    else if (item.type == imageType || item.type == videoType || item.type == pdfType)
        ++status.properThumbnailCount;
}

// An entry is in step when neither side has a change ID or both have the
// same one.
ItemStatus entrySyncStatus(const QMDetailedSyncStatus::EntryStatus& record, QMRemoteEntry* remoteEntry)
{
    // With local "A" and remote "A", or with both empty, the entry is synced. With "A" against
    // "B", or an ID on one side only, it is awaitingUpload; the IDs carry no order, so nothing
    // here tells which side is newer.
    const bool localMissing = record.localChangeID.isEmpty();
    const bool remoteMissing = !remoteEntry || record.remoteChangeID.isEmpty();
    const bool inStep = (localMissing && remoteMissing)
        || (!localMissing && !remoteMissing && record.localChangeID == record.remoteChangeID);
    return inStep ? ItemStatus::synced : ItemStatus::awaitingUpload;
}

// One entry's status with its attachments in identifier order, counted into
// `counts` and the store's totals.
QMDetailedSyncStatus::EntryStatus entryStatusOf(QMEntry& entry, QList<QMAttachment*> attachments,
    const QMDetailedSyncStatus::Environment& env, const QDateTime& now, QMDetailedSyncStatus& status,
    EntryMediaCounts& counts)
{
    // Adds straight to the store's totals, while the pending and missing numbers go through
    // `counts`, because the caller also needs them per entry. Calling this twice for one entry
    // would count its media twice.
    status.totalMediaCount += attachments.size();
    if (!attachments.isEmpty())
        status.mediaThatShouldHaveThumbnailsCount += entry.visualMediaCount();
    // The list is this function's own copy, so sorting leaves the caller's grouping alone.
    // Attachments with equal identifiers, empty ones included, keep the order in which they were
    // fetched.
    std::stable_sort(attachments.begin(), attachments.end(),
        [](QMAttachment* a, QMAttachment* b) { return a->identifier() < b->identifier(); });

    QMRemoteEntry* remoteEntry = entry.remoteEntry();
    QMDetailedSyncStatus::EntryStatus record;
    record.entryID = entry.uuid();
    // An entry without a valid modification date gets the collection's common time. That keeps the
    // date comparison in the final sort and the date output of the JSON working on a valid value,
    // and puts all such entries at the same moment.
    record.editDate = entry.modifiedDate().isValid() ? entry.modifiedDate() : now;
    record.localChangeID = entry.changeID();
    record.remoteChangeID = remoteEntry ? remoteEntry->changeID() : QString();
    for (QMAttachment* attachment : attachments) {
        QMDetailedSyncStatus::AttachmentStatus item = attachmentStatusOf(*attachment, remoteEntry, env);
        // Counting has to come before the move, which leaves `item` without its contents.
        countAttachment(item, counts, status);
        record.attachments.append(std::move(item));
    }
    // The change IDs must be in the record by now, as the comparison reads them from there. The
    // attachments have no part in it: an entry can be synced while its files still wait for
    // upload.
    record.status = entrySyncStatus(record, remoteEntry);
    return record;
}

} // namespace

// These labels are what toJSON writes for each status, so changing one changes the output. The
// switch has no default, which lets a compiler warn when a new status lacks its case; the last
// return covers a value outside the enum.
QString QMDetailedSyncStatus::description(ItemStatus status)
{
    switch (status) {
    case ItemStatus::unknown:
        return QStringLiteral("Unknown");
    case ItemStatus::synced:
        return QStringLiteral("Synced");
    case ItemStatus::uploading:
        return QStringLiteral("Uploading");
    case ItemStatus::downloading:
        return QStringLiteral("Downloading");
    case ItemStatus::awaitingUpload:
        return QStringLiteral("Ready to Upload");
    case ItemStatus::awaitingDownload:
        return QStringLiteral("Ready to Download");
    case ItemStatus::awaitingServerAcknowledgement:
        return QStringLiteral("Uploaded");
    case ItemStatus::availableOnServer:
        return QStringLiteral("Downloadable");
    case ItemStatus::missingOnServer:
        return QStringLiteral("Missing on server");
    case ItemStatus::deletedAwaitingUpload:
        return QStringLiteral("Deleted");
    }
    return QStringLiteral("Unknown");
}

// The weights are added up per entry, so many small matters can outweigh one large one: eleven
// files awaiting upload (1100) come before a single missing one (1000). The settled states weigh 0
// and leave an entry at the end of the list.
int QMDetailedSyncStatus::weight(std::optional<ItemStatus> status)
{
    if (!status)
        return 0;
    switch (*status) {
    case ItemStatus::unknown:
        return 10;
    case ItemStatus::synced:
    case ItemStatus::availableOnServer:
        return 0;
    case ItemStatus::uploading:
    case ItemStatus::downloading:
        return 400;
    case ItemStatus::awaitingUpload:
    case ItemStatus::awaitingDownload:
    case ItemStatus::deletedAwaitingUpload:
        return 100;
    case ItemStatus::awaitingServerAcknowledgement:
        return 50;
    case ItemStatus::missingOnServer:
        return 1000;
    }
    return 0;
}

int QMDetailedSyncStatus::EntryStatus::sortWeight() const
{
    // An entry awaiting upload (100) with one attachment whose file is missing (1000) and whose
    // thumbnail is unknown (10) weighs 1110. The sum is worked out anew at every call, so it
    // follows later changes to the attachments.
    int total = weight(status);
    for (const AttachmentStatus& attachment : attachments)
        total += weight(attachment.fileStatus) + weight(attachment.thumbnailStatus);
    return total;
}

nlohmann::ordered_json QMDetailedSyncStatus::toJSON(JSONForm form) const
{
    const bool file = form == JSONForm::diagnosticsFile;
    // Starting from an explicit array makes an empty snapshot give [] and not null. The attachment
    // list below is started in the same way for entries without media.
    nlohmann::ordered_json entryList = nlohmann::ordered_json::array();
    for (const EntryStatus& entry : entries) {
        nlohmann::ordered_json attachmentList = nlohmann::ordered_json::array();
        for (const AttachmentStatus& attachment : entry.attachments) {
            // ordered_json writes keys in the order they are first assigned, so the order of these
            // statements is the order of the output. Moving a line moves its field.
            nlohmann::ordered_json item;
            item["type"] = text(attachment.type);
            item["identifier"] = text(attachment.identifier);
            item["fileStatus"] = text(description(attachment.fileStatus));
            if (attachment.thumbnailStatus)
                item["thumbnailStatus"] = text(description(*attachment.thumbnailStatus));
            else if (file)
                item["thumbnailStatus"] = nullptr;
            item["thumbnailIsOversized"] = attachment.thumbnailIsOversized;
            if (attachment.thumbnailSize)
                item["thumbnailSize"] = text(*attachment.thumbnailSize);
            else if (file)
                item["thumbnailSize"] = nullptr;
            attachmentList.push_back(std::move(item));
        }
        nlohmann::ordered_json item;
        item["entryID"] = text(entry.entryID);
        // The date changes its type with the form: a text in the file, a number otherwise. The ISO
        // form is turned to UTC first and drops the milliseconds, which the number keeps.
        if (file)
            item["editDate"] = text(entry.editDate.toUTC().toString(Qt::ISODate));
        else
            item["editDate"] = referenceDateSeconds(entry.editDate);
        item["localChangeID"] = text(entry.localChangeID);
        item["remoteChangeID"] = text(entry.remoteChangeID);
        item["status"] = text(description(entry.status));
        item["attachments"] = std::move(attachmentList);
        entryList.push_back(std::move(item));
    }
    nlohmann::ordered_json json;
    json["entries"] = std::move(entryList);
    json["overallDescription"] = text(overallDescription);
    json["pendingEntryUploadCount"] = pendingEntryUploadCount;
    json["pendingMediaUploadCount"] = pendingMediaUploadCount;
    json["totalMediaCount"] = totalMediaCount;
    json["missingThumbnailCount"] = missingThumbnailCount;
    json["missingMediaCount"] = missingMediaCount;
    json["missingPhotoCount"] = missingPhotoCount;
    json["missingVideoCount"] = missingVideoCount;
    json["missingAudioCount"] = missingAudioCount;
    json["missingPDFCount"] = missingPDFCount;
    json["entriesWithPendingMediaUploadCount"] = entriesWithPendingMediaUploadCount;
    json["entriesWithMissingThumbnailCount"] = entriesWithMissingThumbnailCount;
    json["entriesWithMissingMediaCount"] = entriesWithMissingMediaCount;
    json["oversizedThumbnailCount"] = oversizedThumbnailCount;
    json["properThumbnailCount"] = properThumbnailCount;
    json["mediaThatShouldHaveThumbnailsCount"] = mediaThatShouldHaveThumbnailsCount;
    return json;
}

QMDetailedSyncStatus::Environment QMDetailedSyncStatus::Environment::standard()
{
    Environment environment;
    // Each function looks up its source when it is called, not when the environment is made, so a
    // stored environment still gives current values. Without preferences storage counts as not
    // optimized; without net services the description is empty. Through fetchCurrentStatus they
    // run on the private context's queue, so replacements must work off the main thread.
    environment.optimizesDeviceStorage = [] {
        QMPrefs* prefs = QMPrefs::sharedPrefs();
        return prefs && prefs->optimizeDeviceStorage();
    };
    environment.overallDescription = [] {
        const std::shared_ptr<QMBaseNetServices> services = QMBaseNetServices::sharedNetServices();
        return services ? services->status().summaryStatus().description() : QString();
    };
    environment.now = [] { return QMClock::system()->now(); };
    return environment;
}

QMDetailedSyncStatus QMDetailedSyncStatus::collect(platform::ManagedObjectContext& context, const Environment& env)
{
    QMDetailedSyncStatus status;
    platform::FetchRequest request = QMEntry::fetchRequest();
    // Newest first by creation is not the final order, but it decides between entries that tie in
    // both weight and edit date, because the later sort is stable.
    request.sortDescriptors = { { QStringLiteral("creationDate"), false } };
    const QList<QMEntry*> entries = loadedObjects<QMEntry>(context, request);
    // Loaded here, the remote entries are in the context when each entry
    // names its own; the attachments are grouped by entry in one pass.
    (void)loadedObjects<QMRemoteEntry>(context, QMRemoteEntry::fetchRequest());
    // Grouping by pointer relies on the context giving the same object for an entry whether it is
    // fetched or reached through an attachment. Attachments without an entry are dropped here and
    // appear in no count.
    QHash<QMEntry*, QList<QMAttachment*>> attachmentsByEntry;
    for (QMAttachment* attachment : loadedObjects<QMAttachment>(context, QMAttachment::fetchRequest())) {
        if (QMEntry* owner = attachment->entry())
            attachmentsByEntry[owner].append(attachment);
    }

    // Sets of IDs make entries that share an ID count once in the three "entries with" numbers.
    // pendingEntryUploadCount, in contrast, rises for each record.
    QSet<QString> withPendingMedia, withMissingThumbnail, withMissingMedia;
    const QDateTime now = env.now();
    for (QMEntry* entry : entries) {
        const QString entryID = entry->uuid();
        // An entry without an ID is left out entirely, and its attachments are missing from the
        // totals too.
        if (entryID.isEmpty())
            continue;
        EntryMediaCounts counts;
        EntryStatus record = entryStatusOf(*entry, attachmentsByEntry.value(entry), env, now, status, counts);
        status.pendingMediaUploadCount += counts.pendingMedia;
        status.missingThumbnailCount += counts.missingThumbnails;
        status.missingMediaCount += counts.missingMedia;
        if (counts.pendingMedia > 0)
            withPendingMedia.insert(entryID);
        if (counts.missingThumbnails > 0)
            withMissingThumbnail.insert(entryID);
        if (counts.missingMedia > 0)
            withMissingMedia.insert(entryID);
        // The status is read before the record is moved into the list.
        if (record.status != ItemStatus::synced)
            ++status.pendingEntryUploadCount;
        status.entries.append(std::move(record));
    }
    status.entriesWithPendingMediaUploadCount = withPendingMedia.size();
    status.entriesWithMissingThumbnailCount = withMissingThumbnail.size();
    status.entriesWithMissingMediaCount = withMissingMedia.size();

    // Heaviest first, then the latest edit: weights 100, 0 and 1110 end up as 1110, 100, 0. The
    // weight is compared as a whole, so a recent edit never lifts a lighter entry above a heavier
    // one.
    std::stable_sort(status.entries.begin(), status.entries.end(), [](const EntryStatus& a, const EntryStatus& b) {
        const int weightA = a.sortWeight(), weightB = b.sortWeight();
        if (weightA != weightB)
            return weightA > weightB;
        return a.editDate > b.editDate;
    });
    status.overallDescription = env.overallDescription();
    return status;
}

void QMDetailedSyncStatus::fetchCurrentStatus(
    std::function<void(std::optional<QMDetailedSyncStatus>)> completion, const Environment& environment)
{
    const std::shared_ptr<QMStoreStack> model = QMStoreStack::shared();
    std::shared_ptr<platform::ManagedObjectContext> context;
    if (model)
        context = model->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    // Here the completion runs before this method returns, so a caller must not hold anything the
    // completion needs, such as a lock it takes.
    if (!context) {
        completion(std::nullopt);
        return;
    }
    // The context is let go after its block, off its own queue.
    platform::DispatchQueue::global(platform::QualityOfService::Utility)
        .async([context, model, environment, completion = std::move(completion)] {
            // The wait blocks the utility queue's thread, not the caller. Capturing `model` keeps
            // the store stack alive until the read and the completion are done.
            context->performAndWait([&] { completion(collect(*context, environment)); });
        });
}

void QMDetailedSyncStatus::collect(std::optional<QMDetailedSyncStatus>& slot,
    const platform::DispatchSemaphore& semaphore, const Environment& environment)
{
    // The slot is held by reference, so the caller must keep it alive until the signal arrives,
    // even if it stops waiting earlier. It is filled before the signal, so a woken waiter finds
    // the result. Without a store the slot is set to nothing and the signal comes before this call
    // returns, which a later wait still receives.
    fetchCurrentStatus(
        [&slot, semaphore](std::optional<QMDetailedSyncStatus> status) {
            slot = std::move(status);
            semaphore.signal();
        },
        environment);
}
