// The entry's JSON property table, what observers watch, the values read
// off its stored ones and its names of the older model.

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Sharing/QMEntryDerivedValues.h"
#include "core/entities/Entries/Entry/QMEntryJSONProperties.h"
#include "core/entities/Sharing/QMEntryObservableData.h"
#include "core/entities/Sharing/QMEntryOldModelNames.h"
#include "core/entities/Entries/Media/QMEntryComputedProperties.h"

#include "core/entities/EntryContext/QMUserActivity.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/ManagedObjects/QMJSONProp.h"
#include "core/model/ManagedObjects/QMJSONPropManaged.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/QMWallClockDate.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/entities/Sharing/QMEntryCreatorParticipant.h"
#include "core/entities/Sharing/QMParticipant.h"
#include "core/entities/Tags/QMTag.h"
#include "core/entities/Templates/QMTemplate.h"

#include "platform/objectstore/store/PersistentStoreCoordinator.h"

namespace {

// The plain descriptor for the template relationship. templateBlockDescriptor() uses it for the
// whole export and for the import of templates not yet stored.
std::shared_ptr<QMJSONPropManaged> templateDescriptor()
{
    return QMJSONPropManaged::propWithKeyPath(QMEntryRelationships::template_(), QStringLiteral("Template"), true);
}

// Tags travel as a flat list of names rather than as objects, so the import has to turn each name
// back into a QMTag of the entry's own context.
std::shared_ptr<QMJSONPropBlock> tagsDescriptor()
{
    auto prop = QMJSONPropBlock::propWithKeyPath(QMEntryRelationships::tags());
    prop->exportBlock = [](platform::ManagedObject* object) -> std::optional<QVariant> {
        auto* entry = dynamic_cast<QMEntry*>(object);
        // An entry without tags exports no value instead of an empty list.
        if (!entry || entry->tags().isEmpty())
            return std::nullopt;
        QVariantList names;
        for (QMTag* tag : entry->tags())
            names.append(tag->name());
        return names;
    };
    prop->importBlock = [](platform::ManagedObject* object, const QVariant& value) {
        auto* entry = dynamic_cast<QMEntry*>(object);
        // A value from which no names can be read leaves the entry's tags alone. A list that is
        // read but empty goes on and clears them.
        const std::optional<QStringList> names = QMTag::namesInJSONValue(value);
        if (!entry || !entry->managedObjectContext() || !names)
            return;
        QList<QMTag*> tags;
        for (const QString& name : *names) {
            QMTag* tag = QMTag::tagWithName(name, *entry->managedObjectContext());
            // Names that resolve to the same tag add it once. If "Trip" resolves to one tag each
            // time, ["Trip", "Trip", "Home"] leaves two tags, in the order of first appearance.
            if (tag && !tags.contains(tag))
                tags.append(tag);
        }
        // The imported list replaces the entry's tags; it is not merged with them.
        entry->setTags(tags);
    };
    return prop;
}

// Wraps templateDescriptor() so that an import can link an already stored template by uuid before
// falling back to the plain import.
std::shared_ptr<QMJSONPropBlock> templateBlockDescriptor()
{
    auto prop = QMJSONPropBlock::propWithKeyPath(QMEntryRelationships::template_());
    prop->exportBlock
        = [](platform::ManagedObject* object) { return templateDescriptor()->jsonExportValueFromObj(object); };
    prop->importBlock = [](platform::ManagedObject* object, const QVariant& value) {
        auto* entry = dynamic_cast<QMEntry*>(object);
        // Anything but a JSON object is ignored, and the entry keeps the template it had.
        if (!entry || !entry->managedObjectContext() || value.typeId() != QMetaType::QVariantMap)
            return;
        const QVariant uuid = value.toMap().value(QStringLiteral("uuid"));
        // Without a uuid in text form no lookup is possible, so the value is dropped rather than
        // imported as a template without identity.
        if (uuid.typeId() != QMetaType::QString)
            return;
        // A stored template is linked as it is: the other fields in the JSON are not applied to
        // it. Entries that name the same uuid therefore share one record.
        if (QMTemplate* existing = QMTemplate::templateWith(uuid.toString(), *entry->managedObjectContext())) {
            entry->setTemplate(existing);
            return;
        }
        // Only a uuid that is not yet stored gets here, so this path does not touch an existing
        // template found by that uuid.
        templateDescriptor()->jsonImportIntoObj(entry, value);
    };
    return prop;
}

// Export only. The name is worked out from the creator's participant and has no stored attribute
// of the entry to be written to, so no importBlock is set.
std::shared_ptr<QMJSONPropBlock> authorNameDescriptor()
{
    auto prop = QMJSONPropBlock::propWithReadOnlyKeyPath(QStringLiteral("authorName"));
    prop->exportBlock = [](platform::ManagedObject* object) -> std::optional<QVariant> {
        QMParticipant* creator = QMEntryCreatorParticipant(dynamic_cast<QMEntry*>(object));
        // No creator and a creator without a name both leave the value out; an empty but non-null
        // name is exported.
        if (!creator || creator->name().isNull())
            return std::nullopt;
        return creator->name();
    };
    return prop;
}

} // namespace

