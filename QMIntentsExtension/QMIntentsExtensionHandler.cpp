// The extension's principal class: the shared store prepared once, and each intent handed to the
// handler factory.
#include "QMIntentsExtension/QMIntentsExtensionHandler.h"

#include "QMIntents/IntentHandler.h"

#include "QMXKit/DataModel/QMXDataModel.h"
#include "QMXKit/Logging/QMXLog.h"

#include <mutex>

std::shared_ptr<QMDataModel> QMIntentsExtensionHandler::dataModel()
{
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    if (std::shared_ptr<QMDataModel> prepared = QMDataModel::sharedDataModel())
        return prepared;
    const QMStatus status = QMXDataModel::prepDataModelWithCreateIfNeeded(false);
    if (!status) {
        // The preparation logged why; the process keeps serving, so a store
        // made later by the application is found by the next request.
        QMXLogError("The intents extension cannot open the store: %@", status.error().description());
        return nullptr;
    }
    return QMDataModel::sharedDataModel();
}

std::shared_ptr<QMIntentHandlerObject> QMIntentsExtensionHandler::handlerFor(const QMIntent& intent)
{
    return IntentHandler::handlerFor(intent, dataModel());
}
