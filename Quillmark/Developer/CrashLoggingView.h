#pragma once
// A developer's screen for checking crash reporting end to end: it sends a
// test crash, a test message, a test error and a test error whose delivery
// can be watched, through the crash logging it is given. Reached from the
// Developer menu only.

#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include <memory>

class CrashLogging;

class CrashLoggingView : public platform::ViewController {
    Q_OBJECT
public:
    enum class SendErrorAndWaitStatus { none = 0, uploading = 1, done = 2 };

    explicit CrashLoggingView(std::shared_ptr<CrashLogging> crashLogging, QObject* parent = nullptr);

    SendErrorAndWaitStatus sendErrorAndWaitStatus() const { return m_status; }
    // "", "⏳" or "✅".
    static QString markFor(SendErrorAndWaitStatus status);

    // The buttons' actions, in the order they are shown.
    [[noreturn]] void sendTestCrash();
    void sendTestEvent();
    void sendTestError();
    void sendErrorAndWait();

    QPushButton* button(int index) const;
    QLabel* statusMarkLabel() const { return m_mark; }

protected:
    QWidget* loadView() override;

private:
    void setStatus(SendErrorAndWaitStatus status);

    std::shared_ptr<CrashLogging> m_crashLogging;
    SendErrorAndWaitStatus m_status = SendErrorAndWaitStatus::none;
    QList<QPointer<QPushButton>> m_buttons;
    QPointer<QLabel> m_mark;
};

// The window that shows the view; one at a time.
class CrashLoggingWindowController : public platform::WindowController {
    Q_OBJECT
public:
    explicit CrashLoggingWindowController(std::shared_ptr<CrashLogging> crashLogging, QObject* parent = nullptr);
    CrashLoggingView* view() const { return m_view; }

    // Shows the process's window, made on first use, for the crash logging
    // started last; nothing when none was started.
    static void showShared();

protected:
    platform::Window* loadWindow() override;

private:
    CrashLoggingView* m_view = nullptr;
};