// Maps each JSON key to the descriptor that converts its value. Where a descriptor is given only
// as a class, no separate key path is named; "text" and "richText" instead state theirs,
// markdownText and richTextJSON. Since one table serves all entries, the blocks capture nothing
// and take the entry as an argument. Keep it so: state held in a block would be shared between
// entries.
QMJSONProps QMEntryJSONProperties::jsonProps()
{
    // The same table for every entry, made once: an import reads it for
    // each of thousands. Its descriptors are immutable.
    static const QMJSONProps props = {
        { QMEntryAttributes::creationDate(), QMJSONPropClass<QMJSONPropDate>() },
        { QMEntryAttributes::modifiedDate(), QMJSONPropClass<QMJSONPropDate>() },
        { QMEntryAttributes::publishURL(), QMJSONPropClass<QMJSONPropURL>() },
        { QMEntryAttributes::starred(), QMJSONPropClass<QMJSONPropBool>() },
        { QMEntryAttributes::isPinned(), QMJSONPropClass<QMJSONPropBool>() },
        { QMEntryAttributes::isAllDay(), QMJSONPropClass<QMJSONPropBool>() },
        { QMEntryAttributes::uuid(), QMJSONPropClass<QMJSONPropStr>() },
        { QMEntryAttributes::timeZone(), QMJSONPropClass<QMJSONPropTimezone>() },
        { QMEntryAttributes::sourceString(), QMJSONPropClass<QMJSONPropStr>() },
        { QMEntryAttributes::duration(), QMJSONPropClass<QMJSONPropNum>() },
        { QMEntryAttributes::editingTime(), QMJSONPropClass<QMJSONPropNum>() },
        { QMEntryAttributes::promptID(), QMJSONPropClass<QMJSONPropStr>() },
        { QStringLiteral("text"), QMJSONPropStr::propWithKeyPath(QMEntryAttributes::markdownText()) },
        { QStringLiteral("richText"), QMJSONPropStr::propWithKeyPath(QMEntryAttributes::richTextJSON()) },
        { QStringLiteral("authorName"), authorNameDescriptor() },
        { QMEntryAttributes::creationDevice(), QMJSONPropClass<QMJSONPropStr>() },
        { QMEntryAttributes::creationDeviceModel(), QMJSONPropClass<QMJSONPropStr>() },
        { QMEntryAttributes::creationDeviceType(), QMJSONPropClass<QMJSONPropStr>() },
        { QMEntryAttributes::creationOSName(), QMJSONPropClass<QMJSONPropStr>() },
        { QMEntryAttributes::creationOSVersion(), QMJSONPropClass<QMJSONPropStr>() },
        { QMEntryRelationships::tags(), tagsDescriptor() },
        { QMEntryComputedProperties::photos(),
            QMJSONPropManagedSet::propWithKeyPath(
                QMEntryComputedProperties::photos(), QStringLiteral("Photo"), false) },
        { QMEntryComputedProperties::audios(),
            QMJSONPropManagedSet::propWithKeyPath(
                QMEntryComputedProperties::audios(), QStringLiteral("Audio"), false) },
        { QMEntryComputedProperties::videos(),
            QMJSONPropManagedSet::propWithKeyPath(
                QMEntryComputedProperties::videos(), QStringLiteral("Video"), false) },
        { QMEntryComputedProperties::pdfAttachments(),
            QMJSONPropManagedSet::propWithKeyPath(
                QMEntryComputedProperties::pdfAttachments(), QStringLiteral("PDFAttachment"), false) },
        { QMEntryRelationships::music(),
            QMJSONPropManaged::propWithKeyPath(QMEntryRelationships::music(), QStringLiteral("Music"), true) },
        { QMEntryRelationships::userActivity(),
            QMJSONPropManaged::propWithKeyPath(
                QMEntryRelationships::userActivity(), QStringLiteral("UserActivity"), true) },
        { QMEntryRelationships::weather(),
            QMJSONPropManaged::propWithKeyPath(QMEntryRelationships::weather(), QStringLiteral("Weather"), true) },
        { QMEntryRelationships::location(),
            QMJSONPropManaged::propWithKeyPath(QMEntryRelationships::location(), QStringLiteral("Location"), true) },
        { QStringLiteral("template"), templateBlockDescriptor() },
    };
    return props;
}

