#pragma once
// Base addresses of the sync web service: the three servers a build knows
// (production, staging, a developer's tunnel), the bare legacy server domain
// that older installations stored in place of an address, and the account
// web pages, which always live on the production site.

#include "qmcorefoundation_export.h"
#include <QString>
#include <QUrl>

// The configured values (one place each); build settings, not user input.
inline const QString QMProductionWebBaseURLString = QStringLiteral("https://api.quillmark.app");
inline const QString QMStagingWebBaseURLString = QStringLiteral("https://staging-api.quillmark.app");
inline const QString QMTunnelWebBaseURLString = QStringLiteral("https://quillmark-dev.ngrok.io");
inline const QString QMLegacyServerDomain = QStringLiteral("quillmarkapp.com");

class QMCOREFOUNDATION_EXPORT QMWebBaseURLs {
public:
    // Each built once from its text above; never empty.
    static const QUrl& productionURL();
    static const QUrl& stagingURL();
    static const QUrl& ngrokURL();
    // A bare domain name, compared as a whole string (not as a URL).
    static const QString& legacyServerDomain();
};

// The account web site's pages. They never follow the server chosen in the
// preferences: accounts are managed on the production site only.
class QMCOREFOUNDATION_EXPORT QMWebConstants {
public:
    static const QUrl& accountHomeURL();
    // accountHomeURL followed by "/recover".
    static const QUrl& forgotPasswordURL();
    // accountHomeURL followed by "/signup".
    static const QUrl& createAccountURL();
};
