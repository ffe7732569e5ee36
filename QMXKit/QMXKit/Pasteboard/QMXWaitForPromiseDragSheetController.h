#pragma once
// The kit's wait sheet over a window: a text, a bar that follows an
// optional progress, and Cancel. It reports how it closed through its
// completion handler: OK (1) when the program dismissed it, Cancel (0)
// from its button or Escape, Abort (-1001) from callers whose work failed.
// Presenting an open sheet and ending a closed one do nothing.
//
// Main thread only; progress changes from other threads reach the bar on
// the main queue.

#include "qmxkit_export.h"
#include "core/sync/NetServices/Sessions/QMNSProgress.h"

#include "platform/ui/ModalResponse.h"
#include "platform/ui/ProgressSheet.h"

#include <QPointer>

#include <functional>
#include <memory>

class QMXKIT_EXPORT QMXWaitForPromiseDragSheetController {
public:
    using CompletionHandler = std::function<void(platform::ModalResponse response)>;

    QMXWaitForPromiseDragSheetController();
    ~QMXWaitForPromiseDragSheetController();
    QMXWaitForPromiseDragSheetController(const QMXWaitForPromiseDragSheetController&) = delete;
    QMXWaitForPromiseDragSheetController& operator=(const QMXWaitForPromiseDragSheetController&) = delete;

    void setText(const QString& text);
    QString text() const;
    // Follows the progress's fraction completed until another is set.
    void setProgress(std::shared_ptr<QMNSProgress> progress);
    const std::shared_ptr<QMNSProgress>& progress() const { return m_progress; }
    void setCompletionHandler(CompletionHandler handler) { m_completionHandler = std::move(handler); }
    bool sheetOpen() const { return m_sheetOpen; }

    void presentOverWindow(QWidget* window);
    void endSheetWithResponse(platform::ModalResponse response);
    void dismissSheet() { endSheetWithResponse(platform::ModalResponseOK); }
    void cancel() { endSheetWithResponse(platform::ModalResponseCancel); }

    // The sheet itself (its bar, its Cancel button).
    platform::ProgressSheet* sheet() const { return m_sheet.data(); }

private:
    QPointer<platform::ProgressSheet> m_sheet;
    std::shared_ptr<QMNSProgress> m_progress;
    std::shared_ptr<void> m_progressObservation;
    CompletionHandler m_completionHandler;
    bool m_sheetOpen = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
