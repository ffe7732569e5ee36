// The JSON exporter: opening and closing each document with its metadata, and one dictionary per
// entry.
#include "core/services/Export/QMJSONExporter.h"

#include "core/entities/Body/QMEditorRichTextSerialization.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURLFinder.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Media/QMEntryComputedProperties.h"
#include "core/services/Export/QMExportJSONWriter.h"
#include "core/services/Export/QMExporterError.h"

#include <future>

namespace {

// Produces each JSON document as text fragments around separately serialized objects. openStream
// writes the metadata object and the start of the entries array, exportEntry appends one object
// per call, and closeStream ends the array and the document. The result parses only when the calls
// come in that order and isFirst is true for just the first entry. Media either goes to the base
// exporter as attachments or is stripped from the entry's dictionary. QMExportEntriesToZipFile
// runs the whole export and blocks until its callback reports.
const QString kRichTextKey = QStringLiteral("richText");
const QString kTextKey = QStringLiteral("text");

QMStatus writeObject(const QVariant& object, QMExportOutputStream& stream)
{
    // The object is serialized in full before anything is written, so a value the JSON writer
    // refuses leaves no half-written object in the stream.
    QMResult<QByteArray> text = QMExportPrettyJSON(object);
    if (!text) {
        QMError error = QMExporterError(QMExporterErrorCode::jsonWriterError);
        error.setUnderlyingError(text.error());
        return error;
    }
    if (!stream.write(*text)) {
        QMError error = QMExporterError(QMExporterErrorCode::streamWriteError);
        if (stream.streamError())
            error.setUnderlyingError(*stream.streamError());
        return error;
    }
    return {};
}

// The body and the record lists without any media.
void stripMedia(QVariantMap& dictionary)
{
    // A missing key yields an invalid QVariant, which fails the type check, so an entry without a
    // body does not gain an empty one here.
    const QVariant richText = dictionary.value(kRichTextKey);
    if (richText.typeId() == QMetaType::QString) {
        if (const std::optional<QString> expanded
            = QMEditorRichTextSerialization::JSONStringExpandingEmbeddedGroups(richText.toString()))
            dictionary.insert(kRichTextKey, *expanded);
    }
    const QVariant text = dictionary.value(kTextKey);
    if (text.typeId() == QMetaType::QString)
        dictionary.insert(
            kTextKey, QMEmbeddedURLFinder::finderForQuillmarkMomentTypes().removeEmbeddedURLs(text.toString()));
    for (const QString& key : { QMEntryComputedProperties::photos(), QMEntryComputedProperties::audios(),
             QMEntryComputedProperties::pdfAttachments(), QMEntryComputedProperties::videos() })
        dictionary.remove(key);
}

} // namespace

QMStatus QMJSONExporter::openStream(QMExportOutputStream& stream, QMJournal* journal)
{
    // Each step runs only if the one before it succeeded, so the returned status is that of the
    // first failure.
    QMStatus status = QMExporter::openStream(stream, journal);
    if (status)
        status = writeString(QStringLiteral("{\n\"metadata\" : "), stream);
    if (status)
        status = writeObject(QVariantMap { { QStringLiteral("version"), QStringLiteral("1.0") } }, stream);
    if (status)
        status = writeString(QStringLiteral(",\n\"entries\" : [\n"), stream);
    return status;
}

QMStatus QMJSONExporter::closeStream(QMExportOutputStream& stream)
{
    // A stream that failed earlier gets no tail; its failure is reported.
    QMStatus status;
    if (stream.status() == QMExportOutputStream::Status::open)
        status = writeString(QStringLiteral("\n]}"), stream);
    // The base class closes the stream even when the tail could not be written; of two failures
    // the earlier one is returned.
    const QMStatus closed = QMExporter::closeStream(stream);
    return status ? closed : status;
}

QVariantMap QMJSONExporter::entryDictionary(QMEntry* entry)
{
    return entry->dictionaryForJSONExport();
}

QMStatus QMJSONExporter::exportEntry(QMEntry* entry, bool isFirst, QMExportOutputStream& stream)
{
    // The comma goes before an entry, not after it, because JSON allows none after the last
    // element.
    if (!isFirst) {
        const QMStatus separated = writeString(QStringLiteral(",\n"), stream);
        if (!separated)
            return separated;
    }
    if (!excludeMediaWhenZipped()) {
        // Only in the export's context, which is never saved.
        entry->embedAllNonEmbeddedAttachmentsInText();
        for (QMAttachment* attachment : entry->attachmentsArray())
            addAttachment(attachment);
    }
    // Built after the embedding above, so the body in the dictionary already holds the added
    // references.
    QVariantMap dictionary = entryDictionary(entry);
    if (excludeMediaWhenZipped())
        stripMedia(dictionary);
    return writeObject(dictionary, stream);
}

QMStatus QMExportEntriesToZipFile(
    const QList<platform::ManagedObjectID>& entryIds, const QString& zipPath, bool filePerJournal)
{
    auto exporter = std::make_shared<QMJSONExporter>(entryIds);
    exporter->setFilePerJournal(filePerJournal);
    exporter->createProgress();
    std::promise<bool> finished;
    std::future<bool> result = finished.get_future();
    // The callback may hold a reference to the local promise because result.get() keeps this
    // function waiting until the value is set. It has to run exactly once: a second set_value
    // throws, and without a call the wait never ends.
    exporter->exportToZipFile(QUrl::fromLocalFile(zipPath), [&finished](bool success) { finished.set_value(success); });
    if (result.get())
        return {};
    // A failed export that recorded no error still returns one, so it cannot pass for a success.
    const std::optional<QMError> error = exporter->error();
    return error ? *error : QMExporterError(QMExporterErrorCode::streamWriteError);
}
