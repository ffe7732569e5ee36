// What is saved before the application ends: every editor's pending save, then the main context.
#include "Quillmark/Launch/QMXPendingSaves.h"

#include "QMXKit/DataModel/QMXDataModel.h"
#include "QMXKit/EditController/QMXEntryEditViewController.h"
#include "QMXKit/Logging/QMXLog.h"

bool QMXSavePendingWork()
{
    // The editors save into the main context: after a refused save of
    // theirs, saving it again would only wait once more for the store.
    if (!QMXEntryEditViewController::savePendingEditsOfAllEditors())
        return false;
    const std::shared_ptr<QMXDataModel> model = QMXDataModel::sharedDataModel();
    if (!model)
        return true;
    platform::ManagedObjectContext& context = model->mainContext();
    if (!context.hasChanges())
        return true;
    if (const QMStatus saved = context.save(); !saved) {
        QMXLogError("Error saving before the end: %@", saved.error().description());
        return false;
    }
    return true;
}
