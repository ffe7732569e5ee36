#pragma once
// Turns the results of one paste or drop into attachments of one entry:
// the core filter judges them, each permitted result becomes an attachment
// filled from its file or bytes (videos through the video processor), the
// new attachments are appended to the entry and handed to the caller, the
// refused media are told in alerts, the caller's wait sheet is dismissed
// and the context saved. Cancel on the wait sheet (or on the video sheet)
// while imports run drops the whole insertion: the attachments made are
// deleted and nothing is appended or saved.
//
// Main thread only. A handler keeps itself alive until its insertion ends.

#include "qmxkit_export.h"
#include "QMXKit/Pasteboard/QMXPasteboardAttachmentContents.h"
#include "QMXKit/Pasteboard/QMXPasteboardResult.h"
#include "QMXKit/Pasteboard/QMXWaitForPromiseDragSheetController.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class ManagedObjectContext;
}
class QMAttachment;
class QMAudio;
class QMVideo;
class QMEntry;

// Where added media came from, for usage events.
enum class QMXMediaEventTrackingOrigin : int {
    none = 0,
    paste = 1,
    finder = 2,
    share = 3,
    dragAndDrop = 4,
    videoRecorder = 5
};
namespace QMXMediaEventTrackingOrigins {
// 0 to 5; none otherwise.
QMXKIT_EXPORT std::optional<QMXMediaEventTrackingOrigin> fromRawValue(int rawValue);
QMXKIT_EXPORT QString trackingValue(QMXMediaEventTrackingOrigin origin);
// The same by raw value; "" for a value of no origin.
QMXKIT_EXPORT QString trackingValueForRawValue(int rawValue);
} // namespace QMXMediaEventTrackingOrigins

class QMXKIT_EXPORT QMXPasteboardAttachmentHandler
    : public std::enable_shared_from_this<QMXPasteboardAttachmentHandler> {
public:
    using EntryMetadataHandler = std::function<void(QMAttachment* attachment)>;
    using PostAttachmentInsertionHandler = std::function<void(const QList<QMAttachment*>& attachments)>;

    // The entry's context, else the shared data model's main context.
    static std::shared_ptr<QMXPasteboardAttachmentHandler> make(QWidget* window, QMEntry* entry);

    EntryMetadataHandler entryMetadataHandler;
    PostAttachmentInsertionHandler postAttachmentInsertionHandler;
    std::optional<QString> origin;

    platform::ManagedObjectContext* context() const { return m_context; }
    QMEntry* entry() const { return m_entry; }

    // Returns before the imports end; what happens later is told through
    // the two handlers, the entry, the alerts and the dismissed sheet.
    void insertAttachmentPasteboardResults(const QList<QMXPasteboardResult>& results, const QString& mediaSource,
        std::shared_ptr<QMXWaitForPromiseDragSheetController> progressController);

    // The first attachment with a location and a date, else the first with
    // a location, else the first with a date; none else.
    static QMAttachment* metadataAttachment(const QList<QMAttachment*>& attachments);

    // Handlers whose insertion is under way.
    static int inUseHandlerCount();

private:
    QMXPasteboardAttachmentHandler(QWidget* window, QMEntry* entry, platform::ManagedObjectContext* context);
    struct Insertion;
    void importData(const std::shared_ptr<Insertion>& insertion);
    // One attachment's import by what it is and what the pasteboard gave;
    // the ones that end later join on the main queue.
    void importVideo(const std::shared_ptr<Insertion>& insertion, QMVideo* video, const QUrl& url);
    void importAudio(const std::shared_ptr<Insertion>& insertion, QMAudio* audio, const QUrl& url);
    void importFile(const std::shared_ptr<Insertion>& insertion, QMAttachment* attachment, const QUrl& url);
    void importBytes(const std::shared_ptr<Insertion>& insertion, QMAttachment* attachment, const QByteArray& data);
    void complete(const std::shared_ptr<Insertion>& insertion);

    QPointer<QWidget> m_window;
    QMEntry* m_entry;
    platform::ManagedObjectContext* m_context;
};
