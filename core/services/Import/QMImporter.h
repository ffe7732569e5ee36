#pragma once
// The base of the importers that bring an import file (an export archive,
// or a single document a subclass accepts) into the store. It owns what
// does not depend on the document format: a private working folder, the
// unpacking of the archive, the move of the archive's media folders into
// attachment storage, progress, error recording, the pause of full-text
// indexing for the length of a run, and the completion call.
//
// A subclass supplies how the import file reaches the working folder
// (prepareImportFiles), which files in it are imported (importFileURLs),
// how one file is imported (importFile) and whether the media folders are
// moved (shouldMoveMedia).
//
// Media enter attachment storage only as "<md5>.<extension>" files whose
// extension is one of their folder's media kind, whose bytes have that
// digest and whose content is of that kind (a picture, a movie, a sound, a
// PDF document); anything else stays in the working folder and is listed
// in skippedMediaFiles(), so an archive cannot plant or replace stored
// media.
//
// An importer must be owned by a std::shared_ptr: a run keeps it alive
// until its completion has returned. The counters, the name list and
// error() are written by the run and meant to be read after the
// completion.

#include "qmcoreservices_export.h"
#include "core/foundation/Files/QMZipHelper.h"
#include "core/sync/NetServices/Sessions/QMNSProgress.h"

#include "platform/foundation/QMError.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QMManagedObjectContext;

// Whether `error` says that the disk (or the user's share of it) is full.
QMCORESERVICES_EXPORT bool QMImporterDiskIsFull(const QMError& error);

class QMCORESERVICES_EXPORT QMImporter : public std::enable_shared_from_this<QMImporter> {
public:
    using Completion = std::function<void(const std::optional<QMError>& error)>;
    // Pauses (true) or resumes (false) the process's full-text indexing.
    using IndexingPause = std::function<void(bool paused)>;

    // Takes a new working folder in the private temporary root; a failure
    // to make one is kept and fails the run's preparation.
    explicit QMImporter(const QUrl& importURL);
    // Removes the working folder; a failure is ignored.
    virtual ~QMImporter();
    QMImporter(const QMImporter&) = delete;
    QMImporter& operator=(const QMImporter&) = delete;

    // ---- Results, read after the completion ----

    // The names of the journals the imported files filled, in import order.
    QStringList journalNamesCompleted() const;
    // Entries created; counted by subclasses.
    qint64 totalEntryCount() const;
    // Media files taken into storage, or found there already; for an
    // import that attaches its media row by row, the files attached.
    qint64 mediaMovedCount() const;
    // "<folder>/<name>" of every media file refused: no digest name, no
    // media extension of its folder, bytes of another digest or of another
    // kind, or not a regular file.
    QStringList skippedMediaFiles() const;
    // Whether a media file named by `md5` was refused and left out.
    bool refusedMediaDigest(const QString& md5) const;
    // The paths of archive members that a later member of the same path
    // replaced (only the last copy of each is imported), once each.
    QStringList replacedArchiveMembers() const;
    // The entries that named no date, or one that could not be read: each
    // was dated at the moment of its import instead. How many, and the
    // titles (QMEntry::title(), empty for an entry without text) of the
    // first redatedTitlesKept of them, in import order.
    qint64 redatedEntryCount() const;
    QStringList redatedEntryTitles() const;
    static constexpr qsizetype redatedTitlesKept = 20;
    // The entries that could not be kept whole (a text or rich text longer
    // than a document may hold): how many, and the titles of the first
    // redatedTitlesKept of them, in import order.
    qint64 cutEntryCount() const;
    QStringList cutEntryTitles() const;
    // The last error recorded by the run.
    std::optional<QMError> error() const;

    // Made by the run: the entries (total and completed counted by
    // subclasses) and the media files.
    std::shared_ptr<QMNSProgress> entryProgress() const;
    std::shared_ptr<QMNSProgress> attachmentFileProgress() const;

    QUrl workingDirURL() const { return m_workingDirURL; }
    QUrl importURL() const { return m_importURL; }

    // A new progress of 100 units, kept as the run's overall progress: 10
    // for the preparation, one per media file up to 50, the rest for the
    // entries. Call before startImport.
    std::shared_ptr<QMNSProgress> createProgress();

    // Asks a run to stop: before the next file, and within a document
    // before its next entry (that document then leaves nothing, as a
    // failed one). Cancelling the overall progress does the same. The run
    // ends with cancelledError(); files imported before stay imported.
    void cancel();
    bool isCancelled() const;
    // QMCocoaErrorDomain / QMUserCancelledError.
    static QMError cancelledError();

    // Pauses indexing on the caller's thread, then runs the import on the
    // global utility queue and returns at once. The completion runs on that
    // queue with error(), after indexing was resumed.
    void startImport(Completion completion = {});

    // ---- The steps of a run ----

