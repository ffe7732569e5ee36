// Key-value access to the entry's computed attachment sets, which JSON
// import and export and observableData reach by key, and the date values
// set by key, which keep the derived date fields in step.

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Entry/QMEntryJSONProperties.h"
#include "core/entities/Entries/Media/QMEntryComputedProperties.h"

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"

namespace {

template <class T> QVariant membersOf(const QSet<T*>& set)
{
    QList<platform::ManagedObject*> members;
    for (T* member : set)
        members.append(member);
    return QVariant::fromValue(members);
}

// The members of `value` that are objects of class T; anything else
// (detached values, other kinds) is left out.
template <class T> QSet<T*> objectsOf(const QVariant& value)
{
    QList<platform::ManagedObject*> objects;
    if (value.metaType() == QMetaType::fromType<QList<platform::ManagedObject*>>()) {
        objects = value.value<QList<platform::ManagedObject*>>();
    } else {
        for (const QVariant& element : value.toList())
            objects.append(element.value<platform::ManagedObject*>());
    }
    const QList<T*> typed = objectsAs<T>(objects);
    return QSet<T*>(typed.begin(), typed.end());
}

} // namespace

QVariant QMEntryJSONProperties::valueForUndefinedKey(QMEntry& entry, const QString& key)
{
    if (key == QMEntryComputedProperties::photos())
        return membersOf(entry.photos());
    if (key == QMEntryComputedProperties::audios())
        return membersOf(entry.audios());
    if (key == QMEntryComputedProperties::videos())
        return membersOf(entry.videos());
    if (key == QMEntryComputedProperties::pdfAttachments())
        return membersOf(entry.pdfAttachments());
    // Lists in other calendars are sectioned by this computed key.
    if (key == QLatin1String("nonGregorianSectionName")) {
        const std::optional<QString> name = entry.nonGregorianSectionName();
        return name ? QVariant(*name) : QVariant();
    }
    return entry._QMEntry::valueForUndefinedKey(key);
}

void QMEntryJSONProperties::setValue(QMEntry& entry, const QVariant& value, const QString& key)
{
    if (key == QMEntryComputedProperties::photos())
        entry.setPhotos(objectsOf<QMPhoto>(value));
    else if (key == QMEntryComputedProperties::audios())
        entry.setAudios(objectsOf<QMAudio>(value));
    else if (key == QMEntryComputedProperties::videos())
        entry.setVideos(objectsOf<QMVideo>(value));
    else if (key == QMEntryComputedProperties::pdfAttachments())
        entry.setPdfAttachments(objectsOf<QMPDFAttachment>(value));
    else if (key == QMEntryAttributes::creationDate() || key == QMEntryAttributes::isPinned()
        || (key == QMEntryAttributes::timeZone() && platform::generated::fromValue<QTimeZone>(value).isValid())) {
        // Values set by key (a JSON import, a decoded record) take the
        // day, section and normalised date the setters give, not those of
        // the moment the entry was made. A zone set to none stays none; the
        // days stay those of the zone the entry had.
        entry._QMEntry::setValue(value, key);
        entry.m_cachedDayOfMonth.reset();
        entry.updateDerivedDatePropertiesWithForcedUpdate(true);
    } else
        entry._QMEntry::setValue(value, key);
}

QVariant QMEntry::valueForUndefinedKey(const QString& key)
{
    return QMEntryJSONProperties::valueForUndefinedKey(*this, key);
}

void QMEntry::setValue(const QVariant& value, const QString& key)
{
    QMEntryJSONProperties::setValue(*this, value, key);
}
