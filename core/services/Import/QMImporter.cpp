// The import run: working folder, preparation, progress, the file loop and
// the completion. The media move is in QMImporterMedia.cpp.

#include "core/services/Import/QMImporter.h"

#include "core/foundation/Files/QMDiskFull.h"

#include "core/foundation/Files/QMTemporaryPaths.h"
#include "core/services/Import/QMExportMediaFolders.h"
#include "core/services/Import/QMImporterError.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/model/Store/QMStoreStack.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Process/HeapRetention.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace {

// Runs an import on a background queue: the working folder is filled from the import file, media
// are moved if the subclass wants it, and the files are imported one after another. startImport
// pauses indexing, runImport reports its failures only through recordError, and finishRun resumes
// indexing before it calls the completion. Results and progress pointers are shared with other
// threads under m_mutex, while cancellation is an atomic flag backed by the overall progress.
// Locks are held for short copies and updates, not across calls to callbacks or progress objects.
std::mutex& indexingPauseMutex()
{
    static std::mutex mutex;
    return mutex;
}

QMImporter::IndexingPause& installedIndexingPause()
{
    // Made on first use, so a pause can be installed at any point of the program's start. Reads
    // and writes go through indexingPauseMutex().
    static QMImporter::IndexingPause pause;
    return pause;
}

constexpr qint64 overallUnits = 100;
constexpr qint64 preparationUnits = 10;
constexpr qint64 maximumMediaUnits = 50;

QString errorText(const QMError& error)
{
    // An importer error is logged by the name of its case, any other error by its description.
    if (const std::optional<QMImporterError> ours = QMImporterErrorCase(error))
        return QMImporterErrorName(*ours);
    return error.description();
}

} // namespace

QMImporter::QMImporter(const QUrl& importURL)
    : m_importURL(importURL)
{
    QMResult<QUrl> folder = tempDirectoryURL();
    // A constructor can return no error, so it is kept for runImport to report. The URL then stays
    // empty, which makes resetWorkingDirectory do nothing.
    if (folder)
        m_workingDirURL = *folder;
    else
        m_workingDirError = folder.error();
}

std::unique_ptr<QMManagedObjectContext> QMImporter::makePrivateImportContext(const QString& author, const QString& name)
{
    std::shared_ptr<QMStoreStack> stack = QMStoreStack::shared();
    if (!stack)
        return nullptr;
    std::unique_ptr<QMManagedObjectContext> context
        = stack->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    context->setUndoManager(nullptr);
    // Its reads (the journal, the objects it matches) go through a
    // connection of their own: the window merges each save the import makes,
    // reading the shared connection and its row cache at that very moment.
    context->setReadsOnSideConnection(true);
    context->setTransactionAuthor(author);
    context->setName(name);
    return context;
}

QString QMImporter::journalBaseNameOfFile(const QUrl& url)
{
    // Only the last extension goes: "Trip.2020.json" gives "Trip.2020".
    const QString raw = QFileInfo(url.toLocalFile()).completeBaseName();
    const QByteArray decoded = QByteArray::fromPercentEncoding(raw.toUtf8());
    // Stateless makes a sequence cut off at the end an error instead of a state kept for more
    // input. "My%20Trip" becomes "My Trip", while "Trip%FF" decodes to a byte that is not UTF-8
    // and stays "Trip%FF".
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(decoded);
    return utf8.hasError() ? raw : text;
}

QMImporter::~QMImporter()
{
    // A run holds a shared_ptr to its importer, so the folder is not removed while startImport's
    // task still works in it.
    resetWorkingDirectory(false);
}

QStringList QMImporter::journalNamesCompleted() const
{
    // The returned copy is made while the lock is held, so a caller never shares the list with the
    // run. The other getters work the same way.
    std::lock_guard lock(m_mutex);
    return m_journalNamesCompleted;
}

qint64 QMImporter::totalEntryCount() const
{
    std::lock_guard lock(m_mutex);
    return m_totalEntryCount;
}

qint64 QMImporter::mediaMovedCount() const
{
    std::lock_guard lock(m_mutex);
    return m_mediaMovedCount;
}

QStringList QMImporter::skippedMediaFiles() const
{
    std::lock_guard lock(m_mutex);
    return m_skippedMediaFiles;
}

QStringList QMImporter::replacedArchiveMembers() const
{
    std::lock_guard lock(m_mutex);
    return m_replacedArchiveMembers;
}

bool QMImporter::refusedMediaDigest(const QString& md5) const
{
    std::lock_guard lock(m_mutex);
    // An empty digest is answered with false before the set is searched.
    return !md5.isEmpty() && m_refusedMediaDigests.contains(md5);
}

