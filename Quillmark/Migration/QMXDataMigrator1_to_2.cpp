// Moving one legacy journal package into the store as one journal, with its password container and
// progress.
#include "Quillmark/Migration/QMXDataMigrator1_to_2.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Legacy/QMJournalPackageImporter.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMContextSaving.h"

#include "platform/dispatch/DispatchQueue.h"

// Brings one legacy package into a journal of the shared store. Construction opens the package and
// keeps either it or the reason it cannot be used; importJournalFromVersion1WithCompletion reports
// that reason or a missing store at once, and otherwise readies the store and leaves the import to
// runImport on a background queue. The URL, package, validation error, journal ID and progress are
// shared between the caller's thread and that queue, so they are read and written under m_mutex.
// Store work goes through the private context m_context.
QString QMXDataMigrator1_to_2::unknownProblemDescription()
{
    return QMCoreLocalizedString(QStringLiteral("Old Quillmark v1 journal package had some sort of unknown problem."),
        QStringLiteral("The legacy journal package cannot be opened."));
}

std::optional<QUrl> QMXDataMigrator1_to_2::journalURLForImporting()
{
    // The earlier edition never ran here, so there is no bookmark to its
    // journal to ask for: the user chooses the package instead.
    return std::nullopt;
}

std::shared_ptr<QMXDataMigrator1_to_2> QMXDataMigrator1_to_2::migratorWithDefaultV1Journal()
{
    const std::optional<QUrl> url = journalURLForImporting();
    if (!url)
        return nullptr;
    return std::make_shared<QMXDataMigrator1_to_2>(*url);
}

// The migrator has to be owned by a shared_ptr, because starting an import calls shared_from_this
// to keep it alive in the background.
std::shared_ptr<QMXDataMigrator1_to_2> QMXDataMigrator1_to_2::migratorWithV1JournalURL(const QUrl& url)
{
    return std::make_shared<QMXDataMigrator1_to_2>(url);
}

QMXDataMigrator1_to_2::QMXDataMigrator1_to_2(const QUrl& url)
    : m_progress(std::make_shared<QMNSProgress>(1))
{
    setupWithJournalURL(url);
}

QMXDataMigrator1_to_2::~QMXDataMigrator1_to_2()
{
    if (m_context)
        m_context->performAndWait([this] { m_context->reset(); });
}

void QMXDataMigrator1_to_2::setupWithJournalURL(const QUrl& url)
{
    if (url.isEmpty())
        return;
    std::lock_guard lock(m_mutex);
    m_v1JournalURL = url;
    QMResult<std::shared_ptr<QMJournalPackageFile>> opened = QMJournalPackageFile::open(url, false);
    if (opened)
        m_package = *opened;
    else
        m_validationError = opened.error();
    // Covers an open that reports success but yields no package, so a non-empty URL leaves exactly
    // one of package and error set.
    if (!m_package && !m_validationError)
        m_validationError
            = QMError::withDescription(QMErrorDomain, QMDataMigratorUnknownProblemError, unknownProblemDescription());
}

QUrl QMXDataMigrator1_to_2::v1JournalURL() const
{
    std::lock_guard lock(m_mutex);
    return m_v1JournalURL;
}

std::shared_ptr<QMJournalPackageFile> QMXDataMigrator1_to_2::journalPackageFile() const
{
    std::lock_guard lock(m_mutex);
    return m_package;
}

std::optional<QMError> QMXDataMigrator1_to_2::validationError() const
{
    std::lock_guard lock(m_mutex);
    return m_validationError;
}

std::shared_ptr<QMv1SecureKeyContainer> QMXDataMigrator1_to_2::masterKeyContainer() const
{
    std::shared_ptr<QMJournalPackageFile> package = journalPackageFile();
    return package ? package->masterKeyContainer() : nullptr;
}

std::optional<platform::ManagedObjectID> QMXDataMigrator1_to_2::journalIDForImport() const
{
    std::lock_guard lock(m_mutex);
    return m_journalIDForImport;
}

// Call this before starting the import: the import fetches the current progress as it goes, and an
// object handed out earlier is no longer updated once replaced.
std::shared_ptr<QMNSProgress> QMXDataMigrator1_to_2::createProgress()
{
    auto progress = std::make_shared<QMNSProgress>(1);
    std::lock_guard lock(m_mutex);
    m_progress = progress;
    return progress;
}

std::shared_ptr<QMNSProgress> QMXDataMigrator1_to_2::progress() const
{
    std::lock_guard lock(m_mutex);
    return m_progress;
}

// Waits for the context's queue, so id is filled on return and stays empty if no journal could be
// inserted. prepareEmptyStore calls this from within its own performAndWait on the same context,
// so the nested call has to run in place.
std::optional<platform::ManagedObjectID> QMXDataMigrator1_to_2::createSavedJournalForImportingWithBaseName(
    const QString& baseName, QMManagedObjectContext& context)
{
    std::optional<platform::ManagedObjectID> id;
    context.performAndWait([&] {
        QMJournal* journal = QMJournal::insertJournalWithBaseName(baseName, context);
        if (!journal)
            return;
        journal->setImportingValue(true);
        // Saved before the ID is read, since the ID goes to an importer that is given the store's
        // coordinator and not this context.
        saveIfPossible(context);
        id = journal->objectID();
    });
    return id;
}

