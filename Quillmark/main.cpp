// The main application: the start every process of the system runs (shared
// container, kit preferences, logging into "Main", event tracking, crash
// reporting), then the delegate's launch: the single-instance and
// data-version guards before the event loop, the store (which the main
// application may create and migrate) and the application proper once it
// runs.
//
// QUILLMARK_QUIT_AFTER_LAUNCH=1 (scripts and tests that start the program
// expecting it to end) asks no question and quits the normal way once the
// launch has finished; like a launch on a platform without a screen
// (offscreen) it keeps no window frames. Whichever way the program ends
// (Quit, a termination signal, the end of the desktop session) pending
// edits are saved first; what the store refuses is asked about at Quit and
// kept in a recovery file by an end that cannot ask (QMXUnsavedWords.h).
// QUILLMARK_PAINT_MARKS=1 (the window benchmark) marks the lists' first
// drawings with rows on standard error (platform/ui/PaintMarks.h).
//
// "--help" (or "-h") and "--version" (or "-v") print their text and end
// with 0 before anything starts: no window, no store, no display needed.

#include "Quillmark/EntryDisplay/QMXOpenedFiles.h"
#include "Quillmark/Import/QMXJournalAutoImporter.h"
#include "Quillmark/Launch/QMXDataModelExit.h"
#include "Quillmark/Launch/QMXPendingSaves.h"
#include "Quillmark/Launch/QMXRecoveryRoom.h"
#include "Quillmark/Launch/QMXTerminationSignals.h"
#include "Quillmark/Launch/QMXUnsavedWords.h"
#include "Quillmark/Shell/QMXAppCommands.h"
#include "Quillmark/Shell/QMXExportWiring.h"
#include "Quillmark/Shell/QMXImportWiring.h"
#include "Quillmark/Shell/QMXUserNotificationCenterDelegate.h"
#include "Quillmark/Shell/QMXWindowWiring.h"
#include "Quillmark/Shell/QuillmarkAppDelegate.h"
#include "Quillmark/Shell/QuillmarkComposition.h"
#include "Quillmark/Windows/QMXWindowManager.h"

#include "QMXKit/DataModel/QMXDataModel.h"
#include "QMXKit/EditController/QMXEntryEditViewController.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Logging/QMXProcessCrashReporting.h"
#include "QMXKit/Logging/QMXProcessLogging.h"

#include "core/services/Analytics/QMEventTrackingStart.h"
#include "core/services/DataModel/QMSearchCatchUpDeferral.h"
#include "core/model/UsageEvents/QMEventTrackingLogger.h"
#include "core/foundation/Logging/QMQtMessages.h"
#include "core/sync/Sync/CleanUp/QMHistoryPurgeDeferral.h"
#include "core/sync/Sync/CleanUp/QMWallE.h"

#include "platform/ui/FileChoice.h"
#include "platform/foundation/Process/HelpAndVersion.h"
#include "platform/logging/Log.h"
#include "platform/ui/commands/BodyEditing.h"
#include "platform/ui/PaintMarks.h"
#include "platform/ui/accessibility/ReadableIndicators.h"
#include "platform/ui/text/PlainTextLabels.h"
#include "platform/ui/ResponderChain.h"
#include "platform/ui/WindowFrames.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSessionManager>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace {

