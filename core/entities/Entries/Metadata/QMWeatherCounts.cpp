// QMWeather: how many weather records of entries carry each condition.

#include "core/entities/Places/Weather/QMWeather.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/objectstore/context/FetchRequest.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

namespace {

// Counts weather records per condition with one grouped fetch, then merges the rows whose codes
// share a daytime form. The journal form does the work and the context form calls it with no
// journal. The fetch runs synchronously on the context's queue and fills a map declared outside
// the block, which stays empty when the fetch fails. This key names the count column in the
// request and reads it back from each row, so both uses must match.
const QString weatherCountKey = QStringLiteral("entryCount");

} // namespace

QMap<QMWeatherCode, qint64> QMWeather::uniqueWeatherConditionsAndCountsInJournal(
    QMJournal* journal, platform::ManagedObjectContext& context)
{
    using platform::Expression;
    QMap<QMWeatherCode, qint64> counts;
    context.performAndWait([&] {
        platform::FetchRequest request = fetchRequest();
        request.resultType = platform::FetchRequestResultType::Dictionaries;
        request.expressions = { platform::ExpressionDescription {
            weatherCountKey, Expression::evaluatedObject(), platform::ExpressionDescription::Function::Count } };
        request.propertiesToFetch = { QMWeatherAttributes::weatherCode() };
        // Grouping is by the stored code, so codes with the same daytime form still arrive as
        // separate rows.
        request.propertiesToGroupBy = { QMWeatherAttributes::weatherCode() };
        const QString entryKey = QMWeatherRelationships::entry();
        // A journal limits the count to records whose entry is in it; without one, records that
        // belong to no entry are left out.
        if (journal)
            request.predicate = Expression::keyPath(entryKey + QLatin1Char('.') + QMEntryRelationships::journal())
                                    .equalTo(journal->platform::ManagedObject::objectID());
        else
            request.predicate = Expression::keyPath(entryKey).notEqualTo(QVariant());
        const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
        if (!result)
            return;
        for (const QVariantMap& row : result->dictionaries) {
            const QMWeatherCode code
                = dayTimeWeatherCodeForWeatherCode(row.value(QMWeatherAttributes::weatherCode()).toString());
            if (code.isNull())
                continue;
            // Adds instead of assigning, because several rows can map to one code: rows of 3 and 2
            // give 5. A new key starts at 0.
            counts[code] += row.value(weatherCountKey).toLongLong();
        }
    });
    return counts;
}

QMap<QMWeatherCode, qint64> QMWeather::uniqueWeatherConditionsAndCountsInContext(
    platform::ManagedObjectContext& context)
{
    return uniqueWeatherConditionsAndCountsInJournal(nullptr, context);
}
