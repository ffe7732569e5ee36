#pragma once
// The exporter that writes entries as JSON documents, one per output file:
//
//   {
//   "metadata" : <{"version" : "1.0"}>,
//   "entries" : [
//   <entry>,
//   <entry>
//   ]}
//
// each object pretty-printed (QMExportJSONWriter.h), each entry the
// entry's export dictionary (QMEntryJSON.cpp): UTC dates in whole seconds
// ending in "Z", Booleans always present, empty values left out. With
// media, every attachment is referenced from the body and its file
// travels in the media folders; with excludeMediaWhenZipped the media keys
// and the body's media references are left out.

#include "qmcoreservices_export.h"
#include "core/services/Export/QMExporter.h"

#include <QVariantMap>

class QMCORESERVICES_EXPORT QMJSONExporter : public QMExporter {
public:
    using QMExporter::QMExporter;

    QMStatus exportEntry(QMEntry* entry, bool isFirst, QMExportOutputStream& stream) override;
    QString fileExtension() const override { return QStringLiteral("json"); }
    QMStatus openStream(QMExportOutputStream& stream, QMJournal* journal) override;
    QMStatus closeStream(QMExportOutputStream& stream) override;

protected:
    // The entry's export dictionary; tests put values in here that the
    // writer refuses.
    virtual QVariantMap entryDictionary(QMEntry* entry);
};

// Exports the entries of `entryIds` from the shared store stack as a JSON
// ZIP archive at `zipPath` (one document per journal when
// `filePerJournal`) and waits for the result. Call from any thread but
// one the export's private contexts need to run on.
QMCORESERVICES_EXPORT QMStatus QMExportEntriesToZipFile(
    const QList<platform::ManagedObjectID>& entryIds, const QString& zipPath, bool filePerJournal = true);
