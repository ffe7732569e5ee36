#pragma once
// What a collection-view layout hands its view for one element (an item or a
// supplementary view such as a header) and what an invalidation names. Plain
// values, so layouts stay free of widgets and can be tested without a screen.

#include "core/services/Lists/QMIndexPath.h"

#include <QHash>
#include <QRectF>
#include <QSet>
#include <QString>

#include <optional>

struct QMCollectionViewLayoutAttributes {
    enum class Category { Item, Supplementary };

    Category category = Category::Item;
    // The supplementary kind; empty for an item.
    QString representedElementKind;
    QMIndexPath indexPath;
    QRectF frame;
    bool isHidden = false;
    qint64 zIndex = 0;

    static QMCollectionViewLayoutAttributes forItem(const QMIndexPath& indexPath)
    {
        QMCollectionViewLayoutAttributes attributes;
        attributes.indexPath = indexPath;
        return attributes;
    }
    static QMCollectionViewLayoutAttributes forSupplementaryView(const QString& kind, const QMIndexPath& indexPath)
    {
        QMCollectionViewLayoutAttributes attributes;
        attributes.category = Category::Supplementary;
        attributes.representedElementKind = kind;
        attributes.indexPath = indexPath;
        return attributes;
    }

    bool operator==(const QMCollectionViewLayoutAttributes& other) const = default;
};

// The items and supplementary views whose layout a change made invalid. A
// layout may add what moves because of them before the view relays out.
class QMCollectionViewLayoutInvalidationContext {
public:
    // None until an item is named; an empty set counts as none.
    const std::optional<QSet<QMIndexPath>>& invalidatedItemIndexPaths() const { return m_items; }
    void invalidateItems(const QSet<QMIndexPath>& indexPaths)
    {
        if (!m_items)
            m_items = QSet<QMIndexPath>();
        m_items->unite(indexPaths);
    }

    // Supplementary index paths by kind.
    const QHash<QString, QSet<QMIndexPath>>& invalidatedSupplementaryIndexPaths() const { return m_supplementary; }
    void invalidateSupplementaryElements(const QString& kind, const QSet<QMIndexPath>& indexPaths)
    {
        m_supplementary[kind].unite(indexPaths);
    }

    bool isEmpty() const { return (!m_items || m_items->isEmpty()) && m_supplementary.isEmpty(); }

private:
    std::optional<QSet<QMIndexPath>> m_items;
    QHash<QString, QSet<QMIndexPath>> m_supplementary;
};
