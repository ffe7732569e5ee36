// The tag picker popover: semi-transient, following the appearance, staying open while a change is
// told.
#include "QMXKit/Pickers/QMXTagsPopover.h"

#include "QMXKit/Pickers/QMXTagsPopoverViewController.h"
#include "QMXKit/Popovers/QMXPopoverAppearance.h"

// Ties the popover to a tags controller that it creates and parents to itself, and hands that
// controller a pointer back, so that requests to close travel one way and the question whether
// closing is allowed travels the other.
QMXTagsPopover* QMXTagsPopover::popoverWithControllerContext(
    platform::ManagedObjectContext* context, QMXTagsPopoverViewControllerDelegate* delegate, QObject* parent)
{
    return new QMXTagsPopover(context, delegate, parent);
}

QMXTagsPopover::QMXTagsPopover(
    platform::ManagedObjectContext* context, QMXTagsPopoverViewControllerDelegate* delegate, QObject* parent)
    : QMXPopover(parent)
    , m_controller(new QMXTagsPopoverViewController(context, delegate, this))
{
    // requestClose() in the controller does nothing without this pointer.
    m_controller->setPopover(this);
    setContentViewController(m_controller);
    setBehavior(Behavior::Semitransient);
    QMXSetPopoverDisableVibrancy(this, true);
}

QMXTagsPopover::~QMXTagsPopover() = default;

bool QMXTagsPopover::popoverShouldClose()
{
    return !m_controller->isCommunicatingDidChangeSelectedTags();
}
