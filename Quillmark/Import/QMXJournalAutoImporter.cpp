// The watched-folder auto importer: legacy-layout entries dropped in the folder imported into the
// default journal.
#include "Quillmark/Import/QMXJournalAutoImporter.h"

#include "QMXKit/Configuration/QuillmarkConfig.h"
#include "QMXKit/Logging/QMXLog.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/services/Legacy/QMJournalEntryFile.h"
#include "core/services/Legacy/QMJournalPackageImporter.h"
#include "core/foundation/Types/QMUUID.h"

#include "platform/foundation/WallClock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <mutex>

namespace {

// Moves legacy entries from a watched package through a processing package into the journal store.
// A change or the start-up sweep queues a request per entry ID on the importer's serial queue,
// where a small state machine waits for a quiet period. A pass then runs on a global queue: it
// moves the settled entries, imports the processing package as a whole, sets failed entries aside
// as ".error" files and empties the package. Its last step posts back to the serial queue, which
// returns to idle and schedules another pass if entries are waiting.
QString entryPath(const QString& entryID, const QMJournalPackageFile& package)
{
    return QMJournalEntryFile::URLForEntryID(entryID, package).toLocalFile();
}

QString photoPath(const QString& entryID, const QMJournalPackageFile& package)
{
    return QMJournalEntryFile::photoURLForEntryID(entryID, package).toLocalFile();
}

// False for a folder that bears an entry's name as well as for a missing path, so neither is
// queued or copied.
bool isRegularFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

// A copy that replaces what is at the destination.
std::optional<QString> copyFile(const QString& from, const QString& to)
{
    // QFile::copy refuses to overwrite, so an existing destination has to go first.
    if (QFileInfo::exists(to) && !QFile::remove(to))
        return QStringLiteral("the old file at the destination could not be removed");
    QFile source(from);
    if (!source.copy(to))
        return source.errorString();
    return std::nullopt;
}

// Guards the pointer below, not the importer itself, whose state is kept on its own queue.
std::mutex applicationMutex;
// The strong reference that keeps the importer alive between startForApplication and
// stopForApplication. The blocks that wait for a change or a due time hold weak ones.
std::shared_ptr<QMXJournalAutoImporter> applicationInstance;

} // namespace

// ---- Request -----------------------------------------------------------------

QMX_JAIEntryImportRequest::QMX_JAIEntryImportRequest(QString sourceEntryID,
    std::shared_ptr<QMJournalPackageFile> sourcePackage, std::shared_ptr<QMJournalPackageFile> processingPackage,
    std::optional<QString> processingEntryID)
    : m_sourceEntryID(std::move(sourceEntryID))
    , m_processingEntryID(processingEntryID ? *processingEntryID : QMUUIDString())
    , m_sourcePackage(std::move(sourcePackage))
    , m_processingPackage(std::move(processingPackage))
{
}

QString QMX_JAIEntryImportRequest::sourceEntryPath() const
{
    return entryPath(m_sourceEntryID, *m_sourcePackage);
}
QString QMX_JAIEntryImportRequest::sourcePhotoPath() const
{
    return photoPath(m_sourceEntryID, *m_sourcePackage);
}
QString QMX_JAIEntryImportRequest::processingEntryPath() const
{
    return entryPath(m_processingEntryID, *m_processingPackage);
}
QString QMX_JAIEntryImportRequest::processingPhotoPath() const
{
    return photoPath(m_processingEntryID, *m_processingPackage);
}

bool QMX_JAIEntryImportRequest::entryExistsInSourcePackage() const
{
    return isRegularFile(sourceEntryPath());
}

