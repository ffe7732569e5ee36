#pragma once
// The justified layout of a photo and video group: the items are put into
// rows in order, every item of a row gets the row's height and the row fills
// the width. A row is complete once its fitted height is at or below
// maxMultiItemRowHeight; a row is never higher than the smallest height limit
// of its items (an item's override, else maxItemHeight). A lone portrait item
// fills the width instead, at its own height. Frames are in the group view's
// coordinates, rows and items `interItemSpacing` apart, inside `padding`.
//
// Made while a PDF context is current, a layout takes the maxima it is not
// given from that context's style.

#include "qmcoreservices_export.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"

#include <QRectF>
#include <QSizeF>

#include <map>
#include <optional>
#include <utility>
#include <vector>

struct QMCORESERVICES_EXPORT QMEditorMediaGroupLayout {
    using IndexPath = QMEmbeddedContentIndexPath;
    // An item's index in the group's list of sizes.
    using Identifier = qsizetype;
    using MaxHeights = std::map<Identifier, double>;

    static constexpr double maxEditorWidth = 100000;

    // Inputs. The items in order, without those of size 0 × 0.
    std::vector<std::pair<Identifier, QSizeF>> sanitizedPhotoSizes;
    double interItemSpacing = 1.0;
    double padding = 0;
    double editorWidth = 0;
    double maxMultiItemRowHeight = 0;
    std::optional<double> maxItemHeight;
    MaxHeights perItemIdentifierMaxHeightOverrides;

    // Results, in item order.
    std::vector<std::pair<IndexPath, QSizeF>> layoutSizes;
    std::vector<std::pair<IndexPath, QRectF>> layoutFrames;

    // Lays the sizes out (identifier i for photoSizes[i]). Without a row
    // threshold it is the PDF style's, or else the smaller of 450 and
    // 1.05 × editorWidth; without maxItemHeight, the PDF style's or none.
    static QMEditorMediaGroupLayout make(const std::vector<QSizeF>& photoSizes, double editorWidth,
        std::optional<double> maxItemHeight = std::nullopt, std::optional<double> maxMultiItemRowHeight = std::nullopt,
        double padding = 0);
    // A copy laid out again with these per-item limits, replacing the
    // current ones or, with `append`, added to them (the new value wins).
    QMEditorMediaGroupLayout layoutWithOverrides(const MaxHeights& maxHeights, bool append) const;
    // The editor width, and the lowest frame's bottom (0 without frames)
    // plus the padding.
    QSizeF contentSize() const;

private:
    void compute();
    std::optional<double> maxHeightOf(Identifier identifier) const;
    double fittedHeight(const std::vector<std::pair<Identifier, QSizeF>>& row) const;
};
