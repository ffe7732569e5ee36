// Whether a debugger or other tracer is attached to the current process.
#include "core/foundation/Support/QMDebuggerIsAttached.h"

#include <QFile>

long long QMTracerPidFromProcessStatus(const QByteArray& status)
{
    for (const QByteArray& line : status.split('\n')) {
        if (!line.startsWith("TracerPid:"))
            continue;
        bool ok = false;
        const long long pid = line.mid(int(qstrlen("TracerPid:"))).trimmed().toLongLong(&ok);
        return ok ? pid : 0;
    }
    return 0;
}

bool QMDebuggerIsAttached()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    return QMTracerPidFromProcessStatus(status.readAll()) != 0;
}