// Source files are removed only after both copies have succeeded. When a copy fails the originals
// are therefore still in the watched package, where cleanupDueToError finds them and renames them.
bool QMX_JAIEntryImportRequest::moveToProcessingPackage()
{
    if (!entryExistsInSourcePackage()) {
        cleanupDueToError(std::nullopt, QStringLiteral("it did not exist, or was a directory instead of a file"));
        return false;
    }
    if (const std::optional<QString> failed = copyFile(sourceEntryPath(), processingEntryPath())) {
        cleanupDueToError(failed,
            QStringLiteral("I could not copy entry from (%1) to (%2)").arg(sourceEntryPath(), processingEntryPath()));
        return false;
    }
    // A photo is optional: an entry without one moves alone and that is no error.
    if (isRegularFile(sourcePhotoPath())) {
        if (const std::optional<QString> failed = copyFile(sourcePhotoPath(), processingPhotoPath())) {
            cleanupDueToError(failed,
                QStringLiteral("I could not copy photo from (%1) to (%2)")
                    .arg(sourcePhotoPath(), processingPhotoPath()));
            return false;
        }
    }
    return removeFilesFromSource();
}

// A failure is reported through cleanupDueToError, which also marks the request as processed. The
// entry goes first, so if it cannot be removed the photo is left beside it and the two are renamed
// together.
bool QMX_JAIEntryImportRequest::removeFiles(const QString& entry, const QString& photo)
{
    // A file that is not there needs no removing.
    QFile entryFile(entry);
    if (entryFile.exists() && !entryFile.remove()) {
        cleanupDueToError(entryFile.errorString(), QStringLiteral("entry at (%1) could not be removed").arg(entry));
        return false;
    }
    QFile photoFile(photo);
    if (photoFile.exists() && !photoFile.remove()) {
        cleanupDueToError(photoFile.errorString(), QStringLiteral("photo at (%1) could not be removed").arg(photo));
        return false;
    }
    return true;
}

bool QMX_JAIEntryImportRequest::removeFilesFromSource()
{
    return removeFiles(sourceEntryPath(), sourcePhotoPath());
}

bool QMX_JAIEntryImportRequest::removeFilesFromProcessing()
{
    return removeFiles(processingEntryPath(), processingPhotoPath());
}

bool QMX_JAIEntryImportRequest::removeFilesFromAll()
{
    // Both calls are made before the results are combined. Written as one && expression, a failure
    // in the source would skip the processing files.
    const bool source = removeFilesFromSource();
    const bool processing = removeFilesFromProcessing();
    return source && processing;
}

void QMX_JAIEntryImportRequest::cleanupDueToError(const std::optional<QString>& error, const QString& message)
{
    // The first failure wins. moveToProcessingPackage reports its own reason and runPass then
    // reports a general one; this test drops the second, and also protects requests that
    // setProcessed has closed.
    if (m_processed)
        return;
    // Set before any file is touched, because removeFilesFromAll below can come back here through
    // removeFiles. The nested call then returns at once instead of recursing.
    m_processed = true;
    if (error)
        QMXLogInfo("Warning: Auto import encountered a problem importing entry (%@) because %@ due to error (%@).",
            m_sourceEntryID, message, *error);
    else
        QMXLogInfo(
            "Warning: Auto import encountered a problem importing entry (%@) because %@.", m_sourceEntryID, message);
    QString keptEntry;
    QString keptPhoto;
    // The source is preferred: while it exists the move did not complete. Otherwise the entry was
    // already moved, and the files to keep are those in the processing package.
    if (isRegularFile(sourceEntryPath())) {
        keptEntry = sourceEntryPath();
        keptPhoto = sourcePhotoPath();
    } else if (isRegularFile(processingEntryPath())) {
        keptEntry = processingEntryPath();
        keptPhoto = processingPhotoPath();
    } else {
        QMXLogInfo("Error: Somehow the entry at (%@) and (%@) is missing in both source and processing locations, "
                   "can't append entry file with a '.error'.",
            sourceEntryPath(), processingEntryPath());
        removeFilesFromAll();
        return;
    }
    // Built from the source path even when the kept file lies in the processing package, so the
    // user finds the failed entry where it was dropped, under its old name and not the generated
    // ID.
    const QString errorEntry = sourceEntryPath() + QStringLiteral(".error");
    const QString errorPhoto = sourcePhotoPath() + QStringLiteral(".error");
    // QFile::rename does not replace an existing file, so the ".error" file of an earlier failure
    // of this entry is removed first.
    QFile::remove(errorEntry);
    QFile::rename(keptEntry, errorEntry);
    if (QFileInfo::exists(keptPhoto)) {
        QFile::remove(errorPhoto);
        QFile::rename(keptPhoto, errorPhoto);
    }
}

