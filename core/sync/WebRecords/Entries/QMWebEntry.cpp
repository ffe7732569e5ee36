// The entry record: lenient JSON coding, client meta hashes, its moment list and time zone.
#include "core/sync/WebRecords/Entries/QMWebEntry.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/EntryContext/QMUserActivity.h"
#include "core/entities/Templates/QMTemplate.h"
#include "core/sync/WebRecords/Entries/QMWebEntryCodingSupport.h"

namespace {

// Carries an entry between the local object, the server's JSON and a hash value. A local entry is
// turned into a record field by field, with null text becoming absent and empty text staying a
// value. Coding handles a list of named fields first and then hands the record to the shared field
// coder for its field table. The moment list and the time zone are stored in their wire form and
// converted when asked for, so unusable values show up only there.
Lenient<QString> entryLenientText(const QString& value)
{
    if (value.isNull())
        return {};
    return value;
}

// Same rule as above for the plain optionals of the client meta: null gives none, empty text stays
// present.
std::optional<QString> entryOptionalText(const QString& value)
{
    if (value.isNull())
        return std::nullopt;
    return value;
}

} // namespace

// ---- Client meta ------------------------------------------------------------

size_t QMWebEntryClientMeta::hash() const
{
    QMWebHasher hasher;
    hasher.add(source);
    hasher.add(creationDevice);
    hasher.add(creationDeviceModel);
    hasher.add(creationDeviceType);
    hasher.add(creationOSName);
    hasher.add(creationOSVersion);
    return hasher.seed;
}

// ---- Coding ---------------------------------------------------------------

void QMWebEntry::decodeJSON(QMJSONKeyedDecoder& container)
{
    // The results are not checked, so each decode is attempted whatever the one before it
    // returned.
    container.decode("id", id);
    container.decode("date", date);
    container.decode("starred", starred);
    container.decode("isPinned", isPinned);
    container.decode("body", body);
    container.decode("richTextJSON", richTextJSON);
    container.decode("timeZone", timeZone);
    container.decode("tags", tags);
    container.decode("templateID", templateID);
    container.decode("moments", moments);
    container.decode("location", location);
    container.decode("weather", weather);
    container.decode("steps", steps);
    container.decode("activity", activity);
    container.decode("promptID", promptID);
    container.decode("music", music);
    container.decode("clientMeta", clientMeta);
    // Fields in the record's field table are read last. A field added to either group needs its
    // counterpart in encodeJSON, or it is lost on a round trip.
    QMJSONDecodeFields(container, *this);
}

void QMWebEntry::encodeJSON(QMJSONKeyedEncoder& container) const
{
    container.encode("id", id);
    container.encode("date", date);
    container.encode("starred", starred);
    container.encode("isPinned", isPinned);
    container.encode("body", body);
    container.encode("richTextJSON", richTextJSON);
    container.encode("timeZone", timeZone);
    container.encode("tags", tags);
    container.encode("templateID", templateID);
    container.encode("moments", moments);
    container.encode("location", location);
    container.encode("weather", weather);
    container.encode("steps", steps);
    container.encode("activity", activity);
    container.encode("promptID", promptID);
    container.encode("music", music);
    if (clientMeta.value) {
        // Written even when every key is absent: the empty object.
        QMJSONKeyedEncoder meta = container.nestedKeyed("clientMeta");
        // The nested encoder lives only inside this block, so it is gone before the outer
        // container is written to again.
        QMJSONEncodeFields(meta, *clientMeta.value);
    }
    QMJSONEncodeFields(container, *this);
}

QMResult<QMWebEntry> QMWebEntry::fromJSONData(const QByteArray& data)
{
    return QMJSONFromBasaltData<QMWebEntry>(data);
}

QVariantMap QMWebEntry::jsonDictionary() const
{
    return QMJSONBasaltDictRepresentation(*this);
}

std::optional<QList<std::shared_ptr<QMWebMoment>>> QMWebEntry::momentList() const
{
    // An absent list gives none, while a list whose wrappers hold no moment gives a present, empty
    // list. The pointers are shared with the record, so changing a returned moment changes the
    // record too.
    if (!moments.value)
        return std::nullopt;
    QList<std::shared_ptr<QMWebMoment>> result;
    for (const QMWebMomentDecodingWrapper& wrapper : *moments.value)
        if (wrapper.moment)
            result.append(wrapper.moment);
    return result;
}

std::optional<QTimeZone> QMWebEntry::zone() const
{
    if (!timeZone.value)
        return std::nullopt;
    const QByteArray identifier = timeZone.value->toUtf8();
    // An identifier unknown to this system's time zone data gives none, but its text stays in
    // timeZone and is still written by encodeJSON.
    if (identifier.isEmpty() || !QTimeZone::isTimeZoneIdAvailable(identifier))
        return std::nullopt;
    QTimeZone zone(identifier);
    if (!zone.isValid())
        return std::nullopt;
    return zone;
}

void QMWebEntry::setZone(const std::optional<QTimeZone>& zone)
{
    // No zone and an invalid zone both clear the field, so a previous identifier does not linger.
    if (!zone || !zone->isValid())
        timeZone = {};
    else
        timeZone = QString::fromUtf8(zone->id());
}

