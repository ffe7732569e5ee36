#pragma once
// Where a row of a results controller's list is, named three ways at once:
// the index path (section, item) or (section) for a header row; the
// flattened index, counting one header row per section before its objects
// when the list is sectioned; and the result index among the objects only.
// QMNotFound marks an index that is not known or does not exist.
//
// For a sectioned list with B(s) objects in the sections before s: object
// (s, i) has result index B(s) + i and flattened index B(s) + i + s + 1;
// the header of s has flattened index B(s) + s and no result index.

#include "qmcoreservices_export.h"
#include "core/services/Lists/QMIndexPath.h"

#include <QString>

#include <optional>

class QMCORESERVICES_EXPORT QMResultPosition {
public:
    // No index path; both indexes QMNotFound.
    QMResultPosition() = default;
    // The path (section, item) is made only when `sectionIndex` is not
    // QMNotFound (an item of QMNotFound is kept in it).
    QMResultPosition(qint64 sectionIndex, qint64 itemIndex, qint64 flattenedIndex, qint64 resultIndex);
    QMResultPosition(std::optional<QMIndexPath> indexPath, qint64 flattenedIndex, qint64 resultIndex);

    static QMResultPosition resultPositionForItem(qint64 item, qint64 section);
    static QMResultPosition resultPositionWithIndexPath(const QMIndexPath& indexPath);
    static QMResultPosition resultPositionWithFlattenedIndex(qint64 flattenedIndex, qint64 resultIndex);
    // Path (section) unless `sectionIndex` is QMNotFound; no result index.
    static QMResultPosition resultPositionWithFlattenedIndexAndSectionIndex(qint64 flattenedIndex, qint64 sectionIndex);
    static QMResultPosition resultPositionWithResultIndex(qint64 resultIndex);
    static QMResultPosition resultPositionWithSectionIndex(qint64 sectionIndex);
    static QMResultPosition resultPositionWithFlattenedIndex(qint64 flattenedIndex);

    const std::optional<QMIndexPath>& indexPath() const { return m_indexPath; }
    void setIndexPath(std::optional<QMIndexPath> indexPath) { m_indexPath = std::move(indexPath); }
    qint64 flattenedIndex() const { return m_flattenedIndex; }
    void setFlattenedIndex(qint64 index) { m_flattenedIndex = index; }
    qint64 resultIndex() const { return m_resultIndex; }
    void setResultIndex(qint64 index) { m_resultIndex = index; }
    // Index 0 of the path; QMNotFound without a path.
    qint64 sectionIndex() const;
    // Index 1 of a two-index path; QMNotFound otherwise.
    qint64 itemIndex() const;

    // Equal when the flattened and result indexes are; the path does not count.
    bool operator==(const QMResultPosition& other) const;
    // The order in which a change batch sorts positions: by flattened index
    // when both have one, else by index path when both have one (a header
    // path before its objects), else by result index.
    bool operator<(const QMResultPosition& other) const;
    bool operator>(const QMResultPosition& other) const { return other < *this; }
    bool operator<=(const QMResultPosition& other) const { return !(other < *this); }
    bool operator>=(const QMResultPosition& other) const { return !(*this < other); }

    // "QMResultPosition {indexPath: {section, item} | nil, flattenedIndex,
    // resultIndex, sectionIndex}", absent indexes as "NSNotFound".
    QString description() const;

private:
    std::optional<QMIndexPath> m_indexPath;
    qint64 m_flattenedIndex = QMNotFound;
    qint64 m_resultIndex = QMNotFound;
};

// flattenedIndex * 991 + resultIndex + 2946243, wrapping.
QMCORESERVICES_EXPORT size_t qHash(const QMResultPosition& position, size_t seed = 0);
