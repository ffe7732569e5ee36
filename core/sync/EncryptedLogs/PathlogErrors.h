#pragma once
// The analytics package's error domain, which the encrypted-log uploads
// share: the codes of the event checks and the analytics service, and the
// upload's own (an upload's HTTP error carries the status as its code).
// Logs and the analytics service read these values, so they stay.

#include "core/model/HTTP/QMHTTPStatus.h"
#include "platform/foundation/QMError.h"

#include <QString>

enum PathlogErrorCode : int;
inline const QMErrorDomainOf<PathlogErrorCode> PathlogErrorDomain = QStringLiteral("PathlogErrorDomain");
// The name the encrypted-log code knows the domain by.
inline const QMErrorDomainOf<PathlogErrorCode>& EventLoggingFileUploadErrorDomain = PathlogErrorDomain;

enum PathlogErrorCode : int {
    PathlogErrorEventNameEmpty = 0,
    PathlogErrorEventNameDash = 1,
    PathlogErrorEventNameWhitespace = 2,
    PathlogErrorEventNamePattern = 3,
    PathlogErrorCustomPropertyKeyType = 4,
    PathlogErrorCustomPropertyKeyPattern = 5,
    PathlogErrorUserPropertyKeyType = 6,
    PathlogErrorUserPropertyKeyPattern = 7,
    PathlogErrorDevicePropertyKeyType = 8,
    PathlogErrorDevicePropertyKeyPattern = 9,
    PathlogErrorInvalidResponse = 10,
    PathlogErrorInvalidHTTPResponse = 11,
};

// The upload's codes besides HTTP statuses.
enum EventLoggingFileUploadErrorCode : int {
    EventLoggingFileMissing = 12,
    EventLoggingCancelledByDelegate = 13,
};
template <> inline constexpr bool QMErrorCodeBelongsTo<EventLoggingFileUploadErrorCode, PathlogErrorCode> = true;
template <> inline constexpr bool QMErrorCodeBelongsTo<QMHTTPStatusCode, PathlogErrorCode> = true;
