// The sync service's production, staging and tunnel addresses, the legacy domain, and the account
// pages' addresses.
#include "core/foundation/Preferences/QMWebBaseURLs.h"

namespace {

QUrl accountPage(const QString& path)
{
    QUrl url = QMWebBaseURLs::productionURL();
    url.setPath(path);
    return url;
}

} // namespace

// Function-local statics: built once, safe under concurrent first use.
const QUrl& QMWebBaseURLs::productionURL()
{
    static const QUrl url(QMProductionWebBaseURLString, QUrl::StrictMode);
    return url;
}

const QUrl& QMWebBaseURLs::stagingURL()
{
    static const QUrl url(QMStagingWebBaseURLString, QUrl::StrictMode);
    return url;
}

const QUrl& QMWebBaseURLs::ngrokURL()
{
    static const QUrl url(QMTunnelWebBaseURLString, QUrl::StrictMode);
    return url;
}

const QString& QMWebBaseURLs::legacyServerDomain()
{
    return QMLegacyServerDomain;
}

const QUrl& QMWebConstants::accountHomeURL()
{
    return QMWebBaseURLs::productionURL();
}

const QUrl& QMWebConstants::forgotPasswordURL()
{
    static const QUrl url = accountPage(QStringLiteral("/recover"));
    return url;
}

const QUrl& QMWebConstants::createAccountURL()
{
    static const QUrl url = accountPage(QStringLiteral("/signup"));
    return url;
}
