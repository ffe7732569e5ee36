/*
 * Arranges photos in rows for a given editor width. make() cleans the sizes, takes missing height
 * limits from the current PDF context and runs compute(), which gives the photos of a row one
 * common height. height() reads the frames compute() left, so a changed input shows only after
 * compute() runs again.
 */
#include "QMCore/PDFContext/QMEditorMediaGroupLayout.h"

#include "QMCore/PDFContext/QMPDFContext.h"

#include <algorithm>
#include <limits>

QMEditorMediaGroupLayout QMEditorMediaGroupLayout::make(std::vector<QSizeF> photoSizes, double editorWidth,
    std::optional<double> maxItemHeight, std::optional<double> maxMultiItemRowHeight)
{
    QMEditorMediaGroupLayout layout;
    layout.sanitizedPhotoSizes = std::move(photoSizes);
    // The negated test catches NaN as well as zero and negative sides, which would spoil the
    // ratios below.
    for (QSizeF& size : layout.sanitizedPhotoSizes)
        if (!(size.width() > 0) || !(size.height() > 0))
            size = QSizeF(4, 3);
    layout.editorWidth = editorWidth;
    layout.maxItemHeight = maxItemHeight;
    layout.maxMultiItemRowHeight = maxMultiItemRowHeight;
    if (const QMPDFContext* context = QMPDFContext::currentContext()) {
        const QMPDFContextStyle& style = context->style();
        if (!layout.maxItemHeight)
            layout.maxItemHeight = style.maxItemHeight;
        if (!layout.maxMultiItemRowHeight)
            layout.maxMultiItemRowHeight = style.maxMultiItemRowHeight();
    }
    layout.compute();
    return layout;
}

void QMEditorMediaGroupLayout::compute()
{
    layoutSizes.clear();
    layoutFrames.clear();
    rows.clear();
    const qsizetype count = qsizetype(sanitizedPhotoSizes.size());
    for (qsizetype first = 0; first < count; first += maxItemsPerRow) {
        std::vector<qsizetype> row;
        for (qsizetype i = first; i < std::min(count, first + maxItemsPerRow); ++i)
            row.push_back(i);
        rows.push_back(std::move(row));
    }

    double y = padding;
    for (const std::vector<qsizetype>& row : rows) {
        double ratios = 0;
        for (qsizetype i : row)
            ratios += sanitizedPhotoSizes[size_t(i)].width() / sanitizedPhotoSizes[size_t(i)].height();
        const double available = editorWidth - 2 * padding - double(row.size() - 1) * interItemSpacing;
        // Two 4:3 photos with 800 available have ratios summing to 2.667, so the height is 300 and
        // each is 400 wide.
        double height = ratios < 0.001 ? 0 : available / ratios;
        double limit = std::numeric_limits<double>::infinity();
        for (qsizetype i : row) {
            // An override replaces maxItemHeight for its photo, even when larger. The smallest
            // limit in the row applies to the whole row.
            const auto found = perItemIdentifierMaxHeightOverrides.find(i);
            if (found != perItemIdentifierMaxHeightOverrides.end())
                limit = std::min(limit, found->second);
            else if (maxItemHeight)
                limit = std::min(limit, *maxItemHeight);
        }
        if (row.size() > 1 && maxMultiItemRowHeight)
            limit = std::min(limit, *maxMultiItemRowHeight);
        // A very narrow editor makes the available width negative; the height then becomes zero.
        height = std::max(0.0, std::min(height, limit));
        double x = padding;
        for (qsizetype i : row) {
            const QSizeF photo = sanitizedPhotoSizes[size_t(i)];
            const QSizeF size(height * photo.width() / photo.height(), height);
            const IndexPath path = QMTextEmbeddedContent::indexPath(i);
            layoutSizes.emplace_back(path, size);
            layoutFrames.emplace_back(path, QRectF(QPointF(x, y), size));
            x += size.width() + interItemSpacing;
        }
        y += height + interItemSpacing;
    }
}

double QMEditorMediaGroupLayout::height() const
{
    double bottom = 0;
    for (const auto& [path, frame] : layoutFrames)
        bottom = std::max(bottom, frame.bottom());
    // Adds the lower padding; an empty group takes no space.
    return layoutFrames.empty() ? 0 : bottom + padding;
}
