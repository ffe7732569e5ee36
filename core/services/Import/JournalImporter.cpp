// The file importer base: parsing a file into a private child context for preview, then saving it
// on import.
#include "core/services/Import/JournalImporter.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMStoreStack.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/predicate/Expression.h"

#include <QFileInfo>

using platform::Expression;
using platform::ManagedObjectContextConcurrencyType;
using platform::Predicate;

QString JournalImporter::defaultTitle()
{
    return QStringLiteral("?");
}

JournalImporter::JournalImporter(const QString& title, const QString& fileType)
    : m_title(title.isEmpty() ? defaultTitle() : title)
    , m_fileType(fileType)
{
    // Without an open store the coordinator stays unset, and parseFiles() later answers with an
    // error. The coordinator belongs to the stack, so the pointer is good only while the stack
    // lives.
    if (std::shared_ptr<QMStoreStack> stack = QMStoreStack::shared()) {
        m_coordinator = &stack->coordinator();
        m_storeStack = stack;
    }
}

JournalImporter::~JournalImporter()
{
    // The child refers to its parent: it goes first.
    m_importingContext.reset();
    m_savingContext.reset();
}

void JournalImporter::setFileURL(const QUrl& url)
{
    QUrl chosen = url;
    const QString path = url.path();
    // Only the last part of the path is searched, so a dot in a folder name does not count as an
    // extension. With the type "txt", "notes" and "notes." both become "notes.txt", while
    // "notes.md" stays as it is.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (!path.isEmpty() && (dot < 0 || dot == name.size() - 1) && !m_fileType.isEmpty()) {
        // "notes." has an empty extension: the type follows the dot.
        chosen.setPath(path + (dot < 0 ? QStringLiteral(".") : QString()) + m_fileType);
    }
    if (chosen != m_fileURL)
        m_fileURL = chosen;
}

// Throws away an earlier parse and builds a fresh pair of contexts. Entries from the old pair must
// be let go first, as parseFiles() does.
void JournalImporter::prepareNewImportingContext()
{
    if (m_importingContext)
        m_importingContext->reset();
    if (m_savingContext)
        m_savingContext->reset();
    m_importingContext.reset();
    m_savingContext.reset();
    // Both contexts stay null here, which is what the other methods test for.
    if (!m_coordinator)
        return;

    // Only this parent is tied to the store. Saving the child moves entries up into it, so a
    // previewed file reaches the store only when the parent is saved too.
    m_savingContext = std::make_unique<QMManagedObjectContext>(ManagedObjectContextConcurrencyType::MainQueue);
    m_savingContext->setPersistentStoreCoordinator(m_coordinator);
    m_savingContext->setUndoManager(nullptr);
    m_savingContext->setName(QStringLiteral("Journal import saving"));

    m_importingContext = std::make_unique<QMManagedObjectContext>(ManagedObjectContextConcurrencyType::MainQueue);
    m_importingContext->setParentContext(m_savingContext.get());
    m_importingContext->setUndoManager(nullptr);
    m_importingContext->setName(QStringLiteral("Journal import parsing"));
}

// Can be called again for another file: each call starts from an empty list and new contexts.
// Nothing is written to the store here.
QMStatus JournalImporter::parseFiles()
{
    // The old entries belong to the contexts about to go.
    m_entries.clear();
    prepareNewImportingContext();
    m_importing = false;
    if (!m_importingContext)
        return QMError::withDescription(
            QMCocoaErrorDomain, QMFileReadUnknownError, QStringLiteral("No data store is open to import into."));
    return parseFilesAtURL(m_fileURL);
}

// The base reads no file and answers any URL with a plain error.
QMStatus JournalImporter::parseFilesAtURL(const QUrl&)
{
    return QMError();
}

// Cuts to the start of the minute in local time: 14:05:37 becomes 14:05:00.
QDateTime JournalImporter::dateWithoutSeconds(const QDateTime& date)
{
    const QDateTime local = date.toLocalTime();
    const QTime time = local.time();
    return QDateTime(local.date(), QTime(time.hour(), time.minute()));
}

