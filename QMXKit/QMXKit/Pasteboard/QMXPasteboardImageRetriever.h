#pragma once
// Reads the images of a drag or a pasteboard once, as entry image data:
// the items' own images, or the promised image files, with the wait sheet
// when promised files take more than a second. Handlers queued while the
// reading runs are called in order once it ends (or the sheet is
// cancelled); handlers queued afterwards at once.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/Pasteboard/QMXWaitForPromiseDragSheetController.h"

#include "platform/ui/Dragging.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/UiClock.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QMXKIT_EXPORT QMXPasteboardImageRetriever : public std::enable_shared_from_this<QMXPasteboardImageRetriever> {
public:
    using Handler = std::function<void(QMXPasteboardImageRetriever& retriever)>;

    static std::shared_ptr<QMXPasteboardImageRetriever> make(
        platform::Pasteboard pasteboard, platform::UiClock& clock = platform::UiClock::system());
    static std::shared_ptr<QMXPasteboardImageRetriever> make(
        const platform::DraggingInfo& info, platform::UiClock& clock = platform::UiClock::system());

    // "public.file-url", "public.image" and the promised-file types.
    static QStringList retrievableImageDataTypes();

    QPointer<QWidget> progressSheetWindow;
    const std::shared_ptr<QMXWaitForPromiseDragSheetController>& progressSheetController() const { return m_sheet; }
    QList<QByteArray> processedImageDatas() const { return m_datas; }
    bool haveRetrievedImages() const { return m_haveRetrieved; }

    // True when an item announces a promised file of an image type.
    bool pasteboardContainsImagePromise() const;
    void retrieveImagesWithCompletionHandler(Handler handler);

private:
    QMXPasteboardImageRetriever(platform::Pasteboard pasteboard, platform::UiClock& clock);
    void retrieveImages();
    void retrieveFilePromises();
    void completeQueuedHandlers();
    void displayProgressSheet();

    platform::Pasteboard m_pasteboard;
    platform::UiClock& m_clock;
    QList<QByteArray> m_datas;
    QList<Handler> m_queued;
    bool m_haveRetrieved = false;
    bool m_alreadyRetrieving = false;
    std::shared_ptr<QMXWaitForPromiseDragSheetController> m_sheet;
    std::unique_ptr<platform::UiClock::Timer> m_sheetTimer;
    QObject m_timerContext;
};

// Reads the audio files of a drag as bytes; audio offered only as data is
// not read.
class QMXKIT_EXPORT QMXPasteboardAudioRetriever {
public:
    explicit QMXPasteboardAudioRetriever(platform::Pasteboard pasteboard)
        : m_pasteboard(std::move(pasteboard))
    {
    }
    const platform::Pasteboard& pasteboard() const { return m_pasteboard; }
    // Calls `completion` before returning; a file that cannot be read is
    // logged and left out.
    void retrieveAudios(const std::function<void(const QList<QByteArray>& audios)>& completion) const;

private:
    platform::Pasteboard m_pasteboard;
};

// One attachment on a pasteboard: its file's contents under its kind's
// type, and its file URL.
class QMXKIT_EXPORT QMXAttachmentPasteboardWriter {
public:
    explicit QMXAttachmentPasteboardWriter(class QMAttachment* attachment);

    const QUrl& attachmentURL() const { return m_url; }
    const std::optional<QString>& utType() const { return m_utType; }
    // Nothing without a file; else the kind's type (when it has one) and
    // the file URL type.
    QStringList writableTypes() const;
    // The file's bytes for a type of the kind; the URL's text for the file
    // URL type; none otherwise.
    std::optional<QByteArray> pasteboardPropertyListForType(const QString& type) const;
    // The writable types' values, and the file under its own concrete type
    // (a picture whose type has none as PNG), for other programs.
    platform::PasteboardItem pasteboardItem() const;

private:
    // The file's own type when it is a kind of utType with a MIME type.
    std::optional<QString> fileType() const;

    QUrl m_url;
    std::optional<QString> m_utType;
};
