#pragma once
// The background of the key import window: its colour everywhere except a
// rounded hole (one point rounder than the scanner's own frame) around the
// view it is given, while that view is shown.
//
// Main thread only.

#include "qmxkit_export.h"
#include <QColor>
#include <QPointer>
#include <QWidget>

class QMXKIT_TESTING_EXPORT QRBorderView : public QWidget {
    Q_OBJECT
public:
    explicit QRBorderView(QWidget* parent = nullptr);

    QWidget* transparentRectView() const { return m_transparentRectView; }
    void setTransparentRectView(QWidget* view);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);

    // The painted area: the bounds less the hole, when there is one.
    QPainterPath backgroundPath() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> m_transparentRectView;
    QColor m_backgroundColor;
};
