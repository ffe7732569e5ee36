#pragma once
// A text field drawn inside a rounded rectangle (radius 4); with a frame it
// also strokes that rectangle in light grey. Placed by interface layouts.

#include <QLineEdit>

class QMXRoundedTextFieldCell : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
