// The journal picker in a transient popover sized to its rows.
#include "QMXKit/Pickers/QMXJournalPickerPopover.h"

#include "QMXKit/Pickers/QMXJournalPickerViewController.h"
#include "QMXKit/Popovers/QMXPopoverAppearance.h"

// Ties a picker controller to a transient popover: popoverWithViewModel fills the controller, and
// each showing takes its size from it.
QMXJournalPickerPopover::QMXJournalPickerPopover(QObject* parent)
    : QMXPopover(parent)
    , m_controller(new QMXJournalPickerViewController(this))
{
    m_controller->setPopover(this);
    setContentViewController(m_controller);
    setBehavior(Behavior::Transient);
    QMXSetPopoverDisableVibrancy(this, true);
}

QMXJournalPickerPopover::~QMXJournalPickerPopover() = default;

QMXJournalPickerPopover* QMXJournalPickerPopover::popoverWithViewModel(
    const QMXJournalPickerViewModel& model, QMXJournalPickerViewControllerDelegate delegate, QObject* parent)
{
    auto* popover = new QMXJournalPickerPopover(parent);
    // The model and delegate are in place before the caller gets the popover to show.
    popover->m_controller->setViewModel(model);
    popover->m_controller->setDelegate(std::move(delegate));
    return popover;
}

void QMXJournalPickerPopover::popoverWillShow()
{
    // Measured at each showing, so rows changed since the last one count, and set before the base
    // class goes on.
    setContentSize(m_controller->preferredContentSize());
    QMXPopover::popoverWillShow();
}
