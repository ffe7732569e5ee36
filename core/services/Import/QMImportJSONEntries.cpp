// What the JSON import does to each entry after its object is read: a new
// identifier with the links that named the old one, and the media files
// that the archive brought into storage.

#include "core/services/Import/QMImportJSON.h"
#include "core/foundation/Types/QMLoggedMediaSource.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Media/QMEntryAttachments.h"
#include "core/foundation/Types/QMUUID.h"
#include "core/entities/Entries/Entry/QMEntryReference.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/predicate/Expression.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Values asked for in one fetch: SQLite's preparing of a statement costs
// time that grows with the square of its parameters.
constexpr qsizetype storedValuesPerFetch = 500;

// The values of `key` among `values` that stored `entity` records hold, in
// one fetch per storedValuesPerFetch values.
QSet<QString> storedValues(
    platform::ManagedObjectContext& context, const QString& entity, const QString& key, const QVariantList& values)
{
    QSet<QString> found;
    for (qsizetype first = 0; first < values.size(); first += storedValuesPerFetch) {
        platform::FetchRequest request;
        request.entityName = entity;
        request.predicate = platform::Expression::keyPath(key).in(
            platform::Expression::constant(values.mid(first, storedValuesPerFetch)));
        request.resultType = platform::FetchRequestResultType::Dictionaries;
        request.propertiesToFetch = { key };
        QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(request);
        if (!fetched)
            continue;
        for (const QVariantMap& row : fetched->dictionaries)
            found.insert(row.value(key).toString());
    }
    return found;
}

bool linksToEntries(QMEntry& entry)
{
    bool found = false;
    entry.enumerateEmbeddedEntryLinksWithHandler([&](const QString&) -> std::optional<QString> {
        found = true;
        return std::nullopt;
    });
    return found;
}

} // namespace

void QMImportJSON::findStoredIdentifiers(platform::ManagedObjectContext& context, const QStringList& identifiers)
{
    QVariantList values;
    values.reserve(identifiers.size());
    for (const QString& identifier : identifiers)
        values.append(identifier);
    m_storedEntryIDs = storedValues(context, QMEntry::entityName(), QMEntryAttributes::uuid(), values);
    m_referencedEntryIDs
        = storedValues(context, QMEntryReference::entityName(), QMEntryReferenceAttributes::entryID(), values);
}

void QMImportJSON::giveNewIdentifier(QMEntry& entry)
{
    const QString previous = entry.uuid();
    if (!previous.isEmpty() && m_referencedEntryIDs.contains(previous) && !m_storedEntryIDs.contains(previous)) {
        // Stored entries (earlier imports) link to an entry this store does
        // not have: they follow it. It is new, so no deletion is recorded.
        entry.migrateToNewEntryID();
    } else {
        // When the entry the archive was made from is still here, the
        // store's own links keep naming it, not this copy.
        entry.setUuid(QMUUIDString());
        entry.regenerateIdentifiersForEmbeddedContent();
    }
    if (!previous.isEmpty())
        m_newEntryIDs.insert(previous, entry.uuid());
    if (linksToEntries(entry))
        m_entriesWithLinks.append(&entry);
}

void QMImportJSON::repointLinksOf(QMEntry& entry)
{
    entry.enumerateEmbeddedEntryLinksWithHandler([&](const QString& entryID) -> std::optional<QString> {
        const auto found = m_newEntryIDs.constFind(entryID);
        if (found == m_newEntryIDs.constEnd())
            return std::nullopt;
        return *found;
    });
}

QMStatus QMImportJSON::repointLinks()
{
    m_batchContext->performAndWait([&] {
        for (QMEntry* entry : std::as_const(m_entriesWithLinks)) {
            if (!entry->isDeleted() && entry->managedObjectContext())
                repointLinksOf(*entry);
        }
        m_entriesWithLinks.clear();
    });
    // Saved entries come back a batch at a time; all but the last batch are
    // saved here, the last one with the document.
    while (!m_savedEntriesWithLinks.isEmpty()) {
        const qsizetype count = std::min<qsizetype>(m_entriesPerSave, m_savedEntriesWithLinks.size());
        const QList<platform::ManagedObjectID> batch = m_savedEntriesWithLinks.first(count);
        m_savedEntriesWithLinks.remove(0, count);
        QMStatus status;
        m_batchContext->performAndWait([&] {
            for (const platform::ManagedObjectID& id : batch) {
                if (auto* entry = dynamic_cast<QMEntry*>(m_batchContext->objectWithID(id)))
                    repointLinksOf(*entry);
            }
            if (!m_savedEntriesWithLinks.isEmpty())
                status = saveBatch();
        });
        if (!status)
            return status;
        if (m_batchSaved) {
            if (QMStatus turned = turnOverBatch(); !turned)
                return turned;
        }
    }
    return {};
}

void QMImportJSON::takeMediaFiles(QMEntry& entry)
{
    for (QMAttachment* attachment : entry.attachmentsArray()) {
        attachment->setMediaSource(QMLoggedMediaSource::jsonImport());
        const QUrl file = attachment->dataURL();
        const bool present = !file.isEmpty() && QFileInfo(file.toLocalFile()).isFile();
        // The file the archive gave was refused: the attachment goes with it,
        // rather than stay a row that names a file nobody has.
        if (!present && refusedMediaDigest(attachment->md5())) {
            QMEntryAttachments::leaveOutAttachment(entry, attachment);
            if (platform::ManagedObjectContext* context = attachment->managedObjectContext())
                context->deleteObject(attachment);
            continue;
        }
        if (!present)
            continue;
        if (auto* photo = dynamic_cast<QMPhoto*>(attachment))
            photo->processFileDataFromJSONImportWithURL(file);
        else if (auto* audio = dynamic_cast<QMAudio*>(attachment))
            audio->processFileDataFromJSONImportWithURL(file);
        else if (auto* video = dynamic_cast<QMVideo*>(attachment))
            video->processFileDataFromJSONImportWithURL(file);
        else if (auto* pdf = dynamic_cast<QMPDFAttachment*>(attachment))
            pdf->processFileDataFromJSONImport(file);
    }
}