std::optional<QMWallClockDate> QMEntryDerivedValues::wallClockDate(QMEntry& entry)
{
    const QDateTime date = entry.creationDate();
    const QTimeZone zone = entry.timeZone();
    // An invalid date or zone counts as unset, so a QMWallClockDate is built only from two usable
    // values.
    if (!date.isValid() || !zone.isValid())
        return std::nullopt;
    return QMWallClockDate(date, zone);
}

QDateTime QMEntryDerivedValues::sortingDate(QMEntry& entry)
{
    // Read by key from the stored attribute, not computed from creationDate and timeZone. A value
    // that is no date comes out as an invalid QDateTime.
    return entry.valueForKey(QMEntryAttributes::normalizedGMTDate()).toDateTime();
}

QSet<QString> QMEntryObservableData::keyPathsForValuesAffectingHasPhotos()
{
    // Lets an observer of hasPhotos be told when the photos change, since hasPhotos depends on
    // them.
    return { QMEntryComputedProperties::photos() };
}

QSet<QString> QMEntryObservableData::keyPathsForValuesAffectingObservableData()
{
    // This set has two uses: it names the changes that affect observableData, and observableData()
    // reads exactly these keys. A key added here therefore appears in both. richTextJSON,
    // modifiedDate and pdfAttachments are not in it, so a change to one of them alone does not
    // count.
    return { QMEntryAttributes::creationDate(), QMEntryAttributes::creationDevice(),
        QMEntryAttributes::creationDeviceModel(), QMEntryAttributes::creationDeviceType(),
        QMEntryAttributes::creationOSName(), QMEntryAttributes::creationOSVersion(), QMEntryAttributes::publishURL(),
        QMEntryAttributes::starred(), QMEntryAttributes::isPinned(), QMEntryAttributes::isAllDay(),
        QMEntryAttributes::markdownText(), QMEntryAttributes::timeZone(), QMEntryRelationships::location(),
        QMEntryRelationships::music(), QMEntryComputedProperties::photos(), QMEntryComputedProperties::audios(),
        QMEntryComputedProperties::videos(), QMEntryRelationships::tags(), QMEntryRelationships::userActivity(),
        QMEntryRelationships::weather() };
}

