// Reading a pasteboard into ordered results: rich text, RTFD, media files, promised files,
// attachments and data.
#include "QMXKit/Pasteboard/QMXPasteboardContentRetriever.h"

#include "QMXKit/Foundation/QMXTarget.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Pasteboard/QMXPasteboardReading.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Records/QMAttachmentType.h"
#include "core/foundation/Files/QMTemporaryPaths.h"
#include "core/foundation/Types/QMTypeIdentifiers.h"

#include "platform/dispatch/DispatchGroup.h"
#include "platform/foundation/Files/AtomicFile.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/OperationQueue.h"

#include <QDir>
#include <QFileInfo>

#include <mutex>
#include <variant>

namespace {

// The preference among the media types of one pasteboard item.
const QStringList& retrieverMediaTypes()
{
    static const QStringList types = { UTTypeAudio, UTTypeImage, QuillmarkMomentURL_UTI, UTTypeMovie, UTTypePDF };
    return types;
}

// The media type an item's data is taken as: the first of the media types
// it offers as such, else the first of its own types of a media kind
// (other programs copy an image as "public.png", never as "public.image").
std::optional<QString> mediaTypeOfItem(const platform::PasteboardItem& item)
{
    if (const std::optional<QString> listed = item.availableType(retrieverMediaTypes()))
        return listed;
    for (const QString& type : item.types())
        for (const QString& media : retrieverMediaTypes())
            if (platform::typeConformsTo(type, media))
                return type;
    return std::nullopt;
}

// The one object a pasteboard item gives: the first kind, in this order,
// that reads it.
using PasteboardObject
    = std::variant<QMArchivedText, QMRTFDText, QMAttachment*, QUrl, QString, platform::PasteboardItem>;

bool fileConformsToMediaTypes(const QUrl& url)
{
    const std::optional<QString> type = platform::typeOfFile(url.toLocalFile());
    if (!type)
        return false;
    for (const QString& media : retrieverMediaTypes())
        if (platform::typeConformsTo(*type, media))
            return true;
    return false;
}

// The file of an RTFD attachment of a media kind: the package's own file,
// or the flat document's bytes written into the retrieval's folder (each in
// a folder of its own, so equal names never meet).
std::optional<QUrl> fileOfRTFDAttachment(const QMRTFDAttachment& attachment, const QString& folderPath, int index)
{
    QString path = attachment.path;
    if (path.isEmpty()) {
        if (folderPath.isEmpty())
            return std::nullopt;
        const QString subfolder = QDir(folderPath).filePath(QStringLiteral("rtfd-%1").arg(index));
        path = QDir(subfolder).filePath(attachment.fileName);
        if (!QDir().mkpath(subfolder) || !platform::AtomicFile::write(path, attachment.data, 0600)) {
            QMXLogError("Error getting attachment data from RTFD. Error: %@",
                QStringLiteral("The file “%1” couldn’t be saved.").arg(attachment.fileName));
            return std::nullopt;
        }
    }
    const QUrl url = QUrl::fromLocalFile(path);
    if (!fileConformsToMediaTypes(url))
        return std::nullopt;
    return url;
}

PasteboardObject objectForItem(const platform::PasteboardItem& item)
{
    if (item.hasType(qmArchivedAttributedString()))
        if (auto text = QMArchivedText::fromPasteboardPropertyList(
                item.dataForType(qmArchivedAttributedString()), qmArchivedAttributedString()))
            return *text;
    for (const QString& type : QMRTFDText::readableTypes())
        if (item.hasType(type))
            if (auto text = QMRTFDText::fromPasteboardPropertyList(item.dataForType(type), type))
                return *text;
    if (const std::optional<QUrl> file = item.fileURL())
        if (auto text = QMRTFDText::fromPackageURL(*file))
            return *text;
    if (item.hasType(QuillmarkMomentURL_UTI))
        if (QMAttachment* attachment = QMAttachment::attachmentWithPasteboardPropertyList(
                item.dataForType(QuillmarkMomentURL_UTI), QuillmarkMomentURL_UTI))
            return attachment;
    if (const std::optional<QUrl> file = item.fileURL(); file && fileConformsToMediaTypes(*file))
        return *file;
    for (const QString& type : { UTTypeUTF8PlainText, platform::TypeIdentifier::PlainText, UTTypeText })
        if (const std::optional<QString> text = item.stringForType(type))
            return *text;
    return item;
}

QList<QMXPasteboardResult> archivedTextResults(const QList<PasteboardObject>& objects)
{
    QList<QMXPasteboardResult> results;
    for (const PasteboardObject& object : objects)
        if (const auto* text = std::get_if<QMArchivedText>(&object))
            results.append(QMXPasteboardResult::withTypeAndData(qmArchivedAttributedString(), text->archivedData));
    return results;
}

// Each rich text, then the files of its attachments written into `folderPath`.
QList<QMXPasteboardResult> rtfdTextResults(const QList<PasteboardObject>& objects, const QString& folderPath)
{
    QList<QMXPasteboardResult> results;
    int rtfdFiles = 0;
    for (const PasteboardObject& object : objects)
        if (const auto* text = std::get_if<QMRTFDText>(&object)) {
            QMXPasteboardResult result = QMXPasteboardResult::withTypeAndData(UTTypeFlatRTFD, std::nullopt);
            result.attributedString = text->attributedString;
            results.append(std::move(result));
            for (const QMRTFDAttachment& attachment : text->attachments)
                if (const std::optional<QUrl> file = fileOfRTFDAttachment(attachment, folderPath, rtfdFiles++))
                    results.append(QMXPasteboardResult::withURL(*file, platform::typeOfFile(file->toLocalFile())));
        }
    return results;
}

// The files that exist, with their types; every file URL also goes into
// `urls`. Once cancelled, URLs come without a type.
QList<QMXPasteboardResult> fileResults(
    const QList<PasteboardObject>& objects, const std::atomic<bool>& cancelled, QList<QUrl>& urls)
{
    QList<QMXPasteboardResult> results;
    for (const PasteboardObject& object : objects) {
        const auto* url = std::get_if<QUrl>(&object);
        if (!url)
            continue;
        urls.append(*url);
        if (cancelled.load()) {
            results.append(QMXPasteboardResult::withURL(*url, std::nullopt));
            continue;
        }
        const QString path = url->toLocalFile();
        if (!QFileInfo::exists(path)) {
            QMXLogError("Error getting attachment data from drag. Error: %@",
                QStringLiteral("The file “%1” couldn’t be opened because there is no such file.").arg(url->fileName()));
            continue;
        }
        results.append(QMXPasteboardResult::withURL(*url, platform::typeOfFile(path)));
    }
    return results;
}

QList<QMXPasteboardResult> attachmentResults(const QList<PasteboardObject>& objects)
{
    QList<QMXPasteboardResult> results;
    for (const PasteboardObject& object : objects)
        if (QMAttachment* const* attachment = std::get_if<QMAttachment*>(&object)) {
            QMXPasteboardResult result;
            result.attachment = *attachment;
            result.type = (*attachment)->utiType();
            const QUrl data = (*attachment)->dataURL();
            if (!data.isEmpty())
                result.url = data;
            results.append(std::move(result));
        }
    return results;
}

// Items of a media type an attachment can hold, and items that are only a link.
QList<QMXPasteboardResult> mediaAndLinkResults(const QList<PasteboardObject>& objects)
{
    QList<QMXPasteboardResult> results;
    for (const PasteboardObject& object : objects) {
        const auto* item = std::get_if<platform::PasteboardItem>(&object);
        if (!item)
            continue;
        if (const std::optional<QString> media = mediaTypeOfItem(*item)) {
            if (QMAttachmentTypes::fromUTType(*media))
                results.append(QMXPasteboardResult::withTypeAndData(*media, item->dataForType(*media)));
            continue;
        }
        if (item->types() == QStringList { platform::TypeIdentifier::URL }) {
            const std::optional<QString> text = item->stringForType(platform::TypeIdentifier::URL);
            const QUrl url(text.value_or(QString()).trimmed(), QUrl::StrictMode);
            if (text && !text->trimmed().isEmpty() && url.isValid() && !url.scheme().isEmpty())
                results.append(QMXPasteboardResult::withURL(url, std::nullopt));
        }
    }
    return results;
}

QList<QMXPasteboardResult> plainTextResults(const QList<PasteboardObject>& objects)
{
    QList<QMXPasteboardResult> results;
    for (const PasteboardObject& object : objects)
        if (const auto* text = std::get_if<QString>(&object)) {
            QMXPasteboardResult result = QMXPasteboardResult::withTypeAndData(UTTypeText, std::nullopt);
            result.string = *text;
            results.append(std::move(result));
        }
    return results;
}

} // namespace

