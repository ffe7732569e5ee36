// The JSON import: finding the documents, one journal per document, and
// the entries of a document with their batched saves.

#include "core/services/Import/QMImportJSON.h"

#include "core/sync/Encryption/UserKeys/UserMasterKey.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Text/QMTextPrefix.h"
#include "core/services/Import/QMImportJSONReadAhead.h"
#include "core/services/Import/QMImportJSONReader.h"
#include "core/services/Import/QMImportsInProgress.h"
#include "core/model/Store/QMStoreStack.h"
#include "core/services/Import/QMImporterError.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/foundation/Process/HeapRetention.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <deque>

QMImportJSON::QMImportJSON(const QUrl& importURL)
    : QMImporter(importURL)
    , m_clock([] { return std::chrono::steady_clock::now(); })
{
}

QMStatus QMImportJSON::prepareImportFiles()
{
    const QFileInfo source(importURL().toLocalFile());
    if (source.suffix() != QLatin1String("json"))
        return QMImporter::prepareImportFiles();
    const QString destination = QDir(workingDirURL().toLocalFile()).filePath(source.fileName());
    QFile file(source.filePath());
    if (!file.copy(destination)) {
        QMError failure = QMError::withDescription(QMCocoaErrorDomain, QMFileReadUnknownError, file.errorString());
        failure.userInfo().insert(QMFilePathErrorKey, source.filePath());
        return failure;
    }
    return {};
}

QMResult<QList<QUrl>> QMImportJSON::importFileURLs()
{
    QList<QUrl> documents;
    const QDir folder(workingDirURL().toLocalFile());
    const QStringList names = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (name.endsWith(QLatin1String("json")))
            documents.append(QUrl::fromLocalFile(folder.filePath(name)));
    }
    if (documents.isEmpty()) {
        QMLogError("No JSON files found after unzipping during import.");
        return QMImporterErrorMake(QMImporterError::noJSONFilesFound);
    }
    return documents;
}

std::unique_ptr<QMManagedObjectContext> QMImportJSON::makeImportContext()
{
    return makePrivateImportContext(QStringLiteral("JSON import"), QStringLiteral("JSON Import"));
}

QMStatus QMImportJSON::saveImportContext(platform::ManagedObjectContext& context)
{
    return context.save();
}

QMResult<std::optional<QString>> QMImportJSON::importFile(const QUrl& url)
{
    std::unique_ptr<QMManagedObjectContext> context = makeImportContext();
    if (!context)
        return QMImporterErrorMake(QMImporterError::journalCreationError);

    // Neither a link nor a folder is read as a document.
    const QFileInfo info(url.toLocalFile());
    QFile input(url.toLocalFile());
    if (info.isSymLink() || !info.isFile() || !input.open(QIODevice::ReadOnly)) {
        QMLogError("Tried to open file %@, but NSInputStream returned nil.", url.toLocalFile());
        return QMImporterErrorMake(QMImporterError::streamCreationError);
    }

    const QString baseName = journalBaseNameOfFile(url);
    if (baseName.isEmpty()) {
        QMLogError("Unable to grab name from json import file for URL [%@].", url.toString());
        return QMImporterErrorMake(QMImporterError::journalCreationError);
    }

    std::optional<QMError> failure;
    QString journalName;
    m_tags.clear();
    // Kept until the journal is whole or removed again; what a kill leaves
    // the next start removes.
    std::unique_ptr<QMImportInProgress> record;
    context->performAndWait([&] {
        QMJournal* journal = QMJournal::insertJournalWithBaseName(baseName, *context);
        if (!journal) {
            failure = QMImporterErrorMake(QMImporterError::journalCreationError);
            return;
        }
        journal->setImportingValue(true);
        if (std::shared_ptr<QMStoreStack> stack = QMStoreStack::shared())
            record = std::make_unique<QMImportInProgress>(stack->coordinator(), journal->name());
        journal->assignRandomColor();
        if (UserMasterKey::keyForCurrentUser())
            journal->setWantsEncryptionValue(true);
        journalName = journal->name();
        QMStatus done = importEntries(input, *journal);
        if (done && context->hasChanges())
            done = saveImportContext(*context);
        if (!done) {
            failure = done.error();
            // Entries that later batches saved are not members here: the
            // journal's deletion reaches them through the store.
            context->refreshObject(journal, false);
            context->deleteObject(journal);
        }
    });
    m_tags.clear();

    if (failure) {
        context->performAndWait([&] {
            if (QMStatus saved = saveImportContext(*context); !saved)
                QMLogInfo("Error importing JSON, still can't save context due to error (%@).", failure->description());
        });
        return *failure;
    }
    return std::optional<QString>(journalName);
}

