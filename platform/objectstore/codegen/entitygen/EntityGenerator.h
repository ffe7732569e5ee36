#pragma once
// The entity code generator: from a model to the files of its generated
// entity classes, and onto disk.

#include "platform/objectstore/codegen/entitygen/EntityPlan.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace entitygen {

struct GeneratedFile {
    QString name; // file name, no directory
    QByteArray contents;
};

// Every file, sorted by name; nothing when any entity cannot be generated.
QMResult<QList<GeneratedFile>> generateEntityFiles(
    const platform::ManagedObjectModel& model, const GeneratorOptions& options);

// Writes `files` into `directory` (made when missing). A file whose bytes
// are already there is left untouched, so unchanged output keeps its time
// stamp and nothing that depends on it is rebuilt. Each file is replaced
// atomically.
QMStatus writeGeneratedFiles(const QString& directory, const QList<GeneratedFile>& files);

} // namespace entitygen
