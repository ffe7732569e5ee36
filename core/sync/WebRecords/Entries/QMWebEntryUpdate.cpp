// Applying a server entry record to the local entry: a field-by-field merge
// that writes a property only when the received value differs, so an
// unchanged record leaves the context without changes.

#include "core/sync/WebRecords/Entries/QMWebEntry.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/model/ManagedObjects/QMManagedObjectHelpers.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/model/ManagedObjects/QMDetachedObjects.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/entities/Tags/QMTag.h"
#include "core/entities/Templates/QMTemplate.h"

#include "core/entities/EntryContext/QMMusic.h"
#include "core/entities/EntryContext/QMUserActivity.h"

#include <cmath>
#include <optional>

namespace {

QString updateTextOrNull(const std::optional<QString>& value)
{
    return value.value_or(QString());
}

// Assign-if-different for texts: canonically equivalent texts (the same
// characters composed differently) count as equal; an absent text clears.
template <typename Getter, typename Setter>
void updateTextIfNotEquivalent(QMEntry& entry, Getter getter, Setter setter, const std::optional<QString>& value)
{
    const QString stored = std::invoke(getter, entry);
    const QString incoming = updateTextOrNull(value);
    if (stored.isNull() != incoming.isNull())
        std::invoke(setter, entry, incoming);
    else if (!stored.isNull() && stored != incoming
        && stored.normalized(QString::NormalizationForm_D) != incoming.normalized(QString::NormalizationForm_D))
        std::invoke(setter, entry, incoming);
}

// The entry's duration is stored in whole seconds.
std::optional<qint64> updateStoredDuration(const std::optional<double>& value)
{
    if (!value || !std::isfinite(*value) || std::fabs(*value) >= 9.2e18)
        return std::nullopt;
    return static_cast<qint64>(std::trunc(*value));
}

// Assigns a detached object (or clears) through the entry's setter: the
// setter keeps a stored object with equal values, so an unchanged record
// writes nothing. Nothing happens when neither side has an object.
template <typename Object, typename Getter, typename Setter>
void updateApplyDetached(QMEntry& entry, const QMDetachedObject& incoming, Getter getter, Setter setter)
{
    if (incoming) {
        std::invoke(setter, entry, static_cast<Object*>(incoming.get()));
        return;
    }
    if (std::invoke(getter, entry))
        std::invoke(setter, entry, static_cast<Object*>(nullptr));
}

// A record without a usable date never wipes the stored creation date:
// the entry keeps it (and is uploaded again to repair the server's
// copy); only an entry without any date falls back to now. Answers whether
// the record lacked its date.
bool updateCreationDate(const QMWebEntry& record, QMEntry& entry)
{
    if (record.date.value) {
        QMManagedObjectHelpers::updateIfNotEqual(entry, &QMEntry::creationDate,
            static_cast<void (QMEntry::*)(const QDateTime&)>(&QMEntry::setCreationDate), *record.date.value);
        return false;
    }
    if (!entry.creationDate().isValid()) {
        const QString message = QStringLiteral("Received a nil date for entry ")
            + (entry.uuid().isNull() ? QStringLiteral("(null)") : entry.uuid())
            + QStringLiteral("; using the current date instead.");
        if (QMSyncLogShouldLog(QMLogFlagWarning))
            QMSyncLogWarnv({ message }, QStringLiteral("%@"));
        entry.setCreationDate(QMClock::currentDateUtc());
    }
    return true;
}

// The marks, the body and the zone.
void updateMarksBodyAndZone(const QMWebEntry& record, QMEntry& entry)
{
    const bool newStarred = record.starred.value.value_or(false);
    if (entry.starredValue() != newStarred)
        entry.setStarredValue(newStarred);
    const bool newPinned = record.isPinned.value.value_or(false);
    if (entry.isPinnedValue() != newPinned)
        entry.setIsPinnedValue(newPinned);

    entry.setRichTextJSON(updateTextOrNull(record.richTextJSON.value), updateTextOrNull(record.body.value));

    const QTimeZone newZone = record.zone().value_or(QTimeZone());
    if (!(entry.timeZone() == newZone))
        entry.setTimeZone(newZone);
}

void updateTags(const QMWebEntry& record, QMEntry& entry, platform::ManagedObjectContext& context)
{
    if (record.tags.value) {
        QSet<QMTag*> newTags;
        for (const QString& name : *record.tags.value)
            if (QMTag* tag = QMTag::tagWithName(name, context))
                newTags.insert(tag);
        const QList<QMTag*> current = entry.tags();
        if (QSet<QMTag*>(current.begin(), current.end()) != newTags)
            entry.setTags(QList<QMTag*>(newTags.begin(), newTags.end()));
    } else if (!entry.tags().isEmpty()) {
        entry.setTags({});
    }
}

// Where and in what circumstances the entry was written: place, weather,
// activity, prompt and music.
void updateSurroundings(const QMWebEntry& record, QMEntry& entry)
{
    // Location keeps the zone the record carries (applied before). A record
    // that describes the stored place leaves it alone: a saved place holds
    // more (its region's name, how it was set) than the wire form carries.
    if (!(record.location.value && entry.location() && record.location.value->describes(entry.location()))) {
        QMDetachedObject place = record.location.value ? record.location.value->entryLocation() : QMDetachedObject();
        if (place)
            entry.setLocation(static_cast<QMLocation*>(place.get()), false, true);
        else if (entry.location())
            entry.setLocation(nullptr, false, true);
    }
    updateApplyDetached<QMWeather>(entry,
        record.weather.value ? record.weather.value->entryWeather() : QMDetachedObject(), &QMEntry::weather,
        &QMEntry::setWeather);
    updateApplyDetached<QMUserActivity>(
        entry, record.entryUserActivity(), &QMEntry::userActivity, &QMEntry::setUserActivity);

    updateTextIfNotEquivalent(entry, &QMEntry::promptID, &QMEntry::setPromptID, record.promptID.value);

    updateApplyDetached<QMMusic>(entry, record.music.value ? record.music.value->entryMusic() : QMDetachedObject(),
        &QMEntry::music, &QMEntry::setMusic);
}

// The devices that wrote the entry, its times, its type and its edit date.
void updateDevicesAndTimes(const QMWebEntry& record, QMEntry& entry)
{
    const QMWebEntryClientMeta meta = record.clientMeta.value.value_or(QMWebEntryClientMeta());
    updateTextIfNotEquivalent(entry, &QMEntry::creationDevice, &QMEntry::setCreationDevice, meta.creationDevice);
    updateTextIfNotEquivalent(
        entry, &QMEntry::creationDeviceType, &QMEntry::setCreationDeviceType, meta.creationDeviceType);
    updateTextIfNotEquivalent(
        entry, &QMEntry::creationDeviceModel, &QMEntry::setCreationDeviceModel, meta.creationDeviceModel);
    updateTextIfNotEquivalent(entry, &QMEntry::creationOSName, &QMEntry::setCreationOSName, meta.creationOSName);
    updateTextIfNotEquivalent(
        entry, &QMEntry::creationOSVersion, &QMEntry::setCreationOSVersion, meta.creationOSVersion);

    const std::optional<qint64> newDuration = updateStoredDuration(record.duration.value);
    if (entry.duration() != newDuration && (entry.duration() || newDuration))
        entry.setDuration(newDuration);
    const std::optional<double> newEditingTime = record.editingTime.value;
    if (entry.editingTime() != newEditingTime && (entry.editingTime() || newEditingTime))
        entry.setEditingTime(newEditingTime);

    const bool newAllDay = record.isAllDay.value.value_or(false);
    if (entry.isAllDayValue() != newAllDay)
        entry.setIsAllDayValue(newAllDay);

    updateTextIfNotEquivalent(
        entry, &QMEntry::lastEditingDeviceName, &QMEntry::setLastEditingDeviceName, record.lastEditingDeviceName.value);
    updateTextIfNotEquivalent(
        entry, &QMEntry::lastEditingDeviceID, &QMEntry::setLastEditingDeviceID, record.lastEditingDeviceID.value);
    updateTextIfNotEquivalent(entry, &QMEntry::entryType, &QMEntry::setEntryType, record.entryType.value);

    if (record.userEditDate.value)
        QMManagedObjectHelpers::updateIfNotEqual(
            entry, &QMEntry::modifiedDate, &QMEntry::setModifiedDate, *record.userEditDate.value);
}

// A template this device does not know yet becomes a placeholder that its
// own sync fills in later.
void updateTemplate(const QMWebEntry& record, QMEntry& entry, platform::ManagedObjectContext& context)
{
    QMTemplate* newTemplate = nullptr;
    if (record.templateID.value) {
        newTemplate = QMTemplate::templateWith(*record.templateID.value, context);
        if (!newTemplate) {
            newTemplate = QMTemplate::insertInManagedObjectContext(&context);
            newTemplate->setUuid(*record.templateID.value);
            newTemplate->setIsPlaceholder(true);
        }
    }
    if (entry.template_() != newTemplate && (entry.template_() || newTemplate))
        entry.setTemplate(newTemplate);
}

} // namespace

