// What the entities of the store take from a legacy entry file: the
// entry's values, its photo and its activity. The members are declared
// with their classes; they are defined here, beside the file they read.

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/EntryContext/QMMusic.h"
#include "core/entities/EntryContext/QMUserActivity.h"
#include "core/services/Legacy/QMJournalEntryFile.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/entities/Tags/QMTag.h"
#include "core/foundation/Types/QMUUID.h"

void QMEntry::applyValuesFromEntryFile(const QMJournalEntryFile& file)
{
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context)
        return;
    setCreationDate(file.creationDate());
    setModifiedDate(file.entryPropertiesLastSaved());
    setStarredValue(file.isStarred());
    setMarkdownText(file.string());
    if (const std::optional<QMUUID> converted = QMConvertLegacyIDToEntryUUID(file.uuid())) {
        const QString identifier = converted->UUIDString();
        if (!QMEntryQueries::entryForUUID(identifier, *context))
            setUuid(identifier);
    }
    setWeather(QMWeather::weatherForEntryFileWeather(file.weatherPropertyList(), *context));
    // Setting no place would also drop the weather just applied.
    if (QMLocation* place = QMLocation::locationFromEntryFileLocation(file.location(), *context))
        setLocation(place);
    setTags(QMTag::tagsWithNames(file.tags().value_or(QStringList()), *context).values());
    setMusic(QMMusic::musicFromEntryFileMusic(file.musicPropertyList(), *context));
    setUserActivity(QMUserActivity::userActivityFromEntryFile(file, *context));
    setPublishURL(file.publishURL());
    if (QMPhoto* photo = QMPhoto::photoFromEntryFile(file, *context))
        setAttachments({ photo });
}

QMPhoto* QMPhoto::photoFromEntryFile(const QMJournalEntryFile& file, platform::ManagedObjectContext& context)
{
    const std::optional<QByteArray> bytes = file.contentOfAttachmentNamed(QMEntryFilePhotoMember);
    if (!bytes || bytes->isEmpty())
        return nullptr;
    QMPhoto* photo = insertInManagedObjectContext(&context);
    if (!photo)
        return nullptr;
    // Bytes that are no picture leave the entry without its photo rather
    // than with an attachment that has no data.
    const QMStatus imported = photo->importPhotoData(*bytes);
    if (!imported) {
        QMLogWarn("Error importing photo for entry %@: %@", file.uuid(), imported.error().description());
        context.deleteObject(photo);
        return nullptr;
    }
    return photo;
}

QMUserActivity* QMUserActivity::userActivityFromEntryFile(
    const QMJournalEntryFile& file, platform::ManagedObjectContext& context)
{
    const QString& name = file.activity();
    const bool hasName = !name.isNull();
    // Steps alone, without a name, mean nothing unless marked ignored.
    if (!hasName && !file.ignoreStepCount())
        return nullptr;
    QMUserActivity* activity = insertInManagedObjectContext(&context);
    if (!activity)
        return nullptr;
    if (hasName)
        activity->setActivityName(name);
    activity->setStepCountValue(file.stepCount());
    activity->setIgnoreStepCountValue(file.ignoreStepCount());
    return activity;
}

QMEntry* QMEntry::entryFromEntryFile(const QMJournalEntryFile& entryFile, QMJournal* inJournal)
{
    if (!inJournal || !inJournal->managedObjectContext())
        return nullptr;
    QMEntry* entry = insertInManagedObjectContext(inJournal->managedObjectContext());
    if (!entry)
        return nullptr;
    entry->setJournal(inJournal);
    entry->applyValuesFromEntryFile(entryFile);
    return entry;
}
