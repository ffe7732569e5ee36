/*
 * Copies the production base address once and returns that shared copy.
 */
#include "QMCore/Preferences/QMWebConstants.h"

#include "QMCore/Preferences/QMWebBaseURLs.h"

const QUrl& QMWebConstants::accountHomeURL()
{
    static const QUrl url = QMWebBaseURLs::productionURL();
    return url;
}
