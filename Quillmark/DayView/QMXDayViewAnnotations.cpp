// The day page maps' markers: visited places, entry dots, their clusters and how each is drawn.
#include "Quillmark/DayView/QMXDayViewAnnotations.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

QMXCoordinate meanCoordinate(const QMXDayViewAnnotations& members)
{
    if (members.isEmpty())
        return {};
    QMXCoordinate sum;
    for (const auto& member : members) {
        sum.latitude += member->coordinate().latitude;
        sum.longitude += member->coordinate().longitude;
    }
    return { sum.latitude / members.size(), sum.longitude / members.size() };
}

} // namespace

QMXDayViewClusterAnnotation::QMXDayViewClusterAnnotation(const QMXDayViewAnnotations& members)
    : QMMClusterAnnotation(std::vector<QMMAnnotationRef>(members.begin(), members.end()), meanCoordinate(members),
        members.isEmpty() ? QString() : members.first()->clusteringIdentifier())
{
}

QString QMXHexColorText(const QColor& color)
{
    const auto component = [](double value) {
        return QStringLiteral("%1").arg(int(std::lround(value * 255)), 2, 16, QLatin1Char('0')).toUpper();
    };
    return component(color.redF()) + component(color.greenF()) + component(color.blueF());
}

namespace {

// A disc in `rect` filled with `fill` over a soft shadow of `blur`, with a
// white ring of half `lineWidth` inside its edge.
QImage ringedDisc(double side, const QRectF& rect, const QColor& fill, double lineWidth, double blur, double scale)
{
    const int pixels = int(std::ceil(side * scale));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The shadow: a few widening translucent rings under the disc.
    painter.setPen(Qt::NoPen);
    for (int step = 1; step <= 3; ++step) {
        const double grow = blur * step / 3.0;
        painter.setBrush(QColor(0, 0, 0, 26));
        painter.drawEllipse(rect.adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2));
    }
    painter.setBrush(fill);
    painter.drawEllipse(rect);
    QPainterPath oval;
    oval.addEllipse(rect);
    painter.setClipPath(oval);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, lineWidth));
    painter.drawEllipse(rect);
    painter.end();
    return image;
}

} // namespace

QImage QMXDayViewLocationMarkerImage(double scale)
{
    QColor fill(Qt::white);
    fill.setAlphaF(0.75);
    return ringedDisc(30, QRectF(2, 2, 26, 26), fill, 4, 2, scale);
}

QImage QMXDayViewEntryMarkerImage(const QColor& color, bool isSmall, double scale)
{
    const double diameter = isSmall ? 12 : 22;
    const double ring = isSmall ? 1 : 2;
    return ringedDisc(2 * ring + diameter, QRectF(ring, ring, diameter, diameter), color, 4, ring, scale);
}

std::optional<QMXDayViewAnnotationView> QMXDayViewAnnotationViewFor(
    const QMXDayViewAnnotation& annotation, double scale)
{
    // A cluster made by the map is shown as the one its members make here.
    if (const auto* cluster = dynamic_cast<const QMMClusterAnnotation*>(&annotation);
        cluster && !dynamic_cast<const QMXDayViewClusterAnnotation*>(&annotation)) {
        const auto& members = cluster->memberAnnotations();
        const auto ours = QMXDayViewClusterAnnotationFor(QMXDayViewAnnotations(members.begin(), members.end()));
        if (dynamic_cast<const QMXDayViewLocationClusterAnnotation*>(ours.get())
            || dynamic_cast<const QMXDayViewEntryClusterAnnotation*>(ours.get()))
            return QMXDayViewAnnotationViewFor(*ours, scale);
        return std::nullopt;
    }
    if (dynamic_cast<const QMXDayViewLocationAnnotation*>(&annotation)
        || dynamic_cast<const QMXDayViewLocationClusterAnnotation*>(&annotation)) {
        QMXDayViewAnnotationView view;
        view.reuseIdentifier = QStringLiteral("QMIDayViewLocationAnnotationView");
        view.frameSize = QSize(30, 30);
        view.clusteringIdentifier = QMXDayViewLocationClusteringIdentifier;
        view.displayPriority = 1000;
        view.image = QMXDayViewLocationMarkerImage(scale);
        return view;
    }
    if (const auto* colored = dynamic_cast<const QMXColoredAnnotation*>(&annotation)) {
        QMXDayViewAnnotationView view;
        view.reuseIdentifier = QStringLiteral("QMIDayViewEntryAnnotationView");
        const int side = colored->isSmall() ? 14 : 22;
        view.frameSize = QSize(side, side);
        view.clusteringIdentifier = QMXDayViewEntryClusteringPrefix + QMXHexColorText(colored->color());
        view.displayPriority = 1000;
        view.zPriority = 1000;
        view.image = QMXDayViewEntryMarkerImage(colored->color(), colored->isSmall(), scale);
        return view;
    }
    return std::nullopt;
}

std::shared_ptr<QMXDayViewClusterAnnotation> QMXDayViewClusterAnnotationFor(const QMXDayViewAnnotations& members)
{
    const QMXDayViewAnnotation* first = members.isEmpty() ? nullptr : members.first().get();
    if (dynamic_cast<const QMXDayViewLocationAnnotation*>(first))
        return std::make_shared<QMXDayViewLocationClusterAnnotation>(members);
    if (const auto* entry = dynamic_cast<const QMXDayViewEntryAnnotation*>(first))
        return std::make_shared<QMXDayViewEntryClusterAnnotation>(members, entry->color(), entry->isSmall());
    return std::make_shared<QMXDayViewClusterAnnotation>(members);
}
