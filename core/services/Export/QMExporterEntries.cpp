// The exporter's entry loop and its output files: one stream per journal
// (or one common stream), named after the journal.

#include "core/services/Export/QMExporter.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/services/Export/QMExporterError.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/model/Store/QMStoreStack.h"

#include "platform/foundation/Files/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Runs the entry loop of an export and owns its output streams. exportAllEntries fetches the
// entries and passes each to exportOneEntry, which gets a stream from outputStream, opens it on
// first use and calls the subclass to write. outputStream keeps the streams it has made in
// m_journalStreams and m_defaultStream, and makeOutputStream picks the file behind a new one. The
// first failure ends the loop and is the one reported. closeAllStreams then runs after success and
// failure alike and empties both members, so that the next export starts with new streams.
constexpr int kEntryFetchBatchSize = 300;
// Names "<name>.<ext>", then "<name>-2.<ext>" up to "<name>-99.<ext>".
constexpr int kLastNameNumber = 99;

// Only "/" and "%" are escaped: every other character of a journal's name
// is kept in its file's name.
QString escapedFileName(const QString& name)
{
    QString escaped = name;
    // The percent sign has to go first: with the slash first, the "%" of its "%2F" would be
    // escaped a second time. "50%/a" becomes "50%25/a" and then "50%25%2Fa".
    escaped.replace(QLatin1Char('%'), QStringLiteral("%25"));
    escaped.replace(QLatin1Char('/'), QStringLiteral("%2F"));
    return escaped;
}

// Creates the empty file exclusively, so an export never writes into a
// file that someone else put in its place.
QMStatus createEmptyFile(const QString& path)
{
    // O_EXCL makes the call fail when the name is already there, even as a symbolic link, so no
    // existing file is followed or emptied.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return QMError::fromErrno(errno, path);
    ::close(fd);
    return {};
}

// Keeps the stream's own error, if it has one, as the underlying error, so the caller gets both
// the exporter's code and the cause.
QMError streamFailure(QMExporterErrorCode code, const QMExportOutputStream& stream)
{
    QMError error = QMExporterError(code);
    if (stream.streamError())
        error.setUnderlyingError(*stream.streamError());
    return error;
}

} // namespace

QMStatus QMExporter::exportAllEntries()
{
    std::shared_ptr<QMStoreStack> stack = QMStoreStack::shared();
    if (!stack)
        return QMError::withDescription(
            QMCocoaErrorDomain, QMFileReadUnknownError, QStringLiteral("No store is open."));
    std::unique_ptr<QMManagedObjectContext> context
        = stack->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);

    QMStatus status;
    // performAndWait returns only after the block has run, so `status` can be read below without a
    // lock. A `return` inside leaves just the block, and the streams are still closed afterwards.
    context->performAndWait([&] {
        platform::FetchRequest request = QMEntryQueries::fetchRequestWithPredicate(m_predicate);
        // This order also decides which entry is the first of its stream and in which order the
        // files per journal are made.
        request.sortDescriptors = { { QMEntryAttributes::creationDate(), true } };
        request.returnsObjectsAsFaults = false;
        request.fetchBatchSize = kEntryFetchBatchSize;
        QMResult<platform::FetchRequestResult> fetched = context->executeFetchRequest(request);
        if (!fetched) {
            status = fetched.error();
            return;
        }
        std::shared_ptr<QMNSProgress> progress = entryExportProgress();
        if (progress)
            progress->setTotalUnitCount(fetched->objects.size());
        // With no entries the body never runs, so outputStream is not called and no file is made
        // here.
        for (qsizetype index = 0; index < fetched->objects.size(); ++index) {
            // Every writer lists each entry's attachments: those of a
            // batch are read in one query instead of one per entry.
            if (index % kEntryFetchBatchSize == 0) {
                // With 650 entries this runs at index 0, 300 and 600, the last time for the
                // remaining 50.
                status = context->loadToManyOfObjects(
                    fetched->objects.mid(index, kEntryFetchBatchSize), QMEntryRelationships::attachments());
                if (!status)
                    return;
            }
            auto* entry = dynamic_cast<QMEntry*>(fetched->objects.at(index));
            if (!entry)
                continue;
            status = exportOneEntry(entry);
            if (!status)
                return;
            if (progress)
                progress->setCompletedUnitCount(progress->completedUnitCount() + 1);
            // What the writer changed on the entry (media references added
            // to its text) is dropped with its values; the context is never
            // saved.
            context->refreshObject(entry, false);
        }
    });
    // Catches a cancel that came after the check made for the last entry, which would otherwise
    // pass as success. An earlier failure keeps its own error.
    if (status) {
        std::shared_ptr<QMNSProgress> progress = entryExportProgress();
        if (progress && progress->isCancelled())
            status = QMExporterError(QMExporterErrorCode::userCancelled);
    }
    // A failure to close counts only when the loop went well, so it does not hide the error that
    // came first.
    const QMStatus closed = closeAllStreams();
    if (status && !closed)
        status = closed;
    return status;
}