// ---- Importer ----------------------------------------------------------------

QMXJournalAutoImporter::Timing QMXJournalAutoImporter::Timing::standard()
{
    // One clock is shared by the two functions below, so a due time computed from now() means the
    // same moment to runAt. The lambdas own it and keep it alive as long as a copy of the timing
    // exists.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    Timing timing;
    timing.now = [clock] { return quint64(clock->nsecsElapsed()); };
    timing.runAt = [clock](quint64 due, std::function<void()> block) {
        const qint64 now = clock->nsecsElapsed();
        // The cast to signed comes before the subtraction, and a due time already past gives 0.
        // Due at 8 s and asked at 5 s waits 3 s; asked at 9 s it runs without delay, where
        // unsigned arithmetic would wrap to a huge wait.
        const auto delay = std::chrono::nanoseconds(qint64(due) > now ? qint64(due) - now : 0);
        platform::DispatchQueue::global(platform::QualityOfService::Utility).after(delay, std::move(block));
    };
    // File times are wall-clock times, so the monotonic clock cannot be used here. The period is
    // 5000 ms: a file changed 4200 ms ago is not settled, one changed 5000 ms ago is. A
    // modification time in the future gives a negative age and counts as unsettled.
    timing.isSettled = [](const QDateTime& modified) {
        const qint64 quiet = std::chrono::duration_cast<std::chrono::milliseconds>(QuietPeriod).count();
        return modified.msecsTo(platform::WallClock::nowUtc()) >= quiet;
    };
    return timing;
}

std::shared_ptr<QMXJournalAutoImporter> QMXJournalAutoImporter::create(
    platform::PersistentStoreCoordinator& coordinator, std::shared_ptr<QMJournalPackageFile> journalPackage,
    std::shared_ptr<QMJournalPackageFile> processingPackage, Timing timing)
{
    // The importer must be owned by a shared_ptr, since scheduling and passes use weak_from_this
    // and shared_from_this.
    return std::make_shared<QMXJournalAutoImporter>(
        coordinator, std::move(journalPackage), std::move(processingPackage), std::move(timing));
}

// Keeps a plain pointer to the coordinator, so the store must outlive the importer and any pass it
// runs. Construction starts nothing; startWatching does.
QMXJournalAutoImporter::QMXJournalAutoImporter(platform::PersistentStoreCoordinator& coordinator,
    std::shared_ptr<QMJournalPackageFile> journalPackage, std::shared_ptr<QMJournalPackageFile> processingPackage,
    Timing timing)
    : m_coordinator(&coordinator)
    , m_journalPackage(std::move(journalPackage))
    , m_processingPackage(std::move(processingPackage))
    , m_timing(std::move(timing))
    , m_queue(platform::DispatchQueue::serial(QStringLiteral("com.quillmark.auto-importer")))
{
}

QMXJournalAutoImporter::~QMXJournalAutoImporter()
{
    if (m_notifier)
        m_notifier->stopWatching();
}

// Gives up silently when there is no data model or no store yet. The importer is published only
// after both packages have opened, so a failed start leaves the current instance as it was.
void QMXJournalAutoImporter::startForApplication()
{
    std::shared_ptr<QMDataModel> dataModel = QMDataModel::sharedDataModel();
    if (!dataModel || !dataModel->mainContext().persistentStoreCoordinator())
        return;
    QuillmarkConfig& config = QuillmarkConfig::sharedConfig();
    const QUrl watchedURL = config.groupJournalAutoImportDefaultDirectoryURL();
    QMResult<std::shared_ptr<QMJournalPackageFile>> watched = QMJournalPackageFile::open(watchedURL, true);
    if (!watched) {
        QMXLogError("Error creating default auto-import journal package file at (%@) due to error (%@).",
            watchedURL.toLocalFile(), watched.error().description());
        return;
    }
    const QUrl processingURL = config.groupJournalAutoImportProcessingDirectoryURL();
    QMResult<std::shared_ptr<QMJournalPackageFile>> processing = QMJournalPackageFile::open(processingURL, true);
    if (!processing) {
        QMXLogError("Error creating processing auto-import journal package file at (%@) due to error (%@).",
            processingURL.toLocalFile(), processing.error().description());
        return;
    }
    std::shared_ptr<QMXJournalAutoImporter> importer
        = create(*dataModel->mainContext().persistentStoreCoordinator(), *watched, *processing);
    {
        std::lock_guard lock(applicationMutex);
        applicationInstance = importer;
    }
    importer->startWatching();
    QMXLogInfo("Auto-Importing setup at (%@).", watchedURL.toLocalFile());
}

