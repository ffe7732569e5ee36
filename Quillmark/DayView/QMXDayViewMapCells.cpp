// The day pages' map items: the places card over its rows, and the on-this-day map, markers framed
// with margin.
#include "Quillmark/DayView/QMXDayViewMapCells.h"

#include "Quillmark/DayView/QMXIndividualDayLayout.h"

#include "QMXKit/Controls/QMXColorViews.h"
#include "QMXKit/Map/QMMAnnotationView.h"

#include <QPainterPath>
#include <QRegion>
#include <QResizeEvent>
#include <QVBoxLayout>

QMMAnnotationView* QMXDayViewMapDelegate::mapViewViewForAnnotation(
    QMMMapView* mapView, const QMMAnnotationRef& annotation)
{
    if (!annotation)
        return nullptr;
    const auto look = QMXDayViewAnnotationViewFor(*annotation, mapView->devicePixelRatioF());
    if (!look)
        return nullptr;
    // Markers keep no state beyond their picture, so each request gets a
    // fresh one.
    auto* view = new QMMAnnotationView(annotation, look->reuseIdentifier, mapView);
    view->setImage(look->image);
    view->setFixedSize(look->frameSize.expandedTo(look->image.deviceIndependentSize().toSize()));
    return view;
}

void QMXSetUpDayMapView(QMMMapView* mapView, QMMMapViewDelegate* delegate)
{
    mapView->setIgnoresScrolling(true);
    mapView->setDelegate(delegate);
    mapView->setShowsZoomControls(false);
    mapView->setZoomsOnClusterClick(false);
    // The card under the map takes the clicks; the map is a picture here.
    mapView->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QMXReloadDayMapAnnotations(QMMMapView* mapView, const QMXDayViewAnnotations& annotations)
{
    mapView->removeAllAnnotations();
    mapView->addAnnotations(annotations);
    if (!annotations.isEmpty())
        mapView->showAnnotations(annotations, false);
}

namespace {

// Rounds a map's corners by 6 points (a mask: the map paints its own tiles).
class RoundedCorners : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            auto* widget = static_cast<QWidget*>(watched);
            QPainterPath path;
            path.addRoundedRect(QRectF(widget->rect()), 6, 6);
            widget->setMask(QRegion(path.toFillPolygon().toPolygon()));
        }
        return false;
    }
};

} // namespace

QMXDayViewMapCell::QMXDayViewMapCell(QWidget* parent)
    : QMXDayViewItem(parent)
{
    m_mapView = new QMMMapView(cardView());
    m_mapView->setFixedHeight(QMXIndividualDayLayout::mapAreaHeight);
    m_mapView->installEventFilter(new RoundedCorners(m_mapView));
    QMXSetUpDayMapView(m_mapView, &m_delegate);
    contentLayout()->addWidget(m_mapView);
    m_stackHolder = new QWidget(cardView());
    m_stack = new QVBoxLayout(m_stackHolder);
    m_stack->setContentsMargins(0, 14, 0, 0);
    m_stack->setSpacing(0);
    contentLayout()->addWidget(m_stackHolder);
    contentLayout()->addStretch(1);
    contentLayout()->setContentsMargins(12, 0, 12, 8);
}

void QMXDayViewMapCell::reloadAnnotations()
{
    QMXReloadDayMapAnnotations(m_mapView, m_annotations);
}

void QMXDayViewMapCell::setDetailsVisible(bool visible)
{
    m_detailsVisible = visible;
    m_stackHolder->setVisible(visible);
    disclosureIndicatorImageView()->setVisible(visible);
    // The margins below the rows and below a bare map match the measured
    // heights (14 + 12 and 8).
    QMargins margins = contentLayout()->contentsMargins();
    margins.setBottom(visible ? 12 : 8);
    contentLayout()->setContentsMargins(margins);
}

void QMXDayViewMapCell::setMapVisible(bool visible)
{
    m_mapView->setVisible(visible);
    headerIconImageView()->setVisible(visible);
    headerLabel()->setVisible(visible);
    if (!visible)
        disclosureIndicatorImageView()->hide();
}

QMXOTDMapCell::QMXOTDMapCell(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_mapView = new QMMMapView(this);
    m_mapView->installEventFilter(new RoundedCorners(m_mapView));
    QMXSetUpDayMapView(m_mapView, &m_delegate);
    layout->addWidget(m_mapView);
}

void QMXOTDMapCell::reloadAnnotations()
{
    QMXReloadDayMapAnnotations(m_mapView, m_annotations);
}
