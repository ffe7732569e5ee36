// The main application's composition root: every process-wide object installed in order and removed
// in reverse.
#include "Quillmark/Shell/QuillmarkComposition.h"

#include "Quillmark/Marketing/QMXBrazeManager.h"
#include "Quillmark/Shell/QMXAppPlatformSupport.h"
#include "Quillmark/Shell/QuillmarkAppDelegate.h"

#include "widgets/QMWidgetManager.h"

#include "core/services/Diagnostics/QMDiagnosticServices.h"
#include "core/services/Diagnostics/QMDiagnosticSyncStatusFileGenerator.h"
#include "core/sync/Encryption/UserKeys/UserMasterKey.h"

#include "platform/ui/ResponderChain.h"

// The base class constructor runs before this body, so what it installs is already in place for
// the steps below. Each step pairs a setter with the call that undoes it, and a new step belongs
// after whatever it reads.
QuillmarkComposition::QuillmarkComposition(const std::function<void()>& startLogging)
    : QMXProgramComposition(QStringLiteral("Quillmark"), startLogging)
{
    composition().install(
        QStringLiteral("QMAppPlatform"),
        [] {
            // The delegate is looked up at each call, not captured, so this step can run before a
            // delegate exists. With none, or one of another type, the URL is dropped silently.
            // FullyEncoded keeps percent escapes, so a space travels as %20.
            QMAppPlatform::setShared(std::make_shared<QMXAppPlatformSupport>([](const QUrl& url) {
                if (auto* delegate
                    = qobject_cast<QuillmarkAppDelegate*>(platform::ResponderChain::applicationDelegate()))
                    delegate->openURLs({ url.toString(QUrl::FullyEncoded) });
            }));
        },
        [] { QMAppPlatform::setShared(nullptr); });
    composition().install(
        QStringLiteral("QMWidgetManager"), [] { QMWidgetManager::setShared(std::make_shared<QMWidgetManager>()); },
        [] { QMWidgetManager::setShared(nullptr); });
    // The diagnostics report, made from the Support pane and on the
    // server's request, reads the sync status and the master key through
    // these.
    composition().install(
        QStringLiteral("QMDiagnosticServices"),
        [] {
            QMDiagnosticSyncStatusFileGenerator::install();
            // The hook answers yes or no only, so the report learns whether a key is present
            // without receiving it.
            QMDiagnosticServices::setLocalMasterKeyCheck([] { return UserMasterKeyObjC::localMasterKeyExists(); });
        },
        [] {
            QMDiagnosticServices::setSyncStatusGeneratorFactory({});
            QMDiagnosticServices::setLocalMasterKeyCheck({});
        });
    composition().install(
        QStringLiteral("QMXBrazeManager"),
        [] {
            // The dependencies are gathered when this step runs, after the earlier steps, not when
            // it is declared.
            QMXBrazeManager::setShared(std::make_shared<QMXBrazeManager>(QMXBrazeManager::Dependencies::application()));
        },
        [] { QMXBrazeManager::setShared(nullptr); });
}
