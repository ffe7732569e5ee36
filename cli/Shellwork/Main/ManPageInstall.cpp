#include "Shellwork/Main/ManPageInstall.h"

#include "QMXKit/Logging/QMXLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace shellwork {

void installManPageIfNeeded(const QString& source, const QString& destination)
{
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.isFile())
        return;
    const QFileInfo destinationInfo(destination);
    if (destinationInfo.exists() && destinationInfo.size() == sourceInfo.size())
        return;
    // Without the folder the copy cannot land; trying costs a synced copy
    // into a temporary file at every start.
    if (!destinationInfo.absoluteDir().exists())
        return;
    QFile::remove(destination);
    QFile copy(source);
    if (!copy.copy(destination)) {
        QMXLogVerbose("%@", QStringLiteral("Could not copy man page from (%1) to (%2) due to error %3.")
                                .arg(source, destination, copy.errorString()));
    }
}

} // namespace shellwork
