#pragma once
// The URL loading error domain and its codes: transport failures (no reply
// at all, a reply that cannot be used, a missing file) of the network layer
// and the bundle readers. The texts and numbers are the classic URL loading
// ones, which logs, crash reports and older installations carry, so they
// stay as they are.

#include "platform/foundation/QMError.h"

#include <QString>

enum QMURLErrorCode : int;
inline const QMErrorDomainOf<QMURLErrorCode> QMURLErrorDomain = QStringLiteral("NSURLErrorDomain");
// The domain's older name, kept for the callers that spell it so.
inline const QMErrorDomainOf<QMURLErrorCode>& NSURLErrorDomain = QMURLErrorDomain;

enum QMURLErrorCode : int {
    QMURLErrorUnknown = -1,
    QMURLErrorCancelled = -999,
    QMURLErrorBadURL = -1000,
    QMURLErrorTimedOut = -1001,
    QMURLErrorUnsupportedURL = -1002,
    QMURLErrorCannotConnectToHost = -1004,
    QMURLErrorNetworkConnectionLost = -1005,
    QMURLErrorNotConnectedToInternet = -1009,
    QMURLErrorBadServerResponse = -1011,
    // A bundle resource or a file to upload is not there.
    QMURLErrorFileDoesNotExist = -1100,
    NSURLErrorFileDoesNotExist = QMURLErrorFileDoesNotExist,
    // The reply's body passed the cap on what a reply may hold in memory.
    QMURLErrorDataLengthExceedsMaximum = -1103,
    QMURLErrorSecureConnectionFailed = -1200,
    QMURLErrorServerCertificateUntrusted = -1202,
};