size_t QMWebEntry::hash() const
{
    QMWebHasher hasher;
    // A record's hash, for the fields that have no add() of their own.
    auto addHashed = [&hasher](const auto& value, auto hashOf) {
        // The presence flag keeps absent apart from a present value that hashes to 0: the first
        // feeds in 0, the second feeds in 1 and then 0.
        hasher.combine(value.has_value() ? 1 : 0);
        if (value)
            hasher.combine(hashOf(*value));
    };
    hasher.add(id);
    hasher.add(date.value);
    hasher.add(starred.value);
    hasher.add(isPinned.value);
    hasher.add(body.value);
    hasher.add(richTextJSON.value);
    hasher.add(timeZone.value);
    // Tags are a set: their hashes are combined without regard to order.
    addHashed(tags.value, [](const QSet<QString>& names) {
        // Equal sets can iterate in different orders, so the hashes are added: 5 and 9 give 14
        // either way. Feeding them to the hasher one by one could give equal records different
        // hashes.
        size_t combined = 0;
        for (const QString& name : names)
            combined += qHash(name);
        return combined;
    });
    hasher.add(templateID.value);
    addHashed(moments.value, [](const QList<QMWebMomentDecodingWrapper>& wrappers) {
        // Moments are a list, so their hashes are combined in list order, in a hasher of their own
        // whose result then enters the record's hash.
        QMWebHasher elements;
        for (const QMWebMomentDecodingWrapper& wrapper : wrappers)
            elements.combine(wrapper.hash());
        return elements.seed;
    });
    addHashed(location.value, [](const QMWebLocation& value) { return qHash(value); });
    addHashed(weather.value, [](const QMWebWeather& value) { return qHash(value); });
    addHashed(steps.value, [](const QMWebSteps& value) { return qHash(value); });
    hasher.add(activity.value);
    hasher.add(promptID.value);
    addHashed(music.value, [](const QMWebMusic& value) { return qHash(value); });
    addHashed(clientMeta.value, [](const QMWebEntryClientMeta& value) { return value.hash(); });
    hasher.add(duration.value);
    hasher.add(editingTime.value);
    hasher.add(userEditDate.value);
    hasher.add(isAllDay.value);
    hasher.add(lastEditingDeviceName.value);
    hasher.add(lastEditingDeviceID.value);
    hasher.add(entryType.value);
    return hasher.seed;
}

size_t qHash(const QMWebEntry& entry, size_t seed)
{
    return qHashMulti(seed, entry.hash());
}

// ---- Building from a local entry -----------------------------------------

std::optional<QMWebEntry> QMWebEntry::fromEntry(QMEntry* entry)
{
    // The identifier and the creation date are the only preconditions; anything else missing from
    // the entry still yields a record.
    if (!entry || entry->uuid().isNull() || !entry->creationDate().isValid())
        return std::nullopt;
    QMWebEntry record;
    record.id = entry->uuid();
    record.date = entry->creationDate();

    QList<QMWebMomentDecodingWrapper> wrappers;
    // An attachment for which no moment can be made is skipped, so the list may be shorter than
    // the entry's attachments.
    for (QMAttachment* attachment : entry->attachmentsArray())
        if (std::shared_ptr<QMWebMoment> moment = QMWebMoment::momentForAttachment(attachment))
            wrappers.append(QMWebMomentDecodingWrapper(std::move(moment)));
    // With no moments the field stays absent, not an empty list.
    if (!wrappers.isEmpty())
        record.moments = wrappers;

    record.starred = entry->starredValue();
    record.isPinned = entry->isPinnedValue();
    record.body = entryLenientText(entry->markdownText());
    record.richTextJSON = entryLenientText(entry->richTextJSON());
    const QTimeZone zone = entry->timeZone();
    if (zone.isValid())
        record.timeZone = QString::fromUtf8(zone.id());
    // Tags are always present, even as an empty set, unlike moments. Duplicates collapse: a, b, a
    // becomes the set of a and b.
    const QStringList names = entry->tagNames();
    record.tags = QSet<QString>(names.begin(), names.end());
    if (QMTemplate* origin = entry->template_())
        record.templateID = entryLenientText(origin->uuid());

    record.location = QMWebLocation::fromLocation(entry->location());
    record.weather = QMWebWeather::fromWeather(entry->weather());
    // The user activity feeds two separate fields, the steps here and the activity name below.
    record.steps = QMWebSteps::fromUserActivity(entry->userActivity());
    if (QMUserActivity* activity = entry->userActivity())
        record.activity = entryLenientText(activity->activityName());
    record.promptID = entryLenientText(entry->promptID());
    record.music = QMWebMusic::fromMusic(entry->music());

    // The meta is assigned even if all six texts are null, in which case encodeJSON writes an
    // empty object for it.
    QMWebEntryClientMeta meta;
    meta.source = entryOptionalText(entry->sourceString());
    meta.creationDevice = entryOptionalText(entry->creationDevice());
    meta.creationDeviceModel = entryOptionalText(entry->creationDeviceModel());
    meta.creationDeviceType = entryOptionalText(entry->creationDeviceType());
    meta.creationOSName = entryOptionalText(entry->creationOSName());
    meta.creationOSVersion = entryOptionalText(entry->creationOSVersion());
    record.clientMeta = meta;

    // The optional is tested, not the number, so a duration of 0 is kept as 0.0. The conversion to
    // double is exact up to 2 to the power of 53.
    if (const std::optional<qint64> duration = entry->duration())
        record.duration = static_cast<double>(*duration);
    if (const std::optional<double> editingTime = entry->editingTime())
        record.editingTime = *editingTime;
    // An invalid modification date leaves userEditDate absent; the creation date is not used in
    // its place.
    if (entry->modifiedDate().isValid())
        record.userEditDate = entry->modifiedDate();
    record.isAllDay = entry->isAllDayValue();
    record.lastEditingDeviceName = entryLenientText(entry->lastEditingDeviceName());
    record.lastEditingDeviceID = entryLenientText(entry->lastEditingDeviceID());
    record.entryType = entryLenientText(entry->entryType());
    return record;
}