qint64 QMImporter::redatedEntryCount() const
{
    std::lock_guard lock(m_mutex);
    return m_redatedEntryCount;
}

QStringList QMImporter::redatedEntryTitles() const
{
    std::lock_guard lock(m_mutex);
    return m_redatedEntryTitles;
}

qint64 QMImporter::cutEntryCount() const
{
    std::lock_guard lock(m_mutex);
    return m_cutEntryCount;
}

QStringList QMImporter::cutEntryTitles() const
{
    std::lock_guard lock(m_mutex);
    return m_cutEntryTitles;
}

std::optional<QMError> QMImporter::error() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

std::shared_ptr<QMNSProgress> QMImporter::entryProgress() const
{
    std::lock_guard lock(m_mutex);
    return m_entryProgress;
}

std::shared_ptr<QMNSProgress> QMImporter::attachmentFileProgress() const
{
    std::lock_guard lock(m_mutex);
    return m_attachmentFileProgress;
}

std::shared_ptr<QMNSProgress> QMImporter::createProgress()
{
    // runImport reads this pointer once to attach its children. A progress made later would get
    // none, though isCancelled() would still consult it.
    auto progress = std::make_shared<QMNSProgress>(overallUnits);
    std::lock_guard lock(m_mutex);
    m_overallProgress = progress;
    return progress;
}

void QMImporter::setIndexingPause(IndexingPause pause)
{
    std::lock_guard lock(indexingPauseMutex());
    installedIndexingPause() = std::move(pause);
}

void QMImporter::setIndexingPaused(bool paused)
{
    IndexingPause pause;
    {
        // Copied under the lock and called after it, so a pause function may itself call
        // setIndexingPause without blocking on this mutex.
        std::lock_guard lock(indexingPauseMutex());
        pause = installedIndexingPause();
    }
    if (pause)
        pause(paused);
}

void QMImporter::startImport(Completion completion)
{
    // Throws std::bad_weak_ptr when no shared_ptr owns the importer. Taken first, so that nothing
    // has been paused or marked as running by then.
    std::shared_ptr<QMImporter> self = shared_from_this();
    {
        std::lock_guard lock(m_mutex);
        m_importRunning = true;
    }
    setIndexingPaused(true);
    platform::DispatchQueue::global(platform::QualityOfService::Utility)
        .async([self, completion = std::move(completion)] {
            // runImport has many early returns; keeping the resume and the completion in finishRun
            // covers them all.
            self->runImport();
            self->finishRun(completion);
            // The import's contexts are gone with what they made; without
            // this a 10,000-row file kept the program about 170 MB larger
            // until it quit. After the report, which need not wait for it.
            platform::returnFreedHeap();
        });
}

void QMImporter::cancel()
{
    // Set before the progress is looked at, so a run without an overall progress can be cancelled
    // too.
    m_cancelled = true;
    std::shared_ptr<QMNSProgress> overall;
    {
        std::lock_guard lock(m_mutex);
        overall = m_overallProgress;
    }
    // Cancelled outside the lock: m_mutex is not recursive, and code called back from here that
    // asked isCancelled() would block on it.
    if (overall)
        overall->cancel();
}

bool QMImporter::isCancelled() const
{
    if (m_cancelled)
        return true;
    // Reached when cancel() was not called; this catches a cancellation made on the progress
    // itself.
    std::lock_guard lock(m_mutex);
    return m_overallProgress && m_overallProgress->isCancelled();
}

QMError QMImporter::cancelledError()
{
    return QMError::withDescription(
        QMCocoaErrorDomain, QMUserCancelledError, QStringLiteral("The import was cancelled."));
}

void QMImporter::finishRun(const Completion& completion)
{
    {
        std::lock_guard lock(m_mutex);
        m_importRunning = false;
    }
    setIndexingPaused(false);
    // error() takes m_mutex, so the lock above has to be released by now.
    if (completion)
        completion(error());
}

void QMImporter::recordError(const QMError& error)
{
    std::lock_guard lock(m_mutex);
    // A later error replaces this one, but a later success does not clear it: if the second of
    // three files fails, error() still holds its error after the third is imported.
    m_error = error;
}

void QMImporter::addEntries(qint64 created)
{
    std::shared_ptr<QMNSProgress> progress;
    {
        std::lock_guard lock(m_mutex);
        m_totalEntryCount += created;
        progress = m_entryProgress;
    }
    // Before runImport has made the entry progress there is none to advance, and only the count
    // grows.
    if (progress)
        progress->setCompletedUnitCount(progress->completedUnitCount() + created);
}