// Checks for a cancel before it touches any stream, so a cancel takes effect between two entries
// and not within one.
QMStatus QMExporter::exportOneEntry(QMEntry* entry)
{
    std::shared_ptr<QMNSProgress> progress = entryExportProgress();
    if (progress && progress->isCancelled())
        return QMExporterError(QMExporterErrorCode::userCancelled);

    QMJournal* journal = entry->journal();
    QMResult<std::shared_ptr<QMExportOutputStream>> stream = outputStream(journal);
    if (!stream) {
        const QString uuid = entry->uuid().isNull() ? QStringLiteral("(null)") : entry->uuid();
        QMLogError("Entry failed to export [%@] due to error [%@].", uuid, stream.error().description());
        // An entry left out would make the export look complete when it
        // is not, so the export fails here.
        return stream.error();
    }
    QMExportOutputStream& output = **stream;
    bool isFirst = false;
    // The stream's status is the record of whether an entry has reached it: of three entries in
    // one file only the first finds it notOpen and gets `isFirst`.
    if (output.status() == QMExportOutputStream::Status::notOpen) {
        isFirst = true;
        const QMStatus opened = openStream(output, journal);
        if (!opened)
            return opened;
    }
    // Catches a stream that broke while it was opened, such as under a head written by an
    // override, although openStream reported success.
    if (output.status() == QMExportOutputStream::Status::error)
        return streamFailure(QMExporterErrorCode::streamWriteError, output);
    const QMStatus written = exportEntry(entry, isFirst, output);
    if (!written)
        return written;
    // A subclass may return success although the stream refused bytes. The status turns that into
    // a failure too.
    if (output.status() == QMExportOutputStream::Status::error)
        return streamFailure(QMExporterErrorCode::streamWriteError, output);
    return {};
}

// Finds the stream by the journal's object ID, so two journals of the same name get a file each. A
// stream is stored only when it could be made.
QMResult<std::shared_ptr<QMExportOutputStream>> QMExporter::outputStream(QMJournal* journal)
{
    // A single-file export overrides filePerJournal. Entries without a journal go to the common
    // stream even when each journal has its own file.
    if (journal && m_filePerJournal && !m_singleFileExportURL) {
        const platform::ManagedObjectID id = journal->platform::ManagedObject::objectID();
        if (std::shared_ptr<QMExportOutputStream> existing = m_journalStreams.value(id))
            return existing;
        QMResult<std::shared_ptr<QMExportOutputStream>> made = makeOutputStream(journal);
        if (made)
            m_journalStreams.insert(id, *made);
        return made;
    }
    if (m_defaultStream)
        return m_defaultStream;
    QMResult<std::shared_ptr<QMExportOutputStream>> made = makeOutputStream(nullptr);
    if (made)
        m_defaultStream = *made;
    return made;
}

QString QMExporter::baseFileName(QMJournal* journal) const
{
    if (!journal)
        return QMJournal::defaultJournalName();
    // Tested before the name, so whatever name the Trash journal carries is not used.
    if (journal->isTrashJournalValue())
        return QMCoreLocalizedString(
            QStringLiteral("Exported Trash"), QStringLiteral("Name for the Trash Journal's Export"));
    const QString name = journal->name();
    return name.isNull() ? QMJournal::defaultJournalName() : name;
}

