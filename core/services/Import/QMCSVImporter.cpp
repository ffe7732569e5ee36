// The CSV import: the files of the working folder, their encoding and
// delimiter, and the rows of one file into a new journal.

#include "core/services/Import/QMCSVImporter.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/sync/Encryption/UserKeys/UserMasterKey.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/EntryContext/QMVisitDateLookup.h"
#include "core/foundation/Files/QMTemporaryPaths.h"
#include "core/services/Import/QMCSVError.h"
#include "core/services/Import/QMCSVText.h"
#include "core/services/Import/QMExportMediaFolders.h"
#include "core/services/Import/QMImporterError.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "platform/dispatch/ConcurrentParts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

const QString kCSVExtension = QStringLiteral("csv");
// Rows read before their entries are made, and records a thread makes at a
// time: enough to keep the threads busy, few enough to hold little.
constexpr qsizetype kRowsInARun = 2048;
// A full run of 2048 rows splits into 32 such parts.
constexpr size_t kRecordsInAPart = 64;

bool hasCSVExtension(const QString& name)
{
    return name.endsWith(kCSVExtension, Qt::CaseInsensitive);
}

QString encodingName(QStringConverter::Encoding encoding)
{
    return QString::fromLatin1(QStringConverter::nameForEncoding(encoding));
}

} // namespace

// The list is copied under the mutex that fillJournal() takes to store it, so a caller on another
// thread sees one file's list whole and keeps its copy when a later file replaces it.
std::optional<QList<platform::ManagedObjectID>> QMCSVImporter::entries() const
{
    std::lock_guard lock(m_entriesMutex);
    return m_entries;
}

QMStatus QMCSVImporter::prepareImportFiles()
{
    const QFileInfo source(importURL().toLocalFile());
    // A bare CSV file is copied into the working folder and anything else goes to the base class,
    // so the later steps read from the working folder in both cases.
    if (source.suffix().compare(kCSVExtension, Qt::CaseInsensitive) != 0) {
        // Unpacking failures are logged and recorded there; the run goes on
        // with an empty working folder.
        return QMImporter::prepareImportFiles();
    }
    const QString destination = QDir(workingDirURL().toLocalFile()).filePath(source.fileName());
    QFile file(source.filePath());
    // QFile::copy() does not overwrite, so a file of that name already in the folder is a failure
    // too. It is recorded, not returned, and the run goes on as it does after a failed unpacking.
    if (!file.copy(destination)) {
        QMLogInfo("Error moving file: %@", file.errorString());
        QMError failure = QMError::withDescription(QMCocoaErrorDomain, QMFileReadUnknownError, file.errorString());
        failure.userInfo().insert(QMFilePathErrorKey, source.filePath());
        recordError(failure);
    }
    return {};
}

QMResult<QList<QUrl>> QMCSVImporter::importFileURLs()
{
    const QDir folder(workingDirURL().toLocalFile());
    if (!folder.exists() || !folder.isReadable()) {
        QMLogError("No CSV files found after unzipping during import.");
        return QMImporterErrorMake(QMImporterError::noJSONFilesFound);
    }
    QList<QUrl> files;
    // Only the folder's top level is searched, sorted by name. Finding no CSV file gives an empty
    // list, not an error; the error above is for a folder that is missing or cannot be read.
    for (const QFileInfo& item : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (hasCSVExtension(item.fileName()) && !item.isSymLink())
            files.append(QUrl::fromLocalFile(item.filePath()));
    }
    return files;
}

QMResult<std::optional<QString>> QMCSVImporter::importFile(const QUrl& url)
{
    return importFileNamed(url, journalBaseNameOfFile(url));
}

std::unique_ptr<QMManagedObjectContext> QMCSVImporter::makeImportContext()
{
    return makePrivateImportContext(QStringLiteral("CSV import"), QStringLiteral("CSV import"));
}

QMResult<QStringConverter::Encoding> QMCSVImporter::detectEncoding(const QByteArray& bytes)
{
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    if (const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
        marked && bytes.size() >= 2) {
        // Without a mark this only guesses from zero bytes; trust marks alone.
        const bool hasMark
            = bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
        // The prefixes only prove that a mark is present; which encoding it means is left to
        // *marked. FF FE opens a UTF-16 text, but FF FE 00 00 a UTF-32 one.
        if (hasMark)
            encoding = *marked;
    }
    // The whole text is decoded just to test it. Stateless makes a sequence broken off at the end
    // an error, where a stateful decoder would wait for more bytes.
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    // The conversion to QString is what runs the decoder, so hasError() means something only after
    // this line.
    const QString text = decoder(bytes);
    // A Windows-1252 "é" is the single byte E9; followed by a comma it is invalid UTF-8 and ends
    // up here. importFileNamed() turns this particular error into its fallback.
    if (decoder.hasError()) {
        QMLogInfo("Unable to determine encoding of CSV file: %@", QStringLiteral("the text is not valid UTF-8"));
        return QMCSVErrorMake(QMCSVError::invalidCharacterEncoding);
    }
    QMLogInfo("CSV import using encoding: %@", encodingName(encoding));
    return encoding;
}

