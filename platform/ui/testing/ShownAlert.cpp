// Finding a shown alert by its object name, for window tests.
#include "platform/ui/testing/ShownAlert.h"

#include "platform/ui/Alert.h"

#include <QApplication>

namespace platform::uitest {

platform::Alert* shownAlert(const QString& objectName)
{
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* alert = qobject_cast<platform::Alert*>(widget);
            alert && alert->isVisible() && alert->objectName() == objectName)
            return alert;
    }
    return nullptr;
}

} // namespace platform::uitest
