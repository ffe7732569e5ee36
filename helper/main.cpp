// QuillmarkAgent: starts usage analytics and exits cleanly until the rest of its subsystem is built.
#include "QMCore/Analytics/QMEventTrackingStart.h"
#include "QMCore/Logging/QMQtMessages.h"

int main()
{
    QMInstallQtMessageHandler();
    QMStartEventTracking();
    return 0;
}
