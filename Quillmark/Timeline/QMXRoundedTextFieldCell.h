#pragma once
// A text field drawn inside a rounded rectangle (radius 4); with a frame it
// also strokes that rectangle in light grey. Placed by interface layouts.

#include <QLineEdit>

class QMXRoundedTextFieldCell : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Set while the field's own drawing is rendered into the layer.
    bool m_renderingLayer = false;
};
