// Writing "filesizes.plist": a dictionary tree per listed folder with file and folder size records.
#include "core/services/Diagnostics/QMDiagnosticFileStatisticsGenerator.h"

#include "core/services/Diagnostics/QMDiagnosticFileSize.h"

#include "platform/foundation/Archives/PropertyList.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <map>

namespace {

const QString kFolderRecordKey = QStringLiteral(".");
const QString kFolderSize = QStringLiteral("Folder Size");
const QString kFileSize = QStringLiteral("File Size");
const QString kCreationDate = QStringLiteral("Creation Date");
const QString kModificationDate = QStringLiteral("Modification Date");

struct Folder {
    qint64 size = 0;
    QVariantMap files;
    std::map<QString, Folder> folders;

    QVariantMap toVariant() const
    {
        QVariantMap map = files;
        for (const auto& [name, folder] : folders)
            map.insert(name, folder.toVariant());
        map.insert(kFolderRecordKey, QVariantMap { { kFolderSize, QMDiagnosticFileSizeString(size) } });
        return map;
    }
};

// Sum of the sizes of the files directly inside `path`, hidden ones included.
qint64 shallowFilesSize(const QString& path)
{
    qint64 total = 0;
    const QFileInfoList items
        = QDir(path).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& item : items)
        total += item.size();
    return total;
}

// The folder for `components` below `root`, created (with its own size) on
// the way where missing.
Folder& folderAt(Folder& root, const QString& rootPath, const QStringList& components)
{
    Folder* folder = &root;
    QString path = rootPath;
    for (const QString& component : components) {
        path += QLatin1Char('/') + component;
        auto found = folder->folders.find(component);
        if (found == folder->folders.end()) {
            Folder created;
            created.size = shallowFilesSize(path);
            found = folder->folders.emplace(component, std::move(created)).first;
        }
        folder = &found->second;
    }
    return *folder;
}

} // namespace

QVariantMap QMDiagnosticFileStatisticsGenerator::statistics() const
{
    QVariantMap result;
    for (const QUrl& url : m_directories) {
        const QString rootPath = QDir::cleanPath(url.toLocalFile());
        const QString name = QFileInfo(rootPath).fileName();
        if (rootPath.isEmpty() || name.isEmpty())
            continue;
        Folder root;
        QDir rootDir(rootPath);
        if (QFileInfo(rootPath).isDir()) {
            QDirIterator it(rootPath, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                QDirIterator::Subdirectories);
            while (it.hasNext()) {
                it.next();
                const QFileInfo item = it.fileInfo();
                const QStringList components
                    = rootDir.relativeFilePath(item.filePath()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
                if (components.isEmpty())
                    continue;
                if (item.isDir() && !item.isSymLink()) {
                    folderAt(root, rootPath, components);
                    continue;
                }
                Folder& parent = folderAt(root, rootPath, components.mid(0, components.size() - 1));
                QVariantMap record;
                if (item.exists())
                    record.insert(kFileSize, QMDiagnosticFileSizeString(item.size()));
                if (const QDateTime created = item.birthTime(); created.isValid())
                    record.insert(kCreationDate, created);
                if (const QDateTime modified = item.lastModified(); modified.isValid())
                    record.insert(kModificationDate, modified);
                parent.files.insert(components.last(), record);
                root.size += item.size();
            }
        }
        result.insert(name, root.toVariant());
    }
    return result;
}

QMStatus QMDiagnosticFileStatisticsGenerator::generateFileAtURL(const QUrl& url)
{
    return platform::PropertyList::writeFile(url.toLocalFile(), statistics(), platform::PropertyListFormat::XML);
}
