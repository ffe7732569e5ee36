// Building a ZIP archive from a tree and outside files in the background, with progress and
// cancellation.
#include "core/foundation/Files/QMZipHelper.h"

#include "core/foundation/Files/QMZipFileSource.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

std::shared_ptr<QMZipHelper> QMZipHelper::create(const QUrl& sourceDirectoryURL, const QUrl& destinationURL)
{
    return std::make_shared<QMZipHelper>(Passkey {}, sourceDirectoryURL, destinationURL);
}

QMZipHelper::QMZipHelper(Passkey, QUrl sourceDirectoryURL, QUrl destinationURL)
    : m_sourceDirectoryURL(std::move(sourceDirectoryURL))
    , m_destinationURL(std::move(destinationURL))
{
}

QUrl QMZipHelper::sourceDirectoryURL() const
{
    std::lock_guard lock(m_mutex);
    return m_sourceDirectoryURL;
}

void QMZipHelper::setSourceDirectoryURL(const QUrl& url)
{
    std::lock_guard lock(m_mutex);
    m_sourceDirectoryURL = url;
}

QUrl QMZipHelper::destinationURL() const
{
    std::lock_guard lock(m_mutex);
    return m_destinationURL;
}

void QMZipHelper::setDestinationURL(const QUrl& url)
{
    std::lock_guard lock(m_mutex);
    m_destinationURL = url;
}

QHash<QString, QSet<QUrl>> QMZipHelper::externalFileURLs() const
{
    std::lock_guard lock(m_mutex);
    return m_externalFileURLs;
}

void QMZipHelper::setExternalFileURLs(const QHash<QString, QSet<QUrl>>& urls)
{
    std::lock_guard lock(m_mutex);
    m_externalFileURLs = urls;
}

bool QMZipHelper::overwritesExistingFile() const
{
    std::lock_guard lock(m_mutex);
    return m_overwritesExistingFile;
}

void QMZipHelper::setOverwritesExistingFile(bool overwrites)
{
    std::lock_guard lock(m_mutex);
    m_overwritesExistingFile = overwrites;
}

void QMZipHelper::queueExternalURL(const QUrl& url, const QString& archivePath)
{
    std::lock_guard lock(m_mutex);
    m_queuedFilesToCopy.insert(archivePath, url);
}

QMap<QString, QUrl> QMZipHelper::queuedFilesToCopy() const
{
    std::lock_guard lock(m_mutex);
    return m_queuedFilesToCopy;
}

void QMZipHelper::setProgressHandler(ProgressHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_progressHandler = std::move(handler);
}

void QMZipHelper::addCompleted()
{
    const int64_t completed = ++m_completed;
    ProgressHandler handler;
    {
        std::lock_guard lock(m_mutex);
        handler = m_progressHandler;
    }
    if (handler)
        handler(completed, m_total.load());
}

QMError QMZipHelper::stepError(QMZipHelperStep step, const QVariantMap& extra) const
{
    QVariantMap info = extra;
    info.insert(QMLocalizedDescriptionKey, QMCoreLocalizedString(QStringLiteral("Unable to make archive")));
    info.insert(QMZipHelperFailureReasonKey,
        QMCoreLocalizedString(QStringLiteral("Error code: %i"))
            .replace(QStringLiteral("%i"), QString::number(int(step))));
    return QMError(QMZipHelperErrorDomain, QMZipHelperFailedCode, info);
}

