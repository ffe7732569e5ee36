#pragma once
// The base of a collection-view layout and the collection view as a layout
// sees it. The view (a widget above the core) installs itself as the
// layout's host; the layout asks it for counts, bounds and the visible area,
// and answers frames, so it never touches a widget itself.

#include "qmcoreservices_export.h"
#include "core/services/FlowingColumns/QMCollectionViewLayoutAttributes.h"

#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

// The common base of a collection view's delegates. A layout looks for the
// interfaces it knows (by dynamic_cast), as a delegate adopts a protocol.
class QMCORESERVICES_EXPORT QMCollectionViewDelegateBase {
public:
    virtual ~QMCollectionViewDelegateBase() = default;
};

class QMCollectionViewLayout;

class QMCORESERVICES_EXPORT QMCollectionViewLayoutHost {
public:
    virtual ~QMCollectionViewLayoutHost() = default;

    virtual QRectF bounds() const = 0;
    // None when the data source does not tell its section count (or there is none).
    virtual std::optional<qint64> numberOfSections() const = 0;
    // 0 without a data source.
    virtual qint64 numberOfItemsInSection(qint64 section) const = 0;
    virtual QMCollectionViewDelegateBase* layoutDelegate() const = 0;
    // The part of the content on screen; none when no scroll view encloses the view.
    virtual std::optional<QRectF> documentVisibleRect() const = 0;
    virtual double contentInsetTop() const = 0;
    // The layout was invalidated (whole when `context` is null): lay out again.
    virtual void layoutWasInvalidated(const QMCollectionViewLayoutInvalidationContext* context) = 0;
};

class QMCORESERVICES_EXPORT QMCollectionViewLayout {
public:
    virtual ~QMCollectionViewLayout() = default;

    QMCollectionViewLayoutHost* collectionView() const { return m_collectionView; }
    // Called by the view that installs the layout (null when it lets go).
    void setCollectionView(QMCollectionViewLayoutHost* view) { m_collectionView = view; }

    virtual void prepare() { }
    virtual QSizeF collectionViewContentSize() = 0;
    virtual std::vector<QMCollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const QRectF& rect) = 0;
    virtual std::optional<QMCollectionViewLayoutAttributes> layoutAttributesForItem(const QMIndexPath& indexPath) = 0;
    virtual std::optional<QMCollectionViewLayoutAttributes> layoutAttributesForSupplementaryView(
        const QString& kind, const QMIndexPath& indexPath)
    {
        Q_UNUSED(kind);
        Q_UNUSED(indexPath);
        return std::nullopt;
    }
    virtual bool shouldInvalidateLayoutForBoundsChange(const QRectF& newBounds)
    {
        Q_UNUSED(newBounds);
        return false;
    }
    // Tells the view to lay out again.
    virtual void invalidateLayout()
    {
        if (m_collectionView)
            m_collectionView->layoutWasInvalidated(nullptr);
    }
    virtual void invalidateLayout(QMCollectionViewLayoutInvalidationContext& context)
    {
        if (m_collectionView)
            m_collectionView->layoutWasInvalidated(&context);
    }

private:
    QMCollectionViewLayoutHost* m_collectionView = nullptr;
};
