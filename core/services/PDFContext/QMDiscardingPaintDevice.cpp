// A paint device with a page's metrics at 72 dots per inch that drops whatever is painted on it.
#include "core/services/PDFContext/QMDiscardingPaintDevice.h"

#include <QPaintEngine>

#include <cmath>

namespace {

// Lets a QPainter run in full while producing nothing. The engine accepts begin and end, and its
// state and drawing calls are empty, so whatever the painter hands over vanishes. The device owns
// one such engine for its whole life and returns it whenever it is asked. Only the metrics carry
// information, and they follow the current page size.
class DiscardingPaintEngine final : public QPaintEngine {
public:
    // Claiming every feature gives QPainter no reason to emulate a missing one.
    DiscardingPaintEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override { }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { }
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override { }
    void drawTextItem(const QPointF&, const QTextItem&) override { }
    void drawPath(const QPainterPath&) override { }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override { }
    void drawRects(const QRectF*, int) override { }
    void drawRects(const QRect*, int) override { }
    void drawLines(const QLineF*, int) override { }
    void drawLines(const QLine*, int) override { }
    void drawEllipse(const QRectF&) override { }
    void drawPoints(const QPointF*, int) override { }
    Type type() const override { return QPaintEngine::User; }
};

} // namespace

QMDiscardingPaintDevice::QMDiscardingPaintDevice(const QSizeF& pageSize)
    : m_pageSize(pageSize)
    , m_engine(std::make_unique<DiscardingPaintEngine>())
{
}

// Defined here because the header only forward-declares QPaintEngine, and the unique_ptr needs the
// complete type to delete it.
QMDiscardingPaintDevice::~QMDiscardingPaintDevice() = default;

QPaintEngine* QMDiscardingPaintDevice::paintEngine() const
{
    return m_engine.get();
}

int QMDiscardingPaintDevice::metric(PaintDeviceMetric metric) const
{
    constexpr double millimetresPerPoint = 25.4 / 72.0;
    switch (metric) {
    case PdmWidth:
        return int(std::lround(m_pageSize.width()));
    case PdmHeight:
        return int(std::lround(m_pageSize.height()));
    case PdmWidthMM:
        return int(std::lround(m_pageSize.width() * millimetresPerPoint));
    case PdmHeightMM:
        return int(std::lround(m_pageSize.height() * millimetresPerPoint));
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 72;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        // This ratio is in fixed point, so the scale factor itself means a ratio of 1.
        return int(devicePixelRatioFScale());
    }
    return 0;
}
