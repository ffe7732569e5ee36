#pragma once
// The pin of entries on a map: a pin in the colour of their journal with the
// number of entries it stands for written on its head. Without a colour of
// its own it shows #C27BD2. The map pane sets the colour (first to none)
// and the count each time it hands the view out.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/Map/QMMAnnotationView.h"

#include <QColor>
#include <QImage>

class QMXKIT_EXPORT QMXClusteredAnnotationView : public QMMAnnotationView {
    Q_OBJECT
public:
    QMXClusteredAnnotationView(
        const QMMAnnotationRef& annotation, const QString& reuseIdentifier, QWidget* parent = nullptr);
    ~QMXClusteredAnnotationView() override;

    // "map-pin-color" tinted with `color`.
    static QImage entryAnnotationImageForColor(const QColor& color);

    QColor color() const { return m_color; }
    // An invalid colour: the default.
    void setColor(const QColor& color);
    QColor defaultColor() const { return m_defaultColor; }
    QColor effectiveColor() const { return m_color.isValid() ? m_color : m_defaultColor; }
    QImage colorImage();
    qint64 entryCount() const { return m_entryCount; }
    void setEntryCount(qint64 count);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    QImage m_colorImage;
    qint64 m_entryCount = 0;
    QColor m_defaultColor;
};
