// Which kind of process the kit runs in, told from the executable's path in /proc/self/exe.
#include "QMXKit/Foundation/QMXTarget.h"

#include <QFile>

#include <climits>
#include <unistd.h>

namespace {

// Sorts a process by the path of its executable. QMXTargets::current() reads that path through
// executablePath() and hands it to forExecutablePath(), which tries a fixed table of keys in order
// and falls back to mac when no row matches. Nothing is cached between calls. A failed read
// travels as an empty path and so ends as unknown, not as mac.
struct TargetKey {
    const char* bundleKey;
    const char* programName;
    QMXTarget target;
};

constexpr TargetKey kTargetKeys[] = {
    { "quillmark agent", "QuillmarkAgent", QMXTarget::agent },
    { "Quillmark Share Extension", "Quillmark_Share_Extension", QMXTarget::share },
    { "Quillmark Safari Extension", "Quillmark_Safari_Extension", QMXTarget::safari },
};

} // namespace

QMXTarget QMXTargets::forExecutablePath(const QString& path)
{
    if (path.isEmpty())
        return QMXTarget::unknown;
    // Text after the last slash, so a folder named QuillmarkAgent doesn't match programName.
    const QString fileName = path.section(QLatin1Char('/'), -1);
    for (const TargetKey& key : kTargetKeys) {
        if (path.contains(QLatin1String(key.bundleKey)) || fileName == QLatin1String(key.programName))
            return key.target;
    }
    return QMXTarget::mac;
}

QString QMXTargets::executablePath()
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer));
    // readlink cuts a long path silently and adds no terminator, so a full buffer counts as
    // failure.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof(buffer))
        return {};
    QString path = QFile::decodeName(QByteArray(buffer, static_cast<qsizetype>(length)));
    // A program replaced on disk while running reads back with this suffix.
    const QLatin1String deleted(" (deleted)");
    if (path.endsWith(deleted))
        path.chop(deleted.size());
    return path;
}

QMXTarget QMXTargets::current()
{
    return forExecutablePath(executablePath());
}
