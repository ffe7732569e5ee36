// Importing a legacy package's entries into one journal on a private context, in batches of 15,
// collecting damaged files.
#include "core/services/Legacy/QMJournalPackageImporter.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMStoreStack.h"

#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <QVersionNumber>

namespace {

// Reads the entry files of a package and inserts them into one journal through a private-queue
// context, saving as it goes. The factories insert or look up the journal; importJournalPackage
// then runs importEntries on the context's queue, where each ID passes through importEntry,
// importEntryFileWithName and importEntryFile. Failures of single entries are gathered in a tally
// and become one error at the end, while a failed save stops the run. m_journal points into the
// context, so it has to be fetched again after each reset.
const QVersionNumber kImporterNewestKnownVersion(2, 3, 0);

// userInfo holds QVariant values, so each error is wrapped here and unwrapped again by
// importerErrorsOf.
QVariantMap importerErrorMap(const QMap<QString, QMError>& errors)
{
    QVariantMap map;
    for (auto it = errors.cbegin(); it != errors.cend(); ++it)
        map.insert(it.key(), QVariant::fromValue(it.value()));
    return map;
}

QMap<QString, QMError> importerErrorsOf(const QMError& error, const QString& key)
{
    QMap<QString, QMError> errors;
    // A missing key gives an empty map, so an error of another kind simply yields no entries.
    // Values that do not hold a QMError are skipped.
    const QVariantMap map = error.userInfo().value(key).toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (it.value().canConvert<QMError>())
            errors.insert(it.key(), it.value().value<QMError>());
    return errors;
}

} // namespace

// The context gets just the address of the coordinator, so keepAlive carries whatever has to live
// as long as the importer does; withJournalName passes the store stack.
QMJournalPackageImporter::QMJournalPackageImporter(
    platform::PersistentStoreCoordinator& coordinator, std::shared_ptr<void> keepAlive)
    : m_keepAlive(std::move(keepAlive))
    , m_context(std::make_unique<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::PrivateQueue))
{
    m_context->setPersistentStoreCoordinator(&coordinator);
    // The importer's own values win over what another context saved meanwhile.
    m_context->setMergePolicy(platform::MergePolicy::MergeByPropertyObjectTrump);
    m_context->setName(QStringLiteral("Legacy Package Import"));
}

QMJournalPackageImporter::~QMJournalPackageImporter()
{
    if (m_context)
        m_context->performAndWait([this] {
            // The pointer is cleared before the reset because the reset drops the object it refers
            // to. Both happen on the context's queue.
            m_journal = nullptr;
            m_context->reset();
        });
}

std::unique_ptr<QMJournalPackageImporter> QMJournalPackageImporter::withJournalName(const QString& name)
{
    std::shared_ptr<QMStoreStack> stack = QMStoreStack::shared();
    if (!stack)
        return nullptr;
    std::unique_ptr<QMJournalPackageImporter> importer(new QMJournalPackageImporter(stack->coordinator(), stack));
    importer->m_context->performAndWait([&] {
        QMJournal* journal = QMJournal::insertJournalWithBaseName(name, *importer->m_context);
        if (!journal)
            return;
        // The importing flag stays set from here until importEntries clears it at the end of a
        // run.
        journal->setImportingValue(true);
        importer->m_journal = journal;
        // A journal that cannot be saved now is saved with the first batch.
        (void)importer->m_context->save();
    });
    if (!importer->m_journal)
        return nullptr;
    return importer;
}

std::unique_ptr<QMJournalPackageImporter> QMJournalPackageImporter::withCoordinator(
    platform::PersistentStoreCoordinator& coordinator, const std::optional<platform::ManagedObjectID>& journalID,
    std::shared_ptr<void> keepAlive)
{
    std::unique_ptr<QMJournalPackageImporter> importer(new QMJournalPackageImporter(coordinator, std::move(keepAlive)));
    importer->m_context->performAndWait([&] {
        // A missing or invalid ID, a failed lookup and an object that is not a QMJournal all leave
        // m_journal null, and the default journal is used instead. The factory returns null when
        // there is no default either.
        if (journalID && journalID->isValid()) {
            QMResult<platform::ManagedObject*> found = importer->m_context->existingObjectWithID(*journalID);
            if (found)
                importer->m_journal = dynamic_cast<QMJournal*>(*found);
            else
                QMLogWarn("(%s) Tried to lookup journalID (%@) from coordinator (%@) but was unable due to error (%@).",
                    "withCoordinator", journalID->description(), QStringLiteral("coordinator"),
                    found.error().description());
        }
        if (!importer->m_journal)
            importer->m_journal = QMJournal::defaultJournalInContext(*importer->m_context);
    });
    if (!importer->m_journal) {
        QMLogWarn("(%s) Unable to get default journal for coordinator (%@).", "withCoordinator",
            QStringLiteral("coordinator"));
        return nullptr;
    }
    return importer;
}

