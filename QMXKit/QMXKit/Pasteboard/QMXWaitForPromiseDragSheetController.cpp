// The wait sheet: a text, an optional progress bar and Cancel, reporting how it closed.
#include "QMXKit/Pasteboard/QMXWaitForPromiseDragSheetController.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QPushButton>
#include <QThread>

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
    // ProgressSheet takes fractions from any thread onto the main thread.
    m_progressObservation = m_progress->observeFractionCompleted([sheet](double fraction) {
        if (QThread::currentThread() == sheet->thread()) {
            if (sheet)
                sheet->setFractionCompleted(fraction);
        } else {
            platform::DispatchQueue::main().async([sheet, fraction] {
                if (sheet)
                    sheet->setFractionCompleted(fraction);
            });
        }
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
