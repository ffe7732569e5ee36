#pragma once
// The layout of a photo and video group's view: it arranges nothing
// itself, but hands the view the precomputed frames of a media group
// layout, answers which items lie in a rectangle, the content size, and
// where the insertion mark between items goes during a drop. Every new
// layout invalidates it (the view asks again); so does every bounds change.

#include "qmcoreservices_export.h"
#include "core/services/PDFContext/QMEditorMediaGroupLayout.h"

#include <QRectF>
#include <QSizeF>

#include <functional>
#include <optional>
#include <vector>

class QMCORESERVICES_EXPORT QMVisualMediaCollectionViewLayout {
public:
    using IndexPath = QMEditorMediaGroupLayout::IndexPath;

    struct ItemAttributes {
        IndexPath indexPath;
        QRectF frame;
    };

    // Read by the PDF renderer too; writers that change it in place call
    // invalidateLayout() themselves, setLayoutInfo() does.
    std::optional<QMEditorMediaGroupLayout> layoutInfo;
    void setLayoutInfo(std::optional<QMEditorMediaGroupLayout> layout)
    {
        layoutInfo = std::move(layout);
        invalidateLayout();
    }

    // Told at every invalidation (the view lays out again).
    std::function<void()> invalidationHandler;
    void invalidateLayout()
    {
        m_invalid = true;
        if (invalidationHandler)
            invalidationHandler();
    }
    bool isInvalid() const { return m_invalid; }
    void validated() { m_invalid = false; }

    // 0 x 0 without a layout; else the layout's width, and the lowest
    // frame's bottom (0 without frames) plus the padding.
    QSizeF collectionViewContentSize() const;
    static bool shouldInvalidateLayoutForBoundsChange() { return true; }
    // The items whose frames meet `rect`; none without a layout.
    std::optional<std::vector<ItemAttributes>> layoutAttributesForElementsInRect(const QRectF& rect) const;
    std::optional<ItemAttributes> layoutAttributesForItem(const IndexPath& indexPath) const;
    // The drop mark in front of the item: a strip of the spacing's width
    // ending at its left edge (not left of 0); past the last item a strip
    // 3 points wide inside the previous item's right edge.
    std::optional<ItemAttributes> layoutAttributesForInterItemGap(const IndexPath& before) const;

private:
    std::optional<QRectF> frameOf(const IndexPath& indexPath) const;
    bool m_invalid = false;
};
