// QMWidgetsExtension: the program starts and exits cleanly until its subsystem is built.
#include "QMCore/Logging/QMQtMessages.h"

int main()
{
    QMInstallQtMessageHandler();
    return 0;
}