QVariantMap QMEntryObservableData::observableData(QMEntry& entry)
{
    QVariantMap data;
    // Every listed key is inserted even when its value is unset, so the map has the same keys for
    // each entry and two snapshots can be compared key by key.
    for (const QString& key : keyPathsForValuesAffectingObservableData())
        data.insert(key, entry.valueForKey(key));
    return data;
}

QSet<QString> QMEntry::keyPathsForValuesAffectingHasPhotos()
{
    return QMEntryObservableData::keyPathsForValuesAffectingHasPhotos();
}

QSet<QString> QMEntry::keyPathsForValuesAffectingObservableData()
{
    return QMEntryObservableData::keyPathsForValuesAffectingObservableData();
}

QVariantMap QMEntry::observableData()
{
    return QMEntryObservableData::observableData(*this);
}

// Builds the text in two parts: a heading that needs only the object's identity, and a body that
// reads its properties. Only the body depends on whether the entry is loaded.
QString QMEntryDerivedValues::description(QMEntry& entry)
{
    platform::ManagedObjectContext* context = entry.managedObjectContext();
    platform::PersistentStoreCoordinator* coordinator = context ? context->persistentStoreCoordinator() : nullptr;
    // The URI needs the coordinator, reached through the context. An entry without either falls
    // back to the object ID's own description, so logging still works for a detached object.
    const QString uri = coordinator
        ? coordinator->URIRepresentation(entry.platform::ManagedObject::objectID()).toString()
        : entry.platform::ManagedObject::objectID().description();
    // Both values go into one arg() call, which fills the markers in a single pass. With chained
    // calls, a percent sequence such as "%20" in a value filled first could be taken for a marker.
    // The address is in base 16, so 255 would show as 0xff.
    QString text = QStringLiteral("<QMEntry: %1> (objectID: %2) {\n")
                       .arg(QStringLiteral("0x%1").arg(quintptr(&entry), 0, 16), uri);
    // Appends to `text` by reference, so the order of the calls below is the order of the lines.
    auto line = [&text](const QString& content) { text += QStringLiteral("    ") + content + QLatin1Char('\n'); };
    // A fault is reported as such and none of the property accessors below is called, so writing a
    // log line does not ask for the entry's data.
    if (entry.isFault()) {
        line(QStringLiteral("(fault object; data not yet loaded)"));
    } else {
        line(QStringLiteral("uuid: %1").arg(entry.uuid()));
        // Related objects are shown by their object ID alone, which keeps their own contents out
        // of the log.
        line(QStringLiteral("journal: %1")
                 .arg(entry.journal() ? entry.journal()->platform::ManagedObject::objectID().description()
                                      : QStringLiteral("(null)")));
        // Chained arg() calls fill the lowest marker left each time, so the counts must stay in
        // the order total, photos, audios, videos.
        line(QStringLiteral("attachments: %1 (%2 photos, %3 audios, %4 videos)")
                 .arg(entry.attachments().size())
                 .arg(entry.photos().size())
                 .arg(entry.audios().size())
                 .arg(entry.videos().size()));
        // An unset date prints as empty text after the label.
        line(QStringLiteral("creationDate: %1").arg(entry.creationDate().toString(Qt::ISODate)));
        line(QStringLiteral("normalizedGMTDate: %1").arg(entry.normalizedGMTDate().toString(Qt::ISODate)));
        // left() counts UTF-16 units, so a character outside the basic plane uses two of the 100.
        // Shorter text is taken whole. Line breaks are kept, so the preview may run over several
        // log lines.
        line(QStringLiteral("text preview: %1").arg(entry.markdownText().left(100)));
        line(QStringLiteral("location: %1")
                 .arg(entry.location() ? entry.location()->platform::ManagedObject::objectID().description()
                                       : QStringLiteral("(null)")));
        line(QStringLiteral("template: %1")
                 .arg(entry.template_() ? entry.template_()->platform::ManagedObject::objectID().description()
                                        : QStringLiteral("(null)")));
        line(QStringLiteral("promptID: %1").arg(entry.promptID()));
    }
    return text + QLatin1Char('}');
}

