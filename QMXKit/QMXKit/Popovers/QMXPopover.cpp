// The base popover with show and close blocks and opt-in keyboard focus, and the customizable
// popover segue.
#include "QMXKit/Popovers/QMXPopover.h"

#include "platform/ui/ViewController.h"

#include <QWidget>

QMXPopover::QMXPopover(QObject* parent)
    : platform::Popover(parent)
{
}

bool QMXPopover::acceptsFirstResponder() const
{
    // The flag acts as a veto: the base class is asked only once wantsKeyboardFocus() says yes,
    // and it may still refuse. That call is virtual, so a subclass can decide without the stored
    // flag.
    return wantsKeyboardFocus() && platform::Popover::acceptsFirstResponder();
}

void QMXPopover::popoverWillShow()
{
    if (willShowBlock)
        willShowBlock(this);
}

void QMXPopover::popoverDidShow()
{
    if (didShowBlock)
        didShowBlock(this);
}

void QMXPopover::popoverDidClose()
{
    if (didCloseBlock)
        didCloseBlock(this);
}

QMXCustomizablePopoverSegue::QMXCustomizablePopoverSegue(
    platform::ViewController* source, platform::ViewController* destination)
    : m_source(source)
    , m_destination(destination)
{
}

QMXPopover* QMXCustomizablePopoverSegue::perform()
{
    // Both are QPointers that turn null when a controller is destroyed, so a segue kept for longer
    // answers null here and callers must check.
    if (!m_source || !m_destination)
        return nullptr;
    QWidget* anchor = presentationElement ? presentationElement.data() : m_source->view();
    auto* popover = new QMXPopover(m_source);
    // Everything is set before show(), so the show blocks and the focus decision meet a fully
    // configured popover.
    popover->setBehavior(popoverBehavior);
    popover->setWantsKeyboardFocus(wantsKeyboardFocus);
    popover->setContentViewController(m_destination);
    popover->show(anchor->rect(), anchor, preferredEdge);
    return popover;
}
