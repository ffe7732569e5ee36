// One service's status value: its nine cases and payloads, fatal errors, equality and description.
#include "core/sync/NetServices/Status/QMNetServicesStatusValue.h"

#include "core/sync/NetServices/Sessions/QMURLSession.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/sync/WebClient/QMHTTPErrors.h"

#include <QStringList>

// Like the other factories, sets only the payload its kind uses and leaves the rest at the
// defaults. Without a date the status is idle with no known last update, which the detailed text
// leaves blank.
QMNetServicesStatusValue QMNetServicesStatusValue::idle(std::optional<QDateTime> lastUpdate)
{
    QMNetServicesStatusValue value;
    value.m_kind = Kind::idle;
    value.m_date = std::move(lastUpdate);
    return value;
}

QMNetServicesStatusValue QMNetServicesStatusValue::uploading(int count)
{
    QMNetServicesStatusValue value;
    value.m_kind = Kind::uploading;
    value.m_count = count;
    return value;
}

QMNetServicesStatusValue QMNetServicesStatusValue::error(const QMError& error)
{
    QMNetServicesStatusValue value;
    value.m_kind = Kind::error;
    value.m_error = error;
    return value;
}

QMNetServicesStatusValue QMNetServicesStatusValue::paused(const QDateTime& until)
{
    QMNetServicesStatusValue value;
    value.m_kind = Kind::paused;
    value.m_date = until;
    return value;
}

// A kind that has a payload gets none here: of(Kind::error) holds no error, is not fatal, and is
// described as "Error(, 0)".
QMNetServicesStatusValue QMNetServicesStatusValue::of(Kind kind)
{
    QMNetServicesStatusValue value;
    value.m_kind = kind;
    return value;
}

bool QMNetServicesStatusValue::operator==(const QMNetServicesStatusValue& other) const
{
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::idle:
    case Kind::paused:
        // Optionals are compared, so two undated values are equal, and a dated one differs from an
        // undated one.
        return m_date == other.m_date;
    case Kind::uploading:
        return m_count == other.m_count;
    case Kind::error:
        // An error value is not even equal to itself, so equality cannot be used to look one up.
        return false;
    default:
        return true;
    }
}

bool QMNetServicesStatusValue::isFatalError() const
{
    if (m_kind != Kind::error || !m_error)
        return false;
    const QMError& e = *m_error;
    // A sync error outside this list is not settled yet; it goes on to the domain tests below.
    if (const std::optional<QMSyncError> sync = QMSyncErrorFromError(e)) {
        switch (*sync) {
        case QMSyncError::unavailable:
        case QMSyncError::notSignedIn:
        case QMSyncError::failedToStart:
        case QMSyncError::credentialsProblem:
        case QMSyncError::encryptionKeyNotFound:
        case QMSyncError::masterKeyRequired:
            return true;
        default:
            break;
        }
    }
    if (e.is(QMURLErrorDomain, QMURLErrorNotConnectedToInternet))
        return true;
    // Rejected credentials count in both domains, while client-side codes count for the web domain
    // alone. An HTTP 401 is therefore fatal, and an HTTP 500 is not.
    const bool httpOrWeb = e.domain() == QMHTTPErrorDomain || e.domain() == QMWebErrorDomain;
    if (httpOrWeb && (e.code() == QMHTTPStatusUnauthorized || e.code() == QMHTTPStatusForbidden))
        return true;
    return e.domain() == QMWebErrorDomain && QMWebErrorCodeIsClientSide(e.code());
}

// Fixed English text for logs, not localized; `now` matters only to a dated idle status, whose age
// it sets.
QString QMNetServicesStatusValue::description(const QDateTime& now) const
{
    switch (m_kind) {
    case Kind::idle: {
        if (!m_date)
            return QStringLiteral("Idle");
        // Hours and minutes, abbreviated, zero units left out ("1h 5m",
        // "2h", "0m").
        const qint64 minutes = std::max<qint64>(0, m_date->secsTo(now)) / 60;
        QStringList units;
        if (minutes >= 60)
            units.append(QStringLiteral("%1h").arg(minutes / 60));
        // 65 minutes give 65 / 60 = 1 and 65 % 60 = 5, so "1h 5m"; 120 leave no remainder and give
        // "2h". The isEmpty() test keeps "0m" for ages under a minute, which would otherwise leave
        // the brackets empty.
        if (minutes % 60 != 0 || units.isEmpty())
            units.append(QStringLiteral("%1m").arg(minutes % 60));
        return QStringLiteral("Idle(") + units.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    case Kind::uploading:
        return QStringLiteral("Uploading %1").arg(m_count);
    case Kind::error:
        return QStringLiteral("Error(%1, %2)")
            .arg(m_error ? m_error->domain() : QString())
            .arg(m_error ? m_error->code() : 0);
    case Kind::paused:
        return QStringLiteral("Paused until ") + (m_date ? m_date->toString() : QString());
    case Kind::checking:
        return QStringLiteral("Checking");
    case Kind::active:
        return QStringLiteral("Active");
    case Kind::disabled:
        return QStringLiteral("Disabled");
    case Kind::pending:
        return QStringLiteral("Pending");
    case Kind::unknown:
        return QStringLiteral("Unknown");
    }
    return QStringLiteral("Unknown");
}
