// Result positions named by index path, flattened index and result index, and conversions between
// them.
#include "core/services/Lists/QMResultPosition.h"

namespace {

// Gives the marker value a readable name in place of its raw number.
QString positionIndexText(qint64 index)
{
    return index == QMNotFound ? QStringLiteral("NSNotFound") : QString::number(index);
}

} // namespace

// Passing QMNotFound as the section leaves the position without a path, whatever the item is; the
// two other indexes are stored as given.
QMResultPosition::QMResultPosition(qint64 sectionIndex, qint64 itemIndex, qint64 flattenedIndex, qint64 resultIndex)
    : m_flattenedIndex(flattenedIndex)
    , m_resultIndex(resultIndex)
{
    if (sectionIndex != QMNotFound)
        m_indexPath = QMIndexPath::indexPathWithSection(sectionIndex, itemIndex);
}

QMResultPosition::QMResultPosition(std::optional<QMIndexPath> indexPath, qint64 flattenedIndex, qint64 resultIndex)
    : m_indexPath(std::move(indexPath))
    , m_flattenedIndex(flattenedIndex)
    , m_resultIndex(resultIndex)
{
}

// The named constructors fill in just what the caller knows and leave the rest at QMNotFound or
// without a path; no index is derived from another here. Note the argument order: item first, then
// section.
QMResultPosition QMResultPosition::resultPositionForItem(qint64 item, qint64 section)
{
    QMResultPosition position;
    position.m_indexPath = QMIndexPath::indexPathWithSection(section, item);
    return position;
}

QMResultPosition QMResultPosition::resultPositionWithIndexPath(const QMIndexPath& indexPath)
{
    QMResultPosition position;
    position.m_indexPath = indexPath;
    return position;
}

QMResultPosition QMResultPosition::resultPositionWithFlattenedIndex(qint64 flattenedIndex, qint64 resultIndex)
{
    QMResultPosition position;
    position.m_flattenedIndex = flattenedIndex;
    position.m_resultIndex = resultIndex;
    return position;
}

// Suits header rows: the path made here has the section alone, so itemIndex() answers QMNotFound.
QMResultPosition QMResultPosition::resultPositionWithFlattenedIndexAndSectionIndex(
    qint64 flattenedIndex, qint64 sectionIndex)
{
    QMResultPosition position;
    position.m_flattenedIndex = flattenedIndex;
    if (sectionIndex != QMNotFound)
        position.m_indexPath = QMIndexPath::indexPathWithSection(sectionIndex);
    return position;
}

QMResultPosition QMResultPosition::resultPositionWithResultIndex(qint64 resultIndex)
{
    QMResultPosition position;
    position.m_resultIndex = resultIndex;
    return position;
}

QMResultPosition QMResultPosition::resultPositionWithSectionIndex(qint64 sectionIndex)
{
    QMResultPosition position;
    position.m_indexPath = QMIndexPath::indexPathWithSection(sectionIndex);
    return position;
}

QMResultPosition QMResultPosition::resultPositionWithFlattenedIndex(qint64 flattenedIndex)
{
    QMResultPosition position;
    position.m_flattenedIndex = flattenedIndex;
    return position;
}

qint64 QMResultPosition::sectionIndex() const
{
    return m_indexPath ? m_indexPath->sectionIndex() : QMNotFound;
}

qint64 QMResultPosition::itemIndex() const
{
    // The length check keeps a header path, which has one index, from being asked for an item.
    return m_indexPath && m_indexPath->length() == 2 ? m_indexPath->itemIndex() : QMNotFound;
}

// Positions built from a path alone all compare equal, since both of their indexes are QMNotFound.
// Compare indexPath() where the path matters.
bool QMResultPosition::operator==(const QMResultPosition& other) const
{
    return m_flattenedIndex == other.m_flattenedIndex && m_resultIndex == other.m_resultIndex;
}

// Uses the first key that both sides have. Flattened 3 sorts before flattened 5 whatever their
// paths are; if one side lacks a flattened index, the paths decide.
bool QMResultPosition::operator<(const QMResultPosition& other) const
{
    if (m_flattenedIndex != QMNotFound && other.m_flattenedIndex != QMNotFound)
        return m_flattenedIndex < other.m_flattenedIndex;
    if (m_indexPath && other.m_indexPath)
        return *m_indexPath < *other.m_indexPath;
    return m_resultIndex < other.m_resultIndex;
}

QString QMResultPosition::description() const
{
    const QString path = m_indexPath
        ? QStringLiteral("{section: %1, item: %2}")
              .arg(positionIndexText(m_indexPath->sectionIndex()), positionIndexText(m_indexPath->itemIndex()))
        : QStringLiteral("nil");
    // The address is that of this very object, so two equal positions print differently.
    return QStringLiteral(
        "<QMResultPosition: %1> {indexPath: %2, flattenedIndex: %3, resultIndex: %4, sectionIndex: %5}")
        .arg(QStringLiteral("0x%1").arg(quintptr(this), 0, 16), path, QString::number(m_flattenedIndex),
            QString::number(m_resultIndex), QString::number(sectionIndex()));
}

// Uses the same two fields as operator==, so equal positions hash alike; adding the path would
// break that. Flattened 5 and result 3 give 4955 + 3 + 2946243 = 2951201 before the seed. The
// casts to unsigned make an overflow wrap, which signed arithmetic would leave undefined.
size_t qHash(const QMResultPosition& position, size_t seed)
{
    const quint64 value = quint64(position.flattenedIndex()) * 991u + quint64(position.resultIndex()) + 2946243u;
    return size_t(value) ^ seed;
}
