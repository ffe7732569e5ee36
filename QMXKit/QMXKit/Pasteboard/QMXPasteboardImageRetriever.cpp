// Reading a drag's or pasteboard's images once as entry image data, with a wait sheet for slow
// promises.
#include "QMXKit/Pasteboard/QMXPasteboardImageRetriever.h"

#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Pasteboard/QMXPasteboardItemReading.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoProcessor.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/foundation/Files/QMTemporaryPaths.h"
#include "core/foundation/Types/QMTypeIdentifiers.h"

#include "platform/dispatch/DispatchGroup.h"
#include "platform/dispatch/DispatchQueue.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

QMXPasteboardImageRetriever::QMXPasteboardImageRetriever(platform::Pasteboard pasteboard, platform::UiClock& clock)
    : m_pasteboard(std::move(pasteboard))
    , m_clock(clock)
{
}

std::shared_ptr<QMXPasteboardImageRetriever> QMXPasteboardImageRetriever::make(
    platform::Pasteboard pasteboard, platform::UiClock& clock)
{
    return std::shared_ptr<QMXPasteboardImageRetriever>(new QMXPasteboardImageRetriever(std::move(pasteboard), clock));
}

std::shared_ptr<QMXPasteboardImageRetriever> QMXPasteboardImageRetriever::make(
    const platform::DraggingInfo& info, platform::UiClock& clock)
{
    return make(info.draggingPasteboard(), clock);
}

QStringList QMXPasteboardImageRetriever::retrievableImageDataTypes()
{
    QStringList types = { UTTypeFileURL, UTTypeImage };
    types << platform::FilePromiseReceiver::readableDraggedTypes();
    return types;
}

bool QMXPasteboardImageRetriever::pasteboardContainsImagePromise() const
{
    for (const platform::PasteboardItem& item : m_pasteboard.items()) {
        const std::optional<QString> type = item.stringForType(QMXPasteboardItemReading::promisedFileContentType);
        if (type && !type->isEmpty() && platform::typeConformsTo(*type, UTTypeImage))
            return true;
    }
    for (const std::shared_ptr<platform::FilePromiseReceiver>& receiver : m_pasteboard.filePromiseReceivers())
        for (const QString& type : receiver->fileTypes())
            if (platform::typeConformsTo(type, UTTypeImage))
                return true;
    return false;
}

void QMXPasteboardImageRetriever::retrieveImagesWithCompletionHandler(Handler handler)
{
    if (handler)
        m_queued.append(std::move(handler));
    retrieveImages();
}

void QMXPasteboardImageRetriever::retrieveImages()
{
    if (m_haveRetrieved) {
        completeQueuedHandlers();
        return;
    }
    if (m_alreadyRetrieving)
        return;
    m_alreadyRetrieving = true;
    if (pasteboardContainsImagePromise()) {
        retrieveFilePromises();
        return;
    }
    for (const platform::PasteboardItem& item : m_pasteboard.items())
        if (std::optional<QByteArray> data = QMXPasteboardItemReading::retrieveProcessedImageData(item))
            m_datas.append(*data);
    completeQueuedHandlers();
}

void QMXPasteboardImageRetriever::retrieveFilePromises()
{
    const QMResult<QUrl> folder = tempDirectoryURL();
    const QString destination = folder ? folder->toLocalFile() : QString();
    QDir().mkpath(destination);
    const std::vector<std::shared_ptr<platform::FilePromiseReceiver>>& receivers = m_pasteboard.filePromiseReceivers();
    if (receivers.empty()) {
        // An announced promise without any file to wait for: answer with
        // what there is, nothing.
        completeQueuedHandlers();
        return;
    }
    std::weak_ptr<QMXPasteboardImageRetriever> weak = shared_from_this();
    m_sheetTimer = m_clock.schedule(std::chrono::seconds(1), &m_timerContext, [weak] {
        if (const auto self = weak.lock(); self && !self->m_haveRetrieved)
            self->displayProgressSheet();
    });
    const platform::DispatchGroup group;
    const std::shared_ptr<QMXPasteboardImageRetriever> self = shared_from_this();
    const platform::Executor onMain
        = [](std::function<void()> block) { platform::DispatchQueue::main().async(std::move(block)); };
    for (const std::shared_ptr<platform::FilePromiseReceiver>& receiver : receivers) {
        const qsizetype files = receiver->fileNames().size();
        for (qsizetype i = 0; i < files; ++i)
            group.enter();
        // The receivers keep their readers: those hold no retriever.
        receiver->receivePromisedFiles(
            destination, onMain, [weak, group](const QUrl& file, const std::optional<QMError>&) {
                if (const auto retriever = weak.lock())
                    if (std::optional<QByteArray> data = QMPhotoProcessor::entryImageDataForImageFile(file))
                        retriever->m_datas.append(*data);
                group.leave();
            });
    }
    group.notify(platform::DispatchQueue::main(), [self] { self->completeQueuedHandlers(); });
}