// What the passes, the promise readers and the last step share.
struct QMXPasteboardContentRetriever::Retrieval {
    std::mutex lock;
    QList<QMXPasteboardResult> results;
    platform::DispatchGroup outstanding;
    QList<std::shared_ptr<platform::OperationQueue>> receiverQueues;

    void append(QMXPasteboardResult result)
    {
        std::lock_guard guard(lock);
        results.append(std::move(result));
    }
    void appendAll(QList<QMXPasteboardResult> more)
    {
        std::lock_guard guard(lock);
        results.append(std::move(more));
    }
    QList<QMXPasteboardResult> snapshot()
    {
        std::lock_guard guard(lock);
        return results;
    }
};

QMXPasteboardContentRetriever::QMXPasteboardContentRetriever(platform::Pasteboard pasteboard)
    : m_pasteboard(std::move(pasteboard))
{
}

std::shared_ptr<QMXPasteboardContentRetriever> QMXPasteboardContentRetriever::make(platform::Pasteboard pasteboard)
{
    return std::shared_ptr<QMXPasteboardContentRetriever>(new QMXPasteboardContentRetriever(std::move(pasteboard)));
}

std::shared_ptr<QMXPasteboardContentRetriever> QMXPasteboardContentRetriever::make(
    const platform::DraggingInfo& draggingInfo)
{
    return make(draggingInfo.draggingPasteboard());
}

