// QuillmarkAgent: the panel helper. One copy per session and container,
// with or without a session bus: a later start hands "--toggle" (show or
// hide the quick entry) to the running copy and ends. QUILLMARK_QUIT_AFTER_LAUNCH=1 quits once the launch is done
// (tests). "--help" (or "-h") and "--version" (or "-v") print their text
// and end with 0 before anything starts.
#include "AgentComposition.h"
#include "AgentKitReminderSchedule.h"
#include "AgentLinuxSystemEvents.h"
#include "AgentSingleInstance.h"
#include "QuillmarkAgentAppDelegate.h"

#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Logging/QMXProcessCrashReporting.h"
#include "QMXKit/Logging/QMXProcessLogging.h"

#include "core/foundation/Logging/QMQtMessages.h"

#include "platform/ui/FileChoice.h"
#include "platform/foundation/Process/HelpAndVersion.h"
#include "platform/logging/Log.h"
#include "platform/ui/accessibility/ReadableIndicators.h"

#include <QApplication>
#include <QTimer>

#include <optional>

namespace {

constexpr const char* kHelp = "Usage: QuillmarkAgent [--toggle] [--verbose]\n"
                              "\n"
                              "The Quillmark helper in the panel: the quick entry, reminders and the global\n"
                              "shortcut. One copy runs per session; a later start hands its request to it.\n"
                              "\n"
                              "  --toggle       shows or hides the quick entry\n"
                              "  --verbose      logs every level, in the log file and on the terminal\n"
                              "  -h, --help     shows this help\n"
                              "  -v, --version  shows the version\n";

} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> answered = platform::answerHelpOrVersion(argc, argv, "QuillmarkAgent", kHelp))
        return *answered;
    QMInstallQtMessageHandler();
    platform::takeThePortalThemeWhereThePortalRuns();
    QApplication application(argc, argv);
    // It lives in the tray: closing the quick entry's window is no reason to end.
    application.setQuitOnLastWindowClosed(false);
    platform::installReadableIndicators();
    // Every shared object is installed before anything reaches one; they go
    // in reverse order once main() returns.
    const AgentComposition composition([] { QMXStartProcessLogging(QMXLoggingProcess::agent); });
    QMXStartProcessCrashReporting();
    const bool toggle = application.arguments().contains(QStringLiteral("--toggle"));

    AgentSingleInstance instance;
    if (instance.claim() == AgentSingleInstance::Claim::AnotherCopyRuns) {
        if (toggle && !instance.sendToggle())
            QMXLogError("The running helper did not answer the toggle request.");
        QMXLogInfo("The helper runs already; this copy ends.");
        platform::Log::flush();
        return 0;
    }

    QuillmarkAgentAppDelegate::Options options;
    options.schedule = std::make_shared<AgentKitReminderSchedule>();
    options.alarm.makeSystemEvents = [] { return std::make_unique<AgentLinuxSystemEvents>(); };
    const bool quitAfterLaunch = qEnvironmentVariableIntValue("QUILLMARK_QUIT_AFTER_LAUNCH") == 1;
    QuillmarkAgentAppDelegate* delegatePointer = nullptr;
    options.didStart = [&] {
        if (toggle)
            delegatePointer->hitHotKey();
        if (quitAfterLaunch)
            QTimer::singleShot(0, &application, [] { QCoreApplication::exit(0); });
    };
    QuillmarkAgentAppDelegate delegate(std::move(options));
    delegatePointer = &delegate;
    QObject::connect(
        &instance, &AgentSingleInstance::toggleRequested, &delegate, &QuillmarkAgentAppDelegate::hitHotKey);
    // Switched off in the main application: leave the event loop after the
    // D-Bus answer went out, so the delegate and the bus name go down in order.
    QObject::connect(
        &instance, &AgentSingleInstance::quitRequested, &application, [] { QCoreApplication::exit(0); },
        Qt::QueuedConnection);
    delegate.applicationDidFinishLaunching();

    const int status = application.exec();
    platform::Log::flush();
    return status;
}
