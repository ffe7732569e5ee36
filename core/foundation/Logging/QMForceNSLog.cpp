// A line written straight to standard error, past the logging framework.
#include "core/foundation/Logging/QMForceNSLog.h"

#include <cstdio>

void QMForceNSLog(const QString& errors)
{
    const QByteArray line = QStringLiteral("Error loading font(s), errors: (%1)\n").arg(errors).toUtf8();
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
    std::fflush(stderr);
}
