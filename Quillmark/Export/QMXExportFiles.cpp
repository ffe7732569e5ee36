// Writing entries for File > Export: one plain-text file or one HTML page with a media folder.
#include "Quillmark/Export/QMXExportFiles.h"

#include "QMXKit/EntryActions/ExportUtils.h"

#include "core/entities/Body/QMMarkdownParser.h"
#include "core/foundation/Files/QMDiskFull.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/services/Export/QMExportHTMLAttachmentBlock.h"
#include "core/services/Export/QMExportHTMLGenerator.h"
#include "core/services/Export/QMPlainTextExporter.h"
#include "core/services/Import/QMWeatherFormatter.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/Types/QMHTMLText.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Files/AtomicFile.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <memory>

namespace {

// Identifiers only: a large journal is never loaded whole here.
QList<platform::ManagedObjectID> identifiersOf(platform::ManagedObjectContext& context, platform::FetchRequest request)
{
    request.resultType = platform::FetchRequestResultType::ManagedObjectIDs;
    QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(request);
    return fetched ? fetched->objectIDs : QList<platform::ManagedObjectID>();
}

void onMain(const QMXExportFiles::Completion& completion, bool success, const QString& failure)
{
    if (!completion)
        return;
    platform::DispatchQueue::main().async([completion, success, failure] { completion(success, failure); });
}

QString writeFailureText(const QString& path, const QString& reason)
{
    const QString comment = QStringLiteral("Alert text when an export file cannot be written");
    const QString what = reason.isEmpty()
        ? QMCoreLocalizedString(QStringLiteral("The export could not be written to \u201C%1\u201D."), comment).arg(path)
        : QMCoreLocalizedString(QStringLiteral("The export could not be written to \u201C%1\u201D: %2"), comment)
              .arg(path, reason);
    return what + u' '
        + QMCoreLocalizedString(
            QStringLiteral("Choose a folder you can write to, or make room on the disk, and export again."), comment);
}

// An error's own words, or nothing when it has none (its domain and code
// are for the log).
QString reasonOf(const std::optional<QMError>& error)
{
    if (!error || error->userInfoValue(QMLocalizedDescriptionKey).value_or(QVariant()).toString().isEmpty())
        return QString();
    return error->localizedDescription();
}

// The page's title in the template's empty title element.
QString withTitle(const QString& document, const QString& title)
{
    const QString empty = QStringLiteral("<title></title>");
    if (document.isEmpty() || !document.contains(empty))
        return document;
    QString titled = document;
    titled.replace(titled.indexOf(empty), empty.size(),
        QStringLiteral("<title>") + stringByAddingHTMLEncoding(title) + QStringLiteral("</title>"));
    return titled;
}

// The page's media: each stored file copied once into the folder beside
// the page, linked by its relative address. Used on the generator's queue.
struct PageMedia {
    explicit PageMedia(QString folderPath)
        : folder(std::move(folderPath))
    {
    }

    // The relative link of the copy of `stored`; empty when it could not be
    // copied (the first reason is kept).
    QString copy(const QString& stored)
    {
        const QString name = QFileInfo(stored).fileName();
        const QString link = QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(folder).fileName())) + u'/'
            + QString::fromLatin1(QUrl::toPercentEncoding(name));
        if (copied.contains(name))
            return link;
        const QString target = QDir(folder).filePath(name);
        // Only the folder beside the page: a page that cannot be written
        // makes no folders on its way.
        const QFileInfo place(folder);
        const bool existed = place.isDir();
        const bool folderReady = existed || place.dir().mkdir(place.fileName());
        madeFolder = madeFolder || (!existed && folderReady);
        // A page exported again over an earlier one takes the files anew,
        // each replacing the earlier copy only once complete.
        const bool replaces = QFileInfo::exists(target);
        const QMStatus copiedWhole = folderReady ? platform::AtomicFile::copy(stored, target, 0600) : QMStatus();
        if (!folderReady || !copiedWhole) {
            if (failure.isEmpty()) {
                failure = folderReady ? copiedWhole.error().localizedDescription()
                                      : QStringLiteral("a media file could not be copied");
                if (folderReady)
                    failureError = copiedWhole.error();
            }
            return QString();
        }
        copied.insert(name);
        if (!replaces)
            made.insert(name);
        return link;
    }

    // A page that failed leaves nothing half-made: the files this run
    // added go (those of an earlier page stay), and the folder when this
    // run made it.
    void removeMade()
    {
        for (const QString& name : std::as_const(made))
            QFile::remove(QDir(folder).filePath(name));
        made.clear();
        copied.clear();
        if (madeFolder)
            QDir().rmdir(folder);
        madeFolder = false;
    }

    const QString folder;
    QSet<QString> copied;
    QSet<QString> made;
    bool madeFolder = false;
    QString failure;
    std::optional<QMError> failureError;
};