bool JournalImporter::isDuplicateEntry(QMEntry* entry)
{
    if (!entry || !m_importingContext)
        return false;
    // The window is one minute, with its end left out: for 14:05:37 it matches dates from 14:05:00
    // up to, but not including, 14:06:00. The text must also be equal.
    const QDateTime start = dateWithoutSeconds(entry->creationDate());
    platform::FetchRequest request;
    request.entityName = QMEntry::entityName();
    request.predicate = Predicate::andPredicate({
        Expression::keyPath(QMEntryAttributes::creationDate()).greaterThanOrEqualTo(start),
        Expression::keyPath(QMEntryAttributes::creationDate()).lessThan(start.addSecs(60)),
        Expression::keyPath(QMEntryAttributes::markdownText()).equalTo(entry->markdownText()),
    });
    const QMResult<qint64> count = m_importingContext->countForFetchRequest(request);
    // A count that fails is treated as no duplicate.
    return count && *count > 0;
}

// Returns at once; the outcome arrives later through the delegate. The importer must be owned by a
// shared_ptr, or shared_from_this() throws. The captured pointer keeps it alive until the work is
// done, while the delegate is held weakly and may go away.
void JournalImporter::beginImportWithDelegate(std::weak_ptr<JournalImporterDelegate> delegate)
{
    m_delegate = std::move(delegate);
    m_importing = true;
    std::shared_ptr<JournalImporter> self = shared_from_this();
    platform::DispatchQueue::global(platform::QualityOfService::Default).async([self] {
        self->saveEntriesAndReport();
    });
}

void JournalImporter::saveEntriesAndReport()
{
    std::shared_ptr<JournalImporter> self = shared_from_this();
    if (!m_importingContext || !m_savingContext) {
        reportImportFinishedWithError(QMError::withDescription(
            QMCocoaErrorDomain, QMFileReadUnknownError, QStringLiteral("Nothing was parsed to import.")));
        return;
    }
    // Contexts are used through perform(), because this method runs on a background queue. Each
    // path from here ends in one report: cancelled, failed or finished.
    m_importingContext->perform([self] {
        if (QMStatus pushed = self->m_importingContext->save(); !pushed) {
            self->reportImportFinishedWithError(pushed.error());
            return;
        }
        // The one point where cancelling takes effect: entries have moved to the parent but are
        // not yet in the store. Once the second save is queued, it goes ahead.
        if (self->m_cancelImport) {
            self->reportCancelled();
            return;
        }
        self->m_savingContext->perform([self] {
            QMStatus saved = self->m_savingContext->save();
            self->reportImportFinishedWithError(saved ? std::nullopt : std::optional<QMError>(saved.error()));
        });
    });
}

void JournalImporter::reportCancelled()
{
    // Cleared before the delegate is called, so it no longer finds the import marked as running.
    m_importing = false;
    std::shared_ptr<JournalImporter> self = shared_from_this();
    platform::DispatchQueue::main().async([self] {
        if (std::shared_ptr<JournalImporterDelegate> delegate = self->m_delegate.lock())
            delegate->importWasCancelled(*self);
    });
}

// No error means success. A failure is logged even if the delegate has gone; in that case nobody
// is called.
void JournalImporter::reportImportFinishedWithError(const std::optional<QMError>& error)
{
    m_importing = false;
    if (error)
        QMLogError("Journal import failed: %@", error->localizedDescription());
    std::shared_ptr<JournalImporter> self = shared_from_this();
    platform::DispatchQueue::main().async([self, error] {
        // Locked on the main queue at the moment of the call, so the delegate can't disappear
        // halfway through it.
        std::shared_ptr<JournalImporterDelegate> delegate = self->m_delegate.lock();
        if (!delegate)
            return;
        if (error)
            delegate->importerDidFailWithError(*self, *error);
        else
            delegate->importerDidFinish(*self);
    });
}