// In a store without entries the unused default journal makes way for a new one, which then
// receives the import. Its ID keeps runImport from creating another: a package named "Travel"
// lands in the journal with the default name here, but in one based on "Travel" when the store
// already holds an entry.
void QMXDataMigrator1_to_2::prepareEmptyStore()
{
    m_context->performAndWait([&] {
        // Trashed entries count: a store holding only those is not fresh.
        if (safeCountForFetchRequest(*m_context, QMEntry::fetchRequest()) != 0)
            return;
        if (QMJournal* unused = QMJournal::defaultJournalInContext(*m_context)) {
            unused->setSyncJournalID(QString());
            unused->clearDefaultJournalCache();
            m_context->deleteObject(unused);
            saveIfPossible(*m_context);
        }
        const std::optional<platform::ManagedObjectID> id
            = createSavedJournalForImportingWithBaseName(QMJournal::defaultJournalName(), *m_context);
        {
            std::lock_guard lock(m_mutex);
            m_journalIDForImport = id;
        }
        saveIfPossible(*m_context);
    });
}

// The completion runs on the caller's thread, before this method returns, when the package or the
// store is unusable, and on the background queue otherwise. It must cope with both.
void QMXDataMigrator1_to_2::importJournalFromVersion1WithCompletion(Completion completion)
{
    std::shared_ptr<QMNSProgress> migration = progress();
    migration->setTotalUnitCount(1);
    migration->setCompletedUnitCount(0);
    // An unusable package is reported before the store is touched, so the
    // default journal of an empty store stays where it is.
    if (const std::optional<QMError> invalid = validationError()) {
        if (completion)
            completion(std::nullopt, invalid);
        migration->setCompletedUnitCount(1);
        return;
    }
    m_model = QMDataModel::sharedDataModel();
    if (!m_model) {
        const QMError noStore
            = QMError::withDescription(QMErrorDomain, QMDataMigratorUnknownProblemError, unknownProblemDescription());
        if (completion)
            completion(std::nullopt, noStore);
        migration->setCompletedUnitCount(1);
        return;
    }
    m_context = m_model->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    m_context->setName(QStringLiteral("Legacy Journal Migration"));
    // Finishes before runImport is queued, so the journal ID it may set is there to be read.
    prepareEmptyStore();
    // Off the context's own queue, so the migrator may end on this thread
    // once the completion has run; the context's work waits inside.
    std::shared_ptr<QMXDataMigrator1_to_2> self = shared_from_this();
    platform::DispatchQueue::global(platform::QualityOfService::Utility)
        .async([self, completion = std::move(completion)] { self->runImport(completion); });
}

void QMXDataMigrator1_to_2::runImport(const Completion& completion)
{
    const std::shared_ptr<QMJournalPackageFile> package = journalPackageFile();
    // Only a null name falls back to the default; an empty but non-null one is used as it is.
    const QString journalName
        = package->journalName().isNull() ? QMJournal::defaultJournalName() : package->journalName();
    std::optional<platform::ManagedObjectID> journalID = journalIDForImport();
    if (!journalID) {
        journalID = createSavedJournalForImportingWithBaseName(journalName, *m_context);
        std::lock_guard lock(m_mutex);
        m_journalIDForImport = journalID;
    }
    std::unique_ptr<QMJournalPackageImporter> importer
        = QMJournalPackageImporter::withCoordinator(m_model->coordinator(), journalID, m_model);
    if (!importer) {
        // The second way in starts from a name and brings its own journal, so the recorded ID is
        // replaced by the one that really receives the entries.
        importer = QMJournalPackageImporter::withJournalName(journalName);
        if (importer) {
            std::lock_guard lock(m_mutex);
            m_journalIDForImport = importer->journalObjectID();
        }
    }
    std::optional<QMError> error;
    std::optional<platform::ManagedObjectID> receivingID;
    if (!importer) {
        error = QMError::withDescription(QMErrorDomain, QMDataMigratorUnknownProblemError, unknownProblemDescription());
    } else {
        std::shared_ptr<QMNSProgress> child = importer->createProgress();
        // The child takes the migration's single unit, so the overall fraction follows the
        // importer's: 30 of 120 steps reads as 0.25. It is attached before the import begins.
        progress()->addChild(child, 1);
        QMJournal* journal = importer->importJournalPackage(package, &error);
        // A journal and an error can both come back, as when some entries failed. Without a
        // journal receivingID stays empty, even though journalIDForImport may name one.
        if (journal)
            receivingID = importer->journalObjectID();
        // Stored before the completion runs, so it can already ask for the counts.
        m_importedEntryCount = importer->reportedEntryCount();
        m_importedPhotoCount = importer->reportedPhotoCount();
    }
    if (completion)
        completion(receivingID, error);
}