namespace {

// `wanted`, or when an entry of that name is already in the archive the
// first free "<stem>-<n><extension>" from n = 2 ("photos/x.jpg" becomes
// "photos/x-2.jpg"), so a second file of the same name never replaces the
// first.
QByteArray freeArchiveEntryName(zip_t* archive, const QString& wanted)
{
    QByteArray name = wanted.toUtf8();
    if (zip_name_locate(archive, name.constData(), 0) < 0)
        return name;
    const qsizetype slash = wanted.lastIndexOf(QLatin1Char('/'));
    qsizetype dot = wanted.lastIndexOf(QLatin1Char('.'));
    if (dot <= slash + 1) // no extension, or a name that only starts with a dot
        dot = wanted.size();
    const QString stem = wanted.left(dot);
    const QString extension = wanted.mid(dot);
    for (int number = 2;; ++number) {
        name = (stem + QLatin1Char('-') + QString::number(number) + extension).toUtf8();
        if (zip_name_locate(archive, name.constData(), 0) < 0)
            return name;
    }
}

// Adds the regular file at `path` under `entryName`, or under the next free
// name when that is taken. Specials (FIFOs, devices, sockets) are never
// opened; the file's bytes are read when the archive is written.
QMZipFileKind addRegularFileToArchive(zip_t* archive, const QString& path, const QString& entryName)
{
    QMZipFileSourceResult made = QMZipRegularFileSource(archive, path);
    if (made.kind != QMZipFileKind::Regular)
        return made.kind;
    const QByteArray name = freeArchiveEntryName(archive, entryName);
    if (zip_file_add(archive, name.constData(), made.source, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(made.source);
        return QMZipFileKind::Unreadable;
    }
    const QString used = QString::fromUtf8(name);
    if (used != entryName)
        QMLogWarn("Archive entry [%@] is taken; adding [%@] as [%@].", entryName, path, used);
    return QMZipFileKind::Regular;
}

} // namespace

bool QMZipHelperWroteArchive(const std::optional<QMError>& error)
{
    return !error
        || (error->domain() == QMZipHelperErrorDomain && error->userInfo().contains(QMZipHelperSkippedFilesKey));
}

void QMZipHelper::skipFile(const QString& path, QMZipFileKind kind)
{
    if (kind == QMZipFileKind::NotRegular)
        QMLogWarn("Skipping [%@]: not a regular file or folder.", path);
    else
        QMLogWarn("Unable to copy file [%@] to export.", path);
    std::lock_guard lock(m_mutex);
    m_skippedFiles.append(path);
}

void QMZipHelper::commenceZipping(Completion completion)
{
    int64_t total = 1;
    {
        std::lock_guard lock(m_mutex);
        for (const QSet<QUrl>& urls : std::as_const(m_externalFileURLs))
            total += urls.size();
        total += m_queuedFilesToCopy.size();
    }
    m_total.store(total);

    // A short-lived worker thread of its own rather than a pool thread: the
    // archive library's random source keeps per-thread state that is only
    // released when the thread ends.
    auto self = shared_from_this();
    std::thread([self, completion = std::move(completion)] {
        ::setpriority(PRIO_PROCESS, ::gettid(), 10); // low priority for this thread only

        const QString destination = self->destinationURL().toLocalFile();
        const QString source = self->sourceDirectoryURL().toLocalFile();

        const QFileInfo existing(destination);
        if (existing.exists() || existing.isSymLink()) {
            if (!self->overwritesExistingFile()) {
                completion(QMError(QMZipHelperErrorDomain, QMZipHelperFailedCode));
                return;
            }
            if (::unlink(QFile::encodeName(destination).constData()) != 0) {
                completion(QMError::fromErrno(errno, destination));
                return;
            }
        }

        // The archive file is only created when it is closed; a destination
        // that cannot be written is told now.
        const QByteArray folder = QFile::encodeName(QFileInfo(destination).absolutePath());
        if (::access(folder.constData(), W_OK | X_OK) != 0) {
            completion(self->stepError(QMZipHelperStep::OpeningArchive));
            return;
        }
        int errorCode = 0;
        zip_t* archive = zip_open(QFile::encodeName(destination).constData(), ZIP_CREATE | ZIP_EXCL, &errorCode);
        if (!archive) {
            completion(self->stepError(QMZipHelperStep::OpeningArchive));
            return;
        }

        if (!self->copyContentsOfDirectory(source, archive) || !self->moveExternalFilesIntoArchive(archive)) {
            zip_discard(archive);
            completion(self->stepError(QMZipHelperStep::AddingFiles));
            return;
        }

        // An archive without entries is not written by libzip; an empty
        // export still yields a valid (empty) archive file.
        const bool empty = zip_get_num_entries(archive, 0) == 0;
        if (zip_close(archive) != 0) {
            // The system's reason (a full disk above all) is what the person
            // can act on; libzip has removed its half-written file.
            zip_error_t* failure = zip_get_error(archive);
            const int systemCode = zip_error_system_type(failure) == ZIP_ET_SYS ? zip_error_code_system(failure) : 0;
            zip_discard(archive);
            if (systemCode == ENOSPC || systemCode == EDQUOT) {
                completion(QMError::fromErrno(systemCode, QFileInfo(destination).absolutePath()));
                return;
            }
            completion(self->stepError(QMZipHelperStep::ClosingArchive));
            return;
        }
        if (empty) {
            static const char emptyArchive[22] = { 'P', 'K', 5, 6 };
            QFile file(destination);
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)
                || file.write(emptyArchive, sizeof emptyArchive) != qint64(sizeof emptyArchive)) {
                completion(self->stepError(QMZipHelperStep::ClosingArchive));
                return;
            }
        }

        QStringList skipped;
        {
            std::lock_guard lock(self->m_mutex);
            skipped = self->m_skippedFiles;
        }
        if (!skipped.isEmpty()) {
            completion(self->stepError(QMZipHelperStep::SkippedFiles, { { QMZipHelperSkippedFilesKey, skipped } }));
            return;
        }
        completion(std::nullopt);
    }).detach();
}

