// What the JSON import does to each entry after its object is read: a new
// identifier with the links that named the old one, and the media files
// that the archive brought into storage.

#include "QMCore/Import/QMImportJSON.h"

#include "QMCore/Attachments/QMAttachment.h"
#include "QMCore/Attachments/QMAudio.h"
#include "QMCore/Attachments/QMPDFAttachment.h"
#include "QMCore/Attachments/QMPhoto.h"
#include "QMCore/Attachments/QMVideo.h"
#include "QMCore/Entries/QMEntry.h"
#include "QMCore/Objects/QMUUID.h"

#include "platform/objectstore/predicate/Expression.h"

#include <QFileInfo>

namespace {

// Whether an entry other than the one just read holds `uuid`: the entry it
// was exported from, still in this store.
bool anotherEntryHolds(const QString& uuid, platform::ManagedObjectContext& context)
{
    if (uuid.isEmpty())
        return false;
    platform::FetchRequest request = QMEntry::fetchRequest();
    request.predicate = platform::Expression::keyPath(QMEntryAttributes::uuid()).equalTo(uuid);
    // The entry just read holds it too.
    return context.countForFetchRequest(request).valueOr(0) > 1;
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

void QMImportJSON::giveNewIdentifier(QMEntry& entry)
{
    platform::ManagedObjectContext& context = *entry.managedObjectContext();
    const QString previous = entry.uuid();
    if (anotherEntryHolds(previous, context)) {
        // The links of the store's own entries name that entry, not this
        // copy: only the identifier and the embedded content change.
        entry.setUuid(QMUUIDString());
        entry.regenerateIdentifiersForEmbeddedContent();
    } else {
        // Stored entries that link to the old identifier (earlier imports)
        // follow the entry. It is new, so no deletion is recorded.
        entry.migrateToNewEntryID();
    }
    if (!previous.isEmpty())
        m_newEntryIDs.insert(previous, entry.uuid());
    if (linksToEntries(entry))
        m_entriesWithLinks.append(&entry);
}

void QMImportJSON::repointLinks(platform::ManagedObjectContext&)
{
    for (QMEntry* entry : std::as_const(m_entriesWithLinks)) {
        if (entry->isDeleted())
            continue;
        entry->enumerateEmbeddedEntryLinksWithHandler([&](const QString& entryID) -> std::optional<QString> {
            const auto found = m_newEntryIDs.constFind(entryID);
            if (found == m_newEntryIDs.constEnd())
                return std::nullopt;
            return *found;
        });
    }
    m_entriesWithLinks.clear();
}

void QMImportJSON::takeMediaFiles(QMEntry& entry)
{
    for (QMAttachment* attachment : entry.attachmentsArray()) {
        attachment->setMediaSource(QMJSONImportMediaSource);
        const QUrl file = attachment->dataURL();
        if (file.isEmpty() || !QFileInfo(file.toLocalFile()).isFile())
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
