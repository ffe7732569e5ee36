// A text field posting notices when it gains and loses keyboard focus.
#include "QMXKit/Controls/NotifyingTextField.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

void NotifyingTextField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    platform::NotificationCenter::defaultCenter().post(NotifyingTextFieldWillBecomeActive, this);
}

void NotifyingTextField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    platform::NotificationCenter::defaultCenter().post(NotifyingTextFieldWillResignActive, this);
}