bool QMZipHelper::copyContentsOfDirectory(const QString& sourcePath, zip_t* archive)
{
    QStringList relativePaths;
    const QDir root(sourcePath);
    QDirIterator walker(sourcePath, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (walker.hasNext())
        relativePaths.append(root.relativeFilePath(walker.next()));
    relativePaths.sort();

    for (const QString& relative : std::as_const(relativePaths)) {
        if (isCancelled())
            return false;
        const QString path = root.filePath(relative);
        if (QFileInfo(path).isDir())
            continue;
        const QMZipFileKind kind = addRegularFileToArchive(archive, path, relative);
        if (kind == QMZipFileKind::NotRegular)
            skipFile(path, kind);
        else if (kind != QMZipFileKind::Regular)
            return false;
    }
    addCompleted();
    return true;
}

bool QMZipHelper::moveExternalFilesIntoArchive(zip_t* archive)
{
    // In a fixed order, so that which of two same-named files keeps the plain
    // name does not change from run to run.
    const QHash<QString, QSet<QUrl>> external = externalFileURLs();
    QStringList folders = external.keys();
    folders.sort();
    for (const QString& folder : std::as_const(folders)) {
        QList<QUrl> urls = external.value(folder).values();
        std::sort(
            urls.begin(), urls.end(), [](const QUrl& a, const QUrl& b) { return a.toLocalFile() < b.toLocalFile(); });
        for (const QUrl& url : std::as_const(urls)) {
            if (isCancelled())
                return false;
            const QString path = url.toLocalFile();
            const QString entry = QStringLiteral("%1/%2").arg(folder, url.fileName());
            const QMZipFileKind kind = addRegularFileToArchive(archive, path, entry);
            if (kind != QMZipFileKind::Regular)
                skipFile(path, kind);
            addCompleted();
        }
    }

    const QMap<QString, QUrl> queued = queuedFilesToCopy();
    for (auto item = queued.cbegin(); item != queued.cend(); ++item) {
        if (isCancelled())
            return false;
        const QString path = item.value().toLocalFile();
        const QMZipFileKind kind = addRegularFileToArchive(archive, path, item.key());
        if (kind != QMZipFileKind::Regular)
            skipFile(path, kind);
        addCompleted();
    }
    return true;
}
