#pragma once
// The one check a raw reply of the sync server's web interface passes
// before its caller (the web client, the key management) reads the body:
// an HTTP reply goes through the shared default web error filter, whose
// error is handed back unchanged; any other reply is a web filter error.

#include "qmcoresync_export.h"
#include "core/sync/WebClient/QMURLRequest.h"

#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QString>

enum class QMWebFilterError : int;
inline const QMErrorDomainOf<QMWebFilterError> QMWebFilterErrorDomain = QStringLiteral("QMCore.QMWebFilterError");

// The codes of QMWebFilterErrorDomain; such errors carry no user information.
enum class QMWebFilterError : int {
    nonHTTPResponse = 0,
};

QMCORESYNC_TESTING_EXPORT QMError QMWebFilterErrorMake(QMWebFilterError code);

// Success when the default filter accepts the reply (whatever the body).
QMCORESYNC_TESTING_EXPORT QMStatus QMWebErrorFilterCheckReply(const QByteArray& data, const QMURLResponse& response);
