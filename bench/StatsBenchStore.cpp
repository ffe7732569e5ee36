// The statistics benchmark store: journals, entries, attachments, tags and places written in
// batches and cached, with its table and column names.
#include "StatsBenchStore.h"

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/model/Store/QMQuillmarkModel.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/objectstore/model/EntityDescription.h"
#include "platform/objectstore/sql/SchemaMapping.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <QTimeZone>

#include <cstdio>

namespace statsbench {

namespace {

constexpr int kJournals = 3;
// 100,000 entries make 50 batches. A larger batch means fewer saves but more objects held in
// memory at once.
constexpr int kBatch = 2000;
// With 100,000 entries this spans about 7,292 days, from 1 January 2006 into December 2025, or
// some 13 to 14 entries a day.
constexpr qint64 kMinutesApart = 105;

// Asks the opened store's own mapping for each table and column name, so the plain SQLite side
// follows the mapping instead of repeating names by hand. A property missing from the model is not
// checked for here.
StatsBenchSchema schemaOf(const platform::PersistentStore& store)
{
    const platform::SchemaMapping& mapping = store.mapping();
    const platform::ManagedObjectModel& model = QMQuillmarkModel();
    const auto entity = [&](const char* name) { return model.entityNamed(QString::fromLatin1(name)); };
    // Takes attribute and relationship names alike: the name is tried as an attribute first, and
    // only then as a relationship, as with "journal" on an entry.
    const auto column = [&](const platform::EntityDescription* owner, const char* name) {
        const QString key = QString::fromLatin1(name);
        if (const auto* attribute = owner->attributeNamed(key))
            return mapping.columnName(attribute);
        return mapping.columnName(owner->relationshipNamed(key));
    };
    const auto* entry = entity("Entry");
    const auto* journal = entity("Journal");
    const auto* attachment = entity("Attachment");
    const auto* location = entity("Location");
    StatsBenchSchema s;
    s.entryTable = mapping.tableName(entry);
    s.journalTable = mapping.tableName(journal);
    s.attachmentTable = mapping.tableName(attachment);
    s.locationTable = mapping.tableName(location);
    s.entryRestriction = mapping.entityRestriction(entry, QStringLiteral("e"));
    s.tagTable = mapping.tableName(entity("Tag"));
    s.tagName = column(entity("Tag"), "name");
    s.uuid = column(entry, "uuid");
    s.gregorianDay = column(entry, "gregorianDay");
    s.gregorianMonth = column(entry, "gregorianMonth");
    s.gregorianYear = column(entry, "gregorianYear");
    s.normalizedDate = column(entry, "normalizedGMTDate");
    s.creationDate = column(entry, "creationDate");
    s.starred = column(entry, "starred");
    s.journal = column(entry, "journal");
    s.location = column(entry, "location");
    s.hidden = column(journal, "hidden");
    s.attachmentEntry = column(attachment, "entry");
    // Drawings are inserted as photos with this flag set, so the photo entity range below covers
    // both kinds and only this column tells them apart.
    s.isSketch = column(entity("Photo"), "isSketch");
    s.duration = column(attachment, "duration");
    std::tie(s.photoFirst, s.photoLast) = mapping.entityNumberRange(entity("Photo"));
    std::tie(s.videoFirst, s.videoLast) = mapping.entityNumberRange(entity("Video"));
    std::tie(s.audioFirst, s.audioLast) = mapping.entityNumberRange(entity("Audio"));
    // Entry and tag meet in a join table. The lookup starts from the entry's side of the
    // relationship, so the source column holds the entry and the member column the tag.
    const platform::SchemaMapping::ToManyStorage tags
        = mapping.toManyStorage(entry->relationshipNamed(QStringLiteral("tags")));
    s.tagJoinTable = tags.table;
    s.tagJoinEntry = tags.sourceColumn;
    s.tagJoinTag = tags.memberColumn;
    s.placeName = column(location, "placeName");
    s.localityName = column(location, "localityName");
    s.administrativeArea = column(location, "administrativeArea");
    s.country = column(location, "country");
    s.userLabel = column(location, "userLabel");
    return s;
}

// A failed save ends the program, so filling never goes on over a lost batch and the cache is
// never marked ready after one.
void save(platform::ManagedObjectContext& context)
{
    if (const QMStatus saved = context.save(); !saved.ok())
        benchStoreFailure(saved.error().description());
}

// Entries in batches, each batch on a fresh context so memory stays at one
// batch; journals, tags and places are reached there by their identifiers.
void fillStore(platform::PersistentStoreCoordinator& coordinator)
{
    // Only identifiers outlive the first context. The objects themselves belong to it and are gone
    // when this block ends.
    QList<platform::ManagedObjectID> journals, tags, places;
    {
        QMManagedObjectContext context(platform::ManagedObjectContextConcurrencyType::MainQueue);
        context.setPersistentStoreCoordinator(&coordinator);
        QList<platform::ManagedObject*> made;
        for (int i = 0; i < kJournals; ++i) {
            QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
            journal->setName(QStringLiteral("Journal %1").arg(i));
            journal->setSortOrderValue(i);
            journal->setHiddenValue(false);
            made.append(journal);
        }
        for (int i = 0; i < kStatsTags; ++i) {
            QMTag* tag = QMTag::insertInManagedObjectContext(&context);
            tag->setName(QStringLiteral("tag%1").arg(i));
            made.append(tag);
        }
        for (int i = 0; i < kStatsPlaces; ++i) {
            QMLocation* place = QMLocation::insertInManagedObjectContext(&context);
            place->setPlaceName(QStringLiteral("Place %1").arg(i));
            // Ten places share each town name: places 0, 300, 600 and so on up to 2700 are all in
            // "Town 0".
            place->setLocalityName(QStringLiteral("Town %1").arg(i % 300));
            place->setLatitudeValue(40 + i * 0.001);
            place->setLongitudeValue(-3 + i * 0.001);
            made.append(place);
        }
        // The save comes before the identifiers are read, so that they belong to stored rows which
        // the later contexts can look up.
        save(context);
        for (int i = 0; i < made.size(); ++i) {
            // Sorts by position, so it depends on the insertion order above: 0 to 2 are journals,
            // 3 to 5002 tags, 5003 to 8002 places. A new kind of object must be added here as
            // well.
            const platform::ManagedObjectID id = made[i]->objectID();
            (i < kJournals ? journals : i < kJournals + kStatsTags ? tags : places).append(id);
        }
    }
    const QDateTime start(QDate(2006, 1, 1), QTime(7, 0), QTimeZone::utc());
    for (int first = 0; first < kStatsEntries; first += kBatch) {
        QMManagedObjectContext context(platform::ManagedObjectContextConcurrencyType::MainQueue);
        context.setPersistentStoreCoordinator(&coordinator);
        const auto object = [&](const platform::ManagedObjectID& id) { return context.objectWithID(id); };
        // The upper bound is cut to the total, so an entry count that is no multiple of the batch
        // size ends with a shorter batch.
        for (int index = first; index < std::min(first + kBatch, kStatsEntries); ++index) {
            QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
            // The index as 32 upper-case hexadecimal digits, unique and the same on every
            // generation: index 255 gives thirty zeros and then FF.
            entry->setUuid(QStringLiteral("%1").arg(index, 32, 16, QLatin1Char('0')).toUpper());
            entry->setJournal(dynamic_cast<QMJournal*>(object(journals[index % kJournals])));
            // Index 1 falls at 08:45 on the first day and index 14 at 07:30 on the second, so the
            // time of day drifts and entries spread over all hours.
            entry->setCreationDate(start.addSecs(qint64(index) * kMinutesApart * 60), QTimeZone::utc());
            // Every ninth index is also a multiple of three, so all starred entries land in the
            // first journal, whose entries get no place below.
            entry->setStarredValue(index % 9 == 0);
            // The two tags always differ: their numbers are 6 * index + 1 apart, which is odd,
            // while the tag count is even. Entry 10 gets tags 10 and 71. An odd tag count could
            // let both fall on one tag.
            entry->setTags({ dynamic_cast<QMTag*>(object(tags[index % kStatsTags])),
                dynamic_cast<QMTag*>(object(tags[(index * 7 + 1) % kStatsTags])) });
            if (index % 3 != 0)
                entry->setLocation(dynamic_cast<QMLocation*>(object(places[index % kStatsPlaces])));
            for (int slot = 0; slot < 2; ++slot) {
                QMAttachment* attachment = nullptr;
                // Even entries get a photo and a video, odd ones an audio recording and a drawing,
                // which makes 50,000 of each kind. The remainder is 0 to 3, so the default case is
                // exactly 3 and the attachment is never null after the switch.
                switch ((index * 2 + slot) % 4) {
                case 0:
                    attachment = QMPhoto::insertInManagedObjectContext(&context);
                    break;
                case 1:
                    attachment = QMVideo::insertInManagedObjectContext(&context);
                    break;
                case 2: {
                    QMAudio* audio = QMAudio::insertInManagedObjectContext(&context);
                    // Only audio recordings are given a duration; videos are left without one.
                    audio->setDuration(12.5);
                    attachment = audio;
                    break;
                }
                default: {
                    QMPhoto* drawing = QMPhoto::insertInManagedObjectContext(&context);
                    drawing->setIsSketchValue(true);
                    attachment = drawing;
                }
                }
                attachment->setEntry(entry);
                attachment->setOrderInEntryValue(slot);
            }
        }
        // Must come before the batch's context goes out of scope, as its unsaved inserts would go
        // with it.
        save(context);
    }
}

StatsBenchStore prepareStatsStore(const QString& cacheDirectory)
{
    // Only the entry count is part of the file name. Changing the tags, the places or the formulas
    // above leaves the name as it is.
    const benchcache::CachedStoreFile cache = benchcache::cachedStoreFile(
        cacheDirectory, QStringLiteral("stats-bench-cache"), QStringLiteral("stats-%1.sqlite").arg(kStatsEntries));
    StatsBenchStore store;
    store.file = cache.file;
    platform::PersistentStoreCoordinator coordinator(QMQuillmarkModel());
    // The store is opened even when it is cached, since the table and column names come from the
    // open store.
    auto opened = coordinator.addPersistentStore(platform::SQLiteStoreType, store.file);
    if (!opened)
        benchStoreFailure(opened.error().description());
    store.schema = schemaOf(**opened);
    if (cache.cached)
        return store;
    std::fprintf(stderr, "generating the statistics store (once)...\n");
    fillStore(coordinator);
    // The store is closed before it is marked ready. A run that fails or is interrupted earlier
    // leaves the file unmarked.
    if (!coordinator.removePersistentStore(*opened).ok())
        benchStoreFailure(QStringLiteral("cannot close the new store"));
    benchcache::markCachedStoreReady(cache);
    return store;
}

} // namespace

const StatsBenchStore& statsBenchStore(const QString& cacheDirectory)
{
    // Prepared on the first call and kept for the whole process. Later calls return the same
    // store, whatever directory they pass.
    static const StatsBenchStore store = prepareStatsStore(cacheDirectory);
    return store;
}

} // namespace statsbench
