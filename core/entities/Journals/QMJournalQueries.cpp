// Journal predicates, lists, counts and lookups by sync identifier or name.

#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Journals/QMSortingAndJoiningJournals.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Preferences/QMSharedSettings.h"
#include "core/model/Store/QMContextSaving.h"

#include <algorithm>

namespace {

using platform::Expression;

// These raw values equal QMJournalType::personal and QMJournalType::shared and must stay in step
// with that enum: predicateForSharedJournals() compares with the constant here, while
// sharedJournals() compares with the enum.
constexpr qint16 kPersonalType = 0;
constexpr qint16 kSharedType = 1;

// A failed fetch is logged and gives an empty list, so callers cannot tell an error from a context
// without matching journals.
QList<QMJournal*> fetchJournals(platform::ManagedObjectContext& context, const platform::FetchRequest& request)
{
    QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result) {
        QMLogError("Error fetching journals: %@", result.error().description());
        return {};
    }
    QList<QMJournal*> journals;
    journals.reserve(result->objects.size());
    for (platform::ManagedObject* object : result->objects) {
        auto* journal = dynamic_cast<QMJournal*>(object);
        // One object of another class empties the whole result instead of being skipped, so a
        // caller gets the complete fetch or nothing.
        if (!journal)
            return {};
        journals.append(journal);
    }
    return journals;
}

} // namespace

platform::Predicate QMJournal::predicateForPersonalJournals()
{
    // The match is exact: a stored 2 fits neither this predicate nor the shared one, although
    // QMJournalTypeFromStoredValue would read it as personal.
    return Expression::keyPath(QMJournalAttributes::type()).equalTo(kPersonalType);
}

platform::Predicate QMJournal::predicateForSharedJournals()
{
    return Expression::keyPath(QMJournalAttributes::type()).equalTo(kSharedType);
}

platform::Predicate QMJournal::predicateForNotReadOnlyJournals()
{
    return Expression::keyPath(QMJournalAttributes::readOnly()).equalTo(false);
}

platform::Predicate QMJournal::predicateForVisiblePersonalJournals()
{
    return platform::Predicate::andPredicate({ predicateForVisibleJournals(), predicateForPersonalJournals() });
}

platform::Predicate QMJournal::predicateForVisibleNotReadOnlyJournals()
{
    return platform::Predicate::andPredicate({ predicateForVisibleJournals(), predicateForNotReadOnlyJournals() });
}

platform::FetchRequest QMJournal::fetchRequestForVisibleJournals()
{
    return fetchRequestWithPredicate(predicateForVisibleJournals());
}

QList<QMJournal*> QMJournal::allVisibleJournals(platform::ManagedObjectContext& context)
{
    return fetchJournals(context, fetchRequestForVisibleJournals());
}

QList<QMJournal*> QMJournal::allVisibleJournalsInContext(platform::ManagedObjectContext& context)
{
    return allVisibleJournals(context);
}

QList<QMJournal*> QMJournal::allVisibleJournals(platform::ManagedObjectContext& context, bool excludingReadOnlyJournals)
{
    if (!excludingReadOnlyJournals)
        return allVisibleJournals(context);
    return fetchJournals(context, fetchRequestWithPredicate(predicateForVisibleNotReadOnlyJournals()));
}

QList<QMJournal*> QMJournal::allVisibleJournalsIn(
    platform::ManagedObjectContext& context, bool excludingReadOnlyJournals)
{
    return allVisibleJournals(context, excludingReadOnlyJournals);
}

QList<QMJournal*> QMJournal::allVisiblePersonalJournals(platform::ManagedObjectContext& context)
{
    return fetchJournals(context, fetchRequestWithPredicate(predicateForVisiblePersonalJournals()));
}

QList<QMJournal*> QMJournal::allVisiblePersonalJournalsInContext(platform::ManagedObjectContext& context)
{
    return allVisiblePersonalJournals(context);
}

