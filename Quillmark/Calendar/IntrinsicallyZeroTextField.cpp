// A label that takes no room while it shows nothing.
#include "Quillmark/Calendar/IntrinsicallyZeroTextField.h"

QSize IntrinsicallyZeroTextField::sizeHint() const
{
    return text().isEmpty() ? QSize(0, 0) : QLabel::sizeHint();
}

QSize IntrinsicallyZeroTextField::minimumSizeHint() const
{
    return text().isEmpty() ? QSize(0, 0) : QLabel::minimumSizeHint();
}
