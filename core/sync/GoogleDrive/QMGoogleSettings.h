#pragma once
// Where the Google sign-in and Drive live, and who we are to them. Each is a
// setting of the standard defaults, read on every call, with the product's
// value as default; tests point them at a server of their own.
//   QMGoogleAuthorizationURL  the OAuth authorization endpoint
//   QMGoogleTokenURL          the OAuth token endpoint
//   QMGoogleDriveURL          the Drive REST API root (no path)
//   QMGoogleOAuthClientID     the OAuth client identifier
//   QMGoogleDriveAPIKey       the API key sent as `key`; empty: not sent

#include <QString>
#include <QUrl>

namespace QMGoogleSettings {

QUrl authorizationURL();
QUrl tokenURL();
QUrl driveURL();
QString clientID();
QString driveAPIKey();
// The Drive application-data scope.
QString driveAppDataScope();

} // namespace QMGoogleSettings
