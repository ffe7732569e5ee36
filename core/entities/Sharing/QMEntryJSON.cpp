// The entry's JSON property table and its derived values.

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Sharing/QMEntryObservableData.h"
#include "core/entities/Entries/Media/QMEntryComputedProperties.h"

#include "core/entities/Editor/Embedded/QMEmbeddedURLFinder.h"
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

#include <QTextBoundaryFinder>

namespace {

std::shared_ptr<QMJSONPropManaged> templateDescriptor()
{
    return QMJSONPropManaged::propWithKeyPath(QMEntryRelationships::template_(), QStringLiteral("Template"), true);
}

std::shared_ptr<QMJSONPropBlock> tagsDescriptor()
{
    auto prop = QMJSONPropBlock::propWithKeyPath(QMEntryRelationships::tags());
    prop->exportBlock = [](platform::ManagedObject* object) -> std::optional<QVariant> {
        auto* entry = dynamic_cast<QMEntry*>(object);
        if (!entry || entry->tags().isEmpty())
            return std::nullopt;
        QVariantList names;
        for (QMTag* tag : entry->tags())
            names.append(tag->name());
        return names;
    };
    prop->importBlock = [](platform::ManagedObject* object, const QVariant& value) {
        auto* entry = dynamic_cast<QMEntry*>(object);
        const std::optional<QStringList> names = QMTag::namesInJSONValue(value);
        if (!entry || !entry->managedObjectContext() || !names)
            return;
        QList<QMTag*> tags;
        for (const QString& name : *names) {
            QMTag* tag = QMTag::tagWithName(name, *entry->managedObjectContext());
            if (tag && !tags.contains(tag))
                tags.append(tag);
        }
        entry->setTags(tags);
    };
    return prop;
}

std::shared_ptr<QMJSONPropBlock> templateBlockDescriptor()
{
    auto prop = QMJSONPropBlock::propWithKeyPath(QMEntryRelationships::template_());
    prop->exportBlock
        = [](platform::ManagedObject* object) { return templateDescriptor()->jsonExportValueFromObj(object); };
    prop->importBlock = [](platform::ManagedObject* object, const QVariant& value) {
        auto* entry = dynamic_cast<QMEntry*>(object);
        if (!entry || !entry->managedObjectContext() || value.typeId() != QMetaType::QVariantMap)
            return;
        const QVariant uuid = value.toMap().value(QStringLiteral("uuid"));
        if (uuid.typeId() != QMetaType::QString)
            return;
        if (QMTemplate* existing = QMTemplate::templateWith(uuid.toString(), *entry->managedObjectContext())) {
            entry->setTemplate(existing);
            return;
        }
        templateDescriptor()->jsonImportIntoObj(entry, value);
    };
    return prop;
}

std::shared_ptr<QMJSONPropBlock> authorNameDescriptor()
{
    auto prop = QMJSONPropBlock::propWithReadOnlyKeyPath(QStringLiteral("authorName"));
    prop->exportBlock = [](platform::ManagedObject* object) -> std::optional<QVariant> {
        QMParticipant* creator = QMEntryCreatorParticipant(dynamic_cast<QMEntry*>(object));
        if (!creator || creator->name().isNull())
            return std::nullopt;
        return creator->name();
    };
    return prop;
}

} // namespace

QMJSONProps QMEntry::jsonProps() const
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

std::optional<QMWallClockDate> QMEntry::wallClockDate()
{
    const QDateTime date = creationDate();
    const QTimeZone zone = timeZone();
    if (!date.isValid() || !zone.isValid())
        return std::nullopt;
    return QMWallClockDate(date, zone);
}

QDateTime QMEntry::sortingDate()
{
    return valueForKey(QMEntryAttributes::normalizedGMTDate()).toDateTime();
}

QSet<QString> QMEntryObservableData::keyPathsForValuesAffectingHasPhotos()
{
    return { QMEntryComputedProperties::photos() };
}

