#pragma once
// Base addresses of the sync web service, as far as the preferences need
// them: the production address that serverURL falls back to, and the bare
// legacy server domain that older installations stored in place of an
// address.

#include <QString>
#include <QUrl>

// The configured values (one place each).
inline const QString QMProductionWebBaseURLString = QStringLiteral("https://api.quillmark.app");
inline const QString QMLegacyServerDomain = QStringLiteral("quillmarkapp.com");

class QMWebBaseURLs {
public:
    // Built once from QMProductionWebBaseURLString; never empty.
    static const QUrl& productionURL();
    // A bare domain name, compared as a whole string (not as a URL).
    static const QString& legacyServerDomain();
};
