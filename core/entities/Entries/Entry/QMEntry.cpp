// The entry's shared pieces: ignored updated properties and the derived attributes of days, months,
// years, sections and checklists.
#include "core/entities/Entries/Entry/QMEntry.h"

#include "core/entities/EntryContext/QMMusic.h"
#include "core/entities/EntryContext/QMUserActivity.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/entities/Templates/QMTemplate.h"

const QStringList& QMEntry::updatedPropertiesToIgnore()
{
    // Holds keys that are derived from others, local bookkeeping or sync relationships. The list
    // is built on the first call and shared by reference afterwards.
    static const QStringList keys {
        QMEntryAttributes::gregorianDay(),
        QMEntryAttributes::gregorianMonth(),
        QMEntryAttributes::gregorianYear(),
        QMEntryAttributes::normalizedGMTDate(),
        QMEntryAttributes::gregorianSectionKey(),
        QMEntryAttributes::modifiedDate(),
        QMEntryAttributes::checklistTotalItems(),
        QMEntryAttributes::checklistCompletedItems(),
        QMEntryAttributes::unreadMarkerID(),
        QMEntryAttributes::isDraft(),
        QMEntryAttributes::commentsNotificationsDisabled(),
        QMEntryRelationships::visit(),
        QMEntryRelationships::remoteEntry(),
        QMEntryRelationships::reactions(),
        QMEntryRelationships::comments(),
    };
    return keys;
}

const QStringList& QMEntry::propertiesAlwaysEditableByOwner()
{
    static const QStringList keys { QMEntryRelationships::restorationJournal(), QMEntryRelationships::journal() };
    return keys;
}

const QStringList& QMEntry::propertiesAffectingModifiedDate()
{
    // Both forms of the body count, since markdown can be stored without a JSON document. Keys
    // outside this list, such as the place or weather, leave modifiedDate alone.
    static const QStringList keys {
        QMEntryAttributes::markdownText(),
        QMEntryAttributes::richTextJSON(),
        QMEntryRelationships::restorationJournal(),
        QMEntryRelationships::attachments(),
    };
    return keys;
}

void QMEntry::didSave()
{
    _QMEntry::didSave();
    // Without a baseline the next event is measured from the values just saved.
    m_eventBaseline.reset();
    // Forgetting the uuid lets a later save cycle record a tombstone again.
    m_tombstonedUUID.clear();
}

void QMEntry::didTurnIntoFault()
{
    _QMEntry::didTurnIntoFault();
    cachedCollapsedText.reset();
    // A fault keeps none of its values' text alive.
    m_readableJSON.clear();
    m_featureFlagsBasis.reset();
    m_eventBaseline.reset();
    m_tombstonedUUID.clear();
}

void QMEntry::awakeFromSnapshotEvents(unsigned events)
{
    _QMEntry::awakeFromSnapshotEvents(events);
    cachedCollapsedText.reset();
    // The snapshot may have brought another creation date, so the day is worked out again when
    // next asked for.
    m_cachedDayOfMonth.reset();
    // Other snapshot events keep the baseline, so changes already seen by a willSave pass are not
    // reported again.
    if (events & SnapshotEventRollback) {
        // The rolled-back tombstones are gone with the other changes.
        m_eventBaseline.reset();
        m_tombstonedUUID.clear();
    }
}

void QMEntry::setWeather(QMWeather* value)
{
    setPossiblyDetachedValue(value, QMEntryRelationships::weather());
}

void QMEntry::setTemplate(QMTemplate* value)
{
    setPossiblyDetachedValue(value, QMEntryRelationships::template_());
}

void QMEntry::setUserActivity(QMUserActivity* value)
{
    setPossiblyDetachedValue(value, QMEntryRelationships::userActivity());
}

void QMEntry::setMusic(QMMusic* value)
{
    setPossiblyDetachedValue(value, QMEntryRelationships::music());
}

QString QMEntry::globalIdentifier()
{
    return uuid();
}

QStringList QMEntry::changedKeysForCurrentEvent()
{
    // Compares two sets of unsaved changes: those present now and those present at the baseline.
    // With no baseline every unsaved change belongs to the event. Example: the saved text is "a"
    // and the last pass left "b". If it is now "c", the key is listed; if still "b", it is not; if
    // back to "a", it is missing from the current changes and the second loop lists it.
    const QVariantMap current = changedValues();
    const QVariantMap baseline = m_eventBaseline ? changedValuesAsOf(*m_eventBaseline) : QVariantMap();
    QStringList keys;
    for (auto it = current.cbegin(); it != current.cend(); ++it) {
        const auto before = baseline.constFind(it.key());
        if (before == baseline.cend() || before.value() != it.value())
            keys.append(it.key());
    }
    // A key changed back to its saved value in this event.
    for (auto it = baseline.cbegin(); it != baseline.cend(); ++it) {
        if (!current.contains(it.key()))
            keys.append(it.key());
    }
    return keys;
}

bool QMEntry::currentEventHasTextChanges()
{
    const QStringList keys = changedKeysForCurrentEvent();
    return keys.contains(QMEntryAttributes::markdownText()) || keys.contains(QMEntryAttributes::richTextJSON());
}

bool QMEntry::currentEventHasNonTextChanges()
{
    const QStringList keys = changedKeysForCurrentEvent();
    for (const QString& key : keys) {
        // The ignore list is not applied here, so derived keys count too: a text edit that also
        // alters checklistTotalItems is an event with non-text changes.
        if (key != QMEntryAttributes::markdownText() && key != QMEntryAttributes::richTextJSON())
            return true;
    }
    return false;
}

bool QMEntry::currentEventHasOnlyTextChanges()
{
    // An event without changes answers false, because the first test needs a changed text key.
    return currentEventHasTextChanges() && !currentEventHasNonTextChanges();
}

bool QMEntry::currentEventHasJournalChange()
{
    // Only the journal itself is tested; a change of restorationJournal alone does not count.
    return changedKeysForCurrentEvent().contains(QMEntryRelationships::journal());
}

bool QMEntry::currentEventHasAttachmentChanges()
{
    return changedKeysForCurrentEvent().contains(QMEntryRelationships::attachments());
}
