#pragma once
// The pins of the location editor's map, and the annotation they stand
// for. A pin is a drop in a journal's colour: the place of one journal's
// entries in that journal's colour, a place shared by several journals in
// light grey, a photo's place with a photo mark in the colour of the
// photo's journal. A QMXLocationAnnotation holds its own copy of the place,
// so moving a pin never changes a stored location.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/Map/QMMAnnotation.h"
#include "QMXKit/Map/QMMAnnotationView.h"

#include "core/model/ManagedObjects/QMJSONPropTable.h"

#include <QColor>
#include <QImage>

#include <optional>

class QMLocation;

class QMXKIT_EXPORT QMXLocationAnnotation : public QMMAnnotation {
public:
    // A stored place (shown where it is) or a detached copy the annotation keeps.
    explicit QMXLocationAnnotation(QMLocation* stored);
    explicit QMXLocationAnnotation(QMDetachedObject detached);

    QMLocation* location() const;
    QMLocationCoordinate2D coordinate() const override;
    QString title() const override;
    // Moves the pin (a detached copy only; a stored place never moves here).
    void setCoordinate(const QMLocationCoordinate2D& coordinate);

private:
    QMLocation* m_stored = nullptr;
    QMDetachedObject m_detached;
    std::optional<QMLocationCoordinate2D> m_moved;
};

class QMXKIT_EXPORT QMXEntryMapAnnotationView : public QMMAnnotationView {
    Q_OBJECT
public:
    QMXEntryMapAnnotationView(
        const QMMAnnotationRef& annotation, const QString& reuseIdentifier, QWidget* parent = nullptr);

    static QColor defaultColor();
    static QImage entryAnnotationImageForColor(const QColor& color);

    // Colour and kind from the annotation's place.
    void updatePropertiesWithPotentialLocation(const QMMAnnotationRef& annotation);
    std::optional<QColor> color() const { return m_color; }
    void setColor(const std::optional<QColor>& color);
    bool isPhotoView() const { return m_isPhotoView; }
    bool isDraggable = false;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> m_color;
    bool m_isPhotoView = false;
    QImage m_colorImage;
};
