#pragma once
// Helpers of the end-to-end tests that run in a real window on an X server
// (the Xvfb phase of scripts/test.sh): whether one is there, running the X
// tools (xdotool, xclip) against it, and waiting for what the server does.

#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class QProcess;
class QWidget;

namespace platform::uitest {

// Empty when the program runs on xcb with a DISPLAY and the tools exist;
// otherwise why not.
QString xvfbUnavailableReason();
// Whether a missing X server fails the test instead of skipping it
// (QM_XVFB_TESTS_REQUIRED, set by the Xvfb phase).
bool xvfbRequired();

struct ToolRun {
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
    bool ok() const { return exitCode == 0; }
};
// Runs an X tool to its end (killed after `timeoutMs`), with `input` on its
// standard input.
ToolRun runTool(
    const QString& program, const QStringList& arguments, const QByteArray& input = {}, int timeoutMs = 20000);

// The area of an X window (by its id, as xdotool prints it) on the screen,
// its frame left out: where its contents are drawn under a window manager
// that reparents it into a decorated frame. Empty when it cannot be read.
QRect windowAreaOnScreen(const QString& window);

// Processes events until `condition` holds; false when it still does not
// after `timeoutMs` (a guard against a server that never answers).
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

// Waits for a program the test started to end; true at once when it has
// ended already. waitForFinished() alone is false for a program whose end an
// earlier wait's event loop has already taken in, so a program that quit
// quickly read as one that never did. False for one that never started.
bool processEnds(QProcess& process, int timeoutMs = 60000);

// Shows the window, raises it, gives it the input focus through the window
// manager-less server and waits until Qt sees it active.
bool showAndActivate(QWidget* window);

} // namespace platform::uitest

// In a test body: skips (or fails in the Xvfb phase) without an X server.
#define QM_REQUIRE_XVFB()                                                                                              \
    do {                                                                                                               \
        const QString why = ::platform::uitest::xvfbUnavailableReason();                                               \
        if (!why.isEmpty()) {                                                                                          \
            if (::platform::uitest::xvfbRequired())                                                                    \
                FAIL() << "no X server for this test: " << why.toStdString();                                          \
            GTEST_SKIP() << why.toStdString();                                                                         \
        }                                                                                                              \
    } while (false)