void QMXPasteboardImageRetriever::completeQueuedHandlers()
{
    m_haveRetrieved = true;
    m_sheetTimer.reset();
    if (m_sheet)
        m_sheet->dismissSheet();
    const QList<Handler> handlers = std::exchange(m_queued, {});
    for (const Handler& handler : handlers)
        handler(*this);
}

void QMXPasteboardImageRetriever::displayProgressSheet()
{
    if (!progressSheetWindow)
        return;
    m_sheet = std::make_shared<QMXWaitForPromiseDragSheetController>();
    std::weak_ptr<QMXPasteboardImageRetriever> weak = shared_from_this();
    m_sheet->setCompletionHandler([weak](platform::ModalResponse response) {
        if (response == platform::ModalResponseOK)
            return;
        if (const auto self = weak.lock())
            self->completeQueuedHandlers();
    });
    m_sheet->presentOverWindow(progressSheetWindow);
}

void QMXPasteboardAudioRetriever::retrieveAudios(
    const std::function<void(const QList<QByteArray>& audios)>& completion) const
{
    QList<QByteArray> audios;
    for (const platform::PasteboardItem& item : m_pasteboard.items()) {
        if (!QMXPasteboardItemReading::hasRetrievableAudio(item))
            continue;
        const std::optional<QUrl> file = item.fileURL();
        if (!file)
            continue;
        QFile audio(file->toLocalFile());
        if (!audio.open(QIODevice::ReadOnly)) {
            QMXLogError("Error getting audio data from drag. Error: %@", audio.errorString());
            continue;
        }
        audios.append(audio.readAll());
    }
    completion(audios);
}

QMXAttachmentPasteboardWriter::QMXAttachmentPasteboardWriter(QMAttachment* attachment)
{
    if (!attachment)
        return;
    m_url = attachment->dataURL();
    if (dynamic_cast<QMPhoto*>(attachment))
        m_utType = UTTypeImage;
    else if (dynamic_cast<QMVideo*>(attachment))
        m_utType = UTTypeMovie;
    else if (dynamic_cast<QMAudio*>(attachment))
        m_utType = UTTypeAudio;
}

QStringList QMXAttachmentPasteboardWriter::writableTypes() const
{
    if (m_url.isEmpty())
        return {};
    QStringList types;
    if (m_utType)
        types << *m_utType;
    types << UTTypeFileURL;
    return types;
}

std::optional<QByteArray> QMXAttachmentPasteboardWriter::pasteboardPropertyListForType(const QString& type) const
{
    if (m_url.isEmpty())
        return std::nullopt;
    if (m_utType && platform::typeConformsTo(type, *m_utType)) {
        QFile file(m_url.toLocalFile());
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    }
    if (platform::typeConformsTo(type, UTTypeFileURL))
        return m_url.toEncoded();
    return std::nullopt;
}

std::optional<QString> QMXAttachmentPasteboardWriter::fileType() const
{
    if (!m_utType || m_url.isEmpty())
        return std::nullopt;
    const std::optional<QString> own = platform::typeOfFile(m_url.toLocalFile());
    // Only a type that travels under a MIME type of its own helps.
    if (!own || *own == *m_utType || !platform::typeConformsTo(*own, *m_utType)
        || !platform::preferredMimeTypeForType(*own))
        return std::nullopt;
    return own;
}

platform::PasteboardItem QMXAttachmentPasteboardWriter::pasteboardItem() const
{
    platform::PasteboardItem item;
    for (const QString& type : writableTypes()) {
        const std::optional<QByteArray> value = pasteboardPropertyListForType(type);
        if (value)
            item.setData(*value, type);
        if (type != m_utType)
            continue;
        // Other programs ask for a concrete format ("image/jpeg"), never for
        // the kind: the same bytes (read once, a movie is large) go under the
        // file's own type too, and a picture of a type without one as PNG.
        if (const std::optional<QString> own = fileType()) {
            if (value)
                item.setData(*value, *own);
        } else if (m_utType == UTTypeImage) {
            const QImage image(m_url.toLocalFile());
            QByteArray png;
            QBuffer buffer(&png);
            if (!image.isNull() && buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"))
                item.setData(png, platform::TypeIdentifier::PNG);
        }
    }
    return item;
}
