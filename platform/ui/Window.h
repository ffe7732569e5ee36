#pragma once
// The window of the system's windows: a QMainWindow with a content view
// controller in its centre, an optional toolbar and, under it, the optional
// command strip (off by default). It decides what "first responder" means:
// the focus widget inside it, or the window itself. On X the server fills
// it in its palette's window colour until the program's first drawing.
//
// Main thread only.

#include "platform_ui_export.h"
#include "platform/ui/ViewController.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

class QToolBar;

namespace platform {

class CommandStrip;
class UndoManager;

class PLATFORM_UI_EXPORT Window : public QMainWindow {
    Q_OBJECT
public:
    explicit Window(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~Window() override;

    // The controller whose view fills the window; the window shows the view
    // but does not own the controller.
    void setContentViewController(ViewController* controller);
    ViewController* contentViewController() const { return m_content.data(); }

    // The focus widget inside the window, else the window itself.
    QObject* firstResponder();
    // Gives the focus to the widget (inside this window); null or the window
    // itself clears the focus. False when the widget cannot take it (hidden,
    // disabled, in another window).
    virtual bool makeFirstResponder(QWidget* responder);

    // The window's toolbar: made on first use, at the top, not movable.
    QToolBar* toolbar();
    bool hasToolbar() const { return m_toolbar != nullptr; }
    // Height of the toolbar area (0 without a shown toolbar).
    int toolbarHeight() const;
    // How much of the toolbar lies over `widget`, one of this window's
    // widgets: the room a view under the toolbar leaves at its top. The
    // window lays its content out below the toolbar, which covers none of it.
    int toolbarHeightOver(const QWidget* widget) const;
    // Where content is laid out, in the window's coordinates: the centre
    // under the toolbar and the command strip (the whole window without
    // them). contentLayoutRectChanged() follows every change.
    QRect contentLayoutRect() const;

    // The command strip under the toolbar, made on first use; hidden until
    // setCommandStripShown(true) or the application-wide switch.
    CommandStrip* commandStrip();
    void setCommandStripShown(bool shown);
    bool isCommandStripShown() const;
    // The window's own undo manager (made on first use): what the window's
    // Edit > Undo and Redo undo while the focus is on no editor of its own,
    // such as moving entries to the Trash. Its controller performs them.
    UndoManager& undoManager();

    // Whether new windows show their command strip (default false).
    static void setCommandStripShownByDefault(bool shown);
    static bool commandStripShownByDefault();

signals:
    // After the window was shown or hidden for the program (not for
    // minimising), and before it closes.
    void windowDidShow();
    void windowDidHide();
    void windowWillClose();
    void contentLayoutRectChanged(const QRect& rect);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<ViewController> m_content;
    QToolBar* m_toolbar = nullptr;
    CommandStrip* m_strip = nullptr;
    bool m_stripShown;
    QRect m_lastContentLayoutRect;
    std::unique_ptr<UndoManager> m_undoManager;
};

} // namespace platform