quint64 QMJournal::countOfVisibleJournals(platform::ManagedObjectContext& context)
{
    return safeCountForFetchRequest(context, fetchRequestForVisibleJournals());
}

quint64 QMJournal::countOfVisibleJournalsInContext(platform::ManagedObjectContext& context)
{
    return countOfVisibleJournals(context);
}

QList<QMJournal*> QMJournal::allSharedJournals(platform::ManagedObjectContext& context)
{
    // Filters in memory and keeps the order of allJournalsInContext, whereas
    // numberOfSharedJournals only asks the context for a count.
    return sharedJournals(allJournalsInContext(context));
}

quint64 QMJournal::numberOfSharedJournals(platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = fetchRequest();
    // Only the type is tested, so hidden shared journals are counted as well.
    request.predicate = predicateForSharedJournals();
    QMResult<qint64> count = context.countForFetchRequest(request);
    // The sign is checked before the cast, because -1 turned into quint64 would become
    // 18446744073709551615.
    if (!count || *count < 0)
        return 0;
    return quint64(*count);
}

QMJournal* QMJournal::journal(const QString& syncID, const QString& name, platform::ManagedObjectContext& context)
{
    // The identifier wins over the name. The name is used when the identifier is null and also
    // when it matches nothing, so the journal returned may carry a different identifier from the
    // one asked for.
    if (!syncID.isNull()) {
        if (QMJournal* found = journalWithSyncJournalID(syncID, &context))
            return found;
    }
    if (!name.isNull())
        return existingJournalWithName(name, context);
    return nullptr;
}

QMJournal* QMJournal::journalWithSyncID(
    const QString& syncID, const QString& name, platform::ManagedObjectContext& context)
{
    return journal(syncID, name, context);
}

QMJournal* QMJournal::preferredPromptJournal(platform::ManagedObjectContext& context)
{
    QString setting = QMSharedSettings::defaultSettings().preferredPromptJournal();
    if (setting.isNull())
        setting = QStringLiteral("");
    // The setting is tried as a sync identifier first and as a name second.
    QMJournal* found = journalWithSyncJournalID(setting, &context);
    if (!found)
        found = existingJournalWithName(setting, context);
    // Visibility is tested after the lookup, so a hidden match by identifier gives null without
    // the name being tried.
    if (!found || found->hiddenValue())
        return nullptr;
    return found;
}

// Renumbers sortOrder from 0 after the caller's order. Journals that the sync fetch returns but
// the caller left out stay near their old places. The context comes from the first journal, so an
// empty list or a null first entry changes nothing, and this method does not save.
void QMJournal::updateJournalOrder(const QList<QMJournal*>& journals)
{
    if (journals.isEmpty() || !journals.first())
        return;
    platform::ManagedObjectContext* context = journals.first()->managedObjectContext();
    if (!context)
        return;

    // The full list stays unmodified beside `remaining`, since the old positions are looked up in
    // it below.
    const QList<QMJournal*> all = allJournalsThatShouldSyncInContext(*context);
    QList<QMJournal*> remaining = all;
    for (QMJournal* journal : journals)
        remaining.removeOne(journal);

    QList<QMJournal*> order = journals;
    // With all = [A, B, C, D] and journals = [D, B], A goes to 0 and C to 2, which gives [A, D, C,
    // B] numbered 0 to 3. Walking in ascending old position keeps earlier insertions from being
    // displaced.
    for (QMJournal* journal : remaining) {
        const qsizetype position = all.indexOf(journal);
        // The bound keeps the index valid when the old position lies past the end of the list
        // built so far.
        order.insert(std::min(position, order.size()), journal);
    }
    for (qsizetype i = 0; i < order.size(); ++i) {
        // A null entry is skipped but still uses up its index, so [A, null, B] gives 0 and 2.
        if (order[i])
            order[i]->setSortOrderValue(qint32(i));
    }
}

void QMJournal::updateJournalOrderWith(const QList<QMJournal*>& journals)
{
    updateJournalOrder(journals);
}