QMStatus QMCSVImporter::validateHeaders(const QStringList& header)
{
    // "date" is tested first, so a header with neither column, the empty one included, reports
    // "date".
    if (!header.contains(QStringLiteral("date")))
        return QMCSVMissingHeaderError(QStringLiteral("date"));
    if (!header.contains(QStringLiteral("text")))
        return QMCSVMissingHeaderError(QStringLiteral("text"));
    return {};
}

QMResult<QMCSVImporter::Delimiters> QMCSVImporter::detectDelimiters(QStringView text)
{
    Delimiters found;
    // The first candidate that yields a cell reading exactly "date" wins. "date;text" split at
    // commas is the one cell "date;text" and does not match; split at semicolons it gives "date"
    // and "text".
    for (const QChar candidate : { QChar(u','), QChar(u';'), QChar(u'\t') }) {
        QMCSVReader reader(text, candidate);
        QMResult<std::optional<QStringList>> header = reader.nextRow();
        // A header that does not parse, or is not there, only rules out this candidate.
        if (!header || !header->has_value())
            continue;
        if ((*header)->contains(QStringLiteral("date"))) {
            found.field = candidate;
            found.header = **header;
            QMLogInfo("CSV import using delimiter [%@]", QString(candidate));
            break;
        }
    }
    // When no candidate matched, the header is still empty, and the file fails here as lacking
    // "date".
    if (QMStatus valid = validateHeaders(found.header); !valid)
        return valid.error();
    return found;
}

// The journal's name comes in separately from the URL because the Windows-1252 fallback calls this
// again with a temporary file, whose own name must not name the journal.
QMResult<std::optional<QString>> QMCSVImporter::importFileNamed(const QUrl& url, const QString& baseName)
{
    if (baseName.isEmpty()) {
        QMLogError("Unable to grab name from csv import file for URL [%@].", url.toString());
        return QMCSVErrorMake(QMCSVError::journalCreationError);
    }
    const QFileInfo info(url.toLocalFile());
    QFile input(url.toLocalFile());
    if (info.isSymLink() || !info.isFile() || !input.open(QIODevice::ReadOnly))
        return QMImporterErrorMake(QMImporterError::streamCreationError);
    const QByteArray bytes = input.readAll();
    input.close();

    const QMResult<QStringConverter::Encoding> encoding = detectEncoding(bytes);
    if (!encoding) {
        // This cannot go round twice: the copy is written with toUtf8(), so its encoding is
        // accepted on the second pass. Other errors end the file.
        if (QMCSVErrorCase(encoding.error()) == QMCSVError::invalidCharacterEncoding)
            return importWindows1252Copy(bytes, baseName);
        return encoding.error();
    }
    QStringDecoder decoder(*encoding, QStringDecoder::Flag::Stateless);
    // This string must outlive fillJournal(), which, like the readers it sets up, works on a view
    // of it.
    const QString text = decoder(bytes);
    QMResult<QString> journalName = fillJournal(text, baseName);
    if (!journalName)
        return journalName.error();
    return std::optional<QString>(*journalName);
}

QMResult<std::optional<QString>> QMCSVImporter::importWindows1252Copy(const QByteArray& bytes, const QString& baseName)
{
    QMLogInfo("Unable to detect encoding of CSV import file. Falling back to Windows-1252, as that's what Excel "
              "usually exports");
    // The copy holds the journal's text: a private file (0600) in the private temporary root.
    const QMResult<QUrl> copyURL = tempFileURL();
    if (!copyURL)
        return copyURL.error();
    const QString copyPath = copyURL->toLocalFile();
    QMResult<std::optional<QString>> result = std::optional<QString>();
    {
        // The inner block closes the copy, and so writes out its buffer, before importFileNamed()
        // opens the same path to read it.
        QFile copy(copyPath);
        if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || copy.write(QMCSVText::decodeWindows1252(bytes).toUtf8()) < 0) {
            result = QMError::withDescription(QMCocoaErrorDomain, QMFileReadUnknownError, copy.errorString());
        }
    }
    if (result)
        result = importFileNamed(*copyURL, baseName);
    // Reached after a failed write and a failed import as well as after success, so the copy does
    // not stay behind.
    QFile::remove(copyPath);
    return result;
}

