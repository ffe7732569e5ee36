// The justified photo and video group layout: rows filled in order, their fitted heights, overrides
// and the content size.
#include "core/services/PDFContext/QMEditorMediaGroupLayout.h"

#include "core/services/PDFContext/QMPDFContext.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Row = std::vector<std::pair<QMEditorMediaGroupLayout::Identifier, QSizeF>>;

// Fills justified rows greedily. make filters the sizes, settles the limits and runs compute;
// layoutWithOverrides copies a layout, changes its per-item limits and runs compute again. compute
// asks fittedHeight for the row's height as items join, uses it to decide when a row is full, then
// derives sizes and frames from the finished rows. Results are rebuilt from the inputs on each
// run, so a changed input field has no effect until then.
constexpr double unbounded = std::numeric_limits<double>::max();

// A zero height gives 0, so such an item adds nothing to its row's sum of aspects.
double aspectOf(QSizeF size)
{
    return size.height() != 0 ? size.width() / size.height() : 0;
}

} // namespace

QMEditorMediaGroupLayout QMEditorMediaGroupLayout::make(const std::vector<QSizeF>& photoSizes, double editorWidth,
    std::optional<double> maxItemHeight, std::optional<double> maxMultiItemRowHeight, double padding)
{
    QMEditorMediaGroupLayout layout;
    layout.editorWidth = std::min(editorWidth, maxEditorWidth);
    layout.padding = padding;
    for (size_t i = 0; i < photoSizes.size(); ++i) {
        // Identifiers stay indexes into photoSizes: if the middle one of three is 0 × 0, the
        // others keep 0 and 2.
        if (photoSizes[i].width() != 0 || photoSizes[i].height() != 0)
            layout.sanitizedPhotoSizes.emplace_back(Identifier(i), photoSizes[i]);
    }
    const QMPDFContext* context = QMPDFContext::currentContext();
    // An argument wins over the context's style. The last fallback gives 420 for a width of 400.
    if (maxMultiItemRowHeight)
        layout.maxMultiItemRowHeight = *maxMultiItemRowHeight;
    else if (context)
        layout.maxMultiItemRowHeight = context->style().maxMultiItemRowHeight();
    else
        layout.maxMultiItemRowHeight = std::min(450.0, std::round(editorWidth * 1.05));
    layout.maxItemHeight = maxItemHeight;
    if (!layout.maxItemHeight && context)
        layout.maxItemHeight = context->style().maxItemHeight;
    layout.compute();
    return layout;
}

QMEditorMediaGroupLayout QMEditorMediaGroupLayout::layoutWithOverrides(const MaxHeights& maxHeights, bool append) const
{
    QMEditorMediaGroupLayout copy = *this;
    if (append) {
        for (const auto& [identifier, height] : maxHeights)
            copy.perItemIdentifierMaxHeightOverrides[identifier] = height;
    } else {
        copy.perItemIdentifierMaxHeightOverrides = maxHeights;
    }
    copy.compute();
    return copy;
}

// An override replaces maxItemHeight even when it is larger, so it can also lift the general
// limit.
std::optional<double> QMEditorMediaGroupLayout::maxHeightOf(Identifier identifier) const
{
    const auto found = perItemIdentifierMaxHeightOverrides.find(identifier);
    if (found != perItemIdentifierMaxHeightOverrides.end())
        return found->second;
    return maxItemHeight;
}

// Solves width = paddings + gaps + height × sum of aspects for the height. Two squares at width
// 600 without padding get (600 - 1) / 2 = 299.5. The smallest limit then caps this, and a capped
// row ends short of the full width.
double QMEditorMediaGroupLayout::fittedHeight(const Row& row) const
{
    if (row.empty())
        return 0;
    double aspects = 0;
    for (const auto& [identifier, size] : row)
        aspects += aspectOf(size);
    // Avoids dividing by a sum that is zero or nearly so.
    if (aspects < 0.001)
        return 0;
    const double height = (editorWidth - 2 * padding - double(row.size() - 1) * interItemSpacing) / aspects;
    std::optional<double> cap;
    for (const auto& [identifier, size] : row) {
        const std::optional<double> max = maxHeightOf(identifier);
        if (!max || (!cap && *max >= unbounded))
            continue;
        cap = cap ? std::min(*cap, *max) : *max;
    }
    return cap && *cap < height ? *cap : height;
}

void QMEditorMediaGroupLayout::compute()
{
    layoutSizes.clear();
    layoutFrames.clear();

    std::vector<std::pair<Row, double>> rows;
    Row current;
    double currentHeight = unbounded;
    // Stores the row with currentHeight, so startWith must close the old row before it sets the
    // new height. clear() brings the moved-from vector back to a known empty state.
    const auto close = [&] {
        if (!current.empty())
            rows.emplace_back(std::move(current), currentHeight);
        current.clear();
    };
    const auto startWith = [&](const std::pair<Identifier, QSizeF>& item) {
        close();
        current.push_back(item);
        currentHeight = fittedHeight(current);
    };
    for (const auto& item : sanitizedPhotoSizes) {
        // The row is still too high, so the item joins it; the unbounded start sends the first
        // item here. With threshold 450 and width 600, one square gives 600, a second brings it to
        // 299.5, and a third starts a new row.
        if (maxMultiItemRowHeight < currentHeight) {
            current.push_back(item);
            currentHeight = fittedHeight(current);
        } else if (!maxItemHeight) {
            startWith(item);
        } else {
            // A capped row may have width to spare, so the item joins unless it would lower the
            // row. With a limit of 200 at width 600, two squares stay at 200; a third would give
            // 598 / 3, about 199.3, and starts a new row.
            Row longer = current;
            longer.push_back(item);
            if (fittedHeight(longer) < currentHeight)
                startWith(item);
            else
                current = std::move(longer);
        }
    }
    close();

    for (const auto& [row, height] : rows) {
        for (const auto& [identifier, size] : row)
            layoutSizes.emplace_back(
                QMTextEmbeddedContent::indexPath(identifier), QSizeF(aspectOf(size) * height, height));
    }

    // This frame starts at 0, 0 and ignores the padding. A 3:4 item at width 600 is 800 high; a
    // limit of 400 scales it to 300 × 400.
    if (sanitizedPhotoSizes.size() == 1 && aspectOf(sanitizedPhotoSizes.front().second) < 1) {
        const auto& [identifier, size] = sanitizedPhotoSizes.front();
        double width = editorWidth;
        double height = size.width() != 0 ? editorWidth * size.height() / size.width() : 0;
        const std::optional<double> max = maxHeightOf(identifier);
        if (max && *max < height) {
            width *= *max / height;
            height = *max;
        }
        layoutFrames.emplace_back(QMTextEmbeddedContent::indexPath(identifier), QRectF(0, 0, width, height));
        return;
    }
    double y = padding;
    // Runs on across rows, because layoutSizes is one flat list in the same order.
    size_t sized = 0;
    for (const auto& [row, height] : rows) {
        double x = padding;
        double rowHeight = 0;
        for (size_t i = 0; i < row.size(); ++i, ++sized) {
            const auto& [path, size] = layoutSizes[sized];
            layoutFrames.emplace_back(path, QRectF(QPointF(x, y), size));
            x += size.width() + interItemSpacing;
            rowHeight = size.height();
        }
        y += interItemSpacing + rowHeight;
    }
}

QSizeF QMEditorMediaGroupLayout::contentSize() const
{
    double bottom = 0;
    for (const auto& [path, frame] : layoutFrames)
        bottom = std::max(bottom, frame.bottom());
    return QSizeF(editorWidth, bottom + padding);
}
