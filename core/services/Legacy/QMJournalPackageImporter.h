#pragma once
// Turns the entries of a legacy journal package into entries of one journal
// of the store, on a private context of its own: each entry file is read
// (QMJournalEntryFile), made into an entry (QMEntry::entryFromEntryFile),
// and saved in batches of 15. Damaged entry files are collected and never
// stop the import; duplicates and files whose stored UUID differs from
// their name are skipped when asked to. Progress and cancellation travel
// through a QMNSProgress.
//
// Calling order: make the importer, set the two flags, optionally
// createProgress(), then importJournalPackage() once per package; read
// importedEntriesCount() and the reported counts afterwards.
// Every call blocks the calling thread until the context's work ends: run
// imports off the main thread. Cancellation may come from any thread.

#include "qmcoreservices_export.h"
#include "core/services/Legacy/QMJournalEntryFile.h"
#include "core/services/Legacy/QMJournalPackageFile.h"
#include "core/sync/NetServices/Sessions/QMNSProgress.h"
#include "core/model/Store/QMManagedObjectContext.h"

#include "platform/foundation/QMError.h"
#include "platform/objectstore/value/ManagedObjectID.h"

#include <QMap>
#include <QString>
#include <QUrl>

#include <atomic>
#include <memory>
#include <optional>

class QMEntry;
class QMJournal;

namespace platform {
class PersistentStoreCoordinator;
}

// Code 1: some entries were not imported (user information below);
// code 2: an entry file's stored UUID differs from its name.
enum QMJournalPackageImporterErrorCode : int;
inline const QMErrorDomainOf<QMJournalPackageImporterErrorCode> QMJournalPackageImporterDomain
    = QStringLiteral("QMJournalPackageImporterDomain");
enum QMJournalPackageImporterErrorCode : int {
    QMJournalPackageImporterSomeEntriesFailedError = 1,
    QMJournalPackageImporterNonMatchingUUIDError = 2,
};
// Entry-file URL text → QMError (a QVariantMap).
inline const QString QMFailingURLsErrorKey = QStringLiteral("QMFailingURLsErrorKey");
// Entry ID → QMError (a QVariantMap).
inline const QString QMFailingEntryIDsErrorKey = QStringLiteral("QMFailingEntryIDsErrorKey");
// Entry IDs skipped as duplicates or for a non-matching UUID (qulonglong).
inline const QString QMIgnoredDuplicateCountKey = QStringLiteral("QMIgnoredDuplicateCountKey");

class QMCORESERVICES_EXPORT QMJournalPackageImporter {
public:
    // An importer into a new journal under `name` ("<name> 2", … when
    // taken), marked importing and saved at once, on the shared store
    // stack's coordinator (kept alive with the importer). Null without a
    // shared stack.
    static std::unique_ptr<QMJournalPackageImporter> withJournalName(const QString& name);
    // An importer into the journal of `journalID`, else (no ID, or no such
    // journal) the default journal; null when there is neither.
    // `coordinator` must outlive the importer unless `keepAlive` holds it.
    static std::unique_ptr<QMJournalPackageImporter> withCoordinator(platform::PersistentStoreCoordinator& coordinator,
        const std::optional<platform::ManagedObjectID>& journalID, std::shared_ptr<void> keepAlive = {});
    ~QMJournalPackageImporter();
    QMJournalPackageImporter(const QMJournalPackageImporter&) = delete;
    QMJournalPackageImporter& operator=(const QMJournalPackageImporter&) = delete;

    bool importEntriesWithNonMatchingUUIDs() const { return m_importNonMatching; }
    void setImportEntriesWithNonMatchingUUIDs(bool import) { m_importNonMatching = import; }
    bool ignoreDuplicateEntryIDs() const { return m_ignoreDuplicates; }
    void setIgnoreDuplicateEntryIDs(bool ignore) { m_ignoreDuplicates = ignore; }

    // A new progress with an undetermined total, taken by the next import.
    // A caller that wants it inside its own progress adds it as a child.
    std::shared_ptr<QMNSProgress> createProgress();

