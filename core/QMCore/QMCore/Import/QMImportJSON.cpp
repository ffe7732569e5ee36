// The JSON import: finding the documents, one journal per document, and
// the entries of a document with their batched saves.

#include "QMCore/Import/QMImportJSON.h"

#include "QMCore/Encryption/UserMasterKey.h"
#include "QMCore/Entries/QMEntry.h"
#include "QMCore/Import/QMImporterError.h"
#include "QMCore/Journals/QMJournal.h"
#include "QMCore/Logging/QMLog.h"
#include "QMCore/Tags/QMTag.h"
#include "QMCore/Store/QMStoreStack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStringDecoder>

namespace {

const QString importErrorDomain = QStringLiteral("QMCore.QMImportJSON");

// The journal name of a document: its file name without the extension,
// percent escapes decoded (kept as they are when they decode to no text).
QString baseNameOfDocument(const QUrl& url)
{
    const QString raw = QFileInfo(url.toLocalFile()).completeBaseName();
    const QByteArray decoded = QByteArray::fromPercentEncoding(raw.toUtf8());
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(decoded);
    return utf8.hasError() ? raw : text;
}

// The entry objects of a parsed document, or the error of a wrong root.
QMResult<QJsonArray> entryObjectsOfDocument(const QJsonDocument& document)
{
    const QMError wrongRoot = QMImporterErrorMake(QMImporterError::parsedJSONIncorrect);
    if (!document.isObject() || document.object().isEmpty())
        return wrongRoot;
    const QJsonValue entries = document.object().value(QStringLiteral("entries"));
    if (!entries.isArray())
        return wrongRoot;
    const QJsonArray array = entries.toArray();
    for (const QJsonValue& element : array) {
        if (!element.isObject())
            return wrongRoot;
    }
    return array;
}

} // namespace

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
    std::shared_ptr<QMStoreStack> stack = QMStoreStack::shared();
    if (!stack)
        return nullptr;
    std::unique_ptr<QMManagedObjectContext> context
        = stack->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    context->setUndoManager(nullptr);
    context->setTransactionAuthor(QStringLiteral("JSON import"));
    context->setName(QStringLiteral("JSON Import"));
    return context;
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

    const QString baseName = baseNameOfDocument(url);
    if (baseName.isEmpty()) {
        QMLogError("Unable to grab name from json import file for URL [%@].", url.toString());
        return QMImporterErrorMake(QMImporterError::journalCreationError);
    }

    std::optional<QMError> failure;
    QString journalName;
    m_entriesWithLinks.clear();
    m_tags.clear();
    context->performAndWait([&] {
        QMJournal* journal = QMJournal::insertJournalWithBaseName(baseName, *context);
        if (!journal) {
            failure = QMImporterErrorMake(QMImporterError::journalCreationError);
            return;
        }
        journal->assignRandomColor();
        if (UserMasterKey::keyForCurrentUser())
            journal->setWantsEncryptionValue(true);
        journalName = journal->name();
        QMStatus done = importEntries(input, *journal);
        if (done && context->hasChanges())
            done = saveImportContext(*context);
        if (!done) {
            failure = done.error();
            m_entriesWithLinks.clear();
            context->deleteObject(journal);
        }
    });
    m_entriesWithLinks.clear();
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
    const QString hashedName = journal.hashedName();
    QMLogInfo("Deserialize JSON document for import into journal [%@].", hashedName);

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(input.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return QMError::withDescription(importErrorDomain, parseError.error, parseError.errorString());
    const QMResult<QJsonArray> entries = entryObjectsOfDocument(document);
    if (!entries) {
        QMLogError("After parsing JSON stream for import, encountered wrong root object type.");
        return entries.error();
    }

    QMLogInfo("Importing [%@] entries into journal [%@].", entries->size(), hashedName);
    findStoredIdentifiers(*context, *entries);
    std::chrono::steady_clock::time_point lastSave = m_clock();
    addEntryProgressTotal(entries->size());
    qint64 index = 0;
    for (const QJsonValue& element : *entries) {
        if (QMStatus made = importEntry(element.toObject().toVariantMap(), journal, lastSave); !made)
            return made;
        ++index;
        if (index % entriesPerSave == 0) {
            QMLogInfo("Created %@ entries via JSON Import", index);
            if (QMStatus saved = saveImportContext(*context); !saved)
                return saved;
        }
    }
    repointLinks(*context);
    return saveImportContext(*context);
}

QMStatus QMImportJSON::importEntry(QVariantMap object, QMJournal& journal,
                                   std::chrono::steady_clock::time_point& lastSave)
{
    platform::ManagedObjectContext& context = *journal.managedObjectContext();
    const std::chrono::steady_clock::time_point now = m_clock();
    if (now - lastSave >= saveInterval) {
        if (QMStatus saved = saveImportContext(context); !saved)
            return saved;
        lastSave = now;
    }

    // Tags come through the document's cache rather than a fetch per name.
    const QVariant tagNames = object.take(QMEntryRelationships::tags());
    QMEntry* entry = QMManagedObject::insertUsingJSONDictionary<QMEntry>(object, &context);
    if (!entry)
        return QMImporterErrorMake(QMImporterError::journalCreationError);
    if (std::optional<QList<QMTag*>> tags = m_tags.tagsOfJSONValue(tagNames, context))
        entry->setTags(*tags);
    entry->setJournal(&journal);
    entry->embedAllNonEmbeddedAttachmentsInText();
    giveNewIdentifier(*entry);
    takeMediaFiles(*entry);
    addEntries(1);
    return {};
}
