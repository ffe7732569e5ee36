// The media group view's layout: item frames, content size, items in a rectangle, and the drop
// insertion mark.
#include "core/services/PDFContext/QMVisualMediaCollectionViewLayout.h"

#include <algorithm>

// Linear search by path, where the first match wins. A missing layout and an unknown path both
// give nothing.
std::optional<QRectF> QMVisualMediaCollectionViewLayout::frameOf(const IndexPath& indexPath) const
{
    if (!layoutInfo)
        return std::nullopt;
    for (const auto& [path, frame] : layoutInfo->layoutFrames)
        if (path == indexPath)
            return frame;
    return std::nullopt;
}

QSizeF QMVisualMediaCollectionViewLayout::collectionViewContentSize() const
{
    return layoutInfo ? layoutInfo->contentSize() : QSizeF(0, 0);
}

std::optional<std::vector<QMVisualMediaCollectionViewLayout::ItemAttributes>>
QMVisualMediaCollectionViewLayout::layoutAttributesForElementsInRect(const QRectF& rect) const
{
    // No layout gives nullopt, while a layout with no frame in the rectangle gives an empty
    // vector.
    if (!layoutInfo)
        return std::nullopt;
    std::vector<ItemAttributes> found;
    // Qt's intersects() is false for frames that only touch the rectangle's edge and for frames
    // without width or height, so neither is reported.
    for (const auto& [path, frame] : layoutInfo->layoutFrames)
        if (frame.intersects(rect))
            found.push_back({ path, frame });
    return found;
}

std::optional<QMVisualMediaCollectionViewLayout::ItemAttributes>
QMVisualMediaCollectionViewLayout::layoutAttributesForItem(const IndexPath& indexPath) const
{
    const std::optional<QRectF> frame = frameOf(indexPath);
    if (!frame)
        return std::nullopt;
    return ItemAttributes { indexPath, *frame };
}

std::optional<QMVisualMediaCollectionViewLayout::ItemAttributes>
QMVisualMediaCollectionViewLayout::layoutAttributesForInterItemGap(const IndexPath& before) const
{
    if (!layoutInfo)
        return std::nullopt;
    const double spacing = layoutInfo->interItemSpacing;
    if (const std::optional<QRectF> frame = frameOf(before)) {
        // With spacing 1, an item at left 301 gets its strip at 300; an item at 0 gets x = max(0,
        // -1) = 0, so the strip covers its first point.
        const double x = std::max(0.0, frame->left() - spacing);
        return ItemAttributes { before, QRectF(x, frame->top(), spacing, frame->height()) };
    }
    // Without a frame of its own, the index may be one past the last item, so the item before it
    // carries the mark. Item 0 has none before it and gives nothing.
    IndexPath previous = before;
    previous.item -= 1;
    if (previous.item < 0)
        return std::nullopt;
    // A previous right edge of 600 puts the strip at 597 to 600; the attributes still carry the
    // index asked for.
    if (const std::optional<QRectF> frame = frameOf(previous))
        return ItemAttributes { before, QRectF(frame->right() - 3, frame->top(), 3, frame->height()) };
    return std::nullopt;
}
