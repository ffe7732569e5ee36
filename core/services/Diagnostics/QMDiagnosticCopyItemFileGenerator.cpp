// Copying one file or folder into the report under its last path component, warning on failure.
#include "core/services/Diagnostics/QMDiagnosticCopyItemFileGenerator.h"

#include "core/foundation/Logging/QMLog.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

bool copyLink(const QFileInfo& item, const QString& destination)
{
    return QFile::link(item.symLinkTarget(), destination);
}

bool copyItem(const QString& source, const QString& destination)
{
    const QFileInfo item(source);
    if (item.isSymLink())
        return copyLink(item, destination);
    if (!item.isDir())
        return QFile::copy(source, destination);
    if (QFileInfo::exists(destination) || !QDir().mkpath(destination))
        return false;
    bool ok = true;
    QDirIterator it(source, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        ok = copyItem(it.filePath(), destination + QLatin1Char('/') + it.fileName()) && ok;
    }
    return ok;
}

} // namespace

QString QMDiagnosticCopyItemFileGenerator::fileName() const
{
    return QFileInfo(QDir::cleanPath(m_sourceURL.toLocalFile())).fileName();
}

QMStatus QMDiagnosticCopyItemFileGenerator::generateFileAtURL(const QUrl& url)
{
    const QString source = m_sourceURL.toLocalFile();
    const QFileInfo item(source);
    if (source.isEmpty() || (!item.exists() && !item.isSymLink()) || !copyItem(source, url.toLocalFile())) {
        const QString message
            = QStringLiteral("Unable to copy item from ") + source + QStringLiteral(" to ") + url.toString();
        QMLogWarn("%@", message);
    }
    return {};
}