void QMXJournalAutoImporter::stopForApplication()
{
    std::shared_ptr<QMXJournalAutoImporter> importer;
    {
        std::lock_guard lock(applicationMutex);
        // Taken out under the lock but stopped outside it, so applicationImporter is not held up
        // while a pass finishes.
        importer = std::move(applicationInstance);
        applicationInstance.reset();
    }
    if (!importer)
        return;
    // Stopped before the wait below, so that the notifier brings in no further changes while the
    // last pass ends.
    importer->stopWatching();
    // A pass that runs keeps the importer; the store goes after it ends.
    importer->sync([] {});
    // The state leaves processing when the block posted at the end of runPass has run on the
    // importer's queue, so this must be called from another thread. A pass that is merely
    // scheduled is not waited for: its timer block holds a weak reference.
    while (importer->dispatchState() == DispatchState::processing)
        QThread::msleep(20);
}

std::shared_ptr<QMXJournalAutoImporter> QMXJournalAutoImporter::applicationImporter()
{
    std::lock_guard lock(applicationMutex);
    return applicationInstance;
}

// Meant for callers outside the queue. Code already running on it reads the members directly, as
// the scheduling methods do.
void QMXJournalAutoImporter::sync(const std::function<void()>& block) const
{
    m_queue.sync(block);
}

void QMXJournalAutoImporter::startWatching()
{
    std::weak_ptr<QMXJournalAutoImporter> weak = weak_from_this();
    bool started = false;
    sync([&] {
        // A second start is a no-op: `started` stays false, so the sweep below is not repeated
        // either.
        if (m_notifier)
            return;
        // The notifier gets the importer's own queue, which lets its callback change the request
        // map without a lock.
        m_notifier = std::make_shared<QMJournalPackageChangeNotifier>(m_journalPackage,
            std::static_pointer_cast<QMJournalPackageChangeNotifierDelegate>(shared_from_this()), m_queue);
        m_notifier->startWatching();
        started = true;
    });
    // The sweep follows the start of watching, so an entry dropped in between is not missed. One
    // seen by both is still queued once, as the map is keyed by entry ID.
    if (started)
        scheduleImportAllCurrentlyInPackage();
}

void QMXJournalAutoImporter::stopWatching()
{
    // Ends the notifications only. Queued requests and a scheduled pass remain, and the pass still
    // runs if something keeps the importer alive.
    sync([this] {
        if (m_notifier)
            m_notifier->stopWatching();
        m_notifier.reset();
    });
}

bool QMXJournalAutoImporter::isWatching() const
{
    bool watching = false;
    sync([&] { watching = m_notifier != nullptr; });
    return watching;
}

QMXJournalAutoImporter::DispatchState QMXJournalAutoImporter::dispatchState() const
{
    DispatchState state = DispatchState::idle;
    sync([&] { state = m_dispatchState; });
    return state;
}

QStringList QMXJournalAutoImporter::queuedEntryIDs() const
{
    QStringList ids;
    sync([&] { ids = m_queuedRequestMap.keys(); });
    // A hash returns its keys in no fixed order; sorting makes the answer repeatable.
    ids.sort();
    return ids;
}

// A moment on the scale of Timing::now, in nanoseconds; 0 until something has been scheduled. It
// keeps its last value after the pass.
quint64 QMXJournalAutoImporter::currentQueuedDispatchTime() const
{
    quint64 time = 0;
    sync([&] { time = m_currentQueuedDispatchTime; });
    return time;
}

int QMXJournalAutoImporter::finishedPassCount() const
{
    int passes = 0;
    sync([&] { passes = m_finishedPasses; });
    return passes;
}

