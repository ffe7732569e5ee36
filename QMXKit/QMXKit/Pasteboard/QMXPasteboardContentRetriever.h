#pragma once
// The first step of every paste and drop into an entry: reads a pasteboard
// into ordered pasteboard results (archived rich text, RTFD text, media
// files, promised files received into a fresh temporary folder, existing
// attachments, media data, bare URLs, plain text). While promised files
// arrive, or when more than 5,000,000 bytes of files or any audio are
// about to be imported, it shows the wait sheet over the window the caller
// names; Cancel there empties the results. The completion runs once, on
// the main queue, after every promised file has been reported; the sheet
// stays up for the caller to hand on or dismiss.
//
// Made and run on the main thread; a retrieval keeps itself alive until
// its completion has run.

#include "qmxkit_export.h"
#include "QMXKit/Pasteboard/QMXPasteboardResult.h"
#include "QMXKit/Pasteboard/QMXWaitForPromiseDragSheetController.h"

#include "platform/ui/Dragging.h"
#include "platform/ui/Pasteboard.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

class QMXKIT_EXPORT QMXPasteboardContentRetriever : public std::enable_shared_from_this<QMXPasteboardContentRetriever> {
public:
    using Completion = std::function<void(
        const QList<QMXPasteboardResult>& results, const std::shared_ptr<QMXWaitForPromiseDragSheetController>& sheet)>;

    // The sheet is due only above this many bytes of files.
    static constexpr double progressSheetSizeThreshold = 5'000'000;

    static std::shared_ptr<QMXPasteboardContentRetriever> make(platform::Pasteboard pasteboard);
    static std::shared_ptr<QMXPasteboardContentRetriever> make(const platform::DraggingInfo& draggingInfo);

    // Movie, audio, image, PDF, file URL, the promised-file types and the
    // moment URL: what views that take drops register for.
    static QStringList retrievableAttachmentDataTypes();

    const platform::Pasteboard& pasteboard() const { return m_pasteboard; }
    // None means that no sheet is ever shown.
    QPointer<QWidget> progressSheetWindow;
    std::shared_ptr<QMXWaitForPromiseDragSheetController> progressSheetController;
    bool didCancel() const { return m_didCancel->load(); }
    void setDidCancel(bool value) { m_didCancel->store(value); }

    void retrieveContents(Completion completion);

private:
    explicit QMXPasteboardContentRetriever(platform::Pasteboard pasteboard);
    struct Retrieval;
    // Each promised file that arrives and an attachment can hold joins the results.
    void receivePromisedFiles(const std::shared_ptr<Retrieval>& retrieval, const QString& folderPath);
    void displayProgressSheetIfNeeded(
        const QList<QUrl>& urls, bool hasPromises, const QList<QMXPasteboardResult>& results);
    void displayProgressSheet(int itemCount);

    platform::Pasteboard m_pasteboard;
    // Shared with the promise readers, which the pasteboard's receivers
    // keep: they hold no retriever.
    std::shared_ptr<std::atomic<bool>> m_didCancel = std::make_shared<std::atomic<bool>>(false);
};