QMWebEntryUpdateResult QMWebEntry::updateEntry(QMEntry& entry) const
{
    const bool additionalChanges = updateCreationDate(*this, entry);
    platform::ManagedObjectContext* context = entry.managedObjectContext();
    if (!context)
        return QMWebEntryUpdateResult::additionalChangesMade;

    updateMarksBodyAndZone(*this, entry);
    updateTags(*this, entry, *context);
    updateSurroundings(*this, entry);
    updateDevicesAndTimes(*this, entry);
    updateTemplate(*this, entry, *context);
    updateAttachments(entry, moments.value.value_or(QList<QMWebMomentDecodingWrapper>()));
    entry.embedAllNonEmbeddedAttachmentsInText();

    return additionalChanges ? QMWebEntryUpdateResult::additionalChangesMade : QMWebEntryUpdateResult::success;
}

QMDetachedObject QMWebEntry::entryUserActivity() const
{
    if (!activity.value && !steps.value)
        return nullptr;
    QMDetachedObject object = newDetachedInstance(QStringLiteral("UserActivity"));
    auto* userActivity = dynamic_cast<QMUserActivity*>(object.get());
    if (!userActivity)
        return nullptr;
    userActivity->setActivityName(updateTextOrNull(activity.value));
    if (steps.value)
        userActivity->setStepCount(steps.value->stepCount());
    else
        userActivity->setStepCount(std::nullopt);
    userActivity->setIgnoreStepCount(steps.value && steps.value->ignore());
    return object;
}