constexpr const char* kHelp = "Usage: Quillmark [--verbose] [FILE...]\n"
                              "\n"
                              "Opens the journal window. Each file given becomes the media of a new entry,\n"
                              "in the running copy when there is one.\n"
                              "\n"
                              "  --verbose      logs every level, in the log file and on the terminal\n"
                              "  -h, --help     shows this help\n"
                              "  -v, --version  shows the version\n";

} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> answered = platform::answerHelpOrVersion(argc, argv, "Quillmark", kHelp))
        return *answered;
    QMInstallQtMessageHandler();
    platform::takeThePortalThemeWhereThePortalRuns();
    QApplication application(argc, argv);
    platform::PaintMarks::installWhenAsked();
    platform::installReadableIndicators();
    platform::installPlainTextLabels();
    // Closing the last window leaves the application running.
    application.setQuitOnLastWindowClosed(false);
    // Every shared object is installed before anything reaches one; they go
    // in reverse order once main() returns.
    const QuillmarkComposition composition([] { QMXStartProcessLogging(QMXLoggingProcess::mainApplication); });
    QMEventTrackingLogger::sharedLogger().start();
    QMStartEventTracking();
    QMXStartProcessCrashReporting();

    // The clean-up of unused files runs to its end on the queue that
    // prepared the store, so a quit right after the launch does not cut it.
    QMXDataModel::setGarbageCollectionRunner([](const std::shared_ptr<QMDataModel>& dataModel) {
        if (QMStatus collected = QMWallE(dataModel).collect(); !collected)
            std::fprintf(
                stderr, "Quillmark could not clean up unused files: %s\n", qPrintable(collected.error().description()));
    });

    // The command walk reads what each command declares; nothing else changes.
    platform::writeCommandTableWhenAsked();
    QMXWindowWiring::install(QMXWindowManager::shared());
    QMXUserNotificationCenterDelegate::install();
    QMXImportWiring::install();
    QMXExportWiring::install(&QMXImportWiring::currentMainWindowController);
    const bool quitAfterLaunch = qEnvironmentVariableIntValue("QUILLMARK_QUIT_AFTER_LAUNCH") == 1;
    // The index's catch-up waits for the first window's drawing; a scripted
    // launch, which ends right after it, catches up at once as before. The
    // journal statistics count at once, on a connection of their own.
    QMSetSearchCatchUpDeferred(!quitAfterLaunch);
    // The history purge waits for that drawing as well.
    QMSetHistoryPurgeDeferred(!quitAfterLaunch);
    // Frames of a launch without a real screen or ended by its script would
    // become the frame of the user's first real window.
    const QString platformName = QGuiApplication::platformName();
    platform::WindowFrames::setSavesFrames(
        !quitAfterLaunch && platformName != QLatin1String("offscreen") && platformName != QLatin1String("minimal"));
    QuillmarkAppDelegate delegate(QMXWindowManager::shared());
    delegate.setLaunchSteps(QuillmarkAppDelegate::applicationLaunchSteps());
    delegate.setScriptedLaunch(quitAfterLaunch);
    QMXAppCommands::of(&delegate)->setHooks(QMXAppCommands::applicationHooks());
    platform::ResponderChain::setApplicationDelegate(&delegate);

    // Files named relative to this folder stay findable by a running copy.
    const QStringList handedOver = QMXOpenedFiles::absoluteArguments(
        QMXArgumentsWithoutLoggingOptions(application.arguments().mid(1)), QDir::currentPath());
    if (!delegate.applicationWillFinishLaunching(handedOver)) {
        platform::Log::flush();
        return 0;
    }
    // Whether the saves before the end left something unsaved: the process
    // then ends with a failure status instead of pretending all was kept.
    // An end that cannot ask keeps the refused words in a recovery file;
    // after Quit Without Saving they are let go, as chosen.
    bool leftUnsaved = false;
    // Before the disk can fill: the room the recovery file would need.
    QMXRecoveryRoom::reserve(QMXUnsavedWords::recoveryFolders(true));
    // Whether words of the editors were among what stayed unsaved: a store
    // that took them but refused something else lost no words.
    bool wordsUnsaved = false;
    const auto savePendingWork = [&leftUnsaved, &wordsUnsaved] {
        if (QMXUnsavedWords::lossAccepted() || !QMXSavePendingWork()) {
            leftUnsaved = true;
            wordsUnsaved = !QMXEntryEditViewController::unsavedTextsOfAllEditors().isEmpty();
            if (!QMXUnsavedWords::lossAccepted())
                QMXUnsavedWords::keepInRecoveryFile();
        }
    };
    // A signal's end saves before the loops end: the quit handling that
    // follows need not wait for a refusing store a second time.
    bool savedForSignal = false;
    QMXTerminationSignals::install([&savedForSignal, savePendingWork] {
        savedForSignal = true;
        savePendingWork();
    });
    // A session that ends may not wait for the windows to close.
    QObject::connect(
        &application, &QGuiApplication::commitDataRequest, &delegate,
        [savePendingWork](QSessionManager&) { savePendingWork(); }, Qt::DirectConnection);
    QObject::connect(
        &application, &QCoreApplication::aboutToQuit, &delegate, [&delegate, &savedForSignal, savePendingWork] {
            if (!savedForSignal)
                savePendingWork();
            delegate.applicationWillTerminate();
        });
    QObject::connect(
        &application, &QGuiApplication::applicationStateChanged, &delegate, [&delegate](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                delegate.applicationDidBecomeActive();
            else
                delegate.applicationWillResignActive();
        });

    QTimer::singleShot(0, &delegate, [&delegate, handedOver, quitAfterLaunch] {
        delegate.applicationDidFinishLaunching();
        if (!handedOver.isEmpty())
            delegate.openURLs(handedOver);
        if (quitAfterLaunch) {
            // Ready blocks run before the first window; the quit waits for
            // the rest of the start on the event loop.
            delegate.executeBlockWhenReady(
                [] { QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit); });
        }
    });
    const int status = application.exec();
    // Its pass writes to the store: it ends before the store does.
    QMXJournalAutoImporter::stopForApplication();
    QMXEndSharedDataModel();
    QMXRecoveryRoom::release();
    if (leftUnsaved && status == 0) {
        // Words in a recovery file are not lost, nor those let go as chosen.
        const QString kept = QMXUnsavedWords::keptRecoveryFile();
        if (!kept.isEmpty()) {
            QMXLogError("Quitting with changes the store refused; they are kept in %@", kept);
            std::fprintf(stderr,
                "Quillmark: what was written last could not be saved to the store; it is kept in %s.\n",
                QFile::encodeName(kept).constData());
        } else if (QMXUnsavedWords::lossAccepted()) {
            QMXLogError("Quitting without the changes the store refused, as chosen");
        } else if (!wordsUnsaved) {
            QMXLogError("Quitting with changes the store refused; what was written in the editors reached it");
            std::fputs("Quillmark: some changes could not be saved to the store (what was written reached it); see "
                       "the log.\n",
                stderr);
        } else {
            QMXLogError("Quitting with changes the store refused; they are lost");
            std::fputs("Quillmark: what was written last could not be saved to the store; see the log.\n", stderr);
        }
        platform::Log::flush();
        return 1;
    }
    platform::Log::flush();
    return status;
}