QMStatus QMImportJSON::importEntries(QIODevice& input, QMJournal& journal)
{
    platform::ManagedObjectContext* context = journal.managedObjectContext();
    if (!context)
        return QMImporterErrorMake(QMImporterError::journalCreationError);
    // Entries are made on this thread, within the context's blocks.
    const QMEntry::InsertionBatch insertions;
    const QString hashedName = journal.hashedName();
    QMLogInfo("Deserialize JSON document for import into journal [%@].", hashedName);

    // The document is read twice: one that cannot seek back is kept in memory.
    QBuffer kept;
    QIODevice* source = &input;
    if (input.isSequential()) {
        kept.setData(input.readAll());
        kept.open(QIODevice::ReadOnly);
        source = &kept;
    }
    const qint64 start = source->pos();
    QMResult<QMImportJSONReader::Survey> survey = QMImportJSONReader::survey(*source);
    if (!survey) {
        if (QMImporterErrorIs(survey.error(), QMImporterError::parsedJSONIncorrect))
            QMLogError("After parsing JSON stream for import, encountered wrong root object type.");
        return survey.error();
    }
    QMLogInfo("Importing [%@] entries into journal [%@].", survey->entryCount, hashedName);
    findStoredIdentifiers(*context, survey->identifiers);
    survey->identifiers = QStringList();
    addEntryProgressTotal(survey->entryCount);

    const struct BatchesEnd {
        QMImportJSON& importer;
        ~BatchesEnd() { importer.endBatches(); }
    } batchesEnd { *this };
    m_batchContext = context;
    m_batchJournal = &journal;
    m_batchSaved = false;

    // Entries read but not made yet: at most one batch.
    std::deque<QVariantMap> waiting;
    std::chrono::steady_clock::time_point lastSave = m_clock();
    // The clock was read for the first waiting entry (its timed save done).
    bool frontTimed = false;
    qint64 made = 0;
    // Characters of the waiting entries, and of the entries made since the
    // last save: long entries end a batch early.
    qint64 waitingUnits = 0;
    qint64 madeUnits = 0;
    const auto makeWaiting = [&]() -> QMStatus {
        while (!waiting.empty()) {
            QMStatus status;
            m_batchContext->performAndWait([&] {
                while (status && !waiting.empty() && !m_batchSaved) {
                    if (!frontTimed) {
                        frontTimed = true;
                        const std::chrono::steady_clock::time_point now = m_clock();
                        if (now - lastSave >= saveInterval) {
                            status = saveBatch();
                            lastSave = now;
                            madeUnits = 0;
                            continue;
                        }
                    }
                    const qint64 units = textUnits(waiting.front());
                    waitingUnits -= units;
                    madeUnits += units;
                    status = importEntry(std::move(waiting.front()), *m_batchJournal);
                    waiting.pop_front();
                    frontTimed = false;
                    if (status && (++made % m_entriesPerSave == 0 || madeUnits >= m_unitsPerSave)) {
                        QMLogInfo("Created %@ entries via JSON Import", made);
                        status = saveBatch();
                        madeUnits = 0;
                    }
                }
            });
            if (!status)
                return status;
            if (m_batchSaved) {
                if (QMStatus turned = turnOverBatch(); !turned)
                    return turned;
            }
        }
        return {};
    };
    {
        // The next batch is read while this one is made and saved.
        QMImportJSONReadAhead ahead(
            [&](const QMImportJSONReadAhead::HandOver& handOver) {
                return QMImportJSONReader::readEntries(*source, start, *survey, handOver);
            },
            m_entriesPerSave, m_unitsPerSave, &QMImportJSON::textUnits);
        while (std::optional<QVariantMap> object = ahead.next()) {
            if (isCancelled())
                return cancelledError();
            waitingUnits += textUnits(*object);
            waiting.push_back(std::move(*object));
            if (qsizetype(waiting.size()) >= m_entriesPerSave || waitingUnits >= m_unitsPerSave) {
                if (QMStatus made = makeWaiting(); !made)
                    return made;
            }
        }
        if (QMStatus read = ahead.status(); !read)
            return read;
    }
    if (QMStatus rest = makeWaiting(); !rest)
        return rest;
    if (QMStatus linked = repointLinks(); !linked)
        return linked;
    QMStatus saved;
    m_batchContext->performAndWait([&] {
        // The last save makes the journal whole.
        m_batchJournal->setImportingValue(false);
        saved = saveImportContext(*m_batchContext);
    });
    return saved;
}