void QMWebEntry::updateAttachments(QMEntry& entry, const QList<QMWebMomentDecodingWrapper>& wrappers) const
{
    platform::ManagedObjectContext* context = entry.managedObjectContext();
    if (!context) {
        QMLogWarn("Unable to update attachments on an entry not attached to any context");
        return;
    }
    QList<QMAttachment*> kept;
    QList<std::shared_ptr<QMWebMoment>> toCreate;
    for (const QMWebMomentDecodingWrapper& wrapper : wrappers) {
        const std::shared_ptr<QMWebMoment>& moment = wrapper.moment;
        if (!moment || !moment->momentID)
            continue;
        if (QMAttachment* existing = entry.attachmentWithIdentifier(*moment->momentID)) {
            moment->update(existing);
            kept.append(existing);
        } else {
            toCreate.append(moment);
        }
    }
    for (const std::shared_ptr<QMWebMoment>& moment : toCreate) {
        QMAttachment* attachment = moment->createAttachment(*context);
        if (!attachment)
            continue;
        attachment->setHasDataValue(false);
        attachment->setIdentifier(*moment->momentID);
        moment->update(attachment);
        if (moment->thumbnail) {
            const QSizeF size = moment->thumbnail->size();
            attachment->setThumbnail(
                QMPhotoThumbnail::thumbnailWithPromisedMD5(moment->thumbnail->md5.value_or(QString()),
                    QSize(static_cast<int>(size.width()), static_cast<int>(size.height())), *context));
        }
        attachment->setEntry(&entry);
        kept.append(attachment);
    }

    // Media that the body still embeds stay even when no moment names them.
    // The body is searched only when such media are there (never for a new
    // entry).
    std::optional<QStringList> embedded;
    for (QMAttachment* candidate : entry.attachments()) {
        if (kept.contains(candidate))
            continue;
        if (!embedded)
            embedded = QMAttachment::attachmentIDsEmbeddedInText(updateTextOrNull(body.value));
        if (embedded->contains(candidate->identifier().isNull() ? QString(QLatin1String("")) : candidate->identifier()))
            kept.append(candidate);
    }

    const QList<QMAttachment*> current = entry.attachments();
    const QSet<QMAttachment*> newSet(kept.begin(), kept.end());
    if (QSet<QMAttachment*>(current.begin(), current.end()) == newSet)
        return;
    entry.setAttachments(QList<QMAttachment*>(newSet.begin(), newSet.end()));
    entry.updateAttachmentOrdering();
}
