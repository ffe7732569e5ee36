#pragma once
// Moves a journal of the earlier edition (a legacy journal package) into
// the store as one journal. No window of its own: the migration sheet owns
// one migrator, asks it for the package's password container, starts the
// import and shows its results.
//
// The package is checked when the migrator is made; an unusable one is kept
// as validationError() and the import reports it without touching the
// store. A store without entries gets its default journal replaced by the
// receiving journal "Journal"; otherwise the receiving journal is named
// after the package ("Travel", "Travel 2", ...).
//
// There is no version-1 application on this system to ask for its journal:
// journalURLForImporting() answers none, and the user picks the package.

#include "core/services/Legacy/QMJournalPackageFile.h"
#include "core/services/Legacy/QMv1SecureKeyContainer.h"
#include "core/sync/NetServices/Sessions/QMNSProgress.h"
#include "core/model/Store/QMManagedObjectContext.h"

#include "platform/foundation/QMError.h"
#include "platform/objectstore/value/ManagedObjectID.h"

#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QMDataModel;

class QMXDataMigrator1_to_2 : public std::enable_shared_from_this<QMXDataMigrator1_to_2> {
public:
    // The migrator's own validation error: QMErrorDomain's
    // QMDataMigratorUnknownProblemError.
    static QString unknownProblemDescription(); // "Old Quillmark v1 journal package had some sort of unknown problem."

    // Where the version-1 application keeps its journal: none here.
    static std::optional<QUrl> journalURLForImporting();
    // A migrator of journalURLForImporting(); null when that gives none.
    static std::shared_ptr<QMXDataMigrator1_to_2> migratorWithDefaultV1Journal();
    // Never null, also for a URL that is no package (see validationError()).
    static std::shared_ptr<QMXDataMigrator1_to_2> migratorWithV1JournalURL(const QUrl& url);

    QUrl v1JournalURL() const;
    // The opened package; null when it could not be opened.
    std::shared_ptr<QMJournalPackageFile> journalPackageFile() const;
    // Why the package could not be opened.
    std::optional<QMError> validationError() const;
    // The package's password container, read on every call; null when the
    // journal has no password or no package is open. Verify the typed
    // password with its verifyPassword() before importing.
    std::shared_ptr<QMv1SecureKeyContainer> masterKeyContainer() const;

    // The receiving journal; none until the import chose it.
    std::optional<platform::ManagedObjectID> journalIDForImport() const;
    // Counts of the finished import (0 before).
    quint64 importedEntryCount() const { return m_importedEntryCount; }
    quint64 importedPhotoCount() const { return m_importedPhotoCount; }

    // A new progress of one unit, kept as the migration's; the importer's
    // progress becomes its child. Cancel it to stop the import after the
    // entry in hand. Observe its fraction for a progress bar.
    std::shared_ptr<QMNSProgress> createProgress();
    std::shared_ptr<QMNSProgress> progress() const;

    // A new journal under `baseName` (numbered when taken), marked
    // importing and saved; its ID. On the context's queue, waiting.
    static std::optional<platform::ManagedObjectID> createSavedJournalForImportingWithBaseName(
        const QString& baseName, QMManagedObjectContext& context);

    // (the receiving journal, the importer's error unchanged): none on
    // success; QMCocoaErrorDomain / QMUserCancelledError when cancelled; the importer's
    // domain code 1 when entries failed or were skipped (read them with
    // QMJournalPackageImporter::failingURLsOfError and friends); any other
    // error, among them the validation error.
    using Completion = std::function<void(
        const std::optional<platform::ManagedObjectID>& journalID, const std::optional<QMError>& error)>;
    // With a validation error the completion runs at once on the caller's
    // thread; otherwise the empty-store step runs on a private context
    // while the caller waits, the import on a utility-priority queue, and
    // the completion is called there, not on the main thread.
    void importJournalFromVersion1WithCompletion(Completion completion);

    explicit QMXDataMigrator1_to_2(const QUrl& url);
    ~QMXDataMigrator1_to_2();

private:
    void setupWithJournalURL(const QUrl& url);
    void prepareEmptyStore();
    void runImport(const Completion& completion);

    mutable std::mutex m_mutex;
    QUrl m_v1JournalURL;
    std::shared_ptr<QMJournalPackageFile> m_package;
    std::optional<QMError> m_validationError;
    std::optional<platform::ManagedObjectID> m_journalIDForImport;
    std::shared_ptr<QMNSProgress> m_progress;
    std::atomic<quint64> m_importedEntryCount = 0;
    std::atomic<quint64> m_importedPhotoCount = 0;
    std::shared_ptr<QMDataModel> m_model;
    std::unique_ptr<QMManagedObjectContext> m_context;
};
