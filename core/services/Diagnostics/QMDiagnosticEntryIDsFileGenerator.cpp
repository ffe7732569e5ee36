// Writing "entryIDs.json": journals, entries and media with local and server hashes, fetched in
// chunks, fixed texts for missing values.
#include "core/services/Diagnostics/QMDiagnosticEntryIDsFileGenerator.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/services/Diagnostics/QMDiagnosticFileWriting.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"

#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"

#include <algorithm>

namespace {

const QString kJournalNotSynced = QStringLiteral("(journal not synced)");
const QString kMissing = QStringLiteral("(missing)");
const QString kNull = QStringLiteral("(null)");
const QString kUnknown = QStringLiteral("(unknown)");

QString orText(const QString& value, const QString& fallback)
{
    return value.isNull() ? fallback : value;
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

QMDiagnosticEntryIDsFileGenerator::MomentRecord momentRecord(QMAttachment* attachment, QMEntry* entry)
{
    QMDiagnosticEntryIDsFileGenerator::MomentRecord record;
    const QString identifier = attachment->identifier();
    record.momentID = orText(identifier, kMissing);
    record.momentType = attachment->momentType();
    record.fileHash = orText(attachment->md5(), kNull);
    record.hasLocalData = attachment->hasDataValue();
    QMPhotoThumbnail* thumbnail = attachment->thumbnail();
    record.thumbnailHash = thumbnail ? orText(thumbnail->md5(), kNull) : kNull;

    record.remoteFileHash = kUnknown;
    record.remoteThumbnailHash = kUnknown;
    const QString entryID = entry->uuid();
    platform::ManagedObjectContext* context = attachment->managedObjectContext();
    if (!identifier.isNull() && !entryID.isNull() && context) {
        if (QMRemoteMoment* remote
            = QMRemoteMoment::remoteMomentWithIdentifier(identifier, entryID, record.momentType, *context)) {
            record.remoteFileHash = orText(remote->fileMD5(), kNull);
            record.remoteThumbnailHash = orText(remote->thumbnailMD5(), kNull);
        }
    }
    return record;
}

QMDiagnosticEntryIDsFileGenerator::EntryRecord entryRecord(QMEntry* entry)
{
    QMDiagnosticEntryIDsFileGenerator::EntryRecord record;
    record.entryID = orText(entry->uuid(), kMissing);
    record.createdOn = orText(entry->creationDeviceModel(), kMissing);
    for (QMAttachment* attachment : entry->attachments())
        record.moments.append(momentRecord(attachment, entry));
    return record;
}

} // namespace

nlohmann::json QMDiagnosticEntryIDsFileGenerator::MomentRecord::toJSON() const
{
    return nlohmann::json {
        { "momentID", utf8(momentID) },
        { "momentType", utf8(momentType) },
        { "fileHash", utf8(fileHash) },
        { "hasLocalData", hasLocalData },
        { "thumbnailHash", utf8(thumbnailHash) },
        { "remoteFileHash", utf8(remoteFileHash) },
        { "remoteThumbnailHash", utf8(remoteThumbnailHash) },
    };
}

nlohmann::json QMDiagnosticEntryIDsFileGenerator::EntryRecord::toJSON() const
{
    nlohmann::json list = nlohmann::json::array();
    for (const MomentRecord& moment : moments)
        list.push_back(moment.toJSON());
    return nlohmann::json { { "entryID", utf8(entryID) }, { "moments", list }, { "createdOn", utf8(createdOn) } };
}

nlohmann::json QMDiagnosticEntryIDsFileGenerator::JournalRecord::toJSON() const
{
    nlohmann::json list = nlohmann::json::array();
    for (const EntryRecord& entry : entries)
        list.push_back(entry.toJSON());
    return nlohmann::json { { "journalID", utf8(journalID) }, { "entries", list } };
}

QMDiagnosticEntryIDsFileGenerator::QMDiagnosticEntryIDsFileGenerator()
    : QMDiagnosticEntryIDsFileGenerator(QMDiagnosticSharedDataModelContext)
{
}

QMDiagnosticEntryIDsFileGenerator::QMDiagnosticEntryIDsFileGenerator(QMDiagnosticContextProvider provider)
    : m_contextProvider(std::move(provider))
{
}

QList<int> QMDiagnosticEntryIDsFileGenerator::chunkSizesForCount(int count)
{
    QList<int> sizes;
    for (int start = 0; start < count; start += chunkSize)
        sizes.append(std::min(chunkSize, count - start));
    return sizes;
}

QList<QMDiagnosticEntryIDsFileGenerator::JournalRecord> QMDiagnosticEntryIDsFileGenerator::journalRecordsInContext(
    platform::ManagedObjectContext& context)
{
    QList<JournalRecord> records;
    QMResult<platform::FetchRequestResult> fetched
        = context.executeFetchRequest(QMJournal::fetchRequestWithPredicate(QMJournal::predicateForVisibleJournals()));
    if (!fetched) {
        QMLogError("Diagnostics: fetching journals failed: %@", fetched.error());
        return records;
    }
    for (QMJournal* journal : objectsAs<QMJournal>(fetched->objects)) {
        JournalRecord record;
        record.journalID = orText(journal->syncJournalID(), kJournalNotSynced);
        const QList<QMEntry*> entries = journal->entries();
        int start = 0;
        for (int size : chunkSizesForCount(int(entries.size()))) {
            QList<platform::ManagedObject*> loaded;
            for (int i = start; i < start + size; ++i) {
                QMEntry* entry = entries.at(i);
                record.entries.append(entryRecord(entry));
                loaded.append(entry);
                for (QMAttachment* attachment : entry->attachments())
                    loaded.append(attachment);
            }
            // The context is private and unchanged, so faulting loses nothing.
            for (platform::ManagedObject* done : loaded)
                if (!done->hasChanges())
                    context.refreshObject(done, false);
            start += size;
        }
        records.append(record);
    }
    return records;
}

QMStatus QMDiagnosticEntryIDsFileGenerator::generateFileAtURL(const QUrl& url)
{
    std::unique_ptr<QMManagedObjectContext> context = m_contextProvider ? m_contextProvider() : nullptr;
    if (!context)
        return {};
    QList<JournalRecord> records;
    context->performAndWait([&] { records = journalRecordsInContext(*context); });

    nlohmann::json list = nlohmann::json::array();
    for (const JournalRecord& record : records)
        list.push_back(record.toJSON());
    return QMDiagnosticWriteJSON(list, url);
}
