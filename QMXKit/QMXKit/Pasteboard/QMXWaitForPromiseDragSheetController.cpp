// The wait sheet: a text, an optional progress bar and Cancel, reporting how it closed.
#include "QMXKit/Pasteboard/QMXWaitForPromiseDragSheetController.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QPushButton>

#include <atomic>
#include <cmath>
#include <memory>

QMXWaitForPromiseDragSheetController::QMXWaitForPromiseDragSheetController()
    : m_sheet(new platform::ProgressSheet())
{
    m_sheet->setObjectName(QStringLiteral("QMXWaitForPromiseDragSheet"));
    m_sheet->setText(QMXKitLocalizedString(
        QStringLiteral("Waiting for files…"), QStringLiteral("Text of the sheet shown while dropped files arrive")));
    m_sheet->cancelButton()->setText(
        QMXKitLocalizedString(QStringLiteral("Cancel"), QStringLiteral("Button to dismiss alert")));
}

QMXWaitForPromiseDragSheetController::~QMXWaitForPromiseDragSheetController()
{
    m_progressObservation.reset();
    delete m_sheet.data();
}

void QMXWaitForPromiseDragSheetController::setText(const QString& text)
{
    if (m_sheet)
        m_sheet->setText(text);
}

QString QMXWaitForPromiseDragSheetController::text() const
{
    return m_sheet ? m_sheet->text() : QString();
}

void QMXWaitForPromiseDragSheetController::setProgress(std::shared_ptr<QMNSProgress> progress)
{
    m_progressObservation.reset();
    m_progress = std::move(progress);
    if (!m_sheet)
        return;
    if (!m_progress) {
        m_sheet->setIndeterminate();
        return;
    }
    m_sheet->setFractionCompleted(m_progress->fractionCompleted());
    QPointer<platform::ProgressSheet> sheet = m_sheet;
    // Changes come from the work's thread, one per item of a large import:
    // one update waits on the main queue at a time and shows the latest
    // fraction, and none is posted for a change the bar would not show.
    struct PendingFraction {
        std::atomic<double> fraction { 0 };
        std::atomic<double> posted { -1 };
        std::atomic<bool> waiting { false };
    };
    constexpr double kSmallestShownChange = 0.001;
    auto pending = std::make_shared<PendingFraction>();
    m_progressObservation = m_progress->observeFractionCompleted([sheet, pending](double fraction) {
        if (platform::DispatchQueue::isMainThread()) {
            if (sheet)
                sheet->setFractionCompleted(fraction);
            return;
        }
        pending->fraction = fraction;
        if (fraction < 1.0 && std::abs(fraction - pending->posted) < kSmallestShownChange)
            return;
        if (pending->waiting.exchange(true))
            return;
        pending->posted = fraction;
        platform::DispatchQueue::main().async([sheet, pending] {
            pending->waiting = false;
            if (sheet)
                sheet->setFractionCompleted(pending->fraction);
        });
    });
}

void QMXWaitForPromiseDragSheetController::presentOverWindow(QWidget* window)
{
    if (m_sheetOpen || !m_sheet || !window)
        return;
    m_sheetOpen = true;
    std::weak_ptr<int> alive = m_alive;
    const bool begun = m_sheet->beginSheet(window, [this, alive](platform::ModalResponse response) {
        if (alive.expired())
            return;
        // Copied: the handler may replace itself or end this controller's
        // owner's interest in it.
        const CompletionHandler handler = m_completionHandler;
        if (handler)
            handler(response);
        if (!alive.expired())
            m_sheetOpen = false;
    });
    if (!begun)
        m_sheetOpen = false;
}

void QMXWaitForPromiseDragSheetController::endSheetWithResponse(platform::ModalResponse response)
{
    if (!m_sheetOpen || !m_sheet)
        return;
    m_sheet->endSheet(response);
}
