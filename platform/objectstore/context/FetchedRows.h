#pragma once
// The rows of one fetch as the store listed them: their IDs in sort order, made into objects only when asked, a batch
// at a time, each batch one fault group (touching one of its objects loads the batch in one query). A long list's first
// screen thus makes a few dozen objects, not one per row.
//
// The IDs never change once fetched; holders keep reading them after the
// list they came from moved on. Objects come from the context's registry,
// so every holder of one row gets the same object.
//
// On the context's queue only; the context must outlive it.

#include "platform_objectstore_export.h"
#include "platform/objectstore/value/ManagedObjectID.h"

#include <QHash>
#include <QList>

namespace platform {

class ManagedObject;
class ManagedObjectContext;

class PLATFORM_OBJECTSTORE_EXPORT FetchedRows {
public:
    FetchedRows(ManagedObjectContext* context, QList<ManagedObjectID> ids, int batchSize);

    qsizetype size() const { return m_ids.size(); }
    const ManagedObjectID& idAt(qsizetype index) const { return m_ids.at(index); }
    // Null outside the rows, or when the context cannot make the object.
    ManagedObject* objectAt(qsizetype index);
    // Makes the first batch's objects with their values loaded.
    void loadFirstBatch();
    // The objects of `count` rows from `first`, in order (rows the context
    // cannot make left out).
    QList<ManagedObject*> objects(qsizetype first, qsizetype count);
    // The row from `first` on (at most `count` of them) holding `object`;
    // -1 when none does. Made rows by identity, the others by ID, so no row
    // is made to answer. Over many rows it is looked up, not searched for:
    // asking for every row's place (a selection of all of them) stays
    // linear in the rows.
    qsizetype indexOf(const ManagedObject* object, qsizetype first, qsizetype count) const;
    // Whether row `index` is `object`'s, by the same rule.
    bool holdsAt(qsizetype index, const ManagedObject* object) const;
    // The objects `earlier` made for rows it shares with these (same ID at
    // the same index), taken over so they are not made again.
    void takeMadeObjects(const FetchedRows& earlier);

private:
    void makeBatch(qsizetype first, qsizetype count, bool load = false);
    void setObjectAt(qsizetype index, ManagedObject* object);
    // The rows by ID and the made ones by object, made on the first
    // look-up and kept in step after it (a fetch lists an object once).
    void indexRows() const;

    ManagedObjectContext* m_context;
    QList<ManagedObjectID> m_ids;
    QList<ManagedObject*> m_objects; // null where not made yet
    qsizetype m_made = 0;
    int m_batchSize;
    mutable QHash<ManagedObjectID, qsizetype> m_rowOfID;
    mutable QHash<const ManagedObject*, qsizetype> m_rowOfObject;
    mutable bool m_indexed = false;
};

} // namespace platform