std::shared_ptr<QMNSProgress> QMJournalPackageImporter::createProgress()
{
    // The caller keeps this object to follow or cancel the next import. The -1 lasts until
    // takeProgress sets the real entry count; takeProgress also uses the object up, so a further
    // import needs a new call to share its progress.
    m_progress = std::make_shared<QMNSProgress>(-1);
    return m_progress;
}

platform::ManagedObjectID QMJournalPackageImporter::journalObjectID() const
{
    platform::ManagedObjectID id;
    m_context->performAndWait([&] {
        if (m_journal)
            id = m_journal->objectID();
    });
    return id;
}

QMStatus QMJournalPackageImporter::saveAndResetContext()
{
    if (m_journal)
        m_context->refreshObject(m_journal, true);
    QMStatus saved = m_context->save();
    // A failed save returns before the reset, so the context and m_journal stay as they were and
    // the caller can still use the journal.
    if (!saved) {
        QMLogWarn("Error saving imported entries: %@", saved.error().description());
        return saved;
    }
    // The ID has to be read before the reset, which drops the object behind m_journal. The lookup
    // below then supplies a live one. If it fails, m_journal stays null, which is why the code
    // after each call tests it again.
    const platform::ManagedObjectID journalID = m_journal ? m_journal->objectID() : platform::ManagedObjectID();
    m_context->reset();
    m_journal = nullptr;
    if (journalID.isValid()) {
        QMResult<platform::ManagedObject*> found = m_context->existingObjectWithID(journalID);
        if (found)
            m_journal = dynamic_cast<QMJournal*>(*found);
    }
    return {};
}

QMEntry* QMJournalPackageImporter::importEntryFile(const QMJournalEntryFile& file)
{
    if (!m_journal)
        return nullptr;
    return QMEntry::entryFromEntryFile(file, m_journal);
}

QMEntry* QMJournalPackageImporter::importEntryFileWithName(
    const QString& name, const std::shared_ptr<const QMJournalPackageFile>& package, std::optional<QMError>* error)
{
    const QString suffix = QLatin1Char('.') + QMEntryFileExtension;
    // Both "A1.qmentry" and "A1" give the ID "A1", so callers may pass a file name or an ID.
    const QString entryID = name.endsWith(suffix) ? name.left(name.size() - suffix.size()) : name;
    QMEntryFileAttachmentErrors photoErrors;
    QMResult<std::unique_ptr<QMJournalEntryFile>> read = QMJournalEntryFile::readEntry(entryID, package, &photoErrors);
    if (!read) {
        QMLogWarn("Unable to read entry %@: %@", entryID, read.error().description());
        if (error)
            *error = read.error();
        return nullptr;
    }
    const QMJournalEntryFile& file = **read;
    const QVersionNumber version = QVersionNumber::fromString(file.version());
    // A newer version is logged and still imported. "2.3.1" triggers the warning, "2.3.0" does
    // not, and an empty version is not compared.
    if (!file.version().isEmpty() && QVersionNumber::compare(version, kImporterNewestKnownVersion) > 0)
        QMLogWarn("Importing an entry from classic that has features we don't know about (Version %@). Some metadata "
                  "may be discarded.",
            file.version());
    // A failed photo does not stop the entry. The error is set and the entry is still returned, so
    // a caller can get both and must not take an error to mean that nothing was inserted.
    if (photoErrors.contains(QMEntryFilePhotoMember)) {
        const QMError& photoError = photoErrors.value(QMEntryFilePhotoMember);
        QMLogWarn("Error importing photo for entry %@: %@", entryID, photoError.description());
        if (error)
            *error = photoError;
    }
    // This check runs before importEntryFile, so a rejected entry leaves nothing in the context. A
    // stored UUID that cannot be read counts as not matching, and the error set here replaces a
    // photo error set above.
    if (!m_importNonMatching) {
        QMResult<QString> stored = QMJournalEntryFile::storedUUIDForEntry(entryID, *package);
        if (!stored || *stored != entryID) {
            if (error)
                *error = QMError(QMJournalPackageImporterDomain, QMJournalPackageImporterNonMatchingUUIDError);
            return nullptr;
        }
    }
    return importEntryFile(file);
}

