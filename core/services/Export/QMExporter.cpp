// The exporter's state and its three deliveries: ZIP archive, single file
// and working folder.

#include "core/services/Export/QMExporter.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/services/Export/QMExporterError.h"
#include "core/foundation/Files/QMTemporaryPaths.h"
#include "core/foundation/Files/QMZipHelper.h"
#include "core/services/Import/QMExportMediaFolders.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMStoreStack.h"

#include "platform/dispatch/DispatchGroup.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Files/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Exports entries and delivers them as a ZIP archive, a single file or the working folder. Each
// public export call queues a block that clears the last error, runs its perform method and
// reports to the completion. Every perform method starts with prepareForExport, which resets the
// state of an earlier run, and then has exportAllEntries write the entries. The mutex covers the
// error, the progress objects and the journal names, so other threads can read them during an
// export; streams and attachments are outside it, so an exporter runs one export at a time.
constexpr qint64 kOverallUnits = 100;
// For an archive the 100 overall units are split into 15 for writing the entries and 85 for
// zipping; a single file gives all 100 to its entries.
constexpr qint64 kZipEntryUnits = 15;
constexpr qint64 kZipArchiveUnits = 85;

// An export is the plain text of the journals: a new file is the owner's
// alone, one exported again over keeps the mode its owner gave it.
mode_t exportFileMode(const QString& path)
{
    return platform::AtomicFile::permissionsToKeep(path, 0600);
}

// isDir() follows symbolic links, so without the second test a link to a folder would have the
// contents of its target deleted. The link itself is removed instead. Failures are not reported.
void removeQuietly(const QString& path)
{
    QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

} // namespace

QMExporter::QMExporter(const QList<platform::ManagedObjectID>& entryIds)
    : QMExporter(std::optional<platform::Predicate>(QMEntryQueries::predicateForEntriesInSet(entryIds)))
{
}

QMExporter::QMExporter(std::optional<platform::Predicate> predicate)
    : m_predicate(std::move(predicate))
{
    // A constructor has no status to return, so a failure is stored here and prepareForExport
    // returns it at the start of every export.
    QMResult<QUrl> directory = tempDirectoryURL();
    if (directory)
        m_stagingDirectoryURL = *directory;
    else
        m_stagingDirectoryError = directory.error();
}

QMExporter::~QMExporter() = default;

// Returns a copy made under the lock, so the caller can go through it while an export changes the
// member.
QStringList QMExporter::journalFilesCreated() const
{
    std::lock_guard lock(m_mutex);
    return m_journalFilesCreated;
}

void QMExporter::setJournalFilesCreated(const QStringList& names)
{
    std::lock_guard lock(m_mutex);
    m_journalFilesCreated = names;
}

std::optional<QMError> QMExporter::error() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

void QMExporter::setError(const std::optional<QMError>& error)
{
    std::lock_guard lock(m_mutex);
    m_error = error;
}

std::shared_ptr<QMNSProgress> QMExporter::overallProgress() const
{
    std::lock_guard lock(m_mutex);
    return m_overallProgress;
}

std::shared_ptr<QMNSProgress> QMExporter::entryExportProgress() const
{
    std::lock_guard lock(m_mutex);
    return m_entryExportProgress;
}

// Optional before an export: prepareForExport makes a progress if there is none. Calling this
// first gives the caller an object to watch from the beginning.
std::shared_ptr<QMNSProgress> QMExporter::createProgress()
{
    auto progress = std::make_shared<QMNSProgress>(kOverallUnits);
    std::lock_guard lock(m_mutex);
    m_overallProgress = progress;
    return progress;
}

// Has no effect while there is no progress, that is, before createProgress or prepareForExport has
// run.
void QMExporter::cancel()
{
    if (std::shared_ptr<QMNSProgress> progress = overallProgress())
        progress->cancel();
}

// Needs the overall progress, so it is called after prepareForExport has succeeded.
void QMExporter::startEntryProgress(qint64 pendingUnits)
{
    auto entries = std::make_shared<QMNSProgress>(0);
    // overallProgress() takes m_mutex itself, so it is asked before the lock below and not inside
    // it.
    std::shared_ptr<QMNSProgress> overall = overallProgress();
    {
        std::lock_guard lock(m_mutex);
        m_entryExportProgress = entries;
    }
    overall->addChild(entries, pendingUnits);
}

// ---- ZIP archive ----

