// Making each test program's temporary home and exporting it as QUILLMARK_HOME.
#include "platform/testsupport/TestHome.h"

#include <QByteArray>
#include <QDir>

#include <atomic>
#include <cstdlib>
#include <stdexcept>

namespace testsupport {

QString testHome()
{
    return QString::fromLocal8Bit(qgetenv("QUILLMARK_HOME"));
}

QString makeScratchDirectory(const QString& label)
{
    static std::atomic<int> counter { 0 };
    const QString path = QDir(testHome()).filePath(QStringLiteral("scratch-%1-%2").arg(label).arg(counter++));
    if (!QDir().mkpath(path))
        throw std::runtime_error("cannot create scratch directory");
    return path;
}

} // namespace testsupport
