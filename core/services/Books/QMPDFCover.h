#pragma once
// What the parts of a printed book's cover share (front cover, spine, back
// cover and the full wrap-around sheet): the book's colour, the laid-out
// rectangle of each text field, the photos in slot order with a cut-out
// flag per slot, the design, and the field operations each part answers.
//
// A cover is a drawing view without a widget: it draws into the current
// painter of a drawing scope (QMDrawingContext), or into a given painter, a
// PDF page or an image alike, in points. Every part lays itself out from the
// rectangle it is asked to draw, its positions relative to the painter's
// origin. Setting the colour or a cut-out flag marks the cover for
// redisplay (needsDisplay(), and the redisplay handler when one is set).
//
// Thread: one thread at a time.

#include "qmcoreservices_export.h"
#include "core/services/Books/QMPDFCoverText.h"
#include "core/services/Books/QMPDFCoverTypes.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QPainter;

// The cover's default colour, 0x44C0FF.
QMCORESERVICES_EXPORT QColor QMPDFCoverDefaultColor();

class QMCORESERVICES_EXPORT QMPDFCover {
public:
    explicit QMPDFCover(const QRectF& frame = {});
    virtual ~QMPDFCover();
    QMPDFCover(const QMPDFCover&) = delete;
    QMPDFCover& operator=(const QMPDFCover&) = delete;

    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF& frame) { m_frame = frame; }
    QRectF bounds() const { return QRectF(QPointF(0, 0), m_frame.size()); }
    // Whether the part's y runs downwards from its top edge (the front cover
    // and the spine); the others measure from the bottom edge.
    virtual bool isFlipped() const { return false; }

    bool needsDisplay() const { return m_needsDisplay; }
    void setNeedsDisplay(bool needsDisplay);
    // Called each time the cover is marked for redisplay.
    void setRedisplayHandler(std::function<void()> handler) { m_redisplayHandler = std::move(handler); }

    const std::optional<QColor>& color() const { return m_color; }
    virtual void setColor(const std::optional<QColor>& color);

    using FieldRects = QMap<QMPDFCoverField, QRectF>;
    const FieldRects& viewRects() const { return m_viewRects; }
    void setViewRects(const FieldRects& rects) { m_viewRects = rects; }
    const FieldRects& maxViewRects() const { return m_maxViewRects; }
    void setMaxViewRects(const FieldRects& rects) { m_maxViewRects = rects; }
    const QList<QImage>& imageSlots() const { return m_imageSlots; }
    void setImageSlots(const QList<QImage>& images) { m_imageSlots = images; }

    // The field whose rectangle in viewRects() holds the point (edges of
    // smallest x and y inside, of largest x and y outside; a zero rectangle
    // holds nothing), the first in field order; none when none does.
    virtual std::optional<QMPDFCoverField> touchTargetForPoint(const QPointF& point) const;

    QMPDFCoverStyle style() const { return m_style; }
    void setStyle(QMPDFCoverStyle style) { m_style = style; }
    bool imageOneCutout() const { return m_cutouts[0]; }
    void setImageOneCutout(bool cutout) { setCutout(0, cutout); }
    bool imageTwoCutout() const { return m_cutouts[1]; }
    void setImageTwoCutout(bool cutout) { setCutout(1, cutout); }
    bool imageThreeCutout() const { return m_cutouts[2]; }
    void setImageThreeCutout(bool cutout) { setCutout(2, cutout); }
    bool imageFourCutout() const { return m_cutouts[3]; }
    void setImageFourCutout(bool cutout) { setCutout(3, cutout); }

    // The base answers zero rectangles, the empty text, the system font of
    // 12 points and white, and changes nothing.
    virtual QRectF rectForImage(int slot) const;
    virtual QRectF maxRectForField(QMPDFCoverField field) const;
    virtual QRectF rectForField(QMPDFCoverField field) const;
    virtual QString stringForField(QMPDFCoverField field) const;
    virtual QFont fontForField(QMPDFCoverField field) const;
    virtual QColor colorForField(QMPDFCoverField field) const;
    virtual void setFieldHidden(QMPDFCoverField field, bool hidden);
    virtual void setStringForField(QMPDFCoverField field, const std::optional<QString>& string);
    virtual void setFontSizeForField(QMPDFCoverField field, double size);

    // Draws the part for the drawing rectangle `rect` (only its size counts)
    // into the current painter; nothing without one.
    void draw(const QRectF& rect);
    // The same into `painter`.
    void draw(QPainter& painter, const QRectF& rect);

    // The painter of the current drawing scope, or none.
    static QPainter* currentGraphicsContext();
    // (center.x − width / 2, center.y − height / 2, width, height).
    static QRectF rectOfSizeCenteredAtPosition(const QSizeF& size, const QPointF& center);

    // Places a photo in `rect`: scaled to cover the whole rectangle, then by
    // `scale`; centred on the rectangle's centre moved by the offset; turned
    // by `rotation` radians; clipped to the rectangle.
    static void drawCoverImage(const QImage& image, const QRectF& rect, QPainter& painter, double offsetX,
        double offsetY, double rotation, double scale);

    // How texts are measured and drawn; the standard engine unless set.
    const std::shared_ptr<const QMPDFCoverTextEngine>& textEngine() const { return m_textEngine; }
    virtual void setTextEngine(std::shared_ptr<const QMPDFCoverTextEngine> engine);

protected:
    // The part's drawing; the painter's origin is the part's origin.
    virtual void drawCover(QPainter& painter, const QRectF& rect);
    // Modern: white, then the colour over the lower three quarters; Default:
    // the colour over all. Nothing without a colour.
    void drawColorBandBackground(QPainter& painter, const QRectF& rect) const;
    // Clears `rect` to transparent.
    static void clearRect(QPainter& painter, const QRectF& rect);
    // The cut-out flag of a photo slot 0 to 3.
    bool cutoutForSlot(int slot) const { return slot >= 0 && slot < 4 && m_cutouts[size_t(slot)]; }

private:
    void setCutout(size_t slot, bool cutout);

    QRectF m_frame;
    bool m_needsDisplay = false;
    std::function<void()> m_redisplayHandler;
    std::optional<QColor> m_color;
    FieldRects m_viewRects;
    FieldRects m_maxViewRects;
    QList<QImage> m_imageSlots;
    QMPDFCoverStyle m_style = QMPDFCoverStyle::Default;
    std::array<bool, 4> m_cutouts {};
    std::shared_ptr<const QMPDFCoverTextEngine> m_textEngine;
};
