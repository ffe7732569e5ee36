#include "QMXKit/Foundation/QMXTarget.h"

#include <QCoreApplication>

QMXTarget QMXTargets::forExecutablePath(const QString& path)
{
    if (path.isEmpty())
        return QMXTarget::unknown;
    if (path.contains(QLatin1String("quillmark agent")))
        return QMXTarget::agent;
    if (path.contains(QLatin1String("Quillmark Share Extension")))
        return QMXTarget::share;
    if (path.contains(QLatin1String("Quillmark Safari Extension")))
        return QMXTarget::safari;
    return QMXTarget::mac;
}

QMXTarget QMXTargets::current()
{
    return forExecutablePath(QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString());
}