void QMExporter::exportToZipFile(const QUrl& destination, Completion completion)
{
    // The queued block shares ownership, so the caller may drop its exporter as soon as this
    // returns. The exporter has to be held by a shared_ptr for that.
    std::shared_ptr<QMExporter> self = shared_from_this();
    platform::DispatchQueue::global(platform::QualityOfService::UserInitiated).async([self, destination, completion] {
        self->setError(std::nullopt);
        auto finish = [&](bool success) {
            if (completion)
                completion(success);
        };
        // The archive is made beside its destination and renamed over it
        // once complete: a failed or interrupted export leaves an earlier
        // archive there whole.
        const QString destinationPath = destination.toLocalFile();
        QMResult<QString> temporaryPath = platform::AtomicFile::createTemporary(destinationPath);
        if (!temporaryPath) {
            self->setError(temporaryPath.error());
            finish(false);
            return;
        }
        const QMStatus exported = self->performZipExport(QUrl::fromLocalFile(*temporaryPath));
        if (!exported) {
            // performZipExport has already removed the temporary file at this point.
            self->setError(exported.error());
            finish(false);
            return;
        }
        // The mode comes from the file still at the destination, so it is looked up before the
        // rename replaces that file.
        const QMStatus moved
            = platform::AtomicFile::commit(*temporaryPath, destinationPath, exportFileMode(destinationPath));
        if (!moved) {
            QMLogError("Problem moving file from temp %@ to final %@ destination due to error %@.", *temporaryPath,
                destinationPath, moved.error().description());
            self->setError(moved.error());
            finish(false);
            return;
        }
        finish(true);
    });
}

QMStatus QMExporter::performZipExport(const QUrl& temporaryURL)
{
    QMStatus status = prepareForExport();
    if (status) {
        startEntryProgress(kZipEntryUnits);
        std::shared_ptr<QMZipHelper> archiver = QMZipHelper::create(m_stagingDirectoryURL, temporaryURL);
        status = runArchiver(archiver);
    }
    // Runs after a failure too, so the staging folder goes in both cases. It has to follow
    // runArchiver, which returns only when the archiver is done with that folder.
    finishExport();
    if (!status)
        QFile::remove(temporaryURL.toLocalFile());
    return status;
}

QMStatus QMExporter::runArchiver(const std::shared_ptr<QMZipHelper>& archiver)
{
    auto archiveProgress = std::make_shared<QMNSProgress>(0);
    archiver->setProgressHandler([archiveProgress](int64_t completed, int64_t total) {
        archiveProgress->setTotalUnitCount(total);
        archiveProgress->setCompletedUnitCount(completed);
    });
    // The archiver's handler holds the progress, and the progress's handler refers back to the
    // archiver. A strong pointer here would close a cycle that keeps both alive.
    std::weak_ptr<QMZipHelper> weakArchiver = archiver;
    archiveProgress->setCancellationHandler([weakArchiver] {
        if (std::shared_ptr<QMZipHelper> strong = weakArchiver.lock())
            strong->cancel();
    });
    overallProgress()->addChild(archiveProgress, kZipArchiveUnits);

    // The entries come before the zipping because the archive is made from the staging folder, and
    // before the media step because exporting an entry is what registers its attachments.
    const QMStatus exported = exportAllEntries();
    if (!exported)
        return exported;

    if (!m_excludeMediaWhenZipped) {
        // Media files are passed to the archiver by URL, grouped by their archive folder, and not
        // copied into the staging folder. A kind without a folder name is left out.
        QHash<QString, QSet<QUrl>> media;
        for (const auto& [url, kind] : m_attachmentURLs) {
            const QString folder = QMExportMediaFolderForKind(kind);
            if (!folder.isEmpty())
                media[folder].insert(url);
        }
        archiver->setExternalFileURLs(media);
    }

    platform::DispatchGroup group;
    std::optional<QMError> archiveError;
    // commenceZipping reports through a callback, and waiting for it keeps archiveError, captured
    // by reference, alive until it is written. Entering has to come before the start, or wait()
    // could return at once.
    group.enter();
    archiver->commenceZipping([&archiveError, group](const std::optional<QMError>& error) {
        archiveError = error;
        group.leave();
    });
    group.wait();
    if (archiveError && QMZipHelperWroteArchive(archiveError)) {
        // Media files that could not be read are left out; the rest stands.
        QMLogWarn("Export archive written without some files: %@", archiveError->description());
        archiveError.reset();
    }
    if (archiveError)
        return *archiveError;
    return {};
}

// ---- Single file ----

void QMExporter::exportToSingleFile(const QUrl& destination, Completion completion)
{
    std::shared_ptr<QMExporter> self = shared_from_this();
    platform::DispatchQueue::global(platform::QualityOfService::UserInitiated).async([self, destination, completion] {
        self->setError(std::nullopt);
        const QMStatus exported = self->performSingleFileExport(destination);
        if (!exported) {
            QMLogError("Error exporting to single file: %@", exported.error().description());
            self->setError(exported.error());
        }
        if (completion)
            completion(exported.ok());
    });
}