void QMImporter::addRedatedEntry(const std::function<QString()>& title)
{
    addNamedEntry(m_redatedEntryCount, m_redatedEntryTitles, title);
}

void QMImporter::addCutEntry(const std::function<QString()>& title)
{
    addNamedEntry(m_cutEntryCount, m_cutEntryTitles, title);
}

// `count` and `titles` are references to members guarded by m_mutex. Callers pass them without
// holding the lock, which is taken here.
void QMImporter::addNamedEntry(qint64& count, QStringList& titles, const std::function<QString()>& title)
{
    {
        std::lock_guard lock(m_mutex);
        ++count;
        // The 21st entry raises the count to 21 but adds no title, and its title function is not
        // called.
        if (titles.size() >= redatedTitlesKept)
            return;
    }
    // Read outside the lock: a title renders the entry's body.
    const QString kept = title();
    std::lock_guard lock(m_mutex);
    titles.append(kept);
}

void QMImporter::addMediaAttached(qint64 attached)
{
    std::lock_guard lock(m_mutex);
    m_mediaMovedCount += attached;
}

void QMImporter::addEntryProgressTotal(qint64 units)
{
    // entryProgress() takes the lock itself, so this must not be called with m_mutex held.
    if (std::shared_ptr<QMNSProgress> progress = entryProgress())
        progress->setTotalUnitCount(progress->totalUnitCount() + units);
}

void QMImporter::runImport()
{
    const auto fail = [this](const QMError& failure) {
        QMLogError("Problem importing due to error %@", errorText(failure));
        recordError(failure);
    };

    // Emptied first, so nothing left by earlier work is taken for part of this import. Without a
    // working folder this does nothing, and the error kept by the constructor is reported next.
    resetWorkingDirectory(true);
    if (m_workingDirError) {
        fail(*m_workingDirError);
        return;
    }
    if (QMStatus prepared = prepareImportFiles(); !prepared) {
        {
            // Empty progress, so that readers after the completion find some.
            std::lock_guard lock(m_mutex);
            m_attachmentFileProgress = std::make_shared<QMNSProgress>(0);
            m_entryProgress = std::make_shared<QMNSProgress>(0);
        }
        fail(prepared.error());
        return;
    }

    // Counted after the unpacking, which fills the media folders, and before the move, which takes
    // files out of them.
    const qint64 mediaCount = countMediaFiles();
    const qint64 mediaUnits = std::min(mediaCount, maximumMediaUnits);
    auto attachmentProgress = std::make_shared<QMNSProgress>(mediaCount);
    auto entryProgress = std::make_shared<QMNSProgress>(0);
    std::shared_ptr<QMNSProgress> overall;
    {
        std::lock_guard lock(m_mutex);
        m_attachmentFileProgress = attachmentProgress;
        m_entryProgress = entryProgress;
        overall = m_overallProgress;
    }
    if (overall) {
        overall->addChild(attachmentProgress, mediaUnits);
        // With 3 media files the entries get 100 - 10 - 3 = 87 units; with 200 files the media
        // share stops at 50 and the entries get 40.
        overall->addChild(entryProgress, overallUnits - preparationUnits - mediaUnits);
        // No child progress covers the preparation, so its units are credited directly.
        overall->setCompletedUnitCount(overall->completedUnitCount() + preparationUnits);
    }

    if (shouldMoveMedia())
        moveAllMedia();

    QMResult<QList<QUrl>> files = importFileURLs();
    if (!files) {
        fail(files.error());
        return;
    }
    // Ten files start without a question, eleven ask. With no confirmation set, any number goes
    // ahead.
    if (files->size() > journalCountNeedingConfirmation && m_journalCountConfirmation
        && !m_journalCountConfirmation(files->size())) {
        QMLogInfo("Import of %@ journals not confirmed", qint64(files->size()));
        // cancel() sets the flag and cancels the overall progress but records no error, so that is
        // done separately.
        cancel();
        recordError(cancelledError());
        return;
    }
    const qint64 count = files->size();
    qint64 number = 0;
    for (const QUrl& file : *files) {
        if (isCancelled()) {
            QMLogInfo("Import cancelled before %@", file.fileName());
            recordError(cancelledError());
            return;
        }
        if (m_documentObserver)
            m_documentObserver(++number, count, file.fileName());
        QMResult<std::optional<QString>> imported = importFile(file);
        if (!imported) {
            QMLogError("Error while importing: %@", imported.error().localizedDescription());
            recordError(imported.error());
            // Returning here keeps the error importFile gave; going on would let the check at the
            // top of the loop replace it with cancelledError(). Without a cancellation, one failed
            // file does not stop the next.
            if (isCancelled())
                return;
            continue;
        }
        // A file may succeed without naming a journal; then nothing is listed.
        if (imported->has_value()) {
            std::lock_guard lock(m_mutex);
            m_journalNamesCompleted.append(**imported);
        }
    }
}

