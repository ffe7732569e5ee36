#pragma once
// The justified layout of a photo and video group: the items are put into
// rows in order, every item of a row gets the row's height, and a row is as
// high as its items' width/height ratios allow in the editor width, capped
// by the smallest height limit of its items. An item's limit is its override
// when it has one, else maxItemHeight; multi-item rows are also capped by
// maxMultiItemRowHeight. Frames are in the group view's coordinates, rows
// separated by interItemSpacing, inside `padding` on every side.
//
// Made without maxItemHeight or maxMultiItemRowHeight while a PDF context is
// current, a layout takes them from that context's style.

#include "QMCore/Editor/Embedded/QMTextEmbeddedContent.h"

#include <QRectF>
#include <QSizeF>

#include <map>
#include <optional>
#include <utility>
#include <vector>

struct QMEditorMediaGroupLayout {
    using IndexPath = QMEmbeddedContentIndexPath;

    // At most this many items share a row.
    static constexpr int maxItemsPerRow = 3;

    // Inputs.
    std::vector<QSizeF> sanitizedPhotoSizes;
    double interItemSpacing = 1.0;
    double padding = 0;
    double editorWidth = 0;
    std::optional<double> maxMultiItemRowHeight;
    std::optional<double> maxItemHeight;
    // Item index to the largest height allowed for that item.
    std::map<qsizetype, double> perItemIdentifierMaxHeightOverrides;

    // Results, in item order.
    std::vector<std::pair<IndexPath, QSizeF>> layoutSizes;
    std::vector<std::pair<IndexPath, QRectF>> layoutFrames;
    // The item indices of each row, top to bottom.
    std::vector<std::vector<qsizetype>> rows;

    // Lays the items out with these inputs (the PDF style's maxima filled in
    // where missing while a PDF context is current).
    static QMEditorMediaGroupLayout make(std::vector<QSizeF> photoSizes, double editorWidth,
        std::optional<double> maxItemHeight = std::nullopt, std::optional<double> maxMultiItemRowHeight = std::nullopt);
    // Computes sizes and frames again from the inputs.
    void compute();
    // The height of the whole group (0 without items).
    double height() const;
};
