#pragma once
// The base of the kit's popovers: whoever shows one reacts to its showing
// and closing through optional blocks instead of a subclass, and a subclass
// that wants the keyboard says so (wantsKeyboardFocus); the widget its
// content names as initial first responder then gets the focus. Popovers of
// this layer never animate.
//
// QMXCustomizablePopoverSegue presents a view controller as a popover of
// another's view (or of a chosen view of it) on a chosen side.
//
// Main thread only.

#include "qmxkit_export.h"
#include "platform/ui/Popover.h"

#include <QPointer>

#include <functional>

class QMXKIT_EXPORT QMXPopover : public platform::Popover {
    Q_OBJECT
public:
    using Block = std::function<void(QMXPopover* popover)>;

    explicit QMXPopover(QObject* parent = nullptr);

    Block willShowBlock;
    Block didShowBlock;
    Block didCloseBlock;

    // No by default; a subclass or the owner may say yes.
    virtual bool wantsKeyboardFocus() const { return m_wantsKeyboardFocus; }
    void setWantsKeyboardFocus(bool wants) { m_wantsKeyboardFocus = wants; }
    bool acceptsFirstResponder() const override;

protected:
    void popoverWillShow() override;
    void popoverDidShow() override;
    void popoverDidClose() override;

private:
    bool m_wantsKeyboardFocus = false;
};

class QMXKIT_EXPORT QMXCustomizablePopoverSegue {
public:
    QMXCustomizablePopoverSegue(platform::ViewController* source, platform::ViewController* destination);

    platform::Popover::Behavior popoverBehavior = platform::Popover::Behavior::Transient;
    // The view the popover points at; none: the source's view.
    QPointer<QWidget> presentationElement;
    platform::Popover::Edge preferredEdge = platform::Popover::Edge::Right;
    // The destination's initial first responder takes the keyboard.
    bool wantsKeyboardFocus = false;

    platform::ViewController* source() const { return m_source; }
    platform::ViewController* destination() const { return m_destination; }

    // Shows the destination in a popover over the anchor's whole bounds; the
    // popover belongs to the source and is answered.
    QMXPopover* perform();

private:
    QPointer<platform::ViewController> m_source;
    QPointer<platform::ViewController> m_destination;
};