    // Empties the working folder; with `create` it is made again when
    // missing (owner-only), without it removed. Failures are ignored.
    void resetWorkingDirectory(bool create);
    // Lays the import file out in the working folder. Here: unpacks the
    // archive; a failure is logged and recorded, the working folder emptied
    // (nothing of a refused archive is imported) and the run goes on, except
    // for a refused archive (QMZipHelperRefusedArchiveCode), which ends the
    // run with that error: it names the member and why; and for a disk
    // that filled (QMImporterDiskIsFull), which ends it with that error,
    // naming the folder imports unpack into under QMFilePathErrorKey.
    virtual QMStatus prepareImportFiles();
    // moveMedia for every media folder; an error of one folder is dropped.
    void moveAllMedia();
    // Moves the accepted files of the working folder's media folder `name`
    // into the storage folder of its kind. A folder that cannot be listed
    // is no error; a name outside the media folders, or a kind without
    // storage, fails with unknownDirectoryName; a file already in storage
    // stays where it is; another failed move ends the folder with its
    // error.
    QMStatus moveMedia(const QString& directoryName);
    // Unpacks the archive at the import URL into the working folder,
    // refusing entries that would leave it and archives beyond the limits.
    QMStatus unzipImportFile();
    // The files to import, in order. Here: none.
    virtual QMResult<QList<QUrl>> importFileURLs();
    // Imports one file; the name of the journal it filled, or none. Here:
    // none.
    virtual QMResult<std::optional<QString>> importFile(const QUrl& url);
    // Whether the media folders are moved before the first file. Here: no.
    virtual bool shouldMoveMedia();

    // The journal name a file to import gives: its name without the last
    // extension, percent escapes decoded (kept as they are when they
    // decode to no text).
    static QString journalBaseNameOfFile(const QUrl& url);

    // ---- Settings ----

    // Asked on the run's queue, with the number of files, before a run
    // would make more than journalCountNeedingConfirmation journals (one
    // per file); false ends the run as cancelled before any is made.
    using JournalCountConfirmation = std::function<bool(qint64 journals)>;
    static constexpr qint64 journalCountNeedingConfirmation = 10;
    void setJournalCountConfirmation(JournalCountConfirmation confirmation)
    {
        m_journalCountConfirmation = std::move(confirmation);
    }

    // Told on the run's queue as each document of the run begins: its
    // number (from 1), how many the run imports, and its file name.
    using DocumentObserver = std::function<void(qint64 number, qint64 count, const QString& fileName)>;
    void setDocumentObserver(DocumentObserver observer) { m_documentObserver = std::move(observer); }

    // The bounds of unpacking; QMZipExtractionLimits' defaults until set.
    void setExtractionLimits(const QMZipExtractionLimits& limits) { m_extractionLimits = limits; }

    // How every importer of the process pauses indexing; the composition
    // root installs the search maintainer's. None: nothing is paused.
    static void setIndexingPause(IndexingPause pause);

protected:
    // A private-queue context of the shared store stack, without undo
    // manager, with `author` as its transaction author and `name`; none
    // without a store stack.
    static std::unique_ptr<QMManagedObjectContext> makePrivateImportContext(const QString& author, const QString& name);
    // For subclasses, from the run's queue.
    void addEntries(qint64 created);
    void addMediaAttached(qint64 attached);
    void addEntryProgressTotal(qint64 units);
    // Counts an entry dated at its import; `title` is asked only while
    // titles are kept.
    void addRedatedEntry(const std::function<QString()>& title);
    // Counts an entry that was not kept whole, likewise.
    void addCutEntry(const std::function<QString()>& title);
    void recordError(const QMError& error);
    // The run's steps after the pause and before the resume; synchronous.
    void runImport();

private:
    static void setIndexingPaused(bool paused);
    // Counts an entry into `count` and, while titles are kept, its title into `titles`.
    void addNamedEntry(qint64& count, QStringList& titles, const std::function<QString()>& title);
    void finishRun(const Completion& completion);
    qint64 countMediaFiles() const;
    // The storage name of the media file `name` of kind folder `folder`,
    // or none when it may not enter storage.
    std::optional<QString> acceptedMediaName(const QString& folder, const QString& kind, const QString& name) const;

    const QUrl m_importURL;
    QUrl m_workingDirURL;
    std::optional<QMError> m_workingDirError;
    QMZipExtractionLimits m_extractionLimits;
    JournalCountConfirmation m_journalCountConfirmation;
    DocumentObserver m_documentObserver;

    mutable std::mutex m_mutex;
    QStringList m_journalNamesCompleted;
    qint64 m_totalEntryCount = 0;
    qint64 m_mediaMovedCount = 0;
    QStringList m_skippedMediaFiles;
    QSet<QString> m_refusedMediaDigests;
    QStringList m_replacedArchiveMembers;
    qint64 m_redatedEntryCount = 0;
    QStringList m_redatedEntryTitles;
    qint64 m_cutEntryCount = 0;
    QStringList m_cutEntryTitles;
    std::optional<QMError> m_error;
    std::shared_ptr<QMNSProgress> m_entryProgress;
    std::shared_ptr<QMNSProgress> m_attachmentFileProgress;
    std::shared_ptr<QMNSProgress> m_overallProgress;
    bool m_importRunning = false;
    std::atomic<bool> m_cancelled = false;
};
