#include "Quillmark/Export/QMXExportFiles.h"

#include "QMCore/Entries/QMEntryQueries.h"
#include "QMCore/Export/QMExportHTMLAttachmentBlock.h"
#include "QMCore/Export/QMExportHTMLGenerator.h"
#include "QMCore/Export/QMPlainTextExporter.h"
#include "QMCore/Import/QMWeatherFormatter.h"
#include "QMCore/Localization/QMLocalizedString.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QSaveFile>
#include <QUrl>

#include <memory>

namespace {

void onMain(const QMXExportFiles::Completion& completion, bool success, const QString& failure)
{
    if (!completion)
        return;
    platform::DispatchQueue::main().async([completion, success, failure] { completion(success, failure); });
}

QString writeFailureText(const QString& path, const QString& reason)
{
    return QMCoreLocalizedString(QStringLiteral("The export could not be written to “%1”: %2"),
                                 QStringLiteral("Alert text when an export file cannot be written"))
        .arg(path, reason);
}

} // namespace

QList<platform::ManagedObjectID> QMXExportFiles::entryIDs(platform::ManagedObjectContext& context,
                                                                const std::optional<QList<QMJournal*>>& journals)
{
    platform::FetchRequest request = QMEntryQueries::fetchRequestWithPredicate(
        QMEntryQueries::predicateForInAnyJournal(journals), false);
    request.resultType = platform::FetchRequestResultType::ManagedObjectIDs;
    QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(request);
    return fetched ? fetched->objectIDs : QList<platform::ManagedObjectID>();
}

void QMXExportFiles::writePlainText(const QList<platform::ManagedObjectID>& entryIDs, const QString& path,
                                          Completion completion)
{
    auto exporter = std::make_shared<QMPlainTextExporter>(entryIDs);
    exporter->exportToSingleFile(QUrl::fromLocalFile(path), [exporter, path, completion](bool success) {
        const std::optional<QMError> error = exporter->error();
        onMain(completion, success, success ? QString() : writeFailureText(path, error ? error->localizedDescription() : QString()));
    });
}

void QMXExportFiles::writeHTMLPage(platform::ManagedObjectContext* context,
                                         const QList<platform::ManagedObjectID>& entryIDs, const QString& path,
                                         Completion completion)
{
    auto renderer = std::make_shared<QMTextRenderer>(pageOptions);
    renderer->setAttachmentBlock(QMExportHTMLAttachmentBlock());
    auto generator = QMExportHTMLGenerator::htmlGeneratorWithContext(context, renderer, std::make_shared<QMWeatherFormatter>());
    generator->generateHTMLForEntryIDs(entryIDs, [] { return false; }, [generator, path, completion](const QString& document) {
        QSaveFile file(path);
        const QByteArray bytes = document.toUtf8();
        if (document.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            onMain(completion, false,
                   writeFailureText(path, document.isEmpty() ? QStringLiteral("the page is empty") : file.errorString()));
            return;
        }
        onMain(completion, true, QString());
    });
}
