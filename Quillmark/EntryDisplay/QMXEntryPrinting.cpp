// Printing and previewing entries: the media download offer, a temporary PDF with progress, then
// the dialog.
#include "Quillmark/EntryDisplay/QMXEntryPrinting.h"

#include "QMXKit/EntryActions/QMXPhotoDownloadPromptManager.h"
#include "QMXKit/EntryActions/QMXPresswickPDFExporter.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Logging/QMXLog.h"

#include "core/services/DataModel/QMDataModel.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/Alert.h"
#include "platform/ui/CommandRouter.h"

namespace {

std::shared_ptr<QMXPresswickPDFExporter>& runningExporter()
{
    static std::shared_ptr<QMXPresswickPDFExporter> exporter;
    return exporter;
}

void render(const QList<QMEntry*>& entries, bool preview)
{
    auto exporter = std::make_shared<QMXPresswickPDFExporter>();
    exporter->setPresentationWindow(platform::CommandRouter::mainWindow());
    runningExporter() = exporter;
    const auto done = [exporter](bool success, const std::optional<QMError>& error) {
        platform::DispatchQueue::main().async([exporter, success, error] {
            if (success)
                exporter->runPrintOperation();
            else if (error) {
                QMXLogError("Printing entries failed: %@", error->description());
                auto* alert = new platform::Alert(platform::CommandRouter::mainWindow());
                alert->setMessageText(error->localizedDescription());
                alert->displayForWindow(platform::CommandRouter::mainWindow());
            }
            if (runningExporter() == exporter)
                runningExporter().reset();
        });
    };
    if (preview)
        exporter->previewEntries(entries, done);
    else
        exporter->printEntries(entries, done);
}

void showNothingSelected()
{
    QWidget* window = platform::CommandRouter::mainWindow();
    auto* alert = new platform::Alert(window);
    alert->setObjectName(QStringLiteral("NoEntriesSelectedAlert"));
    alert->setMessageText(QMXKitLocalizedString(QStringLiteral("No entries selected"),
        QStringLiteral("Alert shown when print preview is asked for without entries")));
    const auto finish = [alert](platform::ModalResponse) { alert->deleteLater(); };
    if (window && window->isVisible())
        alert->beginSheetModal(window, finish);
    else
        finish(alert->runModal());
}

} // namespace

std::shared_ptr<QMXPresswickPDFExporter> QMXEntryPrinting::currentExporter()
{
    return runningExporter();
}

void QMXEntryPrinting::printEntries(const QList<QMEntry*>& entries)
{
    run(entries, false);
}

void QMXEntryPrinting::previewEntries(const QList<QMEntry*>& entries)
{
    run(entries, true);
}

void QMXEntryPrinting::run(const QList<QMEntry*>& entries, bool preview)
{
    if (entries.isEmpty()) {
        if (preview)
            showNothingSelected();
        return;
    }
    const std::shared_ptr<QMDataModel> model = QMDataModel::sharedDataModel();
    if (!model) {
        render(entries, preview);
        return;
    }
    const auto prompt = QMXPhotoDownloadPromptManager::initWithMediaDownloadRequest(
        QMMediaDownloadRequest::userRequestForEntries(entries));
    prompt->showDownloadPromptWithContext(model->mainContext(), [entries, preview](bool proceed) {
        if (proceed)
            render(entries, preview);
    });
}