QList<QList<QUrl>> QMCSVImporter::listMediaFolders() const
{
    QList<QList<QUrl>> folders;
    const QDir working(workingDirURL().toLocalFile());
    // One list per known media folder, in the order of QMExportMediaFolders(); a folder that does
    // not exist gives an empty list. Links are listed too, but fileHasDigest() refuses them when
    // an attachment is made.
    for (const QMExportMediaFolder& media : QMExportMediaFolders()) {
        QList<QUrl> files;
        const QDir folder(working.filePath(media.folder));
        for (const QFileInfo& item : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
            files.append(QUrl::fromLocalFile(item.filePath()));
        folders.append(files);
    }
    return folders;
}

QMResult<QString> QMCSVImporter::fillJournal(QStringView text, const QString& baseName)
{
    // Delimiter and header are settled before there is a context or a journal, so a file without
    // the needed columns fails without inserting anything.
    const QMResult<Delimiters> delimiters = detectDelimiters(text);
    if (!delimiters)
        return delimiters.error();
    std::unique_ptr<QMManagedObjectContext> context = makeImportContext();
    if (!context)
        return QMCSVErrorMake(QMCSVError::noJournalContext);

    std::optional<QMError> failure;
    QString journalName;
    QList<platform::ManagedObjectID> made;
    // The block works on the context's queue and this call waits for it, which is why it may write
    // to the locals above by reference. It cannot return an error, so `failure` carries it out.
    context->performAndWait([&] {
        QMJournal* journal = QMJournal::insertJournalWithBaseName(baseName, *context);
        if (!journal) {
            failure = QMCSVErrorMake(QMCSVError::journalCreationError);
            return;
        }
        journal->assignRandomColor();
        if (UserMasterKey::keyForCurrentUser())
            journal->setWantsEncryptionValue(true);
        journalName = journal->name().isEmpty() ? baseName : journal->name();
        QList<QMEntry*> entries;
        // `entries` may be partly filled when this fails. It is read only after a successful save,
        // since the rollback takes back what those pointers stand for.
        QMStatus done = importRows(text, *delimiters, *journal, entries);
        if (done)
            done = context->save();
        if (done) {
            // Only a file that was kept counts its media as imported.
            qint64 attached = 0;
            for (QMEntry* entry : std::as_const(entries)) {
                // Object IDs leave the block, not entries: the context is destroyed when this
                // method returns.
                made.append(entry->objectID());
                attached += entry->attachments().size();
            }
            addMediaAttached(attached);
        } else {
            // Dropped unsaved: nothing of the file reaches the store.
            failure = done.error();
            context->rollback();
        }
    });
    // A failed file leaves before the list is stored, so entries() keeps what it had.
    if (failure)
        return *failure;
    {
        std::lock_guard lock(m_entriesMutex);
        m_entries = made;
    }
    return journalName;
}

QMStatus QMCSVImporter::importRows(
    QStringView text, const Delimiters& delimiters, QMJournal& journal, QList<QMEntry*>& entries)
{
    platform::ManagedObjectContext& context = *journal.managedObjectContext();
    // A column named twice ends the file here, before its first entry.
    const QMResult<QMCSVEntry::ColumnPositions> positions = QMCSVEntry::positionsOfHeader(delimiters.header);
    if (!positions)
        return positions.error();
    const QList<QList<QUrl>> mediaFolders = listMediaFolders();
    // Every new entry links the visit at its date: the visits are read once.
    const QMVisitDateLookup visits(context);

    // The batch spans all runs of the file and ends when this method returns, before fillJournal()
    // saves.
    const QMEntry::InsertionBatch insertions;
    QMCSVReader reader(text, delimiters.field);
    // The header is read again only to move past it; its cells are already in `delimiters`.
    if (QMResult<std::optional<QStringList>> header = reader.nextRow(); !header)
        return header.error();
    // The rows come in runs: a run's records, bodies included, are made on
    // several threads, then its entries one by one on this queue. A run
    // bounds what is held besides the entries.
    qint64 rowIndex = 0;
    std::optional<QMError> readFailure;
    bool atEnd = false;
    // 5000 rows come as runs of 2048, 2048 and 904. With exactly 2048 rows the end is not seen
    // until the next pass, which then handles an empty run. A read failure stops the loop only
    // after the rows collected before it have been made.
    while (!atEnd && !readFailure) {
        QList<QStringList> rows;
        while (rows.size() < kRowsInARun) {
            // A cancelled run leaves nothing of this file, as a failed row would.
            if (isCancelled())
                return cancelledError();
            QMResult<std::optional<QStringList>> row = reader.nextRow();
            if (!row) {
                readFailure = row.error();
                break;
            }
            if (!row->has_value()) {
                atEnd = true;
                break;
            }
            QStringList& fields = **row;
            // A blank line carries no entry.
            if (fields.size() == 1 && fields.first().isEmpty())
                continue;
            // The rows before it are still made: the first failing row in
            // file order is the one reported.
            if (fields.size() != delimiters.header.size()) {
                // rowIndex counts the rows of earlier runs and rows.size() those of this one:
                // after 2048 rows and 10 more, the failing row has index 2058. Blank lines are not
                // counted, so the index can be lower than the line's place in the file.
                readFailure = QMCSVFormatErrorMake(
                    QMCSVFormatError::wrongFieldCount, { { QMCSVErrorEntryIndexKey, rowIndex + rows.size() } });
                break;
            }
            rows.append(std::move(fields));
        }
        std::vector<std::optional<QMResult<QMCSVEntry>>> records(size_t(rows.size()));
        // Chars and not vector<bool>, which packs several flags into one byte: threads setting
        // neighbouring flags would then write to the same memory.
        std::vector<char> cutTexts(records.size(), 0);
        // Only values are handled here, no store objects, because those belong to the journal's
        // queue. Each index writes its own slots in `records` and `cutTexts`, so the parts need no
        // lock.
        platform::performInParts(records.size(), kRecordsInAPart, 0, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) {
                QMResult<QMCSVEntry> record = QMCSVEntry::decode(rows[qsizetype(i)], *positions, rowIndex + qint64(i));
                if (record) {
                    cutTexts[i] = record->cutText(m_longestKeptText);
                    record->prepareBody();
                }
                // A failed decode is kept in its slot and not reported from the thread, so that
                // makeEntries() meets the failures in file order whichever part finished first.
                records[i] = std::move(record);
            }
        });
        QMStatus made = makeEntries(records, cutTexts, rowIndex, journal, visits, mediaFolders, entries);
        if (!made)
            return made;
        rowIndex += rows.size();
    }
    if (readFailure)
        return *readFailure;
    return {};
}