void QMImporter::resetWorkingDirectory(bool create)
{
    // An empty path would make QDir mean the current directory, whose contents would then be
    // deleted below.
    if (m_workingDirURL.isEmpty())
        return;
    const QString path = m_workingDirURL.toLocalFile();
    QDir folder(path);
    // Emptied rather than replaced, so the folder made exclusively for this
    // importer stays the one in use. Links are removed, never followed.
    if (folder.exists()) {
        // Hidden and System are needed to list dot files, broken links and special files too; one
        // left behind would make the rmdir below fail.
        const QFileInfoList items
            = folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo& item : items) {
            // isDir() is also true for a link to a folder. Without the second test,
            // removeRecursively() would delete what the link points at.
            if (item.isDir() && !item.isSymLink())
                QDir(item.filePath()).removeRecursively();
            else
                QFile::remove(item.filePath());
        }
    }
    if (!create) {
        // rmdir removes only an empty folder, so the emptying has to come first.
        QDir().rmdir(path);
        return;
    }
    // mkdir sets the mode as it makes the folder, so it is at no moment open to other users.
    if (!folder.exists())
        ::mkdir(QFile::encodeName(path).constData(), 0700);
}

bool QMImporterDiskIsFull(const QMError& error)
{
    return QMErrorIsDiskFull(error);
}

QMStatus QMImporter::prepareImportFiles()
{
    if (QMStatus unzipped = unzipImportFile(); !unzipped) {
        QMLogInfo("Error unzipping file: %@", unzipped.error().localizedDescription());
        recordError(unzipped.error());
        // What was unpacked before the refusal is not imported.
        resetWorkingDirectory(true);
        // A refused archive ends the run with the member and the reason,
        // not with the empty folder it leaves.
        if (unzipped.error().is(QMZipHelperErrorDomain, QMZipHelperRefusedArchiveCode))
            return unzipped;
        // So does a disk that filled: the archive may well be a good one.
        // The folder named is the one imports unpack into, on that disk.
        if (QMImporterDiskIsFull(unzipped.error())) {
            QMError full = unzipped.error();
            // absolutePath() gives the parent: for a working folder "/a/b" the error names "/a".
            // runImport records this returned copy over the error recorded above, so error()
            // carries the path.
            full.userInfo().insert(QMFilePathErrorKey, QFileInfo(workingDirURL().toLocalFile()).absolutePath());
            return full;
        }
    }
    // Reached after success and after the remaining failures alike. After such a failure the run
    // goes on over an emptied folder, and the recorded error stays unless a later one replaces it.
    return {};
}

QMStatus QMImporter::unzipImportFile()
{
    const QString source = m_importURL.toLocalFile();
    const QString destination = m_workingDirURL.toLocalFile();
    QMLogInfo("Unzipping [%@] to temp dir [%@].", source, destination);
    QStringList replaced;
    // Unpacked before the lock is taken, so the getters do not wait for a large archive.
    QMStatus unzipped = QMZipHelper::unzipFileAtPath(source, destination, m_extractionLimits, &replaced);
    std::lock_guard lock(m_mutex);
    // Merged before the status is returned, so replaced members are listed even when the unpacking
    // failed.
    for (const QString& member : replaced)
        if (!m_replacedArchiveMembers.contains(member))
            m_replacedArchiveMembers.append(member);
    return unzipped;
}

QMResult<QList<QUrl>> QMImporter::importFileURLs()
{
    // An empty list counts as success: the loop in runImport has nothing to do and no error is
    // recorded.
    return QList<QUrl>();
}

QMResult<std::optional<QString>> QMImporter::importFile(const QUrl&)
{
    return std::optional<QString>();
}

bool QMImporter::shouldMoveMedia()
{
    return false;
}

qint64 QMImporter::countMediaFiles() const
{
    qint64 count = 0;
    const QDir root(m_workingDirURL.toLocalFile());
    for (const QMExportMediaFolder& media : QMExportMediaFolders()) {
        const QFileInfo folder(root.filePath(media.folder));
        // isDir() follows links, so a linked folder has to be ruled out separately; its contents
        // are not counted.
        if (!folder.isDir() || folder.isSymLink())
            continue;
        // Counts every direct entry, a subfolder as one, whether or not it will be accepted as
        // media.
        count += QDir(folder.filePath())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                     .size();
    }
    return count;
}