bool QMEntryOldModelNames::hasPhoto(QMEntry& entry)
{
    return entry.hasPhotos();
}

QDateTime QMEntryOldModelNames::photoModified(QMEntry& entry)
{
    // Not a stored date: with photos the result is the time of the call, so two calls can differ
    // and the value cannot show whether the photos changed. Without photos it is an invalid
    // QDateTime.
    return hasPhoto(entry) ? QMClock::currentDateUtc() : QDateTime();
}

QString QMEntryOldModelNames::entryText(QMEntry& entry)
{
    return entry.markdownText();
}

std::optional<qint64> QMEntryOldModelNames::stepCount(QMEntry& entry)
{
    // None means either no activity record or a record without a count.
    return entry.userActivity() ? entry.userActivity()->stepCount() : std::nullopt;
}

QString QMEntryOldModelNames::activity(QMEntry& entry)
{
    // A null string stands for a missing activity record.
    return entry.userActivity() ? entry.userActivity()->activityName() : QString();
}

qint32 QMEntryOldModelNames::stepCountValue(QMEntry& entry)
{
    // A missing count becomes 0 and can no longer be told from a real 0; use stepCount() where
    // that matters. The cast narrows from 64 to 32 bits, so only counts up to 2147483647 come
    // through unchanged.
    return qint32(stepCount(entry).value_or(0));
}

std::optional<bool> QMEntryOldModelNames::ignoreStepCount(QMEntry& entry)
{
    // Three outcomes: true, false, or none when there is no activity record or its flag is unset.
    return entry.userActivity() ? entry.userActivity()->ignoreStepCount() : std::nullopt;
}

bool QMEntryOldModelNames::ignoreStepCountValue(QMEntry& entry)
{
    // An unset flag reads as false, so by default the steps are not ignored.
    return ignoreStepCount(entry).value_or(false);
}

QMJSONProps QMEntry::jsonProps() const
{
    // The result does not depend on this entry; every instance gets the same table.
    return QMEntryJSONProperties::jsonProps();
}

std::optional<QMWallClockDate> QMEntry::wallClockDate()
{
    return QMEntryDerivedValues::wallClockDate(*this);
}

QDateTime QMEntry::sortingDate()
{
    return QMEntryDerivedValues::sortingDate(*this);
}

QString QMEntry::description()
{
    // Can be called on a fault, which yields the short form of the text.
    return QMEntryDerivedValues::description(*this);
}

bool QMEntry::hasPhoto()
{
    // Ends at hasPhotos(), so both names give the same answer.
    return QMEntryOldModelNames::hasPhoto(*this);
}

QDateTime QMEntry::photoModified()
{
    return QMEntryOldModelNames::photoModified(*this);
}

QString QMEntry::entryText()
{
    return QMEntryOldModelNames::entryText(*this);
}

std::optional<qint64> QMEntry::stepCount()
{
    return QMEntryOldModelNames::stepCount(*this);
}

QString QMEntry::activity()
{
    return QMEntryOldModelNames::activity(*this);
}

qint32 QMEntry::stepCountValue()
{
    // Goes through the optional stepCount() and then applies the default of 0, so a change to how
    // the count is found reaches both members.
    return QMEntryOldModelNames::stepCountValue(*this);
}

std::optional<bool> QMEntry::ignoreStepCount()
{
    return QMEntryOldModelNames::ignoreStepCount(*this);
}

bool QMEntry::ignoreStepCountValue()
{
    // Built on the optional form in the same way, with false as the default.
    return QMEntryOldModelNames::ignoreStepCountValue(*this);
}
