// The format popover beside selected text: shown after a delay, replaced by newer requests,
// cancelled on close.
#include "QMXKit/EditorControls/QMXAssistantEditorPopover.h"

#include "QMXKit/EditorControls/QMXAssistantEditorController.h"

#include <QApplication>
#include <QWidget>

QMXAssistantEditorPopover::QMXAssistantEditorPopover(QObject* parent)
    : platform::Popover(parent)
{
    auto* controller = new QMXAssistantEditorController(this);
    controller->setPopover(this);
    setContentViewController(controller);
    setBehavior(Behavior::Semitransient);
}

QMXAssistantEditorPopover::~QMXAssistantEditorPopover()
{
    cancelDelayedShow();
}

std::unique_ptr<QMXAssistantEditorPopover> QMXAssistantEditorPopover::popoverWithMutator(
    std::shared_ptr<QMEditorRichContentMutator> mutator)
{
    auto popover = std::make_unique<QMXAssistantEditorPopover>();
    popover->controller()->setContentMutator(std::move(mutator));
    return popover;
}

QMXAssistantEditorController* QMXAssistantEditorPopover::controller() const
{
    return qobject_cast<QMXAssistantEditorController*>(contentViewController());
}

void QMXAssistantEditorPopover::delayShow(
    platform::UiClock::Duration delay, const QRect& rect, QWidget* view, Edge edge)
{
    cancelDelayedShow();
    QPointer<QWidget> target(view);
    m_delayTimer = m_clock->schedule(delay, this, [this, rect, target, edge] {
        if (!target)
            return;
        QWidget* window = target->window();
        // A view that left its window gets no popover.
        if (window == target.data() || !window->isVisible())
            return;
        m_responderToPreserve = window->focusWidget();
        show(rect, target, edge);
    });
}

void QMXAssistantEditorPopover::close()
{
    platform::Popover::close();
    cancelDelayedShow();
}

void QMXAssistantEditorPopover::popoverWillShow()
{
    cancelDelayedShow();
}

void QMXAssistantEditorPopover::popoverDidShow()
{
    if (!m_responderToPreserve)
        return;
    QWidget* responder = m_responderToPreserve;
    m_responderToPreserve.clear();
    // The window gets the keyboard back only from the popover itself: a
    // sheet or another window that became active since keeps it.
    QWidget* active = QApplication::activeWindow();
    if (!active || active == popoverWindow() || active == responder->window())
        responder->window()->activateWindow();
    responder->setFocus(Qt::OtherFocusReason);
}

void QMXAssistantEditorPopover::cancelDelayedShow()
{
    // Only stopped: this may run inside the timer's own block.
    if (m_delayTimer)
        m_delayTimer->cancel();
}
