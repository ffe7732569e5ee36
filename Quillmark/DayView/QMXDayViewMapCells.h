#pragma once
// The map items of the day pages: the day page's places card (a map of the
// visits and located entries over a stack of place rows) and the
// on-this-day view's map of its entries. Both frame their markers with a
// 50-point margin and never closer than 2,500 m, and take no pointer input
// of their own: the wheel scrolls the page and a click is the card's.
//
// Main thread only.

#include "Quillmark/DayView/QMXDayViewAnnotations.h"
#include "Quillmark/DayView/QMXDayViewViews.h"

#include "QMXKit/Map/QMMMapView.h"

// Answers the map for both cells: markers drawn as the day pages draw them.
class QMXDayViewMapDelegate : public QMMMapViewDelegate {
public:
    QMMAnnotationView* mapViewViewForAnnotation(QMMMapView* mapView, const QMMAnnotationRef& annotation) override;
};

class QMXDayViewMapCell : public QMXDayViewItem {
    Q_OBJECT
public:
    explicit QMXDayViewMapCell(QWidget* parent = nullptr);

    QMMMapView* mapView() const { return m_mapView; }
    QVBoxLayout* verticalStackView() const { return m_stack; }
    const QMXDayViewAnnotations& annotations() const { return m_annotations; }
    void setAnnotations(QMXDayViewAnnotations annotations) { m_annotations = std::move(annotations); }
    // Shows the cell's annotations, framed.
    void reloadAnnotations();
    // The place rows, only when some visit has a usable place.
    void setDetailsVisible(bool visible);
    bool detailsVisible() const { return m_detailsVisible; }
    // The map area alone, without the rows (an entries-only day).
    void setMapVisible(bool visible);

private:
    QMMMapView* m_mapView = nullptr;
    QWidget* m_stackHolder = nullptr;
    QVBoxLayout* m_stack = nullptr;
    QMXDayViewAnnotations m_annotations;
    QMXDayViewMapDelegate m_delegate;
    bool m_detailsVisible = true;
};

class QMXOTDMapCell : public QWidget {
    Q_OBJECT
public:
    explicit QMXOTDMapCell(QWidget* parent = nullptr);

    QMMMapView* mapView() const { return m_mapView; }
    const QMXDayViewAnnotations& annotations() const { return m_annotations; }
    void setAnnotations(QMXDayViewAnnotations annotations) { m_annotations = std::move(annotations); }
    void reloadAnnotations();

private:
    QMMMapView* m_mapView = nullptr;
    QMXDayViewAnnotations m_annotations;
    QMXDayViewMapDelegate m_delegate;
};

// The shared set-up of a day map: scrolling passed on, no pointer input,
// rounded by 6 points.
void QMXSetUpDayMapView(QMMMapView* mapView, QMMMapViewDelegate* delegate);
// Replaces the map's markers by `annotations` and frames them.
void QMXReloadDayMapAnnotations(QMMMapView* mapView, const QMXDayViewAnnotations& annotations);
