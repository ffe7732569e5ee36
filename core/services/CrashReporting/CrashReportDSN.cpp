// Parsing the crash-report address into host, key and project, and the report URL it gives.
#include "core/services/CrashReporting/CrashReportDSN.h"

#include "core/model/HTTP/QMIPAddress.h"

#include <QRegularExpression>

namespace platform {

namespace {

// Callers pass fixed phrases and no piece of the address, which keeps the key out of the error
// text.
QMError malformed(const QString& reason)
{
    return QMError::withDescription(CrashReportDSNErrorDomain, CrashReportDSNMalformedError,
        QStringLiteral("The crash-report address is not usable: %1.").arg(reason));
}

} // namespace

QMResult<CrashReportDSN> CrashReportDSN::parse(const QString& text)
{
    // Blank text has its own code, so a caller can tell "not configured" from a mistyped address.
    if (text.trimmed().isEmpty())
        return QMError::withDescription(CrashReportDSNErrorDomain, CrashReportDSNEmptyError,
            QStringLiteral("No crash-report service is configured."));

    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return malformed(QStringLiteral("not an address with a host"));
    const QString scheme = url.scheme().toLower();
    if (scheme != QStringLiteral("https") && !(scheme == QStringLiteral("http") && QMIsLoopbackHost(url.host())))
        return malformed(QStringLiteral("only https is accepted"));

    // \A and \z bind the whole text; a plain $ would also match before a trailing newline.
    static const QRegularExpression keyPattern(QStringLiteral("\\A[0-9a-fA-F]{32}\\z"));
    if (!keyPattern.match(url.userName()).hasMatch() || !url.password().isEmpty())
        return malformed(QStringLiteral("the public key must be 32 hexadecimal digits"));
    // "/42" and "/42/" both capture "42"; "/a/42" and "/" are refused.
    static const QRegularExpression projectPattern(QStringLiteral("\\A/([0-9]+)/?\\z"));
    const QRegularExpressionMatch project = projectPattern.match(url.path());
    if (!project.hasMatch() || url.hasQuery() || url.hasFragment())
        return malformed(QStringLiteral("the path must be a project number"));

    // The URL is built from single parts, so the key isn't carried over in it. Without a port,
    // url.port() is -1, which setPort() takes as none. Project 42 gives the path
    // "/api/42/crash-reports".
    CrashReportDSN dsn;
    dsn.publicKey = url.userName().toLower();
    dsn.projectID = project.captured(1);
    dsn.reportURL.setScheme(scheme);
    dsn.reportURL.setHost(url.host());
    dsn.reportURL.setPort(url.port());
    dsn.reportURL.setPath(QStringLiteral("/api/%1/crash-reports").arg(dsn.projectID));
    return dsn;
}

} // namespace platform
