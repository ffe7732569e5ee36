// Tag lists and counts for the tag pickers, statistics and completion.

#include "core/entities/Tags/QMTag.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMPredicateRelationship.h"
#include "core/model/SyncRecords/Coding/QMCountForKey.h"

#include <algorithm>
#include <optional>

namespace {

using platform::Expression;

// The journals once each, as object IDs.
QList<platform::ManagedObjectID> journalSet(const QList<QMJournal*>& journals)
{
    QList<platform::ManagedObjectID> ids;
    for (QMJournal* journal : journals) {
        // The list A, B, A, null gives A, B: first appearances keep their order and null pointers
        // are dropped.
        if (journal && !ids.contains(journal->objectID()))
            ids.append(journal->objectID());
    }
    return ids;
}

// Leads from a tag through its entries to their journals. A tag can have several entries, so the
// comparisons that use this path are made with ANY.
QString entriesJournalPath()
{
    return QMTagRelationships::entries() + QLatin1Char('.') + QMEntryRelationships::journal();
}

// Runs the request for the list methods below. A failure is logged and returned as an empty list,
// and the order is whatever the request asks for.
QList<QMTag*> fetchTags(const platform::FetchRequest& request, platform::ManagedObjectContext& context)
{
    QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result) {
        QMLogError("Error fetching tags: %@", result.error().description());
        return {};
    }
    return objectsAs<QMTag>(result->objects);
}

// One row of the frequency list: it pairs a tag with the count and name fetched alongside it, so
// that sorting needs neither the tag's entries nor its attributes.
struct TagFrequency {
    QMTag* tag = nullptr;
    qint64 entryCount = 0;
    QString name;
};

} // namespace

// Compares with name as given, whereas tagsBeginningWithString lowers its text and compares with
// normalizedName.
platform::Predicate QMTag::predicateForTagsWithPrefix(const QString& prefix)
{
    return Expression::keyPath(QMTagAttributes::name()).beginsWith(prefix);
}

platform::Predicate QMTag::predicateForTagsInJournals(const QList<QMJournal*>& journals)
{
    const QList<platform::ManagedObjectID> ids = journalSet(journals);
    // No usable journal, whether the list is empty or holds only nulls, means no restriction, so
    // tags without entries match too.
    if (ids.isEmpty())
        return platform::Predicate::truePredicate();
    return Expression::keyPath(entriesJournalPath()).any().in(ids);
}

QList<QMTag*> QMTag::tagsInJournals(const QList<QMJournal*>& journals, platform::ManagedObjectContext& context)
{
    return fetchTags(fetchRequestWithPredicate(predicateForTagsInJournals(journals)), context);
}

QList<QMTag*> QMTag::tagsBeginningWithString(const QString& text, platform::ManagedObjectContext& context)
{
    // The text is lowered because it is matched against normalizedName; the resulting list is
    // nevertheless sorted by name.
    platform::FetchRequest request
        = fetchRequestWithPredicate(Expression::keyPath(QMTagAttributes::normalizedName()).beginsWith(text.toLower()));
    request.sortDescriptors = { { QMTagAttributes::name(), true } };
    return fetchTags(request, context);
}

QList<QMTag*> QMTag::tagsSortedByNameInContext(platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = fetchRequestWithPredicate(std::nullopt);
    request.sortDescriptors = { { QMTagAttributes::normalizedName(), true } };
    return fetchTags(request, context);
}

QList<QMTag*> QMTag::tagsWithPredicate(const platform::Predicate& predicate, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = fetchRequestWithPredicate(predicate);
    request.sortDescriptors = { { QMTagAttributes::name(), true } };
    return fetchTags(request, context);
}