void QMXJournalAutoImporter::journalPackageChangeNotifierEntryChanged(
    QMJournalPackageChangeNotifier&, const QString& entryID)
{
    scheduleDelayedImportForEntryIDs({ entryID });
}

void QMXJournalAutoImporter::scheduleDelayedImportForEntryIDs(const QStringList& entryIDs)
{
    // Called on the importer's queue.
    bool stored = false;
    for (const QString& entryID : entryIDs) {
        auto request = std::make_shared<QMX_JAIEntryImportRequest>(entryID, m_journalPackage, m_processingPackage);
        // A change can also be a removal, or a photo that arrives before its entry. Neither has an
        // entry file to import, so it is not queued and does not push the pass back.
        if (request->entryExistsInSourcePackage()) {
            // Replaces an earlier request for the same ID, so an entry written in ten steps is
            // still imported once.
            m_queuedRequestMap.insert(entryID, request);
            stored = true;
        }
    }
    if (stored)
        checkAndUpdateDispatchState();
}

void QMXJournalAutoImporter::scheduleImportAllCurrentlyInPackage()
{
    std::weak_ptr<QMXJournalAutoImporter> weak = weak_from_this();
    // Posted to the queue because the map and the state may be touched only there. The weak
    // reference lets the importer go away before the block runs.
    m_queue.async([weak] {
        std::shared_ptr<QMXJournalAutoImporter> self = weak.lock();
        if (!self)
            return;
        self->scheduleDelayedImportForEntryIDs(self->m_journalPackage->entryIDs());
        // A pass also takes in what an earlier run left in the processing package.
        if (self->m_dispatchState == DispatchState::idle) {
            // Reached when the sweep queued nothing. The pass is scheduled with an empty map,
            // which is enough because runPass imports the whole processing package.
            self->resetCurrentQueuedDispatchTime();
            self->scheduleDispatch();
        }
    });
}

void QMXJournalAutoImporter::resetCurrentQueuedDispatchTime()
{
    // With now() at 12 s the due time is 17 s. Later changes move it further on.
    m_currentQueuedDispatchTime = m_timing.now() + quint64(QuietPeriod.count());
}

// Decides what newly queued requests do to the schedule. At most one timer is outstanding: from
// idle one is started, while in the waiting states only the due time moves.
void QMXJournalAutoImporter::checkAndUpdateDispatchState()
{
    if (m_queuedRequestMap.isEmpty() && m_dispatchState != DispatchState::processing) {
        m_dispatchState = DispatchState::idle;
        return;
    }
    switch (m_dispatchState) {
    case DispatchState::scheduled:
    case DispatchState::deferred:
        // A change at 0 s sets the timer for 5 s. Another at 3 s moves the due time to 8 s and
        // marks the state deferred; the timer still fires at 5 s, finds that mark and is set again
        // for 8 s.
        resetCurrentQueuedDispatchTime();
        m_dispatchState = DispatchState::deferred;
        break;
    case DispatchState::idle:
        resetCurrentQueuedDispatchTime();
        scheduleDispatch();
        break;
    // The new requests just stay in the map. resetStateAfterProcessing calls this method again
    // once the pass has ended and schedules them then.
    case DispatchState::processing:
        break;
    }
}

void QMXJournalAutoImporter::scheduleDispatch()
{
    m_dispatchState = DispatchState::scheduled;
    std::weak_ptr<QMXJournalAutoImporter> weak = weak_from_this();
    // Copied so that the timer block can post to the queue without touching an importer that may
    // be gone. The hop is needed because runAt may call the block on any thread.
    platform::DispatchQueue queue = m_queue;
    m_timing.runAt(m_currentQueuedDispatchTime, [weak, queue] {
        queue.async([weak] {
            if (std::shared_ptr<QMXJournalAutoImporter> self = weak.lock())
                self->executeScheduledDispatch();
        });
    });
}

// Runs on the queue when the timer fires. Deferred means a change came in since the timer was set,
// so it waits again; in the idle and processing states the timer is ignored.
void QMXJournalAutoImporter::executeScheduledDispatch()
{
    if (m_dispatchState == DispatchState::scheduled)
        startProcessing();
    else if (m_dispatchState == DispatchState::deferred)
        scheduleDispatch();
}