QMJournal* QMJournalPackageImporter::importJournalPackage(
    const std::shared_ptr<const QMJournalPackageFile>& package, std::optional<QMError>* errorOut)
{
    const QStringList entryIDs = package->entryIDs();
    const std::shared_ptr<QMNSProgress> progress = takeProgress(entryIDs.size());
    ImportTally tally;
    // The tally starts from the entries imported by earlier calls, so the entry count grows across
    // several packages run through one importer. The photo count starts from zero each time.
    tally.imported = m_importedEntriesCount;
    std::optional<QMError> fatal;
    QMJournal* result = nullptr;
    m_context->performAndWait([&] {
        fatal = importEntries(entryIDs, package, *progress, tally);
        // The journal is picked up after the import because importEntries replaces m_journal with
        // each batch.
        result = m_journal;
    });

    // After a failed save the running entry count keeps its earlier value, and the journal is
    // returned together with the error.
    if (fatal) {
        if (errorOut)
            *errorOut = fatal;
        return result;
    }
    m_importedEntriesCount = tally.imported;
    const bool cancelled = progress->isCancelled();
    if (errorOut)
        *errorOut = outcomeError(cancelled, tally);
    // The last entries may fall between two progress steps: with 299 entries the interval is 2 and
    // the last report comes at 298, so the final values are set here. After a cancel they stay
    // where the last step left them.
    if (!cancelled) {
        m_reportedEntryCount = tally.imported;
        m_reportedPhotoCount = tally.photos;
        progress->setCompletedUnitCount(progress->totalUnitCount());
    }
    return result;
}

std::shared_ptr<QMNSProgress> QMJournalPackageImporter::takeProgress(qsizetype entryCount)
{
    std::shared_ptr<QMNSProgress> progress = std::move(m_progress);
    m_progress.reset();
    if (!progress)
        progress = std::make_shared<QMNSProgress>(-1);
    m_reportedEntryCount = 0;
    m_reportedPhotoCount = 0;
    progress->setCompletedUnitCount(0);
    progress->setTotalUnitCount(entryCount);
    return progress;
}

std::optional<QMError> QMJournalPackageImporter::importEntries(const QStringList& entryIDs,
    const std::shared_ptr<const QMJournalPackageFile>& package, QMNSProgress& progress, ImportTally& tally)
{
    // This must be read before the first entry goes in, since it decides below whether the journal
    // gets an entry-based sync UUID.
    const bool journalWasEmpty = m_journal && m_journal->entryCount() == 0;
    if (entryIDs.isEmpty() || !m_journal)
        return std::nullopt;
    std::optional<QMError> fatal;
    m_journal->setImportingValue(true);
    // Saving before the loop stores the importing flag and ends the run before an entry is read if
    // the store cannot be written, because the loop condition tests fatal.
    if (QMStatus saved = saveAndResetContext(); !saved)
        fatal = saved.error();
    // The interval keeps the number of progress updates near one hundred for large packages: 1050
    // entries give an interval of 10 and 105 updates. Below 100 entries the division would give 0
    // and break the modulo in reportProgress, hence the 1.
    const qsizetype interval = entryIDs.size() < 100 ? 1 : entryIDs.size() / 100;
    for (qsizetype index = 0; !fatal && index < entryIDs.size(); ++index) {
        if (progress.isCancelled())
            break;
        const bool skipped = importEntry(entryIDs.at(index), package, tally);
        const qsizetype done = index + 1;
        reportProgress(progress, done, interval, skipped, tally);
        // Entries are saved in batches of 15.
        if (done % 15 == 0) {
            // The reset also releases the objects of the finished batch, so entry pointers from
            // earlier turns must not be kept past this point.
            if (QMStatus saved = saveAndResetContext(); !saved)
                fatal = saved.error();
        }
    }
    // A failure here is logged but does not fail the import.
    if (journalWasEmpty && m_journal) {
        if (QMStatus assigned = m_journal->assignEntryBasedUUIDForAuxiliarySync(); !assigned)
            QMLogError(
                "Error assigning uuidForAuxiliarySync during classic import: %@", assigned.error().description());
    }
    // The steps from here on also run after a cancel or a failed batch, so the flag is cleared and
    // entries since the last full batch are saved. A later save error does not replace the first
    // one.
    if (m_journal)
        m_journal->setImportingValue(false);
    if (QMStatus saved = saveAndResetContext(); !saved && !fatal)
        fatal = saved.error();
    return fatal;
}

