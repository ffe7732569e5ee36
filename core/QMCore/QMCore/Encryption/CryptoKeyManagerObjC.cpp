#include "QMCore/Encryption/CryptoKeyManagerObjC.h"

#include "QMCore/Logging/QMLog.h"

#include "platform/foundation/Container.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>

namespace {

std::mutex g_folderLock;
QString g_folder;

bool belongsToJournal(const QString& fileName, const QString& journalID)
{
    return fileName == journalID || fileName.startsWith(journalID + QLatin1Char('.'));
}

} // namespace

QString CryptoKeyManagerObjC::keyStoreFolder()
{
    {
        const std::lock_guard lock(g_folderLock);
        if (!g_folder.isEmpty())
            return g_folder;
    }
    const QMResult<QString> root = platform::Container::root(false);
    if (!root)
        return {};
    return QDir(*root).filePath(QStringLiteral("Journal Keys"));
}

void CryptoKeyManagerObjC::setKeyStoreFolder(const QString& path)
{
    const std::lock_guard lock(g_folderLock);
    g_folder = path;
}

void CryptoKeyManagerObjC::deleteKeysForJournalID(const QString& journalID)
{
    if (journalID.isEmpty())
        return;
    QMLogInfo("Deleting crypto key for %@", journalID);
    const QString folder = keyStoreFolder();
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!belongsToJournal(name, journalID))
            continue;
        QFile file(dir.filePath(name));
        if (!file.remove())
            QMLogError("Unable to remove crypto key file %@: %@", name, file.errorString());
    }
}
