// Sorting objects in memory the way the store does: nulls first, comparison rules, folded text, to-
// one key paths.
#include "platform/objectstore/context/SortOrder.h"

#include "platform/objectstore/context/ManagedObject.h"
#include "platform/objectstore/value/ComparisonRules.h"
#include "platform/objectstore/value/Values.h"

namespace platform {

// Walks the path one relationship at a time and reads only the last key as a value. For
// "folder.owner.name" the loop moves from the object to its folder, then to that folder's owner,
// and name is read from the owner.
QVariant sortKeyValue(ManagedObject* object, const QString& keyPath)
{
    const QStringList keys = keyPath.split(QLatin1Char('.'));
    for (qsizetype i = 0; i + 1 < keys.size(); ++i) {
        object = object->objectForKey(keys.at(i));
        if (!object)
            return {};
    }
    return normalizedValue(object->valueForKey(keys.last()));
}

int compareSortValues(const QVariant& a, const QVariant& b, const SortDescriptor& sort)
{
    const bool aNull = isNullValue(a);
    const bool bNull = isNullValue(b);
    // Two nulls tie and a single null sorts first. The caller negates the result for a descending
    // descriptor, so nulls then come last.
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    const ValueKind ka = valueKind(a);
    const ValueKind kb = valueKind(b);
    // Kinds that can't be compared are ordered by their enum number, which still gives mixed
    // values a fixed order.
    if (!kindsAreComparable(ka, kb))
        return int(ka) < int(kb) ? -1 : (ka == kb ? 0 : 1);
    ComparisonOptions options;
    if (sort.caseInsensitive)
        options |= ComparisonOption::CaseInsensitive;
    return compareValues(a, b, options);
}

int compareBySortDescriptors(ManagedObject* a, ManagedObject* b, const QList<SortDescriptor>& sortDescriptors)
{
    for (const SortDescriptor& sort : sortDescriptors) {
        const int c = compareSortValues(sortKeyValue(a, sort.key), sortKeyValue(b, sort.key), sort);
        if (c != 0)
            return sort.ascending ? c : -c;
    }
    return 0;
}

} // namespace platform
