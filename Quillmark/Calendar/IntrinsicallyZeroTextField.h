#pragma once
// A label that takes no room while it shows nothing, so a layout closes up
// around an empty one.
//
// Main thread only.

#include <QLabel>

class IntrinsicallyZeroTextField : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};
