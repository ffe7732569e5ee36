// Key files of earlier versions, kept in each program's own folder, move into
// the shared container so the helper and the extensions find them too.

#include "core/sync/Encryption/KeyStore/CryptoKeyManager.h"
#include "core/foundation/Logging/QMLog.h"

#include "platform/foundation/Files/FolderMove.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

bool sameBytes(const QString& first, const QString& second)
{
    QFile a(first);
    QFile b(second);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size())
        return false;
    return a.readAll() == b.readAll();
}

} // namespace

QString CryptoKeyManager::perProgramKeyDirectory()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return base.isEmpty() ? QString() : QDir(base).filePath(QStringLiteral("SyncKeys"));
}

void CryptoKeyManager::moveKeyFiles(const QString& from, const QString& to)
{
    if (from.isEmpty() || to.isEmpty() || !QFileInfo(from).isDir())
        return;
    if (QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath())
        return;
    if (const QMStatus moved = platform::moveFolderContents(from, to); !moved)
        QMLogWarn("Unable to move the sync keys from %@ to %@: %@", from, to, moved.error().description());
    // What stayed behind is a key the container already has.
    QDir old(from);
    for (const QFileInfo& left : old.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString kept = QDir(to).filePath(left.fileName());
        if (QFileInfo::exists(kept) && sameBytes(left.filePath(), kept))
            QFile::remove(left.filePath());
        else
            QMLogWarn("The sync key %@ differs from the one in the shared container and was left where it is",
                left.filePath());
    }
    old.rmdir(from);
    clearCaches();
}