void QMXJournalAutoImporter::startProcessing()
{
    QHash<QString, std::shared_ptr<QMX_JAIEntryImportRequest>> taken = std::move(m_queuedRequestMap);
    // A moved-from hash has no guaranteed content; clearing it makes sure the next changes start
    // with an empty map.
    m_queuedRequestMap.clear();
    m_dispatchState = DispatchState::processing;
    // A strong reference, unlike those of the timers: the importer must live until the pass is
    // over.
    std::shared_ptr<QMXJournalAutoImporter> self = shared_from_this();
    platform::DispatchQueue::global(platform::QualityOfService::Utility).async([self, taken] { self->runPass(taken); });
}

void QMXJournalAutoImporter::resetStateAfterProcessing()
{
    if (m_dispatchState != DispatchState::processing)
        return;
    ++m_finishedPasses;
    // Back to idle first, so that the check below takes its idle branch. Requests that came in
    // during the pass, or were put back as unsettled, then get a timer of their own.
    m_dispatchState = DispatchState::idle;
    checkAndUpdateDispatchState();
}

bool QMXJournalAutoImporter::isEntrySettled(const QMX_JAIEntryImportRequest& request) const
{
    // A timing without this function treats files as settled.
    if (!m_timing.isSettled)
        return true;
    for (const QString& path : { request.sourceEntryPath(), request.sourcePhotoPath() }) {
        const QFileInfo info(path);
        // A missing file does not hold the entry back. That covers entries without a photo; an
        // entry file that has vanished is reported later by moveToProcessingPackage.
        if (info.exists() && !m_timing.isSettled(info.lastModified()))
            return false;
    }
    return true;
}

void QMXJournalAutoImporter::runPass(QHash<QString, std::shared_ptr<QMX_JAIEntryImportRequest>> requests)
{
    std::shared_ptr<QMXJournalAutoImporter> self = shared_from_this();
    // Has to be called on every way out. Without it the state would stay at processing: no further
    // pass would start, and stopForApplication would wait forever.
    const auto finish = [self] { self->m_queue.async([self] { self->resetStateAfterProcessing(); }); };
    std::unique_ptr<QMJournalPackageImporter> importer
        = QMJournalPackageImporter::withCoordinator(*m_coordinator, m_journalID);
    // The taken requests are dropped but their files are not touched, so a later change or the
    // sweep of the next start queues them again.
    if (!importer) {
        QMXLogInfo("Tried to auto-import, but we could not get an importer (likely because there are no journals "
                   "defined yet).");
        finish();
        return;
    }
    importer->setIgnoreDuplicateEntryIDs(false);
    // The move gives an entry's file a new ID while copying its content unchanged, so an ID
    // written inside the entry would no longer match the file's name.
    importer->setImportEntriesWithNonMatchingUUIDs(true);

    // Files written within the quiet period may still be growing: they wait
    // for the next pass.
    QHash<QString, std::shared_ptr<QMX_JAIEntryImportRequest>> moving;
    QList<std::shared_ptr<QMX_JAIEntryImportRequest>> unsettled;
    for (auto it = requests.begin(); it != requests.end(); ++it) {
        if (isEntrySettled(**it))
            moving.insert(it.key(), it.value());
        else
            unsettled.append(it.value());
    }
    if (!unsettled.isEmpty()) {
        // The pass runs off the queue, so it has to go through it to reach the map. A request
        // queued for the same ID in the meantime is newer and is kept.
        m_queue.sync([&] {
            for (const std::shared_ptr<QMX_JAIEntryImportRequest>& request : std::as_const(unsettled))
                if (!m_queuedRequestMap.contains(request->sourceEntryID()))
                    m_queuedRequestMap.insert(request->sourceEntryID(), request);
        });
    }

    for (const std::shared_ptr<QMX_JAIEntryImportRequest>& request : std::as_const(moving)) {
        if (!request->moveToProcessingPackage())
            request->cleanupDueToError(
                std::nullopt, QStringLiteral("there was a problem moving entry to processing package"));
    }
    std::optional<QMError> error;
    // Done even when nothing was moved, so that files left in the processing package by an earlier
    // run are taken in.
    importer->importJournalPackage(m_processingPackage, &error);
    if (importer->importedEntriesCount() != 0)
        QMXLogInfo("Auto-imported %@ entries.", QString::number(importer->importedEntriesCount()));
    if (error)
        processImportResults(moving, *error);
    // Closes the requests that succeeded, so that a late cleanup call could not rename their
    // files.
    for (const std::shared_ptr<QMX_JAIEntryImportRequest>& request : std::as_const(moving))
        request->setProcessed();
    // Must follow processImportResults, which moves the failed entries out of this package.
    // Emptied earlier, it would lose them.
    cleanupPackageFile(*m_processingPackage);
    // Released before finish(), because the wait in stopForApplication can end after that and the
    // store may then go away.
    importer.reset();
    finish();
}