QStringList QMXPasteboardContentRetriever::retrievableAttachmentDataTypes()
{
    QStringList types = { UTTypeMovie, UTTypeAudio, UTTypeImage, UTTypePDF, UTTypeFileURL };
    types << platform::FilePromiseReceiver::readableDraggedTypes();
    types << QuillmarkMomentURL_UTI;
    return types;
}

void QMXPasteboardContentRetriever::retrieveContents(Completion completion)
{
    const std::shared_ptr<QMXPasteboardContentRetriever> self = shared_from_this();
    const auto retrieval = std::make_shared<Retrieval>();
    QList<PasteboardObject> objects;
    for (const platform::PasteboardItem& item : m_pasteboard.items())
        objects.append(objectForItem(item));

    // The results come in this order: texts of our own, rich texts with
    // their files, files, promised files as they arrive, attachments, media
    // and links, plain texts.
    retrieval->appendAll(archivedTextResults(objects));
    const QMResult<QUrl> folder = tempDirectoryURL();
    const QString folderPath = folder ? folder->toLocalFile() : QString();
    retrieval->appendAll(rtfdTextResults(objects, folderPath));
    QList<QUrl> urls;
    retrieval->appendAll(fileResults(objects, *m_didCancel, urls));
    displayProgressSheetIfNeeded(urls, !m_pasteboard.filePromiseReceivers().empty(), retrieval->snapshot());
    receivePromisedFiles(retrieval, folderPath);
    retrieval->appendAll(attachmentResults(objects));
    retrieval->appendAll(mediaAndLinkResults(objects));
    retrieval->appendAll(plainTextResults(objects));

    retrieval->outstanding.notify(platform::DispatchQueue::main(), [self, retrieval, completion] {
        completion(
            self->didCancel() ? QList<QMXPasteboardResult>() : retrieval->snapshot(), self->progressSheetController);
    });
}

void QMXPasteboardContentRetriever::receivePromisedFiles(
    const std::shared_ptr<Retrieval>& retrieval, const QString& folderPath)
{
    for (const std::shared_ptr<platform::FilePromiseReceiver>& receiver : m_pasteboard.filePromiseReceivers()) {
        if (didCancel())
            break;
        const qsizetype promised = receiver->fileNames().size();
        for (qsizetype i = 0; i < promised; ++i)
            retrieval->outstanding.enter();
        QDir().mkpath(folderPath);
        auto queue = std::make_shared<platform::OperationQueue>();
        retrieval->receiverQueues.append(queue);
        receiver->receivePromisedFiles(folderPath, queue->executor(),
            [cancelled = m_didCancel, retrieval](const QUrl& file, const std::optional<QMError>&) {
                // The error is not looked at: a file that did not arrive
                // fails its type look-up.
                if (!cancelled->load()) {
                    if (!QFileInfo::exists(file.toLocalFile())) {
                        QMXLogError("Error getting attachment data from file promise. Error: %@",
                            QStringLiteral("The file “%1” couldn’t be opened because there is no such file.")
                                .arg(file.fileName()));
                    } else if (const std::optional<QString> type = platform::typeOfFile(file.toLocalFile());
                               type && QMAttachmentTypes::fromUTType(*type)) {
                        retrieval->append(QMXPasteboardResult::withURL(file, std::nullopt));
                    }
                }
                retrieval->outstanding.leave();
            });
    }
}

void QMXPasteboardContentRetriever::displayProgressSheetIfNeeded(
    const QList<QUrl>& urls, bool hasPromises, const QList<QMXPasteboardResult>& results)
{
    if (QMXTargets::current() == QMXTarget::safari)
        return;
    double totalSize = 0;
    for (const QUrl& url : urls) {
        const QFileInfo info(url.toLocalFile());
        if (info.exists())
            totalSize += double(info.size());
    }
    bool audio = false;
    for (const QMXPasteboardResult& result : results)
        if (result.type && platform::typeConformsTo(*result.type, UTTypeAudio))
            audio = true;
    if (hasPromises || totalSize > progressSheetSizeThreshold || audio)
        displayProgressSheet(int(results.size()));
}

void QMXPasteboardContentRetriever::displayProgressSheet(int itemCount)
{
    if (!progressSheetWindow)
        return;
    progressSheetController = std::make_shared<QMXWaitForPromiseDragSheetController>();
    if (itemCount > 0)
        progressSheetController->setProgress(std::make_shared<QMNSProgress>(itemCount));
    std::weak_ptr<QMXPasteboardContentRetriever> weak = shared_from_this();
    progressSheetController->setCompletionHandler([weak](platform::ModalResponse response) {
        const std::shared_ptr<QMXPasteboardContentRetriever> self = weak.lock();
        if (!self || response == platform::ModalResponseOK)
            return;
        self->setDidCancel(true);
        self->progressSheetController->setProgress(nullptr);
        self->progressSheetController->dismissSheet();
    });
    progressSheetController->presentOverWindow(progressSheetWindow);
}
