// Making each test program's temporary home and exporting it as QUILLMARK_HOME.
#include "platform/testsupport/TestHome.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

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
    // A death test's child runs in the same home and counts from zero again:
    // a name already taken, by this process or another, is passed over, so
    // no two calls share a directory.
    static std::atomic<int> counter { 0 };
    const QDir home(testHome());
    if (!QDir().mkpath(home.path()))
        throw std::runtime_error("cannot create the test home");
    for (int tries = 0; tries < 100000; ++tries) {
        const QString path = home.filePath(QStringLiteral("scratch-%1-%2").arg(label).arg(counter++));
        if (QDir().mkdir(path))
            return path;
        if (!QFileInfo::exists(path))
            break;
    }
    throw std::runtime_error("cannot create scratch directory");
}

} // namespace testsupport