// Asks the store for one dictionary per tag with its entry count, name and ID, sorts these rows in
// memory and returns the tags alone. A failed fetch is logged and gives an empty list.
QList<QMTag*> QMTag::tagsSortedByFrequencyInJournals(
    const std::optional<QList<QMJournal*>>& journals, platform::ManagedObjectContext& context)
{
    static const QString entryCountKey = QStringLiteral("entryCount");
    static const QString tagIDKey = QStringLiteral("tagID");

    platform::FetchRequest request = fetchRequestWithPredicate(std::nullopt);
    request.resultType = platform::FetchRequestResultType::Dictionaries;
    // nullopt, an empty list and a list of nulls all end as no IDs; the fetch then covers all tags
    // with their full entry counts, 0 included.
    const QList<platform::ManagedObjectID> ids = journals ? journalSet(*journals) : QList<platform::ManagedObjectID>();
    Expression entryCount = Expression::keyPath(QMTagRelationships::entries()).count();
    if (!ids.isEmpty()) {
        const QString variable = QStringLiteral("t");
        const platform::Predicate inJournals
            = Expression::variable(variable).valueForKeyPath(QMEntryRelationships::journal()).in(ids);
        // The same subquery filters here and counts below: a tag with 5 entries, 2 of them in the
        // chosen journals, stays with a count of 2, and a tag with none there is dropped.
        request.predicate
            = Expression::subquery(Expression::keyPath(QMTagRelationships::entries()), variable, inJournals)
                  .count()
                  .greaterThan(0);
        entryCount
            = Expression::subquery(Expression::keyPath(QMTagRelationships::entries()), variable, inJournals).count();
    }
    // The two keys named here are the ones used below to read the rows, so they must stay the same
    // in both places.
    request.expressions = {
        { entryCountKey, entryCount, platform::ExpressionDescription::Function::Value },
        { tagIDKey, Expression::evaluatedObject(), platform::ExpressionDescription::Function::Value },
    };
    // The name is fetched along with the count because it breaks ties in the sort.
    request.propertiesToFetch = { QMTagAttributes::name() };

    QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result) {
        QMLogError("Error fetching tags by frequency: %@", result.error().description());
        return {};
    }
    QList<TagFrequency> rows;
    rows.reserve(result->dictionaries.size());
    for (const QVariantMap& row : std::as_const(result->dictionaries)) {
        // The row's ID is turned back into a tag of the caller's context; a row that does not
        // yield a QMTag is left out.
        auto* tag = dynamic_cast<QMTag*>(context.objectWithID(row.value(tagIDKey).value<platform::ManagedObjectID>()));
        if (!tag)
            continue;
        rows.append({ tag, countForKey(row, entryCountKey), row.value(QMTagAttributes::name()).toString() });
    }
    // Larger counts come first and equal counts go by name: work 3, home 5 and art 3 become home,
    // art, work. QString's < compares code units, so "Zoo" precedes "art".
    std::stable_sort(rows.begin(), rows.end(), [](const TagFrequency& a, const TagFrequency& b) {
        if (a.entryCount != b.entryCount)
            return a.entryCount > b.entryCount;
        return a.name < b.name;
    });
    QList<QMTag*> tags;
    tags.reserve(rows.size());
    for (const TagFrequency& row : std::as_const(rows))
        tags.append(row.tag);
    return tags;
}

quint64 QMTag::tagCountInContext(platform::ManagedObjectContext& context)
{
    quint64 count = 0;
    context.performAndWait([&] {
        // A failed count is logged and leaves 0. The maximum is taken while the value is still
        // signed: -1 cast straight to quint64 would become 18446744073709551615.
        QMResult<qint64> counted = context.countForFetchRequest(fetchRequestWithPredicate(std::nullopt));
        if (!counted)
            QMLogError("Error getting count in +tagCountInContext: %@", counted.error().description());
        else
            count = quint64(std::max<qint64>(*counted, 0));
    });
    return count;
}

quint64 QMTag::tagCountForJournals(
    const std::optional<QList<QMJournal*>>& journals, platform::ManagedObjectContext& context)
{
    // Only nullopt counts all tags. An empty list goes on to the comparison with no IDs, unlike in
    // predicateForTagsInJournals, where it lifts the restriction.
    if (!journals)
        return tagCountInContext(context);
    const platform::Predicate predicate = Expression::keyPath(entriesJournalPath()).any().in(journalSet(*journals));
    quint64 count = 0;
    context.performAndWait([&] {
        QMResult<qint64> counted = context.countForFetchRequest(fetchRequestWithPredicate(predicate));
        if (!counted)
            QMLogError("Error getting count in +tagCountForJournals: %@", counted.error().description());
        else
            count = quint64(std::max<qint64>(*counted, 0));
    });
    return count;
}

