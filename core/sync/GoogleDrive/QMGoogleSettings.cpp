// The sign-in and drive endpoints and client identity, each a setting read on every call with the
// product default.
#include "core/sync/GoogleDrive/QMGoogleSettings.h"

#include "platform/defaults/UserDefaults.h"

namespace {

// Resolves the endpoints and the client identity from the standard defaults, with a built-in value
// for each setting. An empty configured text counts as not set, so a default cannot be blanked out
// through the settings. Nothing is cached, so a changed setting takes effect at the next call.
QString setting(const char* key, const QString& fallback)
{
    const QString configured = platform::UserDefaults::standard().stringForKey(QString::fromLatin1(key));
    return configured.isEmpty() ? fallback : configured;
}

} // namespace

namespace QMGoogleSettings {

QUrl authorizationURL()
{
    return QUrl(setting("QMGoogleAuthorizationURL", QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth")));
}

QUrl tokenURL()
{
    return QUrl(setting("QMGoogleTokenURL", QStringLiteral("https://oauth2.googleapis.com/token")));
}

QUrl driveURL()
{
    return QUrl(setting("QMGoogleDriveURL", QStringLiteral("https://www.googleapis.com")));
}

QString clientID()
{
    return setting("QMGoogleOAuthClientID",
        QStringLiteral("917530628154-k2x9hq4zw7ne1rv6ty3pl0as8md5cbgu.apps.googleusercontent.com"));
}

QString driveAPIKey()
{
    return setting("QMGoogleDriveAPIKey", QString());
}

// Fixed, unlike its neighbours: the defaults are not consulted, so a test server has to accept
// this exact scope.
QString driveAppDataScope()
{
    return QStringLiteral("https://www.googleapis.com/auth/drive.appdata");
}

} // namespace QMGoogleSettings
