#pragma once
// A row address in a sectioned list: (section) for a section's header row,
// (section, item) for an object row. Components absent from a path read as
// QMNotFound.

#include "core/foundation/Text/QMRange.h" // QMNotFound marks an absent index

#include <QHashFunctions>
#include <QList>
#include <QMetaType>

#include <algorithm>

class QMIndexPath {
public:
    QMIndexPath() = default;
    explicit QMIndexPath(QList<qint64> indexes)
        : m_indexes(std::move(indexes))
    {
    }

    static QMIndexPath indexPathWithSection(qint64 section) { return QMIndexPath({ section }); }
    static QMIndexPath indexPathWithSection(qint64 section, qint64 item) { return QMIndexPath({ section, item }); }

    qsizetype length() const { return m_indexes.size(); }
    qint64 indexAtPosition(qsizetype position) const { return m_indexes.value(position, QMNotFound); }
    // Index 0; QMNotFound for an empty path.
    qint64 sectionIndex() const { return indexAtPosition(0); }
    // Index 1; QMNotFound when the path has no second index.
    qint64 itemIndex() const { return indexAtPosition(1); }
    const QList<qint64>& indexes() const { return m_indexes; }

    bool operator==(const QMIndexPath& other) const = default;
    // Component by component; a prefix comes first.
    bool operator<(const QMIndexPath& other) const
    {
        return std::lexicographical_compare(
            m_indexes.begin(), m_indexes.end(), other.m_indexes.begin(), other.m_indexes.end());
    }

private:
    QList<qint64> m_indexes;
};

inline size_t qHash(const QMIndexPath& path, size_t seed = 0)
{
    return qHashRange(path.indexes().begin(), path.indexes().end(), seed);
}

Q_DECLARE_METATYPE(QMIndexPath)
