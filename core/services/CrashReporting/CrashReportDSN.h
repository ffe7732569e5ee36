#pragma once
// The crash-report service's address: "https://<public key>@<host>[:port]/<project>",
// the public key being 32 hexadecimal digits and the project a decimal number.
// Reports go to "<scheme>://<host>[:port]/api/<project>/crash-reports" with
// the key in the "X-Quillmark-Crash-Key" header.
//
// Only https is accepted, so reports (which carry the user's identity) never
// travel in the clear; plain http is allowed for loopback hosts alone (local
// test servers).

#include "qmcoreservices_export.h"
#include "platform/foundation/QMError.h"

#include <QString>
#include <QUrl>

namespace platform {

enum CrashReportDSNErrorCode : int;
inline const QMErrorDomainOf<CrashReportDSNErrorCode> CrashReportDSNErrorDomain
    = QStringLiteral("CrashReportDSNErrorDomain");
enum CrashReportDSNErrorCode : int {
    CrashReportDSNEmptyError = 1, // no service configured
    CrashReportDSNMalformedError = 2,
};

struct QMCORESERVICES_TESTING_EXPORT CrashReportDSN {
    QString publicKey;
    QString projectID;
    QUrl reportURL;

    // CrashReportDSNEmptyError or CrashReportDSNMalformedError. The error
    // text never repeats the key.
    static QMResult<CrashReportDSN> parse(const QString& text);
};

} // namespace platform
