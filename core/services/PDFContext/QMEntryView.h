#pragma once
// What a PDF context needs of the view that lays out one entry at a time:
// its text storage and layout manager, a frame, loading an entry, forcing
// layout, and painting a vertical band of the laid-out entry. The kit's
// editor view implements it; the core has a headless one
// (QMHeadlessEntryView).
//
// View coordinates: origin at the top left, y growing downwards.
// Thread: the main thread.

#include "qmcoreservices_export.h"
#include <QPointF>
#include <QRectF>

class QMEntry;
class QMRichLayoutManager;
class QMRichTextStorage;
class QPainter;

class QMCORESERVICES_EXPORT QMEntryView {
public:
    virtual ~QMEntryView() = default;

    virtual QMRichTextStorage& textStorage() = 0;
    // Always has textStorage() as its storage.
    virtual QMRichLayoutManager& layoutManager() = 0;

    virtual QRectF frame() const = 0;
    // The frame's width is the width the text is laid out at.
    virtual void setFrame(const QRectF& frame) = 0;

    // Replaces the view's text with the entry's body.
    virtual void loadEntry(QMEntry& entry) = 0;
    // Lays out the whole text at the frame's width.
    virtual void forceLayout() = 0;
    // The height of the laid-out text, after forceLayout().
    virtual double contentHeight() = 0;

    // Paints the part of the view between viewY and viewY + height so that
    // the point (0, viewY) lands on `topLeft` of the painter's coordinates;
    // nothing outside the band is painted.
    virtual void drawBand(QPainter& painter, double viewY, double height, const QPointF& topLeft) = 0;
};