QSet<QString> QMEntryObservableData::keyPathsForValuesAffectingObservableData()
{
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

QString QMEntry::description()
{
    platform::ManagedObjectContext* context = managedObjectContext();
    platform::PersistentStoreCoordinator* coordinator = context ? context->persistentStoreCoordinator() : nullptr;
    const QString uri = coordinator ? coordinator->URIRepresentation(platform::ManagedObject::objectID()).toString()
                                    : platform::ManagedObject::objectID().description();
    QString text = QStringLiteral("<QMEntry: %1> (objectID: %2) {\n")
                       .arg(QStringLiteral("0x%1").arg(quintptr(this), 0, 16), uri);
    auto line = [&text](const QString& content) { text += QStringLiteral("    ") + content + QLatin1Char('\n'); };
    if (isFault()) {
        line(QStringLiteral("(fault object; data not yet loaded)"));
    } else {
        line(QStringLiteral("uuid: %1").arg(uuid()));
        line(QStringLiteral("journal: %1")
                 .arg(journal() ? journal()->platform::ManagedObject::objectID().description()
                                : QStringLiteral("(null)")));
        line(QStringLiteral("attachments: %1 (%2 photos, %3 audios, %4 videos)")
                 .arg(attachments().size())
                 .arg(photos().size())
                 .arg(audios().size())
                 .arg(videos().size()));
        line(QStringLiteral("creationDate: %1").arg(creationDate().toString(Qt::ISODate)));
        line(QStringLiteral("normalizedGMTDate: %1").arg(normalizedGMTDate().toString(Qt::ISODate)));
        line(QStringLiteral("text preview: %1").arg(markdownText().left(100)));
        line(QStringLiteral("location: %1")
                 .arg(location() ? location()->platform::ManagedObject::objectID().description()
                                 : QStringLiteral("(null)")));
        line(QStringLiteral("template: %1")
                 .arg(template_() ? template_()->platform::ManagedObject::objectID().description()
                                  : QStringLiteral("(null)")));
        line(QStringLiteral("promptID: %1").arg(promptID()));
    }
    return text + QLatin1Char('}');
}

bool QMEntry::hasPhoto()
{
    return hasPhotos();
}

QDateTime QMEntry::photoModified()
{
    return hasPhoto() ? QMClock::currentDateUtc() : QDateTime();
}

QString QMEntry::entryText()
{
    return markdownText();
}

std::optional<qint64> QMEntry::stepCount()
{
    return userActivity() ? userActivity()->stepCount() : std::nullopt;
}

QString QMEntry::activity()
{
    return userActivity() ? userActivity()->activityName() : QString();
}

qint32 QMEntry::stepCountValue()
{
    return qint32(stepCount().value_or(0));
}

std::optional<bool> QMEntry::ignoreStepCount()
{
    return userActivity() ? userActivity()->ignoreStepCount() : std::nullopt;
}

bool QMEntry::ignoreStepCountValue()
{
    return ignoreStepCount().value_or(false);
}

quint64 QMEntry::wordCountAfterRemovingEmbeddedMomentsForString(const QString& string)
{
    const QString text = QMEmbeddedURLFinder::finderForQuillmarkMomentTypes().removeEmbeddedURLs(string);
    // A word is a span between word boundaries that holds a letter, digit or
    // ideograph; spaces and punctuation between words do not count.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    quint64 words = 0;
    while (finder.toNextBoundary() != -1) {
        if (finder.boundaryReasons() & QTextBoundaryFinder::EndOfItem)
            ++words;
    }
    return words;
}

quint64 QMEntry::characterCountAfterRemovingEmbeddedMomentsForString(const QString& string)
{
    QString text = QMEmbeddedURLFinder::finderForQuillmarkMomentTypes().removeEmbeddedURLs(string);
    text.remove(QLatin1Char('\n'));
    return quint64(text.size());
}

QString QMEntry::entryTextAfterRemovingEmbeddedPhotosFromString(const QString& string)
{
    if (string.isNull())
        return {};
    QMEmbeddedURLFinder finder;
    finder.addFindTypes({ QStringLiteral("image") });
    QString text = string;
    qsizetype removed = 0;
    finder.enumerateEmbeddedURLs(string, [&](const QMEmbeddedURLRef&, platform::TextRange range) {
        text.remove(range.location - removed, range.length);
        removed += range.length;
    });
    return text;
}
