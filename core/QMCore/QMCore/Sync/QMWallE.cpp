#include "QMCore/Sync/QMWallE.h"

#include "QMCore/Files/QMTemporaryPaths.h"
#include "QMCore/Logging/QMLog.h"
#include "QMCore/Timing/QMTestingProcess.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QFile>
#include <QFileInfo>

void QMWallE::collectExistingTempFiles()
{
    if (isTestingProcess())
        return;
    QMLogInfo("Collecting all Quillmark_*.tmp files");
    platform::DispatchQueue::global(platform::QualityOfService::Utility).async([] { deleteQuillmarkTempFiles(); });
}

int QMWallE::deleteQuillmarkTempFiles()
{
    int deleted = 0;
    const std::optional<QList<QUrl>> entries = existingQuillmarkTempFiles();
    if (!entries)
        return 0;
    for (const QUrl& url : *entries) {
        const QString name = QFileInfo(url.toLocalFile()).fileName();
        if (name.startsWith(QStringLiteral("Quillmark_")) && name.endsWith(QStringLiteral(".tmp")) &&
            QFile::remove(url.toLocalFile()))
            ++deleted;
    }
    return deleted;
}
