// A fetch's rows: their IDs in order, made into objects a batch at a time, each batch one fault
// group.
#include "platform/objectstore/context/FetchedRows.h"

#include "platform/objectstore/context/ManagedObject.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <algorithm>

namespace platform {

FetchedRows::FetchedRows(ManagedObjectContext* context, QList<ManagedObjectID> ids, int batchSize)
    : m_context(context)
    , m_ids(std::move(ids))
    , m_objects(m_ids.size(), nullptr)
    , m_batchSize(std::max(1, batchSize))
{
}

ManagedObject* FetchedRows::objectAt(qsizetype index)
{
    if (index < 0 || index >= m_ids.size())
        return nullptr;
    if (!m_objects.at(index)) {
        const qsizetype first = index - index % m_batchSize;
        makeBatch(first, std::min<qsizetype>(m_batchSize, m_ids.size() - first));
    }
    return m_objects.at(index);
}

QList<ManagedObject*> FetchedRows::objects(qsizetype first, qsizetype count)
{
    first = std::clamp<qsizetype>(first, 0, m_ids.size());
    const qsizetype end = std::min(m_ids.size(), first + std::max<qsizetype>(count, 0));
    for (qsizetype batch = first - first % m_batchSize; m_made < m_ids.size() && batch < end; batch += m_batchSize)
        makeBatch(batch, std::min<qsizetype>(m_batchSize, m_ids.size() - batch));
    QList<ManagedObject*> objects;
    objects.reserve(end - first);
    for (qsizetype i = first; i < end; ++i) {
        if (ManagedObject* o = m_objects.at(i))
            objects.append(o);
    }
    return objects;
}

namespace {

// Fewer rows than this are searched: a look-up table would cost more.
constexpr qsizetype rowsSearchedInTurn = 64;

} // namespace

qsizetype FetchedRows::indexOf(const ManagedObject* object, qsizetype first, qsizetype count) const
{
    if (!object)
        return -1;
    const qsizetype begin = std::max<qsizetype>(first, 0);
    const qsizetype end = std::min(m_ids.size(), first + count);
    if (end - begin <= rowsSearchedInTurn) {
        const ManagedObjectID id = object->objectID();
        for (qsizetype i = begin; i < end; ++i) {
            if (m_objects.at(i) ? m_objects.at(i) == object : m_ids.at(i) == id)
                return i;
        }
        return -1;
    }
    indexRows();
    // The object's made row, or the row of its ID while that row holds it
    // (an object made from another row's ID is that row's).
    qsizetype found = -1;
    if (const auto made = m_rowOfObject.constFind(object); made != m_rowOfObject.constEnd())
        found = *made;
    if (const auto listed = m_rowOfID.constFind(object->objectID()); listed != m_rowOfID.constEnd()) {
        if (holdsAt(*listed, object) && (found < 0 || *listed < found))
            found = *listed;
    }
    return found >= begin && found < end ? found : -1;
}

void FetchedRows::indexRows() const
{
    if (m_indexed)
        return;
    m_indexed = true;
    m_rowOfID.reserve(m_ids.size());
    // From the end, so that the first row of an ID is the one kept.
    for (qsizetype i = m_ids.size() - 1; i >= 0; --i) {
        m_rowOfID.insert(m_ids.at(i), i);
        if (m_objects.at(i))
            m_rowOfObject.insert(m_objects.at(i), i);
    }
}

void FetchedRows::setObjectAt(qsizetype index, ManagedObject* object)
{
    m_objects[index] = object;
    ++m_made;
    if (m_indexed && object && !m_rowOfObject.contains(object))
        m_rowOfObject.insert(object, index);
}

bool FetchedRows::holdsAt(qsizetype index, const ManagedObject* object) const
{
    if (!object || index < 0 || index >= m_ids.size())
        return false;
    return m_objects.at(index) ? m_objects.at(index) == object : m_ids.at(index) == object->objectID();
}

void FetchedRows::takeMadeObjects(const FetchedRows& earlier)
{
    const qsizetype shared = std::min(m_ids.size(), earlier.m_ids.size());
    for (qsizetype i = 0; i < shared; ++i) {
        if (!m_objects.at(i) && earlier.m_objects.at(i) && m_ids.at(i) == earlier.m_ids.at(i))
            setObjectAt(i, earlier.m_objects.at(i));
    }
}

void FetchedRows::loadFirstBatch()
{
    makeBatch(0, std::min<qsizetype>(m_batchSize, m_ids.size()), true);
}

void FetchedRows::makeBatch(qsizetype first, qsizetype count, bool load)
{
    QList<ManagedObjectID> missing;
    QList<qsizetype> at;
    for (qsizetype i = first; i < first + count; ++i) {
        if (!m_objects.at(i)) {
            missing.append(m_ids.at(i));
            at.append(i);
        }
    }
    if (missing.isEmpty())
        return;
    const QList<ManagedObject*> made = m_context->faultsForIDs(missing, m_batchSize, load);
    if (made.size() == missing.size()) {
        for (qsizetype k = 0; k < made.size(); ++k)
            setObjectAt(at.at(k), made.at(k));
        return;
    }
    // Some ID named nothing the context can make: place the rest one by one.
    for (qsizetype k = 0; k < missing.size(); ++k) {
        if (ManagedObject* o = m_context->objectWithID(missing.at(k)))
            setObjectAt(at.at(k), o);
    }
}

} // namespace platform
