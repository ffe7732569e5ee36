#pragma once
// The common shape of editors that act on several entries at once: shown
// next to a rectangle of a view, with blocks run as the editor is about to
// show and after it closed.
//
// Main thread only.

#include "qmxkit_export.h"
#include "platform/ui/Popover.h"

#include <QRect>

#include <functional>

class QMXPopover;
class QWidget;

class QMXKIT_TESTING_EXPORT QMXMultipleEntryEditingController {
public:
    using PopoverBlock = std::function<void(QMXPopover* popover)>;

    virtual ~QMXMultipleEntryEditingController() = default;

    PopoverBlock didCloseBlock;
    PopoverBlock willShowBlock;

    virtual void presentEditorRelativeToRect(const QRect& rect, QWidget* view, platform::Popover::Edge preferredEdge)
        = 0;
};