// The words for a page or file that could not be written at `path`.
QString pageFailureText(const QString& path, const std::optional<QMError>& error, const QString& reason)
{
    if (error && QMErrorIsDiskFull(*error))
        return ExportUtils::diskFullText(
            QFileInfo(path).fileName(), QMDiskFullFolder(*error, QFileInfo(path).absolutePath()));
    return writeFailureText(path, reason);
}

} // namespace

QList<platform::ManagedObjectID> QMXExportFiles::entryIDs(
    platform::ManagedObjectContext& context, const std::optional<QList<QMJournal*>>& journals)
{
    return identifiersOf(
        context, QMEntryQueries::fetchRequestWithPredicate(QMEntryQueries::predicateForInAnyJournal(journals), false));
}

QList<platform::ManagedObjectID> QMXExportFiles::entryIDsOutsideTrash(platform::ManagedObjectContext& context)
{
    return identifiersOf(context, QMEntryQueries::fetchRequestWithPredicate(std::nullopt, false, false));
}

void QMXExportFiles::writePlainText(
    const QList<platform::ManagedObjectID>& entryIDs, const QString& path, Completion completion)
{
    auto exporter = std::make_shared<QMPlainTextExporter>(entryIDs);
    exporter->exportToSingleFile(QUrl::fromLocalFile(path), [exporter, path, completion](bool success) {
        const std::optional<QMError> error = exporter->error();
        onMain(completion, success, success ? QString() : pageFailureText(path, error, reasonOf(error)));
    });
}

QString QMXExportFiles::mediaFolderForPage(const QString& path)
{
    const QFileInfo page(path);
    return page.dir().filePath(page.completeBaseName() + QStringLiteral("_files"));
}

void QMXExportFiles::writeHTMLPage(platform::ManagedObjectContext* context,
    const QList<platform::ManagedObjectID>& entryIDs, const QString& path, const QString& title, Completion completion)
{
    auto renderer = std::make_shared<QMTextRenderer>(pageOptions);
    renderer->setRemarkable(Remarkable::sharedTextOnly());
    auto media = std::make_shared<PageMedia>(mediaFolderForPage(path));
    renderer->setAttachmentBlock([media](QMAttachment* attachment) {
        return QMExportHTMLAttachmentMarkup(
            attachment, [media](QMAttachment*, const QUrl& stored) { return media->copy(stored.toLocalFile()); });
    });
    auto generator
        = QMExportHTMLGenerator::htmlGeneratorWithContext(context, renderer, std::make_shared<QMWeatherFormatter>());
    generator->generateHTMLForEntryIDs(
        entryIDs, [] { return false; },
        [generator, path, title, media, completion](const QString& generated) {
            const QString document = withTitle(generated, title);
            if (document.isEmpty()) {
                media->removeMade();
                onMain(completion, false, writeFailureText(path, QStringLiteral("the page is empty")));
                return;
            }
            if (!media->failure.isEmpty()) {
                media->removeMade();
                QString text;
                if (media->failureError && QMErrorIsDiskFull(*media->failureError))
                    // The media folder is gone again: the page's folder is on that disk.
                    text = ExportUtils::diskFullText(QFileInfo(path).fileName(), QFileInfo(path).absolutePath());
                else if (media->failureError)
                    text = writeFailureText(media->folder, media->failure);
                else // no media folder could be made: the page's place is what refuses
                    text = writeFailureText(path, media->failure);
                onMain(completion, false, text);
                return;
            }
            // Written whole or not at all, keeping the mode of a page written over.
            const QMStatus written = platform::AtomicFile::write(
                path, document.toUtf8(), platform::AtomicFile::permissionsToKeep(path, 0644));
            if (!written) {
                media->removeMade();
                onMain(
                    completion, false, pageFailureText(path, written.error(), written.error().localizedDescription()));
                return;
            }
            onMain(completion, true, QString());
        });
}
