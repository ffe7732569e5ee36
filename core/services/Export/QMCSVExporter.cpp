// The CSV exporter: one file per journal or one common file, each opened with the header row, one
// row per entry.
#include "core/services/Export/QMCSVExporter.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Export/QMExporterError.h"
#include "core/services/Import/QMCSVEntry.h"
#include "core/services/Import/QMCSVText.h"
#include "core/foundation/Logging/QMLog.h"

namespace {

const QChar kDelimiter = u',';

QMStatus writeRow(const QStringList& fields, QMExportOutputStream& stream)
{
    QString row;
    QMCSVText::appendRow(row, fields, kDelimiter);
    return QMExporter::writeString(row, stream);
}

} // namespace

QMStatus QMCSVExporter::openStream(QMExportOutputStream& stream, QMJournal* journal)
{
    QMStatus status = QMExporter::openStream(stream, journal);
    if (status)
        status = writeRow(QMCSVEntry::columnNames(), stream);
    return status;
}

QMStatus QMCSVExporter::exportEntry(QMEntry* entry, bool isFirst, QMExportOutputStream& stream)
{
    Q_UNUSED(isFirst);
    const QMCSVEntry record(entry);
    QStringList unwritable;
    const QStringList fields = record.encodedFields(&unwritable);
    if (!unwritable.isEmpty())
        QMLogInfo("Writing empty csv fields for values that are not finite: %@", unwritable.join(u','));
    if (const QMStatus written = writeRow(fields, stream); !written) {
        QMLogError("Error encoding csv row: %@", written.error().description());
        return written;
    }
    // Only in the export's context, which is never saved.
    entry->embedAllNonEmbeddedAttachmentsInText();
    for (QMAttachment* attachment : entry->attachmentsArray())
        addAttachment(attachment);
    return {};
}
