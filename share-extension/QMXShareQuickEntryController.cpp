// The share window's quick entry: the kit's controller, with its save command and pop-out reaching
// the share window.
#include "share-extension/QMXShareQuickEntryController.h"

#include "share-extension/QMXShareQuickEntryFactory.h"

// The caller owns the result and sees only the QMXShareQuickEntry interface. Both callbacks are
// still empty here; the QMXShareViewController constructor fills them in.
std::unique_ptr<QMXShareQuickEntry> QMXMakeShareQuickEntry()
{
    return std::make_unique<QMXShareQuickEntryController>();
}

QMXShareQuickEntryController::QMXShareQuickEntryController()
    : m_controller(std::make_unique<QMXQuickEntryViewController>())
{
    m_controller->setDelegate(this);
    // The pop-out ends the request instead of closing a window.
    m_controller->setExtensionRequestCompletion([this] {
        // Looked up when the pop-out finishes, so didOpenEntry can be assigned after construction.
        // The test is needed because calling an empty std::function throws.
        if (didOpenEntry)
            didOpenEntry();
    });
}

QMXShareQuickEntryController::~QMXShareQuickEntryController()
{
    // The destructor body runs before m_controller is destroyed, so the delegate is detached while
    // both objects still exist.
    m_controller->setDelegate(nullptr);
}

QWidget* QMXShareQuickEntryController::view()
{
    return m_controller->view();
}

void QMXShareQuickEntryController::setContext(platform::ManagedObjectContext* context)
{
    m_controller->setContext(context);
}

void QMXShareQuickEntryController::setMinTextViewHeight(double height)
{
    // Only the lower bound changes: a height of 100 gives the bounds 100 and whatever maximum the
    // view already had.
    QMXQuickEntryView* view = m_controller->quickEntryView();
    view->setTextViewHeightBounds(height, view->maxTextViewHeight());
}

void QMXShareQuickEntryController::setShouldAllowDragging(bool allow)
{
    m_controller->setShouldAllowDragging(allow);
}

void QMXShareQuickEntryController::setupForNewEntry(
    const QList<QMXQuickEntryAttachment>& attachments, const std::optional<QString>& text)
{
    // Absent text and empty text reach the kit alike, as an empty string.
    m_controller->setupForNewEntryWithAttachments(attachments, text.value_or(QString()));
}

QMEntry* QMXShareQuickEntryController::entry()
{
    return m_controller->entry();
}

void QMXShareQuickEntryController::updateEntry()
{
    m_controller->updateEntry();
}

QMJournal* QMXShareQuickEntryController::journal()
{
    return m_controller->journal();
}

void QMXShareQuickEntryController::setJournal(QMJournal* journal)
{
    m_controller->setJournal(journal);
}

void QMXShareQuickEntryController::openEntry()
{
    m_controller->openEntry();
}

void QMXShareQuickEntryController::userRequestsToCreateEntryForController(QMXQuickEntryViewController&)
{
    // The save itself is done by the share window, which calls back into updateEntry().
    if (userRequestsToCreateEntry)
        userRequestsToCreateEntry();
}