    // Imports every entry file of `package`; returns the receiving journal
    // (an object of context(); also after failures). `error` gets: the
    // failed save's error; QMCocoaErrorDomain / QMUserCancelledError when the progress was
    // cancelled (entries saved before stay); code 1 "Some entries could not
    // be imported" with the failing URLs and IDs and the skip count; none
    // when every entry went in.
    QMJournal* importJournalPackage(
        const std::shared_ptr<const QMJournalPackageFile>& package, std::optional<QMError>* error = nullptr);
    // One entry file, by name with or without ".qmentry"; on the context's
    // queue. Null with the read error, or code 2 when its stored UUID
    // differs (unless allowed). A photo that cannot be read gives its error
    // and an entry without the photo.
    QMEntry* importEntryFileWithName(const QString& name, const std::shared_ptr<const QMJournalPackageFile>& package,
        std::optional<QMError>* error = nullptr);
    // A new entry of the importer's journal from the file; on the context's queue.
    QMEntry* importEntryFile(const QMJournalEntryFile& file);
    // Saves, then resets the context and fetches the journal again; on the
    // context's queue.
    QMStatus saveAndResetContext();

    QMManagedObjectContext& context() const { return *m_context; }
    // An object of context(); touch it only on the context's queue.
    QMJournal* journal() const { return m_journal; }
    platform::ManagedObjectID journalObjectID() const;
    quint64 importedEntriesCount() const { return m_importedEntriesCount; }
    // The entries and photos of the running (or last) import, reported with
    // the progress: every hundredth of the entries, and the final counts
    // unless cancelled. Any thread.
    quint64 reportedEntryCount() const { return m_reportedEntryCount; }
    quint64 reportedPhotoCount() const { return m_reportedPhotoCount; }

    // ---- Reading a code-1 error ----
    static QMap<QUrl, QMError> failingURLsOfError(const QMError& error);
    static QMap<QString, QMError> failingEntryIDsOfError(const QMError& error);
    static quint64 ignoredDuplicateCountOfError(const QMError& error);

private:
    QMJournalPackageImporter(platform::PersistentStoreCoordinator& coordinator, std::shared_ptr<void> keepAlive);

    // What one package import has done so far.
    struct ImportTally {
        quint64 imported = 0;
        quint64 photos = 0;
        quint64 duplicates = 0;
        quint64 nonMatching = 0;
        QMap<QString, QMError> failedURLs;
        QMap<QString, QMError> failedIDs;
    };
    // The steps of importJournalPackage. The progress made by createProgress
    // (or a new one), started over for `entryCount` entries.
    std::shared_ptr<QMNSProgress> takeProgress(qsizetype entryCount);
    // On the context's queue: the entries into the journal, saved in
    // batches; answers the error that ended the import.
    std::optional<QMError> importEntries(const QStringList& entryIDs,
        const std::shared_ptr<const QMJournalPackageFile>& package, QMNSProgress& progress, ImportTally& tally);
    // Answers whether the entry was left out as a duplicate.
    bool importEntry(
        const QString& entryID, const std::shared_ptr<const QMJournalPackageFile>& package, ImportTally& tally);
    void reportProgress(
        QMNSProgress& progress, qsizetype done, qsizetype interval, bool skipped, const ImportTally& tally);
    // Cancelled, some entries failed or left out, or none.
    static std::optional<QMError> outcomeError(bool cancelled, const ImportTally& tally);

    std::shared_ptr<void> m_keepAlive;
    std::unique_ptr<QMManagedObjectContext> m_context;
    QMJournal* m_journal = nullptr;
    std::shared_ptr<QMNSProgress> m_progress;
    std::atomic<quint64> m_importedEntriesCount = 0;
    std::atomic<quint64> m_reportedEntryCount = 0;
    std::atomic<quint64> m_reportedPhotoCount = 0;
    std::atomic<bool> m_importNonMatching = false;
    std::atomic<bool> m_ignoreDuplicates = false;
};
