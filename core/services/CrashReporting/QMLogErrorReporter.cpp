// The log error reporter: each reported error written as one line with level, domain, code and
// description.
#include "core/services/CrashReporting/QMLogErrorReporter.h"

#include "core/foundation/Logging/QMLog.h"

void QMLogErrorReporter::recordError(const QMError& error, const QVariantMap& additionalUserInfo)
{
    QMLogError("%@", lineFor(error, additionalUserInfo));
}

QString QMLogErrorReporter::lineFor(const QMError& error, const QVariantMap& additionalUserInfo)
{
    QString message = additionalUserInfo.value(QStringLiteral("message")).toString();
    if (message.isEmpty())
        message = error.localizedDescription();
    return QStringLiteral("Reported error (%1): %2 %3: %4")
        .arg(additionalUserInfo.value(QStringLiteral("level")).toString(), error.domain(),
            QString::number(error.code()), message);
}
