#pragma once
// The watched-folder auto importer: other programs drop entries of the
// legacy package layout into "Data/Auto Import/Default Journal.quillmark";
// while the application runs each entry is imported into the default
// journal once, 5 seconds after the last change of the package. The waiting
// entries move into a hidden processing package, which is imported whole and
// then emptied (what a pass left there after a crash goes in with the next
// pass). An entry that cannot be moved or imported goes back to the watched
// package with ".error" appended to its file names and is never looked at
// again.
//
// A file still being written is not read: each change of the package pushes
// the pass back, and an entry whose files changed less than the quiet period
// ago when the pass starts waits for the next pass.
//
// Changes arrive from the package's change notifier on the importer's own
// serial queue, where all scheduling state lives; the pass runs on the
// utility-priority global queue with the requests it took.

#include "core/services/Legacy/QMJournalPackageChangeNotifier.h"
#include "core/services/Legacy/QMJournalPackageFile.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QMXJournalAutoImporter;

// One waiting entry of the watched package.
class QMX_JAIEntryImportRequest {
public:
    QMX_JAIEntryImportRequest(QString sourceEntryID, std::shared_ptr<QMJournalPackageFile> sourcePackage,
        std::shared_ptr<QMJournalPackageFile> processingPackage,
        std::optional<QString> processingEntryID = std::nullopt);

    const QString& sourceEntryID() const { return m_sourceEntryID; }
    const QString& processingEntryID() const { return m_processingEntryID; }
    bool isProcessed() const { return m_processed; }
    void setProcessed() { m_processed = true; }

    QString sourceEntryPath() const;
    QString sourcePhotoPath() const;
    QString processingEntryPath() const;
    QString processingPhotoPath() const;

    bool entryExistsInSourcePackage() const;
    // Copies the entry (and photo) into the processing package under the new
    // ID and removes the source files; cleans up and answers false on failure.
    bool moveToProcessingPackage();
    // Once per request: logs why, then keeps the files under the source
    // names with ".error" appended.
    void cleanupDueToError(const std::optional<QString>& error, const QString& message);
    bool removeFilesFromSource();
    bool removeFilesFromProcessing();
    bool removeFilesFromAll();

private:
    bool removeFiles(const QString& entryPath, const QString& photoPath);

    QString m_sourceEntryID;
    QString m_processingEntryID;
    std::shared_ptr<QMJournalPackageFile> m_sourcePackage;
    std::shared_ptr<QMJournalPackageFile> m_processingPackage;
    bool m_processed = false;
};

class QMXJournalAutoImporter : public QMJournalPackageChangeNotifierDelegate,
                               public std::enable_shared_from_this<QMXJournalAutoImporter> {
public:
    enum class DispatchState { idle = 0, scheduled = 1, deferred = 2, processing = 3 };

    // How the importer waits; tests move time by hand.
    struct Timing {
        // Monotonic nanoseconds.
        std::function<quint64()> now;
        // Runs the block at or after `due` (nanoseconds of now()), from any thread.
        std::function<void(quint64 due, std::function<void()> block)> runAt;
        // Whether a file last modified at `modified` has been left alone for
        // the quiet period.
        std::function<bool(const QDateTime& modified)> isSettled;
        static Timing standard();
    };
    static constexpr std::chrono::nanoseconds QuietPeriod = std::chrono::seconds(5);

    static std::shared_ptr<QMXJournalAutoImporter> create(platform::PersistentStoreCoordinator& coordinator,
        std::shared_ptr<QMJournalPackageFile> journalPackage, std::shared_ptr<QMJournalPackageFile> processingPackage,
        Timing timing = Timing::standard());
    QMXJournalAutoImporter(platform::PersistentStoreCoordinator& coordinator,
        std::shared_ptr<QMJournalPackageFile> journalPackage, std::shared_ptr<QMJournalPackageFile> processingPackage,
        Timing timing);
    ~QMXJournalAutoImporter() override;

    // The packages at the configured folders (made when missing) and an
    // importer on the shared store, started; kept until stopForApplication.
    // Logged and left out when a package cannot be opened.
    static void startForApplication();
    static void stopForApplication();
    static std::shared_ptr<QMXJournalAutoImporter> applicationImporter();

    void startWatching();
    void stopWatching();
    bool isWatching() const;

    void scheduleDelayedImportForEntryIDs(const QStringList& entryIDs);
    void scheduleImportAllCurrentlyInPackage();
    void journalPackageChangeNotifierEntryChanged(
        QMJournalPackageChangeNotifier& notifier, const QString& entryID) override;

    const std::shared_ptr<QMJournalPackageFile>& journalPackage() const { return m_journalPackage; }
    const std::shared_ptr<QMJournalPackageFile>& processingPackage() const { return m_processingPackage; }
    // Read on the importer's queue (waits for it).
    DispatchState dispatchState() const;
    QStringList queuedEntryIDs() const;
    quint64 currentQueuedDispatchTime() const;
    // The number of passes that ended.
    int finishedPassCount() const;
    // Runs `block` on the importer's queue and waits for it.
    void sync(const std::function<void()>& block) const;

    // Removes the files directly in `folder` (subfolders stay).
    static void cleanupAllFilesUnderURL(const QUrl& folder);
    static void cleanupPackageFile(const QMJournalPackageFile& package);

private:
    void checkAndUpdateDispatchState();
    void resetCurrentQueuedDispatchTime();
    void scheduleDispatch();
    void executeScheduledDispatch();
    void startProcessing();
    void resetStateAfterProcessing();
    void runPass(QHash<QString, std::shared_ptr<QMX_JAIEntryImportRequest>> requests);
    void processImportResults(
        const QHash<QString, std::shared_ptr<QMX_JAIEntryImportRequest>>& requests, const QMError& error);
    bool isEntrySettled(const QMX_JAIEntryImportRequest& request) const;

    platform::PersistentStoreCoordinator* m_coordinator;
    std::shared_ptr<QMJournalPackageFile> m_journalPackage;
    std::shared_ptr<QMJournalPackageFile> m_processingPackage;
    Timing m_timing;
    platform::DispatchQueue m_queue;
    std::optional<platform::ManagedObjectID> m_journalID;
    // On m_queue only.
    std::shared_ptr<QMJournalPackageChangeNotifier> m_notifier;
    quint64 m_currentQueuedDispatchTime = 0;
    DispatchState m_dispatchState = DispatchState::idle;
    QHash<QString, std::shared_ptr<QMX_JAIEntryImportRequest>> m_queuedRequestMap;
    int m_finishedPasses = 0;
};