qint64 QMImportJSON::textUnits(const QVariantMap& object)
{
    return object.value(QStringLiteral("text")).toString().size()
        + object.value(QStringLiteral("richText")).toString().size();
}

QMStatus QMImportJSON::saveBatch()
{
    if (QMStatus saved = saveImportContext(*m_batchContext); !saved)
        return saved;
    for (QMEntry* entry : std::as_const(m_entriesWithLinks)) {
        if (!entry->isDeleted() && entry->managedObjectContext())
            m_savedEntriesWithLinks.append(entry->objectID());
    }
    m_entriesWithLinks.clear();
    m_tags.keepSavedTags();
    m_journalID = m_batchJournal->objectID();
    m_batchSaved = true;
    return {};
}

QMStatus QMImportJSON::turnOverBatch()
{
    m_batchSaved = false;
    std::unique_ptr<QMManagedObjectContext> next = makeImportContext();
    if (!next)
        return QMImporterErrorMake(QMImporterError::journalCreationError);
    QMJournal* journal = nullptr;
    next->performAndWait([&] { journal = dynamic_cast<QMJournal*>(next->objectWithID(m_journalID)); });
    if (!journal)
        return QMImporterErrorMake(QMImporterError::journalCreationError);
    // The saved batch's context goes, and with it its objects.
    m_ownBatchContext = std::move(next);
    m_batchContext = m_ownBatchContext.get();
    m_batchJournal = journal;
    // The batches run on whichever worker the queue picks, and each
    // thread's heap would keep the room of the batch it last freed.
    platform::returnFreedHeap();
    return {};
}

void QMImportJSON::endBatches()
{
    m_tags.clear();
    m_entriesWithLinks.clear();
    m_savedEntriesWithLinks.clear();
    m_batchJournal = nullptr;
    m_batchContext = nullptr;
    m_ownBatchContext.reset();
    m_batchSaved = false;
}

bool QMImportJSON::keepWhatTheReaderKept(QVariantMap& object)
{
    const QString textKey = QStringLiteral("text");
    const QString richTextKey = QStringLiteral("richText");
    bool whole = true;
    if (const QString text = object.value(textKey).toString(); QMImportJSONReader::wasCut(text)) {
        object.insert(textKey, QMTextPrefixOfUnits(text, QMImportJSONReader::maximumStringUnits));
        whole = false;
    }
    // A cut rich text is no document any more, and a whole one would show
    // what the cut text no longer holds.
    if (!whole || QMImportJSONReader::wasCut(object.value(richTextKey).toString())) {
        object.remove(richTextKey);
        whole = false;
    }
    return whole;
}

QMStatus QMImportJSON::importEntry(QVariantMap object, QMJournal& journal)
{
    platform::ManagedObjectContext& context = *journal.managedObjectContext();
    // Tags come through the document's cache rather than a fetch per name.
    const QVariant tagNames = object.take(QMEntryRelationships::tags());
    const bool whole = keepWhatTheReaderKept(object);
    const bool namesDate = object.contains(QStringLiteral("creationDate"));
    QMEntry* entry = QMManagedObject::insertUsingJSONDictionary<QMEntry>(object, &context);
    if (!entry)
        return QMImporterErrorMake(QMImporterError::journalCreationError);
    // A date that cannot be read (a number, null, a day no calendar has)
    // leaves the entry dated at its import, as one that names no date is:
    // an entry without any would belong to no day and sort nowhere. Either
    // way the user hears which entries took the import's date.
    if (!namesDate || !entry->creationDate().isValid()) {
        if (!entry->creationDate().isValid())
            entry->setCreationDate(QMClock::currentDateUtc());
        addRedatedEntry([entry] { return entry->title(); });
    }
    if (std::optional<QList<QMTag*>> tags = m_tags.tagsOfJSONValue(tagNames, context))
        entry->setTags(*tags);
    if (!whole)
        addCutEntry([entry] { return entry->title(); });
    entry->setJournal(&journal);
    entry->embedAllNonEmbeddedAttachmentsInText();
    giveNewIdentifier(*entry);
    takeMediaFiles(*entry);
    addEntries(1);
    return {};
}
