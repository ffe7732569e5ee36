#pragma once
// A window controller: owns one window (made on first use by loadWindow),
// comes after the window in the responder chain, and can keep the window's
// frame under a name: restored when the name is set or the window loads,
// saved when the window closes or is hidden.
//
// Main thread only.

#include "platform_ui_export.h"
#include "platform/ui/Responder.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace platform {

class ViewController;
class Window;

class PLATFORM_UI_EXPORT WindowController : public QObject, public Responder {
    Q_OBJECT
public:
    explicit WindowController(QObject* parent = nullptr);
    ~WindowController() override;

    // The window, loaded on first use (loadWindow, then windowDidLoad).
    Window* window();
    Window* windowIfLoaded() const { return m_window.data(); }
    bool isWindowLoaded() const { return !m_window.isNull(); }
    // Hands the controller a window (owned by the controller from now on).
    void setWindow(Window* window);

    // The content view controller of the window (loading it).
    ViewController* contentViewController();
    void setContentViewController(ViewController* controller);

    // Shows the window, raises it and makes it the active window.
    virtual void showWindow(const ActionSender& sender = {});
    // Closes the window as the user's close would (windowShouldClose asked).
    void close();

    // The frame name; setting one restores the stored frame into an existing
    // window, and windows loaded later get it when they load. An empty name
    // stops saving.
    void setWindowFrameAutosaveName(const QString& name);
    QString windowFrameAutosaveName() const { return m_frameName; }

    // The controller of a window; null for a window that has none.
    static WindowController* forWindow(const QWidget* window);

protected:
    // Makes the window; the default is an empty Window.
    virtual Window* loadWindow();
    virtual void windowDidLoad() { }
    // Asked before the window closes; false keeps it open.
    virtual bool windowShouldClose() { return true; }
    // The window is about to close (it is hidden, not deleted).
    virtual void windowWillClose() { }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void adoptWindow(Window* window);

    QPointer<Window> m_window;
    QString m_frameName;
};

} // namespace platform
