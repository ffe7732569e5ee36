// qm_entitygen: writes the generated entity classes of a model file.
//
//   qm_entitygen --model <file.json> --output <directory>
//                [--base-class <Class> --base-header <header>]
//                [--class-include-prefix <prefix>] [--entity <Name>]...
//
// Exits 0 when every file is in place, 1 with a message on standard error
// otherwise; on a model error nothing is written.

#include "platform/objectstore/codegen/entitygen/EntityGenerator.h"
#include "platform/objectstore/model/ModelFile.h"

#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace {

// Always returns 1, so a failing step in main can report and leave in one statement, `return
// fail(...)`. The message goes in as an argument, never as the format, so a percent sign in a path
// prints as it stands.
int fail(const QString& message)
{
    std::fprintf(stderr, "qm_entitygen: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));

    QString modelPath;
    QString outputDirectory;
    entitygen::GeneratorOptions options;
    // Arguments are read in pairs: the loop steps over the name and `++i` below over its value.
    // With `--model a.json --output out`, i is 0, then 2, and the loop ends at 4. A value is never
    // tested for being an option name itself.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& option = args.at(i);
        // Tested before the name is looked at, so a misspelt option in last place is reported as
        // lacking a value, not as unknown.
        if (i + 1 >= args.size())
            return fail(QStringLiteral("%1 needs a value").arg(option));
        const QString value = args.at(++i);
        // A repeated option overwrites the earlier value; only --entity collects.
        if (option == QLatin1String("--model"))
            modelPath = value;
        else if (option == QLatin1String("--output"))
            outputDirectory = value;
        else if (option == QLatin1String("--base-class"))
            options.baseClass = value;
        else if (option == QLatin1String("--base-header"))
            options.baseHeader = value;
        else if (option == QLatin1String("--class-include-prefix"))
            options.classIncludePrefix = value;
        else if (option == QLatin1String("--entity"))
            options.entities.append(value);
        else
            return fail(QStringLiteral("unknown option %1").arg(option));
    }
    // An option given an empty value counts as left out.
    if (modelPath.isEmpty() || outputDirectory.isEmpty())
        return fail(QStringLiteral("usage: qm_entitygen --model <file> --output <directory> [--base-class <class> "
                                   "--base-header <header>] [--class-include-prefix <prefix>] [--entity <name>]..."));
    // Only the name, without its directory, enters the options.
    options.modelFileName = QFileInfo(modelPath).fileName();

    const QMResult<platform::ManagedObjectModel> model = platform::modelFromFile(modelPath);
    if (!model)
        return fail(QStringLiteral("%1: %2").arg(modelPath, model.error().localizedDescription()));
    // All files are complete in memory before the first is written.
    const QMResult<QList<entitygen::GeneratedFile>> files = entitygen::generateEntityFiles(*model, options);
    if (!files)
        return fail(QStringLiteral("%1: %2").arg(modelPath, files.error().localizedDescription()));
    const QMStatus written = entitygen::writeGeneratedFiles(outputDirectory, *files);
    if (!written)
        return fail(written.error().localizedDescription());
    return 0;
}
