#pragma once
// A small store of journals and entries for the query, predicate and JSON
// tests: entries are dated in UTC, so their normalizedGMTDate equals their
// creation date.

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"

#include <QTimeZone>

namespace entryqueries {

inline QDateTime utc(int year, int month, int day, int hour = 12)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), Qt::UTC);
}

inline QMJournal* makeJournal(platform::ManagedObjectContext& context, const QString& name, bool hidden = false,
    const QString& syncJournalID = {})
{
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
    journal->setName(name);
    journal->setHiddenValue(hidden);
    journal->setShouldBeIncludedInOnThisDayValue(true);
    journal->setShouldBeIncludedInTodayViewValue(true);
    if (!syncJournalID.isEmpty())
        journal->setSyncJournalID(syncJournalID);
    return journal;
}

inline QMEntry* makeEntry(
    platform::ManagedObjectContext& context, QMJournal* journal, const QDateTime& date, const QString& uuid = {})
{
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
    if (!uuid.isEmpty())
        entry->setUuid(uuid);
    entry->setJournal(journal);
    entry->setTimeZone(QTimeZone(0));
    entry->setCreationDate(date);
    entry->updateDerivedDatePropertiesWithForcedUpdate(true);
    // Device facts are the tests' own to set.
    entry->setCreationDevice(QString());
    entry->setCreationDeviceType(QString());
    return entry;
}

inline QStringList uuidsOf(const QList<platform::ManagedObject*>& objects)
{
    QStringList uuids;
    for (platform::ManagedObject* object : objects)
        uuids.append(static_cast<QMEntry*>(object)->uuid());
    return uuids;
}

// The uuids of the entries matching `predicate`, sorted.
inline QStringList matching(platform::ManagedObjectContext& context, const platform::Predicate& predicate)
{
    platform::FetchRequest request = QMEntryQueries::fetchRequestWithPredicate(predicate);
    QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result)
        return { QStringLiteral("<fetch failed: %1>").arg(result.error().description()) };
    QStringList uuids = uuidsOf(result->objects);
    uuids.sort();
    return uuids;
}

} // namespace entryqueries
