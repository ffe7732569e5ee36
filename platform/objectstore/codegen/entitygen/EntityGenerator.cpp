// The entity generator: a model's entities planned, their files written in order, and put onto
// disk.
#include "platform/objectstore/codegen/entitygen/EntityGenerator.h"

#include "platform/objectstore/codegen/entitygen/EntityWriter.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace entitygen {

// Turns a model into header and source texts in memory, then, as a separate step, puts them on
// disk. Planning comes first, and its error is returned before any text is made. Both steps report
// failure through their result.
QMResult<QList<GeneratedFile>> generateEntityFiles(
    const platform::ManagedObjectModel& model, const GeneratorOptions& options)
{
    QMResult<QList<EntityPlan>> plans = planEntities(model, options);
    if (!plans)
        return plans.error();
    QList<GeneratedFile> files;
    for (const EntityPlan& plan : *plans) {
        files.append({ headerFileName(plan), headerText(plan, options) });
        files.append({ sourceFileName(plan), sourceText(plan, options) });
    }
    // Ordering by file name makes the result independent of the order of the plans.
    std::sort(
        files.begin(), files.end(), [](const GeneratedFile& a, const GeneratedFile& b) { return a.name < b.name; });
    return files;
}

QMStatus writeGeneratedFiles(const QString& directory, const QList<GeneratedFile>& files)
{
    if (!QDir().mkpath(directory))
        return QMError::withDescription(
            errorDomain, cannotWriteFilesCode, QStringLiteral("cannot make the directory %1").arg(directory));
    const QDir dir(directory);
    for (const GeneratedFile& file : files) {
        const QString path = dir.filePath(file.name);
        QFile existing(path);
        // A file that already has these bytes is left alone, so its modification time stays and
        // builds need not recompile what includes it.
        if (existing.open(QIODevice::ReadOnly) && existing.readAll() == file.contents)
            continue;
        existing.close();
        // QSaveFile replaces the target only on commit, so a failed write leaves the old file
        // whole. Files written earlier in the loop stay.
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(file.contents) != file.contents.size() || !out.commit())
            return QMError::withDescription(
                errorDomain, cannotWriteFilesCode, QStringLiteral("cannot write %1: %2").arg(path, out.errorString()));
    }
    return {};
}

} // namespace entitygen