QMStatus QMExporter::performSingleFileExport(const QUrl& destination)
{
    // Set for the length of this run and reset below, so that a later archive or folder export by
    // the same exporter does not find it.
    m_singleFileExportURL = destination;
    QMStatus status = prepareForExport();
    if (status) {
        startEntryProgress(kOverallUnits);
        status = exportAllEntries();
    }
    finishExport();
    m_singleFileExportURL.reset();
    // The entries went into a file beside the destination, which replaces
    // it only now that it is complete.
    const std::optional<QString> temporary = std::exchange(m_singleFileTemporaryPath, std::nullopt);
    // The path has been taken out of the member, so the next run starts without one. If there is
    // none, nothing has to be moved or removed and the status stands.
    if (temporary) {
        const QString destinationPath = destination.toLocalFile();
        if (status)
            status = platform::AtomicFile::commit(*temporary, destinationPath, exportFileMode(destinationPath));
        else
            QFile::remove(*temporary);
    }
    return status;
}

// ---- Working folder ----

void QMExporter::exportToTemporaryFolder(FolderCompletion completion)
{
    std::shared_ptr<QMExporter> self = shared_from_this();
    platform::DispatchQueue::global(platform::QualityOfService::UserInitiated).async([self, completion] {
        self->setError(std::nullopt);
        const QMStatus exported = self->performTemporaryFolderExport();
        if (!exported)
            self->setError(exported.error());
        // The folder's URL is passed on failure as well, when the folder has already been removed,
        // so a completion has to look at the success value first.
        if (completion)
            completion(exported.ok(), self->m_stagingDirectoryURL);
    });
}

// Unlike the other two deliveries, this one leaves the staging folder in place on success, for the
// caller to use. The exporter's next export empties it, so its contents have to be taken before
// then.
QMStatus QMExporter::performTemporaryFolderExport()
{
    QMStatus status = prepareForExport();
    if (status)
        status = exportAllEntries();
    if (status) {
        const QMap<QString, QUrl> media = mediaFilesByArchivePath();
        for (auto it = media.cbegin(); it != media.cend() && status; ++it) {
            QMResult<QUrl> target = stagingURL(it.key());
            if (!target) {
                status = target.error();
                break;
            }
            const QString source = it.value().toLocalFile();
            const QString destination = target->toLocalFile();
            // A hard link takes no time or space for the data, but it fails across file systems,
            // and then a copy is tried. Linked files share their data with the stored media, so
            // they must not be changed in place.
            if (::link(QFile::encodeName(source).constData(), QFile::encodeName(destination).constData()) == 0)
                continue;
            // errno is read before QFile::copy can change it. A file that can be neither linked
            // nor copied is logged and left out; the export goes on.
            const QMError linkError = QMError::fromErrno(errno, destination);
            if (!QFile::copy(source, destination))
                QMLogWarn("Problem Linking or Copying File %@ to %@ due to error %@ during export!", source,
                    destination, linkError.description());
        }
    }
    if (!status)
        removeStagingDirectory();
    // This delivery starts no entry progress of its own, so there may be none.
    if (std::shared_ptr<QMNSProgress> entries = entryExportProgress())
        entries->setCompletedUnitCount(entries->totalUnitCount());
    return status;
}

// ---- Shared steps ----

QMStatus QMExporter::prepareForExport()
{
    {
        std::lock_guard lock(m_mutex);
        // An existing progress is kept, so that the one createProgress handed out is the one this
        // export reports to.
        if (!m_overallProgress)
            m_overallProgress = std::make_shared<QMNSProgress>(kOverallUnits);
        m_journalFilesCreated.clear();
    }
    // Clears what an earlier run left. The streams are closed before the files in the staging
    // folder are deleted below.
    m_attachmentURLs.clear();
    (void)closeAllStreams();
    m_journalStreams.clear();
    if (m_stagingDirectoryError)
        return *m_stagingDirectoryError;

    const QString path = m_stagingDirectoryURL.toLocalFile();
    QDir directory(path);
    // Hidden and system items are listed too, since a leftover dot file or dangling link would
    // otherwise stay among the new export's files. Leaving out "." and ".." keeps the removal
    // inside the folder.
    const QStringList items
        = directory.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& item : items)
        removeQuietly(directory.filePath(item));
    // The folder sits in the private temporary root; made again owner-only
    // after an earlier export removed it.
    if (!QFileInfo(path).isDir()) {
        // EEXIST is accepted because the folder may have appeared since the check above.
        if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
            return QMError::fromErrno(errno, path);
    }
    return {};
}

void QMExporter::removeStagingDirectory()
{
    // After a failed setup there is no staging path, so there is nothing to remove.
    if (!m_stagingDirectoryError)
        removeQuietly(m_stagingDirectoryURL.toLocalFile());
}

void QMExporter::finishExport()
{
    removeStagingDirectory();
    // Counts the entries as complete after a failure too, so their share of the overall progress
    // does not stay open.
    if (std::shared_ptr<QMNSProgress> entries = entryExportProgress())
        entries->setCompletedUnitCount(entries->totalUnitCount());
}
