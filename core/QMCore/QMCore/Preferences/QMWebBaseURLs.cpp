/*
 * Parses the production address once, strictly, and returns shared references to both values.
 */
#include "QMCore/Preferences/QMWebBaseURLs.h"

const QUrl& QMWebBaseURLs::productionURL()
{
    static const QUrl url(QMProductionWebBaseURLString, QUrl::StrictMode);
    return url;
}

const QString& QMWebBaseURLs::legacyServerDomain() { return QMLegacyServerDomain; }
