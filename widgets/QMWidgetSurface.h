#pragma once
// The ground of a widget's view or of one of its parts: a colour filling
// it, optionally a picture over that colour scaled to cover it with its
// aspect ratio kept (the part cuts what overflows), optionally blurred.
//
// Main thread only.

#include "qmwidgets_export.h"
#include <QColor>
#include <QPixmap>
#include <QWidget>

class QMWIDGETS_TESTING_EXPORT QMWidgetSurface : public QWidget {
    Q_OBJECT
public:
    explicit QMWidgetSurface(const QColor& color, QWidget* parent = nullptr);

    const QColor& color() const { return m_color; }
    void setColor(const QColor& color);
    const QPixmap& picture() const { return m_picture; }
    // `blurRadius` in points; 0 draws the picture sharp.
    void setPicture(const QPixmap& picture, double blurRadius = 0);
    double blurRadius() const { return m_blurRadius; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QColor m_color;
    QPixmap m_picture;
    QPixmap m_drawn; // the picture as drawn at the current size
    double m_blurRadius = 0;
};
