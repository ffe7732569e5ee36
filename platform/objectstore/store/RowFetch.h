#pragma once
// What a context asks the store to fetch, and what it gets back.

#include "platform/objectstore/predicate/Predicate.h"
#include "platform/objectstore/store/RowSnapshot.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace platform {

class PersistentStore;

struct SortDescriptor {
    // An attribute or a key path along to-one relationships ("journal.name").
    QString key;
    bool ascending = true;
    // Text compared after case folding (qm_fold), as a [c] comparison would.
    bool caseInsensitive = false;
};

enum class FetchResultType { Snapshots, ObjectIDs, Dictionaries, Count };

// A named value of a dictionary result.
struct ExpressionDescription {
    enum class Function {
        // The expression's value per row ("entries.@count", a SUBQUERY
        // count, "journal.name"); must be a property to group by when
        // grouping.
        Value,
        // COUNT of the rows of the group where `expression` is not null
        // (SELF counts every row).
        Count,
    };
    QString name;
    Expression expression;
    Function function = Function::Value;
    // Count only: the rows where this holds (besides a non-null
    // `expression`), so that several counts of one set of rows are read in
    // one pass over it.
    std::optional<Predicate> condition = std::nullopt;
};

struct RowFetch {
    QString entityName;
    bool includesSubentities = true;
    std::optional<Predicate> predicate;
    // Free $variables of the predicate.
    QVariantMap substitutionVariables;
    QList<SortDescriptor> sortDescriptors;
    // 0: no limit.
    int fetchLimit = 0;
    int fetchOffset = 0;
    FetchResultType resultType = FetchResultType::Snapshots;
    // Dictionaries: attribute names, to-one relationship names (an object
    // ID) and to-one key paths ("journal.name"); empty means every stored
    // property. Keys of the dictionaries are these strings.
    QStringList propertiesToFetch;
    QList<ExpressionDescription> expressions;
    // Dictionaries only: group rows by these keys (each must also be fetched).
    QStringList propertiesToGroupBy;
    // Dictionaries only: SELECT DISTINCT over the fetched values.
    bool returnsDistinctResults = false;
    // ObjectIDs only: a stored text attribute read beside each ID (into
    // FetchResult::textsBesideIDs, null as a null string), so that a long
    // list can be grouped without loading its rows.
    QString textBesideIDs;
    // ObjectIDs only: the rows are read in the order of a compound index
    // whose columns begin with the sort keys and then the primary key, when
    // the model declares one: a long list's first rows then come without
    // every match being sorted first, and the whole list in one scan of the
    // index. Costs at most that scan where few rows match.
    bool readsInSortOrder = false;
    // The store to search; may stay null while the coordinator has one store.
    std::shared_ptr<PersistentStore> store;
};

struct FetchResult {
    QList<RowSnapshot> snapshots;
    QList<ManagedObjectID> objectIDs;
    // One per object ID when RowFetch::textBesideIDs names an attribute.
    QStringList textsBesideIDs;
    // Missing (null) values are absent keys.
    QList<QVariantMap> dictionaries;
    // Count: the number of matching rows (after offset and limit).
    qint64 count = 0;
};

} // namespace platform