// A single-file export writes to a temporary file beside the destination; the other exports create
// a file in the working folder under the first free name. Both then share the making of the
// stream.
QMResult<std::shared_ptr<QMExportOutputStream>> QMExporter::makeOutputStream(QMJournal* journal)
{
    const QString name = escapedFileName(baseFileName(journal));
    const QString extension = QLatin1Char('.') + fileExtension();
    QString path;
    QString createdName;
    if (m_singleFileExportURL) {
        const QString destination = m_singleFileExportURL->toLocalFile();
        QMResult<QString> temporary = platform::AtomicFile::createTemporary(destination);
        if (!temporary)
            return temporary.error();
        m_singleFileTemporaryPath = *temporary;
        path = *temporary;
        // The name reported is the destination's, not that of the temporary file.
        createdName = QFileInfo(destination).fileName();
    } else {
        const QDir folder(m_stagingDirectoryURL.toLocalFile());
        path = folder.filePath(name + extension);
        int number = 2;
        // exists() follows links and is false for one whose target is gone, so isSymLink() is
        // needed to see that name as taken. With "Work.json" and "Work-2.json" present, the loop
        // ends on "Work-3.json".
        while (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
            path = folder.filePath(name + QLatin1Char('-') + QString::number(number) + extension);
            // Reached with 100 once "-99" is taken too; the "-100" path just built serves only the
            // log message.
            if (number > kLastNameNumber) {
                QMLogError("Output stream could not be created for export at url %@ after trying %@ times.", path,
                    QString::number(number));
                return QMExporterError(QMExporterErrorCode::streamCreationError);
            }
            ++number;
        }
        const QMStatus created = createEmptyFile(path);
        if (!created)
            return created.error();
        createdName = QFileInfo(path).fileName();
    }
    std::shared_ptr<QMExportOutputStream> stream = streamForFile(path);
    if (!stream) {
        QMLogError("Output stream could not be created for export at url %@", path);
        return QMExporterError(QMExporterErrorCode::streamCreationError);
    }
    // The name is listed only after its stream exists. The lock is needed because other threads
    // may read the list during the export.
    std::lock_guard lock(m_mutex);
    m_journalFilesCreated.append(createdName);
    return stream;
}

std::shared_ptr<QMExportOutputStream> QMExporter::streamForFile(const QString& path)
{
    return std::make_shared<QMExportFileOutputStream>(path);
}

// Closes each stream even after one has failed and returns the first failure. closeStream is also
// called for streams whose opening or writing failed, so an override that writes a tail must cope
// with a stream in error.
QMStatus QMExporter::closeAllStreams()
{
    QMStatus status;
    auto closeOne = [&](const std::shared_ptr<QMExportOutputStream>& stream) {
        const QMStatus closed = closeStream(*stream);
        if (status && !closed)
            status = closed;
        // close() returns nothing, so a failure during it shows only in the stream's status.
        if (status && stream->status() == QMExportOutputStream::Status::error)
            status = streamFailure(QMExporterErrorCode::streamWriteError, *stream);
    };
    for (const std::shared_ptr<QMExportOutputStream>& stream : std::as_const(m_journalStreams))
        closeOne(stream);
    if (m_defaultStream)
        closeOne(m_defaultStream);
    m_journalStreams.clear();
    m_defaultStream.reset();
    return status;
}

QMStatus QMExporter::openStream(QMExportOutputStream& stream, QMJournal* journal)
{
    Q_UNUSED(journal);
    stream.open();
    if (stream.status() == QMExportOutputStream::Status::error)
        return streamFailure(QMExporterErrorCode::streamCreationError, stream);
    return {};
}

// This base version reports success in any case; closeAllStreams reads the status afterwards.
QMStatus QMExporter::closeStream(QMExportOutputStream& stream)
{
    stream.close();
    return {};
}

QMStatus QMExporter::writeString(const QString& string, QMExportOutputStream& stream)
{
    if (!stream.write(string.toUtf8()))
        return streamFailure(QMExporterErrorCode::streamWriteError, stream);
    return {};
}
