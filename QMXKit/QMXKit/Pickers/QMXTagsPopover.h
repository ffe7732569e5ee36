#pragma once
// The tag picker in a popover: semi-transient, following the application's
// appearance, refusing to close while its controller is telling of a change.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/Popovers/QMXPopover.h"

class QMXTagsPopoverViewController;
class QMXTagsPopoverViewControllerDelegate;

namespace platform {
class ManagedObjectContext;
}

class QMXKIT_EXPORT QMXTagsPopover : public QMXPopover {
    Q_OBJECT
public:
    static QMXTagsPopover* popoverWithControllerContext(platform::ManagedObjectContext* context,
        QMXTagsPopoverViewControllerDelegate* delegate, QObject* parent = nullptr);
    ~QMXTagsPopover() override;

    QMXTagsPopoverViewController* tagsController() const { return m_controller; }
    bool wantsKeyboardFocus() const override { return true; }

protected:
    bool popoverShouldClose() override;

private:
    QMXTagsPopover(
        platform::ManagedObjectContext* context, QMXTagsPopoverViewControllerDelegate* delegate, QObject* parent);
    QMXTagsPopoverViewController* m_controller;
};
