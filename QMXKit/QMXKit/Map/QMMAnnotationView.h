#pragma once
// The view of one annotation (or cluster) on a map: a small child widget of
// the map placed with its centre on the annotation's point, moved by
// `centerOffset`. The map takes every mouse event itself (the view lets
// them through) and finds the view under the pointer by its frame. Views
// are reused through their reuse identifier; a view with an image and no
// drawing of its own draws the image.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/Map/QMMAnnotation.h"

#include <QImage>
#include <QPointF>
#include <QString>
#include <QWidget>

class QMXKIT_EXPORT QMMAnnotationView : public QWidget {
    Q_OBJECT
public:
    explicit QMMAnnotationView(
        const QMMAnnotationRef& annotation, const QString& reuseIdentifier, QWidget* parent = nullptr);
    ~QMMAnnotationView() override;

    const QMMAnnotationRef& annotation() const { return m_annotation; }
    virtual void setAnnotation(const QMMAnnotationRef& annotation);
    const QString& reuseIdentifier() const { return m_reuseIdentifier; }

    QPointF centerOffset() const { return m_centerOffset; }
    void setCenterOffset(const QPointF& offset) { m_centerOffset = offset; }
    // How far right of the view a callout (a popover) sits.
    QPointF rightCalloutOffset() const { return m_rightCalloutOffset; }
    void setRightCalloutOffset(const QPointF& offset) { m_rightCalloutOffset = offset; }

    QImage image() const { return m_image; }
    // Also sizes the view to the image's size in points.
    void setImage(const QImage& image);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }

    // Called before the map hands the view out again.
    virtual void prepareForReuse() { }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMMAnnotationRef m_annotation;
    QString m_reuseIdentifier;
    QPointF m_centerOffset;
    QPointF m_rightCalloutOffset;
    QImage m_image;
    bool m_selected = false;
};
