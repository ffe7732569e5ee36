#pragma once
// The exporter that writes entries as CSV files: one per journal with
// filePerJournal, else one common file. Every file starts with the header
// row of the 47 columns of QMCSVEntry and holds one row per entry, fields
// separated by "," and rows ended by a line feed, UTF-8 without a
// byte-order mark, quoted as QMCSVText.h says. The media files of the
// exported entries travel in the archive's media folders; a row names them
// by digest in "mediaMD5s".
//
// A number that cannot be written (NaN, infinite) is written as an empty
// field and logged; the entry and its media are exported all the same.

#include "qmcoreservices_export.h"
#include "core/services/Export/QMExporter.h"

class QMCORESERVICES_EXPORT QMCSVExporter : public QMExporter {
public:
    explicit QMCSVExporter(const QList<platform::ManagedObjectID>& entryIds)
        : QMExporter(entryIds)
    {
    }
    // The CSV export always names its entries.
    explicit QMCSVExporter(std::optional<platform::Predicate> predicate) = delete;

    QMStatus exportEntry(QMEntry* entry, bool isFirst, QMExportOutputStream& stream) override;
    QString fileExtension() const override { return QStringLiteral("csv"); }
    QMStatus openStream(QMExportOutputStream& stream, QMJournal* journal) override;
};
