#pragma once
// Popovers: a frameless window anchored to a rectangle of a view, on one of
// its sides, holding a content view controller's view. How it closes by
// itself depends on its behaviour:
// - Transient: any click outside it, Escape, or the application losing the
//   focus closes it.
// - Semitransient: a click in the anchor's window outside it, or Escape.
// Escape counts in the popover and in its anchor's window alike, so it also
// closes a popover that leaves the keys where the user was typing.
// - ApplicationDefined: only the program closes it.
// Any popover closes when its anchor's window is hidden or closed or its
// anchor view goes away. It follows its anchor's window when that moves. It
// takes the keyboard only when its content's initial first responder
// accepts the focus, and then gives that widget the focus after showing.
//
// In the responder chain the popover comes after its window, and the window
// it belongs to (the anchor's) after that.
//
// Main thread only.

#include "platform_ui_export.h"
#include "platform/ui/Responder.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

class QFrame;

namespace platform {

class ViewController;

class PLATFORM_UI_EXPORT Popover : public QObject, public Responder {
    Q_OBJECT
public:
    enum class Behavior { ApplicationDefined, Transient, Semitransient };
    // The side of the anchor rectangle the popover appears on.
    enum class Edge { Top, Bottom, Left, Right };

    explicit Popover(QObject* parent = nullptr);
    ~Popover() override;

    void setContentViewController(ViewController* controller);
    ViewController* contentViewController() const { return m_content.data(); }
    // The size of the content; empty means the content view's size hint.
    void setContentSize(const QSize& size);
    QSize contentSize() const { return m_contentSize; }
    // Takes effect at once, also on a shown popover.
    void setBehavior(Behavior behavior);
    Behavior behavior() const { return m_behavior; }

    // Shows the popover at `rect` (in the view's coordinates; empty means
    // the whole view) on the preferred side, or on the opposite side when
    // it does not fit on the screen there. Showing a shown popover moves it
    // and leaves the focus inside it where it is.
    void show(const QRect& rect, QWidget* positioningView, Edge preferredEdge);
    // Closes it as a click outside would: popoverShouldClose may refuse.
    void performClose();
    // Closes it without asking.
    void close();
    bool isShown() const;

    // The side it was shown on.
    Edge appliedEdge() const { return m_appliedEdge; }
    QWidget* positioningView() const { return m_positioningView.data(); }
    // The popover's window; null until first shown.
    QWidget* popoverWindow() const;
    // Whether its content takes the keyboard (see above); subclasses may
    // refuse it.
    virtual bool acceptsFirstResponder() const;

signals:
    void willShow(platform::Popover* popover);
    void didShow(platform::Popover* popover);
    void willClose(platform::Popover* popover);
    void didClose(platform::Popover* popover);

protected:
    virtual void popoverWillShow() { }
    virtual void popoverDidShow() { }
    virtual bool popoverShouldClose() { return true; }
    virtual void popoverWillClose() { }
    virtual void popoverDidClose() { }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void nameWindow();
    void stopFollowing();

    QPointer<ViewController> m_content;
    QSize m_contentSize;
    Behavior m_behavior = Behavior::ApplicationDefined;
    Edge m_preferredEdge = Edge::Bottom;
    Edge m_appliedEdge = Edge::Bottom;
    QRect m_anchorRect;
    QPointer<QWidget> m_positioningView;
    QPointer<QWidget> m_anchorWindow;
    QPointer<QFrame> m_window;
    bool m_shown = false;
    bool m_closing = false;
};

} // namespace platform