namespace {

// Tags with an entry matching `entryPredicate` when it is one plain
// comparison of the entry (or of a key path from it) with a constant: that
// comparison over ANY of the tag's entries. None for other predicates,
// which no single comparison of each entry can stand for.
std::optional<platform::Predicate> tagEntriesPredicate(const platform::Predicate& entryPredicate)
{
    // A filter's conjunction of one member is that member.
    if (entryPredicate.predicateType() == platform::PredicateType::And && entryPredicate.subpredicates().size() == 1)
        return tagEntriesPredicate(entryPredicate.subpredicates().first());
    // The right side has to be a constant because only the left side is prefixed below; a path on
    // the right would still start at the entry, while the new predicate is evaluated on a tag.
    if (entryPredicate.predicateType() != platform::PredicateType::Comparison
        || entryPredicate.comparisonModifier() != platform::ComparisonModifier::Direct
        || entryPredicate.rightExpression().expressionType() != platform::ExpressionType::ConstantValue)
        return std::nullopt;
    const Expression& left = entryPredicate.leftExpression();
    // The left side must start at the entry itself: either the entry as a whole or a key path
    // whose operand is the evaluated object.
    const bool fromTheEntry = left.expressionType() == platform::ExpressionType::EvaluatedObject
        || (left.expressionType() == platform::ExpressionType::KeyPath
            && left.operand().expressionType() == platform::ExpressionType::EvaluatedObject);
    if (!fromTheEntry)
        return std::nullopt;
    // A comparison journal = J on an entry becomes ANY entries.journal = J on a tag. Operator and
    // options are carried over so that the comparison itself keeps its meaning.
    return platform::Predicate::comparison(prefixed(left, QMTagRelationships::entries()),
        entryPredicate.predicateOperatorType(), entryPredicate.rightExpression(), platform::ComparisonModifier::Any,
        entryPredicate.options());
}

} // namespace

// Counts the tags that have at least one matching entry: two matching entries with the same tag
// add 1, not 2. A failure at any step is logged and gives 0.
quint64 QMTag::tagCountForEntryPredicate(
    const platform::Predicate& entryPredicate, platform::ManagedObjectContext& context)
{
    // Without a tag there is nothing to count, and the identifiers of every
    // matching entry are not read.
    if (tagCountInContext(context) == 0)
        return 0;
    // One comparison on the entry (its journals, whether they are hidden, a
    // short list of entries) is asked of each tag's entries: the store stops
    // at a tag's first matching entry, where a list of every matching
    // entry's identifier grows with the journal.
    if (const std::optional<platform::Predicate> ofTheirEntries = tagEntriesPredicate(entryPredicate)) {
        QMResult<qint64> counted = context.countForFetchRequest(fetchRequestWithPredicate(*ofTheirEntries));
        if (!counted) {
            QMLogError("Error getting count in +tagCountForEntryPredicate: %@", counted.error().description());
            return 0;
        }
        return quint64(std::max<qint64>(*counted, 0));
    }
    // Predicates that tagEntriesPredicate turns down take two steps: first the IDs of the matching
    // entries, then the tags that have any of those entries.
    platform::FetchRequest entries = QMEntry::fetchRequest();
    entries.predicate = entryPredicate;
    // The second query needs nothing but the IDs, so full entry objects are not requested.
    entries.resultType = platform::FetchRequestResultType::ManagedObjectIDs;
    QMResult<platform::FetchRequestResult> found = context.executeFetchRequest(entries);
    if (!found) {
        QMLogError("Error fetching entries in +tagCountForEntryPredicate: %@", found.error().description());
        return 0;
    }
    const platform::Predicate predicate = Expression::keyPath(QMTagRelationships::entries()).any().in(found->objectIDs);
    QMResult<qint64> counted = context.countForFetchRequest(fetchRequestWithPredicate(predicate));
    if (!counted) {
        QMLogError("Error getting count in +tagCountForEntryPredicate: %@", counted.error().description());
        return 0;
    }
    return quint64(std::max<qint64>(*counted, 0));
}

// Counts entries rather than tags: those that carry this tag and lie in one of the journals. A tag
// with 5 entries, 2 of them in the listed journals, gives 2.
quint64 QMTag::tagCountForJournals(const QList<QMJournal*>& journals)
{
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context)
        return 0;
    platform::FetchRequest request = QMEntry::fetchRequest();
    request.predicate = Expression::keyPath(QMEntryRelationships::tags()).any().equalTo(objectID())
        && Expression::keyPath(QMEntryRelationships::journal()).in(journalSet(journals));
    quint64 count = 0;
    context->performAndWait([&] { count = safeCountForFetchRequest(*context, request); });
    return count;
}
