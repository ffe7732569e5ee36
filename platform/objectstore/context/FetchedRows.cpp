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

qsizetype FetchedRows::indexOf(const ManagedObject* object, qsizetype first, qsizetype count) const
{
    if (!object)
        return -1;
    const ManagedObjectID id = object->objectID();
    const qsizetype end = std::min(m_ids.size(), first + count);
    for (qsizetype i = std::max<qsizetype>(first, 0); i < end; ++i) {
        if (m_objects.at(i) ? m_objects.at(i) == object : m_ids.at(i) == id)
            return i;
    }
    return -1;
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
        if (!m_objects.at(i) && earlier.m_objects.at(i) && m_ids.at(i) == earlier.m_ids.at(i)) {
            m_objects[i] = earlier.m_objects.at(i);
            ++m_made;
        }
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
            m_objects[at.at(k)] = made.at(k);
        m_made += made.size();
        return;
    }
    // Some ID named nothing the context can make: place the rest one by one.
    for (qsizetype k = 0; k < missing.size(); ++k) {
        if (ManagedObject* o = m_context->objectWithID(missing.at(k))) {
            m_objects[at.at(k)] = o;
            ++m_made;
        }
    }
}

} // namespace platform