bool QMJournalPackageImporter::importEntry(
    const QString& entryID, const std::shared_ptr<const QMJournalPackageFile>& package, ImportTally& tally)
{
    if (m_ignoreDuplicates) {
        // An ID that cannot be converted to a UUID cannot be looked up, so it goes on to the
        // normal import. Returning true tells the caller that the entry was skipped as a
        // duplicate; other outcomes return false.
        const std::optional<QMUUID> uuid = QMConvertLegacyIDToEntryUUID(entryID);
        if (uuid && QMEntryQueries::entryForUUID(uuid->UUIDString(), *m_context)) {
            ++tally.duplicates;
            return true;
        }
    }
    std::optional<QMError> error;
    QMEntry* entry = importEntryFileWithName(entryID, package, &error);
    // The order of these branches matters. A non-matching UUID is counted as ignored, not failed,
    // and an entry that came in without its photo has both an error and a pointer, so it is
    // recorded as failed and not added to the imported count.
    if (error && error->is(QMJournalPackageImporterDomain, QMJournalPackageImporterNonMatchingUUIDError)) {
        ++tally.nonMatching;
    } else if (error) {
        tally.failedURLs.insert(QMJournalEntryFile::URLForEntryID(entryID, *package).toString(), *error);
        tally.failedIDs.insert(entryID, *error);
    } else if (entry) {
        ++tally.imported;
        QMLogInfo("Imported entry %@ from classic package to %@", entryID, entry->uuid());
    }
    if (entry && entry->hasPhotos())
        tally.photos += quint64(entry->photos().size());
    return false;
}

void QMJournalPackageImporter::reportProgress(
    QMNSProgress& progress, qsizetype done, qsizetype interval, bool skipped, const ImportTally& tally)
{
    if (done % interval == 0) {
        m_reportedEntryCount = tally.imported;
        m_reportedPhotoCount = tally.photos;
        progress.setCompletedUnitCount(done);
    }
    // A skipped duplicate leaves the count unchanged, so it must not log the same multiple of 100
    // again.
    if (tally.imported % 100 == 0 && !skipped) {
        QMLogInfo("Import Entry count at %lu.", qulonglong(tally.imported));
        QMLogInfo("Import Photo count at %lu.", qulonglong(tally.photos));
    }
}

std::optional<QMError> QMJournalPackageImporter::outcomeError(bool cancelled, const ImportTally& tally)
{
    // A cancel takes precedence over failures gathered so far, which are not reported in that
    // case.
    if (cancelled)
        return QMError(QMCocoaErrorDomain, QMUserCancelledError);
    // Three duplicates and two non-matching entries are reported as 5. Ignored entries alone are
    // enough to return the error, but then it carries just the count and no failure maps.
    const quint64 ignored = tally.duplicates + tally.nonMatching;
    if (tally.failedIDs.isEmpty() && ignored == 0)
        return std::nullopt;
    QVariantMap info;
    if (!tally.failedIDs.isEmpty()) {
        // The same failures are stored under two keys, by file URL and by entry ID, so a caller
        // can look them up either way.
        info.insert(QMFailingURLsErrorKey, importerErrorMap(tally.failedURLs));
        info.insert(QMFailingEntryIDsErrorKey, importerErrorMap(tally.failedIDs));
    }
    if (ignored > 0)
        info.insert(QMIgnoredDuplicateCountKey, qulonglong(ignored));
    info.insert(QMLocalizedDescriptionKey,
        QMCoreLocalizedString(QStringLiteral("Some entries could not be imported"),
            QStringLiteral("An error message shown when there are errors during import.")));
    return QMError(QMJournalPackageImporterDomain, QMJournalPackageImporterSomeEntriesFailedError, info);
}

QMap<QUrl, QMError> QMJournalPackageImporter::failingURLsOfError(const QMError& error)
{
    QMap<QUrl, QMError> urls;
    const QMap<QString, QMError> byText = importerErrorsOf(error, QMFailingURLsErrorKey);
    // The map keys were stored as text, since a QVariantMap has string keys, and become URLs again
    // here.
    for (auto it = byText.cbegin(); it != byText.cend(); ++it)
        urls.insert(QUrl(it.key()), it.value());
    return urls;
}

QMap<QString, QMError> QMJournalPackageImporter::failingEntryIDsOfError(const QMError& error)
{
    return importerErrorsOf(error, QMFailingEntryIDsErrorKey);
}

quint64 QMJournalPackageImporter::ignoredDuplicateCountOfError(const QMError& error)
{
    // An error without this key gives 0, as an invalid QVariant converts to zero.
    return error.userInfo().value(QMIgnoredDuplicateCountKey).toULongLong();
}
