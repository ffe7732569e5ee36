// Finding the framework bundle's folder from the loaded libShellwork.so, with its Info.plist and
// Resources/.
#include "Shellwork/Arguments/ShellworkBundle.h"

#include "platform/foundation/Archives/PropertyList.h"

#include <QFileInfo>

#include <dlfcn.h>

namespace shellwork {

QString shellworkBundlePath()
{
    Dl_info info {};
    if (::dladdr(reinterpret_cast<const void*>(&shellworkBundlePath), &info) == 0 || !info.dli_fname)
        return {};
    // Loaded through /proc/self/fd/N by the launcher: that link names the real file.
    return QFileInfo(QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath()).absolutePath();
}

QVariantMap shellworkInfoDictionary()
{
    const QMResult<QVariant> read
        = platform::PropertyList::readFile(shellworkBundlePath() + QStringLiteral("/Info.plist"));
    if (!read)
        return {};
    return read->toMap();
}

QString shellworkResourcePath(const QString& fileName)
{
    return shellworkBundlePath() + QStringLiteral("/Resources/") + fileName;
}

} // namespace shellwork