// Runs on the journal's queue and stops at the first row that fails. The entries made before it
// stay in the context; fillJournal() rolls them back.
QMStatus QMCSVImporter::makeEntries(std::vector<std::optional<QMResult<QMCSVEntry>>>& records,
    const std::vector<char>& cutTexts, qint64 firstRowIndex, QMJournal& journal, const QMVisitDateLookup& visits,
    const QList<QList<QUrl>>& mediaFolders, QList<QMEntry*>& entries)
{
    platform::ManagedObjectContext& context = *journal.managedObjectContext();
    // Each attachment's data import holds the importer, and so its working folder.
    const std::shared_ptr<void> keepAlive = weak_from_this().lock();
    const std::shared_ptr<QMNSProgress> attachmentProgress = attachmentFileProgress();
    for (size_t i = 0; i < records.size(); ++i) {
        if (isCancelled())
            return cancelledError();
        // The record is moved out and its slot cleared, so the run's decoded texts are released
        // one by one while the entries grow.
        const QMResult<QMCSVEntry> record = std::move(*records[i]);
        records[i].reset();
        if (!record) {
            // Only a bad date is logged. A typeMismatch has code 3, the same number as
            // noJournalContext, but its domain differs, so QMCSVErrorCase() gives nothing for it.
            if (QMCSVErrorCase(record.error()) == QMCSVError::dataFormatError) {
                QMLogInfo("Unable to decode entry at index %@ in CSV import because the %@ was invalid",
                    firstRowIndex + qint64(i), record.error().userInfo().value(QMCSVErrorColumnKey).toString());
            }
            return record.error();
        }
        // A row with an empty date decodes well and fails only here, with entryMissingDate, which
        // ends the whole file.
        QMResult<QMEntry*> entry = record->makeEntry(&journal, &visits);
        if (!entry)
            return entry.error();
        // Named in the alert at the end, with the entries a JSON import cuts.
        if (cutTexts[i])
            addCutEntry([made = *entry] { return made->title(); });
        // The digests are looked up in each folder in turn, so attachments follow folder order
        // first and digest order within a folder.
        for (const QList<QUrl>& files : mediaFolders) {
            const QList<QMAttachment*> attachments = record->makeAttachments(files, context, keepAlive);
            if (attachments.isEmpty())
                continue;
            // There may be no progress object. Where there is one, it moves on as attachments are
            // created, without waiting for their data imports to report.
            if (attachmentProgress)
                attachmentProgress->setCompletedUnitCount(
                    attachmentProgress->completedUnitCount() + attachments.size());
            (*entry)->appendAttachments(attachments);
        }
        entries.append(*entry);
        addEntries(1);
    }
    return {};
}
