// Quillmark_Safari_Extension: the browser extension's native-messaging
// host. The browser starts it when the extension first connects and speaks
// to it in frames on standard input and output (standard output carries
// nothing else). A click on the toolbar button ("popoverWillShow") shows
// the composer and asks the page for its title, address and selection; the
// page's answer ("siteInfo") goes into the composer. It logs into its own
// folder ("BrowserExt"), errors on standard error too. The host ends when
// the browser closes the connection (status 0), on a frame it refuses
// (status 1, logged), or when the store cannot be prepared (status 1).
//
//   Quillmark_Safari_Extension [manifest path or extension origin]...
#include "Quillmark_Safari_Extension/QMNativeMessagingChannel.h"
#include "Quillmark_Safari_Extension/QMSafariExtensionComposition.h"
#include "Quillmark_Safari_Extension/QMSafariExtensionHandler.h"
#include "Quillmark_Safari_Extension/QMSafariExtensionViewController.h"

#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Logging/QMXProcessCrashReporting.h"
#include "QMXKit/Logging/QMXProcessLogging.h"

#include "core/services/Analytics/QMEventTrackingStart.h"
#include "core/foundation/Logging/QMQtMessages.h"

#include "platform/logging/Log.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

#include <QApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QMInstallQtMessageHandler();
    if (isatty(STDIN_FILENO)) {
        std::fputs("Quillmark_Safari_Extension is started by the browser for Quillmark's browser extension.\n", stderr);
        return 0;
    }
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    application.setApplicationDisplayName(QStringLiteral("Quillmark"));
    // Every shared object is installed before anything reaches one; they go
    // in reverse order once main() returns.
    QMSafariExtensionComposition composition([] { QMXStartProcessLogging(QMXLoggingProcess::browserExtension); });
    QMStartEventTracking();
    QMXStartProcessCrashReporting();

    QMNativeMessagingChannel channel(STDIN_FILENO, STDOUT_FILENO);
    platform::WindowController window;
    window.window()->setWindowTitle(QStringLiteral("Add to Quillmark"));
    QMSafariExtensionViewController::Environment environment
        = QMSafariExtensionViewController::applicationEnvironment();
    environment.dismissPopover = [&window] { window.window()->hide(); };
    composition.installViewController(std::move(environment));
    QMSafariExtensionHandler handler([&channel](const QMPageMessage& message) { channel.send(message); },
        []() -> QMSafariExtensionViewController& { return QMSafariExtensionViewController::shared(); });
    bool placed = false;
    QObject::connect(
        &channel, &QMNativeMessagingChannel::messageReceived, &application, [&](const QMPageMessage& message) {
            if (message.name != QLatin1String("popoverWillShow")) {
                handler.messageReceived(message.name, message.userInfo);
                return;
            }
            if (!placed) {
                window.window()->setContentViewController(&handler.popoverViewController());
                window.window()->resize(QMSafariExtensionViewController::preferredContentSize());
                placed = true;
            }
            // The composer shows first, then the page is asked (the page's
            // answer comes while it is open).
            window.showWindow();
            window.window()->raise();
            window.window()->activateWindow();
            handler.popoverWillShow();
        });
    QObject::connect(&channel, &QMNativeMessagingChannel::ended, &application, [] { QCoreApplication::quit(); });
    int status = application.exec();
    if (channel.refusedFrame() && status == 0)
        status = 1;
    window.window()->setContentViewController(nullptr);
    // The composer goes before its window, ahead of the composition's end.
    QMSafariExtensionViewController::setShared(nullptr);
    platform::Log::flush();
    return status;
}