void QMXJournalAutoImporter::processImportResults(
    const QHash<QString, std::shared_ptr<QMX_JAIEntryImportRequest>>& requests, const QMError& error)
{
    // This error names the entries that failed, so just those are set aside; other errors concern
    // the whole import and fail the requests of the pass together.
    if (error.is(QMJournalPackageImporterDomain, QMJournalPackageImporterSomeEntriesFailedError)) {
        QHash<QString, std::shared_ptr<QMX_JAIEntryImportRequest>> byProcessingID;
        // The importer saw the files under their generated IDs, so failures are looked up by
        // processing ID and not by the ID in the watched package.
        for (const std::shared_ptr<QMX_JAIEntryImportRequest>& request : requests)
            byProcessingID.insert(request->processingEntryID(), request);
        const QMap<QString, QMError> failing = QMJournalPackageImporter::failingEntryIDsOfError(error);
        for (auto it = failing.begin(); it != failing.end(); ++it) {
            std::shared_ptr<QMX_JAIEntryImportRequest> request = byProcessingID.value(it.key());
            if (!request) {
                // A failing ID without a request was in the processing package before this pass. A
                // request with that ID on both sides lets cleanupDueToError move its files to the
                // watched package under the same name.
                request = std::make_shared<QMX_JAIEntryImportRequest>(
                    it.key(), m_journalPackage, m_processingPackage, it.key());
                QMXLogInfo("Encountered error importing something that originated/already in processing package for "
                           "entryID (%@).",
                    it.key());
            }
            request->cleanupDueToError(it.value().description(), QStringLiteral("there was an import error"));
        }
        return;
    }
    for (const std::shared_ptr<QMX_JAIEntryImportRequest>& request : requests)
        request->cleanupDueToError(error.description(), QStringLiteral("there was an import error"));
}

void QMXJournalAutoImporter::cleanupPackageFile(const QMJournalPackageFile& package)
{
    cleanupAllFilesUnderURL(package.entriesFolderURL());
    cleanupAllFilesUnderURL(package.photosFolderURL());
}

void QMXJournalAutoImporter::cleanupAllFilesUnderURL(const QUrl& folder)
{
    const QDir dir(folder.toLocalFile());
    if (!dir.exists()) {
        QMXLogInfo(
            "Warning: NSDirectoryEnumerator had an error during auto import cleanup phase for URL (%@) error (%@).",
            folder.toString(), QStringLiteral("the folder does not exist"));
        return;
    }
    // Hidden and System are added because the default listing leaves out dot files and broken
    // links, which would then stay in the package.
    const QFileInfoList items
        = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& item : items) {
        // A link to a folder also answers true to isDir. It is removed as a link, which leaves its
        // target alone, while real subfolders stay.
        if (item.isDir() && !item.isSymLink())
            continue;
        QFile file(item.absoluteFilePath());
        // A file that cannot be removed is logged and the loop goes on, so one locked file does
        // not keep the others in the package.
        if (!file.remove())
            QMXLogInfo(
                "Warning: During auto import cleanup, removeItemAtURL returned error for URL (%@) with error (%@)",
                item.absoluteFilePath(), file.errorString());
    }
}
