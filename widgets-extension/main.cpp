// QMWidgetsExtension: the desktop's widget host. It sets up its log
// ("Widgets"), shows the widgets the user placed and keeps them current;
// "--add-widget" opens the gallery, in the running copy when there is one.
// With no widget placed it opens the gallery, and it ends once no widget
// is left and no dialog is open.
//
// "--help" (or "-h") prints what the host does and its options, and
// "--version" (or "-v") its version, each ending with 0 without starting
// the host. Any other option is refused with a line on standard error and
// status 2, before anything starts.
//
// QUILLMARK_QUIT_AFTER_LAUNCH=1 (tests) ends it with 0 once its widgets
// are shown.
#include "widgets-extension/QMWidgetHost.h"
#include "widgets-extension/QMWidgetsExtensionComposition.h"
#include "widgets-extension/QMWidgetsBusService.h"
#include "widgets-extension/QMWidgetsExtension.h"

#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Logging/QMXProcessCrashReporting.h"
#include "QMXKit/Logging/QMXProcessLogging.h"

#include "core/foundation/Logging/QMQtMessages.h"

#include "platform/defaults/UserDefaults.h"
#include "platform/foundation/Process/Bundle.h"
#include "platform/logging/Log.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

constexpr const char* kHelp = "Usage: QMWidgetsExtension [--add-widget]\n"
                              "\n"
                              "Shows the Quillmark widgets placed on the desktop and keeps them current.\n"
                              "With no widget placed it opens the widget gallery.\n"
                              "\n"
                              "  --add-widget   opens the widget gallery, in the running host when there is one\n"
                              "  -h, --help     shows this help\n"
                              "  -v, --version  shows the version\n";

bool asksFor(int argc, char** argv, const char* longName, const char* shortName)
{
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], longName) == 0 || std::strcmp(argv[index], shortName) == 0)
            return true;
    }
    return false;
}

// "QMWidgetsExtension 2.1 (2104)", from the program's bundle.
QString versionText()
{
    const QVariantMap info = platform::Bundle::main().infoDictionary();
    QString text
        = QStringLiteral("QMWidgetsExtension ") + info.value(QStringLiteral("CFBundleShortVersionString")).toString();
    const QString build = info.value(QStringLiteral("CFBundleVersion")).toString();
    if (!build.isEmpty())
        text += QStringLiteral(" (%1)").arg(build);
    return text;
}

// The first argument the host does not take (Qt's own options are gone
// from `arguments` by then), or none.
std::optional<QString> unknownOption(const QStringList& arguments)
{
    for (const QString& argument : arguments.mid(1)) {
        if (argument != QLatin1String("--add-widget"))
            return argument;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    // Before anything starts: asking for help or the version shows no
    // widget and writes no log.
    if (asksFor(argc, argv, "--help", "-h")) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (asksFor(argc, argv, "--version", "-v")) {
        std::fputs(qPrintable(versionText() + QLatin1Char('\n')), stdout);
        return 0;
    }
    QMInstallQtMessageHandler();
    QApplication application(argc, argv);
    if (const std::optional<QString> unknown = unknownOption(application.arguments())) {
        std::fputs(qPrintable(QStringLiteral("QMWidgetsExtension: unknown option \u201C%1\u201D; "
                                             "QMWidgetsExtension --help lists the options.\n")
                                  .arg(*unknown)),
            stderr);
        return 2;
    }
    application.setQuitOnLastWindowClosed(false);
    application.setApplicationDisplayName(QStringLiteral("Quillmark Widgets"));
    // Every shared object is installed before anything reaches one; they go
    // in reverse order once main() returns.
    const QMWidgetsExtensionComposition composition(
        [] { QMXStartProcessLogging(QMXLoggingProcess::widgetsExtension); });
    QMXStartProcessCrashReporting();
    const bool addWidget = application.arguments().contains(QStringLiteral("--add-widget"));

    if (QMWidgetsBusService::runningCopyExists()) {
        // The running copy shows the widgets already.
        if (addWidget && !QMWidgetsBusService::askRunningCopyToAddWidget())
            QMXLogError("The running widget host did not take the request to add a widget.");
        platform::Log::flush();
        return 0;
    }

    const QMWidgetsExtension bundle;
    QMWidgetHost host(bundle.body(), platform::UserDefaults::standard(), QMWidgetHost::desktopEnvironment());
    host.followStore(bundle.storeAccess());
    QMWidgetsBusService service([&host] { host.showGallery(); });
    if (!service.registerOnSessionBus())
        QMXLogWarn("The widgets could not claim their name on the session bus; a second copy may run.");
    // Asked again when the quit comes due: starting with nothing placed is
    // idle only until the gallery opens right after.
    QObject::connect(
        &host, &QMWidgetHost::idle, &application,
        [&host] {
            if (host.isIdle())
                QCoreApplication::quit();
        },
        Qt::QueuedConnection);
    host.start();
    if (addWidget || host.windows().isEmpty())
        host.showGallery();
    if (qEnvironmentVariableIntValue("QUILLMARK_QUIT_AFTER_LAUNCH") == 1)
        QTimer::singleShot(0, &application, &QCoreApplication::quit);
    const int status = application.exec();
    platform::Log::flush();
    return status;
}
