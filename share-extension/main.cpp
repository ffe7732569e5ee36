// Quillmark_Share_Extension: the share target. Started with the files and
// links to share as arguments (and text on its standard input), it shows
// the share window over a new entry and ends when the user saves it (0),
// closes the window or something fails (the cancel code divided by 256).
//
//   Quillmark_Share_Extension [--title T] [--url U] [--selection S] [FILE|URL]...
//
// Any other option ("--" ends them) is refused with a line on standard
// error and status 2, before a window opens.
//
// QUILLMARK_QUIT_AFTER_LAUNCH=1 (tests) ends it with 0 once the window
// holds what was shared.

#include "share-extension/QMXShareCommandRequest.h"
#include "share-extension/QMXShareExtensionComposition.h"
#include "share-extension/QMXShareQuickEntryFactory.h"
#include "share-extension/QMXShareViewController.h"

#include "QMXKit/Logging/QMXProcessLogging.h"
#include "QMXKit/Logging/QMXProcessCrashReporting.h"

#include "core/services/Analytics/QMEventTrackingStart.h"
#include "core/entities/Editor/Editing/QMEditorEditingDelegate.h"
#include "core/foundation/Logging/QMQtMessages.h"
#include "core/foundation/Text/QMTextPrefix.h"

#include "platform/ui/FileChoice.h"
#include "platform/logging/Log.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

#include <QApplication>
#include <QFile>
#include <QStringDecoder>
#include <QTimer>

#include <cstdio>

#include <unistd.h>

namespace {

QString standardInputText()
{
    if (isatty(STDIN_FILENO))
        return {};
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return {};
    // No further than an entry's text can reach: a pipe may bring gigabytes.
    QStringDecoder decoder(QStringDecoder::Utf8);
    return QMTextPrefixOfUnits(
        decoder.decode(input.read(QMUTF8BytesForUnits(QMEditorEditingDelegate::maximumTextLength))),
        QMEditorEditingDelegate::maximumTextLength);
}

} // namespace

int main(int argc, char** argv)
{
    QMInstallQtMessageHandler();
    platform::takeThePortalThemeWhereThePortalRuns();
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    // Every shared object is installed before anything reaches one; they go
    // in reverse order once main() returns.
    const QMXShareExtensionComposition composition([] { QMXStartProcessLogging(QMXLoggingProcess::shareExtension); });
    QMStartEventTracking();
    QMXStartProcessCrashReporting();

    const QMXShareCommandLine commandLine = QMXShareCommandRequest::parseArguments(
        QMXArgumentsWithoutLoggingOptions(application.arguments().mid(1)), standardInputText());
    if (commandLine.unknownOption) {
        std::fputs(qPrintable(QStringLiteral("Quillmark_Share_Extension: unknown option \u201C%1\u201D; "
                                             "the options are --title, --url and --selection.\n")
                                  .arg(*commandLine.unknownOption)),
            stderr);
        return 2;
    }
    int status = 0;
    QMXShareCommandRequest request(QMXShareInputItemFromCommandLine(commandLine), [&status](int finished) {
        status = finished;
        QCoreApplication::exit(finished);
    });
    auto* controller = new QMXShareViewController(
        QMXMakeShareQuickEntry(), request, QMXShareViewController::applicationEnvironment(), &application);
    platform::WindowController window;
    window.window()->setWindowTitle(QStringLiteral("Add to Quillmark"));
    window.window()->setContentViewController(controller);
    window.window()->resize(460, 420);
    bool endingAfterLaunch = false;
    QObject::connect(
        window.window(), &platform::Window::windowWillClose, controller, [controller, &request, &endingAfterLaunch] {
            // Closing the window is closing the sheet.
            if (!request.isAnswered() && !endingAfterLaunch)
                controller->dismissShareSheet();
        });
    window.showWindow();
    if (qEnvironmentVariableIntValue("QUILLMARK_QUIT_AFTER_LAUNCH") == 1) {
        // For tests that start the program expecting it to end: once the
        // shared items are in the window.
        QObject::connect(controller, &QMXShareViewController::loaded, &application, [&endingAfterLaunch] {
            endingAfterLaunch = true;
            QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        });
    }
    if (!request.isAnswered())
        application.exec();
    platform::Log::flush();
    return status;
}
